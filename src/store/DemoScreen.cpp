#include "store/DemoScreen.h"

#include "platform/ProfileFile.h"

namespace tombolix {

namespace {
struct TextKey {
    const char* key;
    const char* value;
};
struct NumberKey {
    const char* key;
    int value;
};

constexpr int rgb(int red, int green, int blue) {
    return blue * 65536 + green * 256 + red;
}

// Fixed pixels: everything fits 1280x720, the elements a refresh centres
// stand centred on any screen, and the button bar, asked for below any
// screen, stands 30 pixels above its bottom edge.
const TextKey kTexts[] = {
    {"ATltle", "新春年会 幸运大抽奖"}, {"titleFontName", "微软雅黑"}, {"AdFontName", "微软雅黑"},
    {"AdFontName2", "微软雅黑"},       {"gdFontName", "微软雅黑"},    {"AdFontName1", "微软雅黑"},
};
const NumberKey kNumbers[] = {
    {"titleTop", 14},
    {"titleFontColor", rgb(255, 214, 102)},
    {"titleFontSize", 36},
    {"adTop", 84},
    {"AdFontColor", rgb(255, 236, 179)},
    {"AdFontSize", 20},
    // Four names of 34 points to a row, across the middle of a 1280 screen
    // between the lanterns of the default background.
    {"ShowX", 300},
    {"ShowY", 134},
    {"ShowW", 680},
    {"ShowH", 270},
    {"ShowR", 4},
    {"showNo", 0},
    {"ShowDept", 0},
    {"AdFontColor2", rgb(255, 221, 0)},
    {"AdFontSize2", 34},
    {"NumberTop", 410},
    {"gdFontColor", rgb(255, 255, 255)},
    {"gdFontSize", 60},
    {"gdNumer", 6},
    {"gdTop", 524},
    {"AdFontColor1", rgb(255, 240, 160)},
    {"AdFontSize1", 26},
    {"buttonTop", 10000},
    // The winner's photo and the prize's picture beside the panel, right and
    // left, between the status line and the rolling number: they cover no
    // name.
    {"PhotoX", 1025},
    {"PhotoY", 134},
    {"PhotoW", 210},
    {"PhotoH", 270},
    {"PrizeX", 30},
    {"PrizeY", 134},
    {"PrizeW", 240},
    {"PrizeH", 240},
    // The screen these pixels were made for: on any other size the whole
    // layout is scaled by one factor.
    {"LayoutWidth", 1280},
    {"LayoutHeight", 720},
};
} // namespace

void writeDemoScreen(const QString& path) {
    const QString section = QStringLiteral("config");
    ProfileFile file(path);
    file.load();
    for (const TextKey& k : kTexts)
        file.writeString(section, QLatin1String(k.key), QString::fromUtf8(k.value));
    for (const NumberKey& k : kNumbers)
        file.writeInteger(section, QLatin1String(k.key), k.value);
    file.save();
}

} // namespace tombolix
