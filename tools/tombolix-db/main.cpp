// tombolix-db: makes event databases for Tombolix and the demo event's settings file.
//   tombolix-db create PATH              an empty keyed database: the five tables, the journal
//   tombolix-db demo PATH [EMPLOYEES]    the same, filled with a fictional event
//   tombolix-db screen PATH              a settings file laying out the demo's screen
//   tombolix-db verify PATH              checks the event's journal against its winners
//   tombolix-db report PATH OUT.pdf      prints the event's results for signing
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "report/EventReport.h"
#include "store/DemoScreen.h"
#include "store/DrawDatabase.h"
#include "store/JournalCheck.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace tombolix;

namespace {
// Arguments as typed: Windows hands main() them in its code page, which
// cannot spell every file name. Messages are UTF-8, which the console is
// told to show.
QStringList commandLine(int argc, char** argv) {
    QStringList arguments;
#ifdef Q_OS_WIN
    (void)argc;
    (void)argv;
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
#else
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
#endif
    return arguments;
}

void complain(const QString& text) {
    std::fprintf(stderr, "tombolix-db: %s\n", text.toUtf8().constData());
}

int usage() {
    std::fprintf(stderr, "usage: tombolix-db create PATH\n"
                         "       tombolix-db demo PATH [EMPLOYEES]\n"
                         "       tombolix-db screen PATH\n"
                         "       tombolix-db verify PATH\n"
                         "       tombolix-db report PATH OUT.pdf\n");
    return 2;
}

// Prints "OK" with the journal's size and fingerprint, or where it breaks.
int verify(const QString& path) {
    if (!QFileInfo::exists(path)) {
        complain(path + QStringLiteral(": no such file"));
        return 2;
    }
    Connection connection;
    connection.openFile(path, drawdb::kPassword, false);
    const journal::Verdict verdict = journal::verify(connection);
    std::printf("%s\n", journal::verdictText(verdict).toUtf8().constData());
    return verdict.ok ? 0 : 1;
}

// The report of the event in PATH, titled as the settings file beside it
// says. Written also when the journal does not verify, saying so on every
// page; the exit status then tells it.
int report(int argc, char** argv, const QString& path, const QString& out) {
    if (!QFileInfo::exists(path)) {
        complain(path + QStringLiteral(": no such file"));
        return 2;
    }
    // The writer needs the fonts of a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Connection connection;
    connection.openFile(path, drawdb::kPassword, false);
    ProgramDir::setOverride(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    const journal::Verdict verdict = printEventReport(connection, out);
    std::printf("%s\n", journal::verdictText(verdict).toUtf8().constData());
    return verdict.ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    const QStringList args = commandLine(argc, argv);
    if (args.size() < 3)
        return usage();
    const QString& command = args[1];
    const QString path = args[2];
    const bool demo = command == QLatin1String("demo");
    const bool screen = command == QLatin1String("screen");
    const bool check = command == QLatin1String("verify");
    if (check || command == QLatin1String("report")) {
        if (args.size() != (check ? 3 : 4))
            return usage();
        try {
            return check ? verify(path) : report(argc, argv, path, args[3]);
        } catch (const Error& e) {
            complain(e.text());
            return 2;
        }
    }
    if (!demo && !screen && command != QLatin1String("create"))
        return usage();
    if (screen && args.size() > 3)
        return usage();
    int employees = 600;
    if (args.size() > 3) {
        bool ok = false;
        employees = args[3].toInt(&ok);
        if (!demo || !ok || employees < 0)
            return usage();
    }
    if (QFileInfo::exists(path)) {
        complain(path + QStringLiteral(" exists already; it is left as it is"));
        return 1;
    }
    try {
        if (screen) {
            writeDemoScreen(path);
            return 0;
        }
        Connection connection;
        connection.openFile(path, drawdb::kPassword, true);
        drawdb::createSchema(connection);
        if (demo)
            drawdb::fillDemoEvent(connection, employees);
        connection.close();
    } catch (const Error& e) {
        complain(e.text());
        QFile::remove(path);
        return 1;
    }
    return 0;
}
