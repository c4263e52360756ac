// The white and black lists dialog on its own, and opened from the draw
// screen behind the password.
#include "GuiTest.h"

#include "dialogs/SelectEmpDlg.h"
#include "dialogs/SetupBlank.h"
#include "screen/PasswordBox.h"
#include "store/AwardRange.h"
#include "store/DrawDatabase.h"
#include "support/DrawRows.h"
#include "widgets/DataGrid.h"
#include "widgets/ScreenWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Failures show texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Putting PrintTo in Qt's namespace lets Google Test find it by argument-dependent lookup for
// QString, even in builds where QString lives in a Qt namespace.
QT_END_NAMESPACE

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Every stored row of a list as "sNo|sName|sCompCode|sDartNo[|item name]".
QStringList stored(TestDatabase& db, const char* table) {
    // Only the exact name "Award" reads the white list. Any other table name falls through to the
    // AwardBlank query.
    const bool white = QLatin1String(table) == QLatin1String("Award");
    Query q(db.connection(),
            white ? QStringLiteral("select Award.*, ItemName from Award left join AwardItem on "
                                   "AwardItem.RecNo = sTime order by Award.RecNo")
                  : QStringLiteral("select * from AwardBlank order by RecNo"));
    q.open();
    QStringList out;
    // Rows come in RecNo order, so the expected lists are written in that order.
    for (q.first(); !q.eof(); q.next()) {
        QStringList f{q.asString("sNo"), q.asString("sName"), q.asString("sCompCode"),
                      q.asString("sDartNo")};
        // Only white-list rows get a fifth field. Black-list rows stay at four, e.g.
        // "1001|王伟|A|生产部".
        if (white)
            f << (q.value("ItemName").isNull() ? q.asString("sTime") : q.asString("ItemName"));
        out << f.join('|');
    }
    return out;
}

// Acts on the employee picker once it shows, then ends it with OK. The
// employee chosen is the one on which the picker leaves the employee list.
void onPicker(std::function<void(TSelectEmpDlgFrm&)> act) {
    // The zero timer runs once the click that opens the picker has handed control to it. By then
    // the picker must be the active modal widget, so onPicker has to be called before that click.
    QTimer::singleShot(0, [act] {
        auto* picker = qobject_cast<TSelectEmpDlgFrm*>(QApplication::activeModalWidget());
        // A failed ASSERT only returns from the lambda, so act and accept are both skipped.
        ASSERT_NE(picker, nullptr);
        act(*picker);
        // OK is pressed whatever act did. Over an empty employee list this is how
        // PickerOverNoEmployeesStoresNothing gets its OK.
        picker->accept();
    });
}

void pickEmployee(TSetupBlankFrm& d, const QString& number, const QString& company) {
    onPicker([&d, number, company](TSelectEmpDlgFrm&) {
        // The picker's choice is the dialog's ADOQuery3 current row. Locating on number and
        // company together is needed because 1001 exists in both company A and company B.
        ASSERT_TRUE(d.lists.ADOQuery3.locate("EmpCode;CompCode", {number, company}));
    });
}

