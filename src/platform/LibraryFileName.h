#pragma once

#include <QByteArray>
#include <QString>

namespace tombolix {

// File names for the C libraries that open files by a string of bytes.

// libzip takes UTF-8 on every system.
QByteArray zipFileName(const QString& path);

// C's own fopen takes the system's code page on Windows, which cannot spell
// every name (Korean letters on Chinese Windows, Chinese on English
// Windows); such a file, which must already exist, is named by the short
// name Windows keeps for it. Empty when neither spells it.
QByteArray stdioFileName(const QString& existingPath);

} // namespace tombolix
