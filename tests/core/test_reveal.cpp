// The reveal of an item marked 压轴: its pace, and the draw that fixes and
// records the winner first, then reveals them frame by frame on the draw's
// clock; the mark kept in the event's file.
#include "engine/RevealPace.h"
#include "store/DrawDatabase.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "support/DrawRig.h"

#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

constexpr int kFrameMs = 20;

// ---- The pace ----------------------------------------------------------------

TEST(RevealPace, TheNumberSettlesLeftToRightWhileTheNamesSlow) {
    // Six seconds, six characters: they settle between 0.9 s and 5.1 s, one
    // every 0.7 s; the name comes at 6 s.
    const RevealPace pace(6000, 6);
    const struct {
        qint64 at;
        int settled;
    } cases[] = {{0, 0},    {899, 0},  {1599, 0}, {1600, 1}, {2299, 1}, {2300, 2},
                 {4399, 4}, {4400, 5}, {5099, 5}, {5100, 6}, {5999, 6}, {6000, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(pace.settled(c.at), c.settled) << c.at;
    EXPECT_FALSE(pace.over(5999));
    EXPECT_TRUE(pace.over(6000));

    EXPECT_EQ(pace.namePauseMs(-10), RevealPace::kFastestNameMs);
    EXPECT_EQ(pace.namePauseMs(0), RevealPace::kFastestNameMs);
    EXPECT_EQ(pace.namePauseMs(6000), RevealPace::kSlowestNameMs);
    EXPECT_EQ(pace.namePauseMs(60000), RevealPace::kSlowestNameMs);
    for (qint64 at = 100; at <= 6000; at += 100)
        EXPECT_GE(pace.namePauseMs(at), pace.namePauseMs(at - 100)) << at;
    EXPECT_LT(pace.namePauseMs(3000), (RevealPace::kFastestNameMs + RevealPace::kSlowestNameMs) / 2)
        << "slowing most towards the end";

    EXPECT_EQ(RevealPace(3000, 0).settled(3000), 0); // a number without characters
}

TEST(RevealPace, WinnersOfOneDrawShareTheLengthNoneShorterThanTheShortest) {
    const struct {
        int seconds;
        int perDraw;
        int lengthMs;
    } cases[] = {
        {6, 1, 6000},  {0, 1, 3000}, {-4, 1, 3000},  {99, 1, 15000}, // kept within 3 to 15 s
        {15, 3, 5000}, {6, 3, 3000}, {6, 500, 3000}, {6, 0, 6000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RevealPace::winnerLengthMs(c.seconds, c.perDraw), c.lengthMs)
            << c.seconds << " s, " << c.perDraw << " per draw";
}

TEST(RevealPace, UnsettledPlacesShowThePassingNumber) {
    const struct {
        const char* winner;
        const char* passing;
        int settled;
        const char* shown;
    } cases[] = {
        {"100517", "987654", 0, "987654"},
        {"100517", "987654", 2, "107654"},
        {"100517", "987654", 6, "100517"},
        {"100517", "98", 1, "189898"},     // a shorter number from its start again
        {"100517", "", 2, "10----"},       // nobody passing
        {"10**17", "98**54", 3, "10**54"}, // masked as the label masks them
        {"1\xF0\xA0\x80\x8B"
         "2",
         "abc", 2,
         "1\xF0\xA0\x80\x8B"
         "c"}, // a character outside the BMP
        {"", "987", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RevealPace::settledNumber(QString::fromUtf8(c.winner),
                                            QString::fromUtf8(c.passing), c.settled),
                  QString::fromUtf8(c.shown))
            << c.winner << " " << c.settled;
}

// ---- The draw ----------------------------------------------------------------

// What the hall saw at each frame of a reveal, as the frame's pause began.
struct Frame {
    QString number;
    QString name;
    int namesShown;
    size_t labels;
    int recorded;
};

// A draw of a marked item: the people and the item, and every frame kept.
struct RevealRig : DrawRig {
    explicit RevealRig(int places = 1, int perDraw = 1) {
        settings.gdShowCom = false;
        settings.gdShowDept = false;
        for (const auto& [number, name] : kPeople)
            db.addEmployee(number, name, QStringLiteral("A"), QStringLiteral("dept"));
        item = db.addItem(QStringLiteral("特等奖"), places, perDraw);
        db.connection().execute(QStringLiteral("update AwardItem set IsFinale = 1"));
        seams.events.onSleep = [this](int ms) {
            if (ms == kFrameMs)
                frames.push_back({seams.screen.rollingNumber, seams.screen.rollingName,
                                  int(seams.screen.rollingNames.size()), seams.screen.labels.size(),
                                  scalar(db, QStringLiteral("select count(*) from AwardList"))});
        };
    }

    // The log's lines from the first that starts with `from`.
    int logIndex(const QString& line, int from = 0) const {
        return int(seams.log.indexOf(line, from));
    }

    static constexpr std::pair<const char*, const char*> kPeople[] = {
        {"100517", "欧阳小娜"}, {"200628", "张小三"}, {"300739", "李大明"}, {"400840", "王小五"}};
    int item = 0;
    std::vector<Frame> frames;
};

TEST(Reveal, TheWinnerIsRecordedFirstThenTheNumberSettlesAndTheNameComesLast) {
    RevealRig r;
    r.refresh();
    ASSERT_TRUE(r.engine.CurFinale);
    r.drawOnce();

    const QStringList won = winnersOf(r.db, r.item);
    ASSERT_EQ(won.size(), 1);
    const QString number = won[0].section('@', 0, 0);
    QString name;
    for (const auto& [n, person] : RevealRig::kPeople)
        if (number == QLatin1String(n))
            name = QString::fromUtf8(person);

    // Six seconds on the draw's clock, a frame every 20 ms.
    ASSERT_EQ(r.frames.size(), 6000u / kFrameMs);
    const RevealPace pace(6000, 6);
    for (size_t k = 0; k < r.frames.size(); ++k) {
        const Frame& f = r.frames[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(f.recorded, 1); // on record from the first frame on
        EXPECT_EQ(f.labels, 0u);
        EXPECT_FALSE(f.name.contains(name));
        const int settled = pace.settled(qint64(k) * kFrameMs);
        EXPECT_EQ(f.number.size(), number.size());
        EXPECT_EQ(f.number.left(settled), number.left(settled));
    }
    // The names slow down: more pass in the first second than in the last.
    const auto passedWithin = [&](size_t from, size_t to) {
        return r.frames[to - 1].namesShown - r.frames[from].namesShown;
    };
    EXPECT_GT(passedWithin(0, 50), 2 * passedWithin(250, 300));
    EXPECT_GE(passedWithin(250, 300), 1);

    // Then the name, the label and the win sound, once.
    EXPECT_TRUE(r.seams.screen.rollingName.endsWith(name));
    EXPECT_EQ(r.seams.screen.rollingNumber, number);
    const int lastFrame = int(r.seams.log.lastIndexOf(QStringLiteral("sleep 20")));
    const int label = r.logIndex(QStringLiteral("label 1 ") + number);
    const int winSound = r.logIndex(QStringLiteral("url end.wav"));
    EXPECT_LT(lastFrame, label);
    EXPECT_LT(label, winSound);
    EXPECT_EQ(r.seams.log.count(QStringLiteral("url end.wav")), 1);
    EXPECT_FALSE(r.engine.isDrawing());
    EXPECT_TRUE(journal::verify(r.db.connection()).ok);
}

TEST(Reveal, AStartOrACloseEndsItAtOnceAndTheRecordStands) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "start");
        RevealRig r;
        r.refresh();
        r.seams.events.afterSleeps(kFrameMs, 40, [&] {
            if (close)
                r.engine.requestClose();
            else
                r.engine.ActStartExecute();
        });
        r.drawOnce();
        EXPECT_EQ(r.seams.events.sleeps(kFrameMs), 40); // not one frame more
        ASSERT_EQ(winnersOf(r.db, r.item).size(), 1);
        const QString number = winnersOf(r.db, r.item)[0].section('@', 0, 0);
        ASSERT_EQ(r.seams.screen.labels.size(), 1u);
        EXPECT_EQ(r.seams.screen.labels[0].number, number);
        EXPECT_EQ(r.seams.screen.rollingNumber, number);
        EXPECT_FALSE(r.engine.isDrawing());
        EXPECT_TRUE(r.seams.screen.commandsEnabled);
    }
}

TEST(Reveal, PrivacyKeptShowsNoMoreOfAnyoneThanTheirLabel) {
    RevealRig r;
    r.settings.MaskNames = true;
    r.refresh();
    r.drawOnce();
    ASSERT_EQ(r.frames.size(), 6000u / kFrameMs);
    QStringList shown = r.seams.screen.rollingNames;
    for (const Frame& f : r.frames)
        shown << f.number;
    shown << r.seams.screen.rollingNumber;
    for (const auto& [number, name] : RevealRig::kPeople)
        for (const QString& text : shown) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(name))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8(number).mid(2, 2))) << text.toStdString();
        }
    const QString number = winnersOf(r.db, r.item)[0].section('@', 0, 0);
    EXPECT_EQ(r.seams.screen.rollingNumber, number.left(2) + "**" + number.right(2));
}