// Three employees, two of them sharing 1001 in different companies. 二等奖 is added first with order
// 2, so a test can tell the order value from insertion order.
struct DialogRig {
    DialogRig() {
        db.addEmployee("1001", "王伟", "A", "生产部");
        db.addEmployee("1001", "赵敏", "B", "销售部");
        db.addEmployee("K9", "李娜", "A", "财务部");
        itemB = db.addItem("二等奖", 5, 1, 2);
        itemA = db.addItem("一等奖", 5, 1, 1);
    }
    TSetupBlankFrm& open() {
        // The rig owns the dialog, so the returned reference outlives open(). Members are
        // destroyed in reverse order, so the dialog goes before boxes and db.
        dialog = std::make_unique<TSetupBlankFrm>(db.connection(), nullptr);
        dialog->show();
        dialog->activateWindow();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    TestDatabase db;
    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    int itemA = 0, itemB = 0;
    std::unique_ptr<TSetupBlankFrm> dialog;
};

// Select-all then Backspace empties the box even when it already holds text. For "" only Return is
// typed, and Return commits the number.
void typeNumber(QLineEdit* box, const QString& number) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, number);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST(SetupBlank, BuiltWithItsTextsAndColumns) {
    DialogRig rig;
    addWhiteListed(rig.db, "1001", "王伟", "A", rig.itemB);
    TSetupBlankFrm& d = rig.open();
    EXPECT_EQ(d.windowTitle(), "系统设置");
    EXPECT_EQ(d.size(), QSize(725, 309));
    const std::pair<QWidget*, const char*> texts[] = {{d.Label7, "设定白名单(内定中奖人):"},
                                                      {d.Label10, "设定黑名单（不中奖人）:"},
                                                      {d.Label1, "工号："},
                                                      {d.Label2, "工号："},
                                                      {d.Label3, "奖项"},
                                                      {d.Button1, "增加"},
                                                      {d.Button2, "删除"},
                                                      {d.BitBtn3, "保存"},
                                                      {d.Button3, "增加"},
                                                      {d.Button4, "删除"},
                                                      {d.Button5, "保存"},
                                                      {d.BitBtn1, "确认"},
                                                      {d.BitBtn2, "取消"}};
    // A widget that is not a QLabel is read as a QPushButton.
    for (const auto& [widget, text] : texts) {
        const QString shown = qobject_cast<QLabel*>(widget)
                                  ? qobject_cast<QLabel*>(widget)->text()
                                  : qobject_cast<QPushButton*>(widget)->text();
        EXPECT_EQ(shown, text) << widget->objectName().toStdString();
    }
    EXPECT_EQ(d.ActClear->text(), "清除列表");
    QStringList captions;
    for (int c : d.dxDBGrid1->shownColumns())
        captions << d.dxDBGrid1->caption(c);
    EXPECT_EQ(captions, QStringList({"号码", "姓名", "公司", "部门", "奖项"}));
    // The last shown column turns the stored item id into its name.
    EXPECT_EQ(d.dxDBGrid1->shownText(0, d.dxDBGrid1->shownColumns().last()), "二等奖");
    EXPECT_EQ(d.dxDBGrid2->shownColumns().size(), 4);
    // The footers count rows: one white-list entry, no black-list entries.
    EXPECT_EQ(d.dxDBGrid1->footerText(), "1");
    EXPECT_EQ(d.dxDBGrid2->footerText(), "0");
    EXPECT_EQ(d.DBEdit1->text(), "1001");
    EXPECT_EQ(d.DBText1->text(), "王伟");
    EXPECT_EQ(d.dxDBLookupEdit1->currentText(), "二等奖");
    EXPECT_EQ(d.dxDBLookupEdit1->count(), 2);
}

TEST(SetupBlank, NewEntriesTakeTheSelectedPrizeItem) {
    {
        // 一等奖 has order 1, so it comes first even though it was added after 二等奖.
        SCOPED_TRACE("empty list: the first item by its order");
        DialogRig rig;
        TSetupBlankFrm& d = rig.open();
        pickEmployee(d, "K9", "A");
        d.Button1->click();
        EXPECT_EQ(stored(rig.db, "Award"), QStringList{"K9|李娜|A|财务部|一等奖"});
        // A new white-list entry starts with Checked = 0.
        EXPECT_EQ(scalar(rig.db, "select Checked from Award"), 0);
    }
    {
        SCOPED_TRACE("entries: the current entry's item, then the item picked in the box");
        DialogRig rig;
        addWhiteListed(rig.db, "1001", "王伟", "A", rig.itemB);
        TSetupBlankFrm& d = rig.open();
        pickEmployee(d, "K9", "A");
        // K9 is added while 王伟's 二等奖 entry is current, so it takes 二等奖.
        d.Button1->click();
        // Up from 二等奖 picks 一等奖 for the current entry; leaving the box
        // stores it.
        d.dxDBLookupEdit1->setFocus();
        // Up from 二等奖 lands on 一等奖, which shows the box lists items by their order.
        QTest::keyClick(d.dxDBLookupEdit1, Qt::Key_Up);
        d.DBEdit3->setFocus();
        // The same person is added twice. Both rows are kept, so duplicates are not refused, and
        // each takes the current entry's 一等奖.
        for (int i = 0; i < 2; ++i) {
            pickEmployee(d, "1001", "B");
            d.Button1->click();
        }
        // 王伟's department is empty because addWhiteListed was given none.
        EXPECT_EQ(stored(rig.db, "Award"),
                  QStringList({"1001|王伟|A||二等奖", "K9|李娜|A|财务部|一等奖",
                               "1001|赵敏|B|销售部|一等奖", "1001|赵敏|B|销售部|一等奖"}));
    }
    {
        SCOPED_TRACE("no prize items");
        DialogRig rig;
        // With every item gone, a new entry stores 0 as its item.
        rig.db.connection().execute("delete from AwardItem");
        TSetupBlankFrm& d = rig.open();
        pickEmployee(d, "K9", "A");
        d.Button1->click();
        EXPECT_EQ(stored(rig.db, "Award"), QStringList{"K9|李娜|A|财务部|0"});
    }
}

