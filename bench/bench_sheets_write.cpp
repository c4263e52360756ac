// Figures for the worksheet writers: a winners list of many rows written as
// an Excel 4.0 worksheet and as an .xlsx workbook, each replacing the file of
// the previous run. The Excel 4.0 format holds at most 65,534 rows below the
// header, so a longer list is written up to that and its refusal timed.
//   bench_sheets_write [ROWS]   (default 100000)
#include "platform/Error.h"
#include "sheets/Biff4Writer.h"
#include "sheets/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tombolix;
using Clock = std::chrono::steady_clock;

namespace {

SheetTable winners(int rows) {
    using Align = SheetColumn::Align;
    SheetTable t;
    t.columns = {{QStringLiteral("部门名称"), 125, Align::Left, Align::Left},
                 {QStringLiteral("中奖号码"), 171, Align::Centre, Align::Centre},
                 {QStringLiteral("姓名"), 171, Align::Centre, Align::Centre},
                 {QStringLiteral("奖项"), 171, Align::Centre, Align::Centre},
                 {QStringLiteral("奖品"), 173, Align::Centre, Align::Centre}};
    t.look = {QStringLiteral("微软雅黑"), 27, true, 0x0000FF, 0xA6CAF0, 0xFFFFFF, 42};
    t.rowCount = rows;
    t.text = [](int r, int c) {
        switch (c) {
        case 0:
            return QStringLiteral("华东工厂");
        case 1:
            return QString::number(100000 + r);
        case 2:
            return QStringLiteral("员工%1").arg(r);
        case 3:
            return QStringLiteral("%1等奖").arg(r % 5 + 1);
        default:
            return QStringLiteral("笔记本电脑");
        }
    };
    return t;
}

template <typename Write> double timed(Write write) {
    const auto start = Clock::now();
    write();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, int rows, const QString& path, double seconds) {
    std::printf("%-34s %7d rows  %8.3f s  %8.1f KiB\n", what, rows, seconds,
                QFileInfo(path).size() / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    const QString xls = dir.filePath(QStringLiteral("winners.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("winners.xlsx"));

    const int biffRows = std::min(rows, kBiff4MaxRows);
    for (int run = 1; run <= 2; ++run) {
        report(run == 1 ? "Excel 4.0 worksheet, new file" : "Excel 4.0 worksheet, replacing",
               biffRows, xls, timed([&] { writeBiff4Sheet(xls, winners(biffRows)); }));
        report(run == 1 ? ".xlsx workbook, new file" : ".xlsx workbook, replacing", rows, xlsx,
               timed([&] { writeXlsxSheet(xlsx, winners(rows)); }));
    }
    if (rows > kBiff4MaxRows) {
        const double seconds = timed([&] {
            try {
                writeBiff4Sheet(xls, winners(rows));
            } catch (const FileError&) {
            }
        });
        std::printf("%-34s %7d rows  %8.3f s  (refused, file kept)\n",
                    "Excel 4.0 worksheet, too long", rows, seconds);
    }
    return 0;
}
