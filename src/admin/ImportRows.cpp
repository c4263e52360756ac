#include "admin/ImportRows.h"

#include "platform/Seams.h"

#include <QDeadlineTimer>

namespace tombolix {

namespace {
// Rows handed over at once, and chunks kept ready: a few megabytes ahead of
// the rows being stored, a few milliseconds of reading per hand-over.
constexpr size_t kChunkRows = 512;
constexpr int kChunksAhead = 32;
// How often a worker waiting for room looks whether it is told to stop, and
// the window turns while it waits for the worker to stop.
constexpr int kSliceMs = 5;
} // namespace

ImportRows::ImportRows(sheets::SheetReader& reader) : reader_(reader), chunks_(kChunksAhead) {
    worker_.reset(QThread::create([this] {
        yieldToWindow();
        this->readAhead();
    }));
    worker_->start();
}

ImportRows::~ImportRows() {
    // Only when the import ends by a fault: the worker stops within a row.
    stop_ = true;
    if (worker_)
        worker_->wait();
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
            while (!chunks_.give(chunk, kSliceMs))
                if (stop_)
                    return;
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
        if (!chunks_.take(current_, waitMs))
            return Next::NotYet;
        currentAt_ = 0;
        // A chunk may hold only the end or the damage.
        return next(row, waitMs);
    }
    row = std::move(current_.rows[currentAt_++]);
    shareRead_ = row.shareRead;
    return Next::Row;
}

void ImportRows::finish(EventPump& events) {
    if (!worker_)
        return;
    stop_ = true;
    while (!worker_->wait(QDeadlineTimer(kSliceMs)))
        events.processEvents();
    worker_.reset();
}

} // namespace tombolix
