// The employee list as the journal keeps it: its digest, what the program's
// own changes leave, what another tool's change makes verify say, and what
// the start and the next draw make of such a change.
#include "admin/EmployeeImport.h"
#include "admin/SystemSetup.h"
#include "store/DrawDatabase.h"
#include "store/EmployeeDigest.h"
#include "store/EventGlance.h"
#include "store/Journal.h"
#include "store/JournalCheck.h"
#include "store/JournalStartCheck.h"
#include "support/DrawRig.h"
#include "support/DrawRows.h"
#include "support/HostTools.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

using Row = std::array<const char*, 4>; // number, name, company, department

EmployeeDigest digestOf(const std::vector<Row>& rows) {
    EmployeeDigest digest;
    for (const Row& row : rows)
        digest.add(EmployeeDigest::ofRow(row[0], row[1], row[2], row[3]));
    return digest;
}

struct DigestCase {
    const char* what;
    std::vector<Row> a, b;
    bool same;
};

const DigestCase kDigestCases[] = {
    {"no rows", {}, {}, true},
    {"the same rows in another order",
     {{"1", "王芳", "A", "d"}, {"2", "李娜", "A", "d"}, {"3", "张伟", "B", "e"}},
     {{"3", "张伟", "B", "e"}, {"1", "王芳", "A", "d"}, {"2", "李娜", "A", "d"}},
     true},
    {"a row listed twice",
     {{"1", "王芳", "A", "d"}},
     {{"1", "王芳", "A", "d"}, {"1", "王芳", "A", "d"}},
     false},
    {"a character moved into the next value",
     {{"10", "01", "A", "d"}},
     {{"100", "1", "A", "d"}},
     false},
    {"a number and a name swapped", {{"1", "2", "A", "d"}}, {{"2", "1", "A", "d"}}, false},
    {"a trailing space", {{"1", "王芳", "A", "d"}}, {{"1", "王芳 ", "A", "d"}}, false},
};

TEST(EmployeeDigest, OrderFreeAndChangedByAnyValueOfAnyRow) {
    for (const DigestCase& c : kDigestCases) {
        SCOPED_TRACE(c.what);
        const EmployeeDigest a = digestOf(c.a);
        const EmployeeDigest b = digestOf(c.b);
        EXPECT_EQ(a == b, c.same);
        // Kept in the journal as text, and carried forward row by row.
        EXPECT_EQ(EmployeeDigest::fromText(b.text()), b);
        EmployeeDigest back = b;
        back.add(a);
        back.remove(b);
        EXPECT_EQ(back, a);
    }
    EXPECT_FALSE(EmployeeDigest::fromText("4:00ff"));
    EXPECT_FALSE(EmployeeDigest::fromText(QString()));
}

struct ToolRun {
    int code = -1;
    QString out;
};

