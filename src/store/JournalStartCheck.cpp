#include "store/JournalStartCheck.h"

#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "store/DrawDatabase.h"
#include "store/Journal.h"
#include "store/JournalAnchor.h"
#include "store/JournalCheck.h"
#include "store/Settings.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace tombolix::journal {

namespace {

QString& lastLine() {
    static QString line;
    return line;
}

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

bool checkAtStart(Connection& connection) {
    if (!connection.isOpen() || !exists(connection))
        return true;
    // What the next winner would enter is entered now, so the check below
    // holds the tables against the journal as it will stand at the draw. A
    // write that fails here is tried again, and told, with the next winner.
    const qint64 entriesBefore = currentFingerprint(connection).entries;
    try {
        if (!connection.isReadOnly())
            noteExternalChanges(connection);
    } catch (const Error&) {
    }
    const bool changedOutside = currentFingerprint(connection).entries > entriesBefore;
    const QString file = QString::fromUtf8(sqlite3_db_filename(connection.handle(), "main"));
    Settings settings = defaultSettings();
    ReadSettings(settings);
    const bool holdTitle = QFileInfo::exists(ProgramDir::file(QStringLiteral("config.ini")));
    Verdict verdict;
    QString failure;
    QtEventPump events;
    try {
        workWhileTurning(events, [&] { verdict = verdictOn(file, settings.ATltle, holdTitle); });
    } catch (const Error& e) {
        failure = e.text();
    }
    const QString found = failure.isEmpty()
                              ? verdictText(verdict)
                              : QStringLiteral("校验未通过：无法读取事件日志\n") + failure;
    const bool ok = failure.isEmpty() && verdict.ok;
    lastLine() =
        QStringLiteral("启动时核查：") + found.section(QLatin1Char('\n'), 0, 0) +
        (changedOutside ? QStringLiteral("（名单或奖项在程序之外被修改，已记入日志）") : QString());
    if (ok)
        return true;
    const QString told = QStringLiteral("程序启动时核查了事件日志，结果是：\n%1\n\n"
                                        "数据库文件中的抽奖记录在程序之外被改动过，不可信。"
                                        "请保留数据库文件和指纹文件，交给负责核查的人。")
                             .arg(found);
    if (connection.isReadOnly()) {
        MessageBox::show(QStringLiteral("系统提示"), told, MessageBox::Icon::Warning);
        return true;
    }
    if (MessageBox::show(QStringLiteral("系统提示"),
                         told + QStringLiteral("\n\n仍要继续抽奖吗？选“是”继续，日志会记下在核查"
                                               "未通过的情况下继续抽奖；选“否”结束程序。"),
                         MessageBox::Icon::Warning,
                         MessageBox::Buttons::YesNoDefaultNo) != MessageBox::Answer::Yes)
        return false;
    appendStartCheck(connection, found);
    lastLine() += QStringLiteral("（已选择继续抽奖，日志已记下）");
    return true;
}

QString startCheckLine() {
    return lastLine();
}

} // namespace tombolix::journal
