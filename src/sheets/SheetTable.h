#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace tombolix {

// A worksheet to write as a grid shows it: a header row of captions, then
// the rows' shown texts, in one look for every cell.
struct SheetColumn {
    enum class Align { Left, Centre, Right };
    QString caption;
    int widthPixels = 64;
    Align align = Align::Left;
    Align headerAlign = Align::Left;
};

struct SheetLook {
    QString fontName = QStringLiteral("Arial");
    int fontPixels = 13;
    bool bold = false;
    quint32 textRgb = 0x000000; // 0xRRGGBB
    quint32 backgroundRgb = 0xFFFFFF;
    quint32 gridRgb = 0xC0C0C0;
    int rowPixels = 17;
};

struct SheetTable {
    std::vector<SheetColumn> columns;
    int rowCount = 0;
    // The shown text of a cell, for rows 0 .. rowCount-1 below the header.
    std::function<QString(int row, int column)> text;
    SheetLook look;
};

} // namespace tombolix
