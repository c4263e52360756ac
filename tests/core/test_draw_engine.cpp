// Who wins a draw, how a draw moves through its states, and what the screen
// is told on the way.
#include "support/DrawRig.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// The exact texts the engine shows; the tests compare whole strings, so any change of wording
// fails them.
const QString kNoItemMessage = QStringLiteral("未设置奖项，请先设置奖项！");
const QString kEmptyPoolMessage = QStringLiteral("员工资料为空，请先导入员工资料!");
const QString kNobodyLeftMessage = QStringLiteral("没有可以中奖的人员了！");
// The status line when no item is current, shared by the no-item tests.
const QString kNoItemStatus = QStringLiteral("未设置奖项或全部奖项已抽完!");

// Winners are fixed in random order, so sets compare who won without their order.
QSet<QString> asSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

// The state every draw must end in, also after an empty pool or nobody left: commands usable again
// and no rolling, stop or draw pending.
void expectIdle(DrawRig& r) {
    EXPECT_TRUE(r.seams.screen.commandsEnabled);
    EXPECT_FALSE(r.engine.Rolling);
    EXPECT_FALSE(r.engine.StopRequested);
    EXPECT_FALSE(r.engine.isDrawing());
}

// ---- Who may win -----------------------------------------------------------

TEST(DrawRules, OnlyPeopleFreeOfEveryListAreFixedFromThePool) {
    // The same setup runs with the white list on and off and expects the same winners, so every
    // listed person stays out of the pool whether or not the list is used.
    for (bool whiteListOn : {false, true}) {
        SCOPED_TRACE(whiteListOn ? "white list on" : "white list off");
        DrawRig r;
        r.settings.IsBlank = whiteListOn;
        r.addPeople(
            {"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10", "P11", "P12"});
        // Already full with its one place taken, so main, next by order, is current.
        const int old = r.db.addItem("old", 1, 1, 1, 1);
        const int main = r.db.addItem("main", 6, 6, 2);
        const int later = r.db.addItem("later", 3, 1, 3);
        addBlackListed(r.db, "P01", "A");
        addBlackListed(r.db, "P02", "A");
        addWinner(r.db, "P03", "A", old);
        // P01 to P06 each sit on some list, leaving P07 to P12 as the only six who may win main's
        // six places.
        addWhiteListed(r.db, "P04", "name P04", "A", old, true);    // used, another item
        addWhiteListed(r.db, "P05", "name P05", "A", main, true);   // used, this item
        addWhiteListed(r.db, "P06", "name P06", "A", later, false); // waits for another item
        r.refresh();
        ASSERT_EQ(r.engine.CurrentItemNo, main);

        r.drawOnce();

        EXPECT_EQ(asSet(winnersOf(r.db, main)),
                  asSet({"P07@A", "P08@A", "P09@A", "P10@A", "P11@A", "P12@A"}));
        // Six new winners plus P03, recorded on old beforehand.
        EXPECT_EQ(winnersOf(r.db).size(), 7);
        // Nor did they pass over the screen.
        for (const QString& text : r.seams.screen.rollingNames)
            for (const char* n :
                 {" name P01", " name P02", " name P03", " name P04", " name P05", " name P06"})
                EXPECT_FALSE(text.endsWith(QLatin1String(n))) << text.toStdString();
    }
}

