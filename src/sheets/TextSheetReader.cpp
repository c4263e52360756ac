#include "sheets/TextSheetReader.h"

#include "platform/TextCodec.h"

#include <QBuffer>
#include <algorithm>
#include <array>
#include <map>

namespace tombolix::sheets {

namespace {

constexpr QChar kQuote = u'"';
// What one read of a file decodes: small enough to cost nothing, large
// enough that a file is read in few calls.
constexpr qint64 kPieceBytes = 256 * 1024;
// The bytes that tell UTF-16 without a mark and the separator.
constexpr qint64 kSampleBytes = 64 * 1024;
constexpr qint64 kSeparatorSampleBytes = 1024 * 1024;

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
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

// The encoding a byte order mark or the zero bytes of the start decide; the
// mark's length goes to `mark`. Utf8 when nothing decides.
TextEncoding encodingOfStart(const QByteArray& head, qsizetype* mark) {
    *mark = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        *mark = 3;
        return TextEncoding::Utf8Bom;
    }
    if (head.startsWith("\xFF\xFE")) {
        *mark = 2;
        return TextEncoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        *mark = 2;
        return TextEncoding::Utf16BE;
    }
    if (head.contains('\0') && looksLikeUtf16(head, true))
        return TextEncoding::Utf16LE;
    if (head.contains('\0') && looksLikeUtf16(head, false))
        return TextEncoding::Utf16BE;
    return TextEncoding::Utf8;
}

// The length of the byte order mark at the device's start.
qsizetype markLength(QIODevice& device) {
    device.seek(0);
    qsizetype mark = 0;
    encodingOfStart(device.peek(4), &mark);
    return mark;
}

// What one pass over a text in an encoding found.
struct Scan {
    qint64 characters = 0;
    qint64 controls = 0;
    bool zero = false;
    bool invalid = false;
    int firstInvalidLine = 0;
};

Scan scan(QIODevice& device, TextEncoding encoding, const QString& path) {
    device.seek(markLength(device));
    TextDecoder decoder(encoding);
    Scan result;
    int line = 1;
    while (true) {
        const QByteArray piece = device.read(kPieceBytes);
        if (piece.isEmpty() && device.bytesAvailable() == 0 && !device.atEnd())
            throw failure::unreadable(path, device.errorString());
        const bool last = device.atEnd();
        const QString text = decoder.decode(piece, last);
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\n')
                ++line;
            else if (u == 0)
                result.zero = true;
            else if (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\f' && u != 0x1A)
                ++result.controls;
            else if (c == QChar::ReplacementCharacter && !result.invalid) {
                result.invalid = true;
                result.firstInvalidLine = line;
            }
        }
        result.characters += text.size();
        if (last)
            break;
    }
    result.invalid = result.invalid || decoder.hasError();
    device.seek(0);
    return result;
}

void refuseBinary(const Scan& s, const QString& path) {
    if (s.zero || s.controls * 100 > s.characters)
        throw failure::notASheet(path, QStringLiteral("文件含有二进制数据。"));
}

void refuseInvalid(const Scan& s, const QString& path) {
    if (s.invalid)
        throw failure::damaged(path, QStringLiteral("第 %1 行有无法识别的文字编码（既不是 "
                                                    "UTF-8，也不是 GBK/GB18030）。")
                                         .arg(std::max(1, s.firstInvalidLine)));
}

// ="000123" is a formula whose value is the text 000123; doubled quotes
// inside stand for one. Anything else stays as written.
QString formulaText(const QString& value) {
    if (value.size() < 3 || !value.startsWith(u"=\"") || !value.endsWith(kQuote))
        return value;
    QString inner;
    const qsizetype end = value.size() - 1;
    for (qsizetype i = 2; i < end; ++i) {
        if (value[i] == kQuote) {
            if (i + 1 < end && value[i + 1] == kQuote) {
                inner += kQuote;
                ++i;
                continue;
            }
            return value;
        }
        inner += value[i];
    }
    return inner;
}

// "sep=;" as the first line: the separator it names, else a null QChar.
QChar separatorLine(QStringView head) {
    qsizetype end = 0;
    while (end < head.size() && !isLineEnd(head[end]))
        ++end;
    const QStringView line = head.left(end);
    if (!line.startsWith(u"sep=", Qt::CaseInsensitive))
        return QChar();
    const QStringView named = line.mid(4);
    if (named == u"\\t")
        return u'\t';
    if (named.size() == 1 && (named[0] == u'\t' || named[0] == u',' || named[0] == u';'))
        return named[0];
    return QChar();
}

} // namespace

TextDecoder::TextDecoder(TextEncoding encoding)
    : encoding_(encoding), decoder_(encoding == TextEncoding::Utf16LE   ? QStringConverter::Utf16LE
                                    : encoding == TextEncoding::Utf16BE ? QStringConverter::Utf16BE
                                                                        : QStringConverter::Utf8) {}

