/*
 * Turns the first HTML table of a page into rows of text cells. parse() scans from the first
 * "<table" tag with its own tokenizer and counts table nesting, so only rows and cells of the
 * outermost table count, while text and <br> inside nested tables still join the open cell. Each
 * non-empty cell is appended to one pooled string and recorded as a Span of column, length and
 * offset. rowFirstCell_ marks where each row's Spans begin, so cell() is a binary search within
 * one row. Rowspans are kept per column in busyThrough so that later rows skip the columns they
 * occupy.
 */
#include "sheets/HtmlSheetReader.h"

#include "platform/TextCodec.h"

#include <QHash>
#include <algorithm>

namespace tombolix::sheets {

namespace {

// Stands for <br> while blanks are collapsed.
constexpr QChar kBreak = QChar(0x0001);

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_';
}

// The character after "<table" must not continue a name, so "<tables>" or "<table-x>" are passed
// over while "<table>", "<table border=1>" and a "<table" at the very end match.
qsizetype findTableTag(QStringView text, qsizetype from = 0) {
    for (qsizetype pos = text.indexOf(u"<table", from, Qt::CaseInsensitive); pos >= 0;
         pos = text.indexOf(u"<table", pos + 1, Qt::CaseInsensitive)) {
        if (pos + 6 == text.size() || !isNameChar(text[pos + 6]))
            return pos;
    }
    return -1;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    QHash<QString, QString> attributes; // lower-case names
    qsizetype end = 0;                  // just past '>'
};

// The tag starting at the '<' at pos.
Tag readTag(QStringView text, qsizetype pos) {
    Tag tag;
    const qsizetype n = text.size();
    qsizetype i = pos + 1;
    if (i < n && text[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < n && isNameChar(text[i]))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart).toString().toLower();
    // Attributes are read until '>' or the end of the text; blanks and '/' between them are
    // skipped, so "<br/>" and "<td />" give no attribute.
    while (i < n && text[i] != u'>') {
        if (isHtmlSpace(text[i]) || text[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype attrStart = i;
        while (i < n && !isHtmlSpace(text[i]) && text[i] != u'=' && text[i] != u'>')
            ++i;
        const QString attr = text.mid(attrStart, i - attrStart).toString().toLower();
        // A character that cannot start a name, such as a stray '=', is stepped over so the loop
        // always advances.
        if (attrStart == i) {
            ++i;
            continue;
        }
        while (i < n && isHtmlSpace(text[i]))
            ++i;
        QString value;
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && isHtmlSpace(text[i]))
                ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const QChar quote = text[i];
                // An unclosed quote takes the rest of the text as the value, and the tag ends
                // there.
                const qsizetype close = text.indexOf(quote, i + 1);
                const qsizetype stop = close < 0 ? n : close;
                value = text.mid(i + 1, stop - i - 1).toString();
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isHtmlSpace(text[i]) && text[i] != u'>')
                    ++i;
                value = text.mid(valueStart, i - valueStart).toString();
            }
        }
        // A repeated attribute keeps its last value; one without '=' is stored with an empty
        // value.
        tag.attributes.insert(attr, value);
    }
    // Without a '>' the tag ends at the text's end, which also ends parse()'s loop.
    tag.end = i < n ? i + 1 : n;
    return tag;
}