// A designation outside its item's range is allowed, and said so while its
// entry is the current one.
TEST(SetupBlank, WarnsOfADesignationOutsideTheItemsRange) {
    DialogRig rig;
    // 一等奖 is limited to company A. So K9 (company A) gets no warning, while 1001 of company B
    // does.
    awardrange::write(rig.db.connection(), rig.itemA, AwardRange{{{"A", ""}}});
    TSetupBlankFrm& d = rig.open();
    pickEmployee(d, "K9", "A");
    d.Button1->click();
    EXPECT_FALSE(d.rangeWarning->isVisible());
    pickEmployee(d, "1001", "B");
    d.Button1->click();
    EXPECT_TRUE(d.rangeWarning->isVisible());
    EXPECT_EQ(d.rangeWarning->text(), "注意：此人不在该奖项的可抽范围内，内定后仍会中奖。");
    // The item open to everybody: no warning.
    d.dxDBLookupEdit1->setFocus();
    QTest::keyClick(d.dxDBLookupEdit1, Qt::Key_Down);
    EXPECT_EQ(d.dxDBLookupEdit1->currentText(), "二等奖");
    EXPECT_FALSE(d.rangeWarning->isVisible());
    // Both designations are stored; the warning refuses nothing.
    EXPECT_EQ(stored(rig.db, "Award").size(), 2);
}

TEST(SetupBlank, NumberBoxes) {
    DialogRig rig;
    addBlackListed(rig.db, "K9", "A");
    TSetupBlankFrm& d = rig.open();

    typeNumber(d.DBEdit1, "");
    // An empty number shows exactly one message and leaves the dialog open.
    EXPECT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_EQ(rig.boxes->shown()[0].text, "号码不能为空,请输入号码!");
    EXPECT_TRUE(d.isVisible());

    // In an empty list typing starts the entry; Enter fills it in.
    typeNumber(d.DBEdit1, "1001");
    // Of the two people numbered 1001, the one in company A is taken here. The item is the first
    // by order.
    EXPECT_EQ(stored(rig.db, "Award"), QStringList{"1001|王伟|A|生产部|一等奖"});
    EXPECT_EQ(d.DBText1->text(), "王伟");

    // In a list with rows the number replaces the current row's person.
    typeNumber(d.DBEdit3, "1001");
    // The black list's only row, K9, is overwritten with 王伟's details.
    EXPECT_EQ(stored(rig.db, "AwardBlank"), QStringList{"1001|王伟|A|生产部"});

    // A number nobody has: nothing filled in, no message; the row keeps it.
    typeNumber(d.DBEdit3, "k9");
    EXPECT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_EQ(d.DBText2->text(), "王伟");
    d.Button5->click();
    EXPECT_EQ(stored(rig.db, "AwardBlank"), QStringList{"k9|王伟|A|生产部"});

    // The box takes no more than the list keeps.
    typeNumber(d.DBEdit3, QString(60, '7'));
    d.Button5->click();
    EXPECT_EQ(stored(rig.db, "AwardBlank"), QStringList{QString(50, '7') + "|王伟|A|生产部"});
    EXPECT_EQ(rig.boxes->shown().size(), 1u);
}

TEST(SetupBlank, RowStillBeingEditedIsStoredOnClosing) {
    // OK and Esc close the dialog with different results. Either way the half-typed row is stored,
    // with its other fields empty.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "确认" : "Esc");
        DialogRig rig;
        TSetupBlankFrm& d = rig.open();
        d.DBEdit3->setFocus();
        QTest::keyClicks(d.DBEdit3, "777");
        if (ok)
            d.BitBtn1->click();
        else
            QTest::keyClick(d.DBEdit3, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(stored(rig.db, "AwardBlank"), QStringList{"777|||"});
    }
}

