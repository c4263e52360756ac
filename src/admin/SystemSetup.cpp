#include "admin/SystemSetup.h"

#include "platform/MessageBox.h"
#include "store/FailureText.h"
#include "store/Journal.h"
#include "store/JournalEmployees.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace tombolix {

namespace {
const QString kPrompt = QStringLiteral("系统提示");
const QString kPromptBlank = QStringLiteral(" 系统提示");
// A draw's winners stand on the winner panel's pages, some 100 a page on a
// projector: 500 are five pages, half a minute to read through once.
constexpr int kMaxPerDraw = 500;

// Rows this connection changed, and the engine's count of commits by other
// connections (an import stores its rows through a connection of its own).
std::pair<int, qint64> totalChanges(Connection& connection) {
    if (!connection.isOpen())
        return {0, 0};
    Query version(connection, QStringLiteral("PRAGMA data_version"));
    version.open();
    return {sqlite3_total_changes(connection.handle()), version.scalarInteger()};
}
} // namespace

PerDrawVerdict checkWinnersPerDraw(const QVariant& perDraw, const QVariant& total) {
    const int value = perDraw.toInt();
    const int sum = total.toInt();
    if (value >= 1 && value <= kMaxPerDraw && value <= sum)
        return {true, value, QString()};
    // An item without winners still draws at least one at a time: any
    // smaller value would fail the rule again.
    return {false, std::clamp(sum, 1, kMaxPerDraw),
            QStringLiteral("每次抽奖人数不能大于%1，也不能小于1，"
                           "也不能大于此奖项的中奖总人数（%2人）")
                .arg(kMaxPerDraw)
                .arg(sum)};
}

namespace {

// Those an absence put on the black list may win again once its results
// are erased (a rehearsal's no-show is in the hall on the night). A row the
// operator has changed or deleted since is theirs and stays as it is.
void releaseAbsentees(Connection& connection) {
    const QStringList fields = {QStringLiteral("RecNo"), QStringLiteral("sNo"),
                                QStringLiteral("sName"), QStringLiteral("sCompCode"),
                                QStringLiteral("sDartNo")};
    for (const QVariantList& row : journal::absenceBlackRows(connection)) {
        if (connection.execute(sql::deleteBlackListRow(row[0].toLongLong(), row[1].toString(),
                                                       row[3].toString())) > 0)
            journal::appendListChange(connection, journal::List::Black, fields, row, {});
    }
}

} // namespace

void ResetDraw(Connection& connection) {
    // A reset cut short must not leave the winners gone while the counts
    // still say drawn, or the reverse.
    try {
        Transaction transaction(connection);
        connection.execute(sql::resetItemCounts());
        connection.execute(sql::deleteAllWinners());
        connection.execute(sql::uncheckAllWhiteRows());
        releaseAbsentees(connection);
        journal::appendReset(connection);
        transaction.commit();
    } catch (const std::exception& e) {
        throw failureKeeping(e, QStringLiteral("初始化没有完成：没有删除任何中奖记录，"
                                               "各奖项的已抽人数也没有改变。"));
    }
}

void DeleteAllEmployees(Connection& connection) {
    Transaction transaction(connection);
    Query query(connection);
    journal::appendEmployeesCleared(connection, query.execSql(sql::deleteAllEmployees()));
    transaction.commit();
}

SystemSetup::SystemSetup(Connection& connection, Settings& settings)
    : ADOQuery1(connection, sql::selectEmployees()), ADOQuery2(connection, sql::selectAllItems()),
      connection_(connection), settings_(settings), changesAtStart_(totalChanges(connection)) {
    // The journal keeps the employee list's digest through every edit of the
    // grid, as the items whole.
    journal::employees::journalWrites(ADOQuery1);
    ADOQuery2.setNewRecordHook([this](DataSet& items) { ADOQuery2NewRecord(items); });
    // The report prints the items as the journal has them.
    journal::journalItemWrites(ADOQuery2);
    ADOQuery2.setFieldChangeHook([this](DataSet& items, const QString& field) {
        if (field.compare(QLatin1String("iNumber"), Qt::CaseInsensitive) == 0)
            ADOQuery2iNumberChange(items);
    });
}

void SystemSetup::openData() {
    if (!connection_.isOpen()) {
        connection_.open();
        journal::ensure(connection_);
        changesAtStart_ = totalChanges(connection_);
    }
    for (DataSet* data : {&ADOQuery1, &ADOQuery2}) {
        data->close();
        data->open();
    }
}

void SystemSetup::reopenEmployees(EventPump& events, int expectedRows) {
    ADOQuery1.close();
    if (expectedRows < kReadInPlaceRows) {
        ADOQuery1.open();
        return;
    }
    DataSet::Snapshot employees;
    workWhileTurning(events, [&] {
        Connection own;
        own.openLike(connection_);
        employees = DataSet::read(own, ADOQuery1.sql());
    });
    ADOQuery1.openFrom(std::move(employees));
}

bool SystemSetup::ActClearExecute() {
    if (MessageBox::show(kPrompt, QStringLiteral("确定要清除所有员工资料吗?"),
                         MessageBox::Icon::Information,
                         MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok)
        return false;
    ADOQuery1.cancel();
    DeleteAllEmployees(connection_);
    MessageBox::show(QStringLiteral("系统信息"), QStringLiteral("清除员工资料成功！"),
                     MessageBox::Icon::Warning);
    ADOQuery1.close();
    ADOQuery1.open();
    return true;
}

void SystemSetup::ActDelExecute() {
    if (ADOQuery2.isOpen() && !ADOQuery2.isEmpty())
        ADOQuery2.remove();
}

bool SystemSetup::ActIniExecute() {
    if (settings_.IsBlank)
        return true;
    resetDraw();
    return false;
}

bool SystemSetup::confirmPassword(const QString& typed) {
    if (typed != settings_.PassWord) {
        MessageBox::show(kPrompt, QStringLiteral("密码不正确，请重新输入!"),
                         MessageBox::Icon::Information);
        return false;
    }
    resetDraw();
    return true;
}

void SystemSetup::resetDraw() {
    // A prize row being typed is stored first, so the reset covers it.
    if (ADOQuery2.isOpen())
        ADOQuery2.post();
    ResetDraw(connection_);
    drawReset_ = true;
    if (ADOQuery2.isOpen()) {
        const int at = ADOQuery2.position();
        ADOQuery2.close();
        ADOQuery2.open();
        for (int i = 0; i < at && !ADOQuery2.eof(); ++i)
            ADOQuery2.next();
    }
    MessageBox::show(kPromptBlank, QStringLiteral("初始化完成!"), MessageBox::Icon::Information);
}

bool SystemSetup::changedDatabase() {
    return totalChanges(connection_) != changesAtStart_;
}

void SystemSetup::ADOQuery2NewRecord(DataSet& items) {
    items.setField(QStringLiteral("iSeq"), items.recordCount() + 1);
}

void SystemSetup::ADOQuery2iNumberChange(DataSet& items) {
    // The correction sets the field again; that second pass must neither
    // check nor tell again.
    if (checkingPerDraw_)
        return;
    const PerDrawVerdict verdict = checkWinnersPerDraw(items.value(QStringLiteral("iNumber")),
                                                       items.value(QStringLiteral("SumNumber")));
    if (verdict.passes)
        return;
    checkingPerDraw_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{checkingPerDraw_};
    MessageBox::show(kPromptBlank, verdict.refusal, MessageBox::Icon::Information);
    items.setField(QStringLiteral("iNumber"), verdict.corrected);
}

} // namespace tombolix
