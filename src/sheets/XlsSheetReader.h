#pragma once

#include "sheets/BiffRecords.h"
#include "sheets/NumberFormat.h"
#include "sheets/SheetReader.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tombolix::sheets {

// An Excel 97-2003 workbook (BIFF5 or BIFF8 in a compound document). Every
// read is checked against the bounds of the file, so a damaged or hostile
// file ends in a FileError. Cells come back as texts, numbers (dates and
// money by their cell style), true/false and error values; a formula cell
// gives the value it had when last calculated, and reads as uncalculated
// when a program that never calculates wrote it (an empty result in a
// workbook without the recalculation record every spreadsheet program
// writes). The first worksheet's cells are held in one compact array of at
// most kMaxCells.
class XlsSheetReader : public SheetReader {
public:
    explicit XlsSheetReader(const QString& path);

    Cell cell(int row, int column) override;
    int nextRowWithData(int row) override;
    double shareRead() const override;
    QString format() const override { return QStringLiteral("xls"); }

    // Excel's 65,536 rows of 64 full columns.
    static constexpr std::size_t kMaxCells = std::size_t(1) << 22;

private:
    struct Stored {
        std::uint16_t row;   // from 0
        std::uint8_t column; // from 0
        std::uint8_t kind;   // a Cell::Kind
        std::uint32_t text;  // index into the texts for Text and Error; digits for Number
        double number;       // Number, Currency, Boolean; serial day for Date
    };

    // The text `at` bytes into record r (and its CONTINUE records): a BIFF8
    // string, whose count is one byte where biff8ByteCount says so, or a
    // BIFF5 count of biff5CountBytes and that many bytes in the code page.
    QString recordText(RecordReader& records, const Record& r, qsizetype at, int biff5CountBytes,
                       bool biff8ByteCount = false) const;
    void readWorkbook(const QByteArray& stream);
    void readSheet(const QByteArray& stream, std::uint32_t offset);
    std::uint32_t addText(const QString& text);
    QString textAt(std::uint32_t index) const;
    void addNumber(std::uint32_t row, std::uint16_t column, std::uint16_t xf, double value);
    void add(std::uint32_t row, std::uint16_t column, Cell::Kind kind, std::uint32_t text,
             double number);
    [[noreturn]] void fail(const QString& detail) const;

    bool biff8_ = true;
    bool date1904_ = false;
    int codePage_ = 1252;
    std::vector<NumberStyle> xfStyles_;
    std::vector<std::uint8_t> xfDigits_;
    std::vector<std::uint32_t> sharedStrings_; // SST index -> text index
    QString texts_;
    std::vector<qsizetype> textEnds_;
    std::vector<Stored> cells_; // sorted by row, then column
    int lastRow_ = 0;           // the furthest row asked for
};

} // namespace tombolix::sheets
