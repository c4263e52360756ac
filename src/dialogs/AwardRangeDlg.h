#pragma once

#include "store/AwardRange.h"

#include <QDialog>
#include <QHash>
#include <QPair>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tombolix {

// Who may win a prize item (可抽范围): the companies of the employee list as
// a tree of check boxes with their departments below them, narrowed by a
// filter. A checked company admits all its people, also those of departments
// listed later; a company whose departments are ticked one by one shows part
// checked and admits those departments only. The departments under 所有工厂
// admit that department in every company. Nothing checked leaves the item
// open to everyone. Below the tree, how many people the range admits as it
// stands. Rows naming neither a company nor a department (written by another
// program) are kept as they are. The employee list is counted on a worker
// with a connection of its own while the dialog shows 正在统计…; the tree
// fills once it is done.
class TAwardRangeDlg : public QDialog {
    Q_OBJECT
public:
    TAwardRangeDlg(Connection& connection, const AwardRange& current, QWidget* parent = nullptr);

    AwardRange chosen() const;
    // The node of a company, or of a department under it; the company ""
    // stands for 所有工厂. Null when there is none.
    QTreeWidgetItem* node(const QString& company, const QString& department = QString()) const;
    // The people are counted and the tree is filled.
    bool ready() const { return ready_; }

    QLineEdit* filter;
    QTreeWidget* tree;
    QLabel* admitted; // 可抽人数：N
    QLabel* keptNote;

private:
    void countPeople(Connection& connection);
    void showGroups(std::vector<AwardRange::Group> groups);
    void showAdmitted(const QString& text);
    QTreeWidgetItem* companyNode(const QString& company);
    QTreeWidgetItem* departmentNode(const QString& company, const QString& department);
    // Brings the company of a node that was ticked or unticked in line: a
    // company ticked ticks all its departments; a department changed leaves
    // its company part checked, or unchecked when none is left.
    void follow(QTreeWidgetItem* item);
    void applyFilter(const QString& text);
    // Opened where some but not all departments are checked.
    static void expandPartial(QTreeWidgetItem* company);
    // A tick can change many nodes; the count runs once after them all.
    void countSoon();

    AwardRange current_;
    std::vector<AwardRange::Group> groups_;
    QTreeWidgetItem* everyCompany_ = nullptr;
    QHash<QString, QTreeWidgetItem*> companies_;
    QHash<QPair<QString, QString>, QTreeWidgetItem*> departments_;
    std::vector<AwardRange::Row> kept_;
    QPushButton* ok_ = nullptr;
    bool ready_ = false;
    bool following_ = false;
    bool countDue_ = false;
};

} // namespace tombolix
