// tombolix-db: makes event databases for Tombolix and the demo event's settings file.
//   tombolix-db create PATH              an empty keyed database: the five tables, the journal
//   tombolix-db demo PATH [EMPLOYEES]    the same, filled with a fictional event
//   tombolix-db screen PATH              a settings file laying out the demo's screen
//   tombolix-db verify PATH [--expect FINGERPRINT] [--witness PASSPHRASE|-]
//                                        checks the event's journal against its winners
//                                        (and that it still holds a fingerprint noted earlier,
//                                        and its witness marks; "-" reads the passphrase from
//                                        the first line of standard input)
//   tombolix-db report PATH OUT.pdf      prints the event's results for signing
// verify and report only read the event's file: it may lie in a folder the
// user cannot write. Exit status: 0 done (the journal verifies), 1 the journal
// does not verify or the file was not made, 2 the file could not be read or
// the command was not understood.
#include "platform/ConsoleText.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "report/EventReport.h"
#include "store/DemoScreen.h"
#include "store/DrawDatabase.h"
#include "store/FailureText.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using namespace tombolix;

namespace {
void complain(const QString& text) {
    printLine(ConsoleStream::Error, QStringLiteral("tombolix-db: ") + text);
}

int usage() {
    printLine(ConsoleStream::Error,
              QStringLiteral("命令行不对。用法：\n"
                             "  tombolix-db create 文件          新建空的事件数据库\n"
                             "  tombolix-db demo 文件 [员工人数]  新建演示用的事件数据库\n"
                             "  tombolix-db screen 文件          写出演示用的屏幕设置文件\n"
                             "  tombolix-db verify 文件 [--expect 指纹] [--witness 见证口令|-]\n"
                             "                                  校验事件日志（口令写作 - 时"
                             "从标准输入读一行）\n"
                             "  tombolix-db report 文件 输出.pdf  打印抽奖结果报告"));
    return 2;
}

// The event's file, opened for reading only; raises when it is missing or
// cannot be read as an event's file.
void openForReading(Connection& connection, const QString& path) {
    if (!QFileInfo(path).isFile())
        throw FileError(QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(path)));
    connection.openFileReadOnly(path, drawdb::kPassword);
}

// verify's options after the file; 0 when understood, else the exit status.
int verifyOptions(const QStringList& options, journal::VerifyRequest& request) {
    for (int i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size())
            return usage();
        const QString& value = options[i + 1];
        if (options[i] == QLatin1String("--expect") && request.expected.isEmpty()) {
            if (!journal::isFingerprint(value)) {
                complain(QStringLiteral("“%1”不是指纹：指纹是 16 位十六进制数字（0-9、a-f）")
                             .arg(value));
                return 2;
            }
            request.expected = value;
        } else if (options[i] == QLatin1String("--witness") && !request.witness) {
            request.witness = value == QLatin1String("-") ? readLine() : value;
            if (request.witness->isEmpty()) {
                complain(QStringLiteral("没有给出见证口令：--witness 后面是口令，或者是 -，"
                                        "从标准输入读一行"));
                return 2;
            }
        } else {
            return usage();
        }
    }
    return 0;
}

// Prints "OK" with the journal's size and fingerprint, or where it breaks.
int verify(const QString& path, const journal::VerifyRequest& request) {
    Connection connection;
    openForReading(connection, path);
    journal::Verdict verdict = journal::verify(connection, request);
    // The title the event's settings file beside it gives, held against the
    // one the journal records; a copy taken without it has none to hold.
    ProgramDir::setOverride(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    Settings settings = defaultSettings();
    ReadSettings(settings);
    const QString difference = QFileInfo::exists(ProgramDir::file(QStringLiteral("config.ini")))
                                   ? journal::titleDifference(connection, settings.ATltle)
                                   : QString();
    if (verdict.ok && !difference.isEmpty()) {
        verdict.ok = false;
        verdict.reason = difference;
    }
    printLine(ConsoleStream::Out, journal::verdictText(verdict));
    return verdict.ok ? 0 : 1;
}

// The report of the event in PATH, titled as the settings file beside it
// says. Written also when the journal does not verify, saying so on every
// page; the exit status then tells it.
int report(int argc, char** argv, const QString& path, const QString& out) {
    // The writer needs the fonts of a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Connection connection;
    openForReading(connection, path);
    ProgramDir::setOverride(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    const journal::Verdict verdict = printEventReport(connection, out);
    printLine(ConsoleStream::Out, journal::verdictText(verdict));
    return verdict.ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    const QStringList args = consoleArguments(argc, argv);
    if (args.size() < 3)
        return usage();
    const QString& command = args[1];
    const QString path = args[2];
    const bool demo = command == QLatin1String("demo");
    const bool screen = command == QLatin1String("screen");
    const bool check = command == QLatin1String("verify");
    if (check || command == QLatin1String("report")) {
        journal::VerifyRequest request;
        if (check) {
            const int fault = verifyOptions(args.mid(3), request);
            if (fault != 0)
                return fault;
        } else if (args.size() != 4) {
            return usage();
        }
        try {
            return check ? verify(path, request) : report(argc, argv, path, args[3]);
        } catch (const std::exception& e) {
            complain(failureText(e));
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
        complain(
            QStringLiteral("文件 %1 已经存在，没有改动它").arg(QDir::toNativeSeparators(path)));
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
        else
            journal::noteSetUp(connection); // the empty employee list's digest
        connection.close();
    } catch (const std::exception& e) {
        complain(failureText(e));
        QFile::remove(path);
        return 1;
    }
    return 0;
}
