/*
 * Reads the first worksheet of an Excel .xlsx package through libzip. The constructor locates the
 * workbook, picks the sheet part through the workbook's relationships and unpacks it once to
 * measure it. It then loads cell styles and shared strings, whose allowed count depends on that
 * measurement, and opens the sheet XML at its sheetData. Cells are read forward one row at a time,
 * keeping only the current row. cell and nextRowWithData advance through readNextRow and reopen
 * the sheet for a row already passed, while failXml turns every XML or unpacking failure into a
 * FileError.
 */
#include "sheets/XlsxSheetReader.h"

#include "platform/LibraryFileName.h"
#include "sheets/ZipStream.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <zip.h>

namespace tombolix::sheets {

namespace {

// What one part may unpack to: a zip can claim or hold far more than it
// occupies, and every byte read costs time.
constexpr qint64 kMaxSheetBytes = 1LL << 30;
constexpr qint64 kMaxStringsBytes = 128LL << 20;
constexpr qint64 kMaxOtherBytes = 16LL << 20;

const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");

// The fewest bytes of a cell that uses a shared string: <c t="s"><v>0</v></c>.
constexpr qint64 kMinSharedCellBytes = 21;

// Excel writes characters XML cannot hold as _xHHHH_.
QString unescapeOoxml(QString text) {
    // A text without "_x" is returned unchanged. Otherwise each underscore followed by x, four hex
    // digits and an underscore becomes that UTF-16 code unit, and a run whose four characters are
    // not hex stays as written. For example, "a_x000D_b" becomes a, a carriage return and b.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// "AB12" -> 28; 0 when there are no letters or too many.
int columnOfReference(QStringView ref) {
    // Reads leading letters in either case as a base-26 number and stops at the first other
    // character: "AB12" gives 1 × 26 + 2 = 28. Once the running value passes kMaxColumns it
    // returns kMaxColumns + 1 at once, so a long run of letters cannot overflow. readNextRow
    // rejects that value.
    int column = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (column > kMaxColumns)
            return kMaxColumns + 1;
    }
    return column;
}

// Turns a relationship target into a part name. A leading slash means the package root; anything
// else is relative to xl/. Each "/../" is removed with the segment before it. In
// "xl/worksheets/../x", "/../" is at 13 and the slash before it at 2, so the 14 characters from
// index 3 go, leaving "xl/x".
QString resolvePart(const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString part = QStringLiteral("xl/") + target;
    // "xl/worksheets/../x" -> "xl/x"
    while (true) {
        const qsizetype up = part.indexOf(QLatin1String("/../"));
        if (up <= 0)
            break;
        const qsizetype parent = part.lastIndexOf(u'/', up - 1);
        part.remove(parent + 1, up + 4 - parent - 1);
    }
    return part;
}

} // namespace

// zip_open failures are sorted into unreadable, out-of-memory and damaged-archive errors. The
// later steps run in a fixed order. readWorkbook names the sheet, styles and strings parts;
// checkSheetSize sets sheetBytes_, which readSharedStrings needs for its limit; restartSheet comes
// last. On any failure the reader and device are released before the archive, and the exception is
// rethrown.
XlsxSheetReader::XlsxSheetReader(const QString& path) : SheetReader(path) {
    int error = 0;
    archive_ = zip_open(zipFileName(path).constData(), ZIP_RDONLY, &error);
    if (!archive_) {
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_NOENT)
            throw failure::unreadable(path, QStringLiteral("打开文件失败。"));
        if (error == ZIP_ER_MEMORY)
            throw failure::tooLarge(path, QStringLiteral("内存不足。"));
        throw failure::damaged(path, QStringLiteral("压缩包结构错误。"));
    }
    try {
        // The workbook part is looked up ignoring letter case.
        if (zip_name_locate(archive_, kWorkbookPart.toUtf8().constData(), ZIP_FL_NOCASE) < 0)
            throw failure::notASheet(path, QStringLiteral("压缩包中没有 Excel 工作簿。"));
        readWorkbook();
        checkSheetSize();
        readStyles(stylesPart_);
        readSharedStrings(stringsPart_);
        restartSheet();
    } catch (...) {
        sheetXml_.reset();
        sheetDevice_.reset();
        zip_discard(archive_);
        throw;
    }
}

