#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tombolix::test {

// Faults of the disk under a real database file. Each needs root (a mount,
// a change of user); where it is not to be had, available() is false and
// the test skips.

// A tmpfs of a few hundred kilobytes, mounted for the object's lifetime,
// that can be filled to the last byte and freed again.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    bool available() const { return mounted_; }
    QString dir() const { return dir_.path(); }
    // Writes a filler file until the disk has no byte left.
    void fill();
    void free();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// The process acts as the unprivileged user "nobody" while the object
// lives, so a file's write protection holds as it does for an operator.
class AsNobody {
public:
    AsNobody();
    ~AsNobody();
    bool available() const { return switched_; }

private:
    bool switched_ = false;
};

// Every connection opened after install() goes through a file layer whose
// flush to the disk (fsync) fails while failing() says so: the next `count`
// flushes, or every flush with -1. Its reads fail, as from a stick pulled
// out or a bad sector, from failReads() on, or from the first flush after
// failReadsAfterFlush() (a commit's), refused or not. The engine's own layer
// does the rest.
namespace failingsync {
void install();
void failNext(int count);
void failReads();
void failReadsAfterFlush();
void stop();
} // namespace failingsync

} // namespace tombolix::test
