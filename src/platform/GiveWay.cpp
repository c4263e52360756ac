#include "platform/GiveWay.h"

#include "platform/Database.h"

#include <sqlite3.h>

namespace tombolix {

GiveWay::GiveWay(const Connection& window) : window_(window) {
    if (!window_.isOpen())
        return;
    db_ = window_.handle();
    sqlite3_busy_handler(db_, &GiveWay::onBusy, this);
    sqlite3_commit_hook(db_, &GiveWay::onCommit, this);
    sqlite3_rollback_hook(db_, &GiveWay::onRollback, this);
}

GiveWay::~GiveWay() {
    // A connection opened anew meanwhile has none of this.
    if (!db_ || !window_.isOpen() || window_.handle() != db_)
        return;
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    sqlite3_busy_timeout(db_, Connection::kLockWaitMs);
}

int GiveWay::onBusy(void* self, int tries) {
    auto* way = static_cast<GiveWay*>(self);
    if (tries == 0)
        way->waiting_.start();
    if (way->waiting_.elapsed() >= Connection::kLockWaitMs) {
        // Given up: the worker need not wait for this write.
        way->asked_ = false;
        return 0;
    }
    way->asked_ = true;
    sqlite3_sleep(1);
    return 1;
}

int GiveWay::onCommit(void* self) {
    static_cast<GiveWay*>(self)->through();
    return 0;
}

void GiveWay::onRollback(void* self) {
    static_cast<GiveWay*>(self)->through();
}

void GiveWay::through() {
    if (asked_.exchange(false))
        through_.release();
}

void GiveWay::waitForWindow(int atMostMs) {
    through_.tryAcquire(1, atMostMs);
}

void GiveWay::forgetPassed() {
    // The window cannot have gone through while the worker held the file:
    // what is counted is of writes that passed without waiting for it.
    through_.tryAcquire(through_.available());
}

} // namespace tombolix