QString TextDecoder::decode(const QByteArray& piece, bool last) {
    if (encoding_ != TextEncoding::Gb18030)
        return decoder_.decode(piece);
    // A byte below 0x30 is never part of a GB18030 character: cut after the
    // last one and carry the rest to the next piece.
    QByteArray bytes = carried_ + piece;
    carried_.clear();
    if (!last) {
        qsizetype cut = bytes.size();
        while (cut > 0 && std::uint8_t(bytes[cut - 1]) >= 0x30)
            --cut;
        if (cut == 0 && bytes.size() < 4 * kPieceBytes)
            cut = -1;
        if (cut < 0) {
            carried_ = bytes;
            return QString();
        }
        if (cut > 0) {
            carried_ = bytes.mid(cut);
            bytes.truncate(cut);
        }
    }
    return TextCodec::decode(bytes);
}

TextEncoding detectEncoding(QIODevice& device, const QString& path) {
    device.seek(0);
    qsizetype mark = 0;
    const TextEncoding given = encodingOfStart(device.peek(kSampleBytes), &mark);
    if (given != TextEncoding::Utf8) {
        const Scan s = scan(device, given, path);
        refuseInvalid(s, path);
        refuseBinary(s, path);
        return given;
    }
    const Scan utf8 = scan(device, TextEncoding::Utf8, path);
    // Binary content is invalid in both encodings: call it binary, seen in
    // the lossy UTF-8 text, before blaming a line's encoding.
    refuseBinary(utf8, path);
    if (!utf8.invalid)
        return TextEncoding::Utf8;
    const Scan gb = scan(device, TextEncoding::Gb18030, path);
    refuseInvalid(gb, path);
    refuseBinary(gb, path);
    return TextEncoding::Gb18030;
}

DecodedText decodeText(const QByteArray& bytes, const QString& path) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    DecodedText result;
    result.encoding = detectEncoding(buffer, path);
    TextDecoder decoder(result.encoding);
    result.text = decoder.decode(bytes.mid(markLength(buffer)), true);
    return result;
}

QString decodeHead(const QByteArray& bytes) {
    qsizetype mark = 0;
    const TextEncoding encoding = encodingOfStart(bytes, &mark);
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
        return TextDecoder(encoding).decode(bytes.mid(mark), true);
    return QString::fromUtf8(bytes.mid(mark));
}

// Characters of a text read on demand: from a string, or decoded piece by
// piece from a device, keeping only what has not been read yet.
class TextStream {
public:
    explicit TextStream(const QString& text) : buffer_(text) {}
    TextStream(QIODevice* device, TextEncoding encoding, const QString& path)
        : device_(device), decoder_(encoding), path_(path) {}

    bool atEnd() { return pos_ >= buffer_.size() && !more(); }
    // Only when not atEnd().
    QChar peek() const { return buffer_[pos_]; }
    QChar get() { return buffer_[pos_++]; }

    // Appends up to the next separator or line end, or until `value` holds
    // more than `limit` characters.
    void appendField(QString& value, QChar separator, qsizetype limit) {
        while (!atEnd()) {
            const QChar* data = buffer_.constData();
            qsizetype i = pos_;
            const qsizetype n = std::min(buffer_.size(), pos_ + limit + 1 - value.size());
            while (i < n && data[i] != separator && !isLineEnd(data[i]))
                ++i;
            value.append(data + pos_, i - pos_);
            pos_ = i;
            if (i < buffer_.size() || value.size() > limit)
                return;
        }
    }

private:
    // Decodes the next piece; false at the end of the text.
    bool more() {
        while (device_ && !ended_) {
            buffer_.remove(0, pos_);
            pos_ = 0;
            const QByteArray piece = device_->read(kPieceBytes);
            if (piece.isEmpty() && !device_->atEnd())
                throw failure::unreadable(path_, device_->errorString());
            ended_ = device_->atEnd();
            buffer_ += decoder_.decode(piece, ended_);
            if (pos_ < buffer_.size())
                return true;
        }
        return false;
    }

    QString buffer_;
    qsizetype pos_ = 0;
    QIODevice* device_ = nullptr;
    TextDecoder decoder_{TextEncoding::Utf8};
    QString path_;
    bool ended_ = false;
};

