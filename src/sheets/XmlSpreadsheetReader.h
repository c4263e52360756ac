#pragma once

#include "sheets/SheetReader.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tombolix::sheets {

// Whether decoded text is an Excel 2003 XML workbook (a <Workbook> of
// urn:schemas-microsoft-com:office:spreadsheet), which many systems save
// under the name ".xls".
bool isXmlSpreadsheet(QStringView text);

// The first <Worksheet> of an Excel 2003 XML workbook: rows and cells placed
// by their order and ss:Index, a merged cell taking ss:MergeAcross more
// columns, values by their ss:Type (String, Number, DateTime, Boolean,
// Error), a number padded with zeros as its style's format asks. The cells are held in one compact
// array.
class XmlSpreadsheetReader : public SheetReader {
public:
    XmlSpreadsheetReader(const QString& path, const QString& text);

    Cell cell(int row, int column) override;
    int nextRowWithData(int row) override;
    double shareRead() const override;
    QString format() const override { return QStringLiteral("xml"); }

private:
    struct Stored {
        std::int32_t row;
        std::int32_t column;
        std::uint8_t kind; // a Cell::Kind
        std::uint32_t text;
        double number;
        std::uint8_t digits; // Number: shown whole with at least this many digits
    };
    void parse(const QString& text);

    QString texts_;
    std::vector<qsizetype> textEnds_;
    std::vector<Stored> cells_; // in row, then column order
    int lastRow_ = 0;           // the furthest row asked for
};

} // namespace tombolix::sheets
