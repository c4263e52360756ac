/*
 * Holds a table column by column, each in one of three forms: 64-bit integers with a missing flag
 * per row and a count of missing cells, texts as offsets into a TextBytes store of blocks, or
 * plain QVariants. fit() changes a column's form only when a new value does not suit it. An
 * Integer column with no value yet turns Text on its first text; any other mismatch turns it into
 * Variants, and it stays so. appendFrom() copies a SQLite statement's row, taking integers and
 * texts straight into the first two forms. cell() turns any form back into a QVariant, and
 * appendKey() writes the key text that RowIndex compares. rows_ is shared by all columns and grows
 * only after each of them has taken its cell.
 */
#include "platform/RowStore.h"

#include "platform/Error.h"
#include "platform/SqliteStatement.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tombolix {

namespace {

// Bytes that QString reads back unchanged: well-formed UTF-8 without a
// leading byte-order mark. Others are held as QString reads them, so the
// bytes of a cell always equal the UTF-8 of its text.
bool isPlainUtf8(const unsigned char* s, size_t n) {
    if (n >= 3 && s[0] == 0xef && s[1] == 0xbb && s[2] == 0xbf)
        return false;
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets the length of the sequence, the least code point it may encode and
        // the first bits of that code point.
        int length;
        unsigned min;
        unsigned cp;
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            min = 0x80;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            min = 0x800;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < size_t(length))
            return false;
        for (int k = 1; k < length; ++k) {
            if ((s[i + size_t(k)] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3f);
        }
        // This refuses overlong forms, such as C0 80 for 0, which decodes below its minimum 0x80.
        // It also refuses values past U+10FFFF and surrogate halves.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += size_t(length);
    }
    return true;
}

bool isAscii(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

RowStore::RowStore(int columns) : columns_(size_t(columns)) {}

// Writes the length first, seven bits a byte starting from the lowest, with the high bit set on
// every byte but the last, then the text itself. A 300-byte text gets the prefix AC 02: 300 & 0x7f
// = 0x2C, with 0x80 added, then 300 >> 7 = 2.
RowStore::Span RowStore::TextBytes::append(const char* data, size_t size) {
    char length[5];
    size_t prefix = 0;
    for (quint64 left = size;; left >>= 7) {
        length[prefix++] = char((left & 0x7f) | (left > 0x7f ? 0x80 : 0));
        if (left <= 0x7f)
            break;
    }
    const quint64 total = prefix + size;
    quint64 at = end_;
    // A new block is taken when the text would run past the last block or would cross from one
    // block into the next.
    if (at + total > quint64(blocks_.size()) << kShift || (at & (kBlock - 1)) + total > kBlock) {
        // A text never runs across two blocks, unless it is longer than one:
        // then it gets blocks of its own, one after another in memory.
        at = quint64(blocks_.size()) << kShift;
        const quint64 count = std::max<quint64>(1, (total + kBlock - 1) / kBlock);
        // Offsets must stay below kNoValue, the mark of a cell without a value, so that no stored
        // text can ever read as missing.
        if (at + count * kBlock > kNoValue)
            throw DbError(QStringLiteral("Too much text in one column to hold"));
        // Left uninitialised: pages never written cost nothing.
        owned_.emplace_back(new char[count * kBlock]);
        for (quint64 i = 0; i < count; ++i)
            blocks_.push_back(owned_.back().get() + i * kBlock);
    }
    // The high bits of the offset pick the block and the low bits the place inside it. The checks
    // above ensure the whole text lies in memory from there.
    char* out = blocks_[at >> kShift] + (at & (kBlock - 1));
    std::memcpy(out, length, prefix);
    if (size > 0)
        std::memcpy(out + prefix, data, size);
    end_ = at + total;
    return Span(at);
}

// Reads back the prefix that append() wrote, seven bits a byte from the lowest, and returns the
// bytes that follow it together with their count.
std::pair<const char*, quint32> RowStore::TextBytes::text(Span start) const {
    const char* p = blocks_[start >> kShift] + (start & (kBlock - 1));
    quint32 size = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        size |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80))
            break;
    }
    return {p, size};
}

RowStore::Span RowStore::storeText(Column& column, const char* data, size_t size) const {
    // Bytes that QString would change are first passed through it, so the stored bytes are what
    // cell() decodes and what appendKey() copies as they stand.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QByteArray plain;
    if (!isPlainUtf8(bytes, size)) {
        plain = QString::fromUtf8(data, qsizetype(size)).toUtf8();
        data = plain.constData();
        size = size_t(plain.size());
    }
    return column.bytes.append(data, size);
}

