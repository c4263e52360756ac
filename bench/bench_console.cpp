// The draw screen's largest event-loop gap during a draw, without and with
// the operator's console beside it (its copy of the draw screen taken while
// names roll), at a large pool, then of a draw whose winner is revealed (an
// item marked 压轴); and the console's cost while idle.
//   bench_console [EMPLOYEES] [ROLLING_MS]   (default 1000000 3000)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "console/ConsoleHost.h"
#include "console/ConsoleWindow.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "screen/ProgramDraw.h"
#include "store/DrawDatabase.h"
#include "store/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace tombolix;

namespace {

// The longest time between two ticks of a 1 ms timer: how long the window
// went unanswered at worst, in each phase of the draw.
struct Gaps {
    double rolling = 0;
    double fixing = 0;
    double idle = 0;
};

double cpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

Gaps measureDraw(TStartFrm& form, int rollingMs) {
    Gaps gaps;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double gap = sinceTick.nsecsElapsed() / 1e6;
        sinceTick.restart();
        switch (form.draw().phase()) {
        case DrawPhase::Rolling:
            gaps.rolling = std::max(gaps.rolling, gap);
            break;
        case DrawPhase::Fixing:
            gaps.fixing = std::max(gaps.fixing, gap);
            break;
        case DrawPhase::Idle:
            gaps.idle = std::max(gaps.idle, gap);
            break;
        }
    });
    ticks.start();
    // The stop comes nested inside the draw, as the operator's Enter does.
    QTimer::singleShot(rollingMs, &form, [&form] { form.ActStartExecute(); });
    form.ActStartExecute();
    ticks.stop();
    return gaps;
}

void idleCost(const char* what) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuMs();
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    idle.exec();
    std::printf("  idle 5 s %s: %.0f ms of CPU (%.1f %%)\n", what, cpuMs() - cpu,
                100.0 * (cpuMs() - cpu) / double(wall.elapsed()));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rollingMs = argc > 2 ? std::atoi(argv[2]) : 3000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/console-XXXXXX"));
    {
        Connection c;
        c.openFile(dir.filePath(drawdb::kFileName), drawdb::kPassword, true);
        drawdb::createSchema(c);
        drawdb::fillDemoEvent(c, employees);
        c.execute(QStringLiteral("update AwardItem set iNumber = 3"));
    }
    const QString bin = QString::fromLocal8Bit(qgetenv("TOMBOLIX_BIN_DIR"));
    QFile::copy(bin.isEmpty() ? QStringLiteral("build/bin/backgroup.jpg")
                              : bin + QStringLiteral("/backgroup.jpg"),
                dir.filePath(QStringLiteral("backgroup.jpg")));
    ProgramDir::setOverride(dir.path());

    ProgramDraw program;
    TStartFrm& form = program.screen;
    form.showOnScreen();
    QApplication::processEvents();
    std::printf("%d employees, pool %zu, names rolling %d ms, 3 winners a draw\n", employees,
                size_t(form.draw().snapshot().poolSize), rollingMs);
    idleCost("the draw screen alone");

    const auto report = [](const char* what, const Gaps& gaps) {
        std::printf("  %s: largest gap %.1f ms while names roll, %.1f ms while winners are "
                    "fixed\n",
                    what, gaps.rolling, gaps.fixing);
    };
    report("without the console", measureDraw(form, rollingMs));

    ConsoleWindow console(form.draw(), consoleLinks(form), QString());
    console.resize(1280, 720);
    console.show();
    QApplication::processEvents();
    report("with the console   ", measureDraw(form, rollingMs));
    idleCost("with the console");

    // One winner revealed: the fixing phase then holds the reveal's frames.
    form.connection().execute(QStringLiteral("update AwardItem set IsFinale = 1, iNumber = 1"));
    form.draw().reloadItem();
    const Gaps revealed = measureDraw(form, rollingMs);
    std::printf("  with the console, one winner revealed over %d s: largest gap %.1f ms while "
                "names roll, %.1f ms while the winner is fixed and revealed\n",
                revealSeconds(form.settings.RevealSeconds), revealed.rolling, revealed.fixing);
    return 0;
}
