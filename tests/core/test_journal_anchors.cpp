// What an auditor does with an event's file: checks it where it may not be
// written, holds it against a fingerprint noted earlier, and tampers with it
// through the stock sqlcipher shell with the program's key.
#include "admin/SystemSetup.h"
#include "platform/ProgramDir.h"
#include "store/AwardRange.h"
#include "store/DrawDatabase.h"
#include "store/Journal.h"
#include "store/JournalAnchor.h"
#include "store/JournalCheck.h"
#include "store/JournalStartCheck.h"
#include "store/JournalWitness.h"
#include "support/DrawRig.h"
#include "support/HostTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

ToolRun tool(const QStringList& arguments, const QString& program = {},
             const QByteArray& input = {}) {
    QProcess p;
    const QString self = qEnvironmentVariable("TOMBOLIX_BIN_DIR") + "/tombolix-db";
    if (program.isEmpty())
        p.start(self, arguments);
    else
        p.start(program, QStringList(arguments).replaceInStrings("@tool", self));
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Two people of company A and an item "main" of five places, one a draw,
// made the current item.
int twoPeopleOneItem(DrawRig& r) {
    r.addPeople({"1001", "1002"});
    const int item = r.db.addItem("main", 5, 1);
    r.refresh();
    r.engine.LoadCurrentItem();
    return item;
}

QString sha256(const QString& file) {
    return journal::fileSha256(file);
}

QStringList listing(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void writeTitle(const QString& dir, const char* title) {
    QFile config(dir + "/config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QByteArray("[config]\r\nATltle=") + title + "\r\n");
}

// An event with three winners drawn, its file closed and copied to `file`;
// under a witness passphrase when one is given. Returns the fingerprint
// shown after the last winner.
QString drawnEvent(const QString& file, const char* witness = nullptr) {
    DrawRig r;
    r.addPeople({"1001", "1002", "1003", "1004"});
    const int item = r.db.addItem("main", 5, 1);
    writeTitle(r.db.dir(), "Gala 2026");
    r.settings.ATltle = "Gala 2026"; // as the program reads config.ini
    if (witness)
        journal::beginWitness(r.db.connection(), QString::fromUtf8(witness));
    r.refresh();
    r.engine.LoadCurrentItem();
    r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
    r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
    r.engine.RecordWinner("1003", "name 1003", QString::number(item), "A");
    const QString noted = journal::currentFingerprint(r.db.connection()).fingerprint;
    r.db.connection().close();
    EXPECT_TRUE(QFile::copy(r.db.file(), file));
    return noted;
}

void shell(const QString& file, const QString& sql) {
    const HostRun run = runHost("sqlcipher", {"-batch", hostPath(file)},
                                QByteArray("PRAGMA key = 'TrueGate742';\n") + sql.toUtf8() + "\n");
    ASSERT_TRUE(run.ok) << run.errors.toStdString();
}

// Someone with the key and the chain's recipe: AwardList and the winner
// entries changed, every hash from there on made anew.
void rebuildChain(const QString& file) {
    Connection c;
    c.openFile(file, drawdb::kPassword, false);
    c.execute("update AwardList set sNo = '1004', sName = 'name 1004' where sNo = '1002'");
    c.execute("update Journal set Body = replace(replace(Body, '\"1002\"', '\"1004\"'), 'name "
              "1002', 'name 1004')");
    Query entries(c, "select RecNo, At, Kind, Body from Journal order by RecNo");
    QString previous = journal::firstPreviousHash();
    for (entries.open(); !entries.eof(); entries.next()) {
        const qint64 recNo = entries.value(0).toLongLong();
        const QString hash =
            journal::entryHash(recNo, entries.value(1).toString(), entries.value(2).toString(),
                               entries.value(3).toString(), previous);
        c.execute("update Journal set PrevHash = ?, Hash = ? where RecNo = ?",
                  {previous, hash, recNo});
        previous = hash;
    }
}

// The same forger, who also saw the witness entry and its marks: both taken
// out, the entries after it renumbered, and the chain made anew.
void stripWitnessAndRebuild(const QString& file) {
    {
        Connection c;
        c.openFile(file, drawdb::kPassword, false);
        c.executeScript("drop table JournalWitness; "
                        "create temp table kept as select * from Journal where Kind <> 'witness' "
                        "order by RecNo; delete from Journal; "
                        "update sqlite_sequence set seq = 0 where name = 'Journal'; "
                        "insert into Journal (At, Kind, Body, PrevHash, Hash) "
                        "select At, Kind, Body, PrevHash, Hash from temp.kept order by rowid; "
                        "update sqlite_sequence set seq = (select max(RecNo) from Journal) "
                        "where name = 'Journal';");
    }
    rebuildChain(file);
}

const char kCutLast[] = "delete from AwardList where sNo = '1003'; "
                        "delete from Journal where RecNo = (select max(RecNo) from Journal);";

// What was done to the file, and what verify says without and with the
// fingerprint noted after the last winner; for an event drawn under a
// witness passphrase, also what it says with that passphrase.
struct Tampering {
    const char* what;
    std::function<void(const QString& file)> make;
    int plainCode;
    const char* plainSays;
    int expectCode;
    const char* expectSays;
    const char* witness = nullptr;
    int witnessCode = 0;
    const char* witnessSays = nullptr;
};

const char kWitness[] = "年会 见证 2026";

const Tampering kTamperings[] = {
    {"nothing", [](const QString&) {}, 0, "OK 日志共 5 条", 0, "是日志第 5 条记录"},
    {"the last winner cut, the sequence left", [](const QString& f) { shell(f, kCutLast); }, 1,
     "最后 1 条记录被删除", 1, "最后 1 条记录被删除"},
    // The file alone cannot tell a clean cut at its end nor a chain made
    // anew: the fingerprint noted outside it can.
    {"the last winner cut, the sequence fixed",
     [](const QString& f) {
         shell(f, QString(kCutLast) + "update sqlite_sequence set seq = seq - 1 where name = "
                                      "'Journal';");
     },
     0, "OK 日志共 4 条", 1, "日志中没有指纹为"},
    {"the chain rebuilt by a script", rebuildChain, 0, "OK 日志共 5 条", 1, "日志中没有指纹为"},
    // The first winner's entry carries the title config.ini gave then.
    {"the title changed in config.ini",
     [](const QString& f) { writeTitle(QFileInfo(f).absolutePath(), "Other"); }, 1,
     "config.ini 中的标题“Other”与日志记下的标题“Gala 2026”不同", 1, "日志记下的标题“Gala 2026”"},
    // Lists changed after the last entry are named, each on its own line.
    {"a white-list row added after the draws",
     [](const QString& f) {
         shell(f, "insert into Award (sNo, sName, sTime, Checked, sCompCode) values ('1004', "
                  "'name 1004', 1, 0, 'A');");
     },
     0, "\n白名单与日志最后记下的不同：白名单增加 工号 1004 公司 A（奖项 1）", 0,
     "\n白名单与日志最后记下的不同"},
    {"a black-list row added after the draws",
     [](const QString& f) {
         shell(f, "insert into AwardBlank (sNo, sName, sCompCode) values ('1004', 'name 1004', "
                  "'A');");
     },
     0, "\n黑名单与日志最后记下的不同：黑名单增加 工号 1004 公司 A", 0,
     "\n黑名单与日志最后记下的不同"},
    {"the journal dropped", [](const QString& f) { shell(f, "drop table Journal;"); }, 1,
     "此文件没有事件日志", 1, "此文件没有事件日志"},
    {"an item renamed after the draws",
     [](const QString& f) {
         shell(f, "update AwardItem set ItemName = '特等奖', Awards = '现金 50000 元';");
     },
     1, "AwardItem 第 1 行的奖项名称是“特等奖”，日志记下的是“main”", 1, "AwardItem 第 1 行"},
    {"nothing, under a witness passphrase", [](const QString&) {}, 0, "没有给出见证口令", 0,
     "是日志第 6 条记录", kWitness, 0, "见证口令核对通过：第 2 至 6 条"},
    // The marks are what the forger cannot make without the passphrase.
    {"the chain rebuilt by a script, under a witness passphrase", rebuildChain, 0,
     "没有给出见证口令", 1, "日志中没有指纹为", kWitness, 1, "见证签名不符"},
    {"the witness taken out and the chain rebuilt", stripWitnessAndRebuild, 0, "OK 日志共 5 条", 1,
     "日志中没有指纹为", kWitness, 1, "此日志没有见证记录"},
};

TEST(JournalAnchors, TamperingsAndTheVerdictsWithAndWithoutTheNotedFingerprint) {
    for (const Tampering& t : kTamperings) {
        SCOPED_TRACE(t.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("event.dll");
        const QString noted = drawnEvent(file, t.witness);
        t.make(file);
        const ToolRun plain = tool({"verify", file});
        EXPECT_EQ(plain.code, t.plainCode);
        EXPECT_TRUE(plain.out.contains(QString::fromUtf8(t.plainSays))) << plain.out.toStdString();
        const ToolRun anchored = tool({"verify", file, "--expect", noted});
        EXPECT_EQ(anchored.code, t.expectCode);
        EXPECT_TRUE(anchored.out.contains(QString::fromUtf8(t.expectSays)))
            << anchored.out.toStdString();
        if (!t.witness)
            continue;
        const ToolRun witnessed =
            tool({"verify", file, "--witness", "-"}, {}, QByteArray(t.witness) + "\r\n");
        EXPECT_EQ(witnessed.code, t.witnessCode);
        EXPECT_TRUE(witnessed.out.contains(QString::fromUtf8(t.witnessSays)))
            << witnessed.out.toStdString();
    }
}

QStringList notedLines() {
    QFile noted(journal::fingerprintsFile());
    EXPECT_TRUE(noted.open(QIODevice::ReadOnly));
    return QString::fromUtf8(noted.readAll()).trimmed().split('\n');
}

// What was done to the file after two fingerprints were shown, and which of
// them the start must name as the first one missing (0: none, 1 or 2).
struct StartCase {
    const char* what;
    std::function<void(const QString& file)> make;
    int firstMissing;
};

const StartCase kStartCases[] = {
    {"nothing", [](const QString&) {}, 0},
    {"the last winner cut, the sequence fixed",
     [](const QString& f) {
         shell(f, "delete from AwardList where sNo = '1002'; delete from Journal where RecNo = "
                  "(select max(RecNo) from Journal); update sqlite_sequence set seq = seq - 1 "
                  "where name = 'Journal';");
     },
     2},
    // The entries before the one rewritten hash as they did.
    {"the chain rebuilt by a script", rebuildChain, 2},
    {"the journal dropped and begun anew",
     [](const QString& f) {
         shell(f, "drop table Journal; delete from sqlite_sequence where name = 'Journal';");
     },
     1},
};

// The start holds every fingerprint noted against the journal, every time: a
// fingerprint noted after the start's warning (the screen shows one at
// once) does not launder the record, and the file marks the break.
TEST(JournalAnchors, EveryStartNamesTheFirstNotedFingerprintTheJournalLost) {
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        const int item = twoPeopleOneItem(r);
        std::vector<journal::Fingerprint> shown;
        r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
        shown.push_back(journal::showFingerprint(r.db.connection()));
        r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
        shown.push_back(journal::showFingerprint(r.db.connection()));
        journal::showFingerprint(r.db.connection()); // shown again: noted once
        QStringList lines = notedLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].contains(QRegularExpression(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d .*第 %1 条　指纹 %2$")
                .arg(shown[1].entries)
                .arg(shown[1].fingerprint))))
            << lines[1].toStdString();

        r.db.connection().close();
        c.make(r.db.file());
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            r.boxes->clear();
            r.boxes->answerNext(MessageBox::Answer::Yes); // a journal begun anew
            Connection program;
            ASSERT_TRUE(ConnectDatabase(program));
            const QStringList told = r.messages().filter("已经没有");
            if (c.firstMissing == 0) {
                EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            } else {
                ASSERT_EQ(told.size(), 1) << r.messages().join('\n').toStdString();
                EXPECT_TRUE(told[0].contains(QStringLiteral("指纹 %1（第 %2 条记录")
                                                 .arg(shown[c.firstMissing - 1].fingerprint)
                                                 .arg(shown[c.firstMissing - 1].entries)))
                    << told[0].toStdString();
            }
            // What the draw screen does once the file is open.
            const journal::Fingerprint now = journal::showFingerprint(program);
            lines = notedLines();
            EXPECT_TRUE(lines.last().endsWith("指纹 " + now.fingerprint))
                << lines.last().toStdString();
            if (start == 1) // an entry more: the next start notes a fingerprint anew
                journal::noteTitle(program, QStringLiteral("年会"));
        }
        // The break is marked once, right after the last fingerprint of the
        // journal as it was.
        const QStringList breaks = lines.filter("日志在此中断");
        EXPECT_EQ(lines.size(), c.firstMissing == 0 ? 3 : 5) << lines.join('\n').toStdString();
        if (c.firstMissing == 0) {
            EXPECT_TRUE(breaks.isEmpty());
            continue;
        }
        ASSERT_EQ(breaks.size(), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.indexOf(breaks[0]), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(breaks[0].contains(shown[1].fingerprint)) << breaks[0].toStdString();
    }
}

// The fingerprints file says the journal was witnessed: a start over a
// journal stripped of its witness says the earlier marks are gone before it
// asks for a passphrase to be set anew, and says so again at the next start.
TEST(JournalAnchors, AWitnessIsNotSetAnewOverStrippedMarksUnsaid) {
    journal::forgetWitnessKeys();
    DrawRig r;
    r.addPeople({"1001", "1002", "1003", "1004"});
    const int item = r.db.addItem("main", 5, 1);
    journal::beginWitness(r.db.connection(), QString::fromUtf8(kWitness));
    r.refresh();
    r.engine.LoadCurrentItem();
    r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
    r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
    const journal::Fingerprint shown = journal::showFingerprint(r.db.connection());
    const qint64 witnessAt = journal::witnessEntry(r.db.connection());
    EXPECT_TRUE(notedLines().last().endsWith(QStringLiteral("见证自第 %1 条").arg(witnessAt)))
        << notedLines().last().toStdString();
    r.db.connection().close();
    stripWitnessAndRebuild(r.db.file());
    journal::forgetWitnessKeys();
    {
        QFile config(r.db.dir() + "config.ini");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[config]\r\nWitnessKey=1\r\n");
    }
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        r.boxes->clear();
        r.boxes->typeNext(QString::fromUtf8(kWitness));
        r.boxes->typeNext(QString::fromUtf8(kWitness));
        Connection program;
        ASSERT_TRUE(ConnectDatabase(program)) << r.messages().join('\n').toStdString();
        const QStringList told = r.messages();
        ASSERT_GE(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("自第 %1 条记录起带有见证签名").arg(witnessAt)))
            << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(start == 1 ? QStringLiteral("现在的日志没有见证记录")
                                                : QStringLiteral("的见证记录在第")))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(shown.fingerprint));
        EXPECT_EQ(told.filter("请设定见证口令").size(), start == 1 ? 1 : 0)
            << told.join('\n').toStdString();
        journal::showFingerprint(program);
    }
}

