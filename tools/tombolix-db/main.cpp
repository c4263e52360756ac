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
#include <cstring>

using namespace tombolix;

namespace {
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
        std::fprintf(stderr, "tombolix-db: %s: no such file\n", qPrintable(path));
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
int report(int argc, char** argv) {
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "tombolix-db: %s: no such file\n", argv[2]);
        return 2;
    }
    // The writer needs the fonts of a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Connection connection;
    connection.openFile(path, drawdb::kPassword, false);
    ProgramDir::setOverride(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    const journal::Verdict verdict = printEventReport(connection, QString::fromLocal8Bit(argv[3]));
    std::printf("%s\n", journal::verdictText(verdict).toUtf8().constData());
    return verdict.ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const bool demo = std::strcmp(argv[1], "demo") == 0;
    const bool screen = std::strcmp(argv[1], "screen") == 0;
    const bool check = std::strcmp(argv[1], "verify") == 0;
    if (check || std::strcmp(argv[1], "report") == 0) {
        if (argc != (check ? 3 : 4))
            return usage();
        try {
            return check ? verify(QString::fromLocal8Bit(argv[2])) : report(argc, argv);
        } catch (const Error& e) {
            std::fprintf(stderr, "tombolix-db: %s\n", qPrintable(e.text()));
            return 2;
        }
    }
    if (!demo && !screen && std::strcmp(argv[1], "create") != 0)
        return usage();
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (screen && argc > 3)
        return usage();
    int employees = 600;
    if (argc > 3) {
        bool ok = false;
        employees = QString::fromLocal8Bit(argv[3]).toInt(&ok);
        if (!demo || !ok || employees < 0)
            return usage();
    }
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "tombolix-db: %s exists already; it is left as it is\n", argv[2]);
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
        std::fprintf(stderr, "tombolix-db: %s\n", qPrintable(e.text()));
        QFile::remove(path);
        return 1;
    }
    return 0;
}