// The XML reader reads from the device and the device from the archive, so they are released in
// that order before zip_discard.
XlsxSheetReader::~XlsxSheetReader() {
    sheetXml_.reset();
    sheetDevice_.reset();
    zip_discard(archive_);
}

// Picks the most specific error. A part unpacked past its cap and a text longer than kMaxCellChars
// come first; the latter is reported in the sheet part at the current row and column, at least 1.
// An unpacking failure comes next, and otherwise the parser's own error with its line. The first
// three checks apply only when the reader's device is a ZipPartDevice.
void XlsxSheetReader::failXml(const QXmlStreamReader& xml, const QString& part) const {
    const auto* device = dynamic_cast<const ZipPartDevice*>(xml.device());
    if (device && device->overCap())
        throw failure::tooLarge(path(), QStringLiteral("%1 解压后太大。").arg(part));
    if (device && device->overRun()) {
        if (part == sheetPart_)
            throw failure::cellTooLong(path(), std::max(1, cachedRow_), std::max(1, column_));
        throw failure::tooLarge(
            path(), QStringLiteral("%1 中有一段文字超过 %2 个字符。").arg(part).arg(kMaxCellChars));
    }
    if (device && device->failed())
        throw failure::damaged(path(), QStringLiteral("无法解压 %1。").arg(part));
    throw failure::badXml(path(), part, xml.lineNumber(), xml.errorString());
}

// The relationships part may be missing, in which case the default strings and styles paths stay.
// Each relationship is stored by Id with its type and resolved part, and a sharedStrings or styles
// relation replaces the default path. The workbook part itself is required.
void XlsxSheetReader::readWorkbook() {
    // The workbook's relationships: id -> (type, part).
    QHash<QString, std::pair<QString, QString>> relations;
    stringsPart_ = QStringLiteral("xl/sharedStrings.xml");
    stylesPart_ = QStringLiteral("xl/styles.xml");
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (auto device = openPart(archive_, path(), relsPart, kMaxOtherBytes, true)) {
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"Relationship")
                continue;
            const auto attrs = xml.attributes();
            const QString type = attrs.value(QLatin1String("Type")).toString();
            const QString part = resolvePart(attrs.value(QLatin1String("Target")).toString());
            relations.insert(attrs.value(QLatin1String("Id")).toString(), {type, part});
            if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsPart_ = part;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPart_ = part;
        }
        if (xml.hasError())
            failXml(xml, relsPart);
    }

    auto device = openPart(archive_, path(), kWorkbookPart, kMaxOtherBytes, false);
    QXmlStreamReader xml(device.get());
    QString name;
    bool firstHidden = false;
    bool otherVisible = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // date1904 and fullCalcOnLoad count as set only for "1" or "true".
        const auto isTrue = [](QStringView value) { return value == u"1" || value == u"true"; };
        if (xml.name() == u"workbookPr") {
            date1904_ = isTrue(xml.attributes().value(QLatin1String("date1904")));
        } else if (xml.name() == u"calcPr") {
            calculateOnLoad_ = isTrue(xml.attributes().value(QLatin1String("fullCalcOnLoad")));
        } else if (xml.name() == u"sheet") {
            // A sheet is hidden when it has a state attribute other than visible; no state means
            // visible.
            const bool hidden = !xml.attributes().value(QLatin1String("state")).isEmpty() &&
                                xml.attributes().value(QLatin1String("state")) != u"visible";
            // Once a sheet part is chosen, later sheet entries only feed otherVisible.
            if (!sheetPart_.isEmpty()) {
                otherVisible = otherVisible || !hidden;
                continue;
            }
            QString id;
            // The relationship id is matched by local name, whatever its namespace prefix.
            for (const auto& attr : xml.attributes())
                if (attr.name() == u"id")
                    id = attr.value().toString();
            const auto it = relations.constFind(id);
            // With no relationships at all, the first sheet falls back to
            // xl/worksheets/sheet1.xml. An entry whose relationship is not a worksheet, such as a
            // chart sheet, is passed over and counted like a later sheet.
            if (it == relations.cend() && relations.isEmpty())
                sheetPart_ = QStringLiteral("xl/worksheets/sheet1.xml");
            else if (it != relations.cend() && it->first.endsWith(QLatin1String("/worksheet")))
                sheetPart_ = it->second;
            else
                otherVisible = otherVisible || !hidden;
            if (!sheetPart_.isEmpty()) {
                name = xml.attributes().value(QLatin1String("name")).toString();
                firstHidden = hidden;
            }
        }
    }
    if (xml.hasError())
        failXml(xml, kWorkbookPart);
    if (sheetPart_.isEmpty())
        throw failure::damaged(path(), QStringLiteral("工作簿中没有工作表。"));
    // The flag is true only when the chosen sheet is hidden and some other sheet entry is visible.
    setSheet(name, firstHidden && otherVisible);
}

