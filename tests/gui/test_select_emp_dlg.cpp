// The employee picker over the real database: the search box, and how the
// picker ends.
#include "dialogs/SelectEmpDlg.h"
#include "platform/Database.h"
#include "store/Statements.h"
#include "support/RecordingMessageBox.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Members are built in declaration order. The recorder is installed first, the database exists
// before the dataset, and the dataset exists before the dialog that holds a reference to it.
struct Picker {
    explicit Picker(bool withEmployees = true) {
        if (withEmployees) {
            db.addEmployee("1002", "李娜", "甲公司", "财务部");
            db.addEmployee("1001", "王伟", "甲公司", "销售部");
            db.addEmployee("A7", "赵敏", "乙公司", "研发部");
            // The same number at another company, used to test which of two matches is chosen.
            db.addEmployee("1001", "张三", "乙公司", "生产部"); // same number, other company
        }
        dialog.show();
    }
    // Reads the dataset's current row, showing where the dialog moved the cursor.
    QString current() { return employees.asString("EmpName"); }
    int gridRow() { return dialog.dxDBGrid1->view()->currentIndex().row(); }
    // Clears the box, then types into it, so every keystroke reaches the dialog's search.
    void search(const QString& text) {
        dialog.Edit1->clear();
        QTest::keyClicks(dialog.Edit1, text);
    }

    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    TestDatabase db;
    DataSet employees{db.connection(), sql::selectEmployeesByCode()};
    TSelectEmpDlgFrm dialog{employees};
};

// A search matches only a whole number, ignoring case. A prefix moves nothing, and of two equal
// numbers the first in list order wins.
TEST(SelectEmpDlg, SearchMovesToTheWholeNumberIgnoringCase) {
    Picker p;
    EXPECT_TRUE(p.employees.isOpen()); // opened when shown
    EXPECT_EQ(p.dialog.dxDBGrid1->footerText(), "4");
    EXPECT_EQ(p.current(), "王伟"); // number order

    p.search("a7");
    EXPECT_EQ(p.current(), "赵敏");
    // The grid's current row follows the dataset's position.
    EXPECT_EQ(p.gridRow(), p.employees.position());
    p.search("100"); // a beginning is no match: the row stays
    EXPECT_EQ(p.current(), "赵敏");
    p.search("1002");
    EXPECT_EQ(p.current(), "李娜");
    p.search("1001"); // of two, the first in the list
    EXPECT_EQ(p.current(), "王伟");
    EXPECT_EQ(p.gridRow(), 0);
    EXPECT_TRUE(p.boxes->shown().empty());
}

TEST(SelectEmpDlg, EnterAndDoubleClickChooseTheRowUnderTheCursor) {
    {
        // The same number at the second company, reached in the grid.
        Picker p;
        p.search("1001");
        p.dialog.dxDBGrid1->view()->setFocus();
        QTest::keyClick(p.dialog.dxDBGrid1->view(), Qt::Key_Down);
        // Down from the first 1001 reaches the second 1001, at 乙公司.
        EXPECT_EQ(p.employees.asString("CompCode"), "乙公司");
        QTest::keyClick(p.dialog.dxDBGrid1->view(), Qt::Key_Return);
        EXPECT_EQ(p.dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(p.dialog.hasEmployee());
        EXPECT_EQ(p.current(), "张三");
    }
    {
        // Enter in the search box searches once more before it chooses.
        Picker p;
        p.search("A7");
        // The cursor is moved away first; Enter in the search box searches again, landing back on
        // A7.
        p.employees.first();
        QTest::keyClick(p.dialog.Edit1, Qt::Key_Return);
        EXPECT_EQ(p.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(p.current(), "赵敏");
    }
    {
        Picker p;
        QTableView* view = p.dialog.dxDBGrid1->view();
        // In number order the rows are 1001 王伟, 1001 张三, 1002 李娜 and A7 赵敏, so row index 2 is 李娜.
        const QPoint third = view->visualRect(view->model()->index(2, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, third);
        EXPECT_EQ(p.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(p.current(), "李娜");
    }
    {
        Picker p;
        p.search("A7");
        // Cancel rejects and hides the dialog.
        QTest::mouseClick(p.dialog.BitBtn2, Qt::LeftButton);
        EXPECT_EQ(p.dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(p.dialog.isVisible());
    }
}

// With no employees, OK still accepts, but hasEmployee() is false and the footer count is 0.
TEST(SelectEmpDlg, AnEmptyListChoosesNobody) {
    Picker p(false);
    p.search("1001");
    QTest::mouseClick(p.dialog.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(p.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(p.dialog.hasEmployee());
    EXPECT_EQ(p.dialog.dxDBGrid1->footerText(), "0");
}

TEST(SelectEmpDlg, ControlsCarryTheirLabels) {
    Picker p;
    EXPECT_EQ(p.dialog.windowTitle(), "选择员工");
    EXPECT_EQ(p.dialog.Label1->text(), "员工编号：");
    EXPECT_EQ(p.dialog.Edit1->accessibleName(), "员工编号");
    EXPECT_EQ(p.dialog.BitBtn1->accessibleName(), "确认");
    EXPECT_EQ(p.dialog.BitBtn2->accessibleName(), "取消");
    EXPECT_TRUE(p.dialog.BitBtn1->isDefault());
    EXPECT_FALSE(p.dialog.dxDBGrid1->view()->accessibleName().isEmpty());
    QStringList captions;
    for (int c : p.dialog.dxDBGrid1->shownColumns())
        captions << p.dialog.dxDBGrid1->caption(c);
    EXPECT_EQ(captions, QStringList({"员工工号", "姓名", "工厂名称", "部门"}));
    // The grid's cells cannot be edited.
    EXPECT_FALSE(p.dialog.dxDBGrid1->model()->flags(p.dialog.dxDBGrid1->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
}

} // namespace
