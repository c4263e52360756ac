/*
 * Reads the first worksheet of an Excel 5.0 to 2003 workbook. The constructor loads the whole
 * file, finds the workbook stream in the compound document and passes it to readWorkbook.
 * readWorkbook walks the globals records for code page, date mode, number formats, cell styles,
 * shared strings and the sheet list. It then jumps to the first worksheet's records and stores
 * each cell as a compact Stored entry, with all texts in one shared buffer. After a final sort by
 * position, cell and nextRowWithData answer by binary search, and shareRead reports progress from
 * the furthest row asked for.
 */
#include "sheets/XlsSheetReader.h"

#include "platform/TextCodec.h"
#include "sheets/BiffRecords.h"
#include "sheets/CompoundFile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tombolix::sheets {

namespace {

// A workbook file this large is no employee list (a full sheet of 65,536
// rows by 20 columns takes some 20 MB); the whole file is read.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
// Excel 97-2003 sheets end at row 65,536 and column 256 (IV).
constexpr std::uint32_t kMaxXlsRows = 65536;
constexpr std::uint32_t kMaxXlsColumns = 256;

// Maps a BIFF error code to its display text; any code not listed here, including the one for #N/A
// itself, falls to #N/A.
QString errorName(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// Decodes an RK number. With bit 1 set, the upper 30 bits are a signed integer; otherwise they are
// the top 30 bits of an IEEE double whose other bits are zero. Bit 0 set divides the result by
// 100. For example 0x0000000B gives 0xB >> 2 = 2, divided by 100 to 0.02, and 0x3FF00000 gives the
// double 0x3FF0000000000000, which is 1.0.
double rkValue(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        // The cast makes the shift act on a signed value, so negative integers keep their sign.
        value = double(std::int32_t(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// Searches the raw file bytes for a UTF-16LE name. The length is passed explicitly because the
// name holds zero bytes, which would end a plain C string.
bool holdsName(const QByteArray& file, const char* utf16Name, qsizetype bytes) {
    return file.contains(QByteArray(utf16Name, bytes));
}

} // namespace

// Every failure becomes a specific FileError: missing, unreadable, over 64 MB, encrypted, not a
// workbook, or damaged. Only directory entries of type 2 (streams) are looked at, in directory
// order. The scan stops at the first stream named Workbook or Book in any letter case; an
// EncryptedPackage stream met before it marks the file as password protected.
XlsSheetReader::XlsSheetReader(const QString& path) : SheetReader(path) {
    QFile file(path);
    if (!file.exists())
        throw failure::notFound(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure::unreadable(path, file.errorString());
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxFileBytes)
        throw failure::tooLarge(path, QStringLiteral("Excel 97-2003 文件超过 64 MB。"));
    const QByteArray bytes = file.readAll();
    try {
        const CompoundFile compound(bytes);
        QByteArray stream;
        bool found = false;
        for (int i = 0; i < compound.entryCount() && !found; ++i) {
            const CompoundFile::Entry e = compound.entry(i);
            if (e.type != 2)
                continue;
            if (e.name == QLatin1String("EncryptedPackage"))
                throw failure::passwordProtected(path);
            if (e.name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
                e.name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0) {
                stream = compound.stream(e);
                found = true;
            }
        }
        if (!found)
            throw failure::notASheet(path, QStringLiteral("复合文档中没有 Excel 工作簿。"));
        // A Broken raised while listing the streams or reading the records is caught below and
        // turned into a damaged-file error.
        readWorkbook(stream);
    } catch (const Broken& b) {
        // A compound document too damaged to list its streams may still be
        // an encrypted workbook: say so rather than call it damaged.
        if (holdsName(bytes, "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32))
            throw failure::passwordProtected(path);
        // fail never returns: it throws the damaged-file error carrying the detail from Broken.
        fail(b.detail);
    }
}

void XlsSheetReader::fail(const QString& detail) const {
    throw failure::damaged(path(), QStringLiteral("Excel 97-2003 文件结构错误：%1。").arg(detail));
}

// Appends text to the single texts_ buffer, records where it ends and returns its index. After
// adding "ab" then "cde", texts_ is "abcde", textEnds_ is [2, 5], and "cde" gets index 1.
std::uint32_t XlsSheetReader::addText(const QString& text) {
    texts_ += text;
    textEnds_.push_back(texts_.size());
    return std::uint32_t(textEnds_.size() - 1);
}

// Index i spans from the end of entry i-1 (0 for the first) to textEnds_[i]. In the example above,
// textAt(1) takes 3 characters from offset 2. The index must come from addText.
QString XlsSheetReader::textAt(std::uint32_t index) const {
    const qsizetype start = index == 0 ? 0 : textEnds_[index - 1];
    return texts_.mid(start, textEnds_[index] - start);
}

// Callers ensure row < 65,536 and column < 256, so the narrowing to Stored's 16-bit row and 8-bit
// column loses nothing. The cap is checked before the push, so at most kMaxCells entries are ever
// held.
void XlsSheetReader::add(std::uint32_t row, std::uint16_t column, Cell::Kind kind,
                         std::uint32_t text, double number) {
    if (cells_.size() >= kMaxCells)
        throw failure::tooLarge(path(), QStringLiteral("工作表超过 %1 个单元格。").arg(kMaxCells));
    cells_.push_back({std::uint16_t(row), std::uint8_t(column), std::uint8_t(kind), text, number});
}

// Picks the cell kind from the XF's number style, and an XF index past the known styles counts as
// plain. Only a plain number keeps its format's zero-padded digit count, stored in the text field;
// dates and currency store 0 there.
void XlsSheetReader::addNumber(std::uint32_t row, std::uint16_t column, std::uint16_t xf,
                               double value) {
    // Excel writes no infinity or NaN; such a number is a damaged record.
    if (!std::isfinite(value))
        broken("单元格中的数字无效");
    const NumberStyle style = xf < xfStyles_.size() ? xfStyles_[xf] : NumberStyle::Plain;
    const Cell::Kind kind = style == NumberStyle::Date       ? Cell::Kind::Date
                            : style == NumberStyle::Currency ? Cell::Kind::Currency
                                                             : Cell::Kind::Number;
    add(row, column, kind, kind == Cell::Kind::Number && xf < xfDigits_.size() ? xfDigits_[xf] : 0,
        value);
}

// In BIFF8 the string is read through ContinuedData, so a string that runs on into CONTINUE
// records is joined. In BIFF5 a count of one or two bytes comes first, then that many bytes
// decoded by the CODEPAGE value. 936 goes through TextCodec, and 1200, 1252 and 367 are read as
// Latin-1. Any other number goes through a Qt decoder named windows-<number>, falling back to
// Latin-1 when Qt has no such codec.
QString XlsSheetReader::recordText(RecordReader& records, const Record& r, qsizetype at,
                                   int biff5CountBytes, bool biff8ByteCount) const {
    if (biff8_) {
        ContinuedData data(records, r);
        data.skip(quint64(at));
        return unicodeString(data, biff8ByteCount);
    }
    const Bytes& b = records.bytes();
    const qsizetype n =
        biff5CountBytes == 1 ? std::uint8_t(*b.at(r.offset + at, 1)) : b.u16At(r.offset + at);
    const QByteArray raw(b.at(r.offset + at + biff5CountBytes, n), n);
    if (codePage_ == 936)
        return TextCodec::decode(raw);
    if (codePage_ == 1200 || codePage_ == 1252 || codePage_ == 367)
        return QString::fromLatin1(raw);
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage_).toLatin1().constData());
    return decoder.isValid() ? QString(decoder.decode(raw)) : QString::fromLatin1(raw);
}

// The stream must open with a BOF record (0x0809) whose version word is 0x0600 for BIFF8 or 0x0500
// for BIFF5. The globals are read up to their EOF record. The worksheet's records are then read
// from the stream offset that its sheet entry names, up to that worksheet's own EOF.
void XlsSheetReader::readWorkbook(const QByteArray& stream) {
    RecordReader records(stream);
    Record r;
    if (!records.next(&r) || r.id != 0x0809 || r.size < 4)
        broken("缺少工作簿开头记录（只支持 Excel 5.0 至 2003 格式）");
    const Bytes& b = records.bytes();
    biff8_ = b.u16At(r.offset) == 0x0600;
    const bool biff5 = b.u16At(r.offset) == 0x0500;
    if (!biff8_ && !biff5)
        broken("不支持的 Excel 版本");
    // formats maps a FORMAT index to its style and padded digits. xfFormats holds each XF's format
    // index in record order, and that order is the XF index cells refer to.
    std::map<int, std::pair<NumberStyle, int>> formats;
    std::vector<std::uint16_t> xfFormats;
    std::uint32_t sheetOffset = 0;
    bool sheetFound = false;
    bool sheetHidden = false;
    // otherVisible records whether any sheet entry other than the chosen worksheet is not hidden.
    bool otherVisible = false;
    bool calculated = false;
    QString sheetName;
    while (records.next(&r)) {
        switch (r.id) {
        case 0x002F: // FILEPASS
            throw failure::passwordProtected(path());
        case 0x0042: // CODEPAGE
            codePage_ = b.u16At(r.offset);
            break;
        case 0x0022: // DATEMODE
            date1904_ = b.u16At(r.offset) == 1;
            break;
        case 0x041E: { // FORMAT
            const int index = b.u16At(r.offset);
            // The format code starts 2 bytes in. In BIFF5 it has a one-byte count; in BIFF8 it is
            // a string whose count is not one byte.
            const QString code = recordText(records, r, 2, 1);
            formats[index] = {classifyNumberFormat(code), zeroPaddedDigits(code)};
            break;
        }
        case 0x00E0: // XF
            // Bytes 2 and 3 of an XF record hold its number-format index.
            xfFormats.push_back(b.u16At(r.offset + 2));
            break;
        case 0x00FC: { // SST and its CONTINUE records
            ContinuedData data(records, r);
            // The first 4 bytes hold a total count that is not needed; the next 4 give the number
            // of unique strings. Reading stops when the data runs out, so an SST claiming more
            // strings than it holds just yields fewer.
            data.skip(4);
            const std::uint32_t unique = data.dword();
            for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i)
                sharedStrings_.push_back(addText(unicodeString(data, false)));
            break;
        }
        case 0x0085: { // BOUNDSHEET: the first worksheet in workbook order
            // Offsets within BOUNDSHEET: 0 is the stream position of the sheet's BOF, and the low
            // two bits at 4 are nonzero when the sheet is hidden. Byte 5 is the type, with 0 for a
            // worksheet, and the name with a one-byte count starts at 6.
            const std::uint8_t type = std::uint8_t(*b.at(r.offset + 5, 1));
            const bool hidden = (std::uint8_t(*b.at(r.offset + 4, 1)) & 0x03) != 0;
            // Only the first type-0 entry is taken; every later entry, and any entry of another
            // type, only updates otherVisible.
            if (sheetFound || type != 0) {
                otherVisible = otherVisible || !hidden;
                break;
            }
            sheetOffset = b.u32At(r.offset);
            sheetFound = true;
            sheetHidden = hidden;
            sheetName = recordText(records, r, 6, 1, true);
            break;
        }
        case 0x01C1: // RECALCID: a spreadsheet program calculated the workbook
            calculated = true;
            break;
        default:
            break;
        }
        // Tested after the switch so that the EOF record ends the loop; the records after it
        // belong to the sheets.
        if (r.id == 0x000A) // EOF of the globals
            break;
    }
    if (!sheetFound)
        broken("工作簿中没有工作表");
    // The second argument is true only when the chosen worksheet is hidden and some other sheet
    // entry is visible.
    setSheet(sheetName, sheetHidden && otherVisible);
    // Resolves each XF to a style. A FORMAT record with its index wins over the built-in format of
    // that number, and built-in formats get no padded digits. The two vectors stay parallel, with
    // one entry per XF.
    for (const std::uint16_t f : xfFormats) {
        const auto it = formats.find(f);
        xfStyles_.push_back(it != formats.end() ? it->second.first : builtInNumberStyle(f));
        xfDigits_.push_back(std::uint8_t(it != formats.end() ? it->second.second : 0));
    }

    // The worksheet's cell records.
    RecordReader sheet(stream, qsizetype(sheetOffset));
    if (!sheet.next(&r) || r.id != 0x0809)
        broken("工作表开头记录错误");
    const Bytes& s = sheet.bytes();
    // Reads the row and column at the start of a cell record and rejects positions outside the
    // 65,536 by 256 grid; add relies on this for its narrowing.
    const auto position = [&](const Record& rec) {
        const std::uint32_t row = s.u16At(rec.offset);
        const std::uint16_t column = s.u16At(rec.offset + 2);
        if (row >= kMaxXlsRows || column >= kMaxXlsColumns)
            broken("单元格位置超出范围");
        return std::make_pair(row, column);
    };
    while (sheet.next(&r) && r.id != 0x000A) {
        switch (r.id) {
        case 0x00FD: { // LABELSST
            const auto [row, column] = position(r);
            // LABELSST holds row, column and XF, then the 4-byte SST index at offset 6, which
            // sharedStrings_ maps to a text index.
            const std::uint32_t index = s.u32At(r.offset + 6);
            if (index >= sharedStrings_.size())
                broken("共享字符串编号超出范围");
            add(row, column, Cell::Kind::Text, sharedStrings_[index], 0);
            break;
        }
        case 0x0204:   // LABEL
        case 0x00D6: { // RSTRING
            const auto [row, column] = position(r);
            // The text follows row, column and XF; in BIFF5 its count is two bytes.
            add(row, column, Cell::Kind::Text, addText(recordText(sheet, r, 6, 2)), 0);
            break;
        }
        case 0x0203: { // NUMBER
            const auto [row, column] = position(r);
            // Offset 4 holds the XF index and offset 6 the 8-byte double.
            addNumber(row, column, s.u16At(r.offset + 4), f64(s.at(r.offset + 6, 8)));
            break;
        }
        case 0x027E: { // RK
            const auto [row, column] = position(r);
            addNumber(row, column, s.u16At(r.offset + 4), rkValue(s.u32At(r.offset + 6)));
            break;
        }
        case 0x00BD: { // MULRK: one row, columns first..last
            const auto [row, first] = position(r);
            // MULRK holds row and first column, then one 6-byte XF-and-RK pair per cell and a
            // final 2-byte last column. A 24-byte record therefore holds (24 - 6) / 6 = 3 cells.
            // Each column is checked, because first + i can pass column 255 even when first is in
            // range.
            const int count = (r.size - 6) / 6;
            for (int i = 0; i < count; ++i) {
                const qsizetype at = r.offset + 4 + 6 * i;
                const std::uint32_t column = first + std::uint32_t(i);
                if (column >= kMaxXlsColumns)
                    broken("单元格位置超出范围");
                addNumber(row, std::uint16_t(column), s.u16At(at), rkValue(s.u32At(at + 2)));
            }
            break;
        }
        case 0x0205: { // BOOLERR
            const auto [row, column] = position(r);
            const std::uint8_t value = std::uint8_t(*s.at(r.offset + 6, 1));
            // A nonzero byte 7 means byte 6 is an error code; otherwise byte 6 is the boolean
            // value.
            if (*s.at(r.offset + 7, 1))
                add(row, column, Cell::Kind::Error, addText(errorName(value)), 0);
            else
                add(row, column, Cell::Kind::Boolean, 0, value ? 1.0 : 0.0);
            break;
        }
        case 0x0006: { // FORMULA: the value of its last calculation
            const auto [row, column] = position(r);
            const char* result = s.at(r.offset + 6, 8);
            // The 8-byte result is a double unless its last two bytes are 0xFFFF. In that case
            // byte 0 gives the result type and byte 2 the boolean or error value.
            if (u16(result + 6) != 0xFFFF) {
                addNumber(row, column, s.u16At(r.offset + 4), f64(result));
                break;
            }
            switch (std::uint8_t(result[0])) {
            case 0: { // text, in the STRING record that follows
                Record next;
                // Records with the three listed ids may stand between the formula and its STRING
                // record (0x0207) and are skipped; a peeked id of 0 also stops the loop. Anything
                // else found there counts as a missing text result.
                while (sheet.peekId() != 0 && sheet.peekId() != 0x0207 &&
                       (sheet.peekId() == 0x04BC || sheet.peekId() == 0x0221 ||
                        sheet.peekId() == 0x0236))
                    sheet.next(&next);
                if (sheet.peekId() != 0x0207 || !sheet.next(&next))
                    broken("公式的文字结果缺失");
                add(row, column, Cell::Kind::Text, addText(recordText(sheet, next, 0, 2)), 0);
                break;
            }
            case 1:
                add(row, column, Cell::Kind::Boolean, 0, result[2] ? 1.0 : 0.0);
                break;
            case 2:
                add(row, column, Cell::Kind::Error, addText(errorName(std::uint8_t(result[2]))), 0);
                break;
            default: // empty text; all a program that never calculates writes
                // Once a RECALCID record has been seen, the empty result is taken as it stands and
                // no cell is stored, so the cell reads as empty.
                if (!calculated)
                    add(row, column, Cell::Kind::Uncalculated, 0, 0);
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    // The sort is stable, so records for the same position keep file order and cell can take the
    // last one. Both cell and nextRowWithData depend on this order for their binary searches.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Stored& a, const Stored& c) {
        return a.row != c.row ? a.row < c.row : a.column < c.column;
    });
}

// Takes a 1-based position, and anything outside the 65,536 by 256 grid is empty. Each call inside
// the grid raises lastRow_, which shareRead measures against.
Cell XlsSheetReader::cell(int row, int column) {
    if (row < 1 || column < 1 || row > int(kMaxXlsRows) || column > int(kMaxXlsColumns))
        return Cell();
    lastRow_ = std::max(lastRow_, row);
    const std::uint32_t r = std::uint32_t(row - 1);
    const std::uint32_t c = std::uint32_t(column - 1);
    // The last of equal positions: a later record for a cell replaces it.
    auto it =
        std::upper_bound(cells_.cbegin(), cells_.cend(), std::make_pair(r, c),
                         [](const std::pair<std::uint32_t, std::uint32_t>& at, const Stored& s) {
                             return at.first != s.row ? at.first < s.row : at.second < s.column;
                         });
    // upper_bound gives the first entry past (r, c). The entry before it, if any, is the last one
    // at or before that position, and it is the cell only when its position matches exactly.
    if (it == cells_.cbegin())
        return Cell();
    --it;
    if (it->row != r || it->column != c)
        return Cell();
    switch (Cell::Kind(it->kind)) {
    case Cell::Kind::Text: {
        const QString text = textAt(it->text);
        // An empty text reads as an empty cell, not as text.
        return text.isEmpty() ? Cell() : Cell::ofText(text);
    }
    case Cell::Kind::Error:
        return Cell::ofError(textAt(it->text));
    case Cell::Kind::Boolean:
        return Cell::ofBoolean(it->number != 0);
    case Cell::Kind::Date:
        return styledNumber(it->number, NumberStyle::Date, date1904_);
    case Cell::Kind::Currency:
        return Cell::ofCurrency(it->number);
    case Cell::Kind::Uncalculated:
        return Cell::ofUncalculated();
    default:
        // For a plain number the text field holds the padded digit count.
        return Cell::ofNumber(it->number, int(it->text));
    }
}

// Returns the 1-based number of the first later row holding a stored cell other than an empty
// text, or 0 if there is none. For example, nextRowWithData(3) starts the search at stored row 3
// and returns 4 if a cell is there. A negative row searches from the first cell.
int XlsSheetReader::nextRowWithData(int row) {
    // Rows count from 0 here: the first row after `row` is row `row`.
    auto it = std::lower_bound(cells_.cbegin(), cells_.cend(), std::max(row, 0),
                               [](const Stored& s, int first) { return int(s.row) < first; });
    for (; it != cells_.cend(); ++it)
        if (Cell::Kind(it->kind) != Cell::Kind::Text || !textAt(it->text).isEmpty())
            return int(it->row) + 1;
    return 0;
}

// Returns the share of stored cells in 1-based rows up to lastRow_, and 1 when nothing is stored.
// With lastRow_ = 10 the cells of stored rows 0 to 9 are counted.
double XlsSheetReader::shareRead() const {
    if (cells_.empty())
        return 1;
    // Stored rows count from 0: those before lastRow_ are passed.
    const auto it =
        std::lower_bound(cells_.cbegin(), cells_.cend(), std::uint32_t(lastRow_),
                         [](const Stored& s, std::uint32_t r) { return std::uint32_t(s.row) < r; });
    return double(it - cells_.cbegin()) / double(cells_.size());
}

} // namespace tombolix::sheets
