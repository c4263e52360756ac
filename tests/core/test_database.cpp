// The engine layer's behaviour that the draw and the dialogs rely on.
#include "platform/Database.h"
#include "platform/GiveWay.h"
#include "store/DrawDatabase.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace tombolix;
using tombolix::test::TestDatabase;

namespace {

// Counts through the given connection, so it sees what is already in the file whatever any data
// set holds; the table name is pasted into the text and must be a real table.
int countRows(Connection& c, const QString& table) {
    Query q(c, QStringLiteral("select count(*) from ") + table);
    q.open();
    return q.scalarInteger();
}

// Returns the text of the DbError that f throws, or a null string if f returns normally; callers
// use isEmpty to tell a refused call from an accepted one, and other exception types pass through.
QString dbError(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.text();
    }
    return QString();
}

// Rows are read once on open: an employee added behind the data set's back leaves recordCount at 1
// until close and open read the table again.
TEST(DataSet, StaticCursorShowsChangesElsewhereOnlyAfterReopen) {
    TestDatabase db;
    db.addEmployee("1", "甲", "A");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    db.addEmployee("2", "乙", "A");
    EXPECT_EQ(pool.recordCount(), 1);
    pool.close();
    pool.open();
    EXPECT_EQ(pool.recordCount(), 2);
    pool.first();
    EXPECT_EQ(pool.asString("EmpCode"), "1");
    pool.next();
    EXPECT_EQ(pool.asString("empname"), "乙"); // field names are case-blind
    pool.next();
    // Stepping past the last row leaves eof true rather than wrapping round.
    EXPECT_TRUE(pool.eof());
}

TEST(DataSet, PostedRowsAreInTheFileAtOnce) {
    TestDatabase db;
    Connection other; // a second copy of the program on the same file
    other.setConnectionString(drawdb::connectionString(db.dir()));
    // Opened on the same connection string as the test database, so counts through it show what
    // reached the file, independently of the winners data set.
    other.open();

    DataSet winners(db.connection(), QStringLiteral("select * from AwardList order by RecNo"));
    winners.open();
    winners.append();
    winners.setField("sNo", "1001");
    winners.setField("sName", "王伟");
    winners.setField("sTime", 3);
    winners.setField("sCompcode", "A");
    winners.post();
    EXPECT_GT(winners.asInteger("RecNo"), 0); // assigned by the store, shown at once
    // The second connection already sees the row, so post writes straight to the file with no
    // separate commit step.
    EXPECT_EQ(countRows(other, "AwardList"), 1);

    winners.edit();
    winners.setField("sName", "王芳");
    winners.post();
    Query check(other, QStringLiteral("select sName from AwardList"));
    check.open();
    EXPECT_EQ(check.asString("sName"), "王芳");

    // Removing the only row leaves the data set empty and deletes the row from the file too.
    winners.remove();
    EXPECT_TRUE(winners.isEmpty());
    EXPECT_EQ(countRows(other, "AwardList"), 0);
}

