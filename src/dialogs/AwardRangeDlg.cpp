/*
 * Edits which people may win a prize item, as a tree of companies with their departments below
 * them. The constructor builds an empty, disabled tree and starts a worker that reads the employee
 * groups. When the worker finishes, showGroups fills the tree, ticks what is stored and enables
 * the dialog. Each tick from then on goes through follow, which keeps a company and its
 * departments in line, and then through countSoon, which counts the admitted people once per burst
 * of changes. chosen turns the ticks back into range rows and appends the rows that name neither a
 * company nor a department, which the tree cannot show.
 */
#include "dialogs/AwardRangeDlg.h"

#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Seams.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <utility>

namespace tombolix {

namespace {

// Text of the one node that is not a company; the node keeps no company data, and `companies_`
// files it under the empty key.
const QString kEveryCompany = QStringLiteral("所有工厂");

// The company a node stands for is kept apart from its text: 所有工厂 is a
// company of that name as well.
constexpr int kCompanyRole = Qt::UserRole;
constexpr int kDepartmentRole = Qt::UserRole + 1;

// Stores company and department under their own roles, so chosen() never reads them from the text.
// Every node starts unchecked and cannot be selected, only ticked.
QTreeWidgetItem* checkable(QTreeWidgetItem* item, const QString& company,
                           const QString& department) {
    item->setText(0, department.isEmpty() ? company : department);
    item->setData(0, kCompanyRole, company);
    item->setData(0, kDepartmentRole, department);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

QString companyOf(const QTreeWidgetItem* item) {
    return item->data(0, kCompanyRole).toString();
}

QString departmentOf(const QTreeWidgetItem* item) {
    return item->data(0, kDepartmentRole).toString();
}

// Whether some, and whether all, of a company's departments are ticked.
std::pair<bool, bool> departmentTicks(const QTreeWidgetItem* company) {
    bool some = false;
    bool all = true;
    for (int i = 0; i < company->childCount(); ++i) {
        const bool checked = company->child(i)->checkState(0) == Qt::Checked;
        some = some || checked;
        all = all && checked;
    }
    return {some, all};
}
} // namespace

TAwardRangeDlg::TAwardRangeDlg(Connection& connection, const AwardRange& current, QWidget* parent)
    : QDialog(parent), current_(current) {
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

    // Tree, filter and OK stay disabled until showGroups runs. If the count fails they stay
    // disabled, and the dialog can only be cancelled.
    tree->setEnabled(false);
    filter->setEnabled(false);
    // Rows naming neither company nor department have no node, so they are set aside here and
    // appended unchanged by chosen().
    for (const AwardRange::Row& row : current_.rows)
        if (row.company.isEmpty() && row.department.isEmpty())
            kept_.push_back(row);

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
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter, &QLineEdit::textChanged, this, &TAwardRangeDlg::applyFilter);
    // setCheckState emits itemChanged as well, so the ticks that follow() and showGroups set in
    // code would come back here. `following_` makes only a tick by the operator run follow once
    // and schedule a count.
    connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (following_)
            return;
        follow(item);
        countSoon();
    });
    showAdmitted(QStringLiteral("正在统计…"));
    countPeople(connection);
}

// The worker opens a Connection of its own, modelled on the dialog's, and does not use the
// dialog's connection for queries. Its result travels in a shared Found that both lambdas hold, so
// it outlives whichever of them finishes last.
void TAwardRangeDlg::countPeople(Connection& connection) {
    // The count walks every employee (a second and more at a million): on a
    // worker, which the dialog does not wait for when it closes first.
    struct Found {
        std::vector<AwardRange::Group> groups;
        QString failure;
    };
    auto found = std::make_shared<Found>();
    QThread* worker = QThread::create([found, &connection] {
        yieldToWindow();
        try {
            Connection own;
            own.openLike(connection);
            found->groups = awardrange::peopleGroups(own);
        } catch (const Error& e) {
            found->failure = e.text();
        } catch (const std::exception& e) {
            found->failure = QString::fromLocal8Bit(e.what());
        }
    });
    // The thread deletes itself once finished. With `this` as the context of the second
    // connection, the result is dropped when the dialog is already gone.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, found] {
        // A failure text wins over any groups found, and the tree then stays empty.
        if (!found->failure.isEmpty())
            showAdmitted(QStringLiteral("无法统计人数：") + found->failure);
        else
            showGroups(std::move(found->groups));
    });
    worker->start();
}