ToolRun verify(const QString& file) {
    QProcess p;
    p.start(qEnvironmentVariable("TOMBOLIX_BIN_DIR") + "/tombolix-db", {"verify", file});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

void shell(const QString& file, const QString& sql) {
    const HostRun run = runHost("sqlcipher", {"-batch", hostPath(file)},
                                QByteArray("PRAGMA key = 'TrueGate742';\n") + sql.toUtf8() + "\n");
    ASSERT_TRUE(run.ok) << run.errors.toStdString();
}

// Four people of company A entered as an import enters them, an item, and
// 1001 and 1002 drawn: entry 2 holds the list's digest.
int drawnEvent(DrawRig& r) {
    r.addPeople({"1001", "1002", "1003", "1004"});
    r.journalPeople();
    const int item = r.db.addItem("main", 5, 1);
    r.refresh();
    r.engine.LoadCurrentItem();
    r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
    r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
    return item;
}

const char kNotCovered[] = "员工资料（EmpNo 表）不在这次核对之内";

struct Tampering {
    const char* what;
    const char* sql;
    int code;
    const char* says;
    const char* alsoSays = nullptr;
};

const Tampering kTamperings[] = {
    {"nothing", "", 0, "OK 日志共 5 条"},
    {"the rows stored again in the opposite order",
     "create temp table kept as select EmpCode, EmpName, CompCode, DartNo from EmpNo order by "
     "RecNo desc; delete from EmpNo; insert into EmpNo (EmpCode, EmpName, CompCode, DartNo) "
     "select * from temp.kept;",
     0, "OK 日志共 5 条"},
    {"a row renamed", "update EmpNo set EmpName = 'other' where EmpCode = '1003';", 1,
     "校验未通过：员工资料（EmpNo 表）与日志第 2 条最后记下的不同（都是 4 行，但内容不同）：员工资"
     "料在程序之外被改动过，抽奖所用的员工名单已经无法证明"},
    {"a row deleted", "delete from EmpNo where EmpCode = '1004';", 1,
     "（日志记下 4 行，现在是 3 行）"},
    {"a row added",
     "insert into EmpNo (EmpCode, EmpName, CompCode, DartNo) values ('1005', 'x', 'A', 'dept');", 1,
     "（日志记下 4 行，现在是 5 行）"},
    {"a winner's department changed", "update EmpNo set DartNo = 'other' where EmpCode = '1001';",
     1, "抽奖所用的员工名单已经无法证明"},
    // Every table that differs is named, each list on its own line.
    {"a row renamed and a black-list row added",
     "update EmpNo set EmpName = 'other' where EmpCode = '1003'; insert into AwardBlank (sNo, "
     "sName, sCompCode) values ('1004', 'name 1004', 'A');",
     1, "员工资料（EmpNo 表）与日志第 2 条最后记下的不同",
     "\n黑名单与日志最后记下的不同：黑名单增加 工号 1004 公司 A"},
};

TEST(JournalEmployees, AnEmployeeListChangedWithTheShellFailsVerifyWhateverTheRowOrder) {
    for (const Tampering& t : kTamperings) {
        SCOPED_TRACE(t.what);
        DrawRig r;
        drawnEvent(r);
        r.db.connection().close();
        if (*t.sql)
            shell(r.db.file(), t.sql);
        const ToolRun verdict = verify(r.db.file());
        EXPECT_EQ(verdict.code, t.code);
        EXPECT_TRUE(verdict.out.contains(QString::fromUtf8(t.says))) << verdict.out.toStdString();
        if (t.alsoSays) {
            EXPECT_TRUE(verdict.out.contains(QString::fromUtf8(t.alsoSays)))
                << verdict.out.toStdString();
        }
        EXPECT_FALSE(verdict.out.contains(kNotCovered)) << verdict.out.toStdString();
    }
}

class NoView : public ImportView {
public:
    void setProgressText(const QString&) override {}
    void setProgressValue(int) override {}
    void setShareText(const QString&) override {}
    void setOkEnabled(bool) override {}
    void reloadEmployees(int) override {}
};

class NoEvents : public EventPump {
public:
    void processEvents() override {}
    void sleep(int) override {}
};

// A change of the list made in the program, through the settings dialog's
// own objects.
struct ProgramChange {
    const char* what;
    QString kind; // of the entry it leaves last
    std::function<void(DrawRig&, SystemSetup&)> make;
};

const ProgramChange kProgramChanges[] = {
    {"an import", journal::kind::kImport,
     [](DrawRig& r, SystemSetup&) {
         const QString path = r.db.dir() + QStringLiteral("people.csv");
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("总部,生产部,王芳,2001\n总部,品质部,李娜,2002\n");
         file.close();
         NoView view;
         NoEvents events;
         SteadyImportClock clock;
         EmployeeImport(r.db.connection(), events, view, clock).run(path);
     }},
    {"the list cleared", journal::kind::kEmployeesCleared,
     [](DrawRig& r, SystemSetup& setup) {
         r.boxes->answerNext(MessageBox::Answer::Ok);
         ASSERT_TRUE(setup.ActClearExecute());
     }},
    {"a name edited in the grid", journal::kind::kEmployee,
     [](DrawRig&, SystemSetup& setup) {
         ASSERT_TRUE(setup.ADOQuery1.locate("EmpCode", {"1003"}));
         setup.ADOQuery1.edit();
         setup.ADOQuery1.setField("EmpName", "王芳");
         setup.ADOQuery1.post();
     }},
    {"a row appended in the grid", journal::kind::kEmployee,
     [](DrawRig&, SystemSetup& setup) {
         setup.ADOQuery1.append();
         setup.ADOQuery1.setField("EmpCode", "2001");
         setup.ADOQuery1.setField("EmpName", "李娜");
         setup.ADOQuery1.setField("CompCode", "A");
         setup.ADOQuery1.post();
     }},
    {"a row deleted in the grid", journal::kind::kEmployee,
     [](DrawRig&, SystemSetup& setup) {
         ASSERT_TRUE(setup.ADOQuery1.locate("EmpCode", {"1004"}));
         setup.ADOQuery1.remove();
     }},
};

QString lastKind(Connection& c) {
    Query last(c, "select Kind from Journal order by RecNo desc limit 1");
    last.open();
    return last.value(0).toString();
}

// The program's changes keep verify passing, and each leaves the digest of
// the list it leaves: a row added afterwards behind its back is found. A
// journal an older program kept gains the digest with an import or a
// clearing; an edit of one row carries forward only a digest it has.
TEST(JournalEmployees, TheProgramsOwnChangesKeepVerifyPassing) {
    for (const ProgramChange& c : kProgramChanges) {
        for (const bool recordedBefore : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (recordedBefore ? "" : ", no digest before"));
            DrawRig r;
            r.addPeople({"1001", "1002", "1003", "1004"});
            if (recordedBefore)
                r.journalPeople();
            const int item = r.db.addItem("main", 5, 1);
            r.refresh();
            r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
            SystemSetup setup(r.db.connection(), r.settings);
            setup.openData();

            c.make(r, setup);

            EXPECT_EQ(lastKind(r.db.connection()), c.kind);
            journal::Verdict v = journal::verify(r.db.connection());
            ASSERT_TRUE(v.ok) << journal::verdictText(v).toStdString();
            const bool covered = recordedBefore || c.kind != journal::kind::kEmployee;
            EXPECT_EQ(v.employeesNotCovered.isEmpty(), covered)
                << journal::verdictText(v).toStdString();
            r.db.addEmployee("9999", "x", "A", "dept");
            v = journal::verify(r.db.connection());
            EXPECT_EQ(v.ok, !covered) << journal::verdictText(v).toStdString();
        }
    }
}

