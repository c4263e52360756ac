/*
 * Parses an Excel 2003 XML workbook held as text in one pass at construction, keeping only its
 * first worksheet. Styles met before that worksheet map ss:ID to the zero padding their number
 * format asks for, which numbers in those cells then carry. Each value becomes a fixed-size record
 * in cells_, its text appended to texts_ and located through textEnds_. Records stay in row, then
 * column order because an ss:Index may never go backwards, which lets cell(), nextRowWithData()
 * and shareRead() binary-search them. cell() also records the furthest row asked for, on which
 * shareRead() bases its fraction.
 */
#include "sheets/XmlSpreadsheetReader.h"

#include "sheets/NumberFormat.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace tombolix::sheets {

namespace {

// Compared by URI, so any prefix bound to it, or a default namespace, is accepted.
const QString kNamespace = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// The attribute in the workbook's namespace, whatever its prefix.
QStringView attribute(const QXmlStreamReader& xml, QLatin1String name) {
    // An absent attribute gives an empty view, which callers treat as its default.
    for (const auto& attr : xml.attributes())
        if (attr.name() == name && attr.namespaceUri() == kNamespace)
            return attr.value();
    return {};
}

} // namespace

bool isXmlSpreadsheet(QStringView text) {
    // Only the first 4096 characters are looked at: both the element name and the namespace must
    // appear there.
    const QStringView head = text.left(4096);
    return head.trimmed().startsWith(u'<') && head.contains(u"<Workbook") &&
           head.contains(kNamespace);
}

XmlSpreadsheetReader::XmlSpreadsheetReader(const QString& path, const QString& text)
    : SheetReader(path) {
    parse(text);
}

void XmlSpreadsheetReader::parse(const QString& text) {
    QXmlStreamReader xml(text);
    const auto bad = [&](const QString& detail) {
        return failure::damaged(path(),
                                QStringLiteral("第 %1 行：%2").arg(xml.lineNumber()).arg(detail));
    };
    // Given the next position in order, returns ss:Index when present; after row 3, Index="5"
    // gives 5, no Index gives 4, and Index="2" fails.
    const auto position = [&](int next) {
        const QStringView index = attribute(xml, QLatin1String("Index"));
        if (index.isEmpty())
            return next;
        bool ok = false;
        const int value = index.toInt(&ok);
        if (!ok || value < next)
            throw bad(QStringLiteral("位置 %1 无效。").arg(index.toString()));
        return value;
    };
    // Styles whose number format pads with zeros, by ss:ID: a number in
    // such a cell reads as Excel shows it ("000042").
    QHash<QString, int> paddedStyles;
    QString style;
    // Set at the first Worksheet, whose end stops the loop; styles count only before it.
    int depth = 0; // inside the first worksheet: 1
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"Worksheet" && depth == 1)
            break;
        if (!xml.isStartElement())
            continue;
        if (depth == 0 && xml.name() == u"Style") {
            style = attribute(xml, QLatin1String("ID")).toString();
        } else if (depth == 0 && xml.name() == u"NumberFormat") {
            // Capped at 255 so it fits the record's one-byte digits.
            const int digits = zeroPaddedDigits(attribute(xml, QLatin1String("Format")).toString());
            if (digits > 0 && !style.isEmpty())
                paddedStyles.insert(style, std::min(digits, 255));
        } else if (xml.name() == u"Worksheet") {
            depth = 1;
        } else if (depth == 1 && xml.name() == u"Row") {
            row = position(row + 1);
            column = 0;
            if (row > kMaxRows)
                throw bad(QStringLiteral("行号 %1 超出范围。").arg(row));
        } else if (depth == 1 && xml.name() == u"Cell") {
            if (row == 0)
                throw bad(QStringLiteral("单元格不在行中。"));
            column = position(column + 1);
            // An absent MergeAcross reads as 0. A cell at 3 with MergeAcross 2 takes columns 3 to
            // 5, so the next cell without Index lands at 6.
            const int merged = attribute(xml, QLatin1String("MergeAcross")).toInt();
            if (column > kMaxColumns || merged < 0 || merged > kMaxColumns)
                throw bad(QStringLiteral("列号超出范围。"));
            const int at = column;
            column += merged;
            // 0 when the cell's style pads nothing or is unknown.
            const int digits =
                paddedStyles.value(attribute(xml, QLatin1String("StyleID")).toString());
            // The cell's <Data>, if any; comments and notes are skipped.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"Cell")
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() != u"Data") {
                    xml.skipCurrentElement();
                    continue;
                }
                const QString type = attribute(xml, QLatin1String("Type")).toString();
                // Includes the text of nested elements, such as formatted runs inside the Data.
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // Text unless the type says otherwise; an unknown type is kept as text.
                Stored cell{row, at, std::uint8_t(Cell::Kind::Text), 0, 0, 0};
                if (type == u"Number") {
                    bool ok = false;
                    cell.number = value.trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(cell.number))
                        throw bad(QStringLiteral("数字“%1”无效。").arg(value.left(40)));
                    cell.kind = std::uint8_t(Cell::Kind::Number);
                    cell.digits = std::uint8_t(digits);
                } else if (type == u"Boolean") {
                    cell.kind = std::uint8_t(Cell::Kind::Boolean);
                    cell.number = value.trimmed() == u"1" ? 1 : 0;
                } else if (type == u"DateTime") {
                    cell.kind = std::uint8_t(Cell::Kind::Date);
                    const QDateTime when =
                        QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
                    if (!when.isValid())
                        throw bad(QStringLiteral("日期“%1”无效。").arg(value.left(40)));
                    // Kept as seconds from the start of the Julian day count.
                    cell.number = double(when.date().toJulianDay()) * 86400 +
                                  when.time().msecsSinceStartOfDay() / 1000;
                } else if (type == u"Error") {
                    cell.kind = std::uint8_t(Cell::Kind::Error);
                } else if (value.isEmpty()) {
                    continue;
                }
                if (cell.kind == std::uint8_t(Cell::Kind::Text) ||
                    cell.kind == std::uint8_t(Cell::Kind::Error)) {
                    // Text i runs from the end of text i - 1, or 0, up to textEnds_[i].
                    texts_ += value;
                    textEnds_.push_back(texts_.size());
                    cell.text = std::uint32_t(textEnds_.size() - 1);
                }
                cells_.push_back(cell);
            }
        }
    }
    // A break at the end of the first worksheet leaves no error, so content after it is never
    // checked.
    if (xml.hasError())
        throw failure::badXml(path(), QString(), xml.lineNumber(), xml.errorString());
}

