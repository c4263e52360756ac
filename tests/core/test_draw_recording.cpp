// A winner is recorded whole or not at all: the raised count, the Winner
// record and the used white-list entry, in the database and in the views.
#include "store/DrawDatabase.h"
#include "support/DrawRig.h"
#include "support/DrawRows.h"
#include "support/FaultyDisk.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#ifdef __linux__
#include <unistd.h>
#endif

using namespace tombolix;
using namespace tombolix::test;

namespace {

struct Failure {
    const char* what;
    const char* trigger; // created before the record, dropped after it
    int nameLength;      // of the winner's name; over 50 is refused
};

const Failure kFailures[] = {
    {"the count cannot be raised",
     "create trigger fail before update on AwardItem begin select raise(abort, 'locked'); end", 4},
    {"the Winner record cannot be written",
     "create trigger fail before insert on AwardList begin select raise(abort, 'disk full'); end",
     4},
    {"the winner's name is too long", nullptr, 51},
    {"the white-list entry cannot be marked",
     "create trigger fail before update on Award begin select raise(abort, 'locked'); end", 4},
};

TEST(DrawRecording, FailedRecordLeavesDatabaseAndViewsAsBeforeTheWinner) {
    for (const Failure& f : kFailures) {
        SCOPED_TRACE(f.what);
        DrawRig r;
        r.addPeople({"1001"});
        const int item = r.db.addItem("main", 1, 1); // this winner fills it
        addWhiteListed(r.db, "1001", "name 1001", "A", item);
        r.refresh();
        r.engine.LoadCurrentItem();
        r.engine.LoadWhiteList(item);
        r.engine.Rolling = true;
        if (f.trigger)
            r.db.connection().executeScript(QString::fromUtf8(f.trigger));
        const QString before = resultsSnapshot(r.db);
        const QString name(f.nameLength, QLatin1Char('n'));

        EXPECT_THROW(r.engine.RecordWinner("1001", name, QString::number(item), "A"), DbError);

        EXPECT_EQ(resultsSnapshot(r.db), before);
        EXPECT_EQ(r.engine.CurDrawn, 0);
        EXPECT_TRUE(r.engine.Rolling);
        EXPECT_FALSE(r.engine.IsExcluded("1001", "A"));
        ASSERT_TRUE(r.engine.qAwardItem.locate("RecNo", {item}));
        EXPECT_EQ(r.engine.qAwardItem.asInteger("ExcNum"), 0);
        ASSERT_TRUE(r.engine.qAward.locate("sNo;sCompCode", {"1001", "A"}));
        EXPECT_FALSE(r.engine.qAward.asBoolean("Checked"));

        // Once the cause is gone the same winner goes through, all of it.
        if (f.trigger)
            r.db.connection().executeScript("drop trigger fail");
        EXPECT_TRUE(r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A"));
        EXPECT_EQ(winnersOf(r.db, item), QStringList{"1001@A"});
        EXPECT_EQ(r.itemField(item, "ExcNum"), 1);
        EXPECT_EQ(r.itemField(item, "IsExec"), 1);
        EXPECT_EQ(scalar(r.db, "select Checked from Award"), 1);
        EXPECT_EQ(r.engine.CurDrawn, 1);
        EXPECT_FALSE(r.engine.Rolling);
    }
}

TEST(DrawRecording, RecordingSomeoneWhoAlreadyWonWritesNothing) {
    DrawRig r;
    const int item = r.db.addItem("main", 5, 1);
    addWinner(r.db, "1001", "A", item);
    r.db.connection().execute("update AwardItem set ExcNum = 1");
    r.refresh();
    const QString before = resultsSnapshot(r.db);

    EXPECT_FALSE(r.engine.RecordWinner("1001", "x", QString::number(item), "A"));
    EXPECT_EQ(resultsSnapshot(r.db), before);
    EXPECT_TRUE(r.engine.RecordWinner("1001", "x", QString::number(item), "B"));
}

// What the audience and the operator see of a winner whose record failed:
// nobody presented as a winner, the draw over, the cause in Chinese; and the
// first draw after the fault is gone records normally.
void expectUnrecordedThenRecorded(DrawRig& r, int item, const QString& cause,
                                  const std::function<void()>& removeFault) {
    const QString before = resultsSnapshot(r.db);
    r.drawOnce();

    EXPECT_EQ(resultsSnapshot(r.db), before);
    EXPECT_TRUE(r.seams.screen.labels.empty());
    EXPECT_EQ(r.seams.screen.rollingName, "本次中奖结果未能记录");
    EXPECT_FALSE(r.seams.screen.rollingNumber.contains(QRegularExpression("[0-9]")));
    EXPECT_TRUE(r.seams.screen.statusLine.endsWith("第1位未能记录,抽奖已停止."))
        << r.seams.screen.statusLine.toStdString();
    ASSERT_EQ(r.messages().size(), 1);
    const QString box = r.messages().front();
    EXPECT_TRUE(box.contains("没有记入中奖名单")) << box.toStdString();
    EXPECT_TRUE(box.contains(cause)) << box.toStdString();
    EXPECT_TRUE(r.seams.screen.commandsEnabled);
    EXPECT_FALSE(r.engine.Rolling || r.engine.StopRequested || r.engine.isDrawing());

    removeFault();
    r.boxes->clear();
    r.drawOnce();
    EXPECT_TRUE(r.messages().isEmpty()) << r.messages().join('|').toStdString();
    EXPECT_EQ(winnersOf(r.db, item).size(), 2);
    EXPECT_EQ(r.itemField(item, "ExcNum"), 2);
    EXPECT_EQ(r.seams.screen.labels.size(), 2u);
}

int prepareDraw(DrawRig& r) {
    r.addPeople({"P1", "P2", "P3"});
    r.journalPeople();
    const int item = r.db.addItem("main", 5, 2);
    r.refresh();
    return item;
}

TEST(DrawRecording, FailedRecordEndsTheDrawWithNobodyShownAsWinner) {
    DrawRig r;
    const int item = prepareDraw(r);
    r.db.connection().executeScript(
        "create trigger fail before insert on AwardList begin select raise(abort, 'x'); end");
    expectUnrecordedThenRecorded(r, item, "数据不符合数据库的规则",
                                 [&r] { r.db.connection().executeScript("drop trigger fail"); });
}

TEST(DrawRecording, FullDiskEndsTheDrawUntilSpaceIsFreed) {
    SmallDisk disk(640);
    if (!disk.available())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    DrawRig r(disk.dir());
    const int item = prepareDraw(r);
    // Every page the record needs must come from the full disk.
    r.db.connection().execute("PRAGMA wal_checkpoint(TRUNCATE)");
    disk.fill();
    expectUnrecordedThenRecorded(r, item, "磁盘空间不足", [&disk] { disk.free(); });
}

TEST(DrawRecording, FileHeldByAnotherProgramEndsTheDrawUntilItLetsGo) {
    DrawRig r;
    const int item = prepareDraw(r);
    Connection other;
    other.openFile(r.db.file(), drawdb::kPassword, false);
    other.execute("BEGIN EXCLUSIVE");
    expectUnrecordedThenRecorded(r, item, "数据库文件被其他程序占用",
                                 [&other] { other.execute("COMMIT"); });
}

TEST(DrawRecording, ReadOnlyFileEndsTheDrawUntilItCanBeWritten) {
#ifndef __linux__
    GTEST_SKIP() << "needs a change of owner and of user, Linux calls here";
#else
    DrawRig r;
    const int item = prepareDraw(r);
    const QString file = r.db.file();
    r.db.connection().close();
    // Owned by the unprivileged user, so that user can lift the protection.
    QFile::setPermissions(r.db.dir(), QFileDevice::Permissions(0x7777));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    AsNobody nobody;
    if (!nobody.available())
        GTEST_SKIP() << "needs root to act as an unprivileged user";
    r.db.connection().reopen();
    ASSERT_TRUE(r.db.connection().isReadOnly());
    r.refresh();
    expectUnrecordedThenRecorded(r, item, "数据库文件只读", [&file] {
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    r.db.connection().close();
#endif
}

// After a run on a write-protected file, lifting the file's protection, as
// the start's advice says, is enough: the next start writes to it, whatever
// the run left beside it.
TEST(DrawRecording, NextStartWritesOnceTheProtectionIsLifted) {
#ifndef __linux__
    GTEST_SKIP() << "needs a change of owner and of user, Linux calls here";
#else
    DrawRig r;
    prepareDraw(r);
    const QString file = r.db.file();
    r.db.connection().close();
    QFile::setPermissions(r.db.dir(), QFileDevice::Permissions(0x7777));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    {
        AsNobody nobody;
        if (!nobody.available())
            GTEST_SKIP() << "needs root to act as an unprivileged user";
        {
            Connection run;
            run.openFile(file, drawdb::kPassword, false);
            ASSERT_TRUE(run.isReadOnly());
            EXPECT_EQ(scalar(run, "select count(*) from EmpNo"), 3);
        }
        ASSERT_TRUE(QFile::exists(file + "-shm")); // what makes the case

        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Connection next;
        next.openFile(file, drawdb::kPassword, false);
        EXPECT_FALSE(next.isReadOnly());
        EXPECT_EQ(next.execute("insert into AwardBlank (sNo) values ('x')"), 1);
    }

    // One left write-protected by another user cannot be freed: the message
    // names it.
    QFile::remove(file + "-shm");
    {
        QFile foreign(file + "-shm");
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(file + "-shm", QFileDevice::ReadOwner);
    AsNobody nobody;
    try {
        Connection blocked;
        blocked.openFile(file, drawdb::kPassword, false);
        ADD_FAILURE() << "opened past a write-protected -shm";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains("config.dll-shm")) << e.text().toStdString();
    }
#endif
}

// A flush refused at the commit may leave the record in the file, where a
// restart after a kill finds it. The box must say what the file holds.
TEST(DrawRecording, FailedFlushAtCommitIsToldAsTheFileHoldsIt) {
    failingsync::install();
    const struct {
        const char* what;
        int failures; // flushes refused from the commit on; -1: every one
        bool stands;
    } cases[] = {
        {"one flush refused", 1, false},
        {"every flush refused until the restart", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"P1"});
        r.db.addItem("main", 5, 1);
        r.refresh();
        r.seams.events.afterSleeps(10, 1, [c] { failingsync::failNext(c.failures); });
        r.drawOnce();
        failingsync::stop();
        ASSERT_EQ(r.messages().size(), 1);
        const QString box = r.messages().front();

        // The program is killed: its files as they are now, opened again.
        QTemporaryDir killed;
        const QString copy = killed.filePath("config.dll");
        ASSERT_TRUE(QFile::copy(r.db.file(), copy));
        QFile::copy(r.db.file() + "-wal", copy + "-wal");
        Connection restarted;
        restarted.openFile(copy, drawdb::kPassword, false);
        const bool onRecord =
            scalar(restarted, "select count(*) from AwardList where sNo = 'P1'") == 1;
        EXPECT_EQ(onRecord, c.stands);
        EXPECT_EQ(box.contains("已记入中奖名单"), onRecord) << box.toStdString();
        EXPECT_EQ(box.contains("没有记入中奖名单"), !onRecord) << box.toStdString();
        EXPECT_TRUE(box.contains("磁盘读写错误")) << box.toStdString();
        EXPECT_EQ(r.seams.screen.labels.size(), onRecord ? 1u : 0u);
        EXPECT_EQ(scalar(restarted, "select ExcNum from AwardItem"), onRecord ? 1 : 0);
    }
}

// Reads of the file fail from a given moment, as from a stick pulled out or
// a bad sector: whichever read of the winner's fixing fails, the screen, the
// box and the file agree on whether the winner was recorded.
TEST(DrawRecording, FailedReadEndsInWhatTheFileHolds) {
    failingsync::install();
    enum class Outcome { Recorded, NotRecorded, Unknown };
    const struct {
        const char* what;
        void (*fault)();
        Outcome outcome;
    } cases[] = {
        {"reads fail from the stop on", failingsync::failReads, Outcome::NotRecorded},
        {"reads fail once the record has committed", failingsync::failReadsAfterFlush,
         Outcome::Recorded},
        // The file can be asked neither how the commit ended nor anything else.
        {"the record's flush refused, and every read from then on",
         [] {
             failingsync::failNext(1);
             failingsync::failReadsAfterFlush();
         },
         Outcome::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"P1", "P2", "P3"});
        const int item = r.db.addItem("main", 5, 2);
        r.refresh();
        // A file far larger than what the engine keeps of it: reads reach
        // the disk.
        r.db.connection().execute("PRAGMA cache_size = 1");
        // From the first winner's last spin on.
        r.seams.events.afterSleeps(10, r.settings.iTime + 1, c.fault);
        r.drawOnce();
        failingsync::stop();

        // The connection the file could not be opened again on is closed.
        const QStringList onRecord =
            c.outcome == Outcome::Unknown ? QStringList() : winnersOf(r.db, item);
        if (c.outcome != Outcome::Unknown) {
            ASSERT_EQ(onRecord.size(), c.outcome == Outcome::Recorded ? 1 : 0);
        }
        ASSERT_EQ(r.messages().size(), 1) << r.messages().join('|').toStdString();
        const QString box = r.messages().front();
        EXPECT_TRUE(box.contains("磁盘读写错误")) << box.toStdString();
        const auto& screen = r.seams.screen;
        EXPECT_FALSE(r.engine.Rolling || r.engine.StopRequested || r.engine.isDrawing());
        EXPECT_TRUE(screen.commandsEnabled);
        if (c.outcome == Outcome::Unknown) {
            EXPECT_TRUE(box.contains("无法确认")) << box.toStdString();
            EXPECT_TRUE(screen.labels.empty());
            EXPECT_EQ(screen.rollingName, "本次中奖结果无法确认");
            EXPECT_TRUE(screen.statusLine.endsWith("第1位无法确认是否已记录,抽奖已停止."))
                << screen.statusLine.toStdString();
        } else if (c.outcome == Outcome::Recorded) {
            EXPECT_TRUE(box.contains("已记入中奖名单")) << box.toStdString();
            ASSERT_EQ(screen.labels.size(), 1u);
            EXPECT_EQ(screen.labels.front().number + "@A", onRecord.front());
            EXPECT_TRUE(screen.rollingName.startsWith("本次中奖者是:"));
            EXPECT_TRUE(screen.statusLine.endsWith("第1位已记入中奖名单,抽奖已停止."))
                << screen.statusLine.toStdString();
        } else {
            EXPECT_TRUE(box.contains("没有记入中奖名单")) << box.toStdString();
            EXPECT_TRUE(screen.labels.empty());
            EXPECT_EQ(screen.rollingName, "本次中奖结果未能记录");
            EXPECT_TRUE(screen.statusLine.endsWith("第1位未能记录,抽奖已停止."))
                << screen.statusLine.toStdString();
        }
    }
}

// A second program holds the file: until the record has committed nobody is
// shown as the winner, and the window answers while the record waits.
TEST(DrawRecording, RecordWaitingForALockShowsNobodyAndLetsEventsRun) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3"});
    const int item = r.db.addItem("main", 5, 1);
    r.refresh();
    Connection other;
    other.openFile(r.db.file(), drawdb::kPassword, false);
    QStringList seenWhileHeld;
    r.seams.events.afterSleeps(10, r.settings.iTime + 1, [&] {
        other.execute("BEGIN EXCLUSIVE");
        // Let go after some turns of the waiting record.
        r.seams.events.atCall(r.seams.events.calls() + 4, [&] {
            seenWhileHeld << r.seams.screen.rollingName << r.seams.screen.rollingNumber;
            EXPECT_TRUE(r.seams.screen.labels.empty());
            other.execute("COMMIT");
        });
    });
    r.drawOnce();

    EXPECT_EQ(seenWhileHeld, (QStringList{"正在记录中奖结果，请稍候…", "----"}));
    EXPECT_TRUE(r.messages().isEmpty()) << r.messages().join('|').toStdString();
    ASSERT_EQ(winnersOf(r.db, item).size(), 1);
    ASSERT_EQ(r.seams.screen.labels.size(), 1u);
    EXPECT_TRUE(r.seams.screen.rollingName.endsWith(r.seams.screen.labels.front().name));
}

// The rolling length is kept to what the settings dialog offers, and a close
// cuts the spins short at once.
TEST(DrawRecording, SpinsAreBoundedAndEndAtAClose) {
    const struct {
        const char* what;
        int iTime;
        int closeAfterSpins; // 0: no close
        int spins;
    } cases[] = {
        {"a hand-edited huge length", 100000, 0, 51},
        {"a length below the range", -3, 0, 6},
        {"a close during the spins", 50, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"P1", "P2", "P3"});
        const int item = r.db.addItem("main", 5, 1);
        r.settings.iTime = c.iTime;
        r.refresh();
        if (c.closeAfterSpins > 0)
            r.seams.events.afterSleeps(10, c.closeAfterSpins,
                                       [&r] { EXPECT_TRUE(r.engine.requestClose()); });
        r.drawOnce();
        EXPECT_EQ(r.seams.events.sleeps(10), c.spins);
        EXPECT_EQ(winnersOf(r.db, item).size(), 1);
        EXPECT_FALSE(r.engine.isDrawing());
    }
}