TEST(DataSet, LocateFindsTheFirstMatchingRowOverSeveralFields) {
    TestDatabase db;
    db.addEmployee("1001", "first A", "A");
    db.addEmployee("1001", "at B", "B");
    db.addEmployee("1001", "second A", "A");
    db.addEmployee("x7", "letters", "Co");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();

    // Three rows carry code 1001, so the company decides: "B" gives the second row, while "A"
    // matches the first and the third and locate lands on the earlier one.
    EXPECT_TRUE(pool.locate("EmpCode;CompCode", {"1001", "B"}));
    EXPECT_EQ(pool.asString("EmpName"), "at B");
    EXPECT_TRUE(pool.locate("EmpCode;CompCode", {"1001", "A"}));
    EXPECT_EQ(pool.asString("EmpName"), "first A");
    EXPECT_TRUE(pool.locate("RecNo", {QStringLiteral("3")})); // numbers match their text
    EXPECT_EQ(pool.asString("EmpName"), "second A");

    EXPECT_FALSE(pool.locate("EmpCode;CompCode", {"1001", "C"}));
    EXPECT_EQ(pool.asString("EmpName"), "second A"); // a miss leaves the row where it was
    // Matching is case-sensitive by default, so "X7" misses "x7" until CaseInsensitive is passed.
    EXPECT_FALSE(pool.locate("EmpCode", {"X7"}));
    EXPECT_TRUE(pool.locate("EmpCode", {"X7"}, DataSet::CaseInsensitive));

    // find answers as locate does and leaves the cursor; the first row of
    // each pair stands for the rows that repeat it.
    EXPECT_EQ(pool.find("EmpCode;CompCode", {"1001", "A"}), 0);
    EXPECT_EQ(pool.find("EmpCode;CompCode", {"1001", "C"}), -1);
    // The cursor is still on the row that the case-blind locate of "X7" chose, so neither find
    // call moved it, hit or miss.
    EXPECT_EQ(pool.asString("EmpName"), "letters");
    // Rows 0 and 2 share the key (1001, A), so only row 0 is listed for it; RecNo is unique, so
    // every row appears.
    EXPECT_EQ(pool.firstRowsOf("EmpCode;CompCode"), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(pool.firstRowsOf("RecNo"), (std::vector<int>{0, 1, 2, 3}));

    // A row appended through the data set is found at once.
    pool.append();
    pool.setField("EmpCode", "new");
    pool.post();
    pool.first();
    // The appended row is found without reopening, so whatever lookup locate keeps already
    // includes it.
    EXPECT_TRUE(pool.locate("EmpCode", {"new"}));
}

// The first row of each key, found by reading every row.
int firstRowOf(DataSet& pool, const QString& code, const QString& company, bool ignoreCase) {
    // Remembers the cursor so the scan can put it back afterwards by stepping from the first row;
    // the position must therefore be a row index the data set can reach with next.
    const int at = pool.position();
    int found = -1;
    // The loop stops on the first match because found is then no longer negative, and position is
    // read before next moves on.
    for (pool.first(); !pool.eof() && found < 0; pool.next()) {
        const auto cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (pool.asString("EmpCode").compare(code, cs) == 0 &&
            pool.asString("CompCode").compare(company, cs) == 0)
            found = pool.position();
    }
    // Puts the cursor back, so the expected row can be computed before locate without disturbing
    // what locate starts from.
    pool.first();
    for (int i = 0; i < at && !pool.eof(); ++i)
        pool.next();
    return found;
}

// Compares locate with a full scan for every code and both case modes after each kind of write, so
// any lookup locate keeps must follow appends, edits, inserts and removes.
TEST(DataSet, LocateAgreesWithAFullScanAfterEveryKindOfWrite) {
    TestDatabase db;
    for (const char* code : {"1001", "1002", "1001", "1003"})
        db.addEmployee(code, code, "A");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    // The list includes codes absent at first ("1004" exists only after the edit), one never
    // present ("gone"), and "new" and "NEW", which differ only in case, so a case-blind search
    // must pick whichever of the two comes first.
    const QStringList codes = {"1001", "1002", "1003", "1004", "new", "NEW", "gone"};
    auto checkAll = [&](const char* after) {
        SCOPED_TRACE(after);
        for (bool ci : {false, true}) {
            for (const QString& code : codes) {
                const int expected = firstRowOf(pool, code, "A", ci);
                const bool found = pool.locate("EmpCode;CompCode", {code, "A"},
                                               ci ? DataSet::CaseInsensitive : DataSet::NoOptions);
                // Whether anything is found must agree before positions are compared; the position
                // is checked only on a hit, because a miss leaves the cursor where it was.
                ASSERT_EQ(found, expected >= 0) << code.toStdString() << " ci " << ci;
                if (found) {
                    EXPECT_EQ(pool.position(), expected) << code.toStdString() << " ci " << ci;
                }
            }
        }
    };
    checkAll("open"); // builds both indexes
    // Moves to a row index by stepping from the first row, the same way firstRowOf puts the cursor
    // back.
    auto at = [&](int row) {
        pool.first();
        for (int i = 0; i < row; ++i)
            pool.next();
    };

    pool.append(); // a key that is there already: the earlier row stays first
    pool.setField("EmpCode", "1002");
    pool.setField("CompCode", "A");
    pool.post();
    checkAll("append of a known key");
    pool.append();
    pool.setField("EmpCode", "new");
    pool.setField("CompCode", "A");
    pool.post();
    checkAll("append of a new key");
    at(0); // the first 1001 becomes 1004: the second 1001 is first now
    pool.edit();
    pool.setField("EmpCode", "1004");
    pool.post();
    checkAll("edit of a key");
    // Row 1 holds 1002; renaming it must leave every key lookup as it was.
    at(1);
    pool.edit();
    pool.setField("EmpName", "renamed");
    pool.post();
    checkAll("edit of another field");
    at(1); // a row put in between moves every row behind it
    // Inserting at row 1 places "NEW" ahead of the appended "new", which now sits at row 6, so a
    // case-blind search for either spelling must give row 1 while a case-sensitive "new" still
    // gives row 6.
    pool.insert();
    pool.setField("EmpCode", "NEW");
    pool.setField("CompCode", "A");
    pool.post();
    checkAll("insert");
    at(0);
    // Removing row 0 moves every later row up by one, so each expected position drops with it.
    pool.remove();
    checkAll("remove");
}

// Columns mixing the engine's kinds of value, with texts that are empty,
// absent, not ASCII or not valid UTF-8: every cell reads back as the engine
// gave it, and locate finds it by its text.
TEST(DataSet, EveryKindOfCellReadsBackAndIsFoundByItsText) {
    TestDatabase db;
    // Five rows over three columns: "mixed" holds an integer, a text, a null and both integer
    // extremes; "late" is null in its first two rows; the last row holds a blob and a text made
    // from bytes that are not valid UTF-8. The smallest integer is written as an expression
    // because the positive literal of its magnitude lies beyond the largest integer.
    DataSet cells(db.connection(),
                  QStringLiteral("select 1 as mixed, 'x' as texts, null as late "
                                 "union all select 'text', null, null "
                                 "union all select null, '', 2.5 "
                                 "union all select 9223372036854775807, 'Ünï', 'later' "
                                 "union all select -9223372036854775807 - 1, "
                                 "cast(x'41ff42' as text), x'00ff'"));
    cells.open();
    struct Cell {
        int row;
        const char* field;
        QVariant expected;
    };
    // Built with the same UTF-8 decoding the cell is expected to go through, so the comparison
    // holds without spelling out what the invalid byte turns into.
    const QString broken = QString::fromUtf8("A\xff"
                                             "B");
    // Each entry names a row, a field and the exact QVariant, type included: integers come back as
    // qint64, reals as double, blobs as QByteArray, and nulls as an invalid QVariant.
    const std::vector<Cell> table = {
        {0, "mixed", QVariant(qint64(1))},
        {1, "mixed", QVariant(QStringLiteral("text"))},
        {2, "mixed", QVariant()},
        {3, "mixed", QVariant(std::numeric_limits<qint64>::max())},
        {4, "mixed", QVariant(std::numeric_limits<qint64>::min())},
        {0, "texts", QVariant(QStringLiteral("x"))},
        {1, "texts", QVariant()},
        {2, "texts", QVariant(QStringLiteral(""))},
        {3, "texts", QVariant(QStringLiteral("Ünï"))},
        {4, "texts", QVariant(broken)},
        {1, "late", QVariant()},
        {2, "late", QVariant(2.5)},
        {3, "late", QVariant(QStringLiteral("later"))},
        {4, "late", QVariant(QByteArray("\x00\xff", 2))},
    };
    for (const Cell& c : table) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row));
        const QVariant v = cells.viewValue(c.row, QString::fromLatin1(c.field));
        // The type is compared separately, so a cell that reads as the right value but is of
        // another kind still fails.
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
        // A valid text is never a null QString: an empty text comes back as "" and an absent value
        // as an invalid QVariant, so validity alone tells the two apart.
        EXPECT_EQ(v.isValid() && v.typeId() == QMetaType::QString && v.toString().isNull(), false);
        // An absent value is found by an empty text, at the first such row.
        const std::map<std::string, int> firstAbsent = {{"mixed", 2}, {"texts", 1}, {"late", 0}};
        // Every non-empty text is unique within its column here, so such a value must be found on
        // its own row.
        const int first = c.expected.toString().isEmpty() ? firstAbsent.at(c.field) : c.row;
        ASSERT_TRUE(cells.locate(QString::fromLatin1(c.field), {c.expected.toString()}));
        EXPECT_EQ(cells.position(), first);
    }
    // Case folding reaches letters beyond ASCII: the accented text matches case-blind at row 3 and
    // misses without the option.
    EXPECT_TRUE(cells.locate("texts", {QStringLiteral("üNÏ")}, DataSet::CaseInsensitive));
    EXPECT_EQ(cells.position(), 3);
    EXPECT_FALSE(cells.locate("texts", {QStringLiteral("üNÏ")}));
}

