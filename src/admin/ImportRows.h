#pragma once

#include "sheets/SheetReader.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

namespace tombolix {

// The rows of an employee import in order, columns A to D as text, up to the
// first whose column A is empty, read ahead on a worker thread, so parsing
// never holds up the window: the worker keeps a bounded queue of rows filled
// and stops at the end, at damage (raised when the rows before it have been
// taken) or when told. Until finish() the worker alone touches the reader.
class ImportRows {
public:
    struct Row {
        QString company, department, name, number;
        double shareRead = 0; // the reader's share read once the row was read
    };
    enum class Next { Row, End, NotYet };

    explicit ImportRows(sheets::SheetReader& reader);
    ~ImportRows();
    ImportRows(const ImportRows&) = delete;
    ImportRows& operator=(const ImportRows&) = delete;

    // The next row into `row`; End at the first row whose column A is empty;
    // NotYet when the worker has not read it within `waitMs`. Raises what
    // reading the row raised.
    Next next(Row& row, int waitMs);
    // The share of the file read as of the rows taken so far.
    double shareRead() const { return shareRead_; }
    // Stops the worker and waits for it; the reader is the caller's again.
    void finish();

private:
    struct Chunk {
        std::vector<Row> rows;
        bool end = false;
        std::exception_ptr failure;
    };
    // Reads row `row` into `into`; false at the end.
    bool read(int row, Row& into);
    void readAhead();

    sheets::SheetReader& reader_;
    double shareRead_ = 0;
    Chunk current_;
    size_t currentAt_ = 0;
    bool ended_ = false;

    QMutex mutex_;
    QWaitCondition changed_; // a chunk was queued or taken, or the worker is told to stop
    std::deque<Chunk> queue_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> worker_;
};

} // namespace tombolix
