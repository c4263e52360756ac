// A file layer put under the real program with LD_PRELOAD: reads of the
// event file (config.dll and its -wal) fail with EIO, as from a stick pulled
// out or a bad sector, while the file named by TOMBOLIX_FAIL_READS exists.
// When that file says "after-flush", they fail only from the first flush of
// the event file that goes through after it appeared (a commit's).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using Pread64Fn = ssize_t (*)(int, void*, size_t, off64_t);
using SyncFn = int (*)(int);

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

ReadFn realRead() {
    static ReadFn fn = next<ReadFn>("read");
    return fn;
}

bool isEventFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    return std::strcmp(base, "config.dll") == 0 || std::strcmp(base, "config.dll-wal") == 0;
}

enum class Mode { Off, Now, AfterFlush };

Mode mode() {
    const char* flag = std::getenv("TOMBOLIX_FAIL_READS");
    if (!flag)
        return Mode::Off;
    const int fd = open(flag, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Mode::Off;
    char text[16] = {};
    const ssize_t n = realRead()(fd, text, sizeof text - 1);
    close(fd);
    return n >= 11 && std::strncmp(text, "after-flush", 11) == 0 ? Mode::AfterFlush : Mode::Now;
}

bool flushed = false;

bool failing(int fd) {
    const Mode m = mode();
    if (m == Mode::Off || (m == Mode::AfterFlush && !flushed))
        return false;
    return isEventFile(fd);
}

int afterSync(int fd, int rc) {
    if (rc == 0 && !flushed && mode() == Mode::AfterFlush && isEventFile(fd))
        flushed = true;
    return rc;
}

} // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    return realRead()(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static PreadFn real = next<PreadFn>("pread");
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    static Pread64Fn real = next<Pread64Fn>("pread64");
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

int fsync(int fd) {
    static SyncFn real = next<SyncFn>("fsync");
    return afterSync(fd, real(fd));
}

int fdatasync(int fd) {
    static SyncFn real = next<SyncFn>("fdatasync");
    return afterSync(fd, real(fd));
}

} // extern "C"
