// Reading an employee list cell by cell as the import does (columns A to D,
// row after row until column A is empty): rows per second and the memory
// the reader takes at its peak, for .xlsx, GBK .csv and .xls.
//   bench_sheets_read [ROWS]   (default 100000; .xls at most 65535)
#include "BenchMemory.h"
#include "SheetBenchFiles.h"
#include "sheets/SheetReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>

using namespace tombolix;
using Clock = std::chrono::steady_clock;

namespace {

void measure(const char* label, const QString& path, int expectedRows) {
    bench::resetPeakMemory();
    const double before = bench::memoryMb("VmRSS");
    const auto start = Clock::now();
    auto reader = sheets::openSheet(path);
    int row = 1;
    qsizetype chars = 0;
    while (true) {
        const QString a = reader->text(row, 1);
        if (a.isEmpty())
            break;
        chars += a.size() + reader->text(row, 2).size() + reader->text(row, 3).size() +
                 reader->text(row, 4).size();
        ++row;
    }
    reader.reset();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int rows = row - 1;
    std::printf("%-5s %7d rows%s  %8.3f s  %10.0f rows/s  peak memory +%.1f MB  (%lld chars)\n",
                label, rows, rows == expectedRows ? "" : " (MISMATCH)", seconds, rows / seconds,
                bench::memoryMb("VmHWM") - before, static_cast<long long>(chars));
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    const QString xls = dir.filePath(QStringLiteral("list.xls"));
    bench::writeXlsx(xlsx, rows);
    bench::writeCsv(csv, rows);
    // The .xls format holds 65,536 rows; one is left for the empty end row.
    const int xlsRows = std::min(rows, 65535);
    const QString xlsProblem = bench::writeXls(xls, xlsRows);

    std::printf("Reading A-D of every row, four columns, rows until column A is empty\n");
    measure("xlsx", xlsx, rows);
    measure("csv", csv, rows);
    if (xlsProblem.isEmpty()) {
        if (xlsRows < rows)
            std::printf("(.xls holds at most 65,536 rows: %d rows measured)\n", xlsRows);
        measure("xls", xls, xlsRows);
    } else {
        std::printf("xls   skipped: %s\n", qPrintable(xlsProblem));
    }
    return 0;
}
