// What the draw's controller tells those who show the event: eventChanged
// after every change it makes or is told of, each time with the change
// already in the file, so that a window reading the file then (the console)
// is never an entry behind the draw screen.
#include "engine/DrawController.h"
#include "support/DrawRig.h"
#include "support/DrawRows.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

TEST(DrawController, TellsOfEveryChangeOnceItIsInTheFile) {
    DrawRig r;
    r.settings.IsBlank = false;
    r.addPeople({"P01", "P02", "P03", "P04", "P05", "P06"});
    r.db.addItem("一等奖", 3, 3, 1);
    r.db.addItem("二等奖", 3, 3, 2);
    DrawController draw(r.db.connection(), r.settings, r.seams.events, r.seams.random,
                        r.seams.sounds);
    // At each signal: the winners on record, and the winners and absences
    // in the journal.
    QStringList told;
    QObject::connect(&draw, &DrawController::eventChanged, [&] {
        told << QStringLiteral("%1/%2/%3")
                    .arg(scalar(r.db, "select count(*) from AwardList"))
                    .arg(scalar(r.db, "select count(*) from Journal where Kind = 'winner'"))
                    .arg(scalar(r.db, "select count(*) from Journal where Kind = 'absent'"));
    });
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList told;
    } steps[] = {
        {"a reload", [&] { draw.reload(); }, {"0/0/0"}},
        {"a draw of three: each winner, then its end",
         [&] {
             r.seams.events.afterSleeps(50, r.seams.events.sleeps(50) + 2, [&] { draw.start(); });
             draw.start();
         },
         {"1/1/0", "2/2/0", "3/3/0", "3/3/0"}},
        {"an absence", [&] { ASSERT_TRUE(draw.markAbsent(1)); }, {"2/3/1"}},
        {"an absence no longer possible", [&] { EXPECT_FALSE(draw.markAbsent(1)); }, {"2/3/1"}},
        {"the items changed in a dialog", [&] { draw.reloadItem(); }, {"2/3/1"}},
        {"the re-draw of the one place",
         [&] {
             r.seams.events.afterSleeps(50, r.seams.events.sleeps(50) + 2, [&] { draw.start(); });
             draw.start();
         },
         {"3/4/1", "3/4/1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        told.clear();
        step.change();
        EXPECT_EQ(told, step.told);
    }
}

} // namespace
