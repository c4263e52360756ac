// How a draw's winners share the winner panel and what each label says.
#include "layout/WinnerPanelLayout.h"

#include <gtest/gtest.h>

using namespace tombolix;

namespace {

// Panel sizes by numbers of names: every name has a cell on some page, at
// 3.5% of the screen's height or more (unless the settings' font is smaller
// or the panel cannot hold one name so large), the page mark never larger
// than the names, and a lone name in the middle of the panel.
TEST(WinnerPanel, ColumnsGlyphsAndPagesFollowTheNumberOfNames) {
    struct Case {
        const char* what;
        int panelWidth, panelHeight, winners, lines;
        double ems;
        int preferredColumns, fontPixels, screenHeight;
        int columns, pages, glyph; // 0: not fixed (pages: more than one)
        bool roomy;                // the panel holds a name at the least glyph
    } cases[] = {
        {"a few names keep the set columns and font", 1200, 500, 5, 2, 4, 4, 56, 1080, 4, 1, 56,
         true},
        {"the grand prize alone", 1800, 800, 1, 1, 3, 4, 56, 1080, 1, 1, 56, true},
        {"10 names", 1800, 800, 10, 2, 4, 4, 56, 1080, 0, 1, 56, true},
        {"50 names shrink the font but stay on one page", 1800, 800, 50, 1, 4, 4, 56, 1080, 0, 1, 0,
         true},
        {"100 names", 1800, 800, 100, 1, 4, 4, 56, 1080, 0, 1, 0, true},
        {"200 names of two lines page at 1080", 1800, 800, 200, 2, 4, 4, 56, 1080, 0, 0, 0, true},
        {"200 names of one line page at 1080", 1800, 800, 200, 1, 4, 4, 56, 1080, 0, 2, 0, true},
        {"500 names page", 1800, 800, 500, 2, 4, 4, 56, 1080, 0, 0, 0, true},
        {"200 names at 720", 1200, 500, 200, 2, 4, 4, 37, 720, 0, 0, 0, true},
        {"a long name widens the cells", 1200, 500, 10, 1, 12, 4, 56, 1080, 0, 1, 0, true},
        {"a font set smaller than the floor is kept", 1200, 500, 5, 1, 4, 4, 10, 1080, 4, 1, 10,
         true},
        {"a panel too small for two names", 200, 100, 2, 1, 3, 4, 56, 1080, 1, 2, 0, false},
        {"a panel too small for one label still has one page per name", 30, 20, 3, 3, 4, 4, 37,
         1080, 1, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WinnerPanelPlan p =
            planWinnerPanel(c.panelWidth, c.panelHeight, c.winners, c.lines, c.ems,
                            c.preferredColumns, c.fontPixels, c.screenHeight);
        const int least = std::min(c.fontPixels, leastGlyphPixels(c.screenHeight));
        if (c.columns) {
            EXPECT_EQ(p.columns, c.columns);
        }
        if (c.pages) {
            EXPECT_EQ(p.pages, c.pages);
        } else {
            EXPECT_GT(p.pages, 1);
        }
        if (c.glyph) {
            EXPECT_EQ(p.glyphPixels, c.glyph);
        }
        if (c.roomy) {
            EXPECT_GE(p.glyphPixels, least);
        }
        EXPECT_LE(p.glyphPixels, c.fontPixels);
        // Every name has a cell, each page holds its share, and every cell
        // of a page lies inside the panel above the page caption.
        EXPECT_GE(p.perPage * p.pages, c.winners);
        EXPECT_LE(p.perPage, p.columns * p.rows);
        EXPECT_EQ(p.captionHeight > 0, p.pages > 1);
        EXPECT_EQ(p.captionPixels > 0, p.pages > 1);
        EXPECT_LE(p.captionPixels, p.glyphPixels);
        EXPECT_LE(p.captionHeight, c.panelHeight);
        const int last = p.perPage - 1;
        EXPECT_LE(p.cellLeft(p.columns - 1) + p.cellWidth, c.panelWidth);
        EXPECT_LE(p.cellTop(last) + p.cellHeight, c.panelHeight - p.captionHeight);
        if (c.roomy) {
            // The glyph fits the cell: lines in height, the widest in width.
            EXPECT_GE(p.cellHeight, int(p.glyphPixels * 1.35 * c.lines));
            EXPECT_GE(p.cellWidth, int(p.glyphPixels * 1.08 * c.ems));
        }
        if (c.winners == 1) {
            EXPECT_NEAR(p.cellLeft(0) + p.cellWidth / 2.0, c.panelWidth / 2.0, 1);
            EXPECT_NEAR(p.cellTop(0) + p.cellHeight / 2.0, c.panelHeight / 2.0, 1);
        }
        EXPECT_EQ(p.pageOf(c.winners - 1), p.pages - 1);
    }
}

TEST(WinnerPanel, LeastGlyphAndWidths) {
    EXPECT_EQ(leastGlyphPixels(1080), 38); // 37.8 rounded up
    EXPECT_EQ(leastGlyphPixels(720), 26);
    EXPECT_EQ(leastGlyphPixels(0), 0);
    EXPECT_DOUBLE_EQ(textEms("张三丰"), 3.0);
    EXPECT_DOUBLE_EQ(textEms("(0042)"), 3.6);
}

TEST(WinnerPanel, DepartmentLineComesBeforeNumberLine) {
    struct Case {
        bool department, number;
        QStringList lines;
    } cases[] = {
        {true, true, {"张三", "(生产部)", "(0042)"}},
        {false, false, {"张三"}},
        {true, false, {"张三", "(生产部)"}},
        {false, true, {"张三", "(0042)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winnerLabelLines("0042", "张三", "生产部", c.department, c.number), c.lines);
}

} // namespace
