// What the hall sees of a person with privacy kept: never the whole name or
// number, always enough for colleagues to know who won.
#include "layout/NameMask.h"

#include <gtest/gtest.h>

using namespace tombolix;

namespace {

TEST(NameMask, Names) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"李", "*"},
        {"李娜", "李*"},
        {"张小三", "张*三"},
        {"王建国强", "王*强"},
        {"欧阳小娜", "欧阳*娜"},
        {"欧阳娜", "欧*娜"},
        {"司马相如然", "司马*然"},
        {"阿卜杜热西提", "阿*提"},
        {" 张小三 ", "张*三"},
        // Spaced to line up with three-character names: still one name.
        {"王 五", "王*"},
        {"王　五", "王*"},
        {"王  小五", "王*五"},
        {"Anna Li", "A* L*"},
        {"Mary-Jane", "M*e"},
        {"𠀋小明", "𠀋*明"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskedName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
}

TEST(NameMask, Numbers) {
    const struct {
        const char* number;
        const char* shown;
    } cases[] = {
        {"7", "*"},
        {"12", "1*"},
        {"123", "1*3"},
        {"1234", "1**4"},
        {"12345", "1***5"},
        {"100017", "10**17"},
        {"1234567", "12***67"},
        {"123456789", "123***789"},
        {"138001380000", "1380****0000"},
        {" 100017", "10**17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskedNumber(QString::fromUtf8(c.number)), QString::fromUtf8(c.shown))
            << c.number;
}

} // namespace
