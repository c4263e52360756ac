#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace tombolix::test {

// A worksheet file as readers independent of the program see it: xlrd reads
// the Excel 4.0 format, openpyxl .xlsx (through Debian's Python).
struct SheetReadBack {
    bool ok = false;
    QString format; // "biff40" or "xlsx"
    QString encoding;
    std::vector<QStringList> rows;
    // The look of each cell of the header and of the first body row: font,
    // bold, points, color, fill (RRGGBB) and align (left, centre, right).
    std::vector<QJsonObject> header, body;
};

// Adds a test failure with the reader's message when it cannot read the file.
SheetReadBack readSheetBack(const QString& path);

} // namespace tombolix::test
