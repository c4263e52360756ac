// What the lists dialog does with the white and black lists, without its
// widgets.
#include "admin/BlankLists.h"
#include "admin/SystemSetup.h"
#include "admin/WinnersList.h"
#include "store/DrawDatabase.h"
#include "store/Settings.h"
#include "support/DrawRig.h"
#include "support/DrawRows.h"
#include "support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>

// Failures show texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace tombolix;
using namespace tombolix::test;
using List = BlankLists::List;
using Result = BlankLists::NumberResult;

namespace {

// Every stored row of a list as "sNo|sName|sCompCode|sDartNo[|sTime|Checked]".
QStringList rows(TestDatabase& db, List which) {
    Query q(db.connection(), which == List::White
                                 ? QStringLiteral("select * from Award order by RecNo")
                                 : QStringLiteral("select * from AwardBlank order by RecNo"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList f{q.asString("sNo"), q.asString("sName"), q.asString("sCompCode"),
                      q.asString("sDartNo")};
        if (which == List::White)
            f << q.asString("sTime") << q.asString("Checked");
        out << f.join('|');
    }
    return out;
}

struct ListsFixture : ::testing::Test {
    TestDatabase db;
    BlankLists lists{db.connection()};
    int first = 0, second = 0;

    void SetUp() override {
        db.addEmployee("1001", "王伟", "A", "生产部");
        db.addEmployee("A7", "李娜", "B", "财务部");
        // RecNo order differs from iSeq order.
        second = db.addItem("二等奖", 5, 1, 2);
        first = db.addItem("一等奖", 5, 1, 1);
    }
    void pickEmployee(const QString& number) {
        lists.ADOQuery3.open();
        ASSERT_TRUE(lists.ADOQuery3.locate("EmpCode", {number}));
    }
};

TEST_F(ListsFixture, SelectedItemFollowsTheCurrentRowAndThePick) {
    lists.FormShow();
    EXPECT_EQ(lists.selectedItem(), first); // empty list: the first by iSeq
    pickEmployee("1001");
    ASSERT_TRUE(lists.addEmployee(List::White));
    EXPECT_EQ(rows(db, List::White),
              QStringList{"1001|王伟|A|生产部|" + QString::number(first) + "|0"});

    // Picked on a row: both later additions go to the picked item.
    lists.pickItem(second);
    lists.saveBoth();
    ASSERT_TRUE(lists.addEmployee(List::White));
    pickEmployee("A7");
    ASSERT_TRUE(lists.addEmployee(List::White));
    const QString b = QString::number(second);
    EXPECT_EQ(rows(db, List::White),
              QStringList({"1001|王伟|A|生产部|" + b + "|0", "1001|王伟|A|生产部|" + b + "|0",
                           "A7|李娜|B|财务部|" + b + "|0"}));
    EXPECT_EQ(lists.ADOQuery1.asString("sItemName"), "二等奖");

    // Opened again, the selected item is that of the first entry.
    BlankLists reopened{db.connection()};
    reopened.FormShow();
    EXPECT_EQ(reopened.selectedItem(), second);
    // A row whose item no longer exists leaves the selection as it was.
    addWhiteListed(db, "9", "x", "A", 999);
    reopened.FormShow();
    for (reopened.ADOQuery1.first(); reopened.ADOQuery1.position() < 3;)
        reopened.ADOQuery1.next();
    reopened.followWhiteRow();
    EXPECT_EQ(reopened.selectedItem(), second);
}

TEST_F(ListsFixture, WithoutPrizeItemsAnEntryGetsItemZero) {
    db.connection().execute("delete from AwardItem");
    lists.FormShow();
    EXPECT_EQ(lists.selectedItem(), 0);
    EXPECT_EQ(lists.enterNumber(List::White, "A7"), Result::Found);
    EXPECT_EQ(rows(db, List::White), QStringList{"A7|李娜|B|财务部|0|0"});
}

TEST_F(ListsFixture, NumberBoxFindsTheWholeNumberWithItsCase) {
    lists.FormShow();
    EXPECT_EQ(lists.enterNumber(List::Black, ""), Result::Empty);
    for (const char* near : {"a7", "100", "1001 ", "10011"}) {
        SCOPED_TRACE(near);
        EXPECT_EQ(lists.enterNumber(List::Black, near), Result::NotFound);
    }
    EXPECT_TRUE(rows(db, List::Black).isEmpty());

    // Typed into the empty list, the number starts a row; Enter fills it.
    lists.typeNumber(List::Black, "1001");
    EXPECT_EQ(lists.enterNumber(List::Black, "1001"), Result::Found);
    EXPECT_EQ(rows(db, List::Black), QStringList{"1001|王伟|A|生产部"});

    // With rows, a number replaces the current row's person.
    lists.typeNumber(List::Black, "A7");
    EXPECT_EQ(lists.enterNumber(List::Black, "A7"), Result::Found);
    EXPECT_EQ(rows(db, List::Black), QStringList{"A7|李娜|B|财务部"});

    // A number no one has stays in the row as typed, nothing filled in.
    lists.typeNumber(List::Black, "777");
    EXPECT_EQ(lists.enterNumber(List::Black, "777"), Result::NotFound);
    lists.save(List::Black);
    EXPECT_EQ(rows(db, List::Black), QStringList{"777|李娜|B|财务部"});
}

TEST_F(ListsFixture, PickerOverNoEmployeesStoresNothing) {
    db.connection().execute("delete from EmpNo");
    lists.FormShow();
    lists.ADOQuery3.open();
    EXPECT_FALSE(lists.addEmployee(List::White));
    EXPECT_FALSE(lists.addEmployee(List::Black));
    EXPECT_TRUE(rows(db, List::White).isEmpty());
    EXPECT_TRUE(rows(db, List::Black).isEmpty());
}

TEST_F(ListsFixture, DeleteAndClearActOnOneList) {
    lists.FormShow();
    lists.deleteCurrent(List::White); // empty: nothing
    for (const char* n : {"1001", "A7", "1001"}) {
        pickEmployee(n);
        lists.addEmployee(List::White);
        lists.addEmployee(List::Black);
    }
    // Deleting the last row leaves the one before it current.
    lists.deleteCurrent(List::Black);
    EXPECT_EQ(rows(db, List::Black), QStringList({"1001|王伟|A|生产部", "A7|李娜|B|财务部"}));
    lists.typeNumber(List::Black, "1001");
    EXPECT_EQ(lists.enterNumber(List::Black, "1001"), Result::Found);
    EXPECT_EQ(rows(db, List::Black), QStringList({"1001|王伟|A|生产部", "1001|王伟|A|生产部"}));

    lists.clear(List::Black);
    EXPECT_TRUE(rows(db, List::Black).isEmpty());
    EXPECT_EQ(rows(db, List::White).size(), 3);
}

// An add the file refuses (another program holds it, the disk is full)
// leaves the list as the file holds it: no row waits to be stored by the next
// save, a retry stores one row, and the operator is told nothing changed.
TEST_F(ListsFixture, RefusedAddLeavesTheListAsTheFileHoldsIt) {
    const struct {
        const char* what;
        List list;
        bool byNumber;
        bool locked; // else refused by the file
    } cases[] = {
        {"white list, picked, locked", List::White, false, true},
        {"black list, picked, refused", List::Black, false, false},
        {"black list, by number, locked", List::Black, true, true},
    };
    Connection other;
    other.openFile(db.file(), drawdb::kPassword, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lists.FormShow();
        const QString table = c.list == List::White ? "Award" : "AwardBlank";
        db.connection().execute("delete from " + table);
        lists.FormShow();
        db.connection().setLockWait(20);
        if (c.locked)
            other.execute("BEGIN EXCLUSIVE");
        else
            db.connection().executeScript("create trigger fail before insert on " + table +
                                          " begin select raise(abort, 'disk full'); end");
        pickEmployee("1001");
        QString told;
        try {
            if (c.byNumber) {
                lists.typeNumber(c.list, "1001");
                lists.enterNumber(c.list, "1001");
            } else {
                lists.addEmployee(c.list);
            }
        } catch (const Error& e) {
            told = e.text();
        }
        if (c.locked)
            other.execute("COMMIT");
        else
            db.connection().executeScript("drop trigger fail");
        EXPECT_TRUE(told.contains("名单没有改变")) << told.toStdString();
        EXPECT_EQ(lists.list(c.list).state(), DataSet::State::Browse);
        EXPECT_TRUE(lists.list(c.list).isEmpty());
        lists.saveBoth();
        EXPECT_TRUE(rows(db, c.list).isEmpty());

        EXPECT_TRUE(lists.addEmployee(c.list));
        lists.saveBoth();
        EXPECT_EQ(rows(db, c.list).size(), 1);
        db.connection().setLockWait(Connection::kLockWaitMs);
    }
}

// A change another program keeps from the file tells, beside the cause, what
// stayed as it was.
TEST_F(ListsFixture, RefusedChangesTellWhatWasKept) {
    const auto boxes = RecordingMessageBox::install();
    Settings settings = defaultSettings();
    using Change = std::function<void()>;
    const struct {
        const char* what;
        Change change;
        const char* kept;
    } cases[] = {
        {"a list row deleted", [&] { lists.deleteCurrent(List::Black); }, "名单没有改变"},
        {"a list cleared", [&] { lists.clear(List::Black); }, "名单没有改变"},
        {"the white list switched off", [&] { SwitchWhiteList(db.connection(), settings, false); },
         "白名单仍然有效"},
        {"the initialisation", [&] { ResetDraw(db.connection()); }, "没有删除任何中奖记录"},
        {"a winner removed",
         [&] {
             winnerslist::askAndRemove(db.connection(), {"1001", "A", QString::number(first)});
         },
         "没有删除任何中奖记录"},
    };
    pickEmployee("1001");
    lists.FormShow();
    lists.addEmployee(List::Black);
    addWinner(db, "1001", "A", first);
    Connection other;
    other.openFile(db.file(), drawdb::kPassword, false);
    db.connection().setLockWait(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = resultsSnapshot(db) + rows(db, List::Black).join(',');
        other.execute("BEGIN EXCLUSIVE");
        QString told;
        try {
            c.change();
        } catch (const Error& e) {
            told = e.text();
        }
        other.execute("COMMIT");
        EXPECT_TRUE(told.contains("数据库文件被其他程序占用")) << told.toStdString();
        EXPECT_TRUE(told.contains(c.kept)) << told.toStdString();
        EXPECT_EQ(resultsSnapshot(db) + rows(db, List::Black).join(','), before);
        lists.FormShow();
    }
    EXPECT_TRUE(settings.IsBlank);
}

TEST(ListsAndTheDraw, ListsReadAgainAfterTheDialogAreHonouredByTheNextDraw) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3", "P4"});
    const int item = r.db.addItem("main", 4, 4, 1);
    r.refresh();

    BlankLists lists{r.db.connection()};
    lists.FormShow();
    lists.ADOQuery3.open();
    ASSERT_TRUE(lists.ADOQuery3.locate("EmpCode", {"P1"}));
    lists.addEmployee(List::Black);
    r.engine.reopenLists();

    r.drawOnce();
    // Four places, four people, one of them black-listed a moment ago.
    QStringList won = winnersOf(r.db, item);
    won.sort();
    EXPECT_EQ(won, QStringList({"P2@A", "P3@A", "P4@A"}));
}

} // namespace
