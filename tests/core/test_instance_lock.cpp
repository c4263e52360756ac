// One copy of the program per event: the lock beside the event file, how a
// stale lock is told from a live one, and the question a second start asks.
#include "platform/InstanceLock.h"
#include "support/RecordingMessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// No process has this id on any system the program runs on.
constexpr qint64 kEndedPid = 2147483000;

class InstanceLockTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("config.dll.lock")); }
    // A lock file as another copy would have left it.
    void writeLock(qint64 pid, const QString& host, const QByteArray& hostId,
                   const QByteArray& bootId) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(pid) + "\nTombolix\n" + host.toUtf8() + '\n' + hostId + '\n' +
                   bootId + '\n');
    }
    QString thisHost() const {
        const QString computerName = qEnvironmentVariable("COMPUTERNAME");
        return computerName.isEmpty() ? QSysInfo::machineHostName() : computerName;
    }
    QByteArray lockText() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    std::shared_ptr<RecordingMessageBox> boxes_ = RecordingMessageBox::install();
};

TEST_F(InstanceLockTest, StaleLocksOfThisMachineAreTakenOverWithoutAQuestion) {
    struct Case {
        const char* what;
        qint64 pid;
        QByteArray bootId;
    };
    const QByteArray thisBoot = QSysInfo::bootUniqueId();
    for (const Case& c : {Case{"holder's process ended", kEndedPid, thisBoot},
                          Case{"written before the machine started again",
                               QCoreApplication::applicationPid(), "an-earlier-boot"}}) {
        SCOPED_TRACE(c.what);
        writeLock(c.pid, thisHost(), QSysInfo::machineUniqueId(), c.bootId);
        InstanceLock lock(path());
        bool askedForward = false;
        EXPECT_EQ(claimEvent(lock, [&](qint64) { askedForward = true; }), EventClaim::Run);
        EXPECT_TRUE(lock.isHeld());
        EXPECT_TRUE(
            lockText().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        EXPECT_TRUE(boxes_->shown().empty());
        EXPECT_FALSE(askedForward);
    }
}

#ifdef Q_OS_WIN
// Windows hands process ids out again after a restart, and its lock files
// carry no boot id: a lock left by a copy of this very name and process id
// (a power cut, then a start that is given the same id) is told stale by no
// process holding its file open.
TEST_F(InstanceLockTest, ALockLeftWithThisProcessIdIsTakenOverWhenNoProcessHoldsIt) {
    QByteArray left;
    {
        QLockFile previous(path());
        ASSERT_TRUE(previous.tryLock(0));
        left = lockText();
    }
    ASSERT_TRUE(left.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(left);
    file.close();

    InstanceLock lock(path());
    EXPECT_EQ(claimEvent(lock, [](qint64) { ADD_FAILURE() << "no running copy to bring forward"; }),
              EventClaim::Run);
    EXPECT_TRUE(lock.isHeld());
    EXPECT_TRUE(boxes_->shown().empty());
}
#endif

TEST_F(InstanceLockTest, ASecondStartAsksAndByDefaultBringsTheRunningCopyForward) {
    InstanceLock first(path());
    ASSERT_EQ(first.tryAcquire(), InstanceLock::State::Acquired);

    InstanceLock second(path());
    qint64 forwardPid = 0;
    EXPECT_EQ(claimEvent(second, [&](qint64 pid) { forwardPid = pid; }), EventClaim::Quit);
    EXPECT_EQ(forwardPid, QCoreApplication::applicationPid());
    ASSERT_EQ(boxes_->shown().size(), 1u);
    const auto& question = boxes_->shown().front();
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("抽奖程序已经在运行（")));
    EXPECT_TRUE(question.text.contains(QStringLiteral("）。仍然打开吗？")));
    EXPECT_TRUE(question.text.contains(QString::number(QCoreApplication::applicationPid())));
    EXPECT_EQ(question.buttons, MessageBox::Buttons::YesNoDefaultNo);

    // Yes opens the event anyway; the running copy keeps its lock.
    boxes_->answerNext(MessageBox::Answer::Yes);
    EXPECT_EQ(claimEvent(second, [&](qint64) { ADD_FAILURE() << "asked forward on Yes"; }),
              EventClaim::Run);
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(first.isHeld());

    first.unlock();
    EXPECT_EQ(second.tryAcquire(), InstanceLock::State::Acquired);
}

TEST_F(InstanceLockTest, ALockFromAnotherMachineIsToldAsSuchAndYesTakesItOver) {
    const QString laptop = QStringLiteral("会场笔记本");
    writeLock(QCoreApplication::applicationPid(), laptop, "another-machine-id", "another-boot");
    InstanceLock lock(path());
    EXPECT_EQ(claimEvent(lock, [](qint64) { ADD_FAILURE() << "no copy here to bring forward"; }),
              EventClaim::Quit);
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_TRUE(boxes_->shown().front().text.contains(QStringLiteral("电脑“会场笔记本”")));
    EXPECT_TRUE(lockText().contains(laptop.toUtf8())) << "No left the other machine's lock";

    boxes_->answerNext(MessageBox::Answer::Yes);
    EXPECT_EQ(claimEvent(lock, [](qint64) {}), EventClaim::Run);
    EXPECT_TRUE(lock.isHeld());
    EXPECT_FALSE(lockText().contains(laptop.toUtf8()));
}

TEST_F(InstanceLockTest, AFolderWhereNoLockCanBeMadeRunsWithoutAQuestion) {
    // The read-only folder is told by the event file's own message.
    InstanceLock lock(dir_.filePath(QStringLiteral("no-such-folder/config.dll.lock")));
    EXPECT_EQ(claimEvent(lock, [](qint64) {}), EventClaim::Run);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_TRUE(boxes_->shown().empty());
}

} // namespace
