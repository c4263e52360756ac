#pragma once

#include <QString>
#include <QStringList>

namespace tombolix::test {

// Programs of the build machine that check the program's files from outside:
// Debian's python3, sqlcipher, sha256sum. The Windows build, run under Wine,
// reaches them too, handing them file names as the build machine spells them.

// The program's full name, or empty where the build machine has none (on
// Windows itself); tests that need it skip there.
QString hostProgram(const QString& name);

// A file's name as the build machine's programs spell it.
QString hostPath(const QString& path);

// Runs a host program to its end; false, with the reason in `output`, when
// it cannot be started or does not end well.
struct HostRun {
    bool ok = false;
    int exitCode = -1;
    QByteArray output, errors;
};
HostRun runHost(const QString& name, const QStringList& arguments, const QByteArray& input = {});

} // namespace tombolix::test