namespace {

// How a record ended: read, none left, or refused at a column because the
// field or the line ran too long.
struct Parsed {
    bool record = false;
    int longColumn = 0;
    bool longLine = false;
};

// The next record, as Excel splits a text file; see the class comment.
// At the end, `fields` keep the last record.
Parsed parseRecord(TextStream& in, QChar separator, std::vector<QString>& fields) {
    if (in.atEnd())
        return {};
    fields.clear();
    qsizetype lineChars = 0;
    for (int column = 1;; ++column) {
        QString value;
        if (!in.atEnd() && in.peek() == kQuote) {
            in.get();
            while (!in.atEnd()) {
                const QChar c = in.get();
                if (c == kQuote) {
                    if (in.atEnd() || in.peek() != kQuote)
                        break;
                    in.get();
                    value += kQuote;
                } else if (c == u'\r') {
                    // A line break inside a field is one line feed in the cell.
                    if (!in.atEnd() && in.peek() == u'\n')
                        in.get();
                    value += u'\n';
                } else {
                    value += c;
                }
                if (value.size() > kMaxCellChars)
                    return {true, column, false};
            }
        }
        // Unquoted text, or what follows a closing quote, up to the separator.
        in.appendField(value, separator, kMaxCellChars);
        if (value.size() > kMaxCellChars)
            return {true, column, false};
        lineChars += value.size() + 1;
        if (lineChars > kMaxLineChars)
            return {true, column, true};
        if (fields.size() < size_t(kMaxColumns))
            fields.push_back(formulaText(value));
        if (!in.atEnd() && in.peek() == separator) {
            in.get();
            continue;
        }
        if (!in.atEnd() && in.peek() == u'\r')
            in.get();
        if (!in.atEnd() && in.peek() == u'\n')
            in.get();
        return {true, 0, false};
    }
}

} // namespace

QChar detectSeparator(QStringView text, const QString& suffix) {
    constexpr int kSampleRecords = 100;
    const std::array<QChar, 3> order = suffix == QLatin1String("csv")
                                           ? std::array<QChar, 3>{u',', u'\t', u';'}
                                           : std::array<QChar, 3>{u'\t', u',', u';'};
    QChar best = order[0];
    int bestScore = 0;
    std::vector<QString> fields;
    for (const QChar separator : order) {
        // Fields per record over the first records, empty lines left out.
        TextStream in(text.toString());
        std::map<int, int> frequency;
        for (int records = 0; records < kSampleRecords;) {
            const Parsed parsed = parseRecord(in, separator, fields);
            if (!parsed.record || parsed.longColumn)
                break;
            if (fields.size() == 1 && fields[0].isEmpty())
                continue;
            ++frequency[int(fields.size())];
            ++records;
        }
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

TextSheetReader::TextSheetReader(const QString& path, const QString& suffix)
    : SheetReader(path), file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
        throw failure::unreadable(path, file_.errorString());
    if (file_.size() == 0)
        throw failure::empty(path);
    encoding_ = detectEncoding(file_, path);
    // The start of the text names or shows the separator.
    file_.seek(markLength(file_));
    TextDecoder decoder(encoding_);
    const QString head = decoder.decode(file_.read(kSeparatorSampleBytes), file_.atEnd());
    separator_ = separatorLine(head);
    separatorLine_ = !separator_.isNull();
    if (!separatorLine_)
        separator_ = detectSeparator(head, suffix);
    restart();
}

TextSheetReader::~TextSheetReader() = default;

void TextSheetReader::restart() {
    file_.seek(0);
    file_.seek(markLength(file_));
    stream_ = std::make_unique<TextStream>(&file_, encoding_, path());
    row_ = 0;
    fields_.clear();
    if (separatorLine_)
        while (!stream_->atEnd() && !isLineEnd(stream_->get())) {
        }
    if (separatorLine_ && !stream_->atEnd() && stream_->peek() == u'\n')
        stream_->get();
}

bool TextSheetReader::readRecord() {
    const Parsed parsed = parseRecord(*stream_, separator_, fields_);
    if (!parsed.record)
        return false;
    if (row_ >= kMaxRows)
        throw failure::tooLarge(path(), QStringLiteral("超过 %1 行。").arg(kMaxRows));
    ++row_;
    if (parsed.longLine)
        throw failure::lineTooLong(path(), row_, parsed.longColumn);
    if (parsed.longColumn)
        throw failure::cellTooLong(path(), row_, parsed.longColumn);
    return true;
}

Cell TextSheetReader::cell(int row, int column) {
    if (row < 1 || column < 1 || row > kMaxRows)
        return Cell();
    if (row < row_)
        restart();
    while (row_ < row)
        if (!readRecord())
            return Cell();
    if (size_t(column) > fields_.size() || fields_[size_t(column - 1)].isEmpty())
        return Cell();
    return Cell::ofText(fields_[size_t(column - 1)]);
}

int TextSheetReader::nextRowWithData(int row) {
    const auto holdsData = [this] {
        return std::any_of(fields_.cbegin(), fields_.cend(),
                           [](const QString& f) { return !f.isEmpty(); });
    };
    row = std::max(row, 0);
    // The record in hand is the one asked about first, as after the last
    // row an import read.
    if (row_ > 0 && row == row_ - 1 && holdsData())
        return row_;
    if (row < row_ - 1)
        restart();
    while (row_ < row)
        if (!readRecord())
            return 0;
    while (readRecord())
        if (holdsData())
            return row_;
    return 0;
}

double TextSheetReader::shareRead() const {
    return file_.size() > 0 ? double(file_.pos()) / double(file_.size()) : 1;
}

} // namespace tombolix::sheets
