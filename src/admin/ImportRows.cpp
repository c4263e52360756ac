#include "admin/ImportRows.h"

#include "platform/Seams.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace tombolix {

namespace {
// Rows handed over at once, and chunks kept ready: a few megabytes ahead of
// the rows being stored, a few milliseconds of reading per hand-over.
constexpr size_t kChunkRows = 512;
constexpr size_t kChunksAhead = 32;
} // namespace

ImportRows::ImportRows(sheets::SheetReader& reader) : reader_(reader) {
    worker_.reset(QThread::create([this] {
        yieldToWindow();
        this->readAhead();
    }));
    worker_->start();
}

ImportRows::~ImportRows() {
    finish();
}

bool ImportRows::read(int row, Row& into) {
    into.company = reader_.text(row, 1);
    if (into.company.isEmpty())
        return false;
    into.department = reader_.text(row, 2);
    into.name = reader_.text(row, 3);
    into.number = reader_.text(row, 4);
    into.shareRead = reader_.shareRead();
    return true;
}

void ImportRows::readAhead() {
    Chunk chunk;
    for (int row = 1;; ++row) {
        if (stop_)
            return;
        Row next;
        try {
            chunk.end = !read(row, next);
        } catch (...) {
            chunk.failure = std::current_exception();
        }
        const bool last = chunk.end || chunk.failure;
        if (!last)
            chunk.rows.push_back(std::move(next));
        if (last || chunk.rows.size() == kChunkRows) {
            QMutexLocker lock(&mutex_);
            while (queue_.size() >= kChunksAhead && !stop_)
                changed_.wait(&mutex_);
            if (stop_)
                return;
            queue_.push_back(std::move(chunk));
            changed_.wakeAll();
            if (last)
                return;
            chunk = Chunk();
        }
    }
}

ImportRows::Next ImportRows::next(Row& row, int waitMs) {
    if (ended_)
        return Next::End;
    if (currentAt_ == current_.rows.size()) {
        if (current_.failure) {
            ended_ = true;
            std::rethrow_exception(current_.failure);
        }
        if (current_.end) {
            ended_ = true;
            return Next::End;
        }
        QMutexLocker lock(&mutex_);
        const QDeadlineTimer deadline(waitMs);
        while (queue_.empty())
            if (!changed_.wait(&mutex_, deadline))
                return Next::NotYet;
        current_ = std::move(queue_.front());
        queue_.pop_front();
        currentAt_ = 0;
        changed_.wakeAll();
        lock.unlock();
        // A chunk may hold only the end or the damage.
        return next(row, waitMs);
    }
    row = std::move(current_.rows[currentAt_++]);
    shareRead_ = row.shareRead;
    return Next::Row;
}

void ImportRows::finish() {
    if (!worker_)
        return;
    {
        QMutexLocker lock(&mutex_);
        stop_ = true;
        changed_.wakeAll();
    }
    worker_->wait();
    worker_.reset();
    queue_.clear();
}

} // namespace tombolix