void XlsxSheetReader::checkSheetSize() {
    // Unpacked once without reading the XML, which is quick, so a bomb is
    // refused before a row of it is imported.
    auto device = openPart(archive_, path(), sheetPart_, kMaxSheetBytes, false, false);
    // The chunks are discarded; only the device's unpacked count is kept, and shareRead and
    // readSharedStrings measure against it.
    char buffer[64 * 1024];
    while (device->read(buffer, sizeof buffer) > 0) {
    }
    sheetBytes_ = device->unpacked();
    if (device->overCap())
        throw failure::tooLarge(path(), QStringLiteral("%1 解压后太大。").arg(sheetPart_));
    if (device->failed())
        throw failure::damaged(path(), QStringLiteral("无法解压 %1。").arg(sheetPart_));
}

// A missing styles part leaves styles_ empty, so every number is plain. numFmt elements give
// custom formats by id. Each xf inside cellXfs, in document order, becomes the style at that
// index, which a cell names in its s attribute. An id with no custom format takes the built-in
// style with no padded digits, and xf elements outside cellXfs are ignored.
void XlsxSheetReader::readStyles(const QString& part) {
    auto device = openPart(archive_, path(), part, kMaxOtherBytes, true);
    if (!device)
        return;
    QHash<int, Style> custom;
    QXmlStreamReader xml(device.get());
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Tested before the start-element filter, so the end of cellXfs is seen.
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"numFmt") {
            const QString code = attrs.value(QLatin1String("formatCode")).toString();
            custom.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                          {classifyNumberFormat(code), zeroPaddedDigits(code)});
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = attrs.value(QLatin1String("numFmtId")).toInt();
            const auto it = custom.constFind(id);
            styles_.push_back(it != custom.cend() ? *it : Style{builtInNumberStyle(id), 0});
        }
    }
    if (xml.hasError())
        failXml(xml, part);
}

