/*
 * Measures GB18030 characters by byte ranges alone, so text can be cut at a character boundary.
 */
#include "platform/TextCodec.h"

// The byte structure of the code page, the same on every system.
namespace tombolix {

namespace {

bool isLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isDigit(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

} // namespace

qsizetype TextCodec::charLength(const QByteArray& bytes, qsizetype pos) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const qsizetype left = bytes.size() - pos;
    // A byte that is not a lead byte, or a lead byte with nothing after it, counts as one.
    if (!isLead(at(0)) || left < 2)
        return 1;
    const unsigned char second = at(1);
    // A digit as the second byte needs the four-byte form lead, digit, lead, digit.
    if (isDigit(second))
        return left >= 4 && isLead(at(2)) && isDigit(at(3)) ? 4 : 1;
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
        return 2;
    return 1;
}

QByteArray TextCodec::leftBytes(const QByteArray& bytes, qsizetype maxBytes) {
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = 0;
    // Steps over whole characters: with maxBytes 3 and two two-byte characters, end stops at 2.
    while (end < bytes.size()) {
        const qsizetype next = end + charLength(bytes, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return bytes.left(end);
}

} // namespace tombolix
