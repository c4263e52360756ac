#pragma once

#include "admin/ImportRows.h"
#include "platform/Database.h"
#include "platform/GiveWay.h"
#include "platform/Handoff.h"

#include <QSemaphore>
#include <QString>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace tombolix {

// The rows of an employee import stored through a connection of its own on
// a worker, so the window's thread runs no database work while they go in:
// it hands the rows over in the file's order as it reads them and, once it
// has no more, tells end() and waits for the worker while the window turns.
//
// Rows are committed in batches of a few thousand, to the log without
// waiting for the disk; the rows handed with the end (a small file's every
// row) go with the import's entry in the journal, and that commit waits for
// the disk and copies the log into the file. A
// row the database refuses ends the storing: the rows before it stay, none
// after it is stored. The window's connection keeps its settings and is
// never inside the import's transactions; a write of its own meanwhile (the
// dialog's other commands) gets the file as soon as the rows in hand are
// committed (GiveWay). The window's thread never waits for a lock the worker
// holds: rows it cannot hand over at once wait with it for the next turn.
class ImportWriter {
public:
    // The file imported, as the journal records it.
    struct Source {
        QString fileName;
        QString sha256;
    };
    // Why the storing ended early: what was raised, at which row (counted
    // from 1), with that row's values.
    struct Failure {
        std::exception_ptr raised;
        int row = 0;
        ImportRows::Row cells;
    };

    ImportWriter(const Connection& like, Source source);
    // Ends as end() and waits for the worker.
    ~ImportWriter();
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;

    // The next rows of the file; dropped once a row has failed.
    void hand(std::vector<ImportRows::Row>&& rows);
    // Rows handed and not yet stored.
    size_t backlog() const { return backlog_; }
    // Waits up to `waitMs` for the worker to store rows.
    void waitForStoring(int waitMs);
    // A row, or a batch's commit, has failed; the rows before stay stored.
    bool failed() const { return failed_; }
    // No more rows after `lastRows`, which are stored with the journal's
    // entry in a transaction whose commit waits for the disk.
    void end(std::vector<ImportRows::Row>&& lastRows = {});
    // Waits up to `waitMs` for the worker to end; true once it has.
    bool wait(int waitMs);

    // Once wait() has told the end:
    int rowsStored() const { return stored_; }
    const Failure& failure() const { return failure_; }
    // What the last commit raised; none of the rows in its batch is stored.
    std::exception_ptr lastCommitFailure() const { return lastFailure_; }

private:
    // What the window's thread hands over: rows, or the end.
    struct Handed {
        std::vector<ImportRows::Row> rows;
        bool last = false;
    };

    // Rows handed, kept back until they find a place.
    void keepBack(std::vector<ImportRows::Row>&& rows);
    // Hands over the rows kept back and, once told, the end with them,
    // within `waitMs`; false when something is still kept back.
    bool giveKeptBack(int waitMs);
    void store();

    const Connection& like_;
    const Source source_;
    int stored_ = 0;
    Failure failure_;
    std::exception_ptr lastFailure_;
    std::atomic<bool> failed_{false};
    std::atomic<size_t> backlog_{0};

    Handoff<Handed> handed_;
    QSemaphore storing_; // a hand-over stored
    GiveWay giveWay_;
    // On the window's thread alone.
    std::vector<ImportRows::Row> keptBack_;
    bool ending_ = false;
    bool endGiven_ = false;
    std::unique_ptr<QThread> worker_;
};

} // namespace tombolix
