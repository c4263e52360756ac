#pragma once

#include "platform/Error.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>

namespace tombolix::sheets {

// Limits that keep a hostile file from taking the machine: Excel's own sheet
// size, and caps on what a file may make us read or hold.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxCellChars = 32767;
// A line of a text file: a few thousand columns of ordinary values.
constexpr int kMaxLineChars = 1 << 20;

// One cell's value as the worksheet holds it.
struct Cell {
    // Uncalculated: a formula whose workbook holds no result that can be
    // trusted (never calculated, or marked to be calculated on opening).
    enum class Kind { Empty, Text, Number, Date, Currency, Boolean, Error, Uncalculated };
    Kind kind = Kind::Empty;
    QString text;      // Text; the error's name ("#N/A") for Error
    double number = 0; // Number, Currency; 1 or 0 for Boolean
    QDate date;        // Date: invalid for a time of day alone
    QTime time;        // Date: invalid for a day alone
    int digits = 0;    // Number: shown whole with at least this many digits (format 000000)

    static Cell ofText(const QString& value) { return {Kind::Text, value, 0, {}, {}}; }
    static Cell ofNumber(double value, int digits = 0) {
        return {Kind::Number, {}, value, {}, {}, digits};
    }
    static Cell ofUncalculated() { return {Kind::Uncalculated, {}, 0, {}, {}}; }
    static Cell ofCurrency(double value) { return {Kind::Currency, {}, value, {}, {}}; }
    static Cell ofBoolean(bool value) { return {Kind::Boolean, {}, value ? 1.0 : 0.0, {}, {}}; }
    static Cell ofError(const QString& name) { return {Kind::Error, name, 0, {}, {}}; }
    static Cell ofDate(const QDate& day, const QTime& timeOfDay) {
        return {Kind::Date, {}, 0, day, timeOfDay};
    }
};

// The first worksheet of a spreadsheet or text file. Rows and columns count
// from 1; a cell outside what the file holds is empty. Reading the rows in
// order is the fast path; every reader keeps at most one row's cells as
// separate values.
class SheetReader {
public:
    virtual ~SheetReader() = default;
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Raises FileError when the file turns out damaged while reading on.
    virtual Cell cell(int row, int column) = 0;

    // The cell as text (see CellText.h); raises FileError naming the file and
    // the cell when it holds an error value, a formula without a result or
    // more characters than a worksheet cell can.
    QString text(int row, int column);

    // The first row after `row` with a cell that is not empty; 0 when none.
    virtual int nextRowWithData(int row) = 0;

    // Only the columns up to `last` are wanted: a reader may skip building
    // the values after it (they read as empty then), though a row with data
    // only there still counts in nextRowWithData. A workbook row of
    // thousands of long cells then costs what its first columns cost.
    void readColumnsUpTo(int last) { lastColumn_ = last; }

    // How far through the worksheet the rows read so far reach, from 0 to 1:
    // the bytes consumed of a file read as a stream, the cells passed of one
    // held whole.
    virtual double shareRead() const = 0;

    // The worksheet read, by name (empty for a text file), and whether it is
    // hidden while another worksheet of the workbook is visible: the
    // operator then sees in Excel another sheet than the one read.
    const QString& sheetName() const { return sheetName_; }
    bool hiddenBesideVisible() const { return hiddenBesideVisible_; }

    const QString& path() const { return path_; }
    // The kind of file the content showed: "xls", "xlsx", "xml", "html" or
    // "text".
    virtual QString format() const = 0;

protected:
    explicit SheetReader(const QString& path) : path_(path) {}
    int lastColumn() const { return lastColumn_; }
    void setSheet(const QString& name, bool hiddenBesideVisible) {
        sheetName_ = name;
        hiddenBesideVisible_ = hiddenBesideVisible;
    }

private:
    QString path_;
    QString sheetName_;
    bool hiddenBesideVisible_ = false;
    int lastColumn_ = kMaxColumns;
};

// Opens the file and takes its first worksheet. What the content shows
// decides the reader: a compound document is an Excel 97-2003 workbook, a zip
// holding xl/workbook.xml an Excel 2007+ workbook, an Excel 2003 XML workbook
// its first worksheet, HTML with a table its first table, anything else a
// text file. The extension only breaks ties.
// Raises FileError with a Chinese message naming the file and the cause.
std::unique_ptr<SheetReader> openSheet(const QString& path);

// The messages every reader raises, so the operator reads one wording.
namespace failure {
FileError notFound(const QString& path);
FileError unreadable(const QString& path, const QString& detail);
FileError empty(const QString& path);
FileError notASheet(const QString& path, const QString& detail);
FileError damaged(const QString& path, const QString& detail);
FileError passwordProtected(const QString& path);
FileError tooLarge(const QString& path, const QString& detail);
// A cell longer than any worksheet cell can be.
FileError cellTooLong(const QString& path, int row, int column);
// A line of a text file longer than any row of employees, named by the
// column it had reached while that is one a worksheet has.
FileError lineTooLong(const QString& path, int row, int column);
// XML the parser refused, its own words on a line of their own.
FileError badXml(const QString& path, const QString& part, qint64 line, const QString& parser);
} // namespace failure

// "D" for column 4, "AA" for 27.
QString columnName(int column);

} // namespace tombolix::sheets