QString decodeEntities(const QString& text) {
    static const QHash<QString, QChar> named = {{QStringLiteral("amp"), u'&'},
                                                {QStringLiteral("lt"), u'<'},
                                                {QStringLiteral("gt"), u'>'},
                                                {QStringLiteral("quot"), u'"'},
                                                {QStringLiteral("apos"), u'\''},
                                                {QStringLiteral("nbsp"), u' '},
                                                {QStringLiteral("ensp"), u' '},
                                                {QStringLiteral("emsp"), u' '},
                                                {QStringLiteral("middot"), u'·'},
                                                {QStringLiteral("yen"), u'¥'},
                                                {QStringLiteral("copy"), u'©'},
                                                {QStringLiteral("reg"), u'®'},
                                                {QStringLiteral("times"), u'×'},
                                                {QStringLiteral("mdash"), QChar(0x2014)},
                                                {QStringLiteral("ndash"), QChar(0x2013)},
                                                {QStringLiteral("hellip"), QChar(0x2026)}};
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype semi = text[i] == u'&' ? text.indexOf(u';', i + 1) : -1;
        // An entity is looked for only when a ';' follows within ten characters; otherwise the '&'
        // is kept as text, as is any name not in the table.
        if (semi < 0 || semi - i > 10) {
            out += text[i++];
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // A numeric reference must name a Unicode scalar value: 0, surrogates and values past
            // 0x10FFFF stay as written, so "&#65;" gives "A" while "&#0;" is left alone.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t ch = code;
                out += QString::fromUcs4(&ch, 1);
                i = semi + 1;
                continue;
            }
        } else if (const auto it = named.constFind(name.toLower()); it != named.cend()) {
            out += *it;
            i = semi + 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The shown text of a cell's markup-free content.
QString cellValue(const QString& raw) {
    QString collapsed;
    collapsed.reserve(raw.size());
    bool space = false;
    // Blanks collapse to one blank between visible characters, and none is kept at the start, at
    // the end or beside a break: "  a \n b", a break, " c " becomes "a b", a line break, "c".
    for (const QChar c : raw) {
        if (isHtmlSpace(c)) {
            space = true;
            continue;
        }
        if (c == kBreak) {
            collapsed += c;
            space = false;
            continue;
        }
        if (space && !collapsed.isEmpty() && collapsed.back() != kBreak)
            collapsed += u' ';
        space = false;
        collapsed += c;
    }
    // Entities are decoded only after collapsing, so blanks they produce are kept as written.
    QString value = decodeEntities(collapsed);
    value.replace(kBreak, u'\n');
    return value;
}

// A missing, blank or non-numeric span counts as 1; others are clamped to 1..limit, so colspan="0"
// also takes one column.
int spanOf(const Tag& tag, const QString& name, int limit) {
    bool ok = false;
    const int value = tag.attributes.value(name).trimmed().toInt(&ok);
    return ok ? std::clamp(value, 1, limit) : 1;
}

// Looks only at the first "charset=" in the first 4096 characters and skips opening quotes, so
// charset="GB2312" gives "gb2312".
QString declaredCharset(QStringView html) {
    const QStringView head = html.left(4096);
    const qsizetype at = head.indexOf(u"charset=", 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    qsizetype i = at + 8;
    while (i < head.size() && (head[i] == u'"' || head[i] == u'\''))
        ++i;
    const qsizetype start = i;
    while (i < head.size() && (head[i].isLetterOrNumber() || head[i] == u'-' || head[i] == u'_'))
        ++i;
    return head.mid(start, i - start).toString().toLower();
}

} // namespace

Markup classifyMarkup(QStringView text, const QString& suffix) {
    const QStringView trimmed = text.trimmed();
    const bool markupFirst = trimmed.startsWith(u'<');
    const bool hasTable = findTableTag(text) >= 0;
    if (markupFirst) {
        // Excel's own XML workbook also has <Table>, with rows and cells of
        // other names: it is not a web page.
        if (trimmed.left(4096).contains(u"urn:schemas-microsoft-com:office:spreadsheet") &&
            !trimmed.left(4096).contains(u"<html", Qt::CaseInsensitive))
            return Markup::None;
        if (hasTable)
            return Markup::Table;
        const QStringView head = trimmed.left(1024);
        if (head.contains(u"<html", Qt::CaseInsensitive) ||
            head.startsWith(u"<!doctype html", Qt::CaseInsensitive))
            return Markup::PageWithoutTable;
        return Markup::None;
    }
    // Text that does not open with '<' is taken as a table only under a page-like suffix, and only
    // if it holds a "<table" tag.
    const bool pageName = suffix == QLatin1String("xls") || suffix == QLatin1String("htm") ||
                          suffix == QLatin1String("html");
    return hasTable && pageName ? Markup::Table : Markup::None;
}

HtmlSheetReader::HtmlSheetReader(const QString& path, const QByteArray& bytes, DecodedText decoded)
    : SheetReader(path) {
    // Only a UTF-8 decoding is revisited: a page that declares gb*, x-gbk or cp936 is decoded
    // again from the raw bytes with TextCodec::decode.
    if (decoded.encoding == TextEncoding::Utf8) {
        const QString charset = declaredCharset(decoded.text);
        if (charset.startsWith(QLatin1String("gb")) || charset == QLatin1String("x-gbk") ||
            charset == QLatin1String("cp936"))
            decoded.text = TextCodec::decode(bytes);
    }
    parse(decoded.text);
}

void HtmlSheetReader::parse(QStringView html) {
    const qsizetype n = html.size();
    // With no table tag pos is -1, the loop never runs, and the reader has no rows.
    qsizetype pos = findTableTag(html);
    int depth = 0;
    int row = 0;
    bool rowOpen = false;
    bool cellOpen = false;
    int column = 1;
    int cellColumn = 0;
    QString raw;
    std::vector<int> busyThrough; // per column: last row a rowspan holds
    const auto closeCell = [&] {
        if (!cellOpen)
            return;
        cellOpen = false;
        const QString value = cellValue(raw);
        raw.clear();
        // Empty cells are not stored, and cells that colspans pushed past kMaxColumns are dropped;
        // both read back as empty.
        if (value.isEmpty() || cellColumn > kMaxColumns)
            return;
        // pool_.size() taken before the append is the new text's offset.
        cells_.push_back({cellColumn, std::int32_t(value.size()), pool_.size()});
        pool_ += value;
    };
    const auto closeRow = [&] {
        closeCell();
        // Only an open row is recorded, so a stray or repeated </tr> adds no row; an open row with
        // no stored cells still counts.
        if (rowOpen)
            rowFirstCell_.push_back(qsizetype(cells_.size()));
        rowOpen = false;
    };
    const auto openRow = [&] {
        closeRow();
        // The limit is checked before counting, so row kMaxRows still opens and the next one
        // throws.
        if (row >= kMaxRows)
            throw failure::tooLarge(path(), QStringLiteral("表格超过 %1 行。").arg(kMaxRows));
        ++row;
        rowOpen = true;
        column = 1;
    };
    while (pos >= 0 && pos < n) {
        const qsizetype lt = html.indexOf(u'<', pos);
        const qsizetype textEnd = lt < 0 ? n : lt;
        // Text between tags belongs to the open cell, if any; text outside cells is dropped.
        if (cellOpen && textEnd > pos)
            raw += html.mid(pos, textEnd - pos);
        if (lt < 0)
            break;
        if (html.mid(lt, 4) == u"<!--") {
            const qsizetype close = html.indexOf(u"-->", lt + 4);
            pos = close < 0 ? n : close + 3;
            continue;
        }
        // A '<' not followed by a letter or '/' is literal text, as in "a < b".
        if (lt + 1 >= n || !(html[lt + 1].isLetter() || html[lt + 1] == u'/')) {
            if (cellOpen)
                raw += u'<';
            pos = lt + 1;
            continue;
        }
        const Tag tag = readTag(html, lt);
        pos = tag.end;
        // Script and style content is skipped up to the matching closing tag, which is then read
        // as a tag and ignored.
        if (!tag.closing &&
            (tag.name == QLatin1String("script") || tag.name == QLatin1String("style"))) {
            const qsizetype close =
                html.indexOf(QStringLiteral("</") + tag.name, pos, Qt::CaseInsensitive);
            pos = close < 0 ? n : close;
            continue;
        }
        // The first tag read is the table tag found above, so depth 1 is the outer table; its
        // closing tag, or a stray one that brings depth to 0, ends the parse.
        if (tag.name == QLatin1String("table")) {
            depth += tag.closing ? -1 : 1;
            if (depth <= 0)
                break;
            continue;
        }
        // Inside nested tables rows and cells are not split out: their text stays in the outer
        // cell, and only <br> is honoured.
        if (depth != 1) {
            if (cellOpen && tag.name == QLatin1String("br"))
                raw += kBreak;
            continue;
        }
        if (tag.name == QLatin1String("tr")) {
            if (tag.closing)
                closeRow();
            else
                openRow();
        } else if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) {
            if (tag.closing) {
                closeCell();
                continue;
            }
            // A cell with no <tr> before it opens a row of its own.
            if (!rowOpen)
                openRow();
            closeCell();
            // Columns still held by a rowspan from an earlier row are skipped: after <td
            // rowspan=2> in column 1 of row 1, busyThrough[1] is 2, so row 2's first cell lands in
            // column 2.
            while (size_t(column) < busyThrough.size() && busyThrough[size_t(column)] >= row)
                ++column;
            const int colspan = spanOf(tag, QStringLiteral("colspan"), kMaxColumns);
            const int rowspan = spanOf(tag, QStringLiteral("rowspan"), kMaxRows);
            cellOpen = true;
            cellColumn = column;
            // Rowspans are recorded only within kMaxColumns; a colspan widens the held range,
            // capped at the last column.
            if (rowspan > 1 && column <= kMaxColumns) {
                const int last = std::min(column + colspan - 1, kMaxColumns);
                if (busyThrough.size() <= size_t(last))
                    busyThrough.resize(size_t(last) + 1, 0);
                for (int c = column; c <= last; ++c)
                    busyThrough[size_t(c)] = row + rowspan - 1;
            }
            // The column only grows within a row, which keeps each row's Spans sorted for cell();
            // capping at kMaxColumns + 1 sends later cells past the limit, where closeCell drops
            // them.
            column = std::min(column + colspan, kMaxColumns + 1);
        } else if (cellOpen && tag.name == QLatin1String("br")) {
            raw += kBreak;
        }
    }
    // Closes a cell or row the page left open at its end or at </table>.
    closeRow();
}

