// What the draw's owner tells its views: every command a view may give, as
// a scripted sequence, with what an observer is told, in order; eventChanged
// each time with the change already in the file, so that a view reading the
// file then (the console) is never an entry behind the draw screen.
#include "engine/DrawController.h"
#include "support/DrawRig.h"
#include "support/DrawRows.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Writes down what the controller tells, as short lines; the rolling texts
// are left out, being many and random.
struct Observer {
    // Connects one lambda per signal, each appending a short line to told, so told keeps the
    // signals in the order they were emitted and can be compared against an expected script.
    Observer(DrawController& draw, TestDatabase& db) {
        QObject::connect(&draw, &DrawController::phaseChanged, [this](DrawPhase phase) {
            // Indexed by int(phase), so the three names stand for the enumerator values 0, 1 and 2
            // in that order.
            const char* names[] = {"idle", "rolling", "fixing"};
            told << QStringLiteral("phase %1").arg(QLatin1String(names[int(phase)]));
        });
        QObject::connect(&draw, &DrawController::winnerPanelCleared,
                         [this] { told << QStringLiteral("cleared"); });
        QObject::connect(&draw, &DrawController::winnerAdded, [this](const DrawnWinner& w) {
            // The four-string arg fills %1 to %4 in one pass and the next two calls fill %5 and %6
            // with index and perDraw, giving for the first of three places a line like winner P04
            // 一等奖 of 一等奖奖品, A 1/3.
            told << QStringLiteral("winner %1 %2 of %3, %4 %5/%6")
                        .arg(w.number, w.itemName, w.prize, w.company)
                        .arg(w.index)
                        .arg(w.perDraw);
        });
        QObject::connect(&draw, &DrawController::winnerShown,
                         [this](const DrawnWinner& w) { told << "shown " + w.number; });
        QObject::connect(&draw, &DrawController::winnerMarkedAbsent,
                         [this](int index) { told << QStringLiteral("absent %1").arg(index); });
        QObject::connect(&draw, &DrawController::itemChanged, [this](const DrawSnapshot& s) {
            // The re-draw suffix appears only while places wait for a re-draw that has not
            // started; once it runs the line reads as the plain item again, which is why the
            // re-draw step expects both forms in turn.
            const QString round = s.redraw.pending() && !s.redraw.running
                                      ? QStringLiteral(" redraw %1").arg(s.redraw.places)
                                      : QString();
            const QString item = QStringLiteral("item %1 %2/%3%4")
                                     .arg(s.itemName)
                                     .arg(s.drawn)
                                     .arg(s.total)
                                     .arg(round);
            // The same item again (each place's status line) is told once.
            if (told.isEmpty() || told.last() != item)
                told << item;
        });
        // Counts AwardList rows at the moment of the signal, so the number shows the change was
        // already written when eventChanged fired: 3 after the third winner, 2 after marking one
        // absent.
        QObject::connect(&draw, &DrawController::eventChanged, [this, &db] {
            told << QStringLiteral("event %1").arg(scalar(db, "select count(*) from AwardList"));
        });
        QObject::connect(&draw, &DrawController::drawNoticeOpened,
                         [this](const QString& text) { told << "notice " + text; });
    }
    // Lines in emission order; the table-driven test clears it before each step.
    QStringList told;
};

struct ControllerRig {
    ControllerRig() {
        r.addPeople({"P01", "P02", "P03", "P04", "P05", "P06"});
        r.db.addItem("一等奖", 3, 3, 1);
        r.db.addItem("二等奖", 2, 2, 2);
        EXPECT_TRUE(draw.openEvent());
        // Assigned after openEvent, so the rig's settings are the ones the draws use; IsBlank
        // false then keeps winners to the pool alone, so the script rests only on the rig's random
        // source.
        draw.settings() = r.settings;
        draw.settings().IsBlank = false;
    }
    // A draw: the stop comes nested, as Enter does, once names have rolled.
    void drawOnce() {
        // Counts from the 50 ms pauses already taken, so each call's nested start lands two
        // rolling pauses into its own draw even after earlier draws; with 40 such pauses so far it
        // fires at the 42nd.
        r.seams.events.afterSleeps(50, r.seams.events.sleeps(50) + 2, [this] { draw.start(); });
        // The outer start runs the whole draw and returns only once it is idle again, the nested
        // start acting as the stop.
        draw.start();
    }
    DrawRig r;
    // Declared after r so the rig's seams already exist when the controller is built from them.
    DrawController draw{r.seams.events, r.seams.random, r.seams.sounds};
};