// Integer keys, searched in place when ascending and hashed otherwise, match
// a value's text exactly, before and after rows are written.
TEST(DataSet, IntegerKeysMatchTheirTextExactly) {
    // The same expectations are checked in both orders, so whichever way locate searches an
    // integer column, it must give the same answers.
    for (const char* order : {"RecNo", "RecNo desc"}) {
        SCOPED_TRACE(order);
        TestDatabase db;
        for (int i = 0; i < 50; ++i)
            db.addEmployee(QString::number(i), "n", "A");
        DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by ") + order);
        pool.open();
        // Returns the RecNo of the row found rather than its position, so the expectations read
        // the same whichever order the rows are in.
        auto rowOf = [&](const QVariant& key) {
            return pool.locate("RecNo", {key}) ? pool.asInteger("RecNo") : -1;
        };
        EXPECT_EQ(rowOf(42), 42);
        EXPECT_EQ(rowOf(qint64(7)), 7);
        EXPECT_EQ(rowOf(QStringLiteral("42")), 42);
        // Texts that would convert to 42 as numbers must still miss, because the key is compared
        // by its exact text; a null string, a RecNo past the last and a non-number miss as well.
        for (const QString& miss :
             {QStringLiteral("042"), QStringLiteral(" 42"), QStringLiteral("+42"),
              QStringLiteral("42.0"), QString(), QStringLiteral("51"), QStringLiteral("x")})
            EXPECT_EQ(rowOf(miss), -1) << miss.toStdString();
        // A boolean misses even though true converts to 1, which is a RecNo present only in this
        // first state.
        EXPECT_EQ(rowOf(QVariant(true)), -1);

        pool.append();
        pool.setField("EmpCode", "new");
        pool.post();
        // The appended row takes RecNo 51 and is found at once, while an older key is still found
        // beside it.
        EXPECT_EQ(rowOf(51), 51);
        EXPECT_EQ(rowOf(42), 42);
        pool.first();
        pool.remove();
        // first() is RecNo 1 when ascending and RecNo 50 when descending, so the removed key
        // depends on the order; the removed key must miss while its neighbours are still found.
        EXPECT_EQ(rowOf(order == std::string("RecNo") ? 1 : 50), -1);
        EXPECT_EQ(rowOf(2), 2);
    }
}

