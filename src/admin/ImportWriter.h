#pragma once

#include "admin/ImportRows.h"
#include "platform/Database.h"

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

// The rows of an employee import stored through a connection of its own on
// a worker, so the window's thread runs no database work while they go in:
// it hands the rows over in the file's order as it reads them and, once it
// has no more, tells end() and waits for the worker while the window turns.
//
// Rows are committed in batches as they come, to the log without waiting
// for the disk; the last batch goes with the import's entry in the journal,
// and that commit waits for the disk and copies the log into the file. A
// row the database refuses ends the storing: the rows before it stay, none
// after it is stored. The window's connection keeps its settings and is
// never inside the import's transactions.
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
    size_t backlog();
    // Waits up to `waitMs` for the worker to store rows.
    void waitForStoring(int waitMs);
    // A row, or a batch's commit, has failed; the rows before stay stored.
    bool failed() const { return failed_; }
    // No more rows: the last batch is committed with the journal's entry.
    void end();
    // Waits up to `waitMs` for the worker to end; true once it has.
    bool wait(int waitMs);

    // Once wait() has told the end:
    int rowsStored() const { return stored_; }
    const Failure& failure() const { return failure_; }
    // What the last commit raised; none of the rows in its batch is stored.
    std::exception_ptr lastCommitFailure() const { return lastFailure_; }

private:
    void store();

    const Connection& like_;
    const Source source_;
    int stored_ = 0;
    Failure failure_;
    std::exception_ptr lastFailure_;
    std::atomic<bool> failed_{false};

    QMutex mutex_;
    QWaitCondition changed_; // rows handed or stored, or the end told
    std::deque<std::vector<ImportRows::Row>> queue_;
    size_t backlog_ = 0;
    bool ending_ = false;
    std::unique_ptr<QThread> worker_;
};

} // namespace tombolix
