// The employee import as the operator runs it: the settings dialog's own
// import command on a .csv and an .xlsx file of each size asked (a small file
// under 1 MiB among them), against inserting the same rows in one
// transaction (the ratio of the times, the opening of the file and the end
// included), the longest time the window went without an event turn (from
// the command to its return, so the opening and the end count as gaps too),
// the time and the longest gap of each phase (opening the file, the rows,
// the end), and the peak memory of the whole process during the import
// (VmHWM, the grid's reload of every employee included). Beside the longest
// gap, what it was made of: the time the window's thread itself worked (its
// own CPU time) and the time it stood ready without a core (the kernel's
// run-queue wait); the rest of it the thread waited for something else. Then the largest .csv once
// more through the draw screen, F10, the import and OK, and the process's memory once the draw
// screen is back (the pool of every employee built again): what it holds then, and its peak since
// it started.
//   bench_setup_import [ROWS ...]   (default 20000 100000)
#include "BenchMemory.h"
#include "SheetBenchFiles.h"
#include "SilentPlayer.h"
#include "dialogs/Setup.h"
#include "platform/Choosers.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "screen/ProgramDraw.h"
#include "store/DrawDatabase.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>

using namespace tombolix;

namespace {

// Lets the window's events run, and keeps the longest time between turns,
// over the whole import and in each of its phases: opening the file (until
// the first row shows), reading and storing the rows, and the end (from the
// last row shown: the last commit, making it durable, the completion, the
// reader freed, the grid reading every employee again). A gap counts in the
// phase it began in.
// CPU time of the calling thread.
qint64 threadCpuNs() {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return qint64(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

// Nanoseconds the calling thread has stood ready to run without a core
// (Linux's schedstat; 0 where it cannot be read).
qint64 threadQueuedNs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0;
    long long waiting = 0;
    stat >> running >> waiting;
    return waiting;
}

class MeasuringPump : public EventPump {
public:
    enum Phase { Opening, Reading, Ending, kPhases };
    // Tells the phase at a turn.
    std::function<Phase()> phaseNow;

    void start() {
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpuNs();
        lastQueued_ = threadQueuedNs();
        longest_ = 0;
        longestWork_ = 0;
        longestQueued_ = 0;
        turns_ = 0;
        late_ = 0;
        phase_ = Opening;
        for (auto& p : phases_)
            p = {};
    }
    void processEvents() override {
        const qint64 now = clock_.nsecsElapsed();
        gap(now - last_);
        QCoreApplication::processEvents();
        last_ = clock_.nsecsElapsed();
        lastCpu_ = threadCpuNs();
        lastQueued_ = threadQueuedNs();
        ++turns_;
        const Phase next = phaseNow ? phaseNow() : phase_;
        if (next != phase_) {
            phases_[phase_].end = last_;
            phases_[next].start = last_;
            phase_ = next;
        }
    }
    void sleep(int) override {}
    void end() {
        gap(clock_.nsecsElapsed() - last_);
        phases_[phase_].end = clock_.nsecsElapsed();
    }
    // The longest time the window went without a turn, the opening and the
    // end included.
    double longestMs() const { return double(longest_) / 1e6; }
    // Of the longest gap, the time the thread itself worked, and the time
    // it stood ready without a core; the rest it waited for something.
    double longestWorkMs() const { return double(longestWork_) / 1e6; }
    double longestQueuedMs() const { return double(longestQueued_) / 1e6; }
    double phaseMs(Phase p) const {
        return phases_[p].end > phases_[p].start ? double(phases_[p].end - phases_[p].start) / 1e6
                                                 : 0;
    }
    double phaseLongestMs(Phase p) const { return double(phases_[p].longest) / 1e6; }
    long turns() const { return turns_; }
    // Gaps between turns longer than 30 ms.
    long late() const { return late_; }

private:
    void gap(qint64 ns) {
        if (ns > longest_) {
            longest_ = ns;
            longestWork_ = threadCpuNs() - lastCpu_;
            longestQueued_ = threadQueuedNs() - lastQueued_;
        }
        phases_[phase_].longest = std::max(phases_[phase_].longest, ns);
        if (ns > 30'000'000)
            ++late_;
    }
    struct Span {
        qint64 start = 0;
        qint64 end = 0;
        qint64 longest = 0;
    };
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastCpu_ = 0;
    qint64 lastQueued_ = 0;
    qint64 longest_ = 0;
    qint64 longestWork_ = 0;
    qint64 longestQueued_ = 0;
    long turns_ = 0;
    long late_ = 0;
    Phase phase_ = Opening;
    Span phases_[kPhases];
};

class Answers : public Choosers::Presenter, public MessageBox::Presenter {
public:
    QString file;
    std::optional<Choosers::FileChoice> openFile(const Choosers::FileRequest&) override {
        return Choosers::FileChoice{file, 0};
    }
    std::optional<Choosers::FileChoice> openPicture(const Choosers::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<Choosers::FileChoice> saveFile(const Choosers::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<Choosers::FontChoice> chooseFont(const Choosers::FontChoice&) override {
        return std::nullopt;
    }
    MessageBox::Answer present(const QString&, const QString& text, MessageBox::Icon,
                               MessageBox::Buttons) override {
        last = text;
        return MessageBox::Answer::Ok;
    }
    QString last;
};

void newDatabase(Connection& c, const QString& path) {
    QFile::remove(path);
    c.openFile(path, drawdb::kPassword, true);
    drawdb::createSchema(c);
}

int storedRows(Connection& c) {
    Query q(c, QStringLiteral("select count(*) from EmpNo"));
    q.open();
    return q.scalarInteger();
}

// The .csv imported as the operator does it on the draw screen of an event
// without employees: F10, the import, OK; then the memory once the draw
// screen has its pool of every employee again; the peak counts from the
// making of the draw screen.
void importThroughDrawScreen(const QTemporaryDir& dir, Answers& answers, int count) {
    const QString home = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(home);
    {
        Connection c;
        newDatabase(c, home + QLatin1Char('/') + drawdb::kFileName);
    }
    for (const QString& picture :
         {QStringLiteral("bin/backgroup.jpg"), QStringLiteral("build/bin/backgroup.jpg")})
        if (QFile::copy(picture, home + QStringLiteral("/backgroup.jpg")))
            break;
    ProgramDir::setOverride(home);
    answers.file = dir.filePath(QStringLiteral("employees.csv"));
    bench::writeCsv(answers.file, count);
    bench::resetPeakMemory();
    ProgramDraw program;
    TStartFrm& screen = program.screen;
    screen.showOnScreen();
    QCoreApplication::processEvents();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TSetupFrm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->ActImportExecute();
        dialog->BitBtn1->click();
    });
    QElapsedTimer timer;
    timer.start();
    screen.ActSetupExecute();
    QCoreApplication::processEvents();
    std::printf("draw screen: F10, %zu rows imported, OK: %.1f s; back on the draw screen the "
                "process holds %.0f MiB (VmRSS), at most %.0f MiB since the draw screen was made "
                "(VmHWM)\n",
                size_t(screen.draw().snapshot().poolSize), double(timer.elapsed()) / 1000,
                bench::memoryMb("VmRSS"), bench::memoryMb("VmHWM"));
}

// One import of `count` rows of the kind ("csv", "xlsx") through the settings
// dialog, and the same rows in one transaction; prints one line.
void importOnce(const QTemporaryDir& dir, Answers& answers, const char* kind, int count) {
    const QString file = dir.filePath(QStringLiteral("employees.") + QLatin1String(kind));
    if (QLatin1String(kind) == QLatin1String("csv"))
        bench::writeCsv(file, count);
    else
        bench::writeXlsx(file, count);

    Connection c;
    newDatabase(c, dir.filePath(QStringLiteral("import.dll")));
    Settings settings = defaultSettings();
    bench::SilentPlayer music;
    MeasuringPump pump;
    double importSeconds = 0;
    double peakMb = 0;
    {
        TSetupFrm dialog(c, settings, music, pump);
        dialog.show();
        const QString lastRow = QStringLiteral("第[%1]行").arg(count);
        pump.phaseNow = [&] {
            const QString shown = dialog.Label1->text();
            if (!shown.startsWith(QStringLiteral("正在导入")))
                return shown == QStringLiteral("准备就绪") ? MeasuringPump::Opening
                                                           : MeasuringPump::Ending;
            return shown.contains(lastRow) ? MeasuringPump::Ending : MeasuringPump::Reading;
        };
        QCoreApplication::processEvents();
        answers.file = file;
        QElapsedTimer timer;
        bench::resetPeakMemory();
        pump.start();
        timer.start();
        dialog.ActImportExecute();
        pump.end();
        importSeconds = double(timer.nsecsElapsed()) / 1e9;
        peakMb = bench::memoryMb("VmHWM");
    }
    const int imported = storedRows(c);
    c.close();

    Connection direct;
    newDatabase(direct, dir.filePath(QStringLiteral("direct.dll")));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction transaction(direct);
        for (int i = 0; i < count; ++i)
            direct.execute(sql::insertEmployee(QString::number(100000 + i), bench::person(i),
                                               bench::company(i), bench::department(i)));
        transaction.commit();
    }
    const double directSeconds = double(timer.nsecsElapsed()) / 1e9;
    direct.close();

    if (imported != count)
        std::printf("%s: %d of %d rows stored (%s)\n", kind, imported, count,
                    answers.last.toLocal8Bit().constData());
    const auto phase = [&](MeasuringPump::Phase p) {
        return QStringLiteral("%1 (%2)")
            .arg(pump.phaseMs(p), 0, 'f', 0)
            .arg(pump.phaseLongestMs(p), 0, 'f', 1)
            .toLatin1();
    };
    std::printf("%-6s %9d %8.0f %11.0f %11.0f %6.2f %6ld %7.1f %6ld %7.1f %7.1f %15s %15s %15s "
                "%7.0f\n",
                kind, imported, double(QFileInfo(file).size()) / 1024, imported / importSeconds,
                count / directSeconds, importSeconds / directSeconds, pump.turns(),
                pump.longestMs(), pump.late(), pump.longestWorkMs(), pump.longestQueuedMs(),
                phase(MeasuringPump::Opening).constData(),
                phase(MeasuringPump::Reading).constData(), phase(MeasuringPump::Ending).constData(),
                peakMb);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {20000, 100000};
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/import-XXXXXX"));
    auto answers = std::make_shared<Answers>();
    Choosers::setPresenter(answers);
    MessageBox::setPresenter(answers);

    std::printf("%-6s %9s %8s %11s %11s %6s %6s %7s %6s %7s %7s %15s %15s %15s %7s\n", "file",
                "rows", "KiB", "import r/s", "1 txn r/s", "ratio", "turns", "max gap", ">30ms",
                "work ms", "core ms", "open ms (gap)", "rows ms (gap)", "end ms (gap)", "peak MB");
    for (const int count : counts)
        for (const char* kind : {"csv", "xlsx"})
            importOnce(dir, *answers, kind, count);
    importThroughDrawScreen(dir, *answers, *std::max_element(counts.begin(), counts.end()));
    return 0;
}