void XlsxSheetReader::readSharedStrings(const QString& part) {
    auto device = openPart(archive_, path(), part, kMaxStringsBytes, true);
    if (!device)
        return;
    // The strings are shared by every worksheet: the others count at the
    // size their headers give, the one read as measured.
    qint64 sheets = sheetBytes_;
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive_, zip_uint64_t(i), 0, &stat) != 0 || !stat.name ||
            !(stat.valid & ZIP_STAT_SIZE))
            continue;
        const QString name = QString::fromUtf8(stat.name);
        if (name.startsWith(QLatin1String("xl/worksheets/"), Qt::CaseInsensitive) &&
            name.compare(sheetPart_, Qt::CaseInsensitive) != 0)
            sheets += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(kMaxSheetBytes)));
    }
    // Each shared-string cell takes at least 21 bytes. With 2,100 bytes of worksheets, 2,100 / 21
    // + 1 = 101 strings are accepted, and a 102nd throws tooLarge.
    const qint64 maxStrings = sheets / kMinSharedCellBytes + 1;
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"si")
            continue;
        // A string item: plain <t>, or runs of <r><t>; <rPh> holds phonetic
        // guides, which are not part of the text.
        QString item;
        // Text from every t element of the item is joined, whether direct or inside runs; rPh
        // subtrees are skipped whole, so their t elements are never read.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"si")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else if (xml.name() == u"t")
                item += xml.readElementText();
        }
        // Each string takes a cell of some worksheet; more are no table of
        // this workbook, and would only take memory.
        if (qint64(stringEnds_.size()) >= maxStrings)
            throw failure::tooLarge(
                path(),
                QStringLiteral("%1 中的共享字符串比所有工作表的单元格能用到的还多。").arg(part));
        // Strings are stored unescaped as UTF-8 in one buffer with an end offset each, so index i
        // spans from the previous end to stringEnds_[i].
        strings_ += unescapeOoxml(item).toUtf8();
        stringEnds_.push_back(std::uint32_t(strings_.size()));
    }
    if (xml.hasError())
        failXml(xml, part);
}

// The index must be below stringEnds_.size(); readCell checks it before calling.
QString XlsxSheetReader::sharedString(qsizetype index) const {
    const qsizetype start = index == 0 ? 0 : stringEnds_[size_t(index - 1)];
    return QString::fromUtf8(strings_.constData() + start, stringEnds_[size_t(index)] - start);
}

// Reopens the sheet part from its start and reads up to the sheetData start tag, with all row and
// column state back at 0. The reader is reset before the device it reads from. If sheetData never
// appears, sheetEnded_ stays true and the sheet has no rows.
void XlsxSheetReader::restartSheet() {
    sheetXml_.reset();
    sheetDevice_.reset();
    sheetDevice_ = openPart(archive_, path(), sheetPart_, kMaxSheetBytes, false);
    sheetXml_ = std::make_unique<QXmlStreamReader>(sheetDevice_.get());
    sheetEnded_ = true;
    cachedRow_ = 0;
    previousRow_ = 0;
    column_ = 0;
    rowCells_.clear();
    QXmlStreamReader& xml = *sheetXml_;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheetData") {
            sheetEnded_ = false;
            return;
        }
    }
    if (xml.hasError())
        failXml(xml, sheetPart_);
}

// Reads the next row element into rowCells_ and returns true, or returns false once sheetData or
// the document ends. Elements between rows are skipped whole. A row without r is numbered one past
// the last, and numbers must rise strictly and stay within kMaxRows. previousRow_ keeps the row
// before, so rows strictly between the two are known to have no element.
bool XlsxSheetReader::readNextRow() {
    if (sheetEnded_)
        return false;
    QXmlStreamReader& xml = *sheetXml_;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"sheetData")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() != u"row") {
            xml.skipCurrentElement();
            continue;
        }
        rowCells_.clear();
        dataBeyond_ = false;
        const QStringView r = xml.attributes().value(QLatin1String("r"));
        bool ok = true;
        const qint64 number = r.isEmpty() ? qint64(cachedRow_) + 1 : r.toLongLong(&ok);
        if (!ok || number <= cachedRow_ || number > kMaxRows)
            throw failure::damaged(
                path(), QStringLiteral("%1 中的行号 %2 无效。")
                            .arg(sheetPart_, r.isEmpty() ? QString::number(number) : r.toString()));
        previousRow_ = cachedRow_;
        cachedRow_ = int(number);
        int column = 0;
        column_ = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"row")
                return true;
            if (!xml.isStartElement())
                continue;
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const auto attrs = xml.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            // A cell without r takes the next column, and columns must rise strictly; this keeps
            // rowCells_ sorted for the binary search in cell.
            const int at = ref.isEmpty() ? column + 1 : columnOfReference(ref);
            if (at <= column || at > kMaxColumns)
                throw failure::damaged(path(), QStringLiteral("%1 第 %2 行的单元格位置 %3 无效。")
                                                   .arg(sheetPart_)
                                                   .arg(cachedRow_)
                                                   .arg(ref.toString()));
            column = column_ = at;
            const CellType type = cellType(attrs.value(QLatin1String("t")));
            // Cells past lastColumn() are not kept, but dataBeyond_ notes whether any of them held
            // a value, so nextRowWithData still counts the row as holding data.
            if (column > lastColumn()) {
                dataBeyond_ = skipCell(type) || dataBeyond_;
                continue;
            }
            const QStringView s = attrs.value(QLatin1String("s"));
            const int style = s.isEmpty() ? -1 : s.toInt();
            Cell value = readCell(cachedRow_, column, type, style);
            // Empty cells are not stored.
            if (value.kind != Cell::Kind::Empty)
                rowCells_.push_back({column, std::move(value)});
        }
        // Reached when the document ends inside a row: after the error check the sheet is marked
        // ended and false is returned.
        break;
    }
    if (xml.hasError())
        failXml(xml, sheetPart_);
    sheetEnded_ = true;
    return false;
}