// An ascending integer field with runs of equal values and gaps: the first
// row of each value, as a scan finds it.
// A list read on another connection with its lookups built there (as the
// program reads its employees on a worker) answers as one opened in place,
// also after rows are added through it.
TEST(DataSet, RowsReadElsewhereWithTheirLookupsAnswerAsIfReadInPlace) {
    TestDatabase db;
    for (int i = 0; i < 40; ++i)
        db.addEmployee(QString::number(i % 30), "n", i % 2 ? "A" : "B");
    const QString sql = QStringLiteral("select * from EmpNo order by RecNo");
    DataSet inPlace(db.connection(), sql);
    inPlace.open();
    DataSet adopted(db.connection(), sql);
    {
        Connection other;
        // A separate connection on the same file, as a worker thread would hold.
        other.openLike(db.connection());
        // The rows come back as a Snapshot owned by no data set; prepareLocate builds lookups on
        // it before handover, and its field names are matched case-blind, as "empcode" shows.
        DataSet::Snapshot rows = DataSet::read(other, sql);
        DataSet::prepareLocate(rows, "RecNo");
        DataSet::prepareLocate(rows, "empcode;CompCode");
        // The snapshot is moved in, so the adopted data set keeps its rows after the scoped
        // connection goes away.
        adopted.openFrom(std::move(rows));
    }
    const auto agree = [&](const QString& fields, const QVariantList& values) {
        EXPECT_EQ(adopted.find(fields, values), inPlace.find(fields, values))
            << fields.toStdString();
    };
    // i reaches 31, beyond the last code, 29, so missing keys must also agree (both -1).
    for (int i = 0; i < 32; ++i) {
        agree("EmpCode;CompCode", {QString::number(i), "A"});
        agree("EmpCode;CompCode", {QString::number(i), "B"});
        agree("RecNo", {i + 1});
    }
    EXPECT_EQ(adopted.firstRowsOf("EmpCode;CompCode"), inPlace.firstRowsOf("EmpCode;CompCode"));
    const int recNo = adopted.fieldIndex("RecNo");
    // storedInteger reads a cell by row and column index: row 39 is the fortieth employee added,
    // RecNo 40.
    EXPECT_EQ(adopted.storedInteger(39, recNo), 40);
    // A text column read as a stored integer throws instead of converting.
    EXPECT_THROW(adopted.storedInteger(0, adopted.fieldIndex("EmpCode")), DbError);

    // Each list appends its own row; both rows reach the file, but each list holds only the rows
    // it read plus its own append.
    for (DataSet* list : {&adopted, &inPlace}) {
        list->append();
        list->setField("EmpCode", list == &adopted ? "99" : "98");
        list->setField("CompCode", "A");
        list->post();
    }
    // The adopted list appended first, so its row is at position 40 with RecNo 41.
    EXPECT_EQ(adopted.find("EmpCode;CompCode", {"99", "A"}), 40);
    EXPECT_EQ(adopted.find("RecNo", {41}), 40);
    // The row added through inPlace is in the file but not among the rows adopted read earlier.
    EXPECT_EQ(adopted.find("EmpCode;CompCode", {"98", "A"}), -1);
}

TEST(DataSet, AscendingIntegersWithTiesLocateTheirFirstRow) {
    TestDatabase db;
    for (int i = 0; i < 200; ++i)
        db.addEmployee(QString::number(i), "n", "A");
    // grp is the square of RecNo divided by 7 with integer division: it ascends in runs of equal
    // values, with widening gaps between the squares, from 0 for RecNo 1 up to 784 for RecNo 200.
    DataSet groups(db.connection(),
                   QStringLiteral("select RecNo, (RecNo / 7) * (RecNo / 7) as grp from EmpNo "
                                  "order by RecNo"));
    groups.open();
    // From -1 to 800, the wanted values cover below the first value, every run, every gap and
    // beyond the last; the expected row comes from a linear scan.
    for (qint64 wanted = -1; wanted <= 800; ++wanted) {
        int expected = -1;
        for (int r = 0; r < groups.recordCount() && expected < 0; ++r)
            if (groups.viewValue(r, "grp").toLongLong() == wanted)
                expected = r;
        ASSERT_EQ(groups.locate("grp", {wanted}) ? groups.position() : -1, expected) << wanted;
    }
    std::vector<int> firsts;
    // The first row of each run is the one where grp differs from the row before.
    for (int r = 0; r < groups.recordCount(); ++r)
        if (r == 0 || groups.viewValue(r, "grp") != groups.viewValue(r - 1, "grp"))
            firsts.push_back(r);
    EXPECT_EQ(groups.firstRowsOf("grp"), firsts);
}