// After the initialisation an item it kept (iSeq 9999) still counts the
// winners it had: drawn 2 of 3, it has one place left, not three.
TEST(DrawRecording, ItemKeptByTheResetKeepsItsPlaces) {
    DrawRig r;
    r.addPeople({"P1", "P2", "P3", "P4"});
    const int item = r.db.addItem("kept", 3, 3, 9999, 2);
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(winnersOf(r.db, item).size(), 1);
    EXPECT_EQ(r.itemField(item, "ExcNum"), 3);
    EXPECT_EQ(r.itemField(item, "IsExec"), 1);
    EXPECT_EQ(r.seams.screen.labels.size(), 1u);
}

// Nobody left who may win: the last person shown, who may not, is not
// presented as this draw's winner.
TEST(DrawRecording, NobodyLeftShowsNobodyAsTheWinner) {
    DrawRig r;
    r.addPeople({"1001", "1002"});
    addBlackListed(r.db, "1001", "A");
    addBlackListed(r.db, "1002", "A");
    r.db.addItem("main", 5, 1);
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(r.messages(), QStringList{"没有可以中奖的人员了！"});
    EXPECT_FALSE(r.seams.screen.rollingName.startsWith("本次中奖者是:"))
        << r.seams.screen.rollingName.toStdString();
    EXPECT_FALSE(r.seams.screen.rollingNumber.contains("100"));
    EXPECT_TRUE(r.seams.screen.labels.empty());
}

} // namespace