// The last fingerprint is read from the file's end, in pieces: the same one
// the whole file gives, wherever its line falls among them.
TEST(JournalAnchors, TheLastNotedFingerprintIsTheWholeFilesLast) {
    const auto line = [](int n) {
        return QStringLiteral("2026-01-20 19:42:05 +08:00　第 %1 条　指纹 %2\n")
            .arg(n)
            .arg(n, 16, 16, QLatin1Char('0'));
    };
    QString many;
    for (int n = 1; n <= 300; ++n)
        many += line(n);
    const QString longWords = QString(3000, QChar(0x65E5)) + "\n"; // 9000 bytes, no fingerprint
    const QString cases[] = {
        line(1),
        line(1).chopped(1),
        many,
        many + "\r\n\n",
        many + "2026-01-20 19:43:00 +08:00　日志在此中断：……\n",
        many + longWords + longWords,
        line(7) + longWords,
        longWords,
        QString(),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("noted.txt");
    for (const QString& text : cases) {
        SCOPED_TRACE(text.size());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        const journal::NotedFile whole = journal::readNotedFile(path);
        const journal::Fingerprint last = journal::lastNotedFingerprint(path);
        EXPECT_EQ(last.fingerprint, whole.fingerprints.empty()
                                        ? QString()
                                        : whole.fingerprints.back().fingerprint.fingerprint);
        EXPECT_EQ(last.entries,
                  whole.fingerprints.empty() ? 0 : whole.fingerprints.back().fingerprint.entries);
        EXPECT_EQ(last.at, whole.fingerprints.empty() ? QString()
                                                      : whole.fingerprints.back().fingerprint.at);
    }
}

// What the shell did to an event with two winners, and what the program's
// check at its start makes of it: whether it asks, and what it names.
struct StartCheckCase {
    const char* what;
    const char* sql;
    const char* says; // in the question; null when the start does not ask
};

const StartCheckCase kStartCheckCases[] = {
    {"nothing", "", nullptr},
    {"a winner renamed", "update AwardList set sName = 'other' where sNo = '1002';",
     "与日志记下的不同：中奖者现在是 工号 1002 姓名 other"},
    {"a winner added",
     "insert into AwardList (sNo, sName, sTime, sCompcode) values ('1003', 'x', 1, 'A');",
     "不是日志记下的中奖者"},
    {"a journal entry edited",
     "update Journal set Body = replace(Body, 'name 1001', 'name 1003') where Kind = 'winner';",
     "内容与它的散列不符"},
    // Entered as the next winner would enter it, and named as such.
    {"a prize item renamed", "update AwardItem set ItemName = '特等奖';", nullptr},
};

TEST(JournalAnchors, TheStartChecksTheWholeRecordAndADrawGoesOnOnlyAfterYes) {
    for (const StartCheckCase& c : kStartCheckCases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? " 是" : " 否"));
            DrawRig r;
            r.addPeople({"1001", "1002", "1003"});
            const int item = r.db.addItem("main", 5, 1);
            r.refresh();
            r.engine.LoadCurrentItem();
            r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
            r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
            r.db.connection().close();
            if (*c.sql)
                shell(r.db.file(), c.sql);
            Connection program;
            ASSERT_TRUE(ConnectDatabase(program));
            r.boxes->clear();
            r.boxes->answerNext(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
            const journal::StartCheck checked = journal::checkAtStart(program);
            const bool goesOn = checked.goOn;
            const QStringList asked = r.messages().filter("启动时核查了事件日志");
            Query wentOn(program, "select count(*) from Journal where Kind = 'startCheck'");
            wentOn.open();
            if (!c.says) {
                EXPECT_TRUE(goesOn);
                EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
                EXPECT_EQ(wentOn.scalarInteger(), 0);
                EXPECT_TRUE(checked.line.startsWith("启动时核查：OK"))
                    << checked.line.toStdString();
                EXPECT_EQ(checked.line.contains("在程序之外被修改"),
                          QString(c.sql).contains("AwardItem"));
                const journal::Verdict v = journal::verify(program);
                EXPECT_EQ(v.externalChanges.size(), QString(c.sql).contains("AwardItem") ? 2 : 1);
                continue;
            }
            EXPECT_EQ(goesOn, yes);
            ASSERT_EQ(asked.size(), 1) << r.messages().join('\n').toStdString();
            EXPECT_TRUE(asked[0].contains(QString::fromUtf8(c.says))) << asked[0].toStdString();
            EXPECT_EQ(wentOn.scalarInteger(), yes ? 1 : 0);
            EXPECT_TRUE(checked.line.contains(yes ? "已选择继续抽奖" : "校验未通过"))
                << checked.line.toStdString();
        }
    }
}

