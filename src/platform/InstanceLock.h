#pragma once

#include <QLockFile>
#include <QString>
#include <functional>

namespace tombolix {

// One copy of the program per event: a lock file beside the event file, held
// while the program runs. A lock whose holder is gone (its process ended, the
// machine started again since, or on Windows no process holds its file open)
// is stale and taken over silently; a lock written on another machine (an
// event folder on a USB stick carried over after a crash there) cannot be
// judged from here and is reported as such.
class InstanceLock {
public:
    enum class State {
        Acquired,      // this copy holds the lock
        HeldHere,      // a running copy on this machine holds it
        HeldElsewhere, // another machine wrote it
        Unavailable    // no lock can be made here (a read-only folder)
    };

    explicit InstanceLock(const QString& lockFilePath);

    State tryAcquire();
    // Who holds the lock tryAcquire() did not get.
    qint64 holderPid() const { return holderPid_; }
    QString holderHost() const { return holderHost_; }
    // Takes over a lock another machine left, on the operator's word.
    bool takeOver();
    bool isHeld() const { return lock_.isLocked(); }
    void unlock() { lock_.unlock(); }

private:
    QLockFile lock_;
    QString path_;
    qint64 holderPid_ = 0;
    QString holderHost_;
};

// What the program does about a lock it did not get.
enum class EventClaim { Run, Quit };

// Takes the event's lock or asks the operator whether to open the event
// anyway (No by default). On No, a running copy here is asked to come to the
// front (`comeForward`) and the program ends.
EventClaim claimEvent(InstanceLock& lock, const std::function<void(qint64 holderPid)>& comeForward);

} // namespace tombolix