// The count raised is the item's count in the file, whatever the views last
// read: a second copy of the program records winners between the views'
// reading and the record, or the count was edited by hand. Nobody is recorded
// twice, nor on an item without a place; a full or vanished item ends the draw.
TEST(DrawRecording, CountFollowsTheFileNotTheViews) {
    using Meanwhile = std::function<void(Connection&, int item)>;
    const auto winners = [](int n) {
        return [n](Connection& other, int item) {
            for (int i = 0; i < n; ++i)
                other.execute("insert into AwardList (sNo, sName, sCompcode, sTime) "
                              "values (?, 'x', 'Z', ?)",
                              {QString("Z%1").arg(i), item});
            other.execute("update AwardItem set ExcNum = ExcNum + ?", {n});
        };
    };
    const struct {
        const char* what;
        Meanwhile meanwhile;
        bool recorded;
        int itemRecords; // Winner records of the item afterwards
        int stored;      // ExcNum afterwards (-1: the item is gone)
        bool drawGoesOn; // Rolling afterwards
    } cases[] = {
        {"nothing changed", [](Connection&, int) {}, true, 1, 1, true},
        {"two winners recorded elsewhere", winners(2), true, 3, 3, false},
        {"the item filled elsewhere", winners(3), false, 3, 3, false},
        {"this person recorded elsewhere",
         [](Connection& other, int item) {
             other.execute("insert into AwardList (sNo, sName, sCompcode, sTime) "
                           "values ('1001', 'x', 'A', ?)",
                           {item});
         },
         false, 1, 0, true},
        {"the count edited to the largest integer",
         [](Connection& other, int) { other.execute("update AwardItem set ExcNum = 2147483647"); },
         false, 0, 2147483647, false},
        {"the item deleted", [](Connection& other, int) { other.execute("delete from AwardItem"); },
         false, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawRig r;
        r.addPeople({"1001"});
        const int item = r.db.addItem("main", 3, 1);
        r.refresh();
        r.engine.LoadCurrentItem();
        r.engine.Rolling = true;
        {
            Connection other;
            other.openFile(r.db.file(), drawdb::kPassword, false);
            c.meanwhile(other, item);
        }

        EXPECT_EQ(r.engine.RecordWinner("1001", "name 1001", QString::number(item), "A"),
                  c.recorded);

        EXPECT_EQ(winnersOf(r.db, item).size(), c.itemRecords);
        EXPECT_LE(scalar(r.db, "select count(*) from AwardList where sNo = '1001'"), 1);
        if (c.stored >= 0) {
            EXPECT_EQ(r.itemField(item, "ExcNum"), c.stored);
            EXPECT_EQ(r.itemField(item, "IsExec"), c.stored >= 3 ? 1 : 0);
        }
        EXPECT_EQ(r.engine.Rolling, c.drawGoesOn);
        if (c.recorded) {
            EXPECT_EQ(r.engine.CurDrawn, c.itemRecords);
        }
        // Whoever is on record is known to the draw from now on.
        EXPECT_EQ(r.engine.IsExcluded("1001", "A"),
                  scalar(r.db, "select count(*) from AwardList where sNo = '1001'") == 1);
    }
}

// Hand-edited extremes are shown and drawn without wrapping round.
TEST(DrawRecording, LargestCountsAndSpinsDoNotWrap) {
    DrawRig r;
    r.addPeople({"1001"});
    addBlackListed(r.db, "1001", "A"); // nobody may win, so the spins end
    r.db.addItem("main", 5, 1);
    r.db.connection().execute("update AwardItem set ExcNum = 2147483647, IsExec = 0");
    r.refresh();
    EXPECT_TRUE(r.engine.idleStatusText().endsWith("正在抽取第2147483648位."));

    r.db.connection().execute("update AwardItem set ExcNum = 0");
    r.settings.iTime = 2147483647;
    r.refresh();
    r.drawOnce();
    EXPECT_EQ(r.messages(), QStringList{"没有可以中奖的人员了！"});
    EXPECT_FALSE(r.engine.Rolling || r.engine.isDrawing());
}