// Ascending keys at the ends of the integer range, where neighbours read as
// the same double.
TEST(DataSet, AscendingIntegersAtTheEndsOfTheRangeAreFound) {
    // big is 2 to the power 62; at that size a double's 53-bit significand cannot tell
    // neighbouring integers apart, so the thirty keys from big upward, like min and min + 1, would
    // collapse if compared as doubles.
    const qint64 big = qint64(1) << 62;
    const qint64 min = std::numeric_limits<qint64>::min();
    const qint64 max = std::numeric_limits<qint64>::max();
    TestDatabase db;
    // k has no declared type, so it keeps the integers exactly as bound.
    db.connection().execute(QStringLiteral("create table Codes (RecNo integer primary key, k)"));
    std::vector<qint64> keys = {min, min + 1};
    for (int i = 0; i < 30; ++i)
        keys.push_back(big + i);
    keys.push_back(max);
    for (qint64 k : keys)
        db.connection().execute(QStringLiteral("insert into Codes (k) values (?)"), {k});
    DataSet codes(db.connection(), QStringLiteral("select * from Codes order by RecNo"));
    codes.open();
    for (size_t r = 0; r < keys.size(); ++r) {
        ASSERT_TRUE(codes.locate("k", {keys[r]})) << keys[r];
        EXPECT_EQ(codes.position(), int(r));
    }
    // Each missing key sits right beside a present one and would equal it as a double, so only an
    // exact integer comparison can report a miss.
    for (qint64 missing : {min + 2, big - 1, big + 30, max - 1})
        EXPECT_FALSE(codes.locate("k", {missing})) << missing;
}

// A field without a declared type keeps what is written to it: an edit may
// put the text or the fraction-less real of an ascending integer in its
// place, which reads the same but is no longer an integer.
TEST(DataSet, AnIntegerKeyEditedToTheSameTextOfAnotherKindIsStillFound) {
    // Run once with the text "5" and once with the real 5.0, each replacing the integer 5 in an
    // otherwise all-integer ascending column.
    for (const QVariant& same : {QVariant(QStringLiteral("5")), QVariant(5.0)}) {
        SCOPED_TRACE(same.typeName());
        TestDatabase db;
        db.connection().execute(
            QStringLiteral("create table Codes (RecNo integer primary key, k)"));
        for (int i = 1; i <= 40; ++i)
            db.connection().execute(QStringLiteral("insert into Codes (k) values (?)"), {i});
        DataSet codes(db.connection(), QStringLiteral("select * from Codes order by RecNo"));
        codes.open();
        // Positions the cursor on the row holding 5, row 4, so the edit rewrites that cell.
        ASSERT_TRUE(codes.locate("k", {5}));
        codes.edit();
        codes.setField("k", same);
        codes.post();
        for (int k : {5, 7, 40}) {
            // After the edit, 5 must still be found on row 4, and 7 and 40, further down, must
            // still be found although the column is no longer all integers.
            ASSERT_TRUE(codes.locate("k", {k})) << k;
            EXPECT_EQ(codes.position(), k - 1);
        }
        EXPECT_FALSE(codes.locate("k", {41}));
    }
}

TEST(Connection, CommandMatchingNothingChangesZeroRows) {
    TestDatabase db;
    db.addEmployee("1", "甲", "A");
    EXPECT_EQ(db.connection().execute("delete from AwardList where sNo = 'nobody'"), 0);
    EXPECT_EQ(db.connection().execute("update EmpNo set EmpName = 'x' where RecNo = 99"), 0);
    // execute returns the number of rows changed; without a where clause the update hits the
    // single employee.
    EXPECT_EQ(db.connection().execute("update EmpNo set EmpName = 'x'"), 1);
}

// Statements are kept for their text's next run: no value, row or failure
// of one run may reach the next.
TEST(Connection, ARepeatedStatementStartsAfreshEachRun) {
    TestDatabase db;
    Connection& c = db.connection();
    const QString insert =
        QStringLiteral("insert into EmpNo (EmpCode, EmpName, CompCode) values (?, ?, ?)");
    c.execute(insert, {"1", "one", "A"});
    EXPECT_TRUE(dbError([&] {
                    // A 51-character code fails the table's check constraint, and the engine's
                    // message is carried in the DbError.
                    c.execute(insert, {QString(51, QLatin1Char('9')), "x", "A"});
                }).contains("CHECK constraint failed"));
    c.execute(insert, {"2"}); // values not given are empty, not the last run's
    Query second(c, QStringLiteral("select * from EmpNo where EmpCode = '2'"));
    second.open();
    EXPECT_TRUE(second.value(QStringLiteral("EmpName")).isNull());
    EXPECT_TRUE(second.value(QStringLiteral("CompCode")).isNull());
    // Two runs of the same text must each read both rows from the start, not resume or reuse the
    // earlier run's rows.
    for (int run = 0; run < 2; ++run) {
        Query all(c, QStringLiteral("select EmpCode from EmpNo order by RecNo"));
        all.open();
        EXPECT_EQ(all.recordCount(), 2) << "run " << run;
    }
    // Two statements in one text are refused every time, not only the first.
    for (int run = 0; run < 2; ++run)
        EXPECT_TRUE(dbError([&] {
                        c.execute("select 1; delete from EmpNo");
                    }).contains("more than one statement"));
    // Neither refused text ran its delete.
    EXPECT_EQ(countRows(c, "EmpNo"), 2);
    // Kept statements end with the connection; a reopened one works as new.
    c.close();
    // After close and reopen of the same file, kept statements from the old connection must not be
    // used.
    c.openFile(db.file(), drawdb::kPassword, false);
    EXPECT_EQ(countRows(c, "EmpNo"), 2);
}

