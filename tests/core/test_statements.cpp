// Hostile text goes through every statement as plain text.
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "store/DrawDatabase.h"
#include "store/Statements.h"
#include "support/ConnectChecks.h"
#include "support/DrawRows.h"
#include "support/RecordingMessageBox.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tombolix;
using tombolix::test::expectConnectionRefused;
using tombolix::test::RecordingMessageBox;
using tombolix::test::scalar;
using tombolix::test::TestDatabase;

namespace {

// Each string is run through every statement below in a fresh database: a quote inside a name, a
// lone pair of quotes, an always-true condition, a statement break followed by a comment, a
// backslash before quotes, a bracketed name and a quote between non-ASCII characters.
const QString kHostile[] = {
    QStringLiteral("O'Brien"),      QStringLiteral("''"),
    QStringLiteral("1' or '1'='1"), QStringLiteral("x'); delete from EmpNo; --"),
    QStringLiteral("\\'\""),        QStringLiteral("[sNo]"),
    QStringLiteral("王'伟"),
};

// sql::literal wraps text in single quotes and doubles each quote inside it, so O'Brien becomes
// 'O''Brien'. Empty text still yields a quoted pair, and an embedded NUL character is dropped,
// turning a, NUL, b into 'ab'.
TEST(Statements, LiteralDoublesQuotes) {
    EXPECT_EQ(sql::literal("O'Brien"), "'O''Brien'");
    EXPECT_EQ(sql::literal(""), "''");
    EXPECT_EQ(sql::literal(QStringLiteral("a") + QChar(0) + "b"), "'ab'");
}

TEST(Statements, HostileTextIsStoredFoundAndRemovedAsPlainText) {
    for (const QString& text : kHostile) {
        SCOPED_TRACE(text.toStdString());
        TestDatabase db;
        Connection& c = db.connection();
        // The bystander is the control row. Text that escaped its quotes, such as the always-true
        // condition, would also match or remove it, so the counts of 2 here and at the end show it
        // was left alone.
        db.addEmployee("bystander", "someone", "Co");

        // Import: the text in every field, stored exactly.
        ASSERT_EQ(c.execute(sql::insertEmployee(text, text, text, text)), 1);
        Query stored(c, sql::selectEmployees());
        stored.open();
        ASSERT_EQ(stored.recordCount(), 2);
        ASSERT_TRUE(stored.locate("EmpCode;EmpName;CompCode;DartNo", {text, text, text, text}));

        // White-list test of the draw finds the person by number and company.
        c.execute("insert into Award (sNo, sCompCode, sTime) values (?, ?, 1)", {text, text});
        Query white(c, sql::selectWhiteRowsOfPerson(text, text));
        white.open();
        EXPECT_EQ(white.recordCount(), 1);
        Query none(c, sql::selectWhiteRowsOfPerson(text, "other"));
        none.open();
        EXPECT_TRUE(none.isEmpty());

        // The last check before a winner is recorded finds the same person.
        c.execute("insert into AwardBlank (sNo, sCompCode) values (?, ?)", {text, text});
        EXPECT_EQ(scalar(c, sql::countBlackListRowsOfPerson(text, text)), 1);
        EXPECT_EQ(scalar(c, sql::countBlackListRowsOfPerson(text, "other")), 0);
        EXPECT_EQ(scalar(c, sql::countEmployeesOfPerson(text, text)), 1);
        EXPECT_EQ(scalar(c, sql::countEmployeesOfPerson(text, "other")), 0);
        // The last argument is the item. The Award row was inserted with sTime 1, so item 1 finds
        // it and item 2 does not.
        EXPECT_EQ(scalar(c, sql::countOpenWhiteRowsOfPerson(text, text, 1)), 1);
        EXPECT_EQ(scalar(c, sql::countOpenWhiteRowsOfPerson(text, text, 2)), 0);

        // Removal takes exactly that person's winner record.
        c.execute("insert into AwardList (sNo, sCompcode, sTime) values (?, ?, 7)", {text, text});
        c.execute("insert into AwardList (sNo, sCompcode, sTime) values ('other', ?, 7)", {text});
        EXPECT_EQ(c.execute(sql::deleteWinner(text, text)), 1);
        EXPECT_EQ(scalar(c, sql::countItemWinners(7)), 1);
        // No AwardItem row exists in this database, so the update changes 0 rows; it only has to
        // run without error.
        EXPECT_EQ(c.execute(sql::setItemDrawnCount(1, 7)), 0);
        EXPECT_EQ(scalar(c, "select count(*) from EmpNo"), 2);
    }
}

TEST(Statements, RuntimeStatementsRunOnTheSchema) {
    TestDatabase db;
    Connection& c = db.connection();
    const int full = db.addItem("full", 1, 1, 1, 1);
    const int open = db.addItem("open", 3, 1, 2);
    const int tie = db.addItem("tie", 3, 1, 2);
    (void)tie;

    // selectCurrentItem returns the item only while places remain. open, with 3 places and none
    // drawn, comes back; full, with its 1 place drawn, does not.
    Query current(c, sql::selectCurrentItem(open));
    current.open();
    ASSERT_EQ(current.recordCount(), 1);
    Query noPlaces(c, sql::selectCurrentItem(full));
    noPlaces.open();
    EXPECT_TRUE(noPlaces.isEmpty());

    // full has the lowest order but no place left, so open and tie share order 2. The test pins
    // the result to open, the item added first.
    Query first(c, sql::selectFirstOpenItem());
    first.open();
    EXPECT_EQ(first.recordCount(), 1); // two items share the lowest iSeq: one comes back
    EXPECT_EQ(first.scalarInteger(), open);

    // Each of these is only opened, which shows it runs against the schema; the rows returned are
    // not checked.
    for (const QString& s :
         {sql::selectEmployees(), sql::selectWinners(), sql::selectBlackList(),
          sql::selectWhiteList(), sql::selectUnfinishedItems(), sql::selectAllItems(),
          sql::selectAllWhiteRows(), sql::selectWhiteListForEditing(),
          sql::selectBlackListForEditing(), sql::selectEmployeesByCode(), sql::selectItemsBySeq(),
          sql::selectItemsWithPlaces(), sql::selectWinnersWithItems(),
          sql::selectOpenWhiteRowsOfItem(open)}) {
        Query q(c, s);
        EXPECT_NO_THROW(q.open()) << s.toStdString();
    }
    // open exists, so the update changes one row. No winners or employees were added here, so both
    // deletes report 0 rows.
    EXPECT_EQ(c.execute(sql::setItemDrawnCount(2, open)), 1);
    EXPECT_EQ(c.execute(sql::deleteAllWinners()), 0);
    EXPECT_EQ(c.execute(sql::deleteAllEmployees()), 0);
}

TEST(ConnectDatabase, OpensConfigDllInTheProgramDirectory) {
    TestDatabase db;
    db.connection().close();
    auto boxes = RecordingMessageBox::install();
    Connection connection;
    EXPECT_TRUE(ConnectDatabase(connection));
    EXPECT_TRUE(connection.isOpen());
    EXPECT_TRUE(boxes->shown().empty());
}

// Each case damages the event file after the fixture's connection is closed: removing it,
// recreating it under another key with a full schema, or replacing its content with 4096 identical
// bytes. expectConnectionRefused then checks that connecting is refused.
TEST(ConnectDatabase, FailureShowsTheEnginesTextAndReturnsFalse) {
    struct Case {
        const char* what;
        std::function<void(const QString& file)> damage;
    } cases[] = {
        {"missing", [](const QString& file) { QFile::remove(file); }},
        {"wrong key",
         [](const QString& file) {
             QFile::remove(file);
             Connection other;
             other.openFile(file, "another key", true);
             drawdb::createSchema(other);
         }},
        {"garbage",
         [](const QString& file) {
             QFile f(file);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(4096, '\x5a'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        db.connection().close();
        c.damage(db.file());
        expectConnectionRefused();
    }
}

} // namespace