// An edit in the grid after another program changed the list carries that
// change forward: the list stays unlike the journal's digest.
TEST(JournalEmployees, AnEditAfterAnOutsideChangeDoesNotHideIt) {
    DrawRig r;
    drawnEvent(r);
    r.db.addEmployee("9999", "x", "A", "dept");
    SystemSetup setup(r.db.connection(), r.settings);
    setup.openData();
    ASSERT_TRUE(setup.ADOQuery1.locate("EmpCode", {"1003"}));
    setup.ADOQuery1.remove();
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_FALSE(v.ok);
    EXPECT_TRUE(v.reason.contains("（日志记下 3 行，现在是 4 行）")) << v.reason.toStdString();
}

QJsonObject lastFound(Connection& c, int& count) {
    count = scalar(c, "select count(*) from Journal where Kind = 'employeesFound'");
    Query last(c, "select Body from Journal where Kind = 'employeesFound' order by RecNo desc "
                  "limit 1");
    last.open();
    return last.isEmpty() ? QJsonObject()
                          : QJsonDocument::fromJson(last.value(0).toString().toUtf8()).object();
}

// Another program changes the list while the program runs: the next draw
// enters the list as it finds it and draws from that list, not from the one
// it read before; the draws after it find it as entered.
TEST(JournalEmployees, ADrawAfterAnOutsideChangeDrawsFromTheListItEnters) {
    DrawRig r;
    r.addPeople({"1001", "1002"});
    r.journalPeople();
    const int item = r.db.addItem("main", 5, 1);
    r.refresh();
    r.engine.LoadCurrentItem();
    r.drawOnce();
    int found = 0;
    lastFound(r.db.connection(), found);
    EXPECT_EQ(found, 0);
    {
        Connection other;
        other.openLike(r.db.connection());
        other.executeScript("delete from EmpNo; insert into EmpNo (EmpCode, EmpName, CompCode, "
                            "DartNo) values ('2001', 'x', 'A', 'd'), ('2002', 'y', 'A', 'd'), "
                            "('2003', 'z', 'A', 'd');");
    }
    r.drawOnce();
    r.drawOnce();

    const QStringList winners = winnersOf(r.db, item);
    ASSERT_EQ(winners.size(), 3) << r.messages().join('\n').toStdString();
    EXPECT_EQ(winners.filter("200").size(), 2) << winners.join(' ').toStdString();
    const QJsonObject entry = lastFound(r.db.connection(), found);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(entry.value("outside").toBool());
    EXPECT_EQ(entry.value("employees").toString(), EmployeeDigest::read(r.db.connection()).text());
    // The console names it among the journal's last entries.
    EXPECT_EQ(glance::journalTail(r.db.connection(), 3).back().text, "外部修改员工资料");
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
    EXPECT_TRUE(journal::verdictText(v).contains(
        "：在程序之外修改了员工资料（日志先前记下 2 行，抽奖前是 3 行）"))
        << journal::verdictText(v).toStdString();
}