// The journal the start cannot read, or cannot add to when the operator goes
// on: the check fails and says why in Chinese, and no draw follows a 是 that
// was not recorded; nothing escapes the check.
struct UnreadableCase {
    const char* what;
    const char* sql;
    const char* says; // in the question
};

const UnreadableCase kUnreadableCases[] = {
    {"the journal made anew without its hashes",
     "alter table Journal rename to Old;"
     "create table Journal (RecNo integer primary key, At text, Kind text, Body text, PrevHash "
     "text);"
     "insert into Journal select RecNo, At, Kind, Body, PrevHash from Old; drop table Old;",
     "校验未通过：无法读取事件日志"},
    {"the journal refusing entries after a winner renamed",
     "update AwardList set sName = 'other' where sNo = '1002';"
     "create trigger refuse before insert on Journal begin select raise(abort, 'refused'); end;",
     "与日志记下的不同"},
};

TEST(JournalAnchors, AStartCheckThatCannotReadOrRecordTheJournalFailsWithoutThrowing) {
    for (const UnreadableCase& c : kUnreadableCases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? " 是" : " 否"));
            DrawRig r;
            const int item = twoPeopleOneItem(r);
            r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
            r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
            r.db.connection().close();
            shell(r.db.file(), c.sql);
            Connection program;
            ASSERT_TRUE(ConnectDatabase(program));
            r.boxes->clear();
            r.boxes->answerNext(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
            journal::StartCheck checked;
            EXPECT_NO_THROW(checked = journal::checkAtStart(program));
            EXPECT_FALSE(checked.goOn);
            const QStringList asked = r.messages().filter("启动时核查了事件日志");
            ASSERT_EQ(asked.size(), 1) << r.messages().join('\n').toStdString();
            EXPECT_TRUE(asked[0].contains(QString::fromUtf8(c.says))) << asked[0].toStdString();
            EXPECT_TRUE(checked.line.contains("校验未通过")) << checked.line.toStdString();
            // After 是, the operator reads that the journal could not record it.
            const QStringList unrecorded = r.messages().filter("日志没能记下");
            EXPECT_EQ(unrecorded.size(), yes ? 1 : 0) << r.messages().join('\n').toStdString();
        }
    }
}

