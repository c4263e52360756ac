/*
 * Names files for libzip in UTF-8 with backslashes, and for fopen in the ANSI code page: the full
 * path when every character converts exactly, else the path's short name converted the same way,
 * else empty.
 */
#include "platform/LibraryFileName.h"

#include <QDir>
#include <vector>
#include <windows.h>

namespace tombolix {

QByteArray zipFileName(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8();
}

namespace {

// The name in the ANSI code page, or empty when a character has no place in it.
QByteArray inCodePage(const std::wstring& name) {
    if (name.empty())
        return {};
    BOOL lossy = FALSE;
    // The first call only sizes the buffer; WC_NO_BEST_FIT_CHARS makes lossy report a character
    // without an exact match instead of mapping it to a look-alike.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(),
                                         int(name.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), int(name.size()), bytes.data(),
                        size, nullptr, &lossy);
    return lossy ? QByteArray() : bytes;
}

} // namespace

QByteArray stdioFileName(const QString& existingPath) {
    const std::wstring name = QDir::toNativeSeparators(existingPath).toStdWString();
    QByteArray bytes = inCodePage(name);
    if (!bytes.isEmpty())
        return bytes;
    // Asked with no buffer, it returns the size needed including the terminator; it returns zero
    // when the file is missing.
    const DWORD size = GetShortPathNameW(name.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::vector<wchar_t> shortName(size);
    const DWORD length = GetShortPathNameW(name.c_str(), shortName.data(), size);
    // A length at or above size means the name changed between the two calls.
    if (length == 0 || length >= size)
        return {};
    return inCodePage(std::wstring(shortName.data(), length));
}

} // namespace tombolix
