#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Where a person's photo or a prize item's picture is found, and how it is
// read: scaled down to the size it is shown at, never whole, and refused
// before decoding when it would cost more memory than a photo may.
namespace tombolix::photos {

// The most a picture may take in memory while it is read.
constexpr int kMaxDecodeMegabytes = 64;

// The folder photos are looked for in: `chosen` when the operator chose one,
// else "photos" beside the program.
QString photoFolder(const QString& chosen);
// Prize pictures stand in "prizes" beside the program.
QString prizeFolder();

// The file names a person's photo may have, best first, without extension:
// number and company (numbers repeat across companies), then the number. None
// for a number that could not be a file name of that folder.
QStringList photoBaseNames(const QString& number, const QString& company);

// A folder of pictures named by what they show. A name is looked up with a
// few direct questions to the file system (lower and upper case of each
// extension), so a folder of 100,000 photos costs nothing until asked; other
// spellings ("100517.Jpg", "Ab12.PNG") are found in an index of the folder's
// names, built once on the first name the direct questions miss. Not shared
// between threads.
class PictureFolder {
public:
    explicit PictureFolder(QString folder = QString());
    const QString& path() const { return folder_; }
    // The first existing picture file named `baseName` with one of the
    // readable extensions (jpg, jpeg, png, webp, bmp), or empty.
    QString find(const QString& baseName);
    // The person's photo file, or empty.
    QString findPhoto(const QString& number, const QString& company);

private:
    QString folder_;
    bool indexed_ = false;
    QHash<QString, QString> byLowerName_;
};

// Copies `source` into the prize folder as the picture of the item named
// `itemName`, under the item's name with the source's extension in lower
// case, in place of the item's picture of any other kind. Returns the copy's
// path. Raises FileError, in Chinese, for a name no file can have, a file
// that is not a readable picture, or a copy that fails; the item's picture
// then stays as it was.
QString keepPrizePicture(const QString& source, const QString& itemName);

// What reading a picture gave: the picture, or why there is none.
struct Picture {
    QImage image;    // null when there is no picture to show
    QString problem; // why a file that is there shows nothing; empty otherwise
};

// Reads the picture at `path` at the size that covers `box` (keeping its
// proportions, never larger than the picture itself), turned as its EXIF
// orientation says. A damaged, truncated, non-image or over-large file gives
// a null image and a problem, never an exception.
Picture readPicture(const QString& path, QSize box);

// Why the picture at `path` would show nothing, from its header alone (not
// a picture, damaged, too big, truncated); empty when it would show.
QString pictureProblem(const QString& path);

// A big photo file (a camera's 40 MB) takes too long to decode at the
// moment its winner is fixed, even scaled: a small copy of it is kept in a
// cache folder, made in the background before the draw or at its first read.
constexpr qint64 kBigPictureBytes = 1024 * 1024;
// The copy covers a square of this side.
constexpr int kCachedCopySide = 800;
// The cache folder beside the program.
QString pictureCacheFolder();
// Where the small copy of `original` is kept; named by the file's path,
// size and time, so a changed file gets a new copy.
QString cachedCopyPath(const QString& cacheFolder, const QString& original);
// Makes the small copy of a big picture unless it is there; false when the
// picture cannot be read or the copy cannot be written.
bool prepareCachedCopy(const QString& cacheFolder, const QString& original);
// readPicture, through the cache for a big file (the copy made on the way
// when missing); an empty cacheFolder reads the file itself.
Picture readThroughCache(const QString& cacheFolder, const QString& path, QSize box);

// The size a picture of `stored` pixels is read at to cover `box`.
QSize coveringSize(QSize stored, QSize box);

} // namespace tombolix::photos