// At every pause of the rolling and of the spins the person on screen may
// still win from the pool, as the database says at that moment: also after
// winners of this event, and after the lists changed in the middle of a draw.
TEST(DrawRules, RollingAndSpinsShowOnlyPeopleWhoMayStillWin) {
    DrawRig r;
    // Numbers are shown unpadded, so the rolling number can be looked up in the lists as it
    // stands.
    r.settings.gdNumer = 0;
    // Each winner spins iTime + 1 pauses of 10 ms, so a small value keeps the run short.
    r.settings.iTime = 3;
    QStringList numbers;
    for (int i = 1; i <= 30; ++i)
        numbers << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    r.addPeople(numbers);
    // Four people get a second row; the final pool size shows each is still counted once.
    r.addPeople({"P01", "P02", "P03", "P20"}); // listed twice
    const int old = r.db.addItem("old", 1, 1, 1, 1);
    // Sixteen places, four per draw, so the loop below takes four draws.
    const int main = r.db.addItem("main", 16, 4, 2);
    addBlackListed(r.db, "P01", "A");
    addWinner(r.db, "P02", "A", old);
    addWhiteListed(r.db, "P03", "name P03", "A", old, true);
    addWhiteListed(r.db, "P04", "name P04", "A", main);
    r.refresh();
    // True only when the number at company A appears in none of AwardBlank, AwardList and Award as
    // the database stands at that call.
    const auto mayStillWin = [&r](const QString& number) {
        const QString person = QStringLiteral(" where sNo = '%1' and sCompCode = 'A'").arg(number);
        return scalar(r.db, "select count(*) from AwardBlank" + person) == 0 &&
               scalar(r.db, "select count(*) from AwardList" + person) == 0 &&
               scalar(r.db, "select count(*) from Award" + person) == 0;
    };
    int pauses = 0;
    // Every pause but the 1000 ms one is checked; that pause follows fixing a winner, who by then
    // is in AwardList and would fail the check.
    r.seams.events.onSleep = [&](int ms) {
        if (ms == 1000) // the winner just fixed
            return;
        ++pauses;
        EXPECT_TRUE(mayStillWin(r.seams.screen.rollingNumber))
            << r.seams.screen.rollingNumber.toStdString() << " at pause " << pauses;
    };
    // The operator changes both lists while the first draw fixes its winners,
    // as the lists dialog nested in the draw does.
    r.seams.events.afterSleeps(10, 6, [&r, old] {
        addBlackListed(r.db, "P10", "A");
        addWhiteListed(r.db, "P11", "name P11", "A", old);
        // Makes the engine read the changed lists while the draw goes on.
        r.engine.reopenLists();
    });

    // Each draw rolls at least 25 pauses of 50 ms before it stops.
    for (int draw = 0; draw < 4; ++draw)
        r.drawOnce(25);

    EXPECT_EQ(winnersOf(r.db, main).size(), 16);
    // Four draws give at least 100 rolling pauses, so more than 100 means spin pauses were checked
    // too.
    EXPECT_GT(pauses, 4 * 25);
    // Left in the pool: the 30 people but the 6 on the lists and the 15
    // winners from the pool, each once.
    EXPECT_EQ(r.engine.PoolKeys.size(), 9u);
}

