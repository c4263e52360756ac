#include "admin/EmployeeImport.h"
#include "admin/ImportWriter.h"
#include "admin/SystemSetup.h"
#include "store/DrawDatabase.h"
#include "store/JournalCheck.h"
#include "support/RecordingMessageBox.h"
#include "support/ScriptedSeams.h"
#include "support/SheetFiles.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace tombolix;
using tombolix::test::RecordingMessageBox;
using tombolix::test::ScriptedEventPump;
using tombolix::test::TestDatabase;

namespace {

class RecordingView : public ImportView {
public:
    void setProgressText(const QString& text) override { texts.append(text); }
    void setProgressValue(int value) override { values.push_back(value); }
    void setShareText(const QString& text) override { shares.append(text); }
    void setOkEnabled(bool enabled) override { okEnabled = enabled; }
    void reloadEmployees(int) override { ++reloads; }

    QStringList texts;
    std::vector<int> values;
    QStringList shares;
    bool okEnabled = true;
    int reloads = 0;
};

// Moves on by `step` each time it is read.
class SteppingClock : public ImportClock {
public:
    explicit SteppingClock(qint64 step) : step_(step) {}
    qint64 milliseconds() override { return now_ += step_; }

private:
    qint64 step_;
    qint64 now_ = 1000;
};

struct ImportRig {
    TestDatabase db;
    QTemporaryDir dir;
    ScriptedEventPump events;
    RecordingView view;
    SteppingClock clock;
    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    EmployeeImport import{db.connection(), events, view, clock};

    // Each read of the clock passes one event interval unless told otherwise,
    // so every row lets events run as when nothing is batched.
    explicit ImportRig(qint64 step = EmployeeImport::kEventIntervalMs) : clock(step) {}

