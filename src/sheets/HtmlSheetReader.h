#pragma once

#include "sheets/SheetReader.h"
#include "sheets/TextSheetReader.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace tombolix::sheets {

enum class Markup { None, Table, PageWithoutTable };

// Whether decoded text is a web page with a table (many systems save one
// under the name ".xls"), a page without one, or not markup at all. Text
// that only holds "<table" somewhere inside counts as a table when the
// extension is .xls, .htm or .html.
Markup classifyMarkup(QStringView text, const QString& suffix);

// The first table of a web page as Excel opens it: each <tr> a row, each
// <td> or <th> a cell (colspan and rowspan take their room), tags removed,
// entities decoded, runs of blanks made one blank, <br> a line break. Every
// non-empty cell is text exactly as shown, so "042" stays "042".
class HtmlSheetReader : public SheetReader {
public:
    // `bytes` are the file's; a charset named in the page wins over UTF-8
    // guessed from bytes that are also valid GBK.
    HtmlSheetReader(const QString& path, const QByteArray& bytes, DecodedText decoded);

    Cell cell(int row, int column) override;
    int nextRowWithData(int row) override;
    double shareRead() const override;
    QString format() const override { return QStringLiteral("html"); }
    int rowCount() const { return int(rowFirstCell_.size()) - 1; }

private:
    struct Span {
        std::int32_t column;
        std::int32_t length;
        qsizetype offset;
    };
    void parse(QStringView html);

    QString pool_;
    std::vector<Span> cells_;
    std::vector<qsizetype> rowFirstCell_{0}; // row r's cells: [r-1], up to [r]
    int lastRow_ = 0;                        // the furthest row asked for
};

} // namespace tombolix::sheets