TEST(DrawRules, SameNumberAtAnotherCompanyIsAnotherPerson) {
    struct Case {
        const char* what;
        // Puts 1001 at company A on one of the lists, one case per list.
        std::function<void(TestDatabase&)> keepOutAtA;
    } cases[] = {
        {"black-listed", [](TestDatabase& d) { addBlackListed(d, "1001", "A"); }},
        {"earlier winner", [](TestDatabase& d) { addWinner(d, "1001", "A", 99); }},
        {"on the white list", [](TestDatabase& d) { addWhiteListed(d, "1001", "x", "A", 99); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        // Same number at two companies: only the row at A is kept out.
        r.db.addEmployee("1001", "at A", "A");
        r.db.addEmployee("1001", "at B", "B");
        const int item = r.db.addItem("main", 1, 1);
        c.keepOutAtA(r.db);
        r.refresh();
        // Chance keeps offering 1001 at A: the draw must look past it.
        r.seams.random.alwaysForCount(2, 0);

        r.drawOnce();

        // The winner is the row at B, so the lists match on number and company together.
        EXPECT_EQ(winnersOf(r.db, item), QStringList{"1001@B"});
    }
}

TEST(DrawRules, WhiteListEntriesOfTheItemWinFirstChosenAtRandom) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3"});
    const int main = r.db.addItem("main", 5, 3);
    // Two open entries for main; the last argument is the department the label will show.
    addWhiteListed(r.db, "W1", "white one", "X", main, false, "d1");
    addWhiteListed(r.db, "W2", "white two", "X", main, false, "d2");
    r.refresh();
    // The first choice among two picks index 1, W2; W1 is then the only entry left.
    r.seams.random.scriptForCount(2, {1}); // the first choice of the two: W2

    r.drawOnce();

    const QStringList winners = winnersOf(r.db, main);
    ASSERT_EQ(winners.size(), 3);
    EXPECT_EQ(winners.mid(0, 2), (QStringList{"W2@X", "W1@X"}));
    // With the white list spent, the third place comes from the pool, whose people are at A.
    EXPECT_TRUE(winners[2].endsWith("@A"));
    // Both entries are marked Checked once their person wins.
    EXPECT_EQ(scalar(r.db, "select count(*) from Award where Checked = 1"), 2);
    ASSERT_EQ(r.seams.screen.labels.size(), 3u);
    // The label takes name and department from the white list entry, not from the pool.
    EXPECT_EQ(r.seams.screen.labels[0].name, "white two");
    EXPECT_EQ(r.seams.screen.labels[0].department, "d2");
}

// A person listed three times for the item has one chance, like one listed
// once: the choice is among two people, not four rows.
TEST(DrawRules, WhiteListGivesOneChancePerPersonNotPerRow) {
    DrawRig r;
    r.addPeople({"P1"});
    const int main = r.db.addItem("main", 5, 1);
    // W1 gets three rows for main.
    for (int i = 0; i < 3; ++i)
        addWhiteListed(r.db, "W1", "white one", "X", main);
    addWhiteListed(r.db, "W2", "white two", "X", main);
    r.refresh();
    r.seams.random.scriptForCount(2, {1});

    r.drawOnce();

    const std::vector<int>& counts = r.seams.random.counts();
    // A choice among two people was made.
    EXPECT_NE(std::find(counts.begin(), counts.end(), 2), counts.end());
    // No choice counted the four rows.
    EXPECT_EQ(std::find(counts.begin(), counts.end(), 4), counts.end());
    EXPECT_EQ(winnersOf(r.db, main), QStringList{"W2@X"});
}

TEST(DrawRules, WhiteListEntryOfSomeoneWhoWonIsPassedOver) {
    struct Case {
        const char* what;
        bool openEntryAfterIt;
        QString winner;
    } cases[] = {
        {"the only entry", false, "P1@A"},
        {"beside an entry still open", true, "W2@X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"P1"});
        const int old = r.db.addItem("old", 1, 1, 1, 1);
        const int main = r.db.addItem("main", 5, 1, 2);
        addWinner(r.db, "W1", "X", old);
        // W1 already won old, so this entry must not be offered and stays unchecked.
        const int passedOver = addWhiteListed(r.db, "W1", "w1", "X", main);
        if (c.openEntryAfterIt)
            addWhiteListed(r.db, "W2", "w2", "X", main);
        r.refresh();
        // Were W1 offered among two, index 0 would pick it; the pool's P1 or W2 winning shows it
        // was not.
        r.seams.random.scriptForCount(2, {0}); // W1, were it offered

        r.drawOnce();

        EXPECT_EQ(winnersOf(r.db, main), QStringList{c.winner});
        EXPECT_EQ(
            scalar(r.db,
                   QStringLiteral("select Checked from Award where RecNo = %1").arg(passedOver)),
            0);
        // Main fixes one winner per draw, so one label.
        EXPECT_EQ(r.seams.screen.labels.size(), 1u);
    }
}

TEST(DrawRules, WinnerMarksTheWhiteListEntryOfTheirOwnCompany) {
    DrawRig r;
    r.addPeople({"P1"});
    const int main = r.db.addItem("main", 5, 1);
    // Same number 1001 at A and B, each with its own entry for main.
    const int atA = addWhiteListed(r.db, "1001", "at A", "A", main);
    const int atB = addWhiteListed(r.db, "1001", "at B", "B", main);
    r.refresh();
    r.seams.random.scriptForCount(2, {1}); // 1001 at B

    r.drawOnce();

    EXPECT_EQ(winnersOf(r.db), QStringList{"1001@B"});
    const QString checked = QStringLiteral("select Checked from Award where RecNo = %1");
    // Only B's entry is checked; the entry at A stays open.
    EXPECT_EQ(scalar(r.db, checked.arg(atA)), 0);
    EXPECT_EQ(scalar(r.db, checked.arg(atB)), 1);
}

TEST(DrawRules, BlanksAroundAStoredNumberDoNotHideItFromTheLists) {
    DrawRig r;
    // The stored number has blanks on both sides, and so does the black list entry below.
    r.db.addEmployee(" 1001 ", "blank", "A");
    r.db.addEmployee("1002", "plain", "A");
    r.db.addItem("main", 1, 1);
    addBlackListed(r.db, " 1001 ", "A");
    r.refresh();
    // Were the padded 1001 in a pool of two, index 0 would keep choosing it; 1002 winning shows
    // the black list kept it out.
    r.seams.random.alwaysForCount(2, 0);

    r.drawOnce();

    EXPECT_EQ(winnersOf(r.db), QStringList{"1002@A"});
}

// ---- Prize items -----------------------------------------------------------

TEST(DrawItems, ItemFillingUpEndsTheDrawAndTheNextBySeqBecomesCurrent) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3", "P4", "P5"});
    // Five places with four filled and three per draw: this draw can fix only one.
    const int a = r.db.addItem("A", 5, 3, 1, 4);
    for (const char* earlier : {"E1", "E2", "E3", "E4"})
        addWinner(r.db, earlier, "Z", a);
    // B is added before C but has the later order value, so C comes next.
    r.db.addItem("B", 4, 2, 3);
    const int c = r.db.addItem("C", 4, 2, 2);
    r.refresh();
    ASSERT_EQ(r.engine.CurrentItemNo, a);

    r.drawOnce();

    EXPECT_EQ(winnersOf(r.db, a).size(), 5); // four earlier, one of this draw
    // ExcNum counts all five filled places and IsExec closes the item.
    EXPECT_EQ(r.itemField(a, "ExcNum"), 5);
    EXPECT_EQ(r.itemField(a, "IsExec"), 1);
    ASSERT_EQ(r.seams.screen.labels.size(), 1u);
    // The label keeps the item's perDraw, not the single winner fixed.
    EXPECT_EQ(r.seams.screen.labels[0].perDraw, 3); // sized for a grid of three
    EXPECT_EQ(r.engine.CurrentItemNo, c);
    // PerDraw is now C's two.
    EXPECT_EQ(r.engine.PerDraw, 2);
    EXPECT_EQ(r.seams.screen.statusLine, "现在抽取:C, 奖品:C奖品, 共:4人,准备抽取第:1位.");
    EXPECT_TRUE(r.seams.sounds.urls.last().endsWith("/end.wav"));
    expectIdle(r);
}

TEST(DrawItems, ItemAlreadyFullAtTheStartFixesNobodyAndIsClosed) {
    DrawRig r;
    r.addPeople({"P1", "P2"});
    // Both places already filled; the update below reopens the item so it looks drawable.
    const int a = r.db.addItem("A", 2, 1, 1, 2);
    const int b = r.db.addItem("B", 2, 1, 2);
    r.db.connection().execute("update AwardItem set IsExec = 0");
    r.refresh();
    ASSERT_EQ(r.engine.CurrentItemNo, a);

    r.drawOnce();

    EXPECT_TRUE(winnersOf(r.db).isEmpty());
    // The draw finds no place left, closes the item again and moves on to B.
    EXPECT_EQ(r.itemField(a, "IsExec"), 1);
    EXPECT_EQ(r.engine.CurrentItemNo, b);
}

TEST(DrawItems, ItemWithoutWinnersPerDrawFixesNobodyAndStaysCurrent) {
    // Zero and negative winners per draw.
    for (int perDraw : {0, -2}) {
        SCOPED_TRACE(perDraw);
        DrawRig r;
        r.addPeople({"P1"});
        const int item = r.db.addItem("A", 3, perDraw);
        r.refresh();

        r.drawOnce();

        EXPECT_TRUE(winnersOf(r.db).isEmpty());
        EXPECT_EQ(r.engine.CurrentItemNo, item);
        // The status line still points to the first place.
        EXPECT_TRUE(r.seams.screen.statusLine.endsWith("准备抽取第:1位."));
    }
}

TEST(DrawItems, WithoutAnItemTheDrawRollsAndFixesNobody) {
    DrawRig r;
    r.addPeople({"P1", "P2"});
    r.refresh();

    // Rolls at least three pauses, then stops with nothing to fix.
    r.drawOnce(3);

    // One message for the draw, with the system caption and the information icon.
    ASSERT_EQ(r.boxes->shown().size(), 1u);
    EXPECT_EQ(r.boxes->shown()[0].caption, "系统提示");
    EXPECT_EQ(r.boxes->shown()[0].text, kNoItemMessage);
    EXPECT_EQ(r.boxes->shown()[0].icon, MessageBox::Icon::Information);
    // Rolling ran even without an item.
    EXPECT_GE(r.seams.events.sleeps(50), 3);
    EXPECT_TRUE(winnersOf(r.db).isEmpty());
    EXPECT_EQ(r.seams.screen.statusLine, kNoItemStatus);
    EXPECT_TRUE(r.seams.sounds.urls.last().endsWith("/end.wav"));
}

TEST(DrawItems, FullFirstItemBySeqLeavesNoCurrentItemAndNothingIsCounted) {
    DrawRig r;
    r.addPeople({"P1", "P2"});
    const int full = r.db.addItem("full", 2, 1, 1, 2);
    const int open = r.db.addItem("open", 5, 2, 2);
    r.db.connection().execute("update AwardItem set IsExec = 0");
    r.refresh();
    // Loading an open item sets PerDraw to 2, so the check after the next load shows it was reset.
    r.engine.CurrentItemNo = open;
    r.engine.LoadCurrentItem();
    ASSERT_EQ(r.engine.PerDraw, 2);

    // Zero asks LoadCurrentItem for the first item by order; that item is full, and the open one
    // with a later order is not taken in its place.
    r.engine.CurrentItemNo = 0;
    r.engine.LoadCurrentItem();
    EXPECT_EQ(r.engine.CurrentItemNo, 0);
    EXPECT_EQ(r.engine.PerDraw, 0);
    EXPECT_EQ(r.seams.screen.statusLine, kNoItemStatus);

    r.drawOnce();
    EXPECT_TRUE(winnersOf(r.db).isEmpty());
    // The full item's count is left as it was.
    EXPECT_EQ(r.itemField(full, "ExcNum"), 2);
}

TEST(DrawItems, OfTwoOpenItemsWithTheSameSeqTheOlderComesFirst) {
    DrawRig r;
    r.db.addItem("later seq", 3, 1, 2);
    // Same order value as newer but added first; later seq has order 2 and is passed over.
    const int older = r.db.addItem("older", 3, 1, 1);
    r.db.addItem("newer", 3, 1, 1);
    EXPECT_EQ(r.engine.FirstOpenItem(), older);
}

// ---- Screen texts ----------------------------------------------------------

TEST(DrawScreenTexts, StatusLineTellsWhatIsDrawn) {
    DrawRig r;
    // The text with no item at all.
    EXPECT_EQ(r.engine.idleStatusText(), "奖项已经抽完，请先设置奖项！");

    r.addPeople({"P1", "P2", "P3"});
    const int item = r.db.addItem("一等奖", 5, 1, 1, 2);
    addWinner(r.db, "E1", "Z", item);
    addWinner(r.db, "E2", "Z", item);
    r.refresh();
    // Two of five filled, so the place being drawn is the third.
    const QString drawing = "现在抽取:一等奖, 奖品:一等奖奖品, 共:5人,正在抽取第3位.";
    EXPECT_EQ(r.engine.idleStatusText(), drawing);

    r.drawOnce();
    // Shown during the draw, before the winner was fixed.
    EXPECT_TRUE(r.seams.screen.statusLines.contains(drawing));
    // After one winner three are filled, so the idle line points to the fourth.
    EXPECT_EQ(r.seams.screen.statusLine,
              "现在抽取:一等奖, 奖品:一等奖奖品, 共:5人,准备抽取第:4位.");
}

TEST(DrawScreenTexts, RollingNumberAndNameFollowTheSettings) {
    struct Case {
        int digits;
        bool company, department;
        QString number, shownNumber, shownName;
    } cases[] = {
        {6, true, true, "1234", "001234", "本次中奖者是: 华东 生产部 张三"},
        {6, false, false, "12345678", "123456", "本次中奖者是: 张三"},
        {0, true, false, "0042", "0042", "本次中奖者是: 华东 张三"},
        {0, false, true, "7", "7", "本次中奖者是: 生产部 张三"},
    };
    DrawRig r;
    // One rig serves all cases, since ShowCandidate depends only on the settings and its
    // arguments.
    for (const Case& c : cases) {
        // Six pads with zeros on the left or cuts to six digits; zero shows the number as given.
        r.settings.gdNumer = c.digits;
        r.settings.gdShowCom = c.company;
        // The flags decide whether company and department stand before the name, company first.
        r.settings.gdShowDept = c.department;
        r.engine.ShowCandidate(c.number, "华东", "生产部", "张三");
        EXPECT_EQ(r.seams.screen.rollingNumber, c.shownNumber);
        EXPECT_EQ(r.seams.screen.rollingName, c.shownName);
    }
}

TEST(DrawScreenTexts, RollingShowsValuesWithoutSurroundingBlanks) {
    DrawRig r;
    // Number, name, company and department, each with blanks, tabs or a newline around it.
    r.db.addEmployee(" 1001\t", " 张三 ", "华东 ", "\n生产部");
    r.refresh();
    // The single person is shown at the first step.
    ASSERT_TRUE(r.engine.RollingStep());
    EXPECT_EQ(r.seams.screen.rollingNumber, "1001");
    EXPECT_EQ(r.seams.screen.rollingName, "本次中奖者是: 华东 生产部 张三");
}

TEST(PadNumber, CutsOrFillsToTheWidth) {
    // U+20000 lies outside the basic plane, so QString holds it as two UTF-16 units.
    const QString wide = QString::fromUcs4(U"\U00020000");
    struct Case {
        QString text;
        int width;
        bool atRight;
        QString padded;
    } cases[] = {
        {"1234", 6, false, "001234"},
        {"12345678", 6, false, "123456"},
        {"123456", 6, false, "123456"},
        {"12", 4, true, "1200"},
        {"", 3, false, "000"},
        {"1234", 0, false, ""},
        {"1234", -1, false, ""},
        {"工号7", 5, false, "00工号7"},
        {wide + "12", 2, false, wide + "1"}, // counted in characters, never split
        {wide, 3, false, "00" + wide},
    };
    // Lengths count characters: width 2 on the wide character and 12 keeps it whole plus one
    // digit, atRight puts zeros after the text, and width zero or less gives an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(DrawEngine::PadNumber(c.text, c.width, c.atRight), c.padded)
            << c.text.toStdString() << " to " << c.width;
}

TEST(DrawScreenTexts, EveryWinnerIsOnScreenBeforeThePause) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3", "P4"});
    r.db.addItem("main", 3, 3);
    r.refresh();
    int pauses = 0;
    // At each 1000 ms pause, after fixing a winner, the screen holds as many labels and repaints
    // as winners so far, showNow was the last logged call and the rolling name is the newest
    // winner's.
    r.seams.events.onSleep = [&](int ms) {
        if (ms != 1000)
            return;
        ++pauses;
        ASSERT_EQ(r.seams.screen.labels.size(), size_t(pauses));
        EXPECT_EQ(r.seams.screen.repaints, pauses);
        EXPECT_EQ(r.seams.log.last(), "showNow");
        EXPECT_TRUE(r.seams.screen.rollingName.endsWith(r.seams.screen.labels.back().name));
    };

    r.drawOnce();

    EXPECT_EQ(pauses, 3);
    // Each of the three winners spins iTime + 1 pauses of 10 ms; with iTime 5 that is 3 × 6 = 18.
    EXPECT_EQ(r.seams.events.sleeps(10), 3 * (r.settings.iTime + 1));
}

