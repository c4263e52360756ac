// The winners list dialog and the F11 command that opens it, on the
// offscreen platform.
#include "GuiTest.h"

#include "dialogs/Lists.h"
#include "support/DrawRows.h"
#include "support/ScriptedChoosers.h"
#include "support/SheetReadBack.h"
#include "widgets/DataGrid.h"
#include "widgets/ScreenWidgets.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Each shown row as "company|number|name|item|prize" in the grid's own
// column order.
QStringList shownRows(const TListsFrm& f) {
    QStringList rows;
    for (int r = 0; r < f.dxDBGrid1->rowCount(); ++r) {
        QStringList cells;
        // shownColumns() yields the visible columns in header order, so moving a section in the
        // header changes where that cell lands in the joined string, and a grid with no rows gives
        // an empty list.
        for (int c : f.dxDBGrid1->shownColumns())
            cells << f.dxDBGrid1->shownText(r, c);
        rows << cells.join('|');
    }
    return rows;
}

// Reads one column of one AwardItem row chosen by RecNo. The column name is spliced into the
// statement as it stands, so callers pass fixed column names such as ExcNum or IsExec.
int itemField(TestDatabase& db, int item, const char* name) {
    return scalar(db, QStringLiteral("select %1 from AwardItem where RecNo = %2")
                          .arg(QLatin1String(name))
                          .arg(item));
}

// Row of the view's current index, which Qt gives as -1 when no index is current.
int focusedRow(const TListsFrm& f) {
    return f.dxDBGrid1->view()->currentIndex().row();
}

// Runs `inside` once the modal dialog shows, then closes it.
void whenListShows(const std::function<void(TListsFrm&)>& inside) {
    // A zero-delay timer fires only once the caller has entered the dialog's modal loop, so
    // whenListShows must be called before the command that opens the list. A failed ASSERT_NE
    // returns from this lambda alone, skipping both inside and reject; reject is what lets the
    // modal call return to the test.
    QTimer::singleShot(0, [inside] {
        auto* dialog = qobject_cast<TListsFrm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inside(*dialog);
        dialog->reject();
    });
}

// Two prize items: the second's three winners were drawn before the first's
// one; a third item was deleted after its draw.
struct Event {
    // The addWinner calls run in drawing order: the second item's 30, 10 and 1001 come before the
    // first item's 1001. Number 1001 is drawn in two companies, so a row is told apart only by
    // number together with company.
    Event() {
        first = db.addItem("一等奖", 1, 1, 1, 1);
        second = db.addItem("二等奖", 3, 3, 2, 3);
        const int gone = db.addItem("已删奖项", 5, 1, 3, 1);
        addWinner(db, "30", "B厂", second, "丙");
        addWinner(db, "10", "A厂", second, "甲");
        addWinner(db, "7", "C厂", gone, "删");
        addWinner(db, "1001", "A厂", second, "乙");
        addWinner(db, "1001", "B厂", first, "丁");
        // The item row goes while its winner 7 of C厂 stays in AwardList, which gives a winner with
        // no item to list.
        db.connection().execute(QStringLiteral("delete from AwardItem where RecNo = %1").arg(gone));
    }
    TestDatabase db;
    // Records each message box and answers it as scripted by answerNext, for as long as the Event
    // lives.
    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    int first = 0, second = 0;
};

// The first item's single winner leads, then the second item's three in the order they were drawn;
// 7 of C厂 is absent because its item was deleted.
const QStringList kListed = {"B厂|1001|丁|一等奖|一等奖奖品", "B厂|30|丙|二等奖|二等奖奖品",
                             "A厂|10|甲|二等奖|二等奖奖品", "A厂|1001|乙|二等奖|二等奖奖品"};

