// A winner who is not there when called: marked absent, their place freed
// and journaled in one transaction, and drawn again by the next start.
#include "admin/SystemSetup.h"
#include "engine/WinnerRemoval.h"
#include "store/EventGlance.h"
#include "store/JournalCheck.h"
#include "support/DrawRig.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

QStringList kinds(TestDatabase& db) {
    QStringList out;
    Query rows(db.connection(), QStringLiteral("select Kind from Journal order by RecNo"));
    for (rows.open(); !rows.eof(); rows.next())
        out << rows.value(0).toString();
    return out;
}

QStringList blackListed(TestDatabase& db) {
    QStringList out;
    Query rows(
        db.connection(),
        QStringLiteral("select sNo, sName, sCompCode, sDartNo from AwardBlank order by RecNo"));
    for (rows.open(); !rows.eof(); rows.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(rows.value(0).toString(), rows.value(1).toString(),
                        rows.value(2).toString(), rows.value(3).toString());
    return out;
}

const journal::RecordedItem* itemNamed(const journal::EventRecord& record, const QString& name) {
    for (const journal::RecordedItem& item : record.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

QSet<QString> asSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

// ---- The removal unit ------------------------------------------------------

TEST(NoShow, AbsenceFreesThePlaceKeepsThePersonOutAndIsJournaled) {
    DrawRig r;
    r.addPeople({"1001", "1002", "1003"});
    const int item = r.db.addItem("一等奖", 2, 2, 1);
    r.refresh();
    r.drawOnce();
    ASSERT_EQ(winnersOf(r.db, item).size(), 2);
    ASSERT_EQ(r.itemField(item, "IsExec"), 1);
    const QString absent = winnersOf(r.db, item).first().section('@', 0, 0);
    const QString stays = winnersOf(r.db, item).last();
    const int entries = int(kinds(r.db).size());

    ASSERT_TRUE(RecordAbsence(r.db.connection(), absent, "A", item, "dept"));

    EXPECT_EQ(winnersOf(r.db, item), QStringList{stays});
    EXPECT_EQ(r.itemField(item, "ExcNum"), 1);
    // Open again: a program started afresh draws the place too.
    EXPECT_EQ(r.itemField(item, "IsExec"), 0);
    EXPECT_EQ(blackListed(r.db), QStringList{absent + "|name " + absent + "|A|dept"});
    ASSERT_EQ(kinds(r.db).size(), entries + 1);
    EXPECT_EQ(kinds(r.db).last(), journal::kind::kAbsent);
    // The console reads it in words, not by its stored kind.
    EXPECT_EQ(glance::journalTail(r.db.connection(), 1).at(0).text, QStringLiteral("缺席补抽"));
    const journal::EventRecord record = journal::eventRecord(r.db.connection());
    EXPECT_TRUE(record.verdict.ok) << journal::verdictText(record.verdict).toStdString();
    const journal::RecordedItem* shown = itemNamed(record, "一等奖");
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->absences.size(), 1u);
    EXPECT_EQ(shown->absences[0].number, absent);
    EXPECT_FALSE(shown->absences[0].at.isEmpty());
    EXPECT_TRUE(shown->absences[0].redrawnNumber.isEmpty());
    EXPECT_TRUE(shown->removals.empty());

    // Once more: the record is gone, nothing changes.
    EXPECT_FALSE(RecordAbsence(r.db.connection(), absent, "A", item, "dept"));
    EXPECT_EQ(kinds(r.db).size(), entries + 1);
    EXPECT_EQ(blackListed(r.db).size(), 1);

    // Already on the black list (put there by hand after the draw): no second row,
    // and the journal still holds the lists.
    const QString other = stays.section('@', 0, 0);
    addBlackListed(r.db, other, "A");
    ASSERT_TRUE(RecordAbsence(r.db.connection(), other, "A", item, "dept"));
    EXPECT_EQ(blackListed(r.db).size(), 2);
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
}

TEST(NoShow, AbsenceOfARecordTheJournalNeverSawFailsVerify) {
    DrawRig r;
    r.addPeople({"1001", "1002"});
    const int item = r.db.addItem("一等奖", 2, 1, 1);
    r.refresh();
    r.drawOnce();
    const QString winner = winnersOf(r.db, item).first().section('@', 0, 0);
    ASSERT_TRUE(RecordAbsence(r.db.connection(), winner, "A", item, "dept"));
    // The shell puts the absent winner back: AwardList no longer agrees.
    addWinner(r.db, winner, "A", item, "name " + winner);
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_FALSE(v.ok);
    EXPECT_TRUE(v.reason.contains("AwardList")) << v.reason.toStdString();
}

// A rehearsal's no-show may win on the night: the initialisation takes the
// rows absences added off the black list, and leaves the operator's own.
TEST(NoShow, InitialisationReleasesTheAbsentOnly) {
    DrawRig r;
    r.addPeople({"1001", "1002", "1003", "1004"});
    const int item = r.db.addItem("一等奖", 3, 3, 1);
    r.refresh();
    r.drawOnce();
    const QStringList drawn = winnersOf(r.db, item);
    const QString first = drawn[0].section('@', 0, 0);
    const QString second = drawn[1].section('@', 0, 0);
    addBlackListed(r.db, "1004", "A");
    ASSERT_TRUE(RecordAbsence(r.db.connection(), first, "A", item, "dept"));
    ASSERT_TRUE(RecordAbsence(r.db.connection(), second, "A", item, "dept"));
    // The operator has put the second back and listed them again by hand.
    r.db.connection().execute("delete from AwardBlank where sNo = '" + second + "'");
    addBlackListed(r.db, second, "A");

    ResetDraw(r.db.connection());

    EXPECT_EQ(blackListed(r.db), (QStringList{"1004|1004|A|", second + "|" + second + "|A|"}));
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
}

// ---- The re-draw -------------------------------------------------------------

struct RedrawCase {
    const char* what;
    int total, perDraw;
    std::vector<size_t> absent; // places on the panel
    bool movesOn;               // the program went on to the next item
};

TEST(NoShow, ReDrawFillsExactlyTheFreedPlacesAndReturns) {
    const RedrawCase cases[] = {
        {"one absent, the item full", 5, 5, {2}, true},
        {"two absent, the item full", 5, 5, {1, 4}, true},
        {"one absent, places left on the item", 10, 5, {0}, false},
    };
    for (const RedrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople(
            {"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10", "P11", "P12"});
        const int first = r.db.addItem("一等奖", c.total, c.perDraw, 1);
        const int next = r.db.addItem("二等奖", 3, 3, 2);
        r.refresh();
        r.drawOnce();
        ASSERT_EQ(r.engine.CurrentItemNo, c.movesOn ? next : first);
        const QStringList drawn = winnersOf(r.db, first);
        ASSERT_EQ(drawn.size(), c.perDraw);
        EXPECT_FALSE(r.engine.mayMarkAbsent() && r.engine.isDrawing());

        QStringList absent;
        for (size_t place : c.absent) {
            ASSERT_TRUE(r.engine.markAbsent(place));
            absent << r.engine.shownWinners[place].number + "@A";
        }
        EXPECT_EQ(r.seams.screen.absentLabels, std::vector<int>(c.absent.begin(), c.absent.end()));
        EXPECT_EQ(r.seams.screen.statusLine,
                  QStringLiteral("补抽:一等奖, 奖品:一等奖奖品, 共:%1人").arg(c.absent.size()));
        EXPECT_FALSE(r.engine.markAbsent(c.absent[0])); // marked already
        // The rolling line still shows the last winner unless they are absent.
        const bool lastAbsent = c.absent.back() + 1 == r.engine.shownWinners.size();
        EXPECT_EQ(r.seams.screen.rollingName.endsWith(" 缺席，等待补抽"), lastAbsent)
            << r.seams.screen.rollingName.toStdString();

        r.seams.screen.statusLines.clear();
        r.drawOnce();

        // The 补抽 line stands from the re-draw's start until its last winner
        // is fixed.
        const QString redrawLine =
            QStringLiteral("补抽:一等奖, 奖品:一等奖奖品, 共:%1人").arg(c.absent.size());
        const QStringList& lines = r.seams.screen.statusLines;
        const qsizetype from = lines.indexOf(redrawLine);
        const qsizetype to = lines.lastIndexOf(redrawLine);
        ASSERT_GE(from, 0) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(from, to - from + 1).count(redrawLine), to - from + 1)
            << lines.join('\n').toStdString();
        EXPECT_GE(to - from, qsizetype(c.absent.size()));
        const QStringList after = winnersOf(r.db, first);
        ASSERT_EQ(after.size(), c.perDraw);
        QStringList redrawn;
        for (const QString& w : after)
            if (!drawn.contains(w))
                redrawn << w;
        EXPECT_EQ(redrawn.size(), int(c.absent.size()));
        for (const QString& w : absent)
            EXPECT_FALSE(after.contains(w));
        EXPECT_EQ(int(r.seams.screen.labels.size()), int(c.absent.size()));
        EXPECT_EQ(r.seams.screen.labels[0].perDraw, int(c.absent.size()));
        EXPECT_TRUE(winnersOf(r.db, next).isEmpty());
        EXPECT_EQ(r.itemField(first, "ExcNum"), c.perDraw);
        // Back on the item it was on, with its own draw size.
        EXPECT_EQ(r.engine.CurrentItemNo, c.movesOn ? next : first);
        EXPECT_EQ(r.engine.PerDraw, c.movesOn ? 3 : c.perDraw);
        EXPECT_FALSE(r.engine.redraw.pending());

        // The next start is an ordinary draw of that item.
        r.drawOnce();
        EXPECT_EQ(winnersOf(r.db, c.movesOn ? next : first).size(), c.movesOn ? 3 : 10);

        const journal::EventRecord record = journal::eventRecord(r.db.connection());
        EXPECT_TRUE(record.verdict.ok) << journal::verdictText(record.verdict).toStdString();
        const journal::RecordedItem* item = itemNamed(record, "一等奖");
        ASSERT_TRUE(item);
        ASSERT_EQ(item->absences.size(), c.absent.size());
        for (size_t i = 0; i < c.absent.size(); ++i) {
            EXPECT_EQ(item->absences[i].number + "@A", absent[int(i)]);
            EXPECT_EQ(item->absences[i].redrawnNumber + "@A", redrawn[int(i)]);
        }
    }
}

TEST(NoShow, ReDrawKeepsTheRulesAndTheAbsentOut) {
    DrawRig r;
    r.settings.IsBlank = false;
    // Seven may win: five win, two are absent; only the two never drawn are
    // left for the re-draw.
    r.addPeople({"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08"});
    addBlackListed(r.db, "P08", "A");
    const int first = r.db.addItem("一等奖", 5, 5, 1);
    r.db.addItem("二等奖", 3, 3, 2);
    r.refresh();
    r.drawOnce();
    const QStringList drawn = winnersOf(r.db, first);
    QStringList left;
    for (const char* n : {"P01", "P02", "P03", "P04", "P05", "P06", "P07"})
        if (!drawn.contains(QString::fromLatin1(n) + "@A"))
            left << QString::fromLatin1(n) + "@A";
    ASSERT_EQ(left.size(), 2);
    ASSERT_TRUE(r.engine.markAbsent(0));
    ASSERT_TRUE(r.engine.markAbsent(4));
    EXPECT_EQ(r.engine.PoolKeys.size(), 2u);

    r.drawOnce();

    QStringList redrawn;
    for (const QString& w : winnersOf(r.db, first))
        if (!drawn.contains(w))
            redrawn << w;
    EXPECT_EQ(asSet(redrawn), asSet(left));
}

TEST(NoShow, ReDrawCutShortLeavesItsItemCurrentAndEnds) {
    DrawRig r;
    r.addPeople({"P01", "P02", "P03"});
    const int first = r.db.addItem("一等奖", 3, 3, 1);
    r.db.addItem("二等奖", 3, 3, 2);
    r.refresh();
    r.drawOnce();
    ASSERT_TRUE(r.engine.markAbsent(1));
    r.boxes->clear();

    r.drawOnce(); // nobody is left to win

    EXPECT_EQ(r.messages(), QStringList{"没有可以中奖的人员了！"});
    EXPECT_EQ(winnersOf(r.db, first).size(), 2);
    EXPECT_EQ(r.engine.CurrentItemNo, first);
    EXPECT_EQ(r.engine.PerDraw, 3);
    EXPECT_FALSE(r.engine.redraw.pending());
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
}

// A record refused halfway through the re-draw (a full disk): the winner
// before it stands, the journal verifies and tells which place was drawn
// again, and the item stays current with its place open.
TEST(NoShow, ReDrawStoppedByAFaultLeavesAnExactPrefix) {
    DrawRig r;
    r.addPeople({"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08"});
    const int first = r.db.addItem("一等奖", 5, 5, 1);
    r.db.addItem("二等奖", 3, 3, 2);
    r.refresh();
    r.drawOnce();
    ASSERT_TRUE(r.engine.markAbsent(0));
    ASSERT_TRUE(r.engine.markAbsent(1));
    const QString absent0 = r.engine.shownWinners[0].number;
    const QString absent1 = r.engine.shownWinners[1].number;
    r.db.connection().executeScript(
        "create trigger full before insert on AwardList when (select count(*) from AwardList) "
        ">= 4 begin select raise(abort, 'database or disk is full'); end");
    r.boxes->clear();

    r.drawOnce();

    ASSERT_EQ(r.messages().size(), 1);
    EXPECT_TRUE(r.messages()[0].contains("没有记入中奖名单")) << r.messages()[0].toStdString();
    EXPECT_EQ(winnersOf(r.db, first).size(), 4);
    EXPECT_EQ(r.itemField(first, "ExcNum"), 4);
    EXPECT_EQ(r.engine.CurrentItemNo, first);
    EXPECT_EQ(r.engine.PerDraw, 5);
    EXPECT_FALSE(r.engine.redraw.pending());
    const journal::EventRecord record = journal::eventRecord(r.db.connection());
    EXPECT_TRUE(record.verdict.ok) << journal::verdictText(record.verdict).toStdString();
    const journal::RecordedItem* item = itemNamed(record, "一等奖");
    ASSERT_TRUE(item);
    ASSERT_EQ(item->absences.size(), 2u);
    EXPECT_EQ(item->absences[0].number, absent0);
    EXPECT_EQ(item->absences[0].redrawnNumber + "@A", winnersOf(r.db, first).last());
    EXPECT_EQ(item->absences[1].number, absent1);
    EXPECT_TRUE(item->absences[1].redrawnNumber.isEmpty());
}

TEST(NoShow, NoMarkWhileADrawRuns) {
    DrawRig r;
    r.addPeople({"P01", "P02", "P03", "P04"});
    r.db.addItem("一等奖", 4, 2, 1);
    r.refresh();
    EXPECT_FALSE(r.engine.mayMarkAbsent()); // no draw yet
    r.drawOnce();
    bool duringNext = true;
    // Asked during the rolling and during the fixing of the next draw.
    r.seams.events.onSleep = [&](int) { duringNext = duringNext && !r.engine.markAbsent(0); };
    ASSERT_TRUE(r.engine.mayMarkAbsent());
    r.drawOnce();
    EXPECT_TRUE(duringNext);
    EXPECT_EQ(winnersOf(r.db).size(), 4);
}

} // namespace
