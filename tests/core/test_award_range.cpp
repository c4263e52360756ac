// Who may win a prize item (table AwardRange): the rolling, the spins, the
// winners and the pool keep to the item's range; an old file without the
// table draws as before.
#include "store/AwardRange.h"
#include "store/JournalCheck.h"
#include "support/DrawRig.h"

#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

void addRangeRow(TestDatabase& db, int item, const QString& company, const QString& department) {
    db.connection().execute(
        QStringLiteral("insert into AwardRange (ItemRecNo, CompCode, DartNo) values (?, ?, ?)"),
        {item, company, department});
}

TEST(AwardRange, RowsAdmitTheirCompanyOrDepartment) {
    const AwardRange open;
    EXPECT_TRUE(open.admits("A", "d1"));
    const AwardRange range{{{"A", ""}, {"", "财务"}, {"B", "生产"}}};
    const struct {
        const char *company, *department;
        bool admitted;
    } cases[] = {
        {"A", "任何部门", true}, // the whole company
        {"C", "财务", true},     // the department in every company
        {"B", "生产", true},     // the department of that company
        {"B", "销售", false},    {"C", "生产", false}, {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(range.admits(c.company, c.department), c.admitted)
            << c.company << "/" << c.department;
}

TEST(AwardRange, WrittenRowsReplaceTheItemsRowsOnly) {
    TestDatabase db;
    awardrange::write(db.connection(), 1, AwardRange{{{"A", ""}, {"", "x"}}});
    awardrange::write(db.connection(), 2, AwardRange{{{"B", ""}}});
    awardrange::write(db.connection(), 1, AwardRange{{{"C", "y"}}});
    EXPECT_EQ(awardrange::read(db.connection(), 1), (AwardRange{{{"C", "y"}}}));
    EXPECT_EQ(awardrange::read(db.connection(), 2), (AwardRange{{{"B", ""}}}));
    EXPECT_FALSE(awardrange::read(db.connection(), 3).limited());
}

// The picker's count of the people a range admits, from the employee list
// grouped once: each person once, where their first row puts them, as the
// draw's pool holds them for that range before anybody has won.
TEST(AwardRange, AdmittedCountIsThePoolTheRangeGives) {
    DrawRig r;
    const struct {
        const char *number, *company, *department;
    } people[] = {
        {"1", "A", "生产"}, {"2", "A", "生产"}, {"3", "A", "财务"}, {"4", "B", "生产"},
        {"5", "B", "销售"}, {"6", "C", ""},     {"1", "B", "财务"}, // another person: other company
        {"1", "A", "销售"},                                         // person 1 of A listed again
    };
    for (const auto& p : people)
        r.db.addEmployee(p.number, QStringLiteral("n"), p.company, p.department);
    // Person 8 of no company, listed again with the company missing: one
    // person to the draw.
    r.db.addEmployee("8", QStringLiteral("n"), "", "销售");
    r.db.connection().execute(QStringLiteral(
        "insert into EmpNo (EmpCode, EmpName, CompCode, DartNo) values ('8', 'n', null, '生产')"));
    const int item = r.db.addItem("x", 5, 1, 1);
    const std::vector<AwardRange::Group> groups = awardrange::peopleGroups(r.db.connection());
    const struct {
        AwardRange range;
        int admitted;
    } cases[] = {
        {{}, 8},
        {{{{"", "销售"}}}, 2},
        {{{{"A", ""}}}, 3},
        {{{{"A", "生产"}}}, 2},
        {{{{"", "生产"}}}, 3},
        {{{{"A", "生产"}, {"B", ""}}}, 5},
        {{{{"A", "销售"}}}, 0}, // only the second row of person 1 is there
        {{{{"C", ""}, {"", "财务"}}}, 3},
        {{{{"D", ""}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range.describe().toStdString());
        EXPECT_EQ(c.range.admittedCount(groups), c.admitted);
        awardrange::write(r.db.connection(), item, c.range);
        r.refresh();
        EXPECT_EQ(int(r.engine.PoolKeys.size()), c.admitted);
    }
}

// Over many draws with the scripted random source nobody of another company
// rolls, spins or wins the item; the next item, open to all, has everybody in
// its pool again.
TEST(AwardRange, AnItemForOneCompanyIsWonThereOnly) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        DrawRig r;
        r.seams.random.seed(seed);
        r.settings.iTime = 3;
        QStringList a, b;
        for (int i = 1; i <= 15; ++i) {
            a << QStringLiteral("A%1").arg(i);
            b << QStringLiteral("B%1").arg(i);
        }
        r.addPeople(a, "A");
        r.addPeople(b, "B");
        const int forA = r.db.addItem("A 厂专属", 10, 2, 1);
        const int open = r.db.addItem("全员", 4, 4, 2);
        addRangeRow(r.db, forA, "A", "");
        r.refresh();
        ASSERT_EQ(r.engine.CurrentItemNo, forA);

        for (int draw = 0; draw < 5; ++draw)
            r.drawOnce(6);

        const QStringList won = winnersOf(r.db, forA);
        ASSERT_EQ(won.size(), 10);
        for (const QString& w : won)
            EXPECT_TRUE(w.endsWith("@A")) << w.toStdString();
        for (const QString& name : r.seams.screen.rollingNames)
            EXPECT_FALSE(name.contains(" B")) << name.toStdString();
        // The open item next: the B people are back in its pool.
        EXPECT_EQ(r.engine.CurrentItemNo, open);
        EXPECT_EQ(r.engine.PoolKeys.size(), 20u);
    }
}

TEST(AwardRange, RowsWrittenByAnotherProgramCountFromTheNextDraw) {
    DrawRig r;
    r.addPeople({"A1", "A2", "A3"}, "A");
    r.addPeople({"B1", "B2", "B3"}, "B");
    const int item = r.db.addItem("x", 4, 2, 1);
    r.refresh();
    EXPECT_EQ(r.engine.PoolKeys.size(), 6u);
    addRangeRow(r.db, item, "B", "");
    r.drawOnce();
    for (const QString& w : winnersOf(r.db, item))
        EXPECT_TRUE(w.endsWith("@B")) << w.toStdString();
    EXPECT_EQ(r.engine.PoolKeys.size(), 1u); // the B person left
    // The rows were entered in the journal as found before the draw, so the
    // winners verify against them.
    EXPECT_EQ(scalar(r.db, "select count(*) from Journal where Kind = 'range' and Body like "
                           "'%\"found\":true%'"),
              1);
    EXPECT_TRUE(journal::verify(r.db.connection()).ok)
        << journal::verdictText(journal::verify(r.db.connection())).toStdString();
}

// The organiser's white-list choice wins the item it names, also from outside
// the item's range.
TEST(AwardRange, WhiteListDesignationStillWins) {
    DrawRig r;
    r.settings.IsBlank = true;
    r.addPeople({"A1", "A2"}, "A");
    r.addPeople({"B1"}, "B");
    const int item = r.db.addItem("x", 1, 1, 1);
    addRangeRow(r.db, item, "A", "");
    addWhiteListed(r.db, "B1", "name B1", "B", item);
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(winnersOf(r.db, item), QStringList{"B1@B"});
}

// The count honours the range, the black list, the winners and the white
// list as the draw does, for the current item (the pool's size) and for
// another (the tally); when fewer may win than the draw's places, Enter asks
// first, and No starts nothing.
TEST(AwardRange, FewerWhoMayWinThanPlacesAsksFirst) {
    for (const auto answer : {MessageBox::Answer::No, MessageBox::Answer::Yes}) {
        DrawRig r;
        r.settings.IsBlank = true;
        r.addPeople({"A1", "A2", "A3", "A4"}, "A");
        r.addPeople({"B1", "B2", "B3"}, "B");
        const int forA = r.db.addItem("A 厂专属", 5, 5, 1);
        const int open = r.db.addItem("全员", 9, 9, 2);
        addRangeRow(r.db, forA, "A", "");
        addBlackListed(r.db, "A3", "A");
        addWinner(r.db, "A4", "A", open);
        addWhiteListed(r.db, "B1", "name B1", "B", forA);
        r.refresh();
        // A1, A2 and the designated B1; for the open item A1, A2, B2, B3.
        EXPECT_EQ(r.engine.mayWinCount(forA), 3);
        EXPECT_EQ(r.engine.mayWinCount(open), 4);

        r.boxes->answerNext(answer);
        if (answer == MessageBox::Answer::No) {
            r.engine.ActStartExecute();
            EXPECT_TRUE(winnersOf(r.db, forA).isEmpty());
            EXPECT_TRUE(r.seams.screen.rollingNames.isEmpty());
            EXPECT_EQ(r.messages(),
                      QStringList{"可以中奖的只有 3 人，少于剩余的 5 个名额，继续吗？"});
            continue;
        }
        r.drawOnce();
        EXPECT_EQ(winnersOf(r.db, forA).size(), 3);
        EXPECT_EQ(r.messages().size(), 2);
        EXPECT_EQ(r.messages().value(1), "没有可以中奖的人员了！");
        // The winners left the tally too: the open item has B2 and B3 left.
        EXPECT_EQ(r.engine.mayWinCount(open), 2);
        // The lists read again (an absence): those they let back in or keep
        // out now are counted so.
        r.db.connection().execute(QStringLiteral("delete from AwardBlank where sNo = 'A3'"));
        addBlackListed(r.db, "B2", "B");
        r.engine.reopenLists();
        EXPECT_EQ(r.engine.mayWinCount(open), 2); // A3 and B3
    }
}

TEST(AwardRange, EnoughWhoMayWinStartsWithoutAQuestion) {
    DrawRig r;
    r.addPeople({"A1", "A2", "A3"}, "A");
    const int item = r.db.addItem("x", 6, 3, 1);
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(winnersOf(r.db, item).size(), 3);
    EXPECT_TRUE(r.messages().isEmpty());
}

TEST(AwardRange, AFileWithoutTheTableDrawsAsBefore) {
    DrawRig r;
    r.db.connection().execute(QStringLiteral("drop table AwardRange"));
    r.addPeople({"A1", "A2"}, "A");
    r.addPeople({"B1", "B2"}, "B");
    const int item = r.db.addItem("x", 4, 4, 1);
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(winnersOf(r.db, item).size(), 4);
    EXPECT_TRUE(r.messages().isEmpty());
    // Opening the file gives it the table, as it gives an old file its journal.
    awardrange::ensure(r.db.connection());
    EXPECT_EQ(scalar(r.db, "select count(*) from AwardRange"), 0);
}

} // namespace
