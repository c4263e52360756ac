#include "store/JournalStartCheck.h"

#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "store/DrawDatabase.h"
#include "store/FailureText.h"
#include "store/Journal.h"
#include "store/JournalAnchor.h"
#include "store/JournalCheck.h"
#include "store/Settings.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace tombolix::journal {

namespace {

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

// What the check found: the verdict as verify prints it (its first line the
// console's), whether it passed, and whether the lists or the items were
// found changed outside the program.
struct Found {
    bool checked = true;
    QString text;
    bool ok = true;
    bool changedOutside = false;
};

Found examine(Connection& connection) {
    Found found;
    // A journal that cannot be read (a locked or damaged file, a table
    // altered with another tool) fails the check like one that reads wrong.
    try {
        if (!exists(connection)) {
            found.checked = false;
            return found;
        }
        // What the next winner would enter is entered now, so the check below
        // holds the tables against the journal as it will stand at the draw. A
        // write that fails here is tried again, and told, with the next winner.
        const qint64 entriesBefore = currentFingerprint(connection).entries;
        try {
            if (!connection.isReadOnly())
                noteExternalChanges(connection);
        } catch (const Error&) {
        }
        found.changedOutside = currentFingerprint(connection).entries > entriesBefore;
        const QString file = QString::fromUtf8(sqlite3_db_filename(connection.handle(), "main"));
        Settings settings = defaultSettings();
        ReadSettings(settings);
        const bool holdTitle = QFileInfo::exists(ProgramDir::file(QStringLiteral("config.ini")));
        Verdict verdict;
        QtEventPump events;
        workWhileTurning(events, [&] { verdict = verdictOn(file, settings.ATltle, holdTitle); });
        found.text = verdictText(verdict);
        found.ok = verdict.ok;
    } catch (const Error& e) {
        found.text = QStringLiteral("校验未通过：无法读取事件日志\n") + failureText(e);
        found.ok = false;
    }
    return found;
}

// Fills `result` as it goes, so what was found stays when recording fails.
void decide(Connection& connection, StartCheck& result) {
    if (!connection.isOpen())
        return;
    const Found found = examine(connection);
    if (!found.checked)
        return;
    result.line =
        QStringLiteral("启动时核查：") + found.text.section(QLatin1Char('\n'), 0, 0) +
        (found.changedOutside ? QStringLiteral("（名单或奖项在程序之外被修改，已记入日志）")
                              : QString());
    if (found.ok)
        return;
    const QString told = QStringLiteral("程序启动时核查了事件日志，结果是：\n%1\n\n"
                                        "数据库文件中的抽奖记录在程序之外被改动过，不可信。"
                                        "请保留数据库文件和指纹文件，交给负责核查的人。")
                             .arg(found.text);
    if (connection.isReadOnly()) {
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
        appendStartCheck(connection, found.text);
    } catch (const Error& e) {
        throw failureKeeping(e, QStringLiteral("日志没能记下在核查未通过的情况下继续抽奖，"
                                               "程序不继续抽奖，将会结束。"));
    }
    result.line += QStringLiteral("（已选择继续抽奖，日志已记下）");
}

} // namespace

StartCheck checkAtStart(Connection& connection) {
    StartCheck result;
    // Whatever else fails is told as every other failure is, and nothing is
    // drawn.
    if (!runGuarded([&] { decide(connection, result); }))
        result.goOn = false;
    return result;
}

} // namespace tombolix::journal