TEST(DrawScreenTexts, RandomIndexesAreDrawnFromThePoolList) {
    DrawRig r;
    // White list off, so every choice is from the pool.
    r.settings.IsBlank = false;
    r.addPeople({"P1", "P2", "P3"});
    r.db.addItem("main", 5, 2);
    r.refresh();
    // The view now holds a row that the list does not.
    r.addPeople({"P4"});
    // After this and the reopen below, the view's query holds P4 while the pool list was built
    // without it.
    r.journalPeople();
    r.engine.qEmpNoList.close();
    r.engine.qEmpNoList.open();

    r.drawOnce(5);

    // Three people, and two once the first winner has left the pool.
    const std::vector<int>& counts = r.seams.random.counts();
    ASSERT_FALSE(counts.empty());
    for (int count : counts)
        EXPECT_TRUE(count == 3 || count == 2) << count;
    EXPECT_EQ(counts.front(), 3);
    EXPECT_EQ(counts.back(), 2);
    EXPECT_EQ(winnersOf(r.db).size(), 2);
}

// ---- States and nested commands -------------------------------------------

TEST(DrawStates, NestedCommandsStopAndCutShortAsTheOperatorAsks) {
    using Script = std::function<void(DrawEngine&, ScriptedEventPump&)>;
    // winners is how many are fixed; commandsDuringPause is whether commands are usable at each
    // 1000 ms pause.
    struct Case {
        const char* what;
        Script script;
        int winners;
        bool commandsDuringPause;
    } cases[] = {
        {"stop, then start again while fixing",
         [](DrawEngine& e, ScriptedEventPump& p) {
             // A start after two rolling pauses acts as the stop.
             p.afterSleeps(50, 2, [&e] { e.ActStartExecute(); });
             // A start during the spins neither begins a new draw nor cuts it short: all three
             // winners are fixed.
             p.afterSleeps(10, 2, [&e] { e.ActStartExecute(); });
         },
         3, true},
        {"close while rolling",
         [](DrawEngine& e, ScriptedEventPump& p) {
             // Accepted while rolling; the draw still fixes its three places, with commands off in
             // the pauses.
             p.afterSleeps(50, 2, [&e] { EXPECT_TRUE(e.requestClose()); });
         },
         3, false},
        {"stop, close while fixing, then start",
         [](DrawEngine& e, ScriptedEventPump& p) {
             p.afterSleeps(50, 2, [&e] { e.ActStartExecute(); });
             // Closing while fixing leaves one winner, and the start after it begins no second
             // draw, as the single panel clear shows.
             p.afterSleeps(10, 2, [&e] { EXPECT_TRUE(e.requestClose()); });
             p.afterSleeps(10, 3, [&e] { e.ActStartExecute(); });
         },
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"P1", "P2", "P3", "P4", "P5", "P6"});
        r.db.addItem("main", 10, 3);
        r.refresh();
        std::vector<bool> commandsInPause;
        r.seams.events.onSleep = [&](int ms) {
            if (ms == 1000)
                commandsInPause.push_back(r.seams.screen.commandsEnabled);
        };
        c.script(r.engine, r.seams.events);

        r.engine.ActStartExecute();

        EXPECT_EQ(winnersOf(r.db).size(), c.winners);
        EXPECT_EQ(r.seams.screen.panelClears, 1); // no second draw began inside it
        // One entry per fixed winner, all with the same command state.
        EXPECT_EQ(commandsInPause, std::vector<bool>(size_t(c.winners), c.commandsDuringPause));
        EXPECT_TRUE(r.seams.sounds.urls.last().endsWith("/end.wav"));
        expectIdle(r);
        EXPECT_FALSE(r.engine.requestClose()); // idle: the exit question's turn
    }
}