    QString csv(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    QString numberedRows(int count) {
        QString text;
        for (int i = 1; i <= count; ++i)
            text += QStringLiteral("厂%1,部门,姓名%1,%1\n").arg(i);
        return csv(text);
    }
    QStringList stored() {
        Query q(
            db.connection(),
            QStringLiteral("select CompCode, DartNo, EmpName, EmpCode from EmpNo order by RecNo"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << QStringList{q.asString(QStringLiteral("CompCode")),
                                q.asString(QStringLiteral("DartNo")),
                                q.asString(QStringLiteral("EmpName")),
                                q.asString(QStringLiteral("EmpCode"))}
                        .join(u'|');
        return rows;
    }
    bool idle() const { return view.okEnabled && !import.running() && view.reloads > 0; }
    // Runs `action` once, inside the first event turn from now on whose
    // progress text holds `part` ("第[2]行"; "正在导入" for any row). The
    // opening and the reading ahead on workers take turns of their own.
    void whenShown(const QString& part, const std::function<void()>& action) {
        auto fired = std::make_shared<bool>(false);
        for (int call = events.calls() + 1; call <= events.calls() + 20000; ++call)
            events.atCall(call, [this, part, action, fired] {
                if (!*fired && !view.texts.isEmpty() && view.texts.last().contains(part)) {
                    *fired = true;
                    action();
                }
            });
    }
    QStringList captions() const {
        QStringList list;
        for (const auto& shown : boxes->shown())
            list << shown.caption + QLatin1Char(':') + shown.text;
        return list;
    }
};

const QString kDone = QStringLiteral(" 系统提示:导入员工资料完成!");

} // namespace

TEST(EmployeeImport, StoresRowsUpToTheFirstEmptyColumnA) {
    ImportRig rig;
    // A title row is a row like any other; a name with a quote is stored as
    // written; row 4's empty A ends the input whatever follows.
    const auto result = rig.import.run(
        rig.csv(QStringLiteral("工厂,部门,姓名,工号\n总厂,研发部,O'Brien,042\n分厂,,,\n,x,y,z\n"
                               "总厂,a,b,c\n")));
    EXPECT_EQ(result.ending, EmployeeImport::Ending::Completed);
    EXPECT_EQ(result.rowsStored, 3);
    EXPECT_EQ(rig.stored(),
              (QStringList{QStringLiteral("工厂|部门|姓名|工号"),
                           QStringLiteral("总厂|研发部|O'Brien|042"), QStringLiteral("分厂|||")}));
    // Rows 4 and 5 hold data after the end: the completion says so.
    EXPECT_EQ(
        rig.captions(),
        QStringList{kDone + QStringLiteral("\n\n第 4 行的 A 列（工厂名称）是空的，导入到此为止；"
                                           "从这一行起还有 2 行有内容，没有导入。")});
    EXPECT_TRUE(
        rig.view.texts.contains(QStringLiteral("正在导入：第[2]行，员工：[042]姓名:[O'Brien]")));
    EXPECT_EQ(rig.view.texts.last(), QStringLiteral("导入员工资料完成"));
    EXPECT_EQ(rig.view.values.back(), 100);
    EXPECT_EQ(rig.view.shares.last(), QStringLiteral("已读 100%"));
    EXPECT_TRUE(rig.idle());

    // A damaged line after the end only ends the count of rows left.
    rig.boxes->clear();
    rig.import.run(rig.csv(QStringLiteral("a,b,c,1\n,x\ny,z\n%1\n").arg(QString(40000, u'x'))));
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.endsWith(
        QStringLiteral("从这一行起还有 2 行有内容，没有导入。")));

    // The same file again adds every row once more.
    rig.import.run(rig.csv(QStringLiteral("总厂,研发部,张三,1001\n")));
    rig.import.run(rig.csv(QStringLiteral("总厂,研发部,张三,1001\n")));
    EXPECT_EQ(rig.stored().count(QStringLiteral("总厂|研发部|张三|1001")), 2);
}

// A megabyte of blank lines and a file that is no table: opened on a worker
// as every file is, and ended as on the window's thread.
TEST(EmployeeImport, LargeFileOpensOnAWorkerAndEndsAsAnyOther) {
    constexpr int kMiB = 1 << 20;
    ImportRig rig(0);
    const QString blank(kMiB, u'\n');
    auto result = rig.import.run(
        rig.csv(QStringLiteral("总厂,研发部,张三,1001\n分厂,财务部,李四,1002\n") + blank));
    EXPECT_EQ(result.ending, EmployeeImport::Ending::Completed);
    EXPECT_EQ(rig.stored(), (QStringList{QStringLiteral("总厂|研发部|张三|1001"),
                                         QStringLiteral("分厂|财务部|李四|1002")}));
    EXPECT_EQ(rig.captions(), QStringList{kDone});
    EXPECT_TRUE(rig.idle());

    // Its failure to open is shown with the file's name; nothing stored.
    rig.boxes->clear();
    const QString binary = rig.dir.filePath(QStringLiteral("binary.csv"));
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kMiB * 2, '\0'));
    file.close();
    result = rig.import.run(binary);
    EXPECT_EQ(result.ending, EmployeeImport::Ending::NotOpened);
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains(QStringLiteral("binary.csv")));
    EXPECT_EQ(rig.stored().size(), 2);
    EXPECT_TRUE(rig.idle());
}

TEST(EmployeeImport, EmptyFirstCellStoresNothingAndCompletes) {
    ImportRig rig;
    const auto result = rig.import.run(rig.csv(QStringLiteral(",\n\n")));
    EXPECT_EQ(result.rowsStored, 0);
    EXPECT_TRUE(rig.stored().isEmpty());
    EXPECT_EQ(rig.captions(), QStringList{kDone});
    EXPECT_EQ(rig.view.texts, QStringList{QStringLiteral("导入员工资料完成")});
    EXPECT_TRUE(rig.idle());
}