RowStore::Span RowStore::textSpan(Column& column, const QVariant& value) const {
    // An invalid value stores no bytes, only kNoValue.
    if (!value.isValid())
        return kNoValue;
    const QByteArray text = value.toString().toUtf8();
    return storeText(column, text.constData(), size_t(text.size()));
}

// A column whose cells so far have no value takes texts from now on.
void RowStore::becomeText(Column& column) const {
    // Called only while every cell is missing, so the integer placeholders can be dropped and
    // every existing row becomes kNoValue.
    column = Column{};
    column.kind = Column::Kind::Text;
    column.spans.assign(size_t(rows_), kNoValue);
}

// An integer into an Integer column and a text into a Text column are copied straight from the
// statement. Every other case, nulls included, goes through insertCell() at row rows_, which may
// change the column's form first.
void RowStore::appendFrom(sqlite3_stmt* stmt) {
    for (size_t c = 0; c < columns_.size(); ++c) {
        Column& column = columns_[c];
        const int i = int(c);
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            if (column.kind == Column::Kind::Integer) {
                column.integers.push_back(sqlite3_column_int64(stmt, i));
                column.missing.push_back(false);
                continue;
            }
            break;
        case SQLITE_TEXT:
            if (column.kind == Column::Kind::Integer && column.missingCount == rows_)
                becomeText(column);
            if (column.kind == Column::Kind::Text) {
                column.spans.push_back(
                    storeText(column, reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                              size_t(sqlite3_column_bytes(stmt, i))));
                continue;
            }
            break;
        default:
            break;
        }
        insertCell(column, rows_, sqlite::columnValue(stmt, i));
    }
    // rows_ grows only after all columns have taken their cell, since becomeText() and fit() size
    // a column by rows_.
    ++rows_;
}

// Returns at once for an invalid value, since every form can hold a missing cell. Only LongLong
// counts as an integer, so an Int value also turns an Integer column into Variants, as a real in
// it or an integer in a Text column would.
void RowStore::fit(Column& column, const QVariant& value) const {
    if (!value.isValid() || column.kind == Column::Kind::Variant)
        return;
    const bool isInteger = value.typeId() == QMetaType::LongLong;
    const bool isText = value.typeId() == QMetaType::QString;
    if (column.kind == Column::Kind::Integer && isInteger)
        return;
    if (column.kind == Column::Kind::Text && isText)
        return;
    if (column.kind == Column::Kind::Integer && isText && column.missingCount == rows_) {
        becomeText(column);
        return;
    }
    std::vector<QVariant> variants;
    variants.reserve(size_t(rows_));
    // The cells are read before the column is cleared, since cell() needs the old form to read
    // them.
    for (int r = 0; r < rows_; ++r)
        variants.push_back(cell(column, r));
    column = Column{};
    column.kind = Column::Kind::Variant;
    column.variants = std::move(variants);
}

void RowStore::insertCell(Column& column, int at, const QVariant& value) {
    // Called before rows_ grows, so fit() sees only the rows already held.
    fit(column, value);
    const auto a = size_t(at);
    switch (column.kind) {
    case Column::Kind::Integer:
        // A missing integer is held as 0 with its flag set, so integers and missing stay the same
        // length.
        column.integers.insert(column.integers.begin() + ptrdiff_t(a),
                               value.isValid() ? value.toLongLong() : 0);
        column.missing.insert(column.missing.begin() + ptrdiff_t(a), !value.isValid());
        column.missingCount += value.isValid() ? 0 : 1;
        break;
    case Column::Kind::Text:
        column.spans.insert(column.spans.begin() + ptrdiff_t(a), textSpan(column, value));
        break;
    case Column::Kind::Variant:
        column.variants.insert(column.variants.begin() + ptrdiff_t(a), value);
        break;
    }
}

void RowStore::setCell(Column& column, int row, const QVariant& value) {
    fit(column, value);
    const auto r = size_t(row);
    switch (column.kind) {
    case Column::Kind::Integer:
        // The count moves by the change in missing state: a value replacing a missing cell takes
        // one off, and a missing cell replacing a value adds one.
        column.missingCount += (value.isValid() ? 0 : 1) - (column.missing[r] ? 1 : 0);
        column.integers[r] = value.isValid() ? value.toLongLong() : 0;
        column.missing[r] = !value.isValid();
        break;
    case Column::Kind::Text:
        // The old bytes stay behind unused until the data set opens again.
        column.spans[r] = textSpan(column, value);
        break;
    case Column::Kind::Variant:
        column.variants[r] = value;
        break;
    }
}

