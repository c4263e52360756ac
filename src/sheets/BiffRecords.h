#pragma once

#include "sheets/CompoundFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tombolix::sheets {

// One record of a BIFF5 or BIFF8 workbook stream: id, length, data.
struct Record {
    std::uint16_t id;
    qsizetype offset; // of the data
    std::uint16_t size;
};

// Walks the records of a stream; a record that runs past its end is Broken.
class RecordReader {
public:
    explicit RecordReader(const QByteArray& stream, qsizetype from = 0)
        : bytes_(stream.constData(), stream.size()), pos_(from) {}
    bool next(Record* record);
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
    void skip(quint64 count);
    // `count` characters, one or two bytes each as `wide` says at first.
    QString chars(quint32 count, bool wide);
    bool atEnd() { return left() == 0 && records_.peekId() != 0x003C; }

private:
    qsizetype left() const { return pieces_.back().size - pos_; }
    void nextPiece();
    void ensure() {
        while (left() == 0)
            nextPiece();
    }
    const char* take(qsizetype n);

    RecordReader& records_;
    std::vector<Record> pieces_;
    qsizetype pos_ = 0;
};

// A BIFF8 string: character count (one byte or two), flags, then the
// characters and the formatting runs and phonetic data to skip.
QString unicodeString(ContinuedData& data, bool shortCount);

} // namespace tombolix::sheets
