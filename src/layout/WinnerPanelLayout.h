#pragma once

#include <QString>
#include <QStringList>

namespace tombolix {

// A winner label's lines: name, then "(department)", then "(number)".
QStringList winnerLabelLines(const QString& number, const QString& name, const QString& department,
                             bool showDepartment, bool showNumber);

// How a draw's winners share the panel when each name is to be read whole
// from the back of a hall: the columns and the glyph size fitted to the
// number of names, and pages when even the least glyph leaves too little room.
struct WinnerPanelPlan {
    int columns = 1; // per page
    int rows = 1;    // per page
    int perPage = 1;
    int pages = 1;
    int cellWidth = 1;
    int cellHeight = 1;
    int glyphPixels = 1;
    // The strip at the panel's foot that tells the page ("第 1/3 页"); 0 on
    // a single page. Its glyph is never larger than the names it counts.
    int captionHeight = 0;
    int captionPixels = 0;
    // From the panel's edges to the first cell.
    int marginLeft = 0;
    int marginTop = 0;

    int pageOf(int index) const { return index / perPage; } // index from 0
    // The cell of the winner at `index` (from 0), within its page.
    int cellLeft(int index) const;
    int cellTop(int index) const;
};

// The least glyph a winner's name gets on a projector, read from the back
// of a hall: 3.5% of the screen's height, rounded up.
int leastGlyphPixels(int screenHeight);

// A line's width in ems of its font: a Chinese character takes one, the
// narrower Latin letters, digits and brackets 0.6.
double textEms(const QString& line);

// The panel of panelWidth x panelHeight pixels for `winners` labels of
// `lines` lines, the widest line `widestEms` wide. fontPixels is the glyph
// the settings give, never exceeded; the least glyph is that of
// leastGlyphPixels, or fontPixels when the settings ask for less; only a
// panel too small for one name at that glyph gets less.
// preferredColumns (the settings' ShowR) is kept whenever it gives the
// largest glyph.
WinnerPanelPlan planWinnerPanel(int panelWidth, int panelHeight, int winners, int lines,
                                double widestEms, int preferredColumns, int fontPixels,
                                int screenHeight);

} // namespace tombolix
