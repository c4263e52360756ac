#pragma once

#include "photos/PhotoFile.h"

#include <QCache>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <optional>

namespace tombolix::photos {

// One picture to read: a person's photo or a prize item's picture, at the
// size it is shown at.
struct PictureRequest {
    enum class From { Photos, Prizes };
    From from = From::Photos;
    QStringList names; // base names in the folder, best first
    QString file;      // a file named outright, tried before the names
    QSize size;

    static PictureRequest photo(const QString& number, const QString& company, QSize size);
    static PictureRequest prize(const QString& itemName, const QString& file, QSize size);
    // Tells requests apart: the same key gives the same picture.
    QString key() const;
};

// Reads pictures on a thread of its own, so neither a big photo nor a slow
// disk holds up the screen, and keeps the last ones read in a small cache.
// The screen asks (request), and takes what was read when it is told
// (pictureRead) or, bounded, waits for it (take).
class PictureLibrary : public QObject {
    Q_OBJECT
public:
    explicit PictureLibrary(QObject* parent = nullptr);
    ~PictureLibrary() override;

    // Where photos are looked for from now on; what was read is forgotten.
    void setPhotoFolder(const QString& folder);
    QString photoFolder() const;

    // Where the small copies of big photos are kept (empty: none kept); by
    // default the cache folder beside the program.
    void setCacheFolder(const QString& folder);
    // When nothing is asked, the reading thread walks the photo folder once
    // and makes the small copy of every big photo, so no winner waits for a
    // camera's 40 MB file. Requests go first; a new folder starts it anew.
    void prepareBigPhotos();
    // The walk is under way.
    bool preparing() const;

    // Reads the picture in the background unless it is read or asked for
    // already. The newest request is read first.
    void request(const PictureRequest& request);
    // The request's picture is read anew when next asked (its file changed).
    void forget(const PictureRequest& request);
    // What was read for the request; for one asked and not yet read, waits
    // at most waitMs. Nothing when not read (yet) or never asked.
    std::optional<Picture> take(const PictureRequest& request, int waitMs = 0);

    // The cache's budget, in kilobytes of decoded pictures.
    static constexpr int kCacheKilobytes = 24 * 1024;

Q_SIGNALS:
    // From the reading thread; a connection to the screen runs on its thread.
    void pictureRead(const QString& key);

private:
    void readLoop();

    mutable QMutex mutex_;
    QWaitCondition wake_; // a request came, or the library closes
    QWaitCondition done_; // a picture was read
    std::deque<PictureRequest> queue_;
    QSet<QString> asked_; // queued or being read
    QCache<QString, Picture> cache_;
    QString photoFolder_;
    QString cacheFolder_;
    bool preparing_ = false;
    unsigned generation_ = 0; // raised by every change of folder
    bool closing_ = false;
    QThread* thread_;
};

} // namespace tombolix::photos
