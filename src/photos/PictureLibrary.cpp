/*
 * Reads pictures on one low-priority background thread and keeps them in a cache limited by
 * kilobytes, keyed by PictureRequest::key. Other threads call request, then take with a wait or
 * listen for pictureRead; mutex_ guards the queue, the pending set asked_, the cache, the folders,
 * generation_ and preparing_. Changing the photo folder bumps generation_, so a read started for
 * the old folder is thrown away. When the queue is empty and prepareBigPhotos was called, the
 * thread walks the photo folder making cached copies of big files.
 */
#include "photos/PictureLibrary.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <functional>
#include <memory>

namespace tombolix::photos {

namespace {
// Requests left waiting when more come in than can be read: the oldest are
// given up, for their moment on the screen has passed.
constexpr size_t kMaxQueued = 32;

// QThread::create needs a Qt built with std::future, which not every
// Windows build of Qt is.
class ReadThread : public QThread {
public:
    explicit ReadThread(std::function<void()> body) : body_(std::move(body)) {}

protected:
    void run() override { body_(); }

private:
    std::function<void()> body_;
};
} // namespace

PictureRequest PictureRequest::photo(const QString& number, const QString& company, QSize size) {
    return {From::Photos, photoBaseNames(number, company), QString(), size};
}

PictureRequest PictureRequest::prize(const QString& itemName, const QString& file, QSize size) {
    QStringList names;
    if (!itemName.trimmed().isEmpty())
        names.append(itemName.trimmed());
    return {From::Prizes, names, file, size};
}

QString PictureRequest::key() const {
    // The size is part of the key, so one photo asked at two sizes is read and cached twice; names
    // are joined with "/".
    return QStringLiteral("%1|%2|%3|%4x%5")
        .arg(QString::number(int(from)), names.join(QLatin1Char('/')), file,
             QString::number(size.width()), QString::number(size.height()));
}

PictureLibrary::PictureLibrary(QObject* parent)
    : QObject(parent), cache_(kCacheKilobytes), cacheFolder_(pictureCacheFolder()) {
    // The thread runs readLoop from construction until the destructor stops it.
    thread_ = new ReadThread([this] { readLoop(); });
    thread_->setObjectName(QStringLiteral("PictureLibrary"));
    thread_->start(QThread::LowPriority);
}

PictureLibrary::~PictureLibrary() {
    {
        QMutexLocker lock(&mutex_);
        // Set under the lock before waking, so the loop returns at its next check; wait then
        // blocks until any read in progress ends.
        closing_ = true;
        queue_.clear();
    }
    wake_.wakeAll();
    thread_->wait();
    delete thread_;
}

void PictureLibrary::setPhotoFolder(const QString& folder) {
    QMutexLocker lock(&mutex_);
    if (folder == photoFolder_)
        return;
    photoFolder_ = folder;
    // A read in progress for the old folder is dropped when it finishes, because its generation no
    // longer matches.
    ++generation_;
    cache_.clear();
    queue_.clear();
    asked_.clear();
    preparing_ = false;
}

void PictureLibrary::setCacheFolder(const QString& folder) {
    QMutexLocker lock(&mutex_);
    cacheFolder_ = folder;
}

void PictureLibrary::prepareBigPhotos() {
    {
        QMutexLocker lock(&mutex_);
        if (cacheFolder_.isEmpty() || photoFolder_.isEmpty())
            return;
        preparing_ = true;
    }
    wake_.wakeOne();
}

bool PictureLibrary::preparing() const {
    QMutexLocker lock(&mutex_);
    return preparing_;
}

QString PictureLibrary::photoFolder() const {
    QMutexLocker lock(&mutex_);
    return photoFolder_;
}

void PictureLibrary::request(const PictureRequest& request) {
    const QString key = request.key();
    {
        QMutexLocker lock(&mutex_);
        // A key already cached or waiting is not queued again.
        if (cache_.contains(key) || asked_.contains(key))
            return;
        asked_.insert(key);
        // The newest request goes to the front and is read first; past 32, the oldest leave the
        // back and asked_, so take on them returns at once with nothing.
        queue_.push_front(request);
        while (queue_.size() > kMaxQueued) {
            asked_.remove(queue_.back().key());
            queue_.pop_back();
        }
    }
    wake_.wakeOne();
}

void PictureLibrary::forget(const PictureRequest& request) {
    QMutexLocker lock(&mutex_);
    cache_.remove(request.key());
}

std::optional<Picture> PictureLibrary::take(const PictureRequest& request, int waitMs) {
    const QString key = request.key();
    QDeadlineTimer deadline(waitMs);
    QMutexLocker lock(&mutex_);
    for (;;) {
        // A copy is returned, because the cache may evict its own entry at any time.
        if (const Picture* read = cache_.object(key))
            return *read;
        // A key neither cached nor pending will never arrive, so there is no point waiting.
        if (!asked_.contains(key) || deadline.hasExpired())
            return std::nullopt;
        // Woken by each finished read, the wait checks again until the deadline.
        done_.wait(&mutex_, deadline);
    }
}

void PictureLibrary::readLoop() {
    // The folders' name indexes and the walk belong to this thread alone.
    PictureFolder photos;
    PictureFolder prizes(prizeFolder());
    std::unique_ptr<QDirIterator> walk;
    // Compared with generation_ on each pass; a mismatch rebuilds `photos` for the current folder
    // and restarts the walk.
    unsigned generation = ~0u;
    for (;;) {
        PictureRequest next;
        QString cacheFolder;
        bool prepareStep = false;
        {
            QMutexLocker lock(&mutex_);
            while (!closing_ && queue_.empty() && !preparing_)
                wake_.wait(&mutex_);
            if (closing_)
                return;
            if (generation != generation_) {
                generation = generation_;
                photos = PictureFolder(photoFolder_);
                walk.reset();
            }
            cacheFolder = cacheFolder_;
            // Requests always go before preparation; a prepare step runs only on an empty queue.
            if (queue_.empty()) {
                prepareStep = true;
                if (!walk)
                    walk = std::make_unique<QDirIterator>(photoFolder_, QDir::Files);
            } else {
                next = queue_.front();
                queue_.pop_front();
            }
        }
        if (prepareStep) {
            // One big photo or a few hundred names a step, so a request
            // waits for little.
            bool more = false;
            // At most 256 entries or one big file per step; `more` is false only once the walk is
            // exhausted.
            for (int seen = 0; seen < 256 && (more = walk->hasNext()); ++seen) {
                walk->next();
                if (walk->fileInfo().size() >= kBigPictureBytes) {
                    prepareCachedCopy(cacheFolder, walk->filePath());
                    break;
                }
            }
            if (!more) {
                QMutexLocker lock(&mutex_);
                // Left set if the folder changed meanwhile, so the walk of the new folder still
                // runs.
                if (generation == generation_)
                    preparing_ = false;
            }
            continue;
        }
        PictureFolder& folder = next.from == PictureRequest::From::Photos ? photos : prizes;
        // An existing explicit file wins; otherwise the names are tried in order until one is
        // found.
        QString path = QFileInfo(next.file).isFile() ? next.file : QString();
        for (int i = 0; path.isEmpty() && i < next.names.size(); ++i)
            path = folder.find(next.names[i]);
        auto picture = std::make_unique<Picture>();
        // With no file found the picture stays null with an empty problem, and is cached like
        // that.
        if (!path.isEmpty())
            *picture = readThroughCache(cacheFolder, path, next.size);
        const QString key = next.key();
        {
            QMutexLocker lock(&mutex_);
            // asked_ loses the key when the request overflowed the queue or the folder changed.
            if (!asked_.remove(key) || generation != generation_)
                continue; // given up, or asked of a folder no longer in use
            // The cost is one kilobyte more than the image, so a null picture still costs 1, and
            // it is capped at the cache's limit because QCache refuses anything costing more.
            const qint64 kilobytes = picture->image.sizeInBytes() / 1024 + 1;
            cache_.insert(key, picture.release(),
                          int(std::min<qint64>(kilobytes, kCacheKilobytes)));
        }
        // Waiters in take are woken after the lock is released; the signal is emitted from this
        // reader thread.
        done_.wakeAll();
        Q_EMIT pictureRead(key);
    }
}

} // namespace tombolix::photos
