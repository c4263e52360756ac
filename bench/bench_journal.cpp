// Figures for the journal on a large event: the time to verify it and to
// print the report for an event of a million employees and 10,000 winners
// (with 100 removals), on a durable file; the program's check at its start;
// and verify and the report again as the companion tool does them, on the
// file opened for reading only, with the engine's check of the file's pages.
// With "witness" the event is drawn under a witness passphrase, and verify
// runs also with the passphrase (the key derived and every mark checked).
//   bench_journal [EMPLOYEES] [WINNERS] [witness]   (default 1000000 10000)
#include "engine/WinnerRemoval.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "report/EventReport.h"
#include "store/DrawDatabase.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "store/JournalStartCheck.h"
#include "store/JournalWitness.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace tombolix;
using Clock = std::chrono::steady_clock;

namespace {
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int winners = argc > 2 ? std::atoi(argv[2]) : 10000;
    const bool witnessed = argc > 3 && std::strcmp(argv[3], "witness") == 0;
    const QString passphrase = QStringLiteral("bench witness");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-journal-XXXXXX"));
    ProgramDir::setOverride(dir.path() + QLatin1Char('/'));
    Connection c;
    c.openFile(dir.filePath(drawdb::kFileName), drawdb::kPassword, true);
    drawdb::createSchema(c);

    if (witnessed)
        journal::beginWitness(c, passphrase);

    auto start = Clock::now();
    {
        Transaction t(c);
        for (int i = 0; i < employees; ++i)
            c.execute(QStringLiteral("insert into EmpNo (EmpCode, EmpName, CompCode, DartNo) "
                                     "values (?, ?, '华东工厂', '生产部')"),
                      {QString::number(1000000 + i), QStringLiteral("员工%1").arg(i)});
        for (int item = 1; item <= 10; ++item)
            c.execute(QStringLiteral("insert into AwardItem (iSeq, ItemName, Awards, SumNumber, "
                                     "iNumber, IsExec, ExcNum) values (?, ?, ?, ?, 10, 0, 0)"),
                      {item, QStringLiteral("%1等奖").arg(item), QStringLiteral("奖品%1").arg(item),
                       winners});
        for (int i = 0; i < winners + 100; ++i) {
            const QString number = QString::number(1000000 + i * 7);
            const int item = 1 + i % 10;
            c.execute(QStringLiteral("insert into AwardList (sNo, sName, sTime, sCompcode) values "
                                     "(?, ?, ?, '华东工厂')"),
                      {number, QStringLiteral("员工%1").arg(i * 7), item});
            journal::appendWinner(c, number, QStringLiteral("华东工厂"), item,
                                  {QStringLiteral("生产部"), false, employees - i}, QString());
        }
        t.commit();
    }
    for (int i = 0; i < 100; ++i)
        DeleteWinner(c, QString::number(1000000 + i * 7 * 3), QStringLiteral("华东工厂"),
                     QString::number(1 + (i * 3) % 10));
    std::printf("event of %d employees and %d winners (100 more removed)%s built: %.1f s\n",
                employees, winners, witnessed ? " under a witness passphrase" : "",
                secondsSince(start));

    start = Clock::now();
    const journal::Verdict verdict = journal::verify(c);
    std::printf(
        "verify:                    %.2f s  (%s)\n", secondsSince(start),
        journal::verdictText(verdict).section(QLatin1Char('\n'), 0, 0).toUtf8().constData());

    // The program's check at its start: verify's on a worker, the window's
    // events running meanwhile; the largest gap between two turns is what the
    // window's thread paid.
    {
        QTimer turns;
        Clock::time_point last = Clock::now();
        double gap = 0;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            gap = std::max(gap, secondsSince(last));
            last = Clock::now();
        });
        turns.start(0);
        start = last = Clock::now();
        const bool goesOn = journal::checkAtStart(c).goOn;
        gap = std::max(gap, secondsSince(last));
        std::printf("check at the start:        %.2f s  (largest gap between the window's turns "
                    "%.0f ms; %s)\n",
                    secondsSince(start), gap * 1000, goesOn ? "passed" : "failed");
    }

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    start = Clock::now();
    printEventReport(c, pdf);
    std::printf("print the report:          %.2f s  (%.1f MB)\n", secondsSince(start),
                double(QFileInfo(pdf).size()) / 1e6);
    c.close();

    Connection readOnly;
    readOnly.openFileReadOnly(dir.filePath(drawdb::kFileName), drawdb::kPassword);
    start = Clock::now();
    const journal::Verdict copy = journal::verify(readOnly);
    std::printf("verify, read-only, pages:  %.2f s  (%s)\n", secondsSince(start),
                journal::verdictText(copy).section(QLatin1Char('\n'), 0, 0).toUtf8().constData());
    if (witnessed) {
        journal::VerifyRequest request;
        request.witness = passphrase;
        start = Clock::now();
        const journal::Verdict keyed = journal::verify(readOnly, request);
        std::printf(
            "verify, read-only, witness: %.2f s  (%s)\n", secondsSince(start),
            journal::verdictText(keyed).section(QLatin1Char('\n'), 1, 1).toUtf8().constData());
    }
    start = Clock::now();
    printEventReport(readOnly, pdf);
    std::printf("report, read-only:         %.2f s\n", secondsSince(start));
    readOnly.close();
    ProgramDir::setOverride(QString());
    return 0;
}
