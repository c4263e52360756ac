#include "sheets/XlsSheetReader.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <map>

namespace tombolix::sheets {

namespace {

// A workbook file this large is no employee list; the whole file is read.
constexpr qint64 kMaxFileBytes = 128LL * 1024 * 1024;
// Excel 97-2003 sheets end at row 65,536 and column 256 (IV).
constexpr std::uint32_t kMaxXlsRows = 65536;
constexpr std::uint32_t kMaxXlsColumns = 256;

// Raised inside the parsers with what was wrong; the reader adds the file.
struct Broken {
    QString detail;
};

[[noreturn]] void broken(const char* detail) {
    throw Broken{QString::fromUtf8(detail)};
}

std::uint16_t u16(const char* p) {
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}
std::uint32_t u32(const char* p) {
    return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16;
}
double f64(const char* p) {
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A bounded view of bytes; every read outside it is a Broken file.
class Bytes {
public:
    Bytes(const char* data, qsizetype size) : data_(data), size_(size) {}
    qsizetype size() const { return size_; }
    const char* at(qsizetype offset, qsizetype length) const {
        if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
            broken("记录超出了文件范围");
        return data_ + offset;
    }
    std::uint16_t u16At(qsizetype offset) const { return u16(at(offset, 2)); }
    std::uint32_t u32At(qsizetype offset) const { return u32(at(offset, 4)); }

private:
    const char* data_;
    qsizetype size_;
};

// ---- The compound document: sectors, allocation tables, directory ----------

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file) : file_(file.constData(), file.size()) {
        const Bytes& f = file_;
        if (f.u16At(0x1C) != 0xFFFE)
            broken("复合文档头部错误");
        const std::uint16_t shift = f.u16At(0x1E);
        const std::uint16_t miniShift = f.u16At(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            broken("复合文档扇区大小错误");
        sectorSize_ = qsizetype(1) << shift;
        sectorCount_ = std::max<qsizetype>(0, (f.size() - sectorSize_) / sectorSize_);
        miniCutoff_ = f.u32At(0x38);

        // The allocation table's own sectors: 109 in the header, the rest in
        // a chain of DIFAT sectors.
        std::vector<std::uint32_t> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const std::uint32_t s = f.u32At(0x4C + 4 * i);
            if (s < kEndOfChain)
                fatSectors.push_back(s);
        }
        std::uint32_t difat = f.u32At(0x44);
        std::vector<bool> seen(size_t(sectorCount_), false);
        const qsizetype perSector = sectorSize_ / 4;
        while (difat < kEndOfChain) {
            if (difat >= std::uint32_t(sectorCount_) || seen[difat])
                broken("复合文档分配表链错误");
            seen[difat] = true;
            const char* p = sector(difat);
            for (qsizetype i = 0; i + 1 < perSector; ++i) {
                const std::uint32_t s = u32(p + 4 * i);
                if (s < kEndOfChain)
                    fatSectors.push_back(s);
            }
            difat = u32(p + 4 * (perSector - 1));
        }
        if (qsizetype(fatSectors.size()) > sectorCount_)
            broken("复合文档分配表过长");
        fat_.reserve(fatSectors.size() * size_t(perSector));
        for (const std::uint32_t s : fatSectors) {
            const char* p = sector(s);
            for (qsizetype i = 0; i < perSector; ++i)
                fat_.push_back(u32(p + 4 * i));
        }

        directory_ =
            chain(fat_, f.u32At(0x30), sectorSize_, [this](std::uint32_t s) { return sector(s); });
        if (directory_.size() < 128)
            broken("复合文档目录为空");
        const Entry root = entry(0);
        miniStream_ =
            chain(fat_, root.start, sectorSize_, [this](std::uint32_t s) { return sector(s); });
        miniStream_.truncate(qsizetype(std::min<quint64>(root.size, quint64(miniStream_.size()))));
        const QByteArray miniFatBytes =
            chain(fat_, f.u32At(0x3C), sectorSize_, [this](std::uint32_t s) { return sector(s); });
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat_.push_back(u32(miniFatBytes.constData() + i));
    }

    struct Entry {
        QString name;
        int type = 0; // 2 stream, 5 root
        std::uint32_t start = kEndOfChain;
        quint64 size = 0;
    };

    int entryCount() const { return int(directory_.size() / 128); }
    Entry entry(int index) const {
        const Bytes d(directory_.constData(), directory_.size());
        const qsizetype base = qsizetype(index) * 128;
        Entry e;
        const int nameBytes = std::min<int>(d.u16At(base + 0x40), 64);
        for (int i = 0; i + 2 <= nameBytes - 2; i += 2)
            e.name += QChar(d.u16At(base + i));
        e.type = std::uint8_t(*d.at(base + 0x42, 1));
        e.start = d.u32At(base + 0x74);
        e.size = d.u32At(base + 0x78);
        return e;
    }

