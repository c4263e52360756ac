/*
 * Reads an OLE2 compound document held in memory. The constructor checks the header, gathers the
 * allocation table's sectors from the header and the DIFAT chain, then loads the directory, the
 * mini stream and the mini allocation table, each through chain(). entry() decodes one 128-byte
 * directory record, and stream() returns an entry's bytes. Those bytes come from the mini stream
 * in 64-byte blocks when the entry's size is below the cutoff, and from full sectors otherwise.
 * Sectors and directory records are reached through Bytes::at, so a read past the data raises
 * Broken.
 */
#include "sheets/CompoundFile.h"

#include <algorithm>

namespace tombolix::sheets {

void broken(const char* detail) {
    throw Broken{QString::fromUtf8(detail)};
}

// Sector 0 starts one sector size into the file, after the header block: with 512-byte sectors,
// sector 3 is bytes 2048 to 2559, and at() raises Broken when that reaches past the end.
const char* CompoundFile::sector(std::uint32_t index) const {
    return file_.at((qsizetype(index) + 1) * sectorSize_, sectorSize_);
}

template <typename SectorAt>
QByteArray CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                               qsizetype size, SectorAt sectorAt) const {
    QByteArray data;
    std::vector<bool> seen(table.size(), false);
    for (std::uint32_t s = start; s != kEndOfChain; s = table[s]) {
        // A chain that starts at a free sector reads as empty; a free marker met after data has
        // been read fails the range check below instead.
        if (s == kFreeSector && data.isEmpty())
            break;
        // seen stops a chain that loops back on itself; without it a cyclic table would append
        // forever.
        if (s >= table.size() || seen[s])
            broken("复合文档扇区链错误");
        seen[s] = true;
        data.append(sectorAt(s), size);
    }
    return data;
}

CompoundFile::CompoundFile(const QByteArray& file) : file_(file.constData(), file.size()) {
    const Bytes& f = file_;
    if (f.u16At(0x1C) != 0xFFFE)
        broken("复合文档头部错误");
    const std::uint16_t shift = f.u16At(0x1E);
    const std::uint16_t miniShift = f.u16At(0x20);
    // Only 512- or 4096-byte sectors and 64-byte mini sectors are accepted; stream() relies on the
    // 64.
    if ((shift != 9 && shift != 12) || miniShift != 6)
        broken("复合文档扇区大小错误");
    sectorSize_ = qsizetype(1) << shift;
    // Counts whole sectors after the header block; a trailing partial sector is not counted.
    sectorCount_ = std::max<qsizetype>(0, (f.size() - sectorSize_) / sectorSize_);
    miniCutoff_ = f.u32At(0x38);

    // The allocation table's own sectors: 109 in the header, the rest in
    // a chain of DIFAT sectors.
    std::vector<std::uint32_t> fatSectors;
    for (int i = 0; i < 109; ++i) {
        // Header slots holding kEndOfChain or kFreeSector are unused and skipped.
        const std::uint32_t s = f.u32At(0x4C + 4 * i);
        if (s < kEndOfChain)
            fatSectors.push_back(s);
    }
    std::uint32_t difat = f.u32At(0x44);
    std::vector<bool> seen(size_t(sectorCount_), false);
    const qsizetype perSector = sectorSize_ / 4;
    // Each DIFAT sector lists table sectors in all but its last slot, which links to the next
    // DIFAT sector.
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
    // A table longer than the file's sector count is rejected before reserve() below sizes fat_
    // from it.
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
    // At least one 128-byte record is needed, because entry(0), the root, is read next.
    if (directory_.size() < 128)
        broken("复合文档目录为空");
    const Entry root = entry(0);
    miniStream_ =
        chain(fat_, root.start, sectorSize_, [this](std::uint32_t s) { return sector(s); });
    // The root's declared size trims the padding of the last sector, but never beyond what the
    // chain yielded.
    miniStream_.truncate(qsizetype(std::min<quint64>(root.size, quint64(miniStream_.size()))));
    const QByteArray miniFatBytes =
        chain(fat_, f.u32At(0x3C), sectorSize_, [this](std::uint32_t s) { return sector(s); });
    // Entries are read four bytes at a time; a trailing partial entry is ignored.
    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
        miniFat_.push_back(u32(miniFatBytes.constData() + i));
}

CompoundFile::Entry CompoundFile::entry(int index) const {
    const Bytes d(directory_.constData(), directory_.size());
    const qsizetype base = qsizetype(index) * 128;
    Entry e;
    const int nameBytes = std::min<int>(d.u16At(base + 0x40), 64);
    // nameBytes counts the UTF-16 name with its terminating null, so the loop stops one character
    // early: 10 bytes give 4 characters, and the cap of 64 bytes allows at most 31.
    for (int i = 0; i + 2 <= nameBytes - 2; i += 2)
        e.name += QChar(d.u16At(base + i));
    e.type = std::uint8_t(*d.at(base + 0x42, 1));
    e.start = d.u32At(base + 0x74);
    e.size = d.u32At(base + 0x78);
    return e;
}

QByteArray CompoundFile::stream(const Entry& e) const {
    QByteArray data;
    // Streams below the cutoff (4096 unless the header says otherwise) live in the mini stream as
    // 64-byte blocks chained by miniFat_; larger ones use full sectors chained by fat_.
    if (e.size < miniCutoff_) {
        const Bytes mini(miniStream_.constData(), miniStream_.size());
        data = chain(miniFat_, e.start, 64,
                     [&](std::uint32_t s) { return mini.at(qsizetype(s) * 64, 64); });
    } else {
        data = chain(fat_, e.start, sectorSize_, [this](std::uint32_t s) { return sector(s); });
    }
    // A chain shorter than the declared size raises Broken; a longer one carries the padding of
    // its last block, which the truncate cuts off.
    if (quint64(data.size()) < e.size)
        broken("工作簿数据流被截断");
    data.truncate(qsizetype(e.size));
    return data;
}

} // namespace tombolix::sheets
