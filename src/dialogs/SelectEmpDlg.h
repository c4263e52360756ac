#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tombolix {

class DataGrid;
class DataSet;

// The employee picker: the employee list in number order with a search box.
// It works on its caller's data set of Employees; the employee chosen with
// OK is that data set's current row, read by the caller after the picker
// closes.
class TSelectEmpDlgFrm : public QDialog {
    Q_OBJECT
public:
    // `employees` holds the Employees in EmpCode order; it is opened when the
    // picker shows, if it is closed.
    explicit TSelectEmpDlgFrm(DataSet& employees, QWidget* parent = nullptr);

    DataSet& employees() const { return employees_; }
    // Whether the data set stands on an employee, so that OK chose one; with
    // an empty list there is none and the caller stores nothing.
    bool hasEmployee() const;

    void FormShow();
    // Moves the grid to the employee whose number is the search text, letter
    // case ignored, the whole value; with no such employee it stays.
    void Edit1Change();
    void dxDBGrid1DblClick();

    QLabel* Label1;
    QLineEdit* Edit1;
    DataGrid* dxDBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataSet& employees_;
};

} // namespace tombolix