TEST(SetupBlank, ClearListActsOnTheGridWithTheFocus) {
    DialogRig rig;
    for (const char* n : {"1001", "K9"}) {
        addWhiteListed(rig.db, n, "x", "A", rig.itemA);
        addBlackListed(rig.db, n, "A");
    }
    TSetupBlankFrm& d = rig.open();
    // DBEdit1 is not a grid, so clearing while it has focus deletes nothing from either list.
    d.DBEdit1->setFocus();
    d.ActClear->trigger();
    EXPECT_EQ(stored(rig.db, "Award").size(), 2);
    EXPECT_EQ(stored(rig.db, "AwardBlank").size(), 2);

    // With the black-list grid focused, only AwardBlank is emptied and the grid shows no rows.
    d.dxDBGrid2->view()->setFocus();
    d.ActClear->trigger();
    EXPECT_TRUE(stored(rig.db, "AwardBlank").isEmpty());
    EXPECT_EQ(stored(rig.db, "Award").size(), 2);
    EXPECT_EQ(d.dxDBGrid2->rowCount(), 0);

    // Deleting asks nothing.
    d.Button2->click();
    EXPECT_EQ(stored(rig.db, "Award").size(), 1);
    EXPECT_TRUE(rig.boxes->shown().empty());
}

TEST(SetupBlank, PickerOverNoEmployeesStoresNothing) {
    DialogRig rig;
    // With EmpNo empty, the picker's OK has no row to give either list.
    rig.db.connection().execute("delete from EmpNo");
    TSetupBlankFrm& d = rig.open();
    onPicker([](TSelectEmpDlgFrm&) {});
    d.Button1->click();
    onPicker([](TSelectEmpDlgFrm&) {});
    d.Button3->click();
    EXPECT_TRUE(stored(rig.db, "Award").isEmpty());
    EXPECT_TRUE(stored(rig.db, "AwardBlank").isEmpty());
}

// Black-listed through the dialog behind F2, one of two people with the same
// number is never fixed by the very next draw; the other still may be.
TEST(SetupBlank, NextDrawHonoursWhatTheDialogStored) {
    ScreenRig rig;
    rig.db.addEmployee("1001", "王伟", "A");
    rig.db.addEmployee("1001", "赵敏", "B");
    rig.db.addEmployee("P2", "李娜", "A");
    rig.db.addEmployee("P3", "张三", "A");
    // One item with four places and four per draw, so one draw can take every eligible person.
    const int item = rig.db.addItem("一等奖", 4, 4, 1);
    TStartFrm& f = rig.open();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.addWinnerLabel("9", "earlier", 1, 1, QString());

    // F2 shows the password box. The typed password and Return then open the dialog modally, so
    // the timer below must already be queued.
    QTest::keyClick(&f, Qt::Key_F2);
    QTest::keyClicks(f.passwordBox->Edit1, "947");
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TSetupBlankFrm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        dialogShown = true;
        pickEmployee(*d, "1001", "B");
        d->Button3->click();
        // Cancel still leaves 赵敏's black-list row stored.
        d->BitBtn2->click(); // its result does not matter
    });
    const int musicBefore = rig.music.urls.size();
    QTest::keyClick(f.passwordBox->Edit1, Qt::Key_Return);
    ASSERT_TRUE(dialogShown);
    EXPECT_FALSE(f.gbPSW->isVisible());
    // Opening and closing the dialog starts no music.
    EXPECT_EQ(rig.music.urls.size(), musicBefore);
    EXPECT_EQ(f.RzPanel1->findChildren<QLabel*>().size(), 1); // the panel untouched

    ASSERT_TRUE(QTest::qWaitForWindowActive(&f)); // the screen has its keys back
    // Space begins the draw. The scripted second ActStartExecute, run after two 50 ms sleeps,
    // finishes it so the winners are stored.
    rig.events.afterSleeps(50, 2, [&f] { f.ActStartExecute(); });
    QTest::keyClick(&f, Qt::Key_Space);
    // The file is reopened so the check reads what the draw wrote.
    rig.db.connection().openFile(rig.db.file(), drawdb::kPassword, false);
    QStringList won = winnersOf(rig.db, item);
    // Sorted so the check does not depend on the order the winners were drawn in.
    won.sort();
    // Only three of the four places are filled. 1001 of company A wins, while 1001 of company B,
    // black-listed by number and company, does not.
    EXPECT_EQ(won, QStringList({"1001@A", "P2@A", "P3@A"}));
}

} // namespace
