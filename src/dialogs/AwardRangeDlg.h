#pragma once

#include "store/AwardRange.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tombolix {

// Who may win a prize item (可抽范围): the companies of the employee list as
// a tree of check boxes with their departments below them, narrowed by a
// filter. A checked company admits all its people, a checked department only
// that department of its company; the departments under 所有工厂 admit that
// department in every company. Nothing checked leaves the item open to
// everyone. Below the tree, how many people the range admits as it stands.
// Rows naming neither a company nor a department (written by another
// program) are kept as they are.
class TAwardRangeDlg : public QDialog {
    Q_OBJECT
public:
    TAwardRangeDlg(const std::vector<AwardRange::Group>& groups, const AwardRange& current,
                   QWidget* parent = nullptr);

    AwardRange chosen() const;
    // The node of a company, or of a department under it; the company ""
    // stands for 所有工厂. Null when there is none.
    QTreeWidgetItem* node(const QString& company, const QString& department = QString()) const;

    QLineEdit* filter;
    QTreeWidget* tree;
    QLabel* admitted; // 可抽人数：N
    QLabel* keptNote;

private:
    QTreeWidgetItem* companyNode(const QString& company);
    QTreeWidgetItem* departmentNode(const QString& company, const QString& department);
    void applyFilter(const QString& text);
    // Opened where some but not all departments are checked.
    static void expandPartial(QTreeWidgetItem* company);
    void countAdmitted();

    std::vector<AwardRange::Group> groups_;
    QTreeWidgetItem* everyCompany_ = nullptr;
    std::vector<AwardRange::Row> kept_;
};

} // namespace tombolix
