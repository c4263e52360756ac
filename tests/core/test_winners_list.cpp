// The winners list's removal question and the format its export writes.
#include "admin/WinnersList.h"
#include "store/Statements.h"
#include "support/DrawRows.h"
#include "support/RecordingMessageBox.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// first has order 2 and second order 1, yet first's winner is listed first. Rows therefore follow
// the item added first, then the order winners were recorded (30, 10, then 20 on second), not item
// order, number or company. The winner of the deleted item has no item row and drops out of the
// list.
TEST(WinnersList, ListsByItemThenDrawingOrderWithoutWinnersOfDeletedItems) {
    TestDatabase db;
    const int first = db.addItem("一等奖", 5, 1, 2);
    const int second = db.addItem("二等奖", 5, 3, 1);
    const int gone = db.addItem("已删", 5, 1, 3);
    addWinner(db, "30", "A", second, "丙");
    addWinner(db, "10", "A", second, "甲");
    addWinner(db, "7", "B", gone, "删");
    addWinner(db, "20", "B", second, "乙");
    addWinner(db, "20", "A", first, "丁");
    db.connection().execute(QStringLiteral("delete from AwardItem where RecNo = %1").arg(gone));

    DataSet list(db.connection(), sql::selectWinnersWithItems());
    list.open();
    QStringList rows;
    for (; !list.eof(); list.next())
        rows << QStringList{list.asString("sCompCode"), list.asString("sNo"),
                            list.asString("sName"),     list.asString("ItemName"),
                            list.asString("Awards"),    list.asString("RecNo")}
                    .join('|');
    const QString a = QString::number(first), b = QString::number(second);
    EXPECT_EQ(rows,
              (QStringList{"A|20|丁|一等奖|一等奖奖品|" + a, "A|30|丙|二等奖|二等奖奖品|" + b,
                           "A|10|甲|二等奖|二等奖奖品|" + b, "B|20|乙|二等奖|二等奖奖品|" + b}));
}

// Only a Yes removes. After No, both winners stay; after Yes, 1@A goes and the item is recounted
// from its stored 2 to the 1 winner left. Both times the same question box appears, with a Yes/No
// choice.
TEST(WinnersList, RemovalAsksFirstAndOnlyYesRemoves) {
    TestDatabase db;
    const int item = db.addItem("一等奖", 5, 1, 1, 2);
    addWinner(db, "1", "A", item);
    addWinner(db, "2", "A", item);
    auto boxes = RecordingMessageBox::install();
    const winnerslist::ListedWinner first{"1", "A", QString::number(item)};

    boxes->answerNext(MessageBox::Answer::No);
    EXPECT_FALSE(winnerslist::askAndRemove(db.connection(), first));
    EXPECT_EQ(winnersOf(db), (QStringList{"1@A", "2@A"}));

    boxes->answerNext(MessageBox::Answer::Yes);
    EXPECT_TRUE(winnerslist::askAndRemove(db.connection(), first));
    EXPECT_EQ(winnersOf(db), QStringList{"2@A"});
    EXPECT_EQ(scalar(db, QStringLiteral("select ExcNum from AwardItem where RecNo = %1").arg(item)),
              1);

    ASSERT_EQ(boxes->shown().size(), 2u);
    for (const auto& shown : boxes->shown()) {
        EXPECT_EQ(shown.caption, "系统提示");
        EXPECT_EQ(shown.text, "  您确定要删除此获奖者吗？   ");
        EXPECT_EQ(shown.icon, MessageBox::Icon::Question);
        EXPECT_EQ(shown.buttons, MessageBox::Buttons::YesNo);
    }
}

// The default path is the title followed by the date as year-month-day and .xls. Each case writes
// the one-row table and reads its first two bytes, which differ between the two formats. An xlsx
// extension, in any case, gives the newer format whatever the filter; xls gives the older one even
// with filter 1; with no extension, filter 0 means xls and 1 means xlsx.
TEST(WinnersList, ExportFormatFollowsTheNameThenTheFilter) {
    const Choosers::FileRequest request =
        winnerslist::exportRequest("获奖名单", QDate(2026, 12, 14));
    EXPECT_EQ(request.filter, "Excel文件|*.xls|Excel 2007 文件|*.xlsx");
    EXPECT_EQ(request.defaultExt, "xls");
    EXPECT_EQ(request.initialPath, "获奖名单2026-12-14.xls");

    SheetTable table;
    table.columns = {{"姓名", 80, SheetColumn::Align::Centre, SheetColumn::Align::Centre}};
    table.rowCount = 1;
    table.text = [](int, int) { return QStringLiteral("张三"); };
    const struct {
        const char* name;
        int filter;
        const char* magic; // hex of the first bytes
    } cases[] = {
        {"a.xls", 0, "0904"}, {"b.xlsx", 0, "504b"}, {"c.XLSX", 0, "504b"},
        {"d.xls", 1, "0904"}, {"e", 1, "504b"},      {"f", 0, "0904"},
    };
    // The temporary directory and the files written into it are removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        winnerslist::exportTo({path, c.filter}, table);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(2).toHex(), c.magic);
    }
}

} // namespace
