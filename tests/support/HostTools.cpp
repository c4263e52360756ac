#include "support/HostTools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tombolix::test {

namespace {

#ifdef Q_OS_WIN
// Wine's own call that names the Unix file behind a Windows name; absent on
// Windows itself.
using UnixFileName = char*(CDECL*)(const WCHAR*);

UnixFileName wineUnixFileName() {
    static const auto call = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return call;
}
#endif

} // namespace

QString hostProgram(const QString& name) {
    // Debian's own programs, whose Python has the modules the checks use.
#ifdef Q_OS_WIN
    if (!wineUnixFileName())
        return {};
    // Wine runs a Unix program named by its path on drive Z:, the root.
    const QString program = QStringLiteral("Z:/usr/bin/") + name;
#else
    const QString program = QStringLiteral("/usr/bin/") + name;
#endif
    return QFileInfo(program).isFile() ? program : QString();
}

QString hostPath(const QString& path) {
#ifdef Q_OS_WIN
    const UnixFileName unixName = wineUnixFileName();
    if (!unixName)
        return path;
    const std::wstring wide = QFileInfo(path).absoluteFilePath().toStdWString();
    char* name = unixName(wide.c_str());
    if (!name)
        return path;
    const QString result = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
#else
    return path;
#endif
}

#ifdef Q_OS_WIN
namespace {

// Wine starts a Unix program without handing back its pipes or its end, so
// a shell runs it with files for its input and output and leaves its exit
// code last, which is waited for.
HostRun runThroughFiles(const QString& program, const QStringList& arguments,
                        const QByteArray& input) {
    HostRun run;
    QTemporaryDir dir;
    const auto put = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto take = [&dir](const char* name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (!dir.isValid() || !put("in", input) ||
        !put("run.sh", "cd \"$1\" && shift && \"$@\" <in >out 2>err; echo $? >code.part && "
                       "mv code.part code\n")) {
        run.errors = "cannot write the files to run " + program.toUtf8();
        return run;
    }
    QStringList shellArguments = {hostPath(dir.filePath(QStringLiteral("run.sh"))),
                                  hostPath(dir.path()), program.mid(2)}; // drive Z: is the root
    shellArguments += arguments;
    if (!QProcess::startDetached(QStringLiteral("Z:/bin/sh"), shellArguments)) {
        run.errors = "cannot start " + program.toUtf8();
        return run;
    }
    QDeadlineTimer deadline(120000);
    while (!QFileInfo::exists(dir.filePath(QStringLiteral("code"))) && !deadline.hasExpired())
        QThread::msleep(20);
    run.output = take("out");
    run.errors = take("err");
    bool known = false;
    run.exitCode = take("code").trimmed().toInt(&known);
    run.ok = known && run.exitCode == 0;
    if (!known)
        run.errors += program.toUtf8() + " did not end within two minutes";
    return run;
}

} // namespace
#endif

HostRun runHost(const QString& name, const QStringList& arguments, const QByteArray& input) {
    HostRun run;
    const QString program = hostProgram(name);
    if (program.isEmpty()) {
        run.errors = "no " + name.toUtf8() + " on this machine";
        return run;
    }
#ifdef Q_OS_WIN
    return runThroughFiles(program, arguments, input);
#else
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(60000)) {
        run.errors = process.errorString().toUtf8();
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(120000);
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    run.exitCode = process.exitCode();
    run.ok = ended && process.exitStatus() == QProcess::NormalExit && run.exitCode == 0;
    return run;
#endif
}

} // namespace tombolix::test
