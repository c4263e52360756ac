/*
 * Reads an image file, choosing the decoder from the lowercased extension, so "A.JPG" reads as
 * jpg, and reports an unsupported extension, a missing file or an unreadable image as a FileError.
 */
#include "widgets/PictureLoader.h"

#include "platform/Error.h"

#include <QFileInfo>
#include <QImageReader>

namespace tombolix {

// Pairs of label and patterns separated by bars, all kinds together first.
QString pictureChooserFilter() {
    return QStringLiteral("图片文件|*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.ico|JPEG|*.jpg;*.jpeg|"
                          "位图|*.bmp|PNG|*.png|GIF|*.gif|图标|*.ico");
}

QImage loadPicture(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    QByteArray format;
    // The extension is checked before existence, so "x.txt" reports an unknown format even when
    // the file is missing.
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        format = "jpg";
    else if (ext == QLatin1String("bmp") || ext == QLatin1String("ico") ||
             ext == QLatin1String("png") || ext == QLatin1String("gif"))
        format = ext.toLatin1();
    else if (ext == QLatin1String("emf") || ext == QLatin1String("wmf"))
        throw FileError(QStringLiteral("不支持 %1 格式的图片：%2\n请改用 JPG、PNG 或 BMP 图片。")
                            .arg(ext.toUpper(), path));
    else
        throw FileError(QStringLiteral("未知的图片格式：%1").arg(path));
    if (!QFileInfo::exists(path))
        throw FileError(QStringLiteral("找不到图片文件：%1").arg(path));
    QImageReader reader(path, format);
    QImage image = reader.read();
    if (image.isNull())
        throw FileError(QStringLiteral("无法读取图片 %1：%2").arg(path, reader.errorString()));
    return image;
}

} // namespace tombolix