// Order matters here. Company nodes come first, then the 所有工厂 node and its departments, then the
// stored ticks. Sorting follows, and last the nodes are opened and the dialog is enabled.
void TAwardRangeDlg::showGroups(std::vector<AwardRange::Group> groups) {
    groups_ = std::move(groups);
    // The nodes are checked by what is stored, not by the operator.
    following_ = true;
    for (const AwardRange::Group& group : groups_) {
        if (group.company.isEmpty())
            continue;
        companyNode(group.company);
        if (!group.department.isEmpty())
            departmentNode(group.company, group.department);
    }
    // Only enabled, not checkable, so it never has a check state. follow() and chosen() treat it
    // as a plain parent, and registering it under "" makes companyNode("") return it.
    everyCompany_ = new QTreeWidgetItem(tree);
    everyCompany_->setText(0, kEveryCompany);
    everyCompany_->setFlags(Qt::ItemIsEnabled);
    companies_.insert(QString(), everyCompany_);
    for (const AwardRange::Group& group : groups_)
        if (!group.department.isEmpty())
            departmentNode(QString(), group.department);
    // What is stored shows checked, also a company or department nobody is
    // listed in (any more).
    for (const AwardRange::Row& row : current_.rows) {
        if (row.company.isEmpty() && row.department.isEmpty())
            continue;
        QTreeWidgetItem* item = row.department.isEmpty()
                                    ? companyNode(row.company)
                                    : departmentNode(row.company, row.department);
        // follow() is called by hand because `following_` is set and the itemChanged handler
        // ignores this tick. A stored company therefore ticks all its departments.
        item->setCheckState(0, Qt::Checked);
        follow(item);
    }
    following_ = false;
    // Sorting puts 所有工厂 among the companies by its text, so it is taken out and appended again.
    tree->sortItems(0, Qt::AscendingOrder);
    // 所有工厂 last, under the companies it stands for.
    tree->addTopLevelItem(tree->takeTopLevelItem(tree->indexOfTopLevelItem(everyCompany_)));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        expandPartial(tree->topLevelItem(i));
    tree->setEnabled(true);
    filter->setEnabled(true);
    ok_->setEnabled(true);
    ready_ = true;
    countSoon();
}

void TAwardRangeDlg::showAdmitted(const QString& text) {
    admitted->setText(text);
    admitted->setAccessibleName(text);
}

QTreeWidgetItem* TAwardRangeDlg::node(const QString& company, const QString& department) const {
    return department.isEmpty() ? companies_.value(company)
                                : departments_.value(qMakePair(company, department));
}

QTreeWidgetItem* TAwardRangeDlg::companyNode(const QString& company) {
    // operator[] inserts a null entry for a new company, and the reference then receives the node
    // it creates.
    QTreeWidgetItem*& found = companies_[company];
    if (!found)
        found = checkable(new QTreeWidgetItem(tree), company, QString());
    return found;
}

QTreeWidgetItem* TAwardRangeDlg::departmentNode(const QString& company, const QString& department) {
    if (QTreeWidgetItem* found = node(company, department))
        return found;
    // A department of company "" goes under 所有工厂; any other creates or finds its company first.
    QTreeWidgetItem* parent = company.isEmpty() ? everyCompany_ : companyNode(company);
    QTreeWidgetItem* item = checkable(new QTreeWidgetItem(parent), company, department);
    departments_.insert(qMakePair(company, department), item);
    return item;
}

// Saves and restores `following_` rather than clearing it, so a call from inside showGroups leaves
// the flag set for the rest of that loop.
void TAwardRangeDlg::follow(QTreeWidgetItem* item) {
    const bool wasFollowing = following_;
    following_ = true;
    QTreeWidgetItem* company = item->parent();
    // A top-level node passes its own state to every child: a company ticked ticks them all, and
    // unticked unticks them all.
    if (!company) {
        if (item != everyCompany_)
            for (int i = 0; i < item->childCount(); ++i)
                item->child(i)->setCheckState(0, item->checkState(0));
    } else if (company != everyCompany_) {
        // Example: three departments, one ticked, gives some = true and all = false, so the
        // company shows part checked. Ticking the other two by hand keeps it part checked, and
        // chosen() then writes three rows, not one.
        const auto [some, all] = departmentTicks(company);
        // Ticking every department by hand is not the whole company: that
        // would admit its people without a department and departments
        // listed later as well.
        if (!(all && company->checkState(0) == Qt::Checked))
            company->setCheckState(0, some ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    following_ = wasFollowing;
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
        // An empty filter matches every node, so all show again, and the original opening by
        // partial ticks is restored.
        if (text.isEmpty())
            expandPartial(top);
        else
            top->setExpanded(any && !whole);
    }
}

void TAwardRangeDlg::expandPartial(QTreeWidgetItem* company) {
    const auto [some, all] = departmentTicks(company);
    company->setExpanded(some && !all);
}

// Rows follow the tree order: companies sorted by text, 所有工厂 last, then the kept rows. With
// nothing ticked, only the kept rows are returned.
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

void TAwardRangeDlg::countSoon() {
    // Before the tree is filled there is nothing to count. While a count is already queued,
    // further ticks join it.
    if (countDue_ || !ready_)
        return;
    countDue_ = true;
    // A zero timeout runs after the current burst of itemChanged signals, so a company ticking
    // fifty departments is counted once.
    QTimer::singleShot(0, this, [this] {
        countDue_ = false;
        showAdmitted(QStringLiteral("可抽人数：%1").arg(chosen().admittedCount(groups_)));
    });
}

} // namespace tombolix
