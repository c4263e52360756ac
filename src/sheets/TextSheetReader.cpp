#include "sheets/TextSheetReader.h"

#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <map>

namespace tombolix::sheets {

namespace {

constexpr QChar kQuote = u'"';

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Decodes with Qt's converter; false when a byte sequence was invalid.
bool decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes, QString* out) {
    QStringDecoder decoder(encoding);
    *out = decoder.decode(bytes);
    return !decoder.hasError();
}

// UTF-16 without a byte order mark shows as a zero byte in every other place
// for the Latin part of the text; anything else with zero bytes is binary.
bool looksLikeUtf16(const QByteArray& bytes, bool littleEndian) {
    const qsizetype pairs = std::min<qsizetype>(bytes.size() / 2, 32768);
    if (pairs == 0)
        return false;
    qsizetype highZero = 0;
    qsizetype lowZero = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const char first = bytes[2 * i];
        const char second = bytes[2 * i + 1];
        highZero += (littleEndian ? second : first) == 0;
        lowZero += (littleEndian ? first : second) == 0;
    }
    return highZero * 10 >= pairs * 4 && lowZero * 20 < pairs;
}

int lineOf(const QString& text, qsizetype pos) {
    return int(std::count(text.cbegin(), text.cbegin() + pos, u'\n')) + 1;
}

void refuseBinary(const QString& text, const QString& path) {
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            throw failure::notASheet(path, QStringLiteral("文件含有二进制数据。"));
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != 0x1A)
            ++controls;
    }
    if (controls * 100 > text.size())
        throw failure::notASheet(path, QStringLiteral("文件含有二进制数据。"));
}

