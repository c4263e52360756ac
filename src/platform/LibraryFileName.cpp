/*
 * Fallback names: libzip gets UTF-8, fopen the bytes QFile::encodeName gives, with no short-name
 * lookup.
 */
#include "platform/LibraryFileName.h"

#include <QFile>

namespace tombolix {

QByteArray zipFileName(const QString& path) {
    return path.toUtf8();
}

QByteArray stdioFileName(const QString& existingPath) {
    return QFile::encodeName(existingPath);
}

} // namespace tombolix
