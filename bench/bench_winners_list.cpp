// Figures for the winners list: opening it over many winners, and exporting
// what it shows as an Excel 4.0 worksheet and as an .xlsx workbook. The Excel
// 4.0 format holds at most 65,534 rows below the header; a longer list is
// refused there, so that export is timed on a list of that length.
//   bench_winners_list [WINNERS]   (default 100000)
#include "admin/WinnersList.h"
#include "dialogs/Lists.h"
#include "platform/Error.h"
#include "sheets/Biff4Writer.h"
#include "store/DrawDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace tombolix;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A keyed event with five prize items and `winners` Winner records.
void fill(Connection& c, const QString& path, int winners) {
    c.openFile(path, drawdb::kPassword, true);
    drawdb::createSchema(c);
    Transaction t(c);
    for (int i = 0; i < 5; ++i)
        c.execute(
            QStringLiteral("insert into AwardItem (iSeq, ItemName, Awards, SumNumber, "
                           "iNumber, IsExec, ExcNum) values (?, ?, ?, ?, 10, 0, 0)"),
            {i + 1, QStringLiteral("%1等奖").arg(i + 1), QStringLiteral("笔记本电脑"), winners});
    for (int i = 0; i < winners; ++i)
        c.execute(QStringLiteral("insert into AwardList (sNo, sName, sTime, sCompCode) "
                                 "values (?, ?, ?, ?)"),
                  {QString::number(100000 + i), QStringLiteral("员工%1").arg(i), 1 + i % 5,
                   QStringLiteral("华东工厂")});
    t.commit();
}

void exportTimed(TListsFrm& list, const QString& path, int filter, const char* what) {
    const auto start = Clock::now();
    try {
        winnerslist::exportTo({path, filter}, list.shownSheet());
        std::printf("%-40s %7d rows  %7.3f s  %8.1f KiB\n", what, list.AwardList.recordCount(),
                    secondsSince(start), QFileInfo(path).size() / 1024.0);
    } catch (const FileError&) {
        std::printf("%-40s %7d rows  %7.3f s  (refused: too long for the format)\n", what,
                    list.AwardList.recordCount(), secondsSince(start));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int winners = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));

    Connection big;
    fill(big, dir.filePath(QStringLiteral("big.dll")), winners);
    auto start = Clock::now();
    TListsFrm list(big, nullptr);
    list.show();
    QApplication::processEvents();
    std::printf("%-40s %7d rows  %7.3f s\n", "open and show the list", list.AwardList.recordCount(),
                secondsSince(start));
    exportTimed(list, dir.filePath(QStringLiteral("winners.xlsx")), 1, "export as .xlsx");
    exportTimed(list, dir.filePath(QStringLiteral("winners.xls")), 0, "export as Excel 4.0");

    if (winners > kBiff4MaxRows) {
        Connection longest;
        fill(longest, dir.filePath(QStringLiteral("longest.dll")), kBiff4MaxRows);
        TListsFrm most(longest, nullptr);
        exportTimed(most, dir.filePath(QStringLiteral("longest.xls")), 0,
                    "export as Excel 4.0, its longest list");
    }
    return 0;
}
