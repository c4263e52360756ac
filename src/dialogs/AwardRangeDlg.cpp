#include "dialogs/AwardRangeDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tombolix {

namespace {

const QString kEveryCompany = QStringLiteral("所有工厂");

// The company a node stands for is kept apart from its text: 所有工厂 is a
// company of that name as well.
constexpr int kCompanyRole = Qt::UserRole;
constexpr int kDepartmentRole = Qt::UserRole + 1;

QTreeWidgetItem* checkable(QTreeWidgetItem* item, const QString& company,
                           const QString& department) {
    item->setText(0, department.isEmpty() ? company : department);
    item->setData(0, kCompanyRole, company);
    item->setData(0, kDepartmentRole, department);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

QString companyOf(const QTreeWidgetItem* item) {
    return item->data(0, kCompanyRole).toString();
}

QString departmentOf(const QTreeWidgetItem* item) {
    return item->data(0, kDepartmentRole).toString();
}

} // namespace

TAwardRangeDlg::TAwardRangeDlg(const std::vector<AwardRange::Group>& groups,
                               const AwardRange& current, QWidget* parent)
    : QDialog(parent), groups_(groups) {
    setWindowTitle(QStringLiteral("可抽范围"));
    resize(480, 560);

    auto* column = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("勾选的工厂、工厂中的部门里的人员可以中这个奖项；"
                                           "“所有工厂”下的部门指各工厂的这个部门。"
                                           "什么都不勾选，所有人都可以中奖。"),
                            this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto* filterCaption = new QLabel(QStringLiteral("筛选："), this);
    filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setAccessibleName(QStringLiteral("筛选"));
    filterCaption->setBuddy(filter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterCaption);
    filterRow->addWidget(filter);
    column->addLayout(filterRow);

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("rangeTree"));
    tree->setAccessibleName(QStringLiteral("工厂和部门"));
    tree->setHeaderLabels({QStringLiteral("工厂 / 部门")});
    tree->header()->setStretchLastSection(true);
    column->addWidget(tree, 1);

    for (const AwardRange::Group& group : groups_) {
        if (group.company.isEmpty())
            continue;
        companyNode(group.company);
        if (!group.department.isEmpty())
            departmentNode(group.company, group.department);
    }
    everyCompany_ = new QTreeWidgetItem(tree);
    everyCompany_->setText(0, kEveryCompany);
    everyCompany_->setFlags(Qt::ItemIsEnabled);
    for (const AwardRange::Group& group : groups_)
        if (!group.department.isEmpty())
            departmentNode(QString(), group.department);
    // What is stored shows checked, also a company or department nobody is
    // listed in (any more).
    for (const AwardRange::Row& row : current.rows) {
        if (row.company.isEmpty() && row.department.isEmpty())
            kept_.push_back(row);
        else if (row.department.isEmpty())
            companyNode(row.company)->setCheckState(0, Qt::Checked);
        else
            departmentNode(row.company, row.department)->setCheckState(0, Qt::Checked);
    }
    tree->sortItems(0, Qt::AscendingOrder);
    // 所有工厂 last, under the companies it stands for.
    tree->addTopLevelItem(tree->takeTopLevelItem(tree->indexOfTopLevelItem(everyCompany_)));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        expandPartial(tree->topLevelItem(i));

    admitted = new QLabel(this);
    admitted->setObjectName(QStringLiteral("admitted"));
    column->addWidget(admitted);
    keptNote = new QLabel(this);
    keptNote->setWordWrap(true);
    keptNote->setText(kept_.empty()
                          ? QString()
                          : QStringLiteral("另有 %1 条不指定工厂也不指定部门的范围，保持不变。")
                                .arg(kept_.size()));
    keptNote->setVisible(!kept_.empty());
    column->addWidget(keptNote);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确认"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("确认"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("取消"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter, &QLineEdit::textChanged, this, &TAwardRangeDlg::applyFilter);
    connect(tree, &QTreeWidget::itemChanged, this, &TAwardRangeDlg::countAdmitted);
    countAdmitted();
}

QTreeWidgetItem* TAwardRangeDlg::node(const QString& company, const QString& department) const {
    QTreeWidgetItem* parent = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !parent; ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (company.isEmpty() ? top == everyCompany_
                              : top != everyCompany_ && companyOf(top) == company)
            parent = top;
    }
    if (!parent || department.isEmpty())
        return parent;
    for (int i = 0; i < parent->childCount(); ++i)
        if (departmentOf(parent->child(i)) == department)
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* TAwardRangeDlg::companyNode(const QString& company) {
    if (QTreeWidgetItem* found = node(company))
        return found;
    return checkable(new QTreeWidgetItem(tree), company, QString());
}

QTreeWidgetItem* TAwardRangeDlg::departmentNode(const QString& company, const QString& department) {
    if (QTreeWidgetItem* found = node(company, department))
        return found;
    QTreeWidgetItem* parent = company.isEmpty() ? everyCompany_ : companyNode(company);
    return checkable(new QTreeWidgetItem(parent), company, department);
}

void TAwardRangeDlg::applyFilter(const QString& text) {
    const auto matches = [&text](const QTreeWidgetItem* item) {
        return item->text(0).contains(text, Qt::CaseInsensitive);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        // A company that matches shows all its departments; otherwise those
        // that match show under it.
        const bool whole = top != everyCompany_ && matches(top);
        bool any = whole;
        for (int j = 0; j < top->childCount(); ++j) {
            const bool shown = whole || matches(top->child(j));
            top->child(j)->setHidden(!shown);
            any = any || shown;
        }
        top->setHidden(!any);
        if (text.isEmpty())
            expandPartial(top);
        else
            top->setExpanded(any && !whole);
    }
}

void TAwardRangeDlg::expandPartial(QTreeWidgetItem* company) {
    bool some = false;
    bool all = true;
    for (int i = 0; i < company->childCount(); ++i) {
        const bool checked = company->child(i)->checkState(0) == Qt::Checked;
        some = some || checked;
        all = all && checked;
    }
    company->setExpanded(some && !all);
}

AwardRange TAwardRangeDlg::chosen() const {
    AwardRange range;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree->topLevelItem(i);
        // A company checked whole is one row; partly, a row per department.
        if (top != everyCompany_ && top->checkState(0) == Qt::Checked) {
            range.rows.push_back({companyOf(top), QString()});
            continue;
        }
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->checkState(0) == Qt::Checked)
                range.rows.push_back({companyOf(top->child(j)), departmentOf(top->child(j))});
    }
    range.rows.insert(range.rows.end(), kept_.begin(), kept_.end());
    return range;
}

void TAwardRangeDlg::countAdmitted() {
    admitted->setText(QStringLiteral("可抽人数：%1").arg(chosen().admittedCount(groups_)));
    admitted->setAccessibleName(admitted->text());
}

} // namespace tombolix