// Maps a cell's t attribute to how readCell reads its value; a missing t or "n" is a number, and
// any unknown value is Other, which is read as a number too.
XlsxSheetReader::CellType XlsxSheetReader::cellType(QStringView t) {
    if (t.isEmpty() || t == u"n")
        return CellType::Number;
    if (t == u"s")
        return CellType::Shared;
    if (t == u"inlineStr")
        return CellType::Inline;
    if (t == u"str")
        return CellType::FormulaText;
    if (t == u"b")
        return CellType::Boolean;
    if (t == u"e")
        return CellType::Error;
    if (t == u"d")
        return CellType::Date;
    return CellType::Other;
}

// Consumes a cell past the last column and returns whether it holds anything, meaning a v, is or f
// child. A shared-string value counts only when its index is valid and names a non-empty string.
bool XlsxSheetReader::skipCell(CellType type) {
    QXmlStreamReader& xml = *sheetXml_;
    bool value = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"v" && type == CellType::Shared) {
            // The index alone tells whether the cell holds text.
            bool ok = false;
            const qlonglong index = xml.readElementText().toLongLong(&ok);
            if (ok && index >= 0 && size_t(index) < stringEnds_.size())
                value = value || stringEnds_[size_t(index)] >
                                     (index == 0 ? 0 : stringEnds_[size_t(index - 1)]);
            continue;
        }
        value = value || xml.name() == u"v" || xml.name() == u"is" || xml.name() == u"f";
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        failXml(xml, sheetPart_);
    return value;
}