TEST(EmployeeImport, FilesFromOtherProgramsEndAsTheirAuthorWouldExpect) {
    using test::sheetFixture;
    const struct {
        const char* file;
        EmployeeImport::Ending ending;
        int stored;
        QStringList said; // in the one message shown
    } cases[] = {
        // A formula without a result stops the import at its cell; the rows
        // before it stay.
        {"formula-openpyxl.xlsx",
         EmployeeImport::Ending::Failed,
         2,
         {"导入在第 3 行停止", "formula-openpyxl.xlsx", "D3", "Excel 或 WPS", "已导入 2 行"}},
        {"formula-xlwt.xls", EmployeeImport::Ending::Failed, 2, {"D3", "保存一次"}},
        {"formula-xlsxwriter.xlsx", EmployeeImport::Ending::Failed, 2, {"D3", "保存一次"}},
        // Merged company cells end the import early: say where and what
        // was left.
        {"merged-openpyxl.xlsx",
         EmployeeImport::Ending::Completed,
         3,
         {"导入员工资料完成!", "第 4 行的 A 列", "还有 3 行有内容"}},
        {"merged-libreoffice.xls", EmployeeImport::Ending::Completed, 3, {"还有 3 行有内容"}},
        // The first sheet is read even when hidden: say which one.
        {"hidden-openpyxl.xlsx",
         EmployeeImport::Ending::Completed,
         1,
         {"导入员工资料完成!", "第一张工作表“旧名单”", "隐藏"}},
        {"hidden-libreoffice.xls", EmployeeImport::Ending::Completed, 1, {"“旧名单”"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImportRig rig;
        const auto result = rig.import.run(sheetFixture(QString::fromUtf8(c.file)));
        EXPECT_EQ(result.ending, c.ending);
        EXPECT_EQ(rig.stored().size(), c.stored);
        ASSERT_EQ(rig.boxes->shown().size(), 1u);
        const QString message = rig.boxes->shown()[0].text;
        for (const QString& part : c.said)
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        EXPECT_TRUE(rig.idle());
    }
}

TEST(EmployeeImport, StopStoresTheRowInHandAndCompletes) {
    for (const auto answer : {MessageBox::Answer::Ok, MessageBox::Answer::Cancel}) {
        ImportRig rig;
        rig.boxes->answerNext(answer);
        bool okWhileRunning = true;
        // The question comes while row 3 is in hand, row 2 shown.
        rig.whenShown(QStringLiteral("第[2]行"), [&] {
            ASSERT_TRUE(rig.import.running());
            rig.import.requestStop();
            okWhileRunning = rig.view.okEnabled;
        });
        const auto result = rig.import.run(rig.numberedRows(10));
        const bool stopped = answer == MessageBox::Answer::Ok;
        EXPECT_EQ(result.ending,
                  stopped ? EmployeeImport::Ending::Stopped : EmployeeImport::Ending::Completed);
        EXPECT_EQ(rig.stored().size(), stopped ? 3 : 10);
        EXPECT_EQ(okWhileRunning, stopped);
        EXPECT_EQ(rig.captions(),
                  (QStringList{QStringLiteral("系统提示:确定要取消本次操作吗?"), kDone}));
        EXPECT_TRUE(rig.idle());
        EXPECT_FALSE(rig.import.stopRequested() && !stopped);
    }
}

// The refused value is named by its field's caption and limit, in a file
// whose checks name their field and in an older one whose checks name only
// their table.
TEST(EmployeeImport, RefusedRowEndsTheImportAndSaysWhy) {
    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "checks named by table" : "checks named by field");
        ImportRig rig;
        if (olderFile)
            rig.db.connection().executeScript(QStringLiteral(
                "drop table EmpNo; create table EmpNo (RecNo integer primary key autoincrement, "
                "EmpCode text default '' check (length(EmpCode) <= 50), "
                "EmpName text default '' check (length(EmpName) <= 50), "
                "CompCode text default '' check (length(CompCode) <= 100), "
                "DartNo text default '' check (length(DartNo) <= 50))"));
        const QString tooLong(51, QLatin1Char('x'));
        const auto result = rig.import.run(
            rig.csv(QStringLiteral("a,b,c,1\na,b,c,2\na,b,%1,3\na,b,c,4\n").arg(tooLong)));
        EXPECT_EQ(result.ending, EmployeeImport::Ending::Failed);
        EXPECT_EQ(result.lastRow, 3);
        EXPECT_EQ(rig.stored(),
                  (QStringList{QStringLiteral("a|b|c|1"), QStringLiteral("a|b|c|2")}));
        ASSERT_EQ(rig.boxes->shown().size(), 1u);
        const QString message = rig.boxes->shown()[0].text;
        EXPECT_TRUE(message.contains(QStringLiteral("第 3 行：姓名最多 50 个字符\n")))
            << message.toStdString();
        // The engine's own text follows on a line of its own.
        EXPECT_TRUE(message.contains(QStringLiteral("\nCHECK constraint failed")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("已导入 2 行"))) << message.toStdString();
        // The row that was not stored is named only in the message: the
        // progress text is cleared; no completion.
        EXPECT_EQ(rig.view.texts.last(), QString());
        EXPECT_TRUE(rig.idle());
    }
}

