// Which screen the draw screen takes, how a layout scales to a screen of
// another size, and how an element stays on the screen.
#include "layout/ScreenFit.h"

#include <gtest/gtest.h>

using namespace tombolix::layout;

TEST(ScreenChoice, ProjectorUnlessTheOperatorNamesAnother) {
    const QList<ScreenInfo> laptopFirst = {{"eDP-1", true}, {"HDMI-1", false}};
    const QList<ScreenInfo> projectorFirst = {{"HDMI-1", false}, {"eDP-1", true}};
    const struct {
        QList<ScreenInfo> screens;
        QStringList wanted;
        int chosen;
    } cases[] = {
        {{}, {}, -1},
        {{{"eDP-1", true}}, {}, 0},
        {{{"eDP-1", true}}, {"HDMI-1"}, 0}, // named screen gone: the one left
        {laptopFirst, {}, 1},
        {projectorFirst, {}, 0},
        {laptopFirst, {"", "edp-1"}, 0},   // by name, letter case aside
        {laptopFirst, {"1"}, 0},           // by number from 1
        {laptopFirst, {"3", " 2 "}, 1},    // a number past the screens is passed over
        {laptopFirst, {"HDMI-1", "1"}, 1}, // the first that names a screen wins
        {{{"A", false}, {"B", false}}, {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseScreen(c.screens, c.wanted), c.chosen) << c.wanted.join(',').toStdString();
}

TEST(LayoutScale, OneFactorThatLetsTheWholeLayoutFit) {
    const Scale same({1920, 1080}, {1920, 1080});
    EXPECT_EQ(same.factor(), 1.0);
    EXPECT_EQ(same.toScreen(QRect(-5, 700, 489, 313)), QRect(-5, 700, 489, 313));

    const Scale smaller({1920, 1080}, {1280, 720});
    EXPECT_DOUBLE_EQ(smaller.factor(), 2.0 / 3.0);
    EXPECT_EQ(smaller.toScreen(QRect(100, 600, 489, 313)), QRect(67, 400, 326, 209));
    EXPECT_DOUBLE_EQ(smaller.points(60), 40.0);
    // A 4:3 screen: the width decides, so nothing leaves the screen sideways.
    EXPECT_DOUBLE_EQ(Scale({1920, 1080}, {1024, 768}).factor(), 1024.0 / 1920.0);
    // No recorded size: the screen's own.
    EXPECT_EQ(Scale({0, 0}, {1280, 720}).factor(), 1.0);
    EXPECT_EQ(Scale({1920, -1}, {1280, 720}).factor(), 1.0);
    // Values no screen could show do not overflow.
    EXPECT_EQ(Scale({100, 100}, {1000, 1000}).toScreen(2000000000), 2147483647);
}

TEST(LayoutScale, BackToTheLayoutKeepsTheSettingThatGaveThePixel) {
    const Scale smaller({1920, 1080}, {1280, 720});
    // 700 and 701 both fall on 467: the panel shows the setting it came from.
    EXPECT_EQ(smaller.toScreen(700), 467);
    EXPECT_EQ(smaller.toScreen(701), 467);
    EXPECT_EQ(smaller.toLayout(467, 701), 701);
    EXPECT_EQ(smaller.toLayout(466, 10), 699); // else rounded back: 466 * 1.5
    EXPECT_EQ(smaller.toLayout(QRect(66, 400, 326, 208)), QRect(99, 600, 489, 312));
}

TEST(KeptOnScreen, HandEditedValuesStayVisibleSaneOnesUnchanged) {
    EXPECT_EQ(topOnScreen(451, 50, 1080), 451);
    EXPECT_EQ(topOnScreen(-400, 50, 1080), 0);
    EXPECT_EQ(topOnScreen(99999, 50, 1080), 1030);
    EXPECT_EQ(topOnScreen(300, 2000, 1080), 0);

    const QSize screen(1280, 720);
    EXPECT_EQ(rectOnScreen({56, 56, 489, 313}, screen), QRect(56, 56, 489, 313));
    EXPECT_EQ(rectOnScreen({100, 100, -50, -3}, screen), QRect(100, 100, 24, 24));
    EXPECT_EQ(rectOnScreen({-3000, 5000, 100, 100}, screen), QRect(0, 620, 100, 100));
    EXPECT_EQ(rectOnScreen({10, 10, 9000, 9000}, screen), QRect(0, 0, 1280, 720));

    EXPECT_EQ(visiblePoints(25, 1080), 25);
    EXPECT_EQ(visiblePoints(-7, 1080), kSmallestPoints);
    EXPECT_EQ(visiblePoints(0, 720), kSmallestPoints);
    EXPECT_EQ(visiblePoints(5000, 720), 135);
    EXPECT_EQ(pointsToFit(60, 1000, 1280), 60);
    EXPECT_DOUBLE_EQ(pointsToFit(100, 2560, 1280), 47.5);
    EXPECT_EQ(pointsToFit(10, 99999, 1280), kSmallestPoints);
    EXPECT_EQ(visiblePoints(5000, 0), 5000); // no screen yet: no upper bound
}

// Elements moved onto the screen from far off it (titleTop=99999,
// NumberTop=-5000, buttonTop=-999) are kept from covering each other's
// centres where the screen has room; elements where their settings put them
// stay there, even where they overlap.
TEST(KeptOnScreen, ElementsMovedOntoTheScreenKeepEachOthersCentresFree) {
    const QRect title(0, 0, 1920, 60);
    const QRect number(700, 0, 520, 120);
    const QRect status(600, 84, 720, 40);
    const QRect bar(660, 0, 600, 80);
    const struct {
        const char* what;
        QList<Placed> elements;
        int screenHeight;
        QList<int> tops; // empty: any tops that leave every centre free
    } cases[] = {
        {"none moved, overlapping as set",
         {{title, false}, {status.translated(0, -70), false}},
         1080,
         {0, 14}},
        {"far off both ways",
         {{title.translated(0, 1020), true}, {number, true}, {status, false}, {bar, true}},
         1080,
         {}},
        {"moved onto another at the bottom",
         {{bar.translated(0, 1000), false}, {title.translated(0, 1020), true}},
         1080,
         {1000, 970}},
        {"no room: left where clamping put it",
         {{QRect(0, 0, 100, 100), false}, {QRect(0, 0, 100, 100), true}},
         100,
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> tops = topsApart(c.elements, c.screenHeight);
        ASSERT_EQ(tops.size(), c.elements.size());
        if (!c.tops.isEmpty()) {
            EXPECT_EQ(tops, c.tops);
            continue;
        }
        for (qsizetype i = 0; i < tops.size(); ++i) {
            const QRect a = c.elements[i].rect.translated(0, tops[i] - c.elements[i].rect.top());
            EXPECT_GE(a.top(), 0);
            EXPECT_LE(a.bottom(), c.screenHeight - 1);
            for (qsizetype j = 0; j < i; ++j) {
                const QRect b =
                    c.elements[j].rect.translated(0, tops[j] - c.elements[j].rect.top());
                EXPECT_FALSE(a.contains(b.center()) || b.contains(a.center())) << i << " " << j;
            }
        }
    }
}