TEST(DataSet, AKeptStatementReadsTheColumnsOfAChangedTable) {
    TestDatabase db;
    Connection& c = db.connection();
    // executeScript runs several statements from one text, which execute refuses.
    c.executeScript("create table T (RecNo integer primary key, A text, B text);"
                    "insert into T (A, B) values ('a', 'b')");
    DataSet t(c, QStringLiteral("select * from T"));
    t.open();
    t.close();
    // T is recreated with its columns swapped; reopening must read each field by name from the new
    // layout, not by the places seen on the first open.
    c.executeScript("drop table T; create table T (RecNo integer primary key, B text, A text);"
                    "insert into T (B, A) values ('b', 'a')");
    t.open();
    EXPECT_EQ(t.asString("A"), "a");
    EXPECT_EQ(t.asString("B"), "b");
}

TEST(DataSet, MovingAwayFromAnEditPostsItToItsOwnRow) {
    TestDatabase db;
    db.addEmployee("1", "one", "A");
    db.addEmployee("2", "two", "A");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    pool.edit();
    pool.setField("EmpName", "changed");
    // Moving with next posts the pending edit to the row it was made on, not to the row moved to.
    pool.next();
    EXPECT_EQ(pool.state(), DataSet::State::Browse);
    EXPECT_EQ(pool.asString("EmpName"), "two");
    pool.first();
    EXPECT_EQ(pool.asString("EmpName"), "changed");
    pool.append(); // untouched: dropped, not written
    pool.first();
    // The untouched appended row was dropped when first() moved away, both from the data set and
    // from the file.
    EXPECT_EQ(pool.recordCount(), 2);
    EXPECT_EQ(countRows(db.connection(), "EmpNo"), 2);
}

TEST(DataSet, LocatePostsAPendingEditFirst) {
    TestDatabase db;
    db.addEmployee("1", "one", "A");
    db.addEmployee("2", "two", "A");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    pool.edit();
    pool.setField("EmpName", "typed");
    // locate posts the edit to row 0 before searching, and the file shows the typed name.
    EXPECT_TRUE(pool.locate("EmpCode", {"2"}));
    EXPECT_EQ(pool.state(), DataSet::State::Browse);
    Query stored(db.connection(), QStringLiteral("select EmpName from EmpNo where EmpCode = '1'"));
    stored.open();
    EXPECT_EQ(stored.asString("EmpName"), "typed");

    // The edit is posted even when nothing is found; a changed key is found
    // where it now stands.
    pool.edit();
    pool.setField("EmpCode", "3");
    EXPECT_FALSE(pool.locate("EmpCode", {"none"}));
    EXPECT_EQ(pool.state(), DataSet::State::Browse);
    pool.first();
    // The row edited to code 3 is the one that held "two", found by its new key.
    EXPECT_TRUE(pool.locate("EmpCode", {"3"}));
    EXPECT_EQ(pool.asString("EmpName"), "two");

    // A refused post keeps the row in edit, with what was typed, where it is.
    pool.first();
    pool.edit();
    pool.setField("EmpName", QString(51, QLatin1Char('x')));
    // The 51-character name fails on post, and locate throws instead of searching.
    EXPECT_FALSE(dbError([&] { pool.locate("EmpCode", {"3"}); }).isEmpty());
    EXPECT_EQ(pool.state(), DataSet::State::Edit);
    EXPECT_EQ(pool.position(), 0);
    EXPECT_EQ(pool.asString("EmpName"), QString(51, QLatin1Char('x')));
}

TEST(DataSet, DeletingTheLastRowLeavesTheCursorOnTheNewLastRow) {
    TestDatabase db;
    for (const char* code : {"1", "2", "3"})
        db.addEmployee(code, code, "A");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    // moveTo(2) goes to the last of three rows.
    pool.moveTo(2);
    pool.remove();
    // Removing the last row moves the cursor back to the new last row rather than to eof.
    EXPECT_FALSE(pool.eof());
    EXPECT_EQ(pool.asString("EmpCode"), "2");
    pool.first();
    pool.remove(); // the row after it becomes current
    EXPECT_EQ(pool.asString("EmpCode"), "2");
    // Removing the only row left ends at eof with the table empty.
    pool.remove();
    EXPECT_TRUE(pool.eof());
    EXPECT_EQ(countRows(db.connection(), "EmpNo"), 0);
}