TEST(Reveal, ADrawOfSeveralRevealsEachInTurnUntilASkip) {
    const struct {
        const char* what;
        int skipAtFrame; // 0: none
        int frames;
    } cases[] = {
        {"each over 3 of the 6 seconds", 0, 3 * 3000 / kFrameMs},
        {"a skip in the second: the third fixed at once", 3000 / kFrameMs + 10,
         3000 / kFrameMs + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RevealRig r(3, 3);
        r.refresh();
        if (c.skipAtFrame > 0)
            r.seams.events.afterSleeps(kFrameMs, c.skipAtFrame,
                                       [&] { r.engine.ActStartExecute(); });
        r.drawOnce();
        EXPECT_EQ(r.seams.events.sleeps(kFrameMs), c.frames);
        EXPECT_EQ(winnersOf(r.db, r.item).size(), 3);
        EXPECT_EQ(r.seams.screen.labels.size(), 3u);
        // While a winner is revealed they are on record, and only those
        // before them have their label.
        for (const Frame& f : r.frames)
            EXPECT_EQ(f.recorded, int(f.labels) + 1);
    }
}

// The operator has the commands back during a reveal: another item chosen
// then (F9) or the screen refreshed leaves the winner revealed with the item
// they were drawn and recorded for, which a mark of absence re-draws.
TEST(Reveal, AnItemChosenDuringTheRevealLeavesTheWinnerTheirOwnItem) {
    const struct {
        const char* what;
        bool refresh; // else another item chosen
    } cases[] = {{"another item chosen", false}, {"the screen refreshed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RevealRig r;
        const int other = r.db.addItem(QStringLiteral("三等奖"), 5, 1, -1);
        r.refresh();
        ASSERT_EQ(r.engine.CurrentItemNo, r.item);
        r.seams.events.afterSleeps(kFrameMs, 40, [&] {
            if (c.refresh) {
                r.refresh();
            } else {
                r.engine.CurrentItemNo = other;
                r.engine.LoadCurrentItem();
            }
        });
        r.drawOnce();
        ASSERT_EQ(winnersOf(r.db, r.item).size(), 1);
        ASSERT_EQ(r.engine.shownWinners.size(), 1u);
        const ShownWinner& shown = r.engine.shownWinners[0];
        EXPECT_EQ(shown.item, r.item);
        EXPECT_EQ(shown.itemName, QStringLiteral("特等奖"));
        ASSERT_TRUE(r.engine.markAbsent(0));
        EXPECT_EQ(r.engine.redraw.itemName, QStringLiteral("特等奖"));
    }
}

TEST(Reveal, ItemsUnmarkedAndBatchesFixedAtOnceAreNotRevealed) {
    const struct {
        const char* what;
        bool marked;
        bool batchAtOnce;
        int places;
    } cases[] = {
        {"unmarked", false, false, 1},
        {"a batch fixed at once", true, true, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RevealRig r(c.places, c.places);
        for (int i = 0; i < c.places; ++i)
            r.db.addEmployee(QString::number(900000 + i), "n", "A");
        if (!c.marked)
            r.db.connection().execute(QStringLiteral("update AwardItem set IsFinale = 0"));
        r.settings.BatchAtOnce = c.batchAtOnce;
        r.refresh();
        r.drawOnce();
        EXPECT_EQ(r.seams.events.sleeps(kFrameMs), 0);
        EXPECT_EQ(winnersOf(r.db, r.item).size(), c.places);
    }
}

// ---- The mark in the event's file -------------------------------------------

TEST(FinaleMark, AFileFromBeforeItGainsTheColumnAndStillVerifies) {
    TestDatabase db;
    db.addEmployee("1001", "王芳", "A", "dept");
    const int item = db.addItem("main", 5, 1);
    // AwardItem as files were made before the mark.
    db.connection().executeScript(R"(
alter table AwardItem rename to Before;
create table AwardItem (
  RecNo integer primary key autoincrement,
  iSeq integer default 0 constraint "AwardItem.iSeq" check (iSeq between -2147483648 and 2147483647),
  ItemName text default '' constraint "AwardItem.ItemName" check (length(ItemName) <= 50),
  Awards text default '' constraint "AwardItem.Awards" check (length(Awards) <= 50),
  SumNumber integer default 0 constraint "AwardItem.SumNumber" check (SumNumber between -2147483648 and 2147483647),
  iNumber integer default 0 constraint "AwardItem.iNumber" check (iNumber between -2147483648 and 2147483647),
  IsExec integer not null default 0 constraint "AwardItem.IsExec" check (IsExec in (0, 1)),
  ExcNum integer default 0 constraint "AwardItem.ExcNum" check (ExcNum between -2147483648 and 2147483647));
insert into AwardItem select RecNo, iSeq, ItemName, Awards, SumNumber, iNumber, IsExec, ExcNum from Before;
drop table Before;
)");
    journal::noteSetUp(db.connection());
    ASSERT_TRUE(journal::verify(db.connection()).ok);
    db.connection().close();

    Connection program;
    ASSERT_TRUE(ConnectDatabase(program));
    EXPECT_EQ(scalar(program, QStringLiteral("select count(*) from AwardItem where IsFinale = 0")),
              1);
    EXPECT_TRUE(journal::verify(program).ok);
    drawdb::ensureFinaleMark(program); // a second open changes nothing
    EXPECT_TRUE(journal::verify(program).ok);

    // Marked as the dialogs mark it, through a data set over the items: the
    // journal enters the change, and the file verifies.
    DataSet items(program, QStringLiteral("select * from AwardItem order by RecNo"));
    journal::journalItemWrites(items);
    items.open();
    EXPECT_EQ(items.fieldInfo(QStringLiteral("IsFinale")).kind, DataSet::FieldKind::Boolean);
    items.edit();
    items.setField(QStringLiteral("IsFinale"), true);
    items.post();
    Query last(program,
               QStringLiteral("select Kind, Body from Journal order by RecNo desc limit 1"));
    last.open();
    EXPECT_EQ(last.value(0).toString(), journal::kind::kItem);
    EXPECT_TRUE(last.value(1).toString().contains(QStringLiteral("\"IsFinale\":1")))
        << last.value(1).toString().toStdString();
    const journal::Verdict v = journal::verify(program);
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
    EXPECT_EQ(scalar(program,
                     QStringLiteral("select IsFinale from AwardItem where RecNo = %1").arg(item)),
              1);
}

} // namespace