TEST(JournalAnchors, NoJournalBegunOverWinnersWithoutTheOperatorsYes) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "是" : "否");
        DrawRig r;
        const int item = twoPeopleOneItem(r);
        r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
        r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
        r.db.connection().close();
        r.boxes->clear();
        shell(r.db.file(),
              "drop table Journal; delete from sqlite_sequence where name = 'Journal'; "
              "update AwardList set sName = 'other' where sNo = '1002';");
        const QString before = sha256(r.db.file());

        r.boxes->answerNext(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        Connection program;
        EXPECT_EQ(ConnectDatabase(program), yes);
        ASSERT_FALSE(r.messages().isEmpty());
        EXPECT_TRUE(r.messages()[0].contains("已有 2 名中奖者"));
        EXPECT_TRUE(r.messages()[0].contains("它没有事件日志"));
        program.close();
        if (!yes) {
            EXPECT_EQ(sha256(r.db.file()), before);
            continue;
        }
        const ToolRun verdict = tool({"verify", r.db.file()});
        EXPECT_EQ(verdict.code, 0);
        EXPECT_TRUE(verdict.out.contains("日志开始时已有 2 名中奖者")) << verdict.out.toStdString();
    }
}

// A winner's origin held against the lists and the item's range the journal
// has in force when the winner is entered.
struct ListCase {
    const char* what;
    const char* shellFirst; // run with the shell before the winner, or null
    bool fromWhiteList;
    bool ok;
    const char* says;
    const char* rangeCompany; // the item's range set in the program first, or null
};

