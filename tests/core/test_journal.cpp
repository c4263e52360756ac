// The event's journal: every change it records is appended in the change's
// own transaction, the chain and AwardList are checked against each other,
// and a file from before the journal gains it and nothing else.
#include "admin/BlankLists.h"
#include "admin/EmployeeImport.h"
#include "admin/SystemSetup.h"
#include "engine/WinnerRemoval.h"
#include "platform/ProgramDir.h"
#include "store/DrawDatabase.h"
#include "store/EmployeeDigest.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "support/DrawRig.h"
#include "support/DrawRows.h"
#include "support/HostTools.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Every row of every table, to compare a whole file before and after.
QString wholeDatabase(Connection& c) {
    QStringList out;
    Query tables(c, QStringLiteral("select name, sql from sqlite_master order by name"));
    QStringList names;
    for (tables.open(); !tables.eof(); tables.next()) {
        out << tables.value(1).toString().simplified();
        if (tables.value(1).toString().startsWith(QLatin1String("CREATE TABLE"),
                                                  Qt::CaseInsensitive))
            names << tables.value(0).toString();
    }
    for (const QString& name : names) {
        Query rows(c, QStringLiteral("select * from [%1] order by rowid").arg(name));
        for (rows.open(); !rows.eof(); rows.next()) {
            QStringList cells;
            // The column count is read again for each cell, but it is the same for every row of
            // one query.
            for (int i = 0; i < rows.fieldNames().size(); ++i)
                cells << rows.value(i).toString();
            // Each row becomes "table:cell|cell|…", which is the form the last test filters with
            // "Journal:1|".
            out << name + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    // Schema lines come before all row lines. Joining them with newlines lets a caller split the
    // dump and compare it line by line.
    return out.join(QLatin1Char('\n'));
}

// Returns each journal entry's Kind in RecNo order. The size taken before and after a change gives
// how many entries the change appended, and the last element is the newest kind.
QStringList kinds(Connection& c) {
    QStringList out;
    Query rows(c, QStringLiteral("select Kind from Journal order by RecNo"));
    for (rows.open(); !rows.eof(); rows.next())
        out << rows.value(0).toString();
    return out;
}

// An import view that shows nothing, so EmployeeImport can run without a window.
class NoView : public ImportView {
public:
    void setProgressText(const QString&) override {}
    void setProgressValue(int) override {}
    void setShareText(const QString&) override {}
    void setOkEnabled(bool) override {}
    void reloadEmployees(int) override {}
};

// An event pump whose processing and sleeping return at once.
class NoEvents : public EventPump {
public:
    void processEvents() override {}
    void sleep(int) override {}
};

// One change the journal records, made on a rig with people, an item, a
// winner and both lists.
struct Change {
    // The label passed to SCOPED_TRACE, so that a failure names the change.
    const char* what;
    QString kind;
    // When this is empty, no table is locked against the change, and the refusal case is skipped.
    QString target; // the table the change writes
    // Performs the change on a rig that prepare has already set up. item is the id that prepare
    // created.
    std::function<void(DrawRig&, int item)> make;
    // The import is the only change that sets 2: it appends its begun entry and then its import
    // entry.
    int entries = 1; // the last of the kind
};

const Change kChanges[] = {
    {"a winner recorded", journal::kind::kWinner, "AwardList",
     [](DrawRig& r, int item) {
         // The origin is set before recording, so the winner entry carries the department "dept",
         // a pool origin (not white-list) and couldWin 3, as the winner-entry test expects.
         r.engine.winnerOrigin = {QStringLiteral("dept"), false, 3};
         r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
     }},
    {"a winner removed", journal::kind::kRemoval, "AwardList",
     [](DrawRig& r, int item) {
         // prepare made 1001 of company A a winner of this item, so there is a row to delete.
         DeleteWinner(r.db.connection(), "1001", "A", QString::number(item));
     }},
    {"the initialisation", journal::kind::kReset, "AwardList",
     [](DrawRig& r, int) { ResetDraw(r.db.connection()); }},
    {"the employee list cleared", journal::kind::kEmployeesCleared, "EmpNo",
     [](DrawRig& r, int) { DeleteAllEmployees(r.db.connection()); }},
    // An import that stored no row is still entered, with its 0 rows; its
    // first rows are entered as an import begun.
    {"an import", journal::kind::kImport, "",
     [](DrawRig& r, int) {
         const QString path = r.db.dir() + QStringLiteral("people.csv");
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // Two rows. With the rig's three people, the employee list afterwards holds five, as the
         // import-entry test checks.
         file.write("总部,生产部,王芳,2001\n总部,品质部,李娜,2002\n");
         file.close();
         NoView view;
         NoEvents events;
         SteadyImportClock clock;
         EmployeeImport(r.db.connection(), events, view, clock).run(path);
     },
     2},
    {"an employee deleted in the settings' grid", journal::kind::kEmployee, "EmpNo",
     [](DrawRig& r, int) {
         SystemSetup setup(r.db.connection(), r.settings);
         setup.openData();
         // The employee grid must find 1002 before remove() acts on the current row. A failed
         // locate returns from the lambda without deleting.
         ASSERT_TRUE(setup.ADOQuery1.locate("EmpCode", {"1002"}));
         setup.ADOQuery1.remove();
     }},
    {"a white-list entry added", journal::kind::kWhiteList, "Award",
     [](DrawRig& r, int) {
         BlankLists lists(r.db.connection());
         lists.FormShow();
         lists.ADOQuery3.open();
         lists.addEmployee(BlankLists::List::White);
     }},
    {"a black-list entry deleted", journal::kind::kBlackList, "AwardBlank",
     [](DrawRig& r, int) {
         BlankLists lists(r.db.connection());
         lists.FormShow();
         // prepare added one black-list row, 1003 of company A, so the row deleted here is that
         // one.
         lists.deleteCurrent(BlankLists::List::Black);
     }},
    {"the white list switched off", journal::kind::kWhiteListSwitch, "",
     [](DrawRig& r, int) { SwitchWhiteList(r.db.connection(), r.settings, false); }},
    {"a winner absent", journal::kind::kAbsent, "AwardList",
     [](DrawRig& r, int item) { RecordAbsence(r.db.connection(), "1001", "A", item, "dept"); }},
};

// Gives every case the same start: three people, item "main" with five places, 1003 black-listed
// for A, and 1001 already recorded as a winner. Removal, absence and black-list deletion then have
// rows to act on.
void prepare(DrawRig& r, int& item) {
    r.addPeople({"1001", "1002", "1003"});
    item = r.db.addItem("main", 5, 1);
    addBlackListed(r.db, "1003", "A");
    r.refresh();
    // The new item is loaded as the engine's current item before RecordWinner.
    r.engine.LoadCurrentItem();
    r.engine.winnerOrigin = {QStringLiteral("dept"), false, 3};
    r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
}

// Each change gets three rigs. The first checks that it appends its entries and the chain
// verifies. The second makes every journal insert abort and expects the file and the settings
// unchanged. The third makes the target table refuse writes and expects no new entry.
TEST(Journal, EachChangeIsAppendedWithItAndNeitherStandsWithoutTheOther) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        {
            DrawRig r;
            int item = 0;
            prepare(r, item);
            // Counting after prepare excludes the entries that prepare itself appended.
            const int before = int(kinds(r.db.connection()).size());
            c.make(r, item);
            const QStringList after = kinds(r.db.connection());
            // ASSERT stops this case before last() could be called on a list shorter than
            // expected.
            ASSERT_EQ(after.size(), before + c.entries) << after.join(' ').toStdString();
            EXPECT_EQ(after.last(), c.kind);
            const journal::Verdict v = journal::verify(r.db.connection());
            EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
            // verify counts every entry, including prepare's, so its total must equal before plus
            // the change's entries.
            EXPECT_EQ(v.entries, before + c.entries);
        }
        // The journal refuses the entry: the change is undone with it.
        {
            DrawRig r;
            int item = 0;
            prepare(r, item);
            // The trigger aborts any insert into Journal, so the change's transaction must roll
            // back as a whole.
            r.db.connection().executeScript(
                "create trigger fail before insert on Journal begin select raise(abort, 'full'); "
                "end");
            // The snapshot is taken after the trigger exists, so the trigger's schema line appears
            // in both dumps.
            const QString before = wholeDatabase(r.db.connection());
            // The settings object is compared too, since a change may write it as well as the
            // file.
            const bool settingBefore = r.settings.IsBlank;
            // A change may throw Error when its write is refused. The throw is swallowed because
            // only the resulting state is checked.
            try {
                c.make(r, item);
            } catch (const Error&) {
            }
            EXPECT_EQ(wholeDatabase(r.db.connection()), before);
            EXPECT_EQ(r.settings.IsBlank, settingBefore);
        }
        // The change is refused: nothing enters the journal.
        if (!c.target.isEmpty()) {
            DrawRig r;
            int item = 0;
            prepare(r, item);
            // Both inserts and deletes on the target abort, covering changes that add rows and
            // changes that remove them.
            r.db.connection().executeScript(
                QStringLiteral("create trigger f1 before insert on %1 begin select raise(abort, "
                               "'locked'); end; create trigger f2 before delete on %1 begin "
                               "select raise(abort, 'locked'); end;")
                    .arg(c.target));
            const QStringList before = kinds(r.db.connection());
            try {
                c.make(r, item);
            } catch (const Error&) {
            }
            // The whole kinds list must match, so any entry left behind by a refused change fails
            // here.
            EXPECT_EQ(kinds(r.db.connection()), before);
        }
    }
}

