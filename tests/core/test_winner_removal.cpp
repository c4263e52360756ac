// Taking a winner off the list frees a place on the item, counted afresh.
#include "engine/WinnerRemoval.h"
#include "support/DrawRows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Reads one integer column of an item. The column name goes into the statement text as given, so
// only names written in these tests belong there.
int field(TestDatabase& db, int item, const char* name) {
    return scalar(db, QStringLiteral("select %1 from AwardItem where RecNo = %2")
                          .arg(QLatin1String(name))
                          .arg(item));
}

// ExcNum after a removal is the number of winners left, not the stored count minus one: a stored 7
// with two winners ends at 1. The item that started full, 2 of 2, still reads IsExec 1 with one
// winner left. Matching takes number and company together, so 1001@B survives removing 1001@A, and
// a quote in the number needs no escaping by the caller.
TEST(WinnerRemoval, RemovalRecountsTheItemFromTheRecordsLeft) {
    struct Case {
        const char* what;
        int total, storedDrawn;
        QStringList winners; // number@company on the item
        QString removeNumber, removeCompany;
        int drawnAfter, isExecAfter;
        QStringList left;
    } cases[] = {
        {"one of three", 5, 3, {"1@A", "2@A", "3@A"}, "2", "A", 2, 0, {"1@A", "3@A"}},
        {"from a full item", 2, 2, {"1@A", "2@A"}, "1", "A", 1, 1, {"2@A"}},
        {"a count that was wrong", 9, 7, {"1@A", "2@A"}, "1", "A", 1, 0, {"2@A"}},
        {"same number at another company",
         5,
         2,
         {"1001@A", "1001@B"},
         "1001",
         "A",
         1,
         0,
         {"1001@B"}},
        {"quote in the number", 5, 1, {"O'1@A"}, "O'1", "A", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        const int item = db.addItem("main", c.total, 1, 1, c.storedDrawn);
        // The other item and its winner 9@Z are the control: neither its count nor its winner list
        // may change.
        const int other = db.addItem("other", 5, 1, 2, 1);
        addWinner(db, "9", "Z", other);
        for (const QString& w : c.winners)
            addWinner(db, w.section('@', 0, 0), w.section('@', 1), item);

        EXPECT_TRUE(
            DeleteWinner(db.connection(), c.removeNumber, c.removeCompany, QString::number(item)));

        EXPECT_EQ(winnersOf(db, item), c.left);
        EXPECT_EQ(field(db, item, "ExcNum"), c.drawnAfter);
        EXPECT_EQ(field(db, item, "IsExec"), c.isExecAfter);
        EXPECT_EQ(field(db, other, "ExcNum"), 1);
        EXPECT_EQ(winnersOf(db, other), QStringList{"9@Z"});
    }
}

// Person 7@A won on focused and on other, and both records go even though only focused is named.
// Each item is recounted, focused from 2 to 1 and other from 2 to 1 with IsExec still 1. Meanwhile
// 7@B and untouched's stored 4 stay.
TEST(WinnerRemoval, APersonRecordedForTwoItemsLeavesBothRecounted) {
    TestDatabase db;
    const int focused = db.addItem("focused", 5, 1, 1, 2);
    const int other = db.addItem("other", 2, 1, 2, 2);
    const int untouched = db.addItem("untouched", 5, 1, 3, 4);
    addWinner(db, "7", "A", focused);
    addWinner(db, "8", "A", focused);
    addWinner(db, "7", "A", other);
    addWinner(db, "9", "A", other);
    addWinner(db, "7", "B", untouched);

    EXPECT_TRUE(DeleteWinner(db.connection(), "7", "A", QString::number(focused)));

    EXPECT_EQ(winnersOf(db), (QStringList{"8@A", "9@A", "7@B"}));
    EXPECT_EQ(field(db, focused, "ExcNum"), 1);
    EXPECT_EQ(field(db, other, "ExcNum"), 1);
    EXPECT_EQ(field(db, other, "IsExec"), 1);
    EXPECT_EQ(field(db, untouched, "ExcNum"), 4);
}

// No winner 1@B exists, so DeleteWinner returns false. The stored 7 stays even though the item has
// one winner: nothing is recounted unless something was removed.
TEST(WinnerRemoval, NothingToRemoveRecountsNothing) {
    TestDatabase db;
    const int item = db.addItem("main", 9, 1, 1, 7);
    addWinner(db, "1", "A", item);
    EXPECT_FALSE(DeleteWinner(db.connection(), "1", "B", QString::number(item)));
    EXPECT_EQ(field(db, item, "ExcNum"), 7);
}

// The trigger aborts every update of AwardItem, so the recount fails. DeleteWinner throws DbError
// and the winner is still recorded, so the removal and the recount succeed or fail together.
TEST(WinnerRemoval, FailedRecountKeepsTheWinner) {
    TestDatabase db;
    const int item = db.addItem("main", 5, 1, 1, 1);
    addWinner(db, "1", "A", item);
    db.connection().executeScript(
        "create trigger fail before update on AwardItem begin select raise(abort, 'locked'); end");

    EXPECT_THROW(DeleteWinner(db.connection(), "1", "A", QString::number(item)), DbError);

    EXPECT_EQ(winnersOf(db, item), QStringList{"1@A"});
    EXPECT_EQ(field(db, item, "ExcNum"), 1);
}

// Item numbers and counts pass as decimal text. SetItemDrawnCount returns false when no item has
// RecNo 999, and text that is not a number makes CountItemWinners throw Error, after which both
// winners are still there.
TEST(WinnerRemoval, CountAndStoreWorkOnDecimalText) {
    TestDatabase db;
    const int item = db.addItem("main", 5, 1);
    addWinner(db, "1", "A", item);
    addWinner(db, "2", "A", item);
    EXPECT_EQ(CountItemWinners(db.connection(), QString::number(item)), 2);
    EXPECT_TRUE(SetItemDrawnCount(db.connection(), QString::number(item), "2"));
    EXPECT_EQ(field(db, item, "ExcNum"), 2);
    EXPECT_FALSE(SetItemDrawnCount(db.connection(), "999", "2"));
    EXPECT_THROW(CountItemWinners(db.connection(), "1; drop table AwardList"), Error);
    EXPECT_EQ(winnersOf(db, item).size(), 2);
}

} // namespace