    QByteArray stream(const Entry& e) const {
        QByteArray data;
        if (e.size < miniCutoff_) {
            const Bytes mini(miniStream_.constData(), miniStream_.size());
            data = chain(miniFat_, e.start, 64,
                         [&](std::uint32_t s) { return mini.at(qsizetype(s) * 64, 64); });
        } else {
            data = chain(fat_, e.start, sectorSize_, [this](std::uint32_t s) { return sector(s); });
        }
        if (quint64(data.size()) < e.size)
            broken("工作簿数据流被截断");
        data.truncate(qsizetype(e.size));
        return data;
    }

private:
    const char* sector(std::uint32_t index) const {
        return file_.at((qsizetype(index) + 1) * sectorSize_, sectorSize_);
    }

    // The bytes of a chain of sectors; a chain that loops or leaves the
    // table is a broken file.
    template <typename SectorAt>
    QByteArray chain(const std::vector<std::uint32_t>& table, std::uint32_t start, qsizetype size,
                     SectorAt sectorAt) const {
        QByteArray data;
        std::vector<bool> seen(table.size(), false);
        for (std::uint32_t s = start; s != kEndOfChain; s = table[s]) {
            if (s == kFreeSector && data.isEmpty())
                break;
            if (s >= table.size() || seen[s])
                broken("复合文档扇区链错误");
            seen[s] = true;
            data.append(sectorAt(s), size);
        }
        return data;
    }

    Bytes file_;
    qsizetype sectorSize_ = 512;
    qsizetype sectorCount_ = 0;
    quint64 miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

// ---- BIFF records ---------------------------------------------------------

struct Record {
    std::uint16_t id;
    qsizetype offset; // of the data
    std::uint16_t size;
};

class RecordReader {
public:
    explicit RecordReader(const QByteArray& stream, qsizetype from = 0)
        : bytes_(stream.constData(), stream.size()), pos_(from) {}
    bool next(Record* record) {
        if (pos_ + 4 > bytes_.size())
            return false;
        record->id = bytes_.u16At(pos_);
        record->size = bytes_.u16At(pos_ + 2);
        record->offset = pos_ + 4;
        bytes_.at(record->offset, record->size);
        pos_ = record->offset + record->size;
        return true;
    }
    // The id of the record after the current one, 0 at the end.
    std::uint16_t peekId() const { return pos_ + 2 <= bytes_.size() ? bytes_.u16At(pos_) : 0; }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    qsizetype pos_;
};

// Reads a string or a run of strings that may go on in CONTINUE records:
// a record's data and the data of the CONTINUE records after it, with the
// rule that characters carried into a CONTINUE start with a fresh flags byte.
class ContinuedData {
public:
    ContinuedData(RecordReader& records, const Record& first) : records_(records) {
        pieces_.push_back(first);
    }

