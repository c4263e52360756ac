#include "store/JournalStartCheck.h"

#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "platform/StartSteps.h"
#include "store/DrawDatabase.h"
#include "store/FailureText.h"
#include "store/Journal.h"
#include "store/JournalAnchor.h"
#include "store/JournalCheck.h"
#include "store/Settings.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <sqlite3.h>

namespace tombolix::journal {

namespace {

// How often the window turns while it waits for the verdict.
constexpr int kTurnMs = 5;

// verify's verdict on the file, with the title config.ini gives held
// against the journal's, as `tombolix-db verify` prints it.
Verdict verdictOn(const QString& file, const QString& title, bool holdTitle) {
    Connection connection;
    connection.openFileReadOnly(file, drawdb::kPassword);
    Verdict verdict = verify(connection);
    const QString difference = holdTitle ? titleDifference(connection, title) : QString();
    if (verdict.ok && !difference.isEmpty()) {
        verdict.ok = false;
        verdict.reason = difference;
    }
    return verdict;
}

} // namespace

StartChecking::StartChecking(Connection& connection) : connection_(connection) {
    // A journal that cannot be read (a locked or damaged file, a table
    // altered with another tool) fails the check like one that reads wrong.
    try {
        begin();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

StartChecking::~StartChecking() {
    if (worker_)
        worker_->wait();
}

void StartChecking::begin() {
    if (!connection_.isOpen() || !exists(connection_)) {
        unchecked_ = true;
        return;
    }
    // What the next winner would enter is entered now, so the check below
    // holds the tables against the journal as it will stand at the draw. A
    // write that fails here is tried again, and told, with the next winner.
    const qint64 entriesBefore = currentFingerprint(connection_).entries;
    try {
        if (!connection_.isReadOnly())
            noteExternalChanges(connection_);
    } catch (const Error&) {
    }
    changedOutside_ = currentFingerprint(connection_).entries > entriesBefore;
    startsteps::done("changes outside noted");
    const QString file = QString::fromUtf8(sqlite3_db_filename(connection_.handle(), "main"));
    Settings settings = defaultSettings();
    ReadSettings(settings);
    const bool holdTitle = QFileInfo::exists(ProgramDir::file(QStringLiteral("config.ini")));
    worker_.reset(QThread::create([this, file, title = settings.ATltle, holdTitle] {
        yieldToWindow();
        try {
            verdict_ = verdictOn(file, title, holdTitle);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }));
    worker_->start();
}

StartCheck StartChecking::decide() {
    StartCheck result;
    // Whatever else fails is told as every other failure is, and nothing is
    // drawn.
    if (!runGuarded([&] { decideInto(result); }))
        result.goOn = false;
    return result;
}

// Fills `result` as it goes, so what was found stays when recording fails.
void StartChecking::decideInto(StartCheck& result) {
    if (worker_) {
        QtEventPump events;
        while (!worker_->wait(QDeadlineTimer(kTurnMs)))
            events.processEvents();
        worker_.reset();
    }
    if (unchecked_ && !failure_)
        return;
    QString text;
    bool ok = false;
    try {
        if (failure_)
            std::rethrow_exception(failure_);
        text = verdictText(verdict_);
        ok = verdict_.ok;
    } catch (const Error& e) {
        text = QStringLiteral("校验未通过：无法读取事件日志\n") + failureText(e);
    }
    result.line = QStringLiteral("启动时核查：") + text.section(QLatin1Char('\n'), 0, 0) +
                  (changedOutside_ ? QStringLiteral("（名单或奖项在程序之外被修改，已记入日志）")
                                   : QString());
    if (ok)
        return;
    const QString told = QStringLiteral("程序启动时核查了事件日志，结果是：\n%1\n\n"
                                        "数据库文件中的抽奖记录在程序之外被改动过，不可信。"
                                        "请保留数据库文件和指纹文件，交给负责核查的人。")
                             .arg(text);
    if (connection_.isReadOnly()) {
        MessageBox::show(QStringLiteral("系统提示"), told, MessageBox::Icon::Warning);
        return;
    }
    if (MessageBox::show(QStringLiteral("系统提示"),
                         told + QStringLiteral("\n\n仍要继续抽奖吗？选“是”继续，日志会记下在核查"
                                               "未通过的情况下继续抽奖；选“否”结束程序。"),
                         MessageBox::Icon::Warning,
                         MessageBox::Buttons::YesNoDefaultNo) != MessageBox::Answer::Yes) {
        result.goOn = false;
        return;
    }
    // A draw over a failed check that the journal does not record is not
    // begun.
    try {
        appendStartCheck(connection_, text);
    } catch (const Error& e) {
        throw failureKeeping(e, QStringLiteral("日志没能记下在核查未通过的情况下继续抽奖，"
                                               "程序不继续抽奖，将会结束。"));
    }
    result.line += QStringLiteral("（已选择继续抽奖，日志已记下）");
}

StartCheck checkAtStart(Connection& connection) {
    return StartChecking(connection).decide();
}

} // namespace tombolix::journal
