// Time from creating the draw screen to its idle state (connection, settings,
// picture, the five views, the pool list and the layout), for the demo event
// and for a large pool; then the part of every refresh that grows with the
// employees, reopening the five views and rebuilding the pool list, and the
// memory the process holds.
//   bench_startup [EMPLOYEES ...]   (default 600 100000)
#include "BenchMemory.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "screen/ProgramDraw.h"
#include "store/DrawDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tombolix;

int main(int argc, char** argv) {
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
        const auto start = std::chrono::steady_clock::now();
        ProgramDraw program;
        TStartFrm& form = program.screen;
        form.showOnScreen();
        QApplication::processEvents();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%7d employees: %.0f ms from creating the draw screen to its idle state "
                    "(pool list %zu)\n",
                    employees, ms, size_t(form.draw().snapshot().poolSize));
        std::vector<double> refreshes;
        for (int run = 0; run < 3; ++run) {
            const auto again = std::chrono::steady_clock::now();
            form.draw().reloadKeepingItem();
            refreshes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again)
                    .count());
        }
        std::sort(refreshes.begin(), refreshes.end());
        std::printf("%7d employees: reopening the five views and rebuilding the pool list: "
                    "%.0f ms (best of 3 %.0f ms); process now %.0f MiB, at most %.0f MiB\n",
                    employees, refreshes[1], refreshes[0], bench::memoryMb("VmRSS"),
                    bench::memoryMb("VmHWM"));
    }
    return 0;
}
