// The data grid over the real encrypted database: what the operator does in
// it reaches the table, and what code does to the data set shows in it.
#include "platform/Database.h"
#include "support/RecordingMessageBox.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

QString stored(Connection& c, const QString& sql) {
    Query q(c, sql);
    q.open();
    return q.isEmpty() ? QStringLiteral("<none>") : q.value(0).toString();
}

// The employee grid as the settings dialog has it: editable, rows added and
// deleted from the keyboard, the count under the employee number.
struct EmployeeGrid {
    explicit EmployeeGrid(int employees) {
        for (int i = 1; i <= employees; ++i)
            db.addEmployee(QString::number(1000 + i), QStringLiteral("员工%1").arg(i), "A", "D");
        pool.open();
        grid.setColumns({{"CompCode", "工厂名称", 90},
                         {"DartNo", "部门", 80},
                         {"EmpCode", "工号", 80},
                         {"EmpName", "姓名", 80}});
        GridOptions options;
        options.footerField = "EmpCode";
        options.canAppend = options.canInsert = options.canDelete = true;
        grid.setOptions(options);
        grid.setDataSet(&pool);
        grid.resize(420, 300);
        grid.show();
        view()->setFocus();
    }

    QTableView* view() { return grid.view(); }
    QString cell(int row, int column) { return grid.shownText(row, column); }
    void at(int row, int column) { view()->setCurrentIndex(grid.model()->index(row, column)); }
    // Types into the current cell as the operator does: the first key opens
    // the editor, the others go to it.
    void type(const QString& text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target(), &release);
        }
    }
    // The cell editor open now, if any.
    QLineEdit* editor() {
        return qobject_cast<QLineEdit*>(view()->indexWidget(view()->currentIndex()));
    }
    QWidget* target() {
        QLineEdit* e = editor();
        return e ? static_cast<QWidget*>(e) : view();
    }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(target(), Qt::Key(key), mods);
    }

    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    TestDatabase db;
    DataSet pool{db.connection(), QStringLiteral("select * from EmpNo order by RecNo")};
    DataGrid grid{QStringLiteral("员工列表")};
    QAbstractItemModelTester tester{grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST(DataGrid, EditsAppendsAndDeletesReachTheTableAndShowAtOnce) {
    EmployeeGrid g(3);
    EXPECT_EQ(g.grid.rowCount(), 3);
    EXPECT_EQ(g.grid.footerText(), "3");
    EXPECT_EQ(g.cell(1, 3), "员工2");
    QSignalSpy resets(g.grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(g.grid.model(), &QAbstractItemModel::dataChanged);

    // Typing edits the cell; leaving the row stores it.
    g.at(1, 3);
    g.type("王伟");
    g.key(Qt::Key_Return);
    EXPECT_EQ(g.cell(1, 3), "王伟");
    EXPECT_EQ(g.pool.state(), DataSet::State::Edit);
    EXPECT_EQ(stored(g.db.connection(), "select EmpName from EmpNo where EmpCode = '1002'"),
              "员工2");
    g.key(Qt::Key_Up);
    EXPECT_EQ(g.pool.state(), DataSet::State::Browse);
    EXPECT_EQ(g.pool.asString("EmpCode"), "1001"); // the data set went with the grid
    EXPECT_EQ(stored(g.db.connection(), "select EmpName from EmpNo where EmpCode = '1002'"),
              "王伟");
    for (const auto& change : changes) // one row at a time
        EXPECT_EQ(change[0].toModelIndex().row(), change[1].toModelIndex().row());

    // Down on the last row appends; the footer counts it at once.
    g.at(2, 2);
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.pool.state(), DataSet::State::Insert);
    EXPECT_EQ(g.grid.rowCount(), 4);
    EXPECT_EQ(g.grid.footerText(), "4");
    EXPECT_EQ(g.view()->currentIndex().row(), 3);
    g.type("2001");
    EXPECT_TRUE(g.grid.postPending()); // the open editor's text is stored too
    EXPECT_EQ(stored(g.db.connection(), "select count(*) from EmpNo where EmpCode = '2001'"), "1");
    EXPECT_EQ(g.cell(3, 2), "2001");

    // A new row left untouched is dropped.
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.grid.rowCount(), 5);
    g.key(Qt::Key_Up);
    EXPECT_EQ(g.grid.rowCount(), 4);
    EXPECT_EQ(g.grid.footerText(), "4");

    // Insert puts a row at the cursor; Ctrl+Delete deletes without a question.
    g.at(0, 2);
    g.key(Qt::Key_Insert);
    g.type("0999");
    g.key(Qt::Key_Return);
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.cell(0, 2), "0999");
    EXPECT_EQ(g.cell(1, 2), "1001");
    g.at(1, 2);
    g.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g.grid.footerText(), "4");
    EXPECT_EQ(g.cell(1, 2), "1002");
    EXPECT_EQ(stored(g.db.connection(), "select count(*) from EmpNo where EmpCode = '1001'"), "0");
    EXPECT_TRUE(g.boxes->shown().empty());

    // What code does to the data set shows in the grid, and moves it.
    g.pool.append();
    g.pool.setField("EmpCode", "3001");
    g.pool.post();
    EXPECT_EQ(g.grid.footerText(), "5");
    EXPECT_EQ(g.view()->currentIndex().row(), 4);
    EXPECT_EQ(g.cell(4, 2), "3001");
    ASSERT_TRUE(g.pool.locate("EmpCode", {"0999"}));
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    g.pool.remove();
    EXPECT_EQ(g.grid.footerText(), "4");
    EXPECT_EQ(resets.size(), 0);
}