// A fault that refuses the row and then the import's last write (a full
// disk) is told once, not once for each.
TEST(EmployeeImport, CauseOfAFailedImportIsToldOnce) {
    ImportRig rig;
    rig.db.connection().executeScript(
        QStringLiteral("create trigger fullRow before insert on EmpNo when new.EmpCode = '3' "
                       "begin select raise(abort, 'database or disk is full'); end;"
                       "create trigger fullJournal before insert on Journal "
                       "begin select raise(abort, 'database or disk is full'); end"));
    const auto result = rig.import.run(rig.csv(QStringLiteral("a,b,c,1\na,b,c,2\na,b,c,3\n")));
    EXPECT_EQ(result.ending, EmployeeImport::Ending::Failed);
    // The last batch, written on the writer's own connection, is left out
    // whole with the entry that failed: what is stored is what is told.
    EXPECT_LE(result.rowsStored, 2);
    EXPECT_EQ(rig.stored().size(), result.rowsStored);
    EXPECT_NE(sqlite3_get_autocommit(rig.db.connection().handle()), 0);
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    const QString message = rig.boxes->shown()[0].text;
    EXPECT_EQ(message.count(QStringLiteral("database or disk is full")), 1)
        << message.toStdString();
}

TEST(EmployeeImport, UnreadableFileOrCellIsReported) {
    ImportRig rig;
    rig.import.run(rig.dir.filePath(QStringLiteral("missing.xlsx")));
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains(QStringLiteral("missing.xlsx")));
    EXPECT_TRUE(rig.idle());

    rig.boxes->clear();
    const QString path = rig.dir.filePath(QStringLiteral("errors.xlsx"));
    test::writeZip(path, test::xlsxParts("<row><c t=\"inlineStr\"><is><t>a</t></is></c></row>"
                                         "<row><c t=\"e\"><v>#REF!</v></c></row>"));
    const auto result = rig.import.run(path);
    EXPECT_EQ(result.ending, EmployeeImport::Ending::Failed);
    EXPECT_EQ(rig.stored().size(), 1);
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains(QStringLiteral("#REF!")));
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains(QStringLiteral("第 2 行")));
}

TEST(EmployeeImport, WindowsConnectionIsNeverInTheImportsTransactions) {
    // A clock that moves 1 ms per reading: events run every few dozen rows;
    // the rows are stored on another connection, so the window's is never
    // inside a transaction while they do.
    ImportRig rig(1);
    int openDuringEvents = 0;
    std::vector<int> storedAtTurns;
    for (int call = 1; call <= 20; ++call)
        rig.events.atCall(call, [&] {
            openDuringEvents += sqlite3_get_autocommit(rig.db.connection().handle()) == 0;
            storedAtTurns.push_back(int(rig.stored().size()));
        });
    const auto result = rig.import.run(rig.numberedRows(400));
    EXPECT_EQ(result.rowsStored, 400);
    EXPECT_EQ(openDuringEvents, 0);
    // The progress is shown at the turns while reading, not at every row.
    EXPECT_GT(rig.view.texts.size(), 3);
    EXPECT_LT(rig.view.texts.size(), 200);
    ASSERT_GE(storedAtTurns.size(), 2u);
    EXPECT_EQ(storedAtTurns[0], 0);
    EXPECT_NE(sqlite3_get_autocommit(rig.db.connection().handle()), 0);

    // Whatever the ending, what was read is in the file for another
    // connection to see, and no transaction is left open.
    const auto countElsewhere = [&] {
        Connection other;
        other.openFile(rig.db.file(), drawdb::kPassword, false);
        Query q(other, QStringLiteral("select count(*) from EmpNo"));
        q.open();
        return q.scalarInteger();
    };
    EXPECT_EQ(countElsewhere(), 400);
    rig.whenShown(QStringLiteral("正在导入"), [&] { rig.import.requestStop(); });
    rig.import.run(rig.numberedRows(400));
    const int afterStop = countElsewhere();
    EXPECT_GT(afterStop, 400);
    EXPECT_LT(afterStop, 800);
    rig.import.run(rig.csv(QStringLiteral("a,b,c,1\na,b,c,%1\n").arg(QString(51, u'9'))));
    EXPECT_EQ(countElsewhere(), afterStop + 1);
    EXPECT_NE(sqlite3_get_autocommit(rig.db.connection().handle()), 0);
}

