// The settings file a first build puts beside the demo event.
#include "platform/ProgramDir.h"
#include "platform/TextCodec.h"
#include "store/DemoScreen.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tombolix;

namespace {

// Pixels of a font size in points on a 96-dpi screen, and of a line of it.
int glyph(int points) {
    return points * 96 / 72;
}
int line(int points) {
    return glyph(points) * 14 / 10;
}

struct ProgramDirHere {
    ProgramDirHere() { ProgramDir::setOverride(dir.path()); }
    ~ProgramDirHere() { ProgramDir::setOverride(QString()); }
    QTemporaryDir dir;
};

TEST(DemoScreen, LaysTheDemoOutOnA1280By720Screen) {
    ProgramDirHere here;
    const QDir dir(here.dir.path());
    writeDemoScreen(dir.filePath("config.ini"));
    Settings s;
    ReadSettings(s);
    QFile file(dir.filePath("config.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(TextCodec::encode("ATltle=新春年会 幸运大抽奖\r\n")));
    // Keys that are no layout keep their defaults.
    EXPECT_EQ(s.PassWord, "947");
    EXPECT_EQ(s.backImage, ProgramDir::file("backgroup.jpg"));
    EXPECT_EQ(s.iTime, 5);

    // Top to bottom without overlap, all above the button bar of a 720-pixel
    // screen, which stands at the bottom edge of any screen.
    EXPECT_LE(s.titleTop + line(s.titleFontSize), s.adTop);
    EXPECT_LE(s.adTop + line(s.AdFontSize), s.ShowY);
    EXPECT_LE(s.ShowY + s.ShowH, s.NumberTop);
    EXPECT_LE(s.NumberTop + line(s.gdFontSize), s.gdTop);
    EXPECT_LE(s.gdTop + line(s.AdFontSize1), 720 - 30 - 65);
    EXPECT_GE(s.buttonTop, 4320);
    EXPECT_EQ(2 * s.ShowX + s.ShowW, 1280); // centred on the smallest screen

    // The photo and the prize's picture on the screen, beside the panel and
    // between the status line and the rolling number, apart from each other.
    const QRect screen(0, 0, 1280, 720);
    const QRect panel(s.ShowX, s.ShowY, s.ShowW, s.ShowH);
    for (const QRect picture : {QRect(s.PhotoX, s.PhotoY, s.PhotoW, s.PhotoH),
                                QRect(s.PrizeX, s.PrizeY, s.PrizeW, s.PrizeH)}) {
        EXPECT_TRUE(screen.contains(picture));
        EXPECT_FALSE(picture.intersects(panel));
        EXPECT_GE(picture.top(), s.adTop + line(s.AdFontSize));
        EXPECT_LE(picture.bottom(), s.NumberTop);
    }
    EXPECT_FALSE(QRect(s.PhotoX, s.PhotoY, s.PhotoW, s.PhotoH)
                     .intersects(QRect(s.PrizeX, s.PrizeY, s.PrizeW, s.PrizeH)));

    // The demo's largest draw, ten winners, in rows of ShowR: each label holds
    // a three-character name in all of its lines.
    const int rows = (10 + s.ShowR - 1) / s.ShowR;
    const int lines = 1 + int(s.ShowNO) + int(s.ShowDept);
    EXPECT_GE(s.ShowW / s.ShowR - 10, 3 * glyph(s.AdFontSize2));
    EXPECT_GE(s.ShowH / rows - 10, lines * line(s.AdFontSize2));
    EXPECT_GE(glyph(s.AdFontSize2), 720 / 20); // a twentieth of the screen's height
}

} // namespace
