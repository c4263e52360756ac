#include "platform/TextCodec.h"

#include <windows.h>

// The Windows side converts with the system's code pages: GB18030 is code page
// 54936 and GBK is 936. Characters beyond the Basic Multilingual Plane (an
// emoji) are four-byte GB18030 sequences computed here, so they survive also
// where only code page 936 is installed.
namespace tombolix {

namespace {

constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;
constexpr char16_t kReplacement = 0xFFFD;

UINT diskCodePage() {
    static const UINT codePage = IsValidCodePage(kGb18030) ? kGb18030 : kGbk;
    return codePage;
}

// The four-byte sequences from 90 30 81 30 on count the code points from
// U+10000 on, in a mixed radix of 10, 126, 10 (second to fourth byte).
bool isSupplementarySequence(const unsigned char* b) {
    return b[0] >= 0x90 && b[0] <= 0xE3;
}

char32_t supplementaryFromBytes(const unsigned char* b) {
    const char32_t linear =
        ((char32_t(b[0] - 0x90) * 10 + (b[1] - 0x30)) * 126 + (b[2] - 0x81)) * 10 + (b[3] - 0x30);
    return 0x10000 + linear;
}

void appendSupplementaryBytes(QByteArray& out, char32_t codePoint) {
    char32_t linear = codePoint - 0x10000;
    char bytes[4];
    bytes[3] = char(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = char(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = char(0x30 + linear % 10);
    bytes[0] = char(0x90 + linear / 10);
    out.append(bytes, 4);
}

// Decodes whole characters; false when the code page rejects any of them.
bool appendDecoded(QString& out, const char* bytes, qsizetype size) {
    const int n = int(size);
    const int wide =
        MultiByteToWideChar(diskCodePage(), MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0);
    if (wide <= 0)
        return false;
    const qsizetype at = out.size();
    out.resize(at + wide);
    MultiByteToWideChar(diskCodePage(), MB_ERR_INVALID_CHARS, bytes, n,
                        reinterpret_cast<wchar_t*>(out.data() + at), wide);
    return true;
}

// Encodes UTF-16 without surrogates; what the code page lacks becomes '?'.
void appendEncoded(QByteArray& out, UINT codePage, const QChar* text, qsizetype size) {
    if (size == 0)
        return;
    const auto* wide = reinterpret_cast<const wchar_t*>(text);
    // Code page 54936 covers everything and takes neither flags nor a default.
    const bool complete = codePage == kGb18030;
    const DWORD flags = complete ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = complete ? nullptr : "?";
    const int n = int(size);
    const int bytes = WideCharToMultiByte(codePage, flags, wide, n, nullptr, 0, fallback, nullptr);
    if (bytes <= 0) {
        out.append(QByteArray(size, '?'));
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + bytes);
    WideCharToMultiByte(codePage, flags, wide, n, out.data() + at, bytes, fallback, nullptr);
}

} // namespace

QString TextCodec::decode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype pos = 0;
    // Up to here characters are decoded one at a time: a run that the code
    // page rejected is gone over again to find the bytes at fault.
    qsizetype singly = 0;
    while (pos < bytes.size()) {
        if (b[pos] < 0x80) {
            out.append(QChar(b[pos++]));
            continue;
        }
        const qsizetype length = charLength(bytes, pos);
        if (length == 1) {
            out.append(QChar(kReplacement));
            ++pos;
            continue;
        }
        if (length == 4 && isSupplementarySequence(b + pos)) {
            const char32_t codePoint = supplementaryFromBytes(b + pos);
            if (codePoint <= 0x10FFFF) {
                out.append(QChar::fromUcs4(codePoint));
                pos += 4;
            } else {
                out.append(QChar(kReplacement));
                ++pos;
            }
            continue;
        }
        if (pos < singly) {
            if (appendDecoded(out, bytes.constData() + pos, length)) {
                pos += length;
            } else {
                out.append(QChar(kReplacement));
                ++pos;
            }
            continue;
        }
        // A run of well-formed multibyte characters, decoded in one call.
        qsizetype end = pos;
        while (end < bytes.size() && b[end] >= 0x80) {
            const qsizetype next = charLength(bytes, end);
            if (next == 1 || (next == 4 && isSupplementarySequence(b + end)))
                break;
            end += next;
        }
        if (appendDecoded(out, bytes.constData() + pos, end - pos))
            pos = end;
        else
            singly = end;
    }
    return out;
}

QByteArray TextCodec::encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    const UINT codePage = diskCodePage();
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        appendEncoded(out, codePage, text.constData() + runStart, end - runStart);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        flush(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            appendSupplementaryBytes(out, QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            // A lone surrogate is no character: it is written as U+FFFD.
            const QChar replacement(kReplacement);
            appendEncoded(out, codePage, &replacement, 1);
        }
        runStart = i + 1;
    }
    flush(text.size());
    return out;
}

QByteArray TextCodec::encodeGbk(const QString& text) {
    // One '?' for each character outside the two-byte table: the euro sign,
    // which only Windows places (at 0x80), and every surrogate pair.
    QString portable;
    portable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar(0x20AC) || c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            portable.append(QLatin1Char('?'));
        } else {
            portable.append(c);
        }
    }
    QByteArray out;
    appendEncoded(out, kGbk, portable.constData(), portable.size());
    return out;
}

} // namespace tombolix
