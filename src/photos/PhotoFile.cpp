/*
 * Finds and reads the pictures of people and prize items. photoBaseNames gives a person's
 * candidate names, PictureFolder::find turns one name into a file, headerProblem vets the header
 * before anything is decoded, and readPicture decodes at coveringSize of the box. Big files are
 * read through a small JPEG copy in a cache folder, named by cachedCopyPath. keepPrizePicture
 * checks the source, then writes it with AtomicFile and only afterwards removes the item's
 * pictures of other kinds.
 */
#include "photos/PhotoFile.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/ProgramDir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

namespace tombolix::photos {

namespace {

const char* const kExtensions[] = {"jpg", "jpeg", "png", "webp", "bmp"};

// A name taken from the employee data names a file inside the folder, never
// one elsewhere.
bool usableBaseName(const QString& name) {
    // A leading dot rules out "." and ".." as well as hidden names.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    // Path separators, a drive colon or control characters would let the name reach outside the
    // folder.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20)
            return false;
    return true;
}

// libjpeg fills the missing end of a truncated file with grey and calls it a
// picture; a JPEG whose end marker is missing from its last bytes is taken
// for truncated.
bool jpegEndsWell(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kTail = 4096;
    // Only the last 4096 bytes are read; a smaller file is read whole from its start.
    if (file.size() > kTail)
        file.seek(file.size() - kTail);
    // FF D9 is the JPEG end-of-image marker.
    return file.read(kTail).contains("\xFF\xD9");
}

} // namespace

QString photoFolder(const QString& chosen) {
    if (!chosen.trimmed().isEmpty())
        return QDir::cleanPath(chosen.trimmed());
    return ProgramDir::file(QStringLiteral("photos"));
}

QString prizeFolder() {
    return ProgramDir::file(QStringLiteral("prizes"));
}

QStringList photoBaseNames(const QString& number, const QString& company) {
    const QString n = number.trimmed();
    const QString c = company.trimmed();
    QStringList names;
    if (!usableBaseName(n))
        return names;
    // A company unfit for a file name is dropped, but the number alone is still tried: "100517"
    // with "A1" gives "100517_A1", then "100517".
    if (!c.isEmpty() && usableBaseName(c))
        names.append(n + QLatin1Char('_') + c);
    names.append(n);
    return names;
}

PictureFolder::PictureFolder(QString folder) : folder_(std::move(folder)) {}

QString PictureFolder::find(const QString& baseName) {
    if (folder_.isEmpty() || !usableBaseName(baseName))
        return QString();
    const QDir dir(folder_);
    for (const char* ext : kExtensions) {
        const QString lower = QString::fromLatin1(ext);
        // Two direct probes per extension, ten in all, before the folder is ever listed.
        for (const QString& suffix : {lower, lower.toUpper()}) {
            const QString path = dir.filePath(baseName + QLatin1Char('.') + suffix);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    // The index is built once per PictureFolder and never refreshed; a new PictureFolder is needed
    // to see files added later under other spellings.
    if (!indexed_) {
        indexed_ = true;
        QDirIterator it(folder_, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            const QString suffix = it.fileInfo().suffix().toLower();
            for (const char* ext : kExtensions)
                if (suffix == QLatin1String(ext)) {
                    // Keyed by the lower-case name, holding the spelling on disk, so a lookup for
                    // "100517.jpg" finds "100517.Jpg"; of two names differing only in case, the
                    // one listed later wins.
                    byLowerName_.insert(it.fileName().toLower(), it.fileName());
                    break;
                }
        }
    }
    if (byLowerName_.isEmpty())
        return QString();
    for (const char* ext : kExtensions) {
        const auto hit =
            byLowerName_.constFind((baseName + QLatin1Char('.') + QLatin1String(ext)).toLower());
        // Checked again because the file may have gone since the index was built.
        if (hit != byLowerName_.constEnd() && QFileInfo(dir.filePath(*hit)).isFile())
            return dir.filePath(*hit);
    }
    return QString();
}

QString PictureFolder::findPhoto(const QString& number, const QString& company) {
    for (const QString& name : photoBaseNames(number, company)) {
        const QString path = find(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString keepPrizePicture(const QString& source, const QString& itemName) {
    const QString name = itemName.trimmed();
    if (!usableBaseName(name))
        throw FileError(QStringLiteral("奖项名称“%1”不能用作文件名，无法保存奖品图片。").arg(name));
    const QString suffix = QFileInfo(source).suffix().toLower();
    bool known = false;
    for (const char* ext : kExtensions)
        known = known || suffix == QLatin1String(ext);
    // A 64 x 64 read runs the header check and a small decode, so a file that only looks like a
    // picture is refused before anything is written.
    if (!known || readPicture(source, QSize(64, 64)).image.isNull())
        throw FileError(QStringLiteral("“%1”不是可用的图片（JPG、PNG、WebP 或 BMP），"
                                       "奖品图片没有改动。")
                            .arg(QDir::toNativeSeparators(source)));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取图片 %1：%2").arg(source, in.errorString()));
    // The byte limit uses the same number of megabytes as the decode limit.
    if (in.size() > qint64(kMaxDecodeMegabytes) * 1024 * 1024)
        throw FileError(
            QStringLiteral("图片 %1 超过 %2 MB，请换一张较小的图片。")
                .arg(QDir::toNativeSeparators(source), QString::number(kMaxDecodeMegabytes)));
    const QDir folder(prizeFolder());
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        throw FileError(
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder.path())));
    const QString target = folder.filePath(name + QLatin1Char('.') + suffix);
    AtomicFile copy(target);
    copy.write(in.readAll());
    copy.commit();
    // The item's picture of another kind would be found first.
    for (const char* ext : kExtensions) {
        const QString other = QString::fromLatin1(ext);
        if (other == suffix)
            continue;
        for (const QString& each : {other, other.toUpper()})
            QFile::remove(folder.filePath(name + QLatin1Char('.') + each));
    }
    return target;
}

QSize coveringSize(QSize stored, QSize box) {
    if (stored.isEmpty() || box.isEmpty())
        return stored;
    // A 4000 x 3000 photo for a 400 x 400 box gives 533 x 400; a box at least as large as the
    // picture in either side returns the stored size, so nothing is enlarged.
    const QSize covering = stored.scaled(box, Qt::KeepAspectRatioByExpanding);
    if (covering.width() >= stored.width() || covering.height() >= stored.height())
        return stored;
    // Keeps at least one pixel a side should rounding give zero.
    return covering.expandedTo(QSize(1, 1));
}

namespace {
// Checks the header of the picture the reader is on; the problem, or empty.
QString headerProblem(QImageReader& reader, const QString& path) {
    if (!reader.canRead())
        return QStringLiteral("不是可读的图片");
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return QStringLiteral("图片文件已损坏");
    // JPEG is decoded at the smaller size, but at least an eighth of each
    // side; any other kind is decoded whole before it is scaled.
    const bool scalesWhileReading = reader.format() == "jpeg";
    // An 8000 x 6000 JPEG costs 1001 x 751 pixels, about 3 MB at 4 bytes each, and passes; a PNG
    // of that size costs 192,000,000 bytes against a limit of 67,108,864 and is refused.
    const qint64 decodedPixels =
        scalesWhileReading ? (qint64(stored.width()) / 8 + 1) * (qint64(stored.height()) / 8 + 1)
                           : qint64(stored.width()) * stored.height();
    if (decodedPixels * 4 > qint64(kMaxDecodeMegabytes) * 1024 * 1024)
        return QStringLiteral("图片太大（%1 × %2）")
            .arg(QString::number(stored.width()), QString::number(stored.height()));
    // The tail is read only for a JPEG that has already passed the size check.
    if (reader.format() == "jpeg" && !jpegEndsWell(path))
        return QStringLiteral("图片文件不完整");
    return QString();
}
} // namespace

QString pictureProblem(const QString& path) {
    QImageReader reader(path);
    return headerProblem(reader, path);
}

Picture readPicture(const QString& path, QSize box) {
    Picture result;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A second guard inside the decoder itself, in megabytes, in case the header understated the
    // size.
    reader.setAllocationLimit(kMaxDecodeMegabytes);
    result.problem = headerProblem(reader, path);
    if (!result.problem.isEmpty())
        return result;
    const QSize stored = reader.size();
    // The box is given as shown; a picture turned a quarter is stored on
    // its side.
    QSize shown = box;
    // With a quarter turn a 300 x 200 box becomes 200 x 300, matching the stored orientation the
    // scaled size applies to.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        shown.transpose();
    reader.setScaledSize(coveringSize(stored, shown));
    if (!reader.read(&result.image)) {
        // Cleared so that a partly read image is never returned beside a problem.
        result.image = QImage();
        result.problem = QStringLiteral("图片无法读取：%1").arg(reader.errorString());
    }
    return result;
}

QString pictureCacheFolder() {
    return ProgramDir::file(QStringLiteral("photo-cache"));
}

QString cachedCopyPath(const QString& cacheFolder, const QString& original) {
    const QFileInfo info(original);
    // Path, size and modification time in milliseconds, hashed with SHA-1 into a 40-character hex
    // name; the copy is always a JPEG.
    const QByteArray identity =
        (info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) +
         QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()))
            .toUtf8();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex());
    return QDir(cacheFolder).filePath(name + QStringLiteral(".jpg"));
}

namespace {
// Writes the copy; a cache that cannot be written is done without.
bool writeCachedCopy(const QString& target, const QImage& image) {
    try {
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return false;
        AtomicFile copy(target);
        // Saved at quality 90 into AtomicFile's temporary path, so only a completed file takes the
        // target's name on commit.
        if (!image.save(copy.temporaryPath(), "JPEG", 90))
            return false;
        copy.commit();
        return true;
    } catch (const FileError&) {
        // An AtomicFile failure is swallowed: the caller goes on with the original.
        return false;
    }
}
} // namespace

bool prepareCachedCopy(const QString& cacheFolder, const QString& original) {
    const QString target = cachedCopyPath(cacheFolder, original);
    // An existing copy counts as current, since its name already carries the original's size and
    // time.
    if (QFileInfo::exists(target))
        return true;
    const Picture picture = readPicture(original, QSize(kCachedCopySide, kCachedCopySide));
    return !picture.image.isNull() && writeCachedCopy(target, picture.image);
}

Picture readThroughCache(const QString& cacheFolder, const QString& path, QSize box) {
    // Files under 1 MB, or with no cache folder, are decoded straight from the original.
    if (cacheFolder.isEmpty() || QFileInfo(path).size() < kBigPictureBytes)
        return readPicture(path, box);
    const QString cached = cachedCopyPath(cacheFolder, path);
    if (QFileInfo::exists(cached)) {
        Picture copy = readPicture(cached, box);
        // A cached copy that will not read falls through and is made again from the original.
        if (!copy.image.isNull())
            return copy;
    }
    // The original is decoded once at 800 x 800 covering size; that image both becomes the cached
    // copy and is shrunk here to the box, avoiding a second decode.
    Picture picture = readPicture(path, QSize(kCachedCopySide, kCachedCopySide));
    if (picture.image.isNull())
        return picture;
    // The write's result is ignored: a copy that could not be written still leaves the picture for
    // this read.
    writeCachedCopy(cached, picture.image);
    const QSize shown = coveringSize(picture.image.size(), box);
    // Ignoring the aspect ratio is harmless here because coveringSize already kept the
    // proportions.
    if (shown != picture.image.size())
        picture.image =
            picture.image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace tombolix::photos
