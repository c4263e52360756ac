/*
 * Reads the records of a BIFF workbook stream and the strings whose characters run on into
 * CONTINUE records (id 0x003C). RecordReader::next reports each record's id, length and data
 * offset and moves past it. ContinuedData reads from a first record and pulls in the next CONTINUE
 * only when the current piece is used up. unicodeString reads a BIFF8 string's header, its
 * characters and the trailing data it skips.
 */
#include "sheets/BiffRecords.h"

#include <algorithm>

namespace tombolix::sheets {

// Returns false only when fewer than 4 header bytes remain. bytes_.at checks that the record's
// data lies within the stream before pos_ moves past it.
bool RecordReader::next(Record* record) {
    if (pos_ + 4 > bytes_.size())
        return false;
    record->id = bytes_.u16At(pos_);
    record->size = bytes_.u16At(pos_ + 2);
    record->offset = pos_ + 4;
    bytes_.at(record->offset, record->size);
    pos_ = record->offset + record->size;
    return true;
}

// Crosses into as many CONTINUE records as the count needs. Running past the last one ends in
// broken() from nextPiece.
void ContinuedData::skip(quint64 count) {
    while (count > 0) {
        ensure();
        const qsizetype n = qsizetype(std::min<quint64>(count, quint64(left())));
        pos_ += n;
        count -= quint64(n);
    }
}

// The reservation is capped so a huge count from damaged data cannot reserve that much. A CONTINUE
// that carries characters opens with a flags byte whose bit 0 sets the width anew. Example: five
// wide characters with 6 bytes left read 3 here and 2 from the next piece. n is 0 when one byte is
// left for a wide character, and that is reported as broken.
QString ContinuedData::chars(quint32 count, bool wide) {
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

// Only a CONTINUE record directly after the current piece is taken; reading restarts at its first
// byte.
void ContinuedData::nextPiece() {
    Record next;
    if (records_.peekId() != 0x003C || !records_.next(&next))
        broken("字符串表被截断");
    pieces_.push_back(next);
    pos_ = 0;
}

const char* ContinuedData::take(qsizetype n) {
    ensure();
    if (n > left())
        broken("字符串跨越了记录边界");
    const char* p = records_.bytes().at(pieces_.back().offset + pos_, n);
    pos_ += n;
    return p;
}

// Flag bit 0 means two-byte characters, bit 3 adds a word count of formatting runs of 4 bytes
// each, and bit 2 adds a dword byte count of phonetic data. Both are skipped after the characters;
// 2 runs and no phonetic data skip 8 bytes.
QString unicodeString(ContinuedData& data, bool shortCount) {
    const quint32 count = shortCount ? data.byte() : data.word();
    const std::uint8_t flags = data.byte();
    const quint32 runs = (flags & 0x08) ? data.word() : 0;
    const quint32 phonetic = (flags & 0x04) ? data.dword() : 0;
    QString text = data.chars(count, flags & 0x01);
    data.skip(quint64(runs) * 4 + phonetic);
    return text;
}

} // namespace tombolix::sheets
