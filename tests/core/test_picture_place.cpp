// Where the draw screen's photo and prize picture stand: clear of the winner
// panel's names and the status line on every screen.
#include "layout/PicturePlace.h"

#include <gtest/gtest.h>

using namespace tombolix::layout;

namespace {

// The demo's layout on 1280x720: the panel, the status line's whole height
// across the screen and the rolling number's.
const QRect kPanel(300, 134, 680, 270);
const QRect kStatus(0, 84, 1280, 30);
const QRect kNumber(0, 410, 1280, 105);

QRect times(const QRect& r, double f) {
    return {int(r.x() * f), int(r.y() * f), int(r.width() * f), int(r.height() * f)};
}

} // namespace

TEST(PicturePlace, ClearOfTheNamesAndTheStatusLineAtEverySize) {
    const struct {
        const char* what;
        QRect wanted;
        QSize screen;
        QList<QRect> keepClear;
        QList<QRect> avoid;
        QRect placed;
    } cases[] = {
        {"the demo's own place stays",
         {1025, 134, 210, 270},
         {1280, 720},
         {kPanel, kStatus},
         {kNumber},
         {1025, 134, 210, 270}},
        // The rehearsal's: over the panel's third column and the status line.
        // Nearest clear place: right of the panel, below the status line.
        {"over the panel moves beside it",
         {760, 100, 210, 270},
         {1280, 720},
         {kPanel, kStatus},
         {kNumber},
         {980, 114, 210, 270}},
        {"the same on a screen 1.5 times as large",
         times({760, 100, 210, 270}, 1.5),
         {1920, 1080},
         {times(kPanel, 1.5), times(kStatus, 1.5)},
         {times(kNumber, 1.5)},
         times({980, 114, 210, 270}, 1.5)},
        {"off the screen comes back on it",
         {2000, -50, 210, 270},
         {1280, 720},
         {},
         {},
         {1070, 0, 210, 270}},
        // 190 pixels left below the panel and the status line: 70% of it.
        {"too large for what is left shrinks",
         {760, 100, 210, 270},
         {1280, 720},
         {{0, 0, 1280, 500}, {0, 500, 1280, 30}},
         {},
         {791, 530, 147, 189}},
        // Smaller and clear of the number rather than whole over it.
        {"shrinks before it covers another text",
         {760, 100, 210, 270},
         {1280, 720},
         {{0, 0, 1280, 300}},
         {{0, 300, 1280, 200}},
         {781, 500, 168, 216}},
        // No room clear of the number even at half its size: the number
        // gives way, the names never.
        {"another text gives way where nothing else is left",
         {760, 100, 210, 270},
         {1280, 720},
         {{0, 0, 1280, 400}, {0, 400, 1280, 30}},
         {{0, 430, 1280, 290}},
         {760, 430, 210, 270}},
        {"a panel over the whole screen leaves no room",
         {760, 100, 210, 270},
         {1280, 720},
         {{0, 0, 1280, 720}},
         {},
         {}},
        {"empty rectangles are no obstacle",
         {760, 100, 210, 270},
         {1280, 720},
         {QRect()},
         {QRect()},
         {760, 100, 210, 270}},
    };
    for (const auto& c : cases) {
        const QRect placed = placeClear(c.wanted, c.screen, c.keepClear, c.avoid);
        EXPECT_EQ(placed, c.placed) << c.what;
        for (const QRect& name : c.keepClear)
            EXPECT_FALSE(placed.intersects(name)) << c.what;
        if (!placed.isEmpty()) {
            EXPECT_TRUE(QRect(QPoint(), c.screen).contains(placed)) << c.what;
        }
    }
}