// Columns beyond the given row's length get invalid values, that is, missing cells.
void RowStore::insert(int at, const Row& row) {
    for (size_t c = 0; c < columns_.size(); ++c)
        insertCell(columns_[c], at, c < row.size() ? row[c] : QVariant());
    ++rows_;
}

void RowStore::replace(int row, const Row& values) {
    for (size_t c = 0; c < columns_.size(); ++c)
        setCell(columns_[c], row, c < values.size() ? values[c] : QVariant());
}

void RowStore::remove(int row) {
    const auto r = ptrdiff_t(row);
    for (Column& column : columns_) {
        switch (column.kind) {
        case Column::Kind::Integer:
            column.missingCount -= column.missing[size_t(r)] ? 1 : 0;
            column.integers.erase(column.integers.begin() + r);
            column.missing.erase(column.missing.begin() + r);
            break;
        // The text's bytes stay in the column's store; only the offset goes.
        case Column::Kind::Text:
            column.spans.erase(column.spans.begin() + r);
            break;
        case Column::Kind::Variant:
            column.variants.erase(column.variants.begin() + r);
            break;
        }
    }
    --rows_;
}

QVariant RowStore::cell(const Column& column, int row) const {
    const auto r = size_t(row);
    switch (column.kind) {
    case Column::Kind::Integer:
        return column.missing[r] ? QVariant() : QVariant(column.integers[r]);
    case Column::Kind::Text: {
        const Span span = column.spans[r];
        if (span == kNoValue)
            return QVariant();
        // Never a null string for an empty text, as the engine gives it: the
        // pointer is never null.
        const auto [text, size] = column.bytes.text(span);
        return QVariant(QString::fromUtf8(text, qsizetype(size)));
    }
    case Column::Kind::Variant:
        return column.variants[r];
    }
    return QVariant();
}

QVariant RowStore::value(int row, int column) const {
    return cell(columns_[size_t(column)], row);
}

RowStore::Row RowStore::row(int row) const {
    Row values;
    values.reserve(columns_.size());
    for (const Column& column : columns_)
        values.push_back(cell(column, row));
    return values;
}

// RowIndex checks this before it reads integer(), which looks only at the integer vector.
bool RowStore::holdsOnlyIntegers(int column) const {
    const Column& c = columns_[size_t(column)];
    return c.kind == Column::Kind::Integer && c.missingCount == 0;
}

qint64 RowStore::integer(int row, int column) const {
    // A missing cell reads as 0 here, so callers first check holdsOnlyIntegers().
    return columns_[size_t(column)].integers[size_t(row)];
}

// An invalid value adds nothing, so a missing field shows as an empty one between the separators.
void RowStore::appendValueKey(QByteArray& key, const QVariant& value, bool lowerCase) {
    key += (lowerCase ? value.toString().toLower() : value.toString()).toUtf8();
}

// Appends the cell's text without building a QVariant. An integer gives its decimal digits, a text
// its stored bytes, and a missing cell nothing.
void RowStore::appendKey(QByteArray& key, int row, int column, bool lowerCase) const {
    const Column& c = columns_[size_t(column)];
    const auto r = size_t(row);
    switch (c.kind) {
    case Column::Kind::Integer: {
        if (c.missing[r])
            return;
        // Twenty characters, for -9223372036854775808, is the longest a qint64 writes, so 24 bytes
        // are enough.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, c.integers[r]).ptr;
        key.append(digits, qsizetype(end - digits));
        return;
    }
    case Column::Kind::Text: {
        const Span span = c.spans[r];
        if (span == kNoValue)
            return;
        const auto [text, size] = c.bytes.text(span);
        if (!lowerCase) {
            key.append(text, qsizetype(size));
        } else if (isAscii(text, size)) {
            for (quint32 i = 0; i < size; ++i) {
                const char ch = text[i];
                key += ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
            }
        } else {
            key += QString::fromUtf8(text, qsizetype(size)).toLower().toUtf8();
        }
        return;
    }
    case Column::Kind::Variant:
        appendValueKey(key, c.variants[r], lowerCase);
        return;
    }
}

} // namespace tombolix