const ListCase kListCases[] = {
    {"a white-list row the shell inserted",
     "insert into Award (sNo, sName, sTime, Checked, "
     "sCompCode) values ('1002', 'name 1002', @item, 0, 'A');",
     true, true, "外部修改：日志第 2 条", nullptr},
    {"a white-list winner with no white-list row", nullptr, true, false,
     "记为来自白名单，但当时的白名单上没有他", nullptr},
    {"a pool winner the shell put on the black list",
     "insert into AwardBlank (sNo, sName, sCompCode) values ('1002', 'name 1002', 'A');", false,
     false, "抽中时在黑名单上", nullptr},
    {"a pool winner on no list", nullptr, false, true, "OK 日志共 3 条", nullptr},
    {"a pool winner outside the item's range", nullptr, false, false,
     "中奖者（工号 1002 姓名 name 1002，A dept）不在奖项 1 当时的可抽范围（B）之内", "B"},
    {"a pool winner inside the item's range", nullptr, false, true, "OK 日志共 4 条", "A"},
    {"a white-list designation outside the item's range",
     "insert into Award (sNo, sName, sTime, Checked, "
     "sCompCode) values ('1002', 'name 1002', @item, 0, 'A');",
     true, true, "外部修改：日志第 3 条", "B"},
};

TEST(JournalAnchors, WinnersAreHeldAgainstTheListsInForceAndOutsideChangesAreEntered) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        const int item = twoPeopleOneItem(r);
        if (c.rangeCompany)
            awardrange::write(r.db.connection(), item, AwardRange{{{c.rangeCompany, ""}}});
        if (c.shellFirst)
            shell(r.db.file(), QString(c.shellFirst).replace("@item", QString::number(item)));
        r.engine.winnerOrigin = {QStringLiteral("dept"), c.fromWhiteList, 2};
        r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
        const journal::Verdict v = journal::verify(r.db.connection());
        const QString text = journal::verdictText(v);
        EXPECT_EQ(v.ok, c.ok) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    }
    // What the shell changed is named.
    DrawRig r;
    r.addPeople({"1001"});
    const int item = r.db.addItem("main", 5, 1);
    r.refresh();
    shell(r.db.file(), QStringLiteral("insert into Award (sNo, sName, sTime, Checked, sCompCode) "
                                      "values ('1001', 'x', %1, 0, 'A');")
                           .arg(item));
    journal::noteExternalChanges(r.db.connection());
    journal::noteExternalChanges(r.db.connection()); // seen now: entered once
    const journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_EQ(v.externalChanges.size(), 1);
    EXPECT_TRUE(v.externalChanges.value(0).contains(
        QStringLiteral("白名单增加 工号 1001 公司 A（奖项 %1）").arg(item)))
        << v.externalChanges.value(0).toStdString();
}