TEST(DataSet, FieldKindsAndSizesComeFromTheSchema) {
    TestDatabase db;
    // Award's declared columns set the expected kinds and sizes: text lengths of 50 and 100, a
    // size of 0 for non-text fields, and Other with size 0 for a field not in the result.
    DataSet white(db.connection(), QStringLiteral("select * from Award order by RecNo"));
    white.open();
    const struct {
        const char* field;
        DataSet::FieldKind kind;
        int size;
    } cases[] = {{"sNo", DataSet::FieldKind::Text, 50},
                 {"sCompCode", DataSet::FieldKind::Text, 100},
                 {"sTime", DataSet::FieldKind::Integer, 0},
                 {"Checked", DataSet::FieldKind::Boolean, 0},
                 {"nosuch", DataSet::FieldKind::Other, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(white.fieldInfo(c.field).kind, c.kind) << c.field;
        EXPECT_EQ(white.fieldInfo(c.field).size, c.size) << c.field;
    }
    // Through a join each field keeps its own table's size.
    DataSet winners(db.connection(),
                    QStringLiteral("SELECT AwardList.sNo, sCompCode, AwardItem.ItemName FROM "
                                   "AwardList INNER JOIN AwardItem ON AwardList.sTime = "
                                   "AwardItem.RecNo"));
    winners.open();
    // Through the join, sCompCode keeps its own table's size of 100, and ItemName, from AwardItem,
    // keeps 50.
    EXPECT_EQ(winners.fieldInfo("sCompCode").size, 100);
    EXPECT_EQ(winners.fieldInfo("ItemName").size, 50);
}

TEST(DataSet, OverLongValueIsRefusedWithTheEnginesMessageAndNothingIsWritten) {
    TestDatabase db;
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    pool.append();
    pool.setField("EmpCode", QString(51, QLatin1Char('9')));
    const QString message = dbError([&] { pool.post(); });
    EXPECT_TRUE(message.contains("CHECK constraint failed")) << message.toStdString();
    EXPECT_EQ(pool.state(), DataSet::State::Insert); // the operator can still correct it
    pool.cancel();
    // Cancel drops the refused row, so nothing reaches the data set or the file.
    EXPECT_TRUE(pool.isEmpty());
    EXPECT_EQ(countRows(db.connection(), "EmpNo"), 0);

    // Fifty characters fit, Chinese ones included.
    pool.append();
    // Fifty copies of a Chinese character take 150 bytes in UTF-8, so the limit counts characters,
    // not bytes.
    pool.setField("EmpCode", QString(50, QChar(0x4E2D)));
    pool.post();
    EXPECT_EQ(countRows(db.connection(), "EmpNo"), 1);
}

TEST(DataSet, HooksAndLookupField) {
    TestDatabase db;
    // addItem returns the new item's RecNo, which is what sTime refers to.
    const int item = db.addItem("一等奖", 3, 1);
    DataSet items(db.connection(), QStringLiteral("select * from AwardItem order by iSeq"));
    items.open();
    DataSet white(db.connection(), QStringLiteral("select * from award order by RecNo"));
    white.open();
    // ItemName is shown from the items row whose RecNo equals this row's sTime.
    white.addLookupField("ItemName", "sTime", &items, "RecNo", "ItemName");
    QStringList changed;
    // The hook runs on append and its setField goes through the change hook too, which is why
    // "Checked" comes first in the recorded list.
    white.setNewRecordHook([](DataSet& ds) { ds.setField("Checked", 0); });
    white.setFieldChangeHook([&](DataSet& ds, const QString& field) {
        changed << field;
        // A throw from the change hook refuses the change and reaches the caller of setField.
        if (field == "sNo" && ds.asString("sNo").isEmpty())
            throw DbError("number required");
    });

    white.append();
    EXPECT_EQ(white.asInteger("Checked"), 0);
    white.setField("sNo", "1001");
    white.setField("sTime", item);
    EXPECT_EQ(white.asString("ItemName"), "一等奖");
    // Writing a lookup field is refused before the change hook runs, so "ItemName" never shows up
    // in the recorded list.
    EXPECT_FALSE(dbError([&] { white.setField("ItemName", "x"); }).isEmpty());
    EXPECT_FALSE(dbError([&] { white.setField("sNo", ""); }).isEmpty());
    white.setField("sNo", "1001");
    white.post();
    // The refused empty sNo is still recorded, because the hook appends the field name before it
    // throws.
    EXPECT_EQ(changed, QStringList({"Checked", "sNo", "sTime", "sNo", "sNo"}));
    EXPECT_EQ(white.asString("ItemName"), "一等奖");
    white.edit();
    // No item has RecNo 999, so the lookup shows empty text.
    white.setField("sTime", 999);
    EXPECT_TRUE(white.asString("ItemName").isEmpty());
}

TEST(DataSet, InsertPutsTheRowAtTheCursor) {
    TestDatabase db;
    db.addEmployee("1", "a", "A");
    db.addEmployee("2", "b", "A");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    pool.next();
    // insert puts the new row at the cursor, row 1, ahead of "2", where append would have added it
    // at the end.
    pool.insert();
    pool.setField("EmpCode", "between");
    pool.post();
    QStringList codes;
    for (pool.first(); !pool.eof(); pool.next())
        codes << pool.asString("EmpCode");
    EXPECT_EQ(codes, QStringList({"1", "between", "2"}));
}

TEST(DataSet, ReadOnlyResultsRefuseChanges) {
    TestDatabase db;
    db.addItem("x", 1, 1);
    Query count(db.connection(), QStringLiteral("select Count(*) from AwardItem"));
    count.open();
    EXPECT_EQ(count.scalarInteger(), 1);
    // An aggregate result is read-only, so edit throws.
    EXPECT_FALSE(dbError([&] { count.edit(); }).isEmpty());
    Query closed(db.connection(), QStringLiteral("select * from EmpNo"));
    // Asking an unopened query for its count throws.
    EXPECT_FALSE(dbError([&] { closed.recordCount(); }).isEmpty());
    // setSql does not check the text; the missing table is reported only by open.
    EXPECT_TRUE(dbError([&] { closed.setSql("select * from nosuchtable"); }).isEmpty());
    EXPECT_TRUE(dbError([&] { closed.open(); }).contains("no such table"));
}

TEST(Transaction, WritesLandTogetherOrNotAtAll) {
    TestDatabase db;
    {
        Transaction t(db.connection());
        db.addEmployee("1", "a", "A");
        {
            Transaction inner(db.connection());
            db.addEmployee("2", "b", "A");
        } // inner undone
        db.addEmployee("3", "c", "A");
        t.commit();
    }
    EXPECT_EQ(countRows(db.connection(), "EmpNo"), 2);
    try {
        Transaction t(db.connection());
        db.addEmployee("4", "d", "A");
        // The 60-character code throws before commit; the transaction is destroyed while the
        // exception unwinds and takes row 4 with it.
        db.connection().execute("insert into EmpNo (EmpCode) values (?)", {QString(60, 'x')});
        t.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(countRows(db.connection(), "EmpNo"), 2);
}

// A worker that keeps the file locked until it is asked to give way: the
// window's writes, a single statement and a transaction of two, each get the
// file once the worker has committed, where the ordinary wait would have
// run out and failed.
TEST(GiveWay, TheWindowsWriteGetsTheFileAWorkerHolds) {
    TestDatabase db;
    // Wrapped round the window's connection; the worker checks it with asked and the later calls.
    GiveWay way(db.connection());
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        std::atomic<bool> holding{false};
        bool asked = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            Connection own;
            own.openLike(db.connection());
            // The worker's open write transaction keeps the file locked for as long as it waits.
            Transaction batch(own);
            own.execute("insert into EmpNo (EmpCode) values ('worker')");
            holding = true;
            QElapsedTimer waited;
            waited.start();
            // The worker polls asked for up to twice the ordinary lock wait and records in asked
            // whether the window asked before it gave up.
            while (!(asked = way.asked()) && waited.elapsed() < 2 * Connection::kLockWaitMs)
                QThread::msleep(1);
            // After forgetPassed, the worker commits to free the file and then calls waitForWindow
            // with the ordinary lock wait as its limit.
            way.forgetPassed();
            batch.commit();
            way.waitForWindow(Connection::kLockWaitMs);
        }));
        worker->start();
        // The window starts writing only once the worker holds its transaction, so each write
        // meets the lock.
        while (!holding)
            QThread::msleep(1);
        if (inTransaction) {
            Transaction t(db.connection());
            db.addEmployee("window", "a", "A");
            db.addEmployee("window", "b", "A");
            t.commit();
        } else {
            db.addEmployee("window", "a", "A");
        }
        worker->wait();
        // asked must be true, meaning the window's write asked the worker to give way instead of
        // failing at the end of the ordinary wait.
        EXPECT_TRUE(asked);
    }
    Query q(db.connection(), "select EmpCode, count(*) from EmpNo group by EmpCode order by 1");
    q.open();
    // Across both passes, "window" has three rows (one plus two) and "worker" two, one per pass,
    // sorted by code.
    EXPECT_EQ(q.value(0).toString() + q.value(1).toString(), "window3");
    q.next();
    EXPECT_EQ(q.value(0).toString() + q.value(1).toString(), "worker2");
}