TEST(DrawController, TellsEachCommandsSequenceInOrder) {
    ControllerRig c;
    Observer seen(c.draw, c.r.db);
    const struct {
        const char* what;
        std::function<void()> command;
        QStringList told;
    } steps[] = {
        {"a reload", [&] { c.draw.reload(); }, {"item 一等奖 0/3", "event 0"}},
        {"a draw of three: each winner recorded, then shown, then the end",
         [&] { c.drawOnce(); },
         {"cleared", "phase rolling", "phase fixing", "item 一等奖 0/3",
          "winner P04 一等奖 of 一等奖奖品, A 1/3", "shown P04", "event 1", "item 一等奖 1/3",
          "winner P03 一等奖 of 一等奖奖品, A 2/3", "shown P03", "event 2", "item 一等奖 2/3",
          "winner P05 一等奖 of 一等奖奖品, A 3/3", "shown P05", "event 3", "item 二等奖 0/2",
          "phase idle", "event 3"}},
        {"an absence: the place waits for the next start",
         [&] { ASSERT_TRUE(c.draw.markAbsent(1)); },
         {"absent 1", "item 二等奖 0/2 redraw 1", "event 2"}},
        {"the items changed in a dialog",
         [&] { c.draw.reloadItem(); },
         {"item 二等奖 0/2 redraw 1", "event 2"}},
        {"the re-draw of the one place, then back to the item",
         [&] { c.drawOnce(); },
         {"item 一等奖 2/3 redraw 1", "item 一等奖 2/3", "cleared", "phase rolling", "phase fixing",
          "item 一等奖 2/3", "winner P01 一等奖 of 一等奖奖品, A 1/1", "shown P01", "event 3",
          "item 二等奖 0/2", "phase idle", "event 3"}},
        {"F9 chose an item with no place left: the first open one is drawn",
         [&] { c.draw.chooseItem(1); },
         {"item 二等奖 0/2", "event 3"}},
        {"a record that fails: nobody is shown as a winner",
         [&] {
             c.draw.chooseItem(2);
             // Every insert into AwardList aborts, so recording the winner fails; the expected
             // lines hold no winner or shown line and the event count stays at 3.
             c.r.db.connection().executeScript("create trigger fail before insert on AwardList "
                                               "begin select raise(abort, 'disk full'); end");
             c.drawOnce();
             // Dropped so the database can record winners again once the step ends.
             c.r.db.connection().executeScript("drop trigger fail");
         },
         {"item 二等奖 0/2", "event 3", "cleared", "phase rolling", "phase fixing",
          "item 二等奖 0/2", "phase idle", "event 3"}},
    };
    // Each step starts from an empty told, so its expected lines hold only what that command
    // caused; SCOPED_TRACE names the failing step.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        seen.told.clear();
        step.command();
        // Joined into one string so a mismatch prints both whole sequences side by side.
        EXPECT_EQ(seen.told.join(" | ").toStdString(), step.told.join(" | ").toStdString());
    }
}

TEST(DrawController, EveryObserverSeesTheSameSequence) {
    ControllerRig c;
    // Two observers on one controller, standing for the draw screen and the console.
    Observer screen(c.draw, c.r.db), console(c.draw, c.r.db);
    c.draw.reload();
    c.drawOnce();
    ASSERT_TRUE(c.draw.markAbsent(0));
    c.drawOnce();
    // Keeps two equal but near-empty sequences from passing the comparison.
    EXPECT_GT(screen.told.size(), 20);
    EXPECT_EQ(screen.told.join(" | ").toStdString(), console.told.join(" | ").toStdString());
}

// What the snapshot says between commands: the item, its places, the
// re-draw waiting, the draw's winners, and whether one may be marked absent.
TEST(DrawController, TheSnapshotFollowsTheDraw) {
    ControllerRig c;
    c.draw.reload();
    DrawSnapshot s = c.draw.snapshot();
    EXPECT_EQ(s.itemName, "一等奖");
    EXPECT_EQ(s.left(), 3);
    // All six people are in the pool before any draw.
    EXPECT_EQ(s.poolSize, 6);
    // Nothing has been drawn yet, so there is no winner to mark absent.
    EXPECT_FALSE(s.mayMarkAbsent);
    c.drawOnce();
    s = c.draw.snapshot();
    EXPECT_EQ(s.phase, DrawPhase::Idle);
    // The first item filled its three places, so the next by order is current.
    EXPECT_EQ(s.itemName, "二等奖");
    ASSERT_EQ(s.winners.size(), 3u);
    EXPECT_EQ(s.winners[0].itemName, "一等奖");
    EXPECT_TRUE(s.mayMarkAbsent);
    // Six less the three winners.
    EXPECT_EQ(s.poolSize, 3);
    ASSERT_TRUE(c.draw.markAbsent(2));
    s = c.draw.snapshot();
    EXPECT_TRUE(s.winners[2].absent);
    // The absent winner's place comes back, so the next draw is of that winner's item.
    EXPECT_EQ(s.nextItem(), s.winners[2].item);
    EXPECT_EQ(c.draw.mayWinCount(s.nextItem()), 3); // the absent one is black-listed
}

} // namespace
