#pragma once

#include "sheets/NumberFormat.h"
#include "sheets/SheetReader.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QXmlStreamReader;
struct zip;

namespace tombolix::sheets {

class ZipPartDevice;

// An Excel 2007+ workbook (a zip holding xl/workbook.xml). The first
// worksheet in workbook order is read as a stream, one row at a time, so a
// sheet of any length takes the memory of its shared strings and one row;
// going back to an earlier row reads the sheet again from its start. Every
// part is unpacked as it is read, whatever sizes the zip claims, and a run
// of text longer than any cell holds is refused where it stands. A formula
// reads as uncalculated when the workbook holds no result for it or asks to
// be calculated on opening (its stored results are placeholders).
class XlsxSheetReader : public SheetReader {
public:
    explicit XlsxSheetReader(const QString& path);
    ~XlsxSheetReader() override;

    Cell cell(int row, int column) override;
    int nextRowWithData(int row) override;
    double shareRead() const override;
    QString format() const override { return QStringLiteral("xlsx"); }

private:
    struct RowCell {
        int column;
        Cell value;
    };

    void readWorkbook();
    void checkSheetSize();
    void readSharedStrings(const QString& part);
    void readStyles(const QString& part);
    void restartSheet();
    // Reads the next <row> into the cache; false at the end of the sheet.
    bool readNextRow();
    // A cell's kind as its attribute t names it: a number unless said.
    enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date, Other };
    static CellType cellType(QStringView t);
    Cell readCell(int row, int column, CellType type, int style);
    // Passes over a cell after the last column wanted, building none of its
    // text; whether it holds a value.
    bool skipCell(CellType type);
    QString sharedString(qsizetype index) const;
    [[noreturn]] void failXml(const QXmlStreamReader& xml, const QString& part) const;

    zip* archive_ = nullptr;
    QString sheetPart_;
    QString stringsPart_;
    QString stylesPart_;
    qint64 sheetBytes_ = 0; // the worksheet's size unpacked, as measured
    bool date1904_ = false;
    bool calculateOnLoad_ = false;
    QByteArray strings_;                    // every shared string in UTF-8, one after another
    std::vector<std::uint32_t> stringEnds_; // string i ends at stringEnds_[i]
    struct Style {
        NumberStyle style;
        int digits;
    };
    std::vector<Style> styles_; // per cell style index

    std::unique_ptr<ZipPartDevice> sheetDevice_;
    std::unique_ptr<QXmlStreamReader> sheetXml_;
    bool sheetEnded_ = false;
    int cachedRow_ = 0;             // number of the last row read, 0 before the first
    int previousRow_ = 0;           // the row read before it: rows between are empty
    int column_ = 0;                // the cell being read, for a message
    std::vector<RowCell> rowCells_; // up to the last column wanted
    bool dataBeyond_ = false;       // the row holds values after it
};

} // namespace tombolix::sheets
