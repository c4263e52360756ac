// What a draw of 200 winners costs at 1,000,000 employees, fixed all at once
// (大批量时一次显示全部), beside 200 draws of one winner each; only the work
// is timed, the pauses are left out.
//   bench_batch_draw
#include "SilentPlayer.h"
#include "engine/DrawEngine.h"
#include "platform/Database.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "store/DrawDatabase.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace tombolix;

namespace {

// One million employees, so the pool the draw picks from is large.
constexpr int kEmployees = 1000000;
constexpr int kWinners = 200;

// Both calls return at once, so a draw's waits between steps add no time to the figures.
class NoPause : public EventPump {
public:
    void processEvents() override {}
    void sleep(int) override {}
};

// Discards every screen call and counts only winner labels, so each run can print how many winners
// it showed.
class OffScreen : public DrawScreen {
public:
    void setRollingNumber(const QString&) override {}
    void setRollingName(const QString&) override {}
    void setStatusLine(const QString&) override {}
    void setDrawCommandsEnabled(bool) override {}
    void clearWinnerPanel() override {}
    void addWinnerLabel(const QString&, const QString&, int, int, const QString&) override {
        ++labels;
    }
    void showNow() override {}
    int labels = 0;
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main() {
    // Created under the current directory and removed when main returns.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-batch-XXXXXX"));
    ProgramDir::setOverride(dir.path() + QLatin1Char('/'));
    Connection connection;
    connection.openFile(dir.filePath(drawdb::kFileName), drawdb::kPassword, true);
    drawdb::createSchema(connection);
    int batchItem = 0;
    int singleItem = 0;
    {
        // All employees and both items go in under one transaction.
        Transaction transaction(connection);
        for (int i = 0; i < kEmployees; ++i)
            connection.execute(
                sql::insertEmployee(QString::number(1000000 + i), QStringLiteral("员工%1").arg(i),
                                    QStringLiteral("华东工厂"), QStringLiteral("生产部")));
        // The parameters are iSeq, ItemName, SumNumber and iNumber. The batch item wants 200
        // winners, 200 per draw. The single item wants 200 winners, one per draw.
        const QString item = QStringLiteral("insert into AwardItem (iSeq, ItemName, Awards, "
                                            "SumNumber, iNumber, IsExec, ExcNum) values "
                                            "(?, ?, '纪念品', ?, ?, 0, 0)");
        connection.execute(item, {1, QStringLiteral("批量"), kWinners, kWinners});
        batchItem = int(connection.lastInsertId());
        connection.execute(item, {2, QStringLiteral("逐个"), kWinners, 1});
        singleItem = int(connection.lastInsertId());
        transaction.commit();
    }
    Settings settings = defaultSettings();
    // With this setting, a draw of many winners shows them all at once.
    settings.BatchAtOnce = true;
    OffScreen screen;
    NoPause events;
    SystemRandomSource random;
    bench::SilentPlayer sounds;
    DrawEngine engine(connection, settings, screen, events, random, sounds);
    // Same order as the screen's refresh: views, then the current item, then the pool.
    engine.reopenViews();
    engine.takeCurrentItem();
    engine.rebuildPool();

    // The draw uses the item loaded here, so CurrentItemNo is set before LoadCurrentItem.
    engine.CurrentItemNo = batchItem;
    engine.LoadCurrentItem();
    auto start = std::chrono::steady_clock::now();
    engine.DrawWinners(batchItem);
    const double batchMs = msSince(start);
    // Kept so the singles' label count is the difference from the total.
    const int batchLabels = screen.labels;

    engine.CurrentItemNo = singleItem;
    engine.LoadCurrentItem();
    start = std::chrono::steady_clock::now();
    // Each single draw reloads the item inside the timed loop, so that cost counts toward the
    // singles.
    for (int i = 0; i < kWinners; ++i) {
        engine.CurrentItemNo = singleItem;
        engine.LoadCurrentItem();
        engine.DrawWinners(singleItem);
    }
    const double singleMs = msSince(start);
    std::printf("%d employees, %d winners fixed at once: %.0f ms (%d labels)\n", kEmployees,
                kWinners, batchMs, batchLabels);
    std::printf("%d single draws (%d spins each): %.0f ms (%d labels)\n", kWinners,
                settings.iTime + 1, singleMs, screen.labels - batchLabels);
    // Below 1 means the one batch draw cost less than the 200 singles.
    std::printf("batch / singles: %.2f\n", batchMs / singleMs);
    // The database is closed before the override is cleared and the temporary directory is
    // removed.
    connection.close();
    ProgramDir::setOverride(QString());
    return 0;
}