TEST(Journal, WinnerEntryTellsWhoWonWhatAndFromWhere) {
    DrawRig r;
    int item = 0;
    prepare(r, item);
    Query entry(r.db.connection(),
                "select Body from Journal where Kind = 'winner' order by RecNo desc limit 1");
    entry.open();
    const QString body = entry.value(0).toString();
    // Each part is a quoted JSON value, so "1001" matches a whole value and not a longer number
    // that contains it.
    for (const char* part : {"\"1001\"", "\"name 1001\"", "\"main\"", "\"main奖品\"",
                             "\"department\":\"dept\"", "\"from\":\"pool\"", "\"couldWin\":3"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << part << " in " << body.toStdString();
}

TEST(Journal, ImportEntryNamesTheFileItsRowsAndItsHash) {
    DrawRig r;
    int item = 0;
    prepare(r, item);
    // kChanges[4] is the import, so this relies on its position in the array.
    kChanges[4].make(r, item);
    Query entry(r.db.connection(),
                "select Body from Journal where Kind = 'import' order by RecNo desc limit 1");
    entry.open();
    // The host's sha256sum hashes the same CSV independently of the program. section keeps the hex
    // digest that comes before the file name.
    const HostRun sum = runHost("sha256sum", {hostPath(r.db.dir() + "people.csv")});
    ASSERT_TRUE(sum.ok) << sum.errors.toStdString();
    const QString sha = QString::fromLatin1(sum.output).section(' ', 0, 0);
    // With the digest of the list it leaves: the rig's three people and the
    // file's two.
    const EmployeeDigest people = EmployeeDigest::read(r.db.connection());
    EXPECT_EQ(people.rows(), 5);
    // The whole Body is compared, so its keys must appear in exactly this order with no spaces.
    EXPECT_EQ(entry.value(0).toString(),
              QString("{\"employees\":\"%1\",\"file\":\"people.csv\",\"rows\":2,\"sha256\":\"%2\"}")
                  .arg(people.text(), sha));
}

// What the sqlcipher shell does to the file, and what verify must say.
struct Tampering {
    const char* what;
    const char* sql;
    const char* reason; // a part of the verdict
};

// Each SQL is run by the shell on a copy of an event with winners 1001 and 1002 and four entries.
// Its reason must appear in the verdict.
const Tampering kTamperings[] = {
    {"a winner edited into AwardList",
     "insert into AwardList (sNo, sName, sTime, sCompcode) values ('1003', 'name 1003', 1, 'A');",
     "不是日志记下的中奖者"},
    {"a winner deleted from AwardList", "delete from AwardList where sNo = '1002';",
     "不在 AwardList 中"},
    {"a winner's name changed", "update AwardList set sName = 'other' where sNo = '1001';",
     "（工号 1001 姓名 name 1001）与日志记下的不同：中奖者现在是 工号 1001 姓名 other"},
    {"a winner moved to another item", "update AwardList set sTime = 99 where sNo = '1001';",
     "（工号 1001 姓名 name 1001）与日志记下的不同：奖项现在是 99，日志记下的是"},
    {"a winner's company changed", "update AwardList set sCompcode = 'B' where sNo = '1001';",
     "与日志记下的不同：公司现在是“B”，日志记下的是“A”"},
    {"an entry changed", "update Journal set Body = replace(Body, '1002', '1003') where RecNo = 4;",
     "日志第 4 条"},
    {"an entry deleted from the middle", "delete from Journal where RecNo = 2;", "日志第 3 条"},
    {"the last entry deleted",
     "delete from Journal where RecNo = (select max(RecNo) from Journal);", "最后 1 条"},
    {"an entry's time changed",
     "update Journal set At = '2000-01-01T00:00:00.000+08:00' where RecNo = 2;", "日志第 2 条"},
};

// For each tampering, builds an event and checks that verify passes on the untouched copy. It then
// applies the SQL through sqlcipher and expects exit code 1 with the reason.
TEST(Journal, TamperingWithTheShellIsFound) {
    const QString bin = qEnvironmentVariable("TOMBOLIX_BIN_DIR");
    for (const Tampering& t : kTamperings) {
        SCOPED_TRACE(t.what);
        QString file;
        // keep outlives the rig's block, so the copied file is still there after the rig is gone.
        QTemporaryDir keep;
        {
            DrawRig r;
            int item = 0;
            prepare(r, item);
            // A second winner, so the copy holds two winners and, as the OK line checks, four
            // entries.
            r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
            // A name outside the Chinese code page, handed to the tool as typed.
            file = keep.filePath("活动 한국.dll");
            // The connection is closed before the file is copied.
            r.db.connection().close();
            ASSERT_TRUE(QFile::copy(r.db.file(), file));
        }
        // Runs verify on the copy, waits up to 60 seconds, and returns the exit code with standard
        // output decoded as UTF-8.
        const auto verdict = [&] {
            QProcess tool;
            tool.start(bin + "/tombolix-db", {"verify", file});
            EXPECT_TRUE(tool.waitForFinished(60000));
            return std::make_pair(tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()));
        };
        const auto [okCode, okText] = verdict();
        EXPECT_EQ(okCode, 0);
        // The black-list row the rig wrote past the program is entered
        // before the first winner, as found changed outside it.
        EXPECT_TRUE(okText.startsWith("OK 日志共 4 条，指纹 ")) << okText.toStdString();
        EXPECT_TRUE(okText.contains("外部修改：日志第 2 条")) << okText.toStdString();

        const HostRun shell = runHost("sqlcipher", {"-batch", hostPath(file)},
                                      QByteArray("PRAGMA key = 'TrueGate742';\n") + t.sql + "\n");
        ASSERT_TRUE(shell.ok) << shell.errors.toStdString();

        const auto [code, text] = verdict();
        // Exit code 1 is a failing verdict, where the untouched copy gave 0.
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(text.contains(QString::fromUtf8(t.reason))) << text.toStdString();
    }
}

// Drops Journal to make a file without one, opens it as the program does, and expects exactly
// three new dump lines.
TEST(Journal, FileFromBeforeTheJournalGainsItAndNothingElse) {
    TestDatabase db;
    db.addEmployee("1001", "王芳", "A", "dept");
    const int item = db.addItem("main", 5, 1);
    addWinner(db, "1001", "A", item, "王芳");
    // A file as the program made them before: five tables, no journal.
    db.connection().executeScript("drop table Journal; delete from sqlite_sequence where name = "
                                  "'Journal';");
    const QString before = wholeDatabase(db.connection());
    db.connection().close();

    Connection program;
    ASSERT_TRUE(ConnectDatabase(program));
    const QString after = wholeDatabase(program);
    QStringList gained;
    // Only lines absent from the earlier dump count. Lines that disappeared are not counted here.
    for (const QString& line : after.split('\n'))
        if (!before.split('\n').contains(line))
            gained << line;
    ASSERT_EQ(gained.size(), 3) << gained.join('\n').toStdString(); // schema, sequence, entry
    // Schema statements precede rows in the dump, so the new table's statement comes first among
    // the gained lines.
    EXPECT_TRUE(gained[0].startsWith("create table Journal", Qt::CaseInsensitive))
        << gained[0].toStdString();
    // A row whose first column, RecNo, is 1.
    EXPECT_TRUE(gained.filter("Journal:1|").size() == 1);
    EXPECT_TRUE(gained.filter("sqlite_sequence:Journal|1").size() == 1);
    // The single entry is kBegun. The winner added earlier gets no winner entry of its own.
    EXPECT_EQ(kinds(program), QStringList{journal::kind::kBegun});
    // The winners recorded before count as the journal's first entry says.
    EXPECT_TRUE(journal::verify(program).ok);
    program.close();

    // A second open changes nothing.
    ASSERT_TRUE(ConnectDatabase(program));
    // The dump is compared whole, so a second begun entry or any rewrite on reopening would fail
    // this check.
    EXPECT_EQ(wholeDatabase(program), after);
}

} // namespace