// A list the journal holds no digest of, and why.
struct Uncovered {
    const char* what;
    std::function<void(DrawRig&)> make;
    const char* says;
};

const Uncovered kUncovered[] = {
    {"a journal an older program kept", [](DrawRig&) {}, "：日志由较早版本的程序开始"},
    // Its first rows stored, and the program cut off before its end.
    {"an import cut short",
     [](DrawRig& r) {
         r.journalPeople();
         journal::appendImportBegun(r.db.connection(), "people.csv", QString());
         r.addPeople({"2001"});
     },
     "开始的导入没有完成（程序在导入时被中断）"},
};

// Such a list verifies as before, with a line saying that it is not
// covered; the first draw enters the list it draws from, not as a change
// made outside the program, and from then on a change of it is found.
TEST(JournalEmployees, AListWithoutADigestIsCoveredFromTheNextDraw) {
    for (const Uncovered& c : kUncovered) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"1001", "1002"});
        r.db.addItem("main", 5, 1);
        journal::noteExternalChanges(r.db.connection()); // the item
        c.make(r);
        r.refresh();
        r.engine.LoadCurrentItem();
        journal::Verdict v = journal::verify(r.db.connection());
        EXPECT_TRUE(v.ok);
        EXPECT_TRUE(v.employeesNotCovered.startsWith(kNotCovered) &&
                    v.employeesNotCovered.contains(QString::fromUtf8(c.says)))
            << journal::verdictText(v).toStdString();

        r.drawOnce();
        int found = 0;
        EXPECT_FALSE(lastFound(r.db.connection(), found).value("outside").toBool());
        EXPECT_EQ(found, 1);
        v = journal::verify(r.db.connection());
        EXPECT_TRUE(v.ok && v.employeesNotCovered.isEmpty() &&
                    v.externalChanges.filter("员工").isEmpty())
            << journal::verdictText(v).toStdString();
        r.db.connection().execute("update EmpNo set EmpName = 'other' where EmpCode = '1002'");
        EXPECT_FALSE(journal::verify(r.db.connection()).ok);
    }
}

// The list edited with the shell while the program was closed: every start
// says so until a draw, after 是, enters the list it draws from; the start
// after that passes, and verify names the change for good.
TEST(JournalEmployees, EveryStartNamesAnEditedListUntilADrawEntersIt) {
    DrawRig r;
    const int item = drawnEvent(r);
    r.db.connection().close();
    shell(r.db.file(), "update EmpNo set EmpName = 'other' where EmpCode = '1003';");
    const auto start = [&](bool expectQuestion) {
        r.boxes->clear();
        r.boxes->answerNext(MessageBox::Answer::Yes);
        Connection program;
        ASSERT_TRUE(ConnectDatabase(program));
        const journal::StartCheck checked = journal::checkAtStart(program);
        EXPECT_TRUE(checked.goOn);
        const QStringList asked = r.messages().filter("启动时核查了事件日志");
        ASSERT_EQ(asked.size(), expectQuestion ? 1 : 0) << r.messages().join('\n').toStdString();
        if (expectQuestion) {
            EXPECT_TRUE(asked[0].contains("员工资料（EmpNo 表）与日志第 2 条最后记下的不同"))
                << asked[0].toStdString();
        } else {
            EXPECT_TRUE(checked.line.startsWith("启动时核查：OK")) << checked.line.toStdString();
        }
    };
    start(true);
    start(true);

    r.db.connection().reopen();
    r.refresh();
    r.engine.LoadCurrentItem();
    r.drawOnce();
    EXPECT_EQ(winnersOf(r.db, item).size(), 3);
    r.db.connection().close();
    start(false);

    const ToolRun verdict = verify(r.db.file());
    EXPECT_EQ(verdict.code, 0);
    EXPECT_TRUE(
        verdict.out.contains("：在程序之外修改了员工资料，之后的抽奖用的是修改后的员工资料"))
        << verdict.out.toStdString();
}

} // namespace