TEST(DataGrid, ARefusedRowKeepsWhatWasTypedAndTheGridStaysUsable) {
    EmployeeGrid g(2);
    // The editor holds a text to its field's size.
    g.at(0, 3);
    g.type(QString(60, QLatin1Char('x')));
    ASSERT_NE(g.editor(), nullptr);
    EXPECT_EQ(g.editor()->text().size(), 50);
    g.key(Qt::Key_Escape);

    // A value the engine refuses, set past the editor.
    g.grid.cancelPending();
    const QString tooLong(51, QLatin1Char('y'));
    EXPECT_TRUE(g.grid.model()->setData(g.grid.model()->index(0, 3), tooLong));
    g.key(Qt::Key_Down);
    ASSERT_EQ(g.boxes->shown().size(), 1u);
    EXPECT_TRUE(g.boxes->shown()[0].text.contains("CHECK constraint failed"))
        << g.boxes->shown()[0].text.toStdString();
    EXPECT_EQ(g.boxes->shown()[0].icon, MessageBox::Icon::Critical);
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    EXPECT_TRUE(g.view()->selectionModel()->isSelected(g.view()->currentIndex()));
    EXPECT_EQ(g.pool.state(), DataSet::State::Edit);
    EXPECT_EQ(g.cell(0, 3), tooLong);
    EXPECT_EQ(g.pool.position(), 0);
    EXPECT_EQ(stored(g.db.connection(), "select EmpName from EmpNo where EmpCode = '1001'"),
              "员工1");

    // A click on another row and the dialog's own post are refused alike.
    const QRect second = g.view()->visualRect(g.grid.model()->index(1, 3));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    EXPECT_FALSE(g.view()->selectionModel()->isRowSelected(1, {}));
    EXPECT_FALSE(g.grid.postPending());
    EXPECT_EQ(g.boxes->shown().size(), 3u);
    EXPECT_EQ(g.cell(0, 3), tooLong);

    // Corrected, it is stored when the operator moves on.
    g.type("短名");
    g.key(Qt::Key_Return);
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.view()->currentIndex().row(), 1);
    EXPECT_EQ(stored(g.db.connection(), "select EmpName from EmpNo where EmpCode = '1001'"),
              "短名");
    EXPECT_EQ(g.boxes->shown().size(), 3u);
}

TEST(DataGrid, LocateDuringAnEditPostsItAndMovesTheGrid) {
    EmployeeGrid g(3);
    g.at(0, 3);
    g.type("改名");
    g.key(Qt::Key_Return);
    ASSERT_EQ(g.pool.state(), DataSet::State::Edit);
    ASSERT_TRUE(g.pool.locate("EmpCode", {"1003"}));
    EXPECT_EQ(g.view()->currentIndex().row(), 2);
    EXPECT_EQ(g.cell(0, 3), "改名");
    EXPECT_EQ(stored(g.db.connection(), "select EmpName from EmpNo where EmpCode = '1001'"),
              "改名");

    // Moved by code while a cell editor is open, the data set stays where the
    // code put it.
    g.at(1, 3);
    g.type("未完");
    ASSERT_NE(g.editor(), nullptr);
    ASSERT_TRUE(g.pool.locate("EmpCode", {"1001"}));
    EXPECT_EQ(g.editor(), nullptr);
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    EXPECT_EQ(g.pool.position(), 0);
    EXPECT_EQ(g.pool.state(), DataSet::State::Browse);
    EXPECT_EQ(g.cell(1, 3), "员工2");
}

