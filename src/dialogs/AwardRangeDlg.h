#pragma once

#include "store/AwardRange.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace tombolix {

// Who may win a prize item (可抽范围): the companies and the departments of
// the employee list as check boxes, narrowed by a filter. The people of every
// checked company and of every checked department may win; nothing checked
// leaves the item open to everyone. Rows naming a company and a department
// together (written by another program) are kept as they are.
class TAwardRangeDlg : public QDialog {
    Q_OBJECT
public:
    TAwardRangeDlg(const QStringList& companies, const QStringList& departments,
                   const AwardRange& current, QWidget* parent = nullptr);

    AwardRange chosen() const;

    QLineEdit* filter;
    QListWidget* companyList;
    QListWidget* departmentList;
    QLabel* keptNote;

private:
    void applyFilter(const QString& text);

    std::vector<AwardRange::Row> kept_;
};

} // namespace tombolix