    std::uint8_t byte() { return std::uint8_t(*take(1)); }
    std::uint16_t word() {
        char b[2] = {char(byte()), char(byte())};
        return u16(b);
    }
    std::uint32_t dword() {
        const std::uint32_t low = word();
        return low | std::uint32_t(word()) << 16;
    }
    void skip(quint64 count) {
        while (count > 0) {
            ensure();
            const qsizetype n = qsizetype(std::min<quint64>(count, quint64(left())));
            pos_ += n;
            count -= quint64(n);
        }
    }
    // `count` characters, one or two bytes each as `wide` says at first.
    QString chars(quint32 count, bool wide) {
        QString text;
        text.reserve(qsizetype(std::min<quint32>(count, 32768)));
        while (count > 0) {
            if (left() == 0) {
                nextPiece();
                wide = byte() & 1;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype n = std::min<qsizetype>(qsizetype(count), left() / width);
            if (n == 0)
                broken("字符串被截断");
            const char* p = take(n * width);
            for (qsizetype i = 0; i < n; ++i)
                text += wide ? QChar(u16(p + 2 * i)) : QChar(std::uint8_t(p[i]));
            count -= quint32(n);
        }
        return text;
    }
    bool atEnd() { return left() == 0 && records_.peekId() != 0x003C; }

private:
    qsizetype left() const { return pieces_.back().size - pos_; }
    void nextPiece() {
        Record next;
        if (records_.peekId() != 0x003C || !records_.next(&next))
            broken("字符串表被截断");
        pieces_.push_back(next);
        pos_ = 0;
    }
    void ensure() {
        while (left() == 0)
            nextPiece();
    }
    const char* take(qsizetype n) {
        ensure();
        if (n > left())
            broken("字符串跨越了记录边界");
        const char* p = records_.bytes().at(pieces_.back().offset + pos_, n);
        pos_ += n;
        return p;
    }

    RecordReader& records_;
    std::vector<Record> pieces_;
    qsizetype pos_ = 0;
};

// A BIFF8 string: character count (one byte or two), flags, then the
// characters and the formatting runs and phonetic data to skip.
QString unicodeString(ContinuedData& data, bool shortCount) {
    const quint32 count = shortCount ? data.byte() : data.word();
    const std::uint8_t flags = data.byte();
    const quint32 runs = (flags & 0x08) ? data.word() : 0;
    const quint32 phonetic = (flags & 0x04) ? data.dword() : 0;
    QString text = data.chars(count, flags & 0x01);
    data.skip(quint64(runs) * 4 + phonetic);
    return text;
}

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

double rkValue(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

bool holdsName(const QByteArray& file, const char* utf16Name, qsizetype bytes) {
    return file.contains(QByteArray(utf16Name, bytes));
}

} // namespace

XlsSheetReader::XlsSheetReader(const QString& path) : SheetReader(path) {
    QFile file(path);
    if (!file.exists())
        throw failure::notFound(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure::unreadable(path, file.errorString());
    if (file.size() > kMaxFileBytes)
        throw failure::tooLarge(path, QStringLiteral("Excel 97-2003 文件超过 128 MB。"));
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
        readWorkbook(stream);
    } catch (const Broken& b) {
        // A compound document too damaged to list its streams may still be
        // an encrypted workbook: say so rather than call it damaged.
        if (holdsName(bytes, "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32))
            throw failure::passwordProtected(path);
        fail(b.detail);
    }
}

void XlsSheetReader::fail(const QString& detail) const {
    throw failure::damaged(path(), QStringLiteral("Excel 97-2003 文件结构错误：%1。").arg(detail));
}

std::uint32_t XlsSheetReader::addText(const QString& text) {
    texts_ += text;
    textEnds_.push_back(texts_.size());
    return std::uint32_t(textEnds_.size() - 1);
}

QString XlsSheetReader::textAt(std::uint32_t index) const {
    const qsizetype start = index == 0 ? 0 : textEnds_[index - 1];
    return texts_.mid(start, textEnds_[index] - start);
}

void XlsSheetReader::addNumber(std::uint32_t row, std::uint16_t column, std::uint16_t xf,
                               double value) {
    const NumberStyle style = xf < xfStyles_.size() ? xfStyles_[xf] : NumberStyle::Plain;
    const Cell::Kind kind = style == NumberStyle::Date       ? Cell::Kind::Date
                            : style == NumberStyle::Currency ? Cell::Kind::Currency
                                                             : Cell::Kind::Number;
    cells_.push_back({row, column, std::uint8_t(kind), 0, value});
}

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
    std::map<int, NumberStyle> formats;
    std::vector<std::uint16_t> xfFormats;
    std::uint32_t sheetOffset = 0;
    bool sheetFound = false;
    const auto eightBit = [&](const char* p, qsizetype n) {
        const QByteArray raw(p, n);
        if (codePage_ == 936)
            return TextCodec::decode(raw);
        if (codePage_ == 1200 || codePage_ == 1252 || codePage_ == 367)
            return QString::fromLatin1(raw);
        QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage_).toLatin1().constData());
        return decoder.isValid() ? QString(decoder.decode(raw)) : QString::fromLatin1(raw);
    };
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
            QString code;
            if (biff8_) {
                ContinuedData data(records, r);
                data.skip(2);
                code = unicodeString(data, false);
            } else {
                const std::uint8_t n = std::uint8_t(*b.at(r.offset + 2, 1));
                code = eightBit(b.at(r.offset + 3, n), n);
            }
            formats[index] = classifyNumberFormat(code);
            break;
        }
        case 0x00E0: // XF
            xfFormats.push_back(b.u16At(r.offset + 2));
            break;
        case 0x00FC: { // SST and its CONTINUE records
            ContinuedData data(records, r);
            data.skip(4);
            const std::uint32_t unique = data.dword();
            for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i)
                sharedStrings_.push_back(addText(unicodeString(data, false)));
            break;
        }
        case 0x0085: { // BOUNDSHEET: the first worksheet in workbook order
            const std::uint8_t type = std::uint8_t(*b.at(r.offset + 5, 1));
            if (!sheetFound && type == 0) {
                sheetOffset = b.u32At(r.offset);
                sheetFound = true;
            }
            break;
        }
        default:
            break;
        }
        if (r.id == 0x000A) // EOF of the globals
            break;
    }
    if (!sheetFound)
        broken("工作簿中没有工作表");
    for (const std::uint16_t f : xfFormats) {
        const auto it = formats.find(f);
        xfStyles_.push_back(it != formats.end() ? it->second : builtInNumberStyle(f));
    }

    // The worksheet's cell records.
    RecordReader sheet(stream, qsizetype(sheetOffset));
    if (!sheet.next(&r) || r.id != 0x0809)
        broken("工作表开头记录错误");
    const Bytes& s = sheet.bytes();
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
            const std::uint32_t index = s.u32At(r.offset + 6);
            if (index >= sharedStrings_.size())
                broken("共享字符串编号超出范围");
            cells_.push_back(
                {row, column, std::uint8_t(Cell::Kind::Text), sharedStrings_[index], 0});
            break;
        }
        case 0x0204:   // LABEL
        case 0x00D6: { // RSTRING
            const auto [row, column] = position(r);
            QString text;
            if (biff8_) {
                ContinuedData data(sheet, r);
                data.skip(6);
                text = unicodeString(data, false);
            } else {
                const std::uint16_t n = s.u16At(r.offset + 6);
                text = eightBit(s.at(r.offset + 8, n), n);
            }
            cells_.push_back({row, column, std::uint8_t(Cell::Kind::Text), addText(text), 0});
            break;
        }
        case 0x0203: { // NUMBER
            const auto [row, column] = position(r);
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
            if (*s.at(r.offset + 7, 1))
                cells_.push_back(
                    {row, column, std::uint8_t(Cell::Kind::Error), addText(errorName(value)), 0});
            else
                cells_.push_back(
                    {row, column, std::uint8_t(Cell::Kind::Boolean), 0, value ? 1.0 : 0.0});
            break;
        }
        case 0x0006: { // FORMULA: the value of its last calculation
            const auto [row, column] = position(r);
            const char* result = s.at(r.offset + 6, 8);
            if (u16(result + 6) != 0xFFFF) {
                addNumber(row, column, s.u16At(r.offset + 4), f64(result));
                break;
            }
            switch (std::uint8_t(result[0])) {
            case 0: { // text, in the STRING record that follows
                Record next;
                while (sheet.peekId() != 0 && sheet.peekId() != 0x0207 &&
                       (sheet.peekId() == 0x04BC || sheet.peekId() == 0x0221 ||
                        sheet.peekId() == 0x0236))
                    sheet.next(&next);
                if (sheet.peekId() != 0x0207 || !sheet.next(&next))
                    broken("公式的文字结果缺失");
                QString text;
                if (biff8_) {
                    ContinuedData data(sheet, next);
                    text = unicodeString(data, false);
                } else {
                    const std::uint16_t n = s.u16At(next.offset);
                    text = eightBit(s.at(next.offset + 2, n), n);
                }
                cells_.push_back({row, column, std::uint8_t(Cell::Kind::Text), addText(text), 0});
                break;
            }
            case 1:
                cells_.push_back(
                    {row, column, std::uint8_t(Cell::Kind::Boolean), 0, result[2] ? 1.0 : 0.0});
                break;
            case 2:
                cells_.push_back({row, column, std::uint8_t(Cell::Kind::Error),
                                  addText(errorName(std::uint8_t(result[2]))), 0});
                break;
            default: // empty text
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    std::stable_sort(cells_.begin(), cells_.end(), [](const Stored& a, const Stored& c) {
        return a.row != c.row ? a.row < c.row : a.column < c.column;
    });
}

Cell XlsSheetReader::cell(int row, int column) {
    if (row < 1 || column < 1 || row > int(kMaxXlsRows) || column > int(kMaxXlsColumns))
        return Cell();
    const std::uint32_t r = std::uint32_t(row - 1);
    const std::uint16_t c = std::uint16_t(column - 1);
    // The last of equal positions: a later record for a cell replaces it.
    auto it =
        std::upper_bound(cells_.cbegin(), cells_.cend(), std::make_pair(r, c),
                         [](const std::pair<std::uint32_t, std::uint16_t>& at, const Stored& s) {
                             return at.first != s.row ? at.first < s.row : at.second < s.column;
                         });
    if (it == cells_.cbegin())
        return Cell();
    --it;
    if (it->row != r || it->column != c)
        return Cell();
    switch (Cell::Kind(it->kind)) {
    case Cell::Kind::Text: {
        const QString text = textAt(it->text);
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
    default:
        return Cell::ofNumber(it->number);
    }
}

} // namespace tombolix::sheets