// The record at pos, as Excel splits a text file; see the class comment.
// `fields` may be null to find the record's end alone.
qsizetype readRecord(QStringView text, qsizetype pos, QChar separator,
                     std::vector<QString>* fields) {
    const qsizetype n = text.size();
    if (fields)
        fields->clear();
    while (true) {
        QString value;
        if (pos < n && text[pos] == kQuote) {
            ++pos;
            while (pos < n) {
                const QChar c = text[pos];
                if (c == kQuote) {
                    if (pos + 1 < n && text[pos + 1] == kQuote) {
                        if (fields)
                            value += kQuote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (c == u'\r') {
                    // A line break inside a field is one line feed in the cell.
                    if (fields)
                        value += u'\n';
                    pos += (pos + 1 < n && text[pos + 1] == u'\n') ? 2 : 1;
                    continue;
                }
                if (fields)
                    value += c;
                ++pos;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the separator.
        const qsizetype start = pos;
        while (pos < n && text[pos] != separator && !isLineEnd(text[pos]))
            ++pos;
        if (fields && fields->size() < size_t(kMaxColumns)) {
            value += text.mid(start, pos - start);
            fields->push_back(std::move(value));
        }
        if (pos < n && text[pos] == separator) {
            ++pos;
            continue;
        }
        if (pos < n && text[pos] == u'\r')
            ++pos;
        if (pos < n && text[pos] == u'\n')
            ++pos;
        return pos;
    }
}

// Fields per record over the first records, empty lines left out.
std::vector<int> fieldCounts(QStringView text, QChar separator) {
    constexpr int kSampleRecords = 100;
    std::vector<int> counts;
    qsizetype pos = 0;
    std::vector<QString> fields;
    while (pos < text.size() && counts.size() < size_t(kSampleRecords)) {
        const qsizetype start = pos;
        pos = readRecord(text, pos, separator, &fields);
        const bool blank = fields.size() == 1 && fields[0].isEmpty();
        if (!blank)
            counts.push_back(int(fields.size()));
        if (pos == start)
            break;
    }
    return counts;
}

} // namespace

DecodedText decodeText(const QByteArray& bytes, const QString& path) {
    DecodedText result;
    const auto refuseInvalid = [&](const QString& text) {
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        if (bad >= 0)
            throw failure::damaged(path, QStringLiteral("第 %1 行有无法识别的文字编码（既不是 "
                                                        "UTF-8，也不是 GBK/GB18030）。")
                                             .arg(lineOf(text, bad)));
    };
    const auto fromUtf16 = [&](QByteArrayView data, bool little) {
        QString text;
        decodeStrictly(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, data, &text);
        refuseInvalid(text);
        return text;
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.encoding = TextEncoding::Utf8Bom;
        decodeStrictly(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), &result.text);
        refuseInvalid(result.text);
    } else if (bytes.startsWith("\xFF\xFE")) {
        result.encoding = TextEncoding::Utf16LE;
        result.text = fromUtf16(QByteArrayView(bytes).sliced(2), true);
    } else if (bytes.startsWith("\xFE\xFF")) {
        result.encoding = TextEncoding::Utf16BE;
        result.text = fromUtf16(QByteArrayView(bytes).sliced(2), false);
    } else if (bytes.contains('\0') && looksLikeUtf16(bytes, true)) {
        result.encoding = TextEncoding::Utf16LE;
        result.text = fromUtf16(bytes, true);
    } else if (bytes.contains('\0') && looksLikeUtf16(bytes, false)) {
        result.encoding = TextEncoding::Utf16BE;
        result.text = fromUtf16(bytes, false);
    } else if (decodeStrictly(QStringConverter::Utf8, bytes, &result.text)) {
        result.encoding = TextEncoding::Utf8;
    } else {
        result.encoding = TextEncoding::Gb18030;
        // Binary content is invalid in both encodings: call it binary, seen
        // in the lossy UTF-8 text, before blaming a line's encoding.
        refuseBinary(result.text, path);
        result.text = TextCodec::decode(bytes);
        refuseInvalid(result.text);
    }
    refuseBinary(result.text, path);
    return result;
}

QChar detectSeparator(QStringView text, const QString& suffix) {
    const std::array<QChar, 3> order = suffix == QLatin1String("csv")
                                           ? std::array<QChar, 3>{u',', u'\t', u';'}
                                           : std::array<QChar, 3>{u'\t', u',', u';'};
    QChar best = order[0];
    int bestScore = 0;
    for (const QChar separator : order) {
        const std::vector<int> counts = fieldCounts(text, separator);
        std::map<int, int> frequency;
        for (const int c : counts)
            ++frequency[c];
        int score = 0;
        for (const auto& [fieldCount, records] : frequency)
            if (fieldCount > 1 && records > score)
                score = records;
        if (score > bestScore) {
            best = separator;
            bestScore = score;
        }
    }
    return best;
}

TextSheetReader::TextSheetReader(const QString& path, DecodedText decoded, const QString& suffix)
    : SheetReader(path), text_(std::move(decoded.text)), encoding_(decoded.encoding),
      separator_(detectSeparator(text_, suffix)) {
    qsizetype pos = 0;
    while (pos < text_.size()) {
        if (rowStarts_.size() >= size_t(kMaxRows))
            throw failure::tooLarge(path, QStringLiteral("超过 %1 行。").arg(kMaxRows));
        rowStarts_.push_back(pos);
        pos = parseRecord(pos, nullptr);
    }
}

qsizetype TextSheetReader::parseRecord(qsizetype pos, std::vector<QString>* fields) const {
    return readRecord(text_, pos, separator_, fields);
}

void TextSheetReader::loadRow(int row) {
    if (row == cachedRow_)
        return;
    parseRecord(rowStarts_[size_t(row - 1)], &cachedFields_);
    cachedRow_ = row;
}

Cell TextSheetReader::cell(int row, int column) {
    if (row < 1 || column < 1 || row > rowCount())
        return Cell();
    loadRow(row);
    if (size_t(column) > cachedFields_.size() || cachedFields_[size_t(column - 1)].isEmpty())
        return Cell();
    return Cell::ofText(cachedFields_[size_t(column - 1)]);
}

} // namespace tombolix::sheets