TEST(WinnersListDialog, ListsByItemInDrawingOrderReadOnlyInTheLargeLook) {
    Event event;
    QWidget owner;
    owner.setGeometry(100, 50, 1200, 800);
    TListsFrm f(event.db.connection(), &owner);

    EXPECT_EQ(shownRows(f), kListed);
    EXPECT_EQ(f.windowTitle(), "获奖名单");
    EXPECT_EQ(f.size(), QSize(790, 515));
    // Centred on the owner with integer division: x is 100 + 410/2 = 305 and y is 50 + 285/2 =
    // 192.
    EXPECT_EQ(f.pos(), QPoint(100 + (1200 - 790) / 2, 50 + (800 - 515) / 2));

    const QTableView* view = f.dxDBGrid1->view();
    QStringList captions;
    for (int c : f.dxDBGrid1->shownColumns())
        captions << f.dxDBGrid1->caption(c);
    EXPECT_EQ(captions, (QStringList{"部门名称", "中奖号码", "姓名", "奖项", "奖品"}));
    EXPECT_EQ(view->font().family(), "微软雅黑");
    EXPECT_EQ(view->font().pixelSize(), 27);
    EXPECT_TRUE(view->font().bold());
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(166, 202, 240));
    EXPECT_EQ(view->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 42);
    EXPECT_FALSE(view->verticalHeader()->isHidden());
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(view->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Only the horizontal bit of the number column's header alignment is compared, so any vertical
    // flag may accompany it.
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                  Qt::AlignHCenter,
              Qt::AlignHCenter);
    // Every one of the five shown cells in the first row must be read-only.
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(view->model()->flags(view->model()->index(0, c)) & Qt::ItemIsEditable);

    const struct {
        QAction* action;
        const char* caption;
        QKeySequence key;
    } commands[] = {{f.ActClose, "ActClose", QKeySequence(Qt::Key_Escape)},
                    {f.ActExport, "输出到EXECL(F10)", QKeySequence(Qt::Key_F10)},
                    {f.ActReport, "打印报告(F9)", QKeySequence(Qt::Key_F9)},
                    {f.ActDel, "删除获奖人", QKeySequence(Qt::Key_Delete)}};
    for (const auto& c : commands) {
        EXPECT_EQ(c.action->text(), c.caption);
        EXPECT_EQ(c.action->shortcut(), c.key);
    }
    // The view carries the three row commands but not ActClose, which is reached only through its
    // Escape shortcut.
    EXPECT_EQ(view->actions(), (QList<QAction*>{f.ActExport, f.ActReport, f.ActDel}));
}

TEST(WinnersListDialog, DelRemovesTheFocusedWinnerAfterYesAndRecountsItsItem) {
    Event event;
    TestDatabase& db = event.db;
    TListsFrm f(db.connection(), nullptr);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    // No leaves everything; the question is asked once.
    event.boxes->answerNext(MessageBox::Answer::No);
    // The Delete key is sent to the view, which holds ActDel among its actions.
    QTest::keyClick(f.dxDBGrid1->view(), Qt::Key_Delete);
    ASSERT_EQ(event.boxes->shown().size(), 1u);
    EXPECT_EQ(event.boxes->shown()[0].text, "  您确定要删除此获奖者吗？   ");
    EXPECT_EQ(shownRows(f), kListed);

    // 1001 of A厂 on the item drawn full: 1001 of B厂 stays, the item keeps
    // IsExec, and the focus stays on the row's place.
    f.dxDBGrid1->view()->setCurrentIndex(f.dxDBGrid1->view()->model()->index(3, 1));
    event.boxes->answerNext(MessageBox::Answer::Yes);
    QTest::keyClick(f.dxDBGrid1->view(), Qt::Key_Delete);
    EXPECT_EQ(shownRows(f), kListed.mid(0, 3));
    EXPECT_EQ(focusedRow(f), 2);
    EXPECT_EQ(itemField(db, event.second, "ExcNum"), 2);
    EXPECT_EQ(itemField(db, event.second, "IsExec"), 1);
    EXPECT_EQ(itemField(db, event.first, "ExcNum"), 1);

    // Row 1 is B厂 30 丙. Once it is gone, row 1 holds A厂 10 甲 and focus is expected to stay there.
    f.dxDBGrid1->view()->setCurrentIndex(f.dxDBGrid1->view()->model()->index(1, 0));
    event.boxes->answerNext(MessageBox::Answer::Yes);
    f.ActDel->trigger();
    EXPECT_EQ(shownRows(f), (QStringList{kListed[0], kListed[2]}));
    EXPECT_EQ(focusedRow(f), 1);
    EXPECT_EQ(itemField(db, event.second, "ExcNum"), 1);

    // Each of the two remaining rows needs its own Yes, because every delete asks again.
    for (int i = 0; i < 2; ++i) {
        event.boxes->answerNext(MessageBox::Answer::Yes);
        f.ActDel->trigger();
    }
    EXPECT_TRUE(shownRows(f).isEmpty());
    EXPECT_EQ(itemField(db, event.first, "ExcNum"), 0);
    EXPECT_EQ(itemField(db, event.second, "ExcNum"), 0);
    // An empty list asks nothing.
    const size_t asked = event.boxes->shown().size();
    // With no rows left, the count of shown boxes must not grow.
    f.ActDel->trigger();
    EXPECT_EQ(event.boxes->shown().size(), asked);
    // The deleted item's winner was never listed and is still there.
    EXPECT_EQ(winnersOf(db), QStringList{"7@C厂"});
}