// Gathers the cell's v text, whether it has an f, and the joined t text of an inline is element,
// then converts the value by type.
Cell XlsxSheetReader::readCell(int row, int column, CellType type, int style) {
    QXmlStreamReader& xml = *sheetXml_;
    QString value;
    bool hasValue = false;
    bool formula = false;
    QString inlineText;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"v") {
            value = xml.readElementText();
            hasValue = true;
        } else if (xml.name() == u"f") {
            formula = true;
            xml.skipCurrentElement();
        } else if (xml.name() == u"is") {
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"is")
                    break;
                if (xml.isStartElement() && xml.name() == u"rPh")
                    xml.skipCurrentElement();
                else if (xml.isStartElement() && xml.name() == u"t")
                    inlineText += xml.readElementText();
            }
            hasValue = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        failXml(xml, sheetPart_);
    const auto bad = [&] {
        return failure::damaged(path(), QStringLiteral("%1 第 %2 行第 %3 列的值“%4”无效。")
                                            .arg(sheetPart_)
                                            .arg(row)
                                            .arg(column)
                                            .arg(value.left(40)));
    };
    // A formula's result is trustworthy only when calculated and kept; an
    // empty text result is written as a text.
    if (formula && (calculateOnLoad_ || !hasValue ||
                    (value.isEmpty() && type != CellType::FormulaText && type != CellType::Inline)))
        return Cell::ofUncalculated();
    // With no v or is and no formula, the cell is empty.
    if (!hasValue)
        return Cell();
    if (type == CellType::Shared) {
        bool ok = false;
        const qlonglong index = value.toLongLong(&ok);
        if (!ok || index < 0 || size_t(index) >= stringEnds_.size())
            throw bad();
        const QString text = sharedString(qsizetype(index));
        // An empty shared string reads as an empty cell.
        return text.isEmpty() ? Cell() : Cell::ofText(text);
    }
    if (type == CellType::Inline || type == CellType::FormulaText) {
        const QString text = unescapeOoxml(type == CellType::FormulaText ? value : inlineText);
        return text.isEmpty() ? Cell() : Cell::ofText(text);
    }
    if (type == CellType::Boolean)
        return Cell::ofBoolean(value.trimmed() == u"1" || value.trimmed() == u"true");
    if (type == CellType::Error)
        return Cell::ofError(value.trimmed());
    if (type == CellType::Date) {
        // A d cell holds an ISO 8601 date-time, and a time of exactly midnight is dropped so the
        // cell reads as a day alone. A value that parses only as a date is also accepted; anything
        // else is damaged.
        const QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (at.isValid())
            return Cell::ofDate(at.date(), at.time() == QTime(0, 0) ? QTime() : at.time());
        const QDate day = QDate::fromString(value.trimmed(), Qt::ISODate);
        if (!day.isValid())
            throw bad();
        return Cell::ofDate(day, QTime());
    }
    // A blank number value reads as empty; any other value must parse as a finite double.
    if (value.trimmed().isEmpty())
        return Cell();
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw bad();
    // The s index selects a style from cellXfs; a missing or out-of-range index gives a plain
    // number with no padded digits.
    const Style look = style >= 0 && size_t(style) < styles_.size() ? styles_[size_t(style)]
                                                                    : Style{NumberStyle::Plain, 0};
    return styledNumber(number, look.style, date1904_, look.digits);
}

// Reading only moves forward. A row before cachedRow_ but after previousRow_ has no element, so it
// is empty without reopening. With cachedRow_ 10 and previousRow_ 7, row 8 is empty at once, while
// row 7 reopens the sheet. A row skipped over while reading forward is empty too.
Cell XlsxSheetReader::cell(int row, int column) {
    if (row < 1 || column < 1 || row > kMaxRows || column > lastColumn())
        return Cell();
    if (row < cachedRow_) {
        if (row > previousRow_)
            return Cell();
        restartSheet();
    }
    while (cachedRow_ < row && readNextRow()) {
    }
    if (row != cachedRow_)
        return Cell();
    // rowCells_ is in ascending column order, so a binary search finds the column.
    const auto it = std::lower_bound(rowCells_.cbegin(), rowCells_.cend(), column,
                                     [](const RowCell& c, int col) { return c.column < col; });
    return it != rowCells_.cend() && it->column == column ? it->value : Cell();
}

// Returns the number of the first row after row that holds data, counting dataBeyond_, or 0 when
// the sheet ends first. A row before previousRow_ may come before rows already passed, so the
// sheet is reopened.
int XlsxSheetReader::nextRowWithData(int row) {
    if (row < previousRow_)
        restartSheet();
    while (cachedRow_ < row)
        if (!readNextRow())
            return 0;
    const auto holdsData = [this] { return !rowCells_.empty() || dataBeyond_; };
    // If reading stopped past row, the row now held is the first one after it and may already be
    // the answer.
    if (cachedRow_ > row && holdsData())
        return cachedRow_;
    while (readNextRow())
        if (holdsData())
            return cachedRow_;
    return 0;
}

// Progress is the share of the measured unpacked size read so far, at most 1. An ended sheet or a
// measured size of zero counts as fully read.
double XlsxSheetReader::shareRead() const {
    if (sheetEnded_ || sheetBytes_ == 0)
        return 1;
    return std::min(1.0, double(sheetDevice_->unpacked()) / double(sheetBytes_));
}

} // namespace tombolix::sheets
