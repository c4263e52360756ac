/*
 * Gives the directory of the running program, or the one set by setOverride(), always ending in
 * '/' so that file() can join a name by plain concatenation. Without an application object it asks
 * the system: the process's module file name on Windows, the resolved /proc/self/exe elsewhere.
 */
#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#endif

namespace tombolix {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}

QString withSeparator(QString dir) {
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString runningProgramDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
        // Before an application object exists, ask the system for our own file.
#ifdef Q_OS_WIN
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        // A count equal to the buffer size means the name was cut short, so the buffer doubles and
        // the call repeats.
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(name.size() * 2);
    }
    return QFileInfo(QString::fromStdWString(name)).absolutePath();
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
#endif
}
} // namespace

QString ProgramDir::path() {
    if (!overrideDir().isEmpty())
        return withSeparator(overrideDir());
    return withSeparator(runningProgramDir());
}

QString ProgramDir::file(const QString& name) {
    return path() + name;
}

void ProgramDir::setOverride(const QString& dir) {
    overrideDir() = QDir::cleanPath(dir);
}

} // namespace tombolix