TEST(DataGrid, LookupColumnShowsTheNameAndStoresTheKey) {
    auto boxes = RecordingMessageBox::install();
    TestDatabase db;
    const int first = db.addItem("一等奖", 1, 1, 1);
    const int second = db.addItem("二等奖", 2, 1, 2);
    db.connection().execute(
        QStringLiteral("insert into Award (sNo, sName, sTime, Checked) values ('1001', '甲', %1, "
                       "1)")
            .arg(first));
    DataSet items(db.connection(), QStringLiteral("select * from AwardItem order by iSeq"));
    items.open();
    DataSet white(db.connection(), QStringLiteral("select * from award order by RecNo"));
    white.addLookupField("sItemName", "sTime", &items, "RecNo", "ItemName");
    DataGrid grid(QStringLiteral("白名单"));
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumns({{"sNo", "号码"}, {"sItemName", "奖项", 100}, {"Checked", "已抽中"}});
    grid.setDataSet(&white);
    white.open(); // opened after the grid has it, as the dialogs do
    grid.show();
    DataSetModel* model = grid.model();
    EXPECT_EQ(grid.shownText(0, 1), "一等奖");
    EXPECT_EQ(model->data(model->index(0, 2), Qt::CheckStateRole).toInt(), Qt::Checked);

    grid.view()->setCurrentIndex(model->index(0, 1));
    grid.view()->edit(model->index(0, 1));
    auto* box = grid.view()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "一等奖");
    box->setCurrentIndex(box->findText("二等奖"));
    ASSERT_TRUE(grid.postPending());
    EXPECT_EQ(grid.shownText(0, 1), "二等奖");
    EXPECT_EQ(stored(db.connection(), "select sTime from Award"), QString::number(second));

    // A yes/no field is a check box.
    EXPECT_TRUE(model->setData(model->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(grid.postPending());
    EXPECT_EQ(stored(db.connection(), "select Checked from Award"), "0");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST(DataGrid, ShownColumnsCaptionsAndLook) {
    auto boxes = RecordingMessageBox::install();
    TestDatabase db;
    db.addEmployee("1001", "王伟", "甲公司");
    DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
    pool.open();
    DataGrid grid(QStringLiteral("获奖名单"));
    grid.setColumns({{"CompCode", "部门名称", 125},
                     {"EmpCode", "中奖号码", 171, Qt::AlignCenter, true},
                     {"EmpName", "姓名", 171, Qt::AlignCenter, true}});
    GridOptions options;
    options.largeType = true;
    options.rowHeight = 42;
    options.rowSelect = options.rowIndicator = options.movableColumns = true;
    grid.setOptions(options);
    grid.setDataSet(&pool);
    grid.resize(790, 515);
    grid.show();

    QHeaderView* header = grid.view()->horizontalHeader();
    header->moveSection(2, 0); // the operator drags the name to the front
    const QList<int> shown = grid.shownColumns();
    ASSERT_EQ(shown, QList<int>({2, 0, 1}));
    QStringList captions, texts;
    for (int c : shown) {
        captions << grid.caption(c);
        texts << grid.shownText(0, c);
    }
    EXPECT_EQ(captions, QStringList({"姓名", "部门名称", "中奖号码"}));
    EXPECT_EQ(texts, QStringList({"王伟", "甲公司", "1001"}));

    // Large type: the columns fill the width, rows have the given height.
    int total = 0;
    for (int c : shown)
        total += header->sectionSize(c);
    EXPECT_EQ(total, grid.view()->viewport()->width());
    grid.resize(1000, 515); // and keep filling it, in the same proportions
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
              grid.view()->viewport()->width());
    EXPECT_NEAR(header->sectionSize(1) * 125.0 / 171, header->sectionSize(0), 2);
    EXPECT_EQ(grid.view()->rowHeight(0), 42);
    EXPECT_EQ(grid.view()->font().pixelSize(), 27);
    EXPECT_TRUE(grid.view()->font().bold());
    EXPECT_EQ(grid.view()->palette().color(QPalette::Base), QColor(166, 202, 240));
    EXPECT_EQ(grid.view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), "▶");

    EXPECT_EQ(grid.view()->accessibleName(), "获奖名单");
    EXPECT_FALSE(header->accessibleName().isEmpty());
    EXPECT_FALSE(grid.view()->verticalHeader()->accessibleName().isEmpty());
}

// A long department name shows whole: in ordinary type its column grows to
// it, though never past a sane width; in large type it takes the width its
// text wants from the other columns, which still fill the grid's width.
TEST(DataGrid, ColumnsWidenToTheirTexts) {
    const struct {
        bool large;
        QString department;
        int width; // the column's width; 0: wider than its text
    } cases[] = {
        {false, QStringLiteral("华东区域销售与市场推广事业部"), 0},
        {false, QString(50, QChar(0x90E8)), 400},
        {true, QStringLiteral("华东区域市场推广部"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.department.left(20).toStdString());
        auto boxes = RecordingMessageBox::install();
        TestDatabase db;
        db.addEmployee("1001", "王伟", "A", c.department);
        DataSet pool(db.connection(), QStringLiteral("select * from EmpNo order by RecNo"));
        pool.open();
        DataGrid grid(QStringLiteral("获奖名单"));
        grid.setColumns({{"DartNo", "部门名称", 125},
                         {"EmpCode", "中奖号码", 171, Qt::AlignCenter, true},
                         {"EmpName", "姓名", 171, Qt::AlignCenter, true}});
        GridOptions options;
        options.largeType = c.large;
        grid.setOptions(options);
        grid.setDataSet(&pool);
        grid.resize(790, 300);
        grid.show();
        const QHeaderView* header = grid.view()->horizontalHeader();
        const QFontMetrics metrics(grid.view()->font());
        if (c.width) {
            EXPECT_EQ(header->sectionSize(0), c.width);
        } else {
            EXPECT_GT(header->sectionSize(0), metrics.horizontalAdvance(c.department));
        }
        EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance("1001"));
        if (c.large) {
            EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
                      grid.view()->viewport()->width());
        }
    }
}

} // namespace
