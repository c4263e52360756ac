// How a draw's winners share the winner panel and what each label says.
#include "engine/WinnerPanelLayout.h"

#include <gtest/gtest.h>

using namespace tombolix;

namespace {

TEST(WinnerPanel, ColumnsGlyphsAndPagesFollowTheNumberOfNames) {
    struct Case {
        const char* what;
        int panelWidth, panelHeight, winners, lines;
        double ems;
        int preferredColumns, fontPixels, screenHeight;
        int columns, pages, glyph; // glyph 0: at least the least glyph, below the font
    } cases[] = {
        {"a few names keep the set columns and font", 1200, 500, 5, 2, 4, 4, 37, 1080, 4, 1, 37},
        {"one name alone", 1200, 500, 1, 1, 3, 4, 37, 1080, 1, 1, 37},
        {"50 names shrink the font but stay on one page", 1800, 800, 50, 1, 4, 4, 37, 1080, 0, 1,
         0},
        {"100 names", 1800, 800, 100, 1, 4, 4, 37, 1080, 0, 1, 0},
        {"200 names page at 1080", 1800, 800, 200, 2, 4, 4, 37, 1080, 0, 2, 0},
        {"450 names page", 1800, 800, 450, 2, 4, 4, 37, 1080, 0, 0, 0},
        {"200 names at 720", 1200, 500, 200, 2, 4, 4, 37, 720, 0, 0, 0},
        {"a long name widens the cells", 1200, 500, 10, 1, 12, 4, 37, 1080, 0, 1, 0},
        {"a font set smaller than the floor is kept", 1200, 500, 5, 1, 4, 4, 10, 1080, 4, 1, 10},
        {"a panel too small for one label still has one page per name", 30, 20, 3, 3, 4, 4, 37,
         1080, 1, 3, 24},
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
        EXPECT_GE(p.glyphPixels, least);
        EXPECT_LE(p.glyphPixels, std::max(c.fontPixels, least));
        // Every name has a cell, each page holds its share, and every cell
        // of a page lies inside the panel above the page caption.
        EXPECT_GE(p.perPage * p.pages, c.winners);
        EXPECT_LE(p.perPage, p.columns * p.rows);
        EXPECT_EQ(p.captionHeight > 0, p.pages > 1);
        if (c.panelWidth > 100) {
            const int last = p.perPage - 1;
            EXPECT_LE(p.cellLeft(p.columns - 1) + p.cellWidth, c.panelWidth);
            EXPECT_LE(p.cellTop(last) + p.cellHeight, c.panelHeight - p.captionHeight);
            // The glyph fits the cell: lines in height, the widest in width.
            EXPECT_GE(p.cellHeight, int(p.glyphPixels * 1.35 * c.lines));
            EXPECT_GE(p.cellWidth, int(p.glyphPixels * 1.08 * c.ems));
        }
        EXPECT_EQ(p.pageOf(c.winners - 1), p.pages - 1);
    }
}

TEST(WinnerPanel, LeastGlyphAndWidths) {
    EXPECT_EQ(leastGlyphPixels(1080), 24); // 23.76 rounded up
    EXPECT_EQ(leastGlyphPixels(720), 16);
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
