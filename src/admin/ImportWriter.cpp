#include "admin/ImportWriter.h"

#include "platform/Seams.h"
#include "store/Journal.h"
#include "store/JournalEmployees.h"

#include <QDeadlineTimer>

#include <optional>

namespace tombolix {

namespace {
// Rows in one transaction at most: what a commit that the window's own write
// asks for has to write.
constexpr int kBatchRows = 8192;
// Hand-overs on their way: the window hands at most one a turn, and keeps
// back what finds no place until the next.
constexpr int kHandedPlaces = 256;
// The longest the worker holds back for a write of the window's once it has
// made way for it, and how often it looks for one while it waits for rows.
constexpr int kWindowWriteMs = 1000;
constexpr int kIdleSliceMs = 2;

const QString kInsert =
    QStringLiteral("insert into EmpNo([EmpCode],[EmpName],[CompCode],[DartNo]) values(?,?,?,?)");

// What the journal learns of the rows as they are stored: the import's
// beginning goes with its first batch, so the rows of an import cut short
// (a power cut) are told as such and not as a change made outside the
// program, and the digest of the list goes with its end.
class JournaledRows {
public:
    void batchBegun(Connection& own, const ImportWriter::Source& source) {
        if (begunStored_ || begunInBatch_)
            return;
        journal::appendImportBegun(own, source.fileName, source.sha256);
        begunInBatch_ = true;
    }
    void stored(const ImportRows::Row& row) {
        inBatch_.add(EmployeeDigest::ofValues(row.number, row.name, row.company, row.department));
    }
    void committed() {
        stored_.add(inBatch_);
        inBatch_ = EmployeeDigest();
        begunStored_ = begunStored_ || begunInBatch_;
        begunInBatch_ = false;
    }
    void dropped() {
        inBatch_ = EmployeeDigest();
        begunInBatch_ = false;
    }
    // The import's beginning is entered, committed or in the open batch.
    bool begun() const { return begunStored_ || begunInBatch_; }
    // The rows stored and those of the open batch.
    EmployeeDigest all() const {
        EmployeeDigest rows = stored_;
        rows.add(inBatch_);
        return rows;
    }

private:
    EmployeeDigest stored_;
    EmployeeDigest inBatch_;
    bool begunStored_ = false;
    bool begunInBatch_ = false;
};
} // namespace

ImportWriter::ImportWriter(const Connection& like, Source source)
    : like_(like), source_(std::move(source)), handed_(kHandedPlaces), giveWay_(like) {
    worker_.reset(QThread::create([this] {
        yieldToWindow();
        store();
    }));
    worker_->start();
}

ImportWriter::~ImportWriter() {
    end();
    // Only when the import ends by a fault does anything wait here.
    while (!giveKeptBack(-1)) {
    }
    worker_->wait();
}

void ImportWriter::hand(std::vector<ImportRows::Row>&& rows) {
    keepBack(std::move(rows));
    giveKeptBack(0);
}

void ImportWriter::keepBack(std::vector<ImportRows::Row>&& rows) {
    if (rows.empty() || failed_)
        return;
    backlog_ += rows.size();
    if (keptBack_.empty())
        keptBack_ = std::move(rows);
    else
        keptBack_.insert(keptBack_.end(), std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.end()));
}

bool ImportWriter::giveKeptBack(int waitMs) {
    if (endGiven_ || (keptBack_.empty() && !ending_))
        return true;
    // Once told, the end goes with the rows kept back.
    Handed handed{std::move(keptBack_), ending_};
    keptBack_.clear();
    if (!handed_.give(handed, waitMs)) {
        keptBack_ = std::move(handed.rows);
        return false;
    }
    endGiven_ = ending_;
    return true;
}

void ImportWriter::waitForStoring(int waitMs) {
    giveKeptBack(0);
    // Hand-overs stored before now are no news.
    storing_.tryAcquire(storing_.available());
    if (backlog_ > 0 && !failed_)
        storing_.tryAcquire(1, waitMs);
}

void ImportWriter::end(std::vector<ImportRows::Row>&& lastRows) {
    keepBack(std::move(lastRows));
    ending_ = true;
    giveKeptBack(0);
}

bool ImportWriter::wait(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    if (!giveKeptBack(waitMs))
        return false;
    return worker_->wait(deadline);
}

void ImportWriter::store() {
    Connection own;
    std::optional<Transaction> batch;
    int inBatch = 0;
    JournaledRows journaled;
    const auto fail = [&](int row, const ImportRows::Row& cells) {
        failure_ = {std::current_exception(), row, cells};
        failed_ = true;
    };
    try {
        own.openLike(like_);
        // Each batch's commit waits for no disk; the last one's does.
        own.execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // The log is copied into the file once, at the end.
        own.execute(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    } catch (...) {
        fail(1, {});
    }
    const auto commit = [&] {
        if (!batch)
            return;
        batch->commit();
        batch.reset();
        stored_ += inBatch;
        inBatch = 0;
        journaled.committed();
    };
    const auto dropBatch = [&] {
        batch.reset();
        inBatch = 0;
        journaled.dropped();
    };
    const auto commitNow = [&] {
        try {
            commit();
        } catch (...) {
            dropBatch();
            if (!failed_)
                fail(stored_ + 1, {});
        }
    };
    // A write of the window's waits: the rows in hand are committed and the
    // file is the window's until its write has gone through. Also after a
    // refused row: the rows before it are committed now rather than with the
    // end, which the window, held in its write, could not tell.
    const auto giveWay = [&] {
        if (!giveWay_.asked())
            return;
        giveWay_.forgetPassed();
        commitNow();
        giveWay_.waitForWindow(kWindowWriteMs);
    };
    for (;;) {
        Handed handed;
        while (!handed_.take(handed, kIdleSliceMs))
            giveWay();
        // The last rows go with the import's entry in the journal, in a
        // transaction whose commit waits for the disk to hold the log; the
        // level cannot change inside a transaction.
        if (handed.last && own.isOpen()) {
            commitNow();
            try {
                own.execute(QStringLiteral("PRAGMA synchronous=FULL"));
            } catch (...) {
                // The checkpoint below waits for the disk as well.
            }
        }
        for (const auto& row : handed.rows) {
            if (failed_)
                break;
            try {
                if (!batch) {
                    batch.emplace(own);
                    journaled.batchBegun(own, source_);
                }
                own.execute(kInsert, {row.number, row.name, row.company, row.department});
                ++inBatch;
                journaled.stored(row);
            } catch (...) {
                fail(stored_ + inBatch + 1, row);
            }
            giveWay();
        }
        backlog_ -= handed.rows.size();
        storing_.release();
        if (handed.last)
            break;
        if (!failed_ && inBatch >= kBatchRows)
            commitNow();
    }
    if (!own.isOpen())
        return;
    try {
        if (!batch)
            batch.emplace(own);
        // Once the import's beginning is entered the window may have entered
        // a change of the list after it (the list cleared meanwhile), which
        // the rows counted here do not follow: the list is read whole.
        const EmployeeDigest list = journaled.begun()
                                        ? EmployeeDigest::read(own)
                                        : journal::employees::afterImport(own, journaled.all());
        journal::appendImport(own, source_.fileName, stored_ + inBatch, source_.sha256,
                              list.text());
        commit();
    } catch (...) {
        lastFailure_ = std::current_exception();
        batch.reset();
    }
    // Copied now, on this thread: left in the log, it would be copied by a
    // later commit of the window's.
    try {
        own.execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    } catch (...) {
        // The rows are in the log for good; a later commit copies them.
    }
}

} // namespace tombolix