TEST(DrawStates, StartDisablesTheCommandsAndStartsTheSound) {
    DrawRig r;
    r.addPeople({"P1"});
    r.db.addItem("main", 1, 1);
    r.refresh();
    r.seams.events.afterSleeps(50, 1, [&r] {
        // Inside the rolling the commands are off.
        EXPECT_FALSE(r.seams.screen.commandsEnabled);
        EXPECT_TRUE(r.engine.Rolling);
        // The nested start is the stop: commands come back and the stop is requested.
        r.engine.ActStartExecute();
        EXPECT_TRUE(r.seams.screen.commandsEnabled);
        EXPECT_TRUE(r.engine.StopRequested);
    });

    r.engine.ActStartExecute();

    const QString dir = r.db.dir();
    ASSERT_GE(r.seams.sounds.urls.size(), 3);
    EXPECT_EQ(r.seams.sounds.urls.first(), dir + "begin.wav");
    EXPECT_EQ(r.seams.sounds.urls.last(), dir + "end.wav");
    const int firstUrl = int(r.seams.log.indexOf("url begin.wav"));
    // The player is closed right before its URL is set to the start sound and hidden right after.
    EXPECT_EQ(r.seams.log.mid(firstUrl - 1, 3), (QStringList{"close", "url begin.wav", "hide"}));
}

