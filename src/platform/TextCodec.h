#pragma once

#include <QByteArray>
#include <QString>

namespace tombolix {

// Text files of the program (the settings file) are kept in the Chinese
// Windows code page. We read and write them as GB18030: it decodes every GBK
// byte sequence the same way and writes every GBK character as the same GBK
// bytes, while characters outside GBK (an emoji) still survive as four-byte
// sequences instead of turning into '?'.
namespace TextCodec {

// Never fails: each byte that does not start a valid sequence becomes U+FFFD.
QString decode(const QByteArray& bytes);

QByteArray encode(const QString& text);

// Strict GBK for formats whose readers know only the two-byte code page (the
// worksheet files): each character GBK lacks becomes one '?'. The euro sign
// is one of them too: only Windows' own table places it, at 0x80.
QByteArray encodeGbk(const QString& text);

// Length of the GB18030 character at pos, following the code page's byte
// ranges; a byte that starts nothing valid counts alone.
qsizetype charLength(const QByteArray& bytes, qsizetype pos);

// The longest start of bytes, at most maxBytes long, that does not end inside
// a multibyte character.
QByteArray leftBytes(const QByteArray& bytes, qsizetype maxBytes);

} // namespace TextCodec
} // namespace tombolix