// The dialog's other commands write while rows go in: each write gets the
// file from the worker and the import goes on to store every row.
TEST(EmployeeImport, WindowsOwnWritesDuringAnImportGoThrough) {
    ImportRig rig(1);
    int written = 0;
    // At the turns of the first rows shown, a single statement and a
    // transaction of its own each time.
    for (int call = 1; call <= 20000; ++call)
        rig.events.atCall(call, [&] {
            if (written == 3 || rig.view.texts.isEmpty() ||
                !rig.view.texts.last().startsWith(QStringLiteral("正在导入")))
                return;
            rig.db.addItem(QStringLiteral("奖%1").arg(++written), 1, 1);
            Transaction t(rig.db.connection());
            rig.db.addEmployee(QStringLiteral("w%1").arg(written), "窗口", "A");
            t.commit();
        });
    const auto result = rig.import.run(rig.numberedRows(20000));
    EXPECT_EQ(result.ending, EmployeeImport::Ending::Completed);
    EXPECT_EQ(result.rowsStored, 20000);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(rig.stored().size(), 20003);
}

// The list cleared in the dialog while rows go in: the journal's last digest
// is of the list the import leaves, the rows read before the clearing gone,
// and the file verifies.
TEST(EmployeeImport, TheListClearedDuringAnImportKeepsTheJournalTrue) {
    ImportRig rig(1);
    Connection& window = rig.db.connection();
    bool cleared = false;
    for (int call = 1; call <= 20000; ++call)
        rig.events.atCall(call, [&] {
            if (cleared || rig.view.texts.isEmpty() ||
                !rig.view.texts.last().startsWith(QStringLiteral("正在导入")))
                return;
            // A write of the window's has the worker commit the rows in hand.
            {
                Transaction t(window);
                window.execute(QStringLiteral("update EmpNo set EmpCode = EmpCode where 0"));
                t.commit();
            }
            if (rig.stored().isEmpty())
                return;
            DeleteAllEmployees(window);
            cleared = true;
        });
    const auto result = rig.import.run(rig.numberedRows(20000));
    EXPECT_EQ(result.ending, EmployeeImport::Ending::Completed);
    ASSERT_TRUE(cleared);
    const qsizetype left = rig.stored().size();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 20000);
    const journal::Verdict verdict = journal::verify(window);
    EXPECT_TRUE(verdict.ok) << journal::verdictText(verdict).toStdString();
}

// After a row the database refuses, the rows before it wait for the end; a
// write of the window's meanwhile still gets the file at once, not after the
// ordinary wait has run out.
TEST(ImportWriter, AWriteOfTheWindowsAfterARefusedRowGetsTheFile) {
    TestDatabase db;
    ImportWriter writer(db.connection(), {QStringLiteral("list.csv"), QStringLiteral("00")});
    std::vector<ImportRows::Row> rows = {
        {"a", "b", "c", "1"}, {"a", "b", "c", "2"}, {"a", "b", QString(51, u'x'), "3"}};
    writer.hand(std::move(rows));
    QElapsedTimer waited;
    waited.start();
    while (!writer.failed() && waited.elapsed() < Connection::kLockWaitMs)
        QThread::msleep(1);
    ASSERT_TRUE(writer.failed());
    QElapsedTimer took;
    took.start();
    EXPECT_NO_THROW(db.addItem(QStringLiteral("奖"), 1, 1));
    EXPECT_LT(took.elapsed(), Connection::kLockWaitMs / 5);
    writer.end();
    while (!writer.wait(5)) {
    }
    EXPECT_EQ(writer.rowsStored(), 2);
    EXPECT_EQ(writer.failure().row, 3);
}

