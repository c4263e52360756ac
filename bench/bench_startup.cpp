// The draw screen's start, in-process on the offscreen platform, for the
// demo event and for large pools. As the program starts: from creating the
// draw screen to its first screen shown, then to ready (the employee list
// read and the pool built on workers, the record checked, the operator's
// keys held meanwhile), with the longest the window went without an event
// turn after its first screen. As a test or a refresh builds it: from
// creating it to its idle state with the pool built. Then the part of every
// refresh that grows with the employees, reopening the five views and
// rebuilding the pool list, and the memory the process holds.
//   bench_startup [EMPLOYEES ...]   (default 600 100000)
#include "BenchMemory.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "screen/ProgramDraw.h"
#include "store/DrawDatabase.h"
#include "store/JournalStartCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tombolix;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program's own start: first screen, then the rest while keys wait.
void programStart(int employees) {
    const auto start = Clock::now();
    ProgramDraw program(StartOrder::EmployeesAfterShowing);
    TStartFrm& form = program.screen;
    form.showOnScreen();
    const double shown = msSince(start);
    // The longest time between two turns of the window from now on.
    QTimer turns;
    auto last = Clock::now();
    double longest = 0;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(last));
        last = Clock::now();
    });
    turns.start(0);
    {
        const QtEventPump::InputHeld held;
        journal::StartChecking checking(program.draw.connection());
        form.readEmployees();
        checking.decide();
    }
    longest = std::max(longest, msSince(last));
    std::printf("%7d employees: first screen %.0f ms, ready %.0f ms (pool list %zu); longest "
                "time without an event turn after the first screen %.1f ms\n",
                employees, shown, msSince(start), size_t(program.draw.snapshot().poolSize),
                longest);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {600, 100000};
    const QString bin = QString::fromLocal8Bit(qgetenv("TOMBOLIX_BIN_DIR"));
    for (int employees : sizes) {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/startup-XXXXXX"));
        {
            Connection c;
            c.openFile(dir.filePath(drawdb::kFileName), drawdb::kPassword, true);
            drawdb::createSchema(c);
            drawdb::fillDemoEvent(c, employees);
        }
        QFile::copy(bin.isEmpty() ? QStringLiteral("build/bin/backgroup.jpg")
                                  : bin + QStringLiteral("/backgroup.jpg"),
                    dir.filePath(QStringLiteral("backgroup.jpg")));
        ProgramDir::setOverride(dir.path());
        programStart(employees);
        const auto start = Clock::now();
        ProgramDraw program;
        TStartFrm& form = program.screen;
        form.showOnScreen();
        QApplication::processEvents();
        std::printf("%7d employees: %.0f ms from creating the draw screen to its idle state with "
                    "its pool built (pool list %zu)\n",
                    employees, msSince(start), size_t(form.draw().snapshot().poolSize));
        std::vector<double> refreshes;
        for (int run = 0; run < 3; ++run) {
            const auto again = Clock::now();
            form.draw().reloadKeepingItem();
            refreshes.push_back(msSince(again));
        }
        std::sort(refreshes.begin(), refreshes.end());
        std::printf("%7d employees: reopening the five views and rebuilding the pool list: "
                    "%.0f ms (best of 3 %.0f ms); process now %.0f MiB, at most %.0f MiB\n",
                    employees, refreshes[1], refreshes[0], bench::memoryMb("VmRSS"),
                    bench::memoryMb("VmHWM"));
    }
    return 0;
}