TEST(JournalAnchors, ItemsAreRecordedWhetherChangedInTheProgramOrOutsideIt) {
    DrawRig r;
    r.addPeople({"1001", "1002"});
    const int item = r.db.addItem("二等奖", 5, 1);
    r.refresh();
    r.engine.LoadCurrentItem();
    r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A");
    // Renamed in the setup dialog: journaled with the write.
    SystemSetup setup(r.db.connection(), r.settings);
    setup.openData();
    setup.ADOQuery2.edit();
    setup.ADOQuery2.setField("Awards", "平板电脑");
    setup.ADOQuery2.post();
    journal::Verdict v = journal::verify(r.db.connection());
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
    EXPECT_TRUE(v.externalChanges.size() == 1); // the rig's own item, before the first winner

    // Renamed with the shell, then drawn from: entered as an outside change.
    shell(r.db.file(), "update AwardItem set ItemName = '特等奖';");
    r.engine.RecordWinner("1002", "name 1002", QString::number(item), "A");
    v = journal::verify(r.db.connection());
    EXPECT_TRUE(v.ok) << journal::verdictText(v).toStdString();
    ASSERT_EQ(v.externalChanges.size(), 2);
    EXPECT_TRUE(v.externalChanges[1].contains("奖项“二等奖”（奖品 平板电脑，共 5 名）改为“特等奖”"))
        << v.externalChanges[1].toStdString();

    // The record keeps each winner under the item as the journal has it.
    const journal::EventRecord record = journal::eventRecord(r.db.connection());
    ASSERT_EQ(record.items.size(), 1u);
    EXPECT_EQ(record.items[0].name, "特等奖");
    EXPECT_EQ(record.items[0].prize, "平板电脑");
    EXPECT_EQ(record.items[0].winners.size(), 2u);
}

