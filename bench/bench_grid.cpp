// The employee grid over a large employee list: time from opening the data
// set to the grid's first paint, time to show the last row, and the memory
// the rows and the grid add; and the employee picker over the same list: the
// time each key typed into its search box takes.
//   bench_grid [EMPLOYEES]   (default 100000)
#include "BenchMemory.h"
#include "dialogs/SelectEmpDlg.h"
#include "platform/Database.h"
#include "store/DrawDatabase.h"
#include "store/Statements.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace tombolix;

namespace {

long rssKiB() {
    // memoryMb divides the kB figure by 1024; multiplying restores kB, truncated to a whole
    // number.
    return long(bench::memoryMb("VmRSS") * 1024);
}

// Counts the paints of the grid's rows.
class PaintCounter : public QObject {
public:
    // Counts every paint event that reaches the watched object.
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Passes the event on, so the paint still happens.
        return QObject::eventFilter(watched, event);
    }
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Runs the event loop in slices of up to 10 ms until a paint arrives after the count given.
void waitForPaint(const PaintCounter& counter, int before) {
    while (counter.paints == before)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char** argv) {
    // Runs offscreen by default, so no display is needed and an explicit QT_QPA_PLATFORM still
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument gives 0 employees.
    const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/grid-XXXXXX"));
    Connection connection;
    connection.openFile(dir.filePath(drawdb::kFileName), drawdb::kPassword, true);
    drawdb::createSchema(connection);
    drawdb::fillDemoEvent(connection, employees);

    // Styles and fonts load with the first widget shown; an empty grid takes
    // that cost out of the figures.
    {
        DataGrid warmUp(QStringLiteral("warm-up"));
        PaintCounter counter;
        // Rows are painted on the viewport, so the filter goes there and not on the grid.
        warmUp.view()->viewport()->installEventFilter(&counter);
        warmUp.show();
        waitForPaint(counter, 0);
    }

    // VmRSS is read before opening and after it, so the rows' memory is the difference.
    const long rssBefore = rssKiB();
    const auto start = std::chrono::steady_clock::now();
    DataSet pool(connection, QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    // Covers only the query and reading its rows, with no widget involved.
    const double openMs = msSince(start);
    const long rssRows = rssKiB();

    DataGrid grid(QStringLiteral("员工列表"));
    grid.setColumns({{QStringLiteral("CompCode"), QStringLiteral("工厂名称"), 90},
                     {QStringLiteral("DartNo"), QStringLiteral("部门"), 80},
                     {QStringLiteral("EmpCode"), QStringLiteral("工号"), 80},
                     {QStringLiteral("EmpName"), QStringLiteral("姓名"), 80}});
    GridOptions options;
    options.footerField = QStringLiteral("EmpCode");
    options.canAppend = options.canInsert = options.canDelete = true;
    grid.setOptions(options);
    PaintCounter counter;
    grid.view()->viewport()->installEventFilter(&counter);
    grid.setDataSet(&pool);
    grid.resize(310, 300);
    grid.show();
    // Timed from the same start as the open, so this figure includes the open and is never less
    // than openMs.
    waitForPaint(counter, 0);
    const double firstPaintMs = msSince(start);
    // The difference from rssRows is what the grid and its first paint added.
    const long rssGrid = rssKiB();

    const auto scroll = std::chrono::steady_clock::now();
    // The count before scrolling, so the wait below ends at the first paint the scroll causes.
    const int painted = counter.paints;
    // Column 2 is EmpCode, the third of the columns set above.
    QModelIndex last = grid.model()->index(grid.rowCount() - 1, 2);
    grid.view()->setCurrentIndex(last);
    grid.view()->scrollTo(last);
    waitForPaint(counter, painted);
    const double lastRowMs = msSince(scroll);

    std::printf("%d employees (footer %s, last row %s)\n", employees, qPrintable(grid.footerText()),
                qPrintable(grid.shownText(last.row(), 2)));
    std::printf("  open the data set:                 %8.1f ms\n", openMs);
    std::printf("  opening to the grid's first paint: %8.1f ms\n", firstPaintMs);
    std::printf("  showing the last row:              %8.1f ms\n", lastRowMs);
    std::printf("  memory: RSS %ld KiB before, +%ld KiB the rows, +%ld KiB the grid\n", rssBefore,
                rssRows - rssBefore, rssGrid - rssRows);

    // The picker: each key searches the whole list for the number typed.
    const auto opening = std::chrono::steady_clock::now();
    DataSet byCode(connection, sql::selectEmployeesByCode());
    TSelectEmpDlgFrm picker(byCode);
    picker.show();
    QApplication::processEvents();
    std::printf("  opening the picker (its list in number order, shown): %.1f ms\n",
                msSince(opening));
    // The number typed is 100000 plus the employee count, e.g. 100000 employees types 200000, one
    // key per digit.
    const QString number = QString::number(100000 + employees);
    double slowest = 0;
    double total = 0;
    for (QChar ch : number) {
        const auto key = std::chrono::steady_clock::now();
        // Key_0 to Key_9 are consecutive, so adding the digit gives that digit's key, and ch
        // supplies the text it types.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, ch);
        // sendEvent delivers the key at once; processEvents then runs what the key queued, so each
        // timing covers both.
        QApplication::sendEvent(picker.Edit1, &press);
        QApplication::processEvents();
        const double ms = msSince(key);
        slowest = std::max(slowest, ms);
        total += ms;
    }
    // The average divides by the number of digits typed; the data set's current EmpCode shows
    // where the search ended.
    std::printf("  picker, typing %s: %.2f ms a key on average, %.2f ms the slowest (found %s)\n",
                qPrintable(number), total / double(number.size()), slowest,
                qPrintable(byCode.asString(QStringLiteral("EmpCode"))));
    return 0;
}
