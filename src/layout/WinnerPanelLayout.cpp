#include "layout/WinnerPanelLayout.h"

#include <algorithm>
#include <cmath>

namespace tombolix {

namespace {
constexpr int kMargin = 20;
constexpr int kGap = 5;
// A line of text needs this many glyph heights, and a glyph this much of its
// ems in width, with the font's own spacing.
constexpr double kLineHeight = 1.35;
constexpr double kEmWidth = 1.08;
constexpr double kPageCaptionHeight = 1.6; // glyphs

// A small panel keeps most of its room for the names.
int marginIn(int space) {
    return std::clamp(space / 10, 0, kMargin);
}

int cellSpan(int space, int count) {
    return std::max((space - 2 * marginIn(space) - (count - 1) * kGap) / count, 1);
}

int glyphFor(int cellWidth, int cellHeight, int lines, double ems, int fontPixels) {
    const int byHeight = int(cellHeight / (lines * kLineHeight));
    const int byWidth = int(cellWidth / (ems * kEmWidth));
    return std::max(std::min({fontPixels, byHeight, byWidth}), 1);
}

// The columns giving the largest glyph for `winners` labels on one page.
WinnerPanelPlan bestGrid(int width, int height, int winners, int lines, double ems,
                         int preferredColumns, int fontPixels) {
    WinnerPanelPlan best;
    best.glyphPixels = 0;
    for (int columns = 1; columns <= winners; ++columns) {
        const int rows = (winners + columns - 1) / columns;
        const int cellWidth = cellSpan(width, columns);
        const int cellHeight = cellSpan(height, rows);
        const int glyph = glyphFor(cellWidth, cellHeight, lines, ems, fontPixels);
        const bool better =
            glyph > best.glyphPixels ||
            (glyph == best.glyphPixels &&
             std::abs(columns - preferredColumns) < std::abs(best.columns - preferredColumns));
        if (better) {
            best.columns = columns;
            best.rows = rows;
            best.cellWidth = cellWidth;
            best.cellHeight = cellHeight;
            best.glyphPixels = glyph;
        }
    }
    best.perPage = winners;
    best.marginLeft = marginIn(width);
    best.marginTop = marginIn(height);
    return best;
}
} // namespace

int WinnerPanelPlan::cellLeft(int index) const {
    return marginLeft + (index % perPage % columns) * (cellWidth + kGap);
}

int WinnerPanelPlan::cellTop(int index) const {
    return marginTop + (index % perPage / columns) * (cellHeight + kGap);
}

int leastGlyphPixels(int screenHeight) {
    return int(std::ceil(std::max(screenHeight, 0) * 0.035));
}

double textEms(const QString& line) {
    double ems = 0;
    for (const QChar c : line)
        ems += c.unicode() < 0x2E80 ? 0.6 : 1.0;
    return ems;
}

WinnerPanelPlan planWinnerPanel(int panelWidth, int panelHeight, int winners, int lines,
                                double widestEms, int preferredColumns, int fontPixels,
                                int screenHeight) {
    winners = std::max(winners, 1);
    lines = std::max(lines, 1);
    const double ems = std::max(widestEms, 1.0);
    fontPixels = std::max(fontPixels, 1);
    const int least = std::min(fontPixels, leastGlyphPixels(screenHeight));
    WinnerPanelPlan plan = bestGrid(panelWidth, panelHeight, winners, lines, ems,
                                    std::max(preferredColumns, 1), fontPixels);
    if (plan.glyphPixels >= least || winners == 1)
        return plan;
    // Pages: as many labels as the least glyph leaves room for, then shared
    // out evenly, so the last page is not a lone name.
    const int caption = int(std::ceil(least * kPageCaptionHeight));
    const int height = std::max(panelHeight - caption, 1);
    const int cellWidth = int(std::ceil(ems * kEmWidth * least));
    const int cellHeight = int(std::ceil(lines * kLineHeight * least));
    const int columns =
        std::max((panelWidth - 2 * marginIn(panelWidth) + kGap) / (cellWidth + kGap), 1);
    const int rows = std::max((height - 2 * marginIn(height) + kGap) / (cellHeight + kGap), 1);
    const int pages = (winners + columns * rows - 1) / (columns * rows);
    const int perPage = (winners + pages - 1) / pages;
    // The page mark is never larger than the names it counts: in a panel too
    // small for a name at the least glyph it shrinks, giving its room back
    // to the names, until both are of one size. A single page has no mark:
    // its names take the whole panel.
    for (int captionPixels = least;; --captionPixels) {
        const int strip = pages > 1 ? int(std::ceil(captionPixels * kPageCaptionHeight)) : 0;
        plan = bestGrid(panelWidth, std::max(panelHeight - strip, 1), perPage, lines, ems,
                        std::max(preferredColumns, 1), fontPixels);
        if (pages == 1 || plan.glyphPixels >= captionPixels || captionPixels <= 1) {
            plan.captionHeight = strip;
            plan.captionPixels = strip > 0 ? std::min(captionPixels, plan.glyphPixels) : 0;
            break;
        }
    }
    plan.pages = (winners + perPage - 1) / perPage;
    return plan;
}

QStringList winnerLabelLines(const QString& number, const QString& name, const QString& department,
                             bool showDepartment, bool showNumber) {
    QStringList lines{name};
    if (showDepartment)
        lines << QLatin1Char('(') + department + QLatin1Char(')');
    if (showNumber)
        lines << QLatin1Char('(') + number + QLatin1Char(')');
    return lines;
}

} // namespace tombolix
