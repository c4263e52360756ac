// The employee import end to end: 100,000 rows from .xlsx and from GBK .csv
// read, stored and shown with event turns, beside storing the same rows in
// one transaction with nothing read or shown (the ratio is what the import
// costs above the bare inserts), and the longest wait between two event
// turns, which is how long the dialog can go without repainting.
//   bench_employee_import [ROWS]   (default 100000)
#include "SheetBenchFiles.h"
#include "admin/EmployeeImport.h"
#include "store/DrawDatabase.h"
#include "store/Statements.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

using namespace tombolix;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Event turns that do nothing but note the time between them.
class TimingPump : public EventPump {
public:
    void processEvents() override {
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double>(now - last).count();
        // The first wait holds opening the file, before any row is read.
        if (turns == 0)
            opening = gap;
        else
            gaps.push_back(gap);
        last = now;
        ++turns;
    }
    void sleep(int) override {}
    void start() { last = Clock::now(); }
    Clock::time_point last;
    double opening = 0;
    std::vector<double> gaps;
    int turns = 0;
};

class NoView : public ImportView {
public:
    void setProgressText(const QString& text) override { last = text; }
    void setProgressValue(int) override {}
    void setShareText(const QString&) override {}
    void setOkEnabled(bool) override {}
    void reloadEmployees(int) override {}
    QString last;
};

struct Db {
    explicit Db(const QString& path) {
        connection.openFile(path, drawdb::kPassword, true);
        drawdb::createSchema(connection);
    }
    Connection connection;
};

double bareInserts(const QString& dbPath, int rows) {
    Db db(dbPath);
    const auto start = Clock::now();
    Transaction all(db.connection);
    for (int i = 0; i < rows; ++i)
        db.connection.execute(sql::insertEmployee(QString::number(100000 + i), bench::person(i),
                                                  bench::company(i), bench::department(i)));
    all.commit();
    return secondsSince(start);
}

void measure(const char* label, const QString& file, const QString& dbPath, double bareSeconds) {
    Db db(dbPath);
    TimingPump pump;
    NoView view;
    SteadyImportClock clock;
    EmployeeImport import(db.connection, pump, view, clock);
    pump.start();
    const auto start = Clock::now();
    const auto result = import.run(file);
    const double seconds = secondsSince(start);
    pump.processEvents();
    std::sort(pump.gaps.begin(), pump.gaps.end());
    const double median = pump.gaps.empty() ? 0 : pump.gaps[pump.gaps.size() / 2];
    const double longest = pump.gaps.empty() ? 0 : pump.gaps.back();
    std::printf("%-4s %7d rows stored  %7.3f s  %8.0f rows/s  %.1fx the bare inserts  "
                "%d event turns, gap median %.1f ms, longest %.1f ms (opening the file %.1f ms)\n",
                label, result.rowsStored, seconds, result.rowsStored / seconds,
                seconds / bareSeconds, pump.turns - 1, median * 1000, longest * 1000,
                pump.opening * 1000);
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    bench::writeXlsx(xlsx, rows);
    bench::writeCsv(csv, rows);

    const double bare = bareInserts(dir.filePath(QStringLiteral("bare.dll")), rows);
    std::printf("bare %7d rows in one transaction  %7.3f s  %8.0f rows/s\n", rows, bare,
                rows / bare);
    measure("xlsx", xlsx, dir.filePath(QStringLiteral("xlsx.dll")), bare);
    measure("csv", csv, dir.filePath(QStringLiteral("csv.dll")), bare);
    return 0;
}
