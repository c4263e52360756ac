#include "platform/InstanceLock.h"

#include "platform/LockFileHolder.h"
#include "platform/MessageBox.h"

#include <QSysInfo>

namespace tombolix {

namespace {
// The names a lock file of this machine carries: QLockFile writes the
// computer name on Windows and the host name elsewhere.
bool isThisMachine(const QString& host) {
    if (host.isEmpty())
        return true;
    const QString computerName = qEnvironmentVariable("COMPUTERNAME");
    return host == QSysInfo::machineHostName() || (!computerName.isEmpty() && host == computerName);
}
} // namespace

InstanceLock::InstanceLock(const QString& lockFilePath) : lock_(lockFilePath), path_(lockFilePath) {
    // Held for the whole run: never stale by age, only by its holder's end.
    lock_.setStaleLockTime(0);
}

InstanceLock::State InstanceLock::tryAcquire() {
    holderPid_ = 0;
    holderHost_.clear();
    if (lock_.tryLock(0))
        return State::Acquired;
    if (lock_.error() != QLockFile::LockFailedError)
        return State::Unavailable;
    QString app;
    if (!lock_.getLockInfo(&holderPid_, &holderHost_, &app)) {
        // Released between the two looks.
        if (lock_.tryLock(0))
            return State::Acquired;
        return lock_.error() == QLockFile::LockFailedError ? State::HeldHere : State::Unavailable;
    }
    if (!isThisMachine(holderHost_))
        return State::HeldElsewhere;
    // Left by a copy that ended, though its process id is in use again.
    if (!lockFileHeldOpen(path_) && takeOver())
        return State::Acquired;
    return State::HeldHere;
}

bool InstanceLock::takeOver() {
    return lock_.removeStaleLockFile() && lock_.tryLock(0);
}

EventClaim claimEvent(InstanceLock& lock, const std::function<void(qint64)>& comeForward) {
    const InstanceLock::State state = lock.tryAcquire();
    if (state == InstanceLock::State::Acquired || state == InstanceLock::State::Unavailable)
        return EventClaim::Run;
    const bool here = state == InstanceLock::State::HeldHere;
    const QString where =
        here ? QStringLiteral("这台电脑上的进程 %1 打开着这个活动").arg(lock.holderPid())
             : QStringLiteral("电脑“%1”打开过这个活动，可能是那里的程序没有正常退出")
                   .arg(lock.holderHost());
    const QString advice = here ? QStringLiteral("选“否”回到正在运行的抽奖程序；两个程序同时抽奖，"
                                                 "抽奖结果会互相覆盖。")
                                : QStringLiteral("如果那台电脑上的抽奖程序已经关闭，请选“是”。");
    const MessageBox::Answer answer = MessageBox::show(
        QStringLiteral("系统提示"),
        QStringLiteral("抽奖程序已经在运行（%1）。仍然打开吗？\n\n%2").arg(where, advice),
        MessageBox::Icon::Question, MessageBox::Buttons::YesNoDefaultNo);
    if (answer != MessageBox::Answer::Yes) {
        if (here)
            comeForward(lock.holderPid());
        return EventClaim::Quit;
    }
    // The other machine's copy is gone by the operator's word: this copy holds
    // the event from now on. A running copy here keeps its lock.
    if (!here)
        lock.takeOver();
    return EventClaim::Run;
}

} // namespace tombolix
