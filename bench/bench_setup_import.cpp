// The employee import as the operator runs it: the settings dialog's own
// import command on a .csv and an .xlsx file of 100,000 rows, against
// inserting the same rows in one transaction (the ratio of the times, the
// opening of the file and the end included), the longest time the window
// went without an event turn (from the command to its return, so the
// opening and the end count as gaps too), and the peak memory of the whole
// process during the import (VmHWM, the grid's reload of every employee
// included).
//   bench_setup_import [ROWS]   (default 100000)
#include "BenchMemory.h"
#include "SheetBenchFiles.h"
#include "dialogs/Setup.h"
#include "platform/Choosers.h"
#include "platform/MessageBox.h"
#include "store/DrawDatabase.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tombolix;

namespace {

// Lets the window's events run, and keeps the longest time between turns.
class MeasuringPump : public EventPump {
public:
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        turns_ = 0;
        late_ = 0;
    }
    void processEvents() override {
        const qint64 now = clock_.nsecsElapsed();
        if (turns_ == 0)
            beforeFirst_ = now;
        else {
            longest_ = std::max(longest_, now - last_);
            if (now - last_ > 30'000'000)
                ++late_;
        }
        QCoreApplication::processEvents();
        last_ = clock_.nsecsElapsed();
        ++turns_;
    }
    void sleep(int) override {}
    void end() {
        afterLast_ = clock_.nsecsElapsed() - (turns_ == 0 ? 0 : last_);
        for (const qint64 gap : {beforeFirst_, afterLast_}) {
            longest_ = std::max(longest_, gap);
            if (gap > 30'000'000)
                ++late_;
        }
    }
    // The longest time the window went without a turn: between two turns,
    // before the first (opening the file) and after the last (the end).
    double longestMs() const { return double(longest_) / 1e6; }
    // Opening the file, and the end: the last rows, the completion, the grid
    // reopened on every employee.
    double beforeFirstMs() const { return double(beforeFirst_) / 1e6; }
    double afterLastMs() const { return double(afterLast_) / 1e6; }
    long turns() const { return turns_; }
    // Gaps between turns longer than 30 ms.
    long late() const { return late_; }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 beforeFirst_ = 0;
    qint64 afterLast_ = 0;
    long turns_ = 0;
    long late_ = 0;
};

class SilentPlayer : public MediaPlayer {
public:
    void setUrl(const QString&) override {}
    void close() override {}
    void hide() override {}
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/import-XXXXXX"));
    auto answers = std::make_shared<Answers>();
    Choosers::setPresenter(answers);
    MessageBox::setPresenter(answers);

    std::printf("%-6s %9s %12s %12s %7s %7s %11s %7s %9s %9s %8s\n", "file", "rows", "import r/s",
                "1 txn r/s", "ratio", "turns", "max gap ms", ">30 ms", "open ms", "end ms",
                "peak MB");
    for (const char* kind : {"csv", "xlsx"}) {
        const QString file = dir.filePath(QStringLiteral("employees.") + QLatin1String(kind));
        if (QLatin1String(kind) == QLatin1String("csv"))
            bench::writeCsv(file, count);
        else
            bench::writeXlsx(file, count);

        Connection c;
        newDatabase(c, dir.filePath(QStringLiteral("import.dll")));
        Settings settings = defaultSettings();
        SilentPlayer music;
        MeasuringPump pump;
        double importSeconds = 0;
        double peakMb = 0;
        {
            TSetupFrm dialog(c, settings, music, pump);
            dialog.show();
            QCoreApplication::processEvents();
            answers->file = file;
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
                        answers->last.toLocal8Bit().constData());
        std::printf("%-6s %9d %12.0f %12.0f %7.2f %7ld %11.1f %7ld %9.1f %9.1f %8.0f\n", kind,
                    imported, imported / importSeconds, count / directSeconds,
                    importSeconds / directSeconds, pump.turns(), pump.longestMs(), pump.late(),
                    pump.beforeFirstMs(), pump.afterLastMs(), peakMb);
    }
    return 0;
}