Cell HtmlSheetReader::cell(int row, int column) {
    // Rows past the last and columns below 1 read as empty.
    if (row < 1 || column < 1 || row > rowCount())
        return Cell();
    // The furthest row asked for is what shareRead measures.
    lastRow_ = std::max(lastRow_, row);
    const auto first = cells_.begin() + rowFirstCell_[size_t(row - 1)];
    const auto last = cells_.begin() + rowFirstCell_[size_t(row)];
    // A row's Spans are in strictly increasing column order, so lower_bound either finds the
    // column or shows that it holds no cell.
    const auto it =
        std::lower_bound(first, last, column, [](const Span& s, int c) { return s.column < c; });
    if (it == last || it->column != column)
        return Cell();
    return Cell::ofText(pool_.mid(it->offset, it->length));
}

int HtmlSheetReader::nextRowWithData(int row) {
    // The first row after `row` whose Span range is non-empty; 0 when there is none; a negative
    // row searches from row 1.
    for (int r = std::max(row, 0) + 1; r <= rowCount(); ++r)
        if (rowFirstCell_[size_t(r)] > rowFirstCell_[size_t(r - 1)])
            return r;
    return 0;
}

double HtmlSheetReader::shareRead() const {
    // The share of stored cells lying in rows up to the furthest asked: with 200 cells, 50 of them
    // in rows 1 to lastRow_, this is 0.25; a table with no cells reports 1.
    return cells_.empty() ? 1 : double(rowFirstCell_[size_t(lastRow_)]) / double(cells_.size());
}

} // namespace tombolix::sheets
