/*
 * Advises copying the program folder to the desktop or documents, naming its cleaned, native path.
 */
#include "platform/FolderAdvice.h"

#include <QDir>

namespace tombolix {

QString writableFolderAdvice(const QString& programFolder) {
    return QStringLiteral("请把程序文件夹复制到桌面或文档中再运行（程序现在在 %1）。")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(programFolder)));
}

} // namespace tombolix