Cell XmlSpreadsheetReader::cell(int row, int column) {
    // Only ever grows, so going back to earlier rows does not lower shareRead().
    lastRow_ = std::max(lastRow_, row);
    const auto it =
        std::lower_bound(cells_.cbegin(), cells_.cend(), std::make_pair(row, column),
                         [](const Stored& s, const std::pair<int, int>& at) {
                             return s.row != at.first ? s.row < at.first : s.column < at.second;
                         });
    if (it == cells_.cend() || it->row != row || it->column != column)
        return Cell();
    const auto textOf = [&] {
        const qsizetype start = it->text == 0 ? 0 : textEnds_[it->text - 1];
        return texts_.mid(start, textEnds_[it->text] - start);
    };
    switch (Cell::Kind(it->kind)) {
    case Cell::Kind::Text:
        return Cell::ofText(textOf());
    case Cell::Kind::Error:
        return Cell::ofError(textOf());
    case Cell::Kind::Boolean:
        return Cell::ofBoolean(it->number != 0);
    case Cell::Kind::Date: {
        // Undoes the encoding from parsing: whole days and a remainder in seconds. A remainder of
        // 0 gives a null time, so a value at midnight reads as a date alone.
        const auto seconds = qint64(it->number);
        const QDate day = QDate::fromJulianDay(seconds / 86400);
        const int secondOfDay = int(seconds % 86400);
        const QTime time = secondOfDay == 0 ? QTime() : QTime(0, 0).addSecs(secondOfDay);
        // Excel writes a time of day alone on its first day, 1899-12-31.
        if (day <= QDate(1900, 1, 1) && time.isValid())
            return Cell::ofDate(QDate(), time);
        return Cell::ofDate(day, time);
    }
    default:
        return Cell::ofNumber(it->number, it->digits);
    }
}

int XmlSpreadsheetReader::nextRowWithData(int row) {
    // First record whose row is greater than row, so row 0 gives the first row holding a value; 0
    // when no later row has one.
    const auto it = std::upper_bound(cells_.cbegin(), cells_.cend(), row,
                                     [](int r, const Stored& s) { return r < s.row; });
    return it == cells_.cend() ? 0 : it->row;
}

double XmlSpreadsheetReader::shareRead() const {
    // A sheet with no cells counts as wholly read.
    if (cells_.empty())
        return 1;
    const auto it = std::upper_bound(cells_.cbegin(), cells_.cend(), lastRow_,
                                     [](int r, const Stored& s) { return r < s.row; });
    // The share of records in rows up to lastRow_: 250 of 1000 gives 0.25.
    return double(it - cells_.cbegin()) / double(cells_.size());
}

} // namespace tombolix::sheets
