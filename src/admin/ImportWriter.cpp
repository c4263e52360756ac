#include "admin/ImportWriter.h"

#include "platform/Seams.h"
#include "store/Journal.h"
#include "store/JournalEmployees.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <optional>

namespace tombolix {

namespace {
// Rows in one transaction at most: a write of the window's own connection
// meanwhile waits for no more than one batch.
constexpr int kBatchRows = 8192;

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
    : like_(like), source_(std::move(source)) {
    worker_.reset(QThread::create([this] {
        yieldToWindow();
        store();
    }));
    worker_->start();
}

ImportWriter::~ImportWriter() {
    end();
    worker_->wait();
}

void ImportWriter::hand(std::vector<ImportRows::Row>&& rows) {
    if (rows.empty() || failed_)
        return;
    QMutexLocker lock(&mutex_);
    backlog_ += rows.size();
    queue_.push_back(std::move(rows));
    changed_.wakeAll();
}

size_t ImportWriter::backlog() {
    QMutexLocker lock(&mutex_);
    return backlog_;
}

void ImportWriter::waitForStoring(int waitMs) {
    QMutexLocker lock(&mutex_);
    if (backlog_ > 0 && !failed_)
        changed_.wait(&mutex_, QDeadlineTimer(waitMs));
}

void ImportWriter::end() {
    QMutexLocker lock(&mutex_);
    ending_ = true;
    changed_.wakeAll();
}

bool ImportWriter::wait(int waitMs) {
    return worker_->wait(QDeadlineTimer(waitMs));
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
    for (;;) {
        std::vector<ImportRows::Row> rows;
        bool last = false;
        bool caughtUp = false;
        {
            QMutexLocker lock(&mutex_);
            while (queue_.empty() && !ending_)
                changed_.wait(&mutex_);
            if (!queue_.empty()) {
                rows = std::move(queue_.front());
                queue_.pop_front();
            }
            last = ending_ && queue_.empty();
            caughtUp = queue_.empty();
        }
        // The last rows go with the import's entry in the journal, in a
        // transaction whose commit waits for the disk to hold the log; the
        // level cannot change inside a transaction.
        if (last && own.isOpen()) {
            try {
                commit();
            } catch (...) {
                dropBatch();
                if (!failed_)
                    fail(stored_ + 1, {});
            }
            try {
                own.execute(QStringLiteral("PRAGMA synchronous=FULL"));
            } catch (...) {
                // The checkpoint below waits for the disk as well.
            }
        }
        for (const auto& row : rows) {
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
        }
        {
            QMutexLocker lock(&mutex_);
            backlog_ -= rows.size();
            changed_.wakeAll();
        }
        if (last)
            break;
        if (!failed_ && (caughtUp || inBatch >= kBatchRows)) {
            try {
                commit();
            } catch (...) {
                dropBatch();
                fail(stored_ + 1, {});
            }
        }
    }
    if (!own.isOpen())
        return;
    try {
        if (!batch)
            batch.emplace(own);
        journal::appendImport(own, source_.fileName, stored_ + inBatch, source_.sha256,
                              journal::employees::afterImport(own, journaled.all()).text());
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