TEST(JournalAnchors, VerifyAndReportReadACopyTheyMayNotWriteAndLeaveItAsItWas) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("readonly");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/event.dll";
    drawnEvent(file);
    const QString before = sha256(file);
    const QStringList filesBefore = listing(folder);
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions exe = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));
    ASSERT_TRUE(QFile::setPermissions(folder, readOnly | exe));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly | exe | QFile::WriteOwner));

    // As a user who may not write the folder: root may write anything, so
    // root hands the check to nobody.
    QStringList asNobody;
    QString setpriv;
#ifndef Q_OS_WIN
    const HostRun who = runHost("id", {"-u"});
    setpriv = hostProgram("setpriv");
    if (who.ok && who.output.trimmed() == "0" && !setpriv.isEmpty())
        asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups", "@tool"};
#endif
    const auto run = [&](const QStringList& arguments) {
        return asNobody.isEmpty() ? tool(arguments) : tool(asNobody + arguments, setpriv);
    };
    const ToolRun verdict = run({"verify", file});
    EXPECT_EQ(verdict.code, 0) << verdict.err.toStdString();
    EXPECT_TRUE(verdict.out.startsWith("OK 日志共 5 条")) << verdict.out.toStdString();

    QTemporaryDir out;
    QFile::setPermissions(out.path(), QFile::Permissions(0x7777));
    const QString pdf = out.filePath("report.pdf");
    const ToolRun report = run({"report", file, pdf});
    EXPECT_EQ(report.code, 0) << report.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));

    EXPECT_EQ(sha256(file), before);
    EXPECT_EQ(listing(folder), filesBefore);
    QFile::setPermissions(folder, readOnly | exe | QFile::WriteOwner);
}

