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
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tombolix {

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

bool is(std::error_code cause, int errnoValue) {
    return cause.default_error_condition() ==
           std::error_condition(errnoValue, std::generic_category());
}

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
    return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(cause.message().c_str()));
}

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

// Makes a rename in the folder survive a power cut.
void syncFolder(const QString& folder) {
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

bool flushToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

AtomicFile::AtomicFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(target_);
    if (info.isDir())
        fail(QStringLiteral("同名的文件夹占着这个位置"));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        QString existing = folder;
        while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
            existing = QFileInfo(existing).absolutePath();
        if (QFileInfo(existing).isDir())
            fail(QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(folder)));
        fail(QStringLiteral("“%1”是一个文件，不是文件夹").arg(QDir::toNativeSeparators(existing)));
    }
    // Replacing by rename would get past the protection of a read-only file.
    if (info.exists() && !info.isWritable())
        fail(QStringLiteral("文件是只读的"));

    for (;;) {
        temporary_ = QDir(folder).filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile file(temporary_);
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        const std::error_code cause = lastError();
        if (is(cause, EEXIST))
            continue;
        temporary_.clear();
        if (cause)
            fail(cause);
        fail(file.errorString());
    }
    if (info.exists())
        QFile::setPermissions(temporary_, QFile::permissions(target_));
}

AtomicFile::~AtomicFile() {
    if (!committed_ && !temporary_.isEmpty())
        QFile::remove(temporary_);
}

void AtomicFile::write(const QByteArray& bytes) {
    QFile file(temporary_);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush() || !flushToDisk(file)) {
        const std::error_code cause = lastError();
        if (cause)
            fail(cause);
        fail(file.errorString());
    }
}

void AtomicFile::commit() {
    std::error_code cause;
    std::filesystem::rename(fsPath(temporary_), fsPath(target_), cause);
    if (cause)
        fail(cause);
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
}

void AtomicFile::fail(std::error_code cause) const {
    fail(describe(cause));
}

void AtomicFile::fail(const QString& cause) const {
    QString text =
        QStringLiteral("无法保存文件“%1”：%2。").arg(QDir::toNativeSeparators(target_), cause);
    if (QFileInfo(target_).isFile())
        text += QStringLiteral("原来的文件没有改动。");
    throw FileError(text);
}

} // namespace tombolix