TEST(WinnersListDialog, ExportWritesTheColumnsAsTheGridShowsThem) {
    Event event;
    auto choosers = ScriptedChoosers::install();
    TListsFrm f(event.db.connection(), nullptr);
    f.show();
    // The prize column is moved to the front in the header only; each expected row is rebuilt the
    // same way by moving cell 4 to position 0.
    f.dxDBGrid1->view()->horizontalHeader()->moveSection(4, 0); // prize first
    QTemporaryDir dir;
    const QStringList header = {"奖品", "部门名称", "中奖号码", "姓名", "奖项"};
    std::vector<QStringList> expected = {header};
    for (const QString& row : kListed) {
        QStringList cells = row.split('|');
        cells.move(4, 0);
        expected.push_back(cells);
    }

    // Each entry gives the file name, the index of the filter chosen in the chooser, and the
    // format readSheetBack must detect. The second name has no extension, so the chosen filter
    // alone leads to xlsx.
    for (const auto& [name, filter, format] :
         {std::tuple{"名单.xls", 0, "biff40"}, std::tuple{"名单", 1, "xlsx"}}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        // A file already at the path must be replaced by the export, not appended to or left as it
        // was.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();
        choosers->answerFile(path, filter);
        f.ActExport->trigger();
        const SheetReadBack back = readSheetBack(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.format, format);
        EXPECT_EQ(back.rows, expected);
    }
    ASSERT_EQ(choosers->asked().size(), 2u);
    EXPECT_EQ(choosers->asked()[0].kind, ScriptedChoosers::Kind::SaveFile);
    // The filter is one string of caption and pattern pairs separated by bars; the first pair is
    // the .xls one.
    EXPECT_EQ(choosers->asked()[0].request.filter, "Excel文件|*.xls|Excel 2007 文件|*.xlsx");
    // The chooser proposes a name: the list's and today's date.
    EXPECT_EQ(choosers->asked()[0].request.initialPath,
              "获奖名单" + QDate::currentDate().toString("yyyy-MM-dd") + ".xls");
    EXPECT_TRUE(event.boxes->shown().empty());

    // A cancelled chooser writes nothing; a failed write says why and the
    // list stays open.
    choosers->cancelNextFile();
    f.ActExport->trigger();
    // A folder under the chosen name makes the write fail, and exactly one message naming a
    // same-named folder is expected.
    QDir(dir.path()).mkdir("in-the-way.xls");
    choosers->answerFile(dir.filePath("in-the-way.xls"));
    f.ActExport->trigger();
    ASSERT_EQ(event.boxes->shown().size(), 1u);
    EXPECT_TRUE(event.boxes->shown()[0].text.contains("同名的文件夹"));
    EXPECT_TRUE(f.isVisible());
}