TEST(JournalAnchors, EveryFailureOfTheToolIsAChineseSentence) {
    QTemporaryDir dir;
    const QString good = dir.filePath("event.dll");
    drawnEvent(good);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray damaged = source.readAll();
    for (qsizetype i = 4096 * 2 + 100; i < 4096 * 2 + 200; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    {
        Connection other;
        other.openFile(dir.filePath("foreign.dll"), "another key", true);
        other.execute("create table t (x)");
    }
    struct Case {
        const char* what;
        QStringList arguments;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"a missing file", {"verify", dir.filePath("none.dll")}, 2, "找不到文件"},
        {"an empty file", {"verify", write("empty.dll", {})}, 2, "不是本程序的数据库文件"},
        {"a text file", {"verify", write("text.dll", "hello\n")}, 2, "不是本程序的数据库文件"},
        {"a file under another key",
         {"report", dir.filePath("foreign.dll"), dir.filePath("r.pdf")},
         2,
         "不是本程序的数据库文件"},
        {"a damaged page", {"verify", write("damaged.dll", damaged)}, 2, "损坏"},
        {"a fingerprint that is none", {"verify", good, "--expect", "xyz"}, 2, "不是指纹"},
        {"a command line not understood", {"verify"}, 2, "命令行不对"},
        {"a file made over one there", {"create", good}, 1, "已经存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = tool(c.arguments);
        const QString said = run.out + run.err;
        // A damaged page is found by the engine when it reads it, or by the
        // page check: a failure to read, or a verdict.
        if (QString::fromUtf8(c.says) == "损坏")
            EXPECT_GE(run.code, 1);
        else
            EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_FALSE(said.contains(QRegularExpression("^tombolix-db: [A-Za-z]")))
            << said.toStdString();
    }
}

} // namespace
