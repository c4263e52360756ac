/*
 * Writes a file through a randomly named temporary file in the target's folder, then puts it in
 * place by one rename. The constructor checks the path and creates the temporary file exclusively,
 * write() replaces its whole contents and pushes them to the disk, and commit() renames it over
 * the target and syncs the folder. The destructor removes the temporary file unless commit()
 * succeeded. Every failure becomes a system error code in generic terms where possible and is
 * turned into a message for the operator, then thrown as FileError.
 */
#include "platform/AtomicFile.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tombolix {

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Compares through default_error_condition, so a code in another category still matches when it
// maps onto the same generic errno.
bool is(std::error_code cause, int errnoValue) {
    return cause.default_error_condition() ==
           std::error_condition(errnoValue, std::generic_category());
}

// The first matching cause wins. A code it does not know falls back to the system's own message,
// decoded from the local 8-bit encoding.
QString describe(std::error_code cause) {
    if (is(cause, ENOSPC))
        return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    if (is(cause, EDQUOT))
        return QStringLiteral("磁盘空间不足（超出配额）");
#endif
    if (is(cause, EACCES) || is(cause, EPERM))
        return QStringLiteral("没有写入这个位置的权限");
    if (is(cause, EROFS))
        return QStringLiteral("磁盘是只读的");
    if (is(cause, EISDIR))
        return QStringLiteral("同名的文件夹占着这个位置");
    if (is(cause, ENOTDIR))
        return QStringLiteral("路径中有一部分是文件而不是文件夹");
    if (is(cause, ENOENT))
        return QStringLiteral("文件夹不存在");
    if (is(cause, ENAMETOOLONG))
        return QStringLiteral("文件名太长");
    if (is(cause, EFBIG))
        return QStringLiteral("文件太大");
    if (is(cause, EIO))
        return QStringLiteral("磁盘读写出错");
    if (is(cause, EBUSY))
        return QStringLiteral("文件正被其他程序使用，请先关闭它");
    return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(cause.message().c_str()));
}

#ifdef Q_OS_WIN
// The system's error codes in the terms describe() knows.
std::error_code lastError() {
    // Known codes are mapped to generic errno values so that describe() and the EEXIST retry in
    // the constructor recognise them. ERROR_SUCCESS gives an empty code, which callers test as
    // false and then fall back to QFile's own message.
    const DWORD code = GetLastError();
    const auto generic = [](int value) { return std::error_code(value, std::generic_category()); };
    switch (code) {
    case ERROR_SUCCESS:
        return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return generic(ENOENT);
    case ERROR_ACCESS_DENIED:
        return generic(EACCES);
    case ERROR_WRITE_PROTECT:
        return generic(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return generic(ENOSPC);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return generic(EEXIST);
    case ERROR_FILENAME_EXCED_RANGE:
        return generic(ENAMETOOLONG);
    case ERROR_DIRECTORY:
        return generic(ENOTDIR);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return generic(EBUSY);
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return generic(EIO);
    default:
        // Unmapped codes keep the system category, so describe() can only quote the system's
        // message for them.
        return std::error_code(int(code), std::system_category());
    }
}

// Cleared before each file call, so a stale code from an earlier call is not reported as the cause
// of this failure.
void clearLastError() {
    SetLastError(ERROR_SUCCESS);
}
#else
// An errno of zero gives an empty code, which sends callers to QFile's error text.
std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

void clearLastError() {
    errno = 0;
}
#endif

// Makes a rename in the folder survive a power cut.
void syncFolder(const QString& folder) {
#ifndef Q_OS_WIN
    // The folder itself is opened and fsynced so its entry for the new name reaches the disk.
    // Failure is ignored because the rename has already taken place.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    // On Windows, MOVEFILE_WRITE_THROUGH in commit() covers this.
    Q_UNUSED(folder);
#endif
}

// QFile::flush only hands Qt's buffer to the system. This asks the system to write its cache to
// the disk, and returns false when that fails.
bool flushToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

// The path is made absolute once, so a later change of working folder does not move the target,
// and messages name the full path.
AtomicFile::AtomicFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(target_);
    if (info.isDir())
        fail(QStringLiteral("同名的文件夹占着这个位置"));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        QString existing = folder;
        // Walks up to the nearest path that exists, to tell a missing folder from a file standing
        // in the way. For /a/b/c.txt where /a is a file, the walk stops at /a, which is no folder,
        // so the second message names /a. The loop also stops at the root, whose absolutePath is
        // itself.
        while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
            existing = QFileInfo(existing).absolutePath();
        if (QFileInfo(existing).isDir())
            fail(QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(folder)));
        fail(QStringLiteral("“%1”是一个文件，不是文件夹").arg(QDir::toNativeSeparators(existing)));
    }
    // Replacing by rename would get past the protection of a read-only file.
    if (info.exists() && !info.isWritable())
        fail(QStringLiteral("文件是只读的"));

    // Each try uses a name like ".c.txt.0a1b2c3d.tmp", with eight hex digits from a random 32-bit
    // number. NewOnly makes the open fail when that name exists, so a collision is retried with a
    // new number and never overwrites a file that is already there.
    for (;;) {
        temporary_ = QDir(folder).filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile file(temporary_);
        clearLastError();
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        const std::error_code cause = lastError();
        if (is(cause, EEXIST))
            continue;
        temporary_.clear();
        // When the system gave no cause, QFile's own error text is reported instead.
        if (cause)
            fail(cause);
        fail(file.errorString());
    }
    // Gives the replacement the target's permissions; without this, the renamed file would carry
    // the defaults of a newly created file.
    if (info.exists())
        QFile::setPermissions(temporary_, QFile::permissions(target_));
}

// Covers an exception thrown between construction and commit: the half-written temporary file does
// not stay behind.
AtomicFile::~AtomicFile() {
    if (!committed_ && !temporary_.isEmpty())
        QFile::remove(temporary_);
}

// Each call reopens with Truncate, so it replaces whatever an earlier call wrote. A short write, a
// failed flush or a failed sync all count as failure. The data is on the disk before commit()
// renames, so a power cut after the rename cannot leave an empty file under the target's name.
void AtomicFile::write(const QByteArray& bytes) {
    QFile file(temporary_);
    clearLastError();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush() || !flushToDisk(file)) {
        const std::error_code cause = lastError();
        if (cause)
            fail(cause);
        fail(file.errorString());
    }
}

// committed_ is set only after a successful rename. If the rename fails, the destructor still
// removes the temporary file.
void AtomicFile::commit() {
#ifdef Q_OS_WIN
    // Write-through: the call returns once the replacement is on the disk.
    if (!MoveFileExW(fsPath(temporary_).c_str(), fsPath(target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(lastError());
#else
    std::error_code cause;
    std::filesystem::rename(fsPath(temporary_), fsPath(target_), cause);
    if (cause)
        fail(cause);
#endif
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
}

// Throws with describe()'s text for the cause.
void AtomicFile::fail(std::error_code cause) const {
    fail(describe(cause));
}

// The note that the old file is untouched is added only when a regular file stands at the target.
// When none existed there, there is nothing to reassure about.
void AtomicFile::fail(const QString& cause) const {
    QString text =
        QStringLiteral("无法保存文件“%1”：%2。").arg(QDir::toNativeSeparators(target_), cause);
    if (QFileInfo(target_).isFile())
        text += QStringLiteral("原来的文件没有改动。");
    throw FileError(text);
}

} // namespace tombolix
