#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tombolix::sheets {

// Raised inside the parsers with what was wrong; the reader adds the file.
struct Broken {
    QString detail;
};

[[noreturn]] void broken(const char* detail);

inline std::uint16_t u16(const char* p) {
    return std::uint16_t(std::uint8_t(p[0]) | std::uint8_t(p[1]) << 8);
}
inline std::uint32_t u32(const char* p) {
    return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16;
}
inline double f64(const char* p) {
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

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// The OLE2 compound document an Excel 97-2003 workbook is stored in: sectors,
// allocation tables, directory. Every damage found is a Broken.
class CompoundFile {
public:
    // Keeps a view of `file`, which must outlive it.
    explicit CompoundFile(const QByteArray& file);

    struct Entry {
        QString name;
        int type = 0; // 2 stream, 5 root
        std::uint32_t start = kEndOfChain;
        quint64 size = 0;
    };

    int entryCount() const { return int(directory_.size() / 128); }
    Entry entry(int index) const;
    QByteArray stream(const Entry& e) const;

private:
    const char* sector(std::uint32_t index) const;

    // The bytes of a chain of sectors; a chain that loops or leaves the
    // table is a broken file.
    template <typename SectorAt>
    QByteArray chain(const std::vector<std::uint32_t>& table, std::uint32_t start, qsizetype size,
                     SectorAt sectorAt) const;

    Bytes file_;
    qsizetype sectorSize_ = 512;
    qsizetype sectorCount_ = 0;
    quint64 miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

} // namespace tombolix::sheets
