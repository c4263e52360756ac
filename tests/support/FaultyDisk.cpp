/*
 * Builds disk faults under a real SQLite database: a tmpfs of a given size that can be filled, a
 * switch of the effective user to an unprivileged id, and a VFS wrapping the default one that
 * refuses fsyncs and reads on demand. The VFS keeps its switches in file-scope variables that
 * every wrapped file reads on each call. So install() must come before a connection opens, and
 * stop() clears the switches between tests but leaves the layer registered.
 */
#include "support/FaultyDisk.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <sqlite3.h>
#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace tombolix::test {

// A mount and a change of user are Linux calls; elsewhere these faults are
// not to be had and the tests that need them skip.
#ifdef __linux__
SmallDisk::SmallDisk(int kilobytes) {
    const QByteArray options = QStringLiteral("size=%1k").arg(kilobytes).toUtf8();
    // The mount is tried only when the temporary directory exists and the process runs as root;
    // otherwise mounted_ stays false and available() reports it.
    mounted_ = dir_.isValid() && ::geteuid() == 0 &&
               ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                       options.constData()) == 0;
    if (mounted_)
        QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
}

SmallDisk::~SmallDisk() {
    // A lazy detach lets the unmount go through even while a database file on it is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}
#else
SmallDisk::SmallDisk(int) {}
SmallDisk::~SmallDisk() = default;
#endif

void SmallDisk::fill() {
    QFile filler(QDir(dir()).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'x');
    // Full 4 KB blocks go in until a write or flush comes up short; flushing each one makes the
    // disk report its lack of space at once rather than at close.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block, byte by byte.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

void SmallDisk::free() {
    QFile::remove(QDir(dir()).filePath(QStringLiteral("filler")));
}

#ifdef __linux__
AsNobody::AsNobody() {
    constexpr int kNobody = 65534;
    // The saved ids stay root, so the destructor can switch back.
    switched_ =
        ::geteuid() == 0 && ::setresgid(-1, kNobody, -1) == 0 && ::setresuid(-1, kNobody, -1) == 0;
}

AsNobody::~AsNobody() {
    if (switched_) {
        ::setresuid(-1, 0, -1);
        ::setresgid(-1, 0, -1);
    }
}
#else
AsNobody::AsNobody() = default;
AsNobody::~AsNobody() = default;
#endif

namespace failingsync {
namespace {

int failuresLeft = 0;
bool readsFail = false;
bool readsFailAfterFlush = false;
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;

struct ShimFile {
    // base must stay the first member, because SQLite hands over a pointer to base, which realOf
    // casts back to the whole ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_io_methods methods;

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}

int shimClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    // The real file's memory was taken in shimOpen and is given back here whether or not its close
    // succeeded.
    sqlite3_free(r);
    return rc;
}
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    if (readsFail)
        return SQLITE_IOERR_READ;
    return realOf(f)->pMethods->xRead(realOf(f), p, n, o);
}
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, o);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    if (readsFailAfterFlush)
        readsFail = true;
    // A negative count refuses every flush, and a positive one counts down; after failNext(2), two
    // flushes get SQLITE_IOERR_FSYNC and the third reaches the disk.
    if (failuresLeft != 0) {
        if (failuresLeft > 0)
            --failuresLeft;
        return SQLITE_IOERR_FSYNC;
    }
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file* f, int l) {
    return realOf(f)->pMethods->xLock(realOf(f), l);
}
int shimUnlock(sqlite3_file* f, int l) {
    return realOf(f)->pMethods->xUnlock(realOf(f), l);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<ShimFile*>(f);
    // With pMethods null, a failed open leaves SQLite nothing to close, so the early returns below
    // need no cleanup of base.
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!file->real)
        return SQLITE_NOMEM;
    std::memset(file->real, 0, size_t(real->szOsFile));
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        file->real = nullptr;
        return rc;
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

} // namespace

void install() {
    if (real)
        return;
    real = sqlite3_vfs_find(nullptr);
    // Version 2 takes the shared memory methods but not the two fetch entries, which are left
    // null.
    methods = sqlite3_io_methods{2,
                                 shimClose,
                                 shimRead,
                                 shimWrite,
                                 shimTruncate,
                                 shimSync,
                                 shimFileSize,
                                 shimLock,
                                 shimUnlock,
                                 shimCheckReservedLock,
                                 shimFileControl,
                                 shimSectorSize,
                                 shimDeviceCharacteristics,
                                 shimShmMap,
                                 shimShmLock,
                                 shimShmBarrier,
                                 shimShmUnmap,
                                 nullptr,
                                 nullptr};
    // The copy keeps every other entry of the default VFS. Registering it as the default makes
    // later connections use it without naming it.
    shim = *real;
    shim.szOsFile = int(sizeof(ShimFile));
    shim.zName = "failing-sync";
    shim.xOpen = shimOpen;
    sqlite3_vfs_register(&shim, 1);
}

void failNext(int count) {
    failuresLeft = count;
}

void failReads() {
    readsFail = true;
}

void failReadsAfterFlush() {
    readsFailAfterFlush = true;
}

void stop() {
    failuresLeft = 0;
    readsFail = false;
    readsFailAfterFlush = false;
}

} // namespace failingsync

} // namespace tombolix::test
