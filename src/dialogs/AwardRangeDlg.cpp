#include "dialogs/AwardRangeDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

namespace tombolix {

namespace {

QListWidget* checkList(QWidget* parent, const QString& name, const QStringList& values,
                       const QSet<QString>& checked) {
    auto* list = new QListWidget(parent);
    list->setAccessibleName(name);
    for (const QString& value : values) {
        auto* item = new QListWidgetItem(value, list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(checked.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    return list;
}

QStringList checkedValues(const QListWidget* list) {
    QStringList values;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            values << list->item(i)->text();
    return values;
}

} // namespace

TAwardRangeDlg::TAwardRangeDlg(const QStringList& companies, const QStringList& departments,
                               const AwardRange& current, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("可抽范围"));
    resize(560, 480);
    QSet<QString> checkedCompanies;
    QSet<QString> checkedDepartments;
    QStringList shownCompanies = companies;
    QStringList shownDepartments = departments;
    for (const AwardRange::Row& row : current.rows) {
        if (row.department.isEmpty()) {
            checkedCompanies << row.company;
            if (!shownCompanies.contains(row.company))
                shownCompanies << row.company;
        } else if (row.company.isEmpty()) {
            checkedDepartments << row.department;
            if (!shownDepartments.contains(row.department))
                shownDepartments << row.department;
        } else {
            kept_.push_back(row);
        }
    }

    auto* grid = new QGridLayout(this);
    auto* hint = new QLabel(QStringLiteral("勾选的工厂和部门中的人员可以中这个奖项；"
                                           "什么都不勾选，所有人都可以中奖。"),
                            this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 0, 0, 1, 2);
    auto* filterCaption = new QLabel(QStringLiteral("筛选："), this);
    filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setAccessibleName(QStringLiteral("筛选"));
    filterCaption->setBuddy(filter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterCaption);
    filterRow->addWidget(filter);
    grid->addLayout(filterRow, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("工厂名称"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("部门"), this), 2, 1);
    companyList = checkList(this, QStringLiteral("工厂名称"), shownCompanies, checkedCompanies);
    departmentList = checkList(this, QStringLiteral("部门"), shownDepartments, checkedDepartments);
    grid->addWidget(companyList, 3, 0);
    grid->addWidget(departmentList, 3, 1);
    keptNote = new QLabel(this);
    keptNote->setWordWrap(true);
    keptNote->setText(
        kept_.empty()
            ? QString()
            : QStringLiteral("另有 %1 条同时指定工厂和部门的范围，保持不变。").arg(kept_.size()));
    keptNote->setVisible(!kept_.empty());
    grid->addWidget(keptNote, 4, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确认"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("确认"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("取消"));
    grid->addWidget(buttons, 5, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter, &QLineEdit::textChanged, this, &TAwardRangeDlg::applyFilter);
}

void TAwardRangeDlg::applyFilter(const QString& text) {
    for (QListWidget* list : {companyList, departmentList})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setHidden(!list->item(i)->text().contains(text, Qt::CaseInsensitive));
}

AwardRange TAwardRangeDlg::chosen() const {
    AwardRange range;
    for (const QString& company : checkedValues(companyList))
        range.rows.push_back({company, QString()});
    for (const QString& department : checkedValues(departmentList))
        range.rows.push_back({QString(), department});
    range.rows.insert(range.rows.end(), kept_.begin(), kept_.end());
    return range;
}

} // namespace tombolix