// ---- Nothing to draw from --------------------------------------------------

TEST(DrawStates, StartWithAnEmptyPoolEndsAtOnceAndTheScreenStaysUsable) {
    DrawRig r;
    r.db.addItem("main", 3, 1);
    r.refresh();

    // With nobody in the pool the start ends at once.
    r.engine.ActStartExecute();

    EXPECT_EQ(r.messages(), QStringList{kEmptyPoolMessage});
    EXPECT_EQ(r.boxes->shown()[0].caption, "系统提示");
    EXPECT_EQ(r.boxes->shown()[0].icon, MessageBox::Icon::Information);
    // No sound was started.
    EXPECT_TRUE(r.seams.sounds.urls.isEmpty());
    expectIdle(r);

    // The same engine draws once people exist.
    r.addPeople({"P1"});
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(winnersOf(r.db), QStringList{"P1@A"});
}

TEST(DrawStates, NobodyLeftToWinEndsTheDrawCleanly) {
    // Two places to fill; the second finds nobody either way.
    struct Case {
        const char* what;
        bool whiteListEntry;
        QStringList winners;
    } cases[] = {
        {"nobody at all", false, {}},
        {"the white list still has someone", true, {"W1@X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"P1", "P2", "P3"});
        // P1, P2 and P3 are all kept out, so the pool is empty.
        const int old = r.db.addItem("old", 1, 1, 1, 1);
        const int main = r.db.addItem("main", 5, 2, 2);
        addBlackListed(r.db, "P1", "A");
        addWinner(r.db, "P2", "A", old);
        addWhiteListed(r.db, "P3", "p3", "A", old, true);
        if (c.whiteListEntry)
            addWhiteListed(r.db, "W1", "w1", "X", main);
        r.refresh();

        r.drawOnce();

        // With somebody left but fewer than the draw's places, asked first;
        // Enter goes on. With nobody, told at once.
        QStringList told{kNobodyLeftMessage};
        if (!c.winners.isEmpty())
            told.prepend(QStringLiteral("可以中奖的只有 1 人，少于剩余的 2 个名额，继续吗？"));
        EXPECT_EQ(r.messages(), told);
        EXPECT_EQ(winnersOf(r.db, main), c.winners);
        // ExcNum counts only the places actually filled.
        EXPECT_EQ(r.itemField(main, "ExcNum"), c.winners.size());
        expectIdle(r);
    }
}

TEST(DrawStates, PoolEmptiedByARefreshDuringTheDrawEndsIt) {
    DrawRig r;
    r.addPeople({"P1", "P2"});
    r.db.addItem("main", 3, 1);
    r.refresh();
    // After two rolling pauses the people table is emptied and the pool rebuilt.
    r.seams.events.afterSleeps(50, 2, [&r] {
        r.db.connection().execute("delete from EmpNo");
        r.refresh();
    });

    r.engine.ActStartExecute();

    EXPECT_EQ(r.messages(), QStringList{kEmptyPoolMessage});
    EXPECT_TRUE(winnersOf(r.db).isEmpty());
    expectIdle(r);
}

TEST(DrawStates, PoolRebuiltInsideItsOwnRebuildIsListedOnce) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3", "P4", "P5"});
    // Opens the views so the rebuild below has rows to read.
    r.engine.reopenViews();
    // At the second event-pump call, inside the rebuild, a refresh rebuilds the pool again.
    r.seams.events.atCall(2, [&r] { r.refresh(); });

    r.engine.rebuildPool();

    // Each row's key once, not doubled by the nested rebuild.
    EXPECT_EQ(r.engine.PoolKeys, (std::vector<int>{1, 2, 3, 4, 5}));
}

} // namespace