// A file is read ahead on a worker and its rows stored by another, committed
// to the log alone until the end: however such an import ends, the rows
// before the end are stored in order and for good, none after, and the
// window's connection commits as safely as before.
TEST(EmployeeImport, LargeFileEndingEarlyKeepsExactlyTheRowsBeforeItsEnd) {
    const int kRows = 3000;
    const auto text = [&](int badRow, const QString& bad) {
        QString rows;
        for (int i = 1; i <= kRows; ++i)
            rows += i == badRow ? bad : QStringLiteral("厂,部门,姓名%1,%1\n").arg(i);
        // A megabyte after the rows' end.
        return rows + QStringLiteral(",\n") + QString(1 << 20, u'\n');
    };
    const struct {
        const char* name;
        int badRow;  // 0: none
        QString bad; // its line
        bool stop;   // at the first row shown
        EmployeeImport::Ending ending;
        int stored; // -1: some rows, fewer than all
    } cases[] = {
        {"refused row", 1700, QStringLiteral("厂,部门,%1,x\n").arg(QString(51, u'x')), false,
         EmployeeImport::Ending::Failed, 1699},
        // Raised on the worker, told when the rows before it are stored.
        {"unreadable line", 2400,
         QStringLiteral("厂,%1\n").arg(QString(sheets::kMaxLineChars + 10, u'y')), false,
         EmployeeImport::Ending::Failed, 2399},
        {"stopped", 0, QString(), true, EmployeeImport::Ending::Stopped, -1},
        {"completed", 0, QString(), false, EmployeeImport::Ending::Completed, kRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRig rig(1);
        rig.db.addEmployee("1", "已有", "A");
        if (c.stop)
            rig.whenShown(QStringLiteral("正在导入"), [&] { rig.import.requestStop(); });
        const auto result = rig.import.run(rig.csv(text(c.badRow, c.bad)));
        EXPECT_EQ(result.ending, c.ending);
        const QStringList stored = rig.stored();
        const int imported = int(stored.size()) - 1;
        if (c.stored >= 0)
            EXPECT_EQ(imported, c.stored);
        else
            EXPECT_TRUE(imported > 0 && imported < kRows) << imported;
        EXPECT_EQ(result.rowsStored, imported);
        // The list as it was, then rows 1, 2, ... without a gap.
        bool inOrder = stored.value(0) == QStringLiteral("A||已有|1");
        for (int i = 1; i <= imported && inOrder; ++i)
            inOrder = stored[i] == QStringLiteral("厂|部门|姓名%1|%1").arg(i);
        EXPECT_TRUE(inOrder);
        EXPECT_TRUE(rig.idle());
        EXPECT_EQ(rig.boxes->shown().size(), c.stop ? 2u : 1u);

        // Durable and seen by another connection; this one waits for the
        // disk and copies its log as it did before the import.
        Connection other;
        other.openFile(rig.db.file(), drawdb::kPassword, false);
        Query count(other, QStringLiteral("select count(*) from EmpNo"));
        count.open();
        EXPECT_EQ(count.scalarInteger(), imported + 1);
        for (const auto& [pragma, value] :
             {std::pair{"synchronous", 2}, {"wal_autocheckpoint", 1000}}) {
            Query q(rig.db.connection(), QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
            q.open();
            EXPECT_EQ(q.scalarInteger(), value) << pragma;
        }
        EXPECT_NE(sqlite3_get_autocommit(rig.db.connection().handle()), 0);
    }
}