// The event's winners were written by hand, past the journal: the report is
// printed all the same and the operator is told it proves nothing.
TEST(WinnersListDialog, ReportCommandPrintsToTheChosenFileAndTellsTheVerdict) {
    Event event;
    auto choosers = ScriptedChoosers::install();
    TListsFrm f(event.db.connection(), nullptr);
    f.show();
    QTemporaryDir dir;
    const QString path = dir.filePath("报告.pdf");
    choosers->answerFile(path);
    f.ActReport->trigger();
    ASSERT_EQ(choosers->asked().size(), 1u);
    EXPECT_EQ(choosers->asked()[0].request.filter, "PDF文件|*.pdf");
    // The proposed name follows the same rule as the export's: caption plus today's date in
    // yyyy-MM-dd.
    EXPECT_EQ(choosers->asked()[0].request.initialPath,
              "抽奖结果报告" + QDate::currentDate().toString("yyyy-MM-dd") + ".pdf");
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Every PDF file begins with the bytes %PDF-, so the first five bytes are enough to tell one
    // was written.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    ASSERT_EQ(event.boxes->shown().size(), 1u);
    EXPECT_TRUE(event.boxes->shown()[0].text.contains("不是日志记下的中奖者"));
    EXPECT_TRUE(event.boxes->shown()[0].text.contains("此报告不能作为凭证"));
}

TEST(WinnersListCommand, F11AndThePictureOpenTheListThenClearThePanelAndRefresh) {
    ScreenRig rig;
    rig.db.addEmployee("1", "王伟", "A");
    rig.db.addEmployee("2", "李娜", "A");
    const int item = rig.db.addItem("一等奖", 3, 1, 1, 2);
    addWinner(rig.db, "1", "A", item, "王伟");
    addWinner(rig.db, "2", "A", item, "李娜");
    TStartFrm& f = rig.open();
    f.show();
    rig.boxes->clear();
    // Two of the item's three places are drawn, so the screen asks for the third.
    EXPECT_EQ(f.descs->text(), "现在抽取:一等奖, 奖品:一等奖奖品, 共:3人,正在抽取第3位.");

    // The list shows what was drawn; removing one frees a place, which the
    // refreshed screen offers.
    f.addWinnerLabel("1", "王伟", 1, 1, "A");
    // Registered before the trigger, so the timer finds the list once it is modal.
    whenListShows([&](TListsFrm& list) {
        EXPECT_EQ(shownRows(list),
                  (QStringList{"A|1|王伟|一等奖|一等奖奖品", "A|2|李娜|一等奖|一等奖奖品"}));
        rig.boxes->answerNext(MessageBox::Answer::Yes);
        list.ActDel->trigger();
    });
    f.ActList->trigger();
    // Once the list closes, the winner panel holds no child widgets.
    EXPECT_TRUE(f.RzPanel1->findChildren<QWidget*>().isEmpty());
    Query drawn(f.connection(), QStringLiteral("select ExcNum from AwardItem"));
    drawn.open();
    EXPECT_EQ(drawn.scalarInteger(), 1);
    // The draw stays on the same item, now offering its second place.
    EXPECT_EQ(f.draw().snapshot().item, item);
    EXPECT_EQ(rig.boxes->shown().size(), 1u); // the question alone
    EXPECT_EQ(f.descs->text(), "现在抽取:一等奖, 奖品:一等奖奖品, 共:3人,正在抽取第2位.");
    // The rig records one music URL per refresh of the screen, which gives the two expected by
    // now.
    EXPECT_EQ(rig.music.urls.size(), 2);

    // The picture does the same, and a list that cannot open still leaves
    // the panel cleared and the screen refreshed before its error shows.
    f.addWinnerLabel("1", "王伟", 1, 1, "A");
    // AwardList becomes a view without sName, so the list's query fails and the message shown is
    // expected to name that column.
    f.connection().executeScript(
        "alter table AwardList rename to Kept; "
        "create view AwardList as select RecNo, sNo, sTime, sCompcode from Kept");
    rig.boxes->clear();
    // The count taken here lets the check below see exactly one further refresh caused by the
    // click.
    const qsizetype refreshes = rig.music.urls.size();
    QTest::mouseClick(f.buttonPictures[4], Qt::LeftButton);
    EXPECT_TRUE(f.RzPanel1->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(rig.music.urls.size(), refreshes + 1);
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains("sName"))
        << rig.boxes->shown()[0].text.toStdString();
}

} // namespace
