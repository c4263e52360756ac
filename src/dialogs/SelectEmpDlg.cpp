/*
 * Shows an employee picker over the caller's data set: a read-only grid of its rows and a search
 * box that moves the current row to the employee number typed. Whatever row the data set stands on
 * when OK, Enter or a double-click accepts is the choice, and hasEmployee() tells whether there is
 * one. Each time the dialog is shown, the data set is opened and prepared for searching. Every
 * search, whether from a text change or a key press, goes through Edit1Change().
 */
#include "dialogs/SelectEmpDlg.h"

#include "platform/Database.h"
#include "platform/ErrorGuard.h"
#include "widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tombolix {

TSelectEmpDlgFrm::TSelectEmpDlgFrm(DataSet& employees, QWidget* parent)
    : QDialog(parent), Label1(new QLabel(QStringLiteral("员工编号："), this)),
      Edit1(new QLineEdit(this)), dxDBGrid1(new DataGrid(QStringLiteral("员工列表"), this)),
      BitBtn1(new QPushButton(QStringLiteral("确认"), this)),
      BitBtn2(new QPushButton(QStringLiteral("取消"), this)), employees_(employees) {
    setWindowTitle(QStringLiteral("选择员工"));
    setFixedSize(422, 282);

    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(QStringLiteral("员工编号"));
    BitBtn1->setAccessibleName(BitBtn1->text());
    BitBtn2->setAccessibleName(BitBtn2->text());
    // Enter in the search box presses OK, accepting the row the search found.
    BitBtn1->setDefault(true);

    dxDBGrid1->setColumns({{QStringLiteral("EmpCode"), QStringLiteral("员工工号"), 90},
                           {QStringLiteral("EmpName"), QStringLiteral("姓名"), 90},
                           {QStringLiteral("CompCode"), QStringLiteral("工厂名称"), 110},
                           {QStringLiteral("DartNo"), QStringLiteral("部门"), 90}});
    GridOptions options;
    options.readOnly = true;
    options.rowSelect = true;
    options.rowIndicator = true;
    options.footerField = QStringLiteral("EmpCode");
    dxDBGrid1->setOptions(options);
    dxDBGrid1->setDataSet(&employees_);

    auto* search = new QHBoxLayout;
    search->addWidget(Label1);
    search->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(dxDBGrid1, 1);
    layout->addLayout(buttons);
    // Tab runs from the search box to the grid, then to OK and Cancel.
    setTabOrder(Edit1, dxDBGrid1);
    setTabOrder(dxDBGrid1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(Edit1, &QLineEdit::textChanged, this,
            [this] { runGuarded([this] { Edit1Change(); }); });
    Edit1->installEventFilter(this);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this,
            [this] { runGuarded([this] { dxDBGrid1DblClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TSelectEmpDlgFrm::hasEmployee() const {
    // An empty list has viewCount 0, so no position is below it and the answer is false; a closed
    // data set also gives false.
    return employees_.isOpen() && employees_.viewPosition() < employees_.viewCount();
}

void TSelectEmpDlgFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    runGuarded([this] { FormShow(); });
}

void TSelectEmpDlgFrm::FormShow() {
    // Opened here rather than in the constructor, so a data set the caller left closed is opened
    // only when the picker appears.
    if (!employees_.isOpen())
        employees_.open();
    // The search answers every key at once, the first one too.
    employees_.prepareLocate(QStringLiteral("EmpCode"), DataSet::CaseInsensitive);
    Edit1->setFocus();
}

void TSelectEmpDlgFrm::Edit1Change() {
    // With the data set closed, typing does nothing, so a key pressed before the first show cannot
    // fail.
    if (employees_.isOpen())
        employees_.locate(QStringLiteral("EmpCode"), {Edit1->text()}, DataSet::CaseInsensitive);
}

// Every character key typed into the search box searches again, before the
// key takes effect, so Enter chooses the employee the text names even after
// the grid was moved by hand.
bool TSelectEmpDlgFrm::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses that carry text search; arrows, Tab and other keys with empty text pass
    // through untouched.
    if (watched == Edit1 && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->text().isEmpty())
        runGuarded([this] { Edit1Change(); });
    return QDialog::eventFilter(watched, event);
}

void TSelectEmpDlgFrm::dxDBGrid1DblClick() {
    accept();
}

} // namespace tombolix
