#pragma once

#include "platform/Handoff.h"
#include "sheets/SheetReader.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace tombolix {

class EventPump;

// The rows of an employee import in order, columns A to D as text, up to the
// first whose column A is empty, read ahead on a worker thread, so parsing
// never holds up the window: the worker keeps a bounded queue of rows filled
// and stops at the end, at damage (raised when the rows before it have been
// taken) or when told. Until finish() the worker alone touches the reader.
// The window's thread takes the rows without ever waiting for a lock the
// worker holds, and waits for the worker itself only while letting events
// run.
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
    // Stops the worker and waits for it while `events` run; the reader is
    // the caller's again.
    void finish(EventPump& events);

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

    Handoff<Chunk> chunks_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> worker_;
};

} // namespace tombolix