TEST(Connection, OpenFailuresCarryTheEnginesText) {
    TestDatabase db;
    // Closed so that the cases below open the file on connections of their own.
    db.connection().close();
    struct Case {
        const char* what;
        QString connectionString;
        const char* message;
    } cases[] = {
        {"missing file", drawdb::connectionString(db.dir() + "nowhere/"), "unable to open"},
        {"wrong key",
         drawdb::connectionString(db.dir()).replace(drawdb::kPassword, QStringLiteral("wrong")),
         "not a database"},
    };
    for (const Case& c : cases) {
        Connection connection;
        connection.setConnectionString(c.connectionString);
        const QString text = dbError([&] { connection.open(); });
        EXPECT_TRUE(text.contains(c.message)) << c.what << ": " << text.toStdString();
        // A failed open leaves the connection closed.
        EXPECT_FALSE(connection.isOpen()) << c.what;
    }
    // The file is never created by opening it.
    EXPECT_FALSE(QFile::exists(db.dir() + "nowhere/config.dll"));
}

TEST(Connection, ConnectionStringValues) {
    const QString s = drawdb::connectionString("/opt/draw/");
    // Data Source is the given directory followed by the file name.
    EXPECT_EQ(Connection::connectionValue(s, "Data Source"), "/opt/draw/config.dll");
    EXPECT_EQ(Connection::connectionValue(s, "Jet OLEDB:Database Password"), "TrueGate742");
    // A key that carries no value reads back as empty text.
    EXPECT_EQ(Connection::connectionValue(s, "Extended Properties"), "");
    EXPECT_TRUE(s.contains("Jet OLEDB:Don't Copy Locale on Compact=False;"));
    EXPECT_TRUE(s.endsWith("Jet OLEDB:SFP=False"));
}

} // namespace
