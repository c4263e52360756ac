#include "engine/DrawEngine.h"

#include "admin/SystemSetup.h"
#include "engine/NextNumber.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "store/FailureText.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QElapsedTimer>
#include <QPair>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace tombolix {

namespace {

const QString kCaption = QStringLiteral("系统提示");
const QString kNoItemMessage = QStringLiteral("未设置奖项，请先设置奖项！");
const QString kEmptyPoolMessage = QStringLiteral("员工资料为空，请先导入员工资料!");
const QString kNobodyLeftMessage = QStringLiteral("没有可以中奖的人员了！");
const QString kAllDrawnStatus = QStringLiteral("奖项已经抽完，请先设置奖项！");
const QString kRollingPrefix = QStringLiteral("本次中奖者是:");
const QString kNobodyLeftName = QStringLiteral("没有可以中奖的人员了");
const QString kNotRecordedName = QStringLiteral("本次中奖结果未能记录");
const QString kUnconfirmedName = QStringLiteral("本次中奖结果无法确认");
const QString kRecordingName = QStringLiteral("正在记录中奖结果，请稍候…");
const QString kAllDrawnName = QStringLiteral("本奖项已经抽完");

constexpr int kRollingPauseMs = 50;
// A stop pressed sooner after the start waits until the names have rolled
// this long, so the hall sees every draw's rolling.
constexpr int kLeastRollingMs = 800;
constexpr int kSpinPauseMs = 10;
constexpr int kWinnerPauseMs = 1000;
// A record that waits for another program's lock: one try, then turns of
// the event loop a short pause apart before the next.
constexpr int kRecordSliceMs = 10;
constexpr int kTurnsBetweenTries = 10;
constexpr int kTurnPauseMs = 2;
// With the batch setting on, a draw of this many winners or more fixes them
// one after another without spins or pauses; a smaller one keeps its pace,
// as the hall follows each of its names.
constexpr int kBatchLeast = 20;
// Blanks and control characters at both ends, as the screen shows a value.
QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString drawingStatus(const QString& item, const QString& prize, int total, int drawn) {
    return QStringLiteral("现在抽取:") + item + QStringLiteral(", 奖品:") + prize +
           QStringLiteral(", 共:") + QString::number(total) + QStringLiteral("人,正在抽取第") +
           nextNumber(drawn) + QStringLiteral("位.");
}

// The status line once a fault has stopped the draw at a winner: what became
// of that winner ("未能记录", "已记入中奖名单", "无法确认是否已记录").
QString stoppedStatus(const QString& item, const QString& prize, int total, int drawn,
                      const QString& outcome) {
    return QStringLiteral("现在抽取:") + item + QStringLiteral(", 奖品:") + prize +
           QStringLiteral(", 共:") + QString::number(total) + QStringLiteral("人,第") +
           nextNumber(drawn) + QStringLiteral("位") + outcome + QStringLiteral(",抽奖已停止.");
}

const QString kNotRecorded = QStringLiteral("未能记录");
const QString kRecorded = QStringLiteral("已记入中奖名单");
const QString kUnconfirmed = QStringLiteral("无法确认是否已记录");

void showNotice(const QString& text) {
    MessageBox::show(kCaption, text, MessageBox::Icon::Information);
}

} // namespace

DrawEngine::DrawEngine(Connection& connection, Settings& settings, DrawScreen& screen,
                       EventPump& events, RandomSource& random, MediaPlayer& sounds)
    : qEmpNoList(connection, sql::selectEmployees()), qAwardList(connection, sql::selectWinners()),
      qAwardBlank(connection, sql::selectBlackList()), qAward(connection, sql::selectWhiteList()),
      qAwardItem(connection, sql::selectUnfinishedItems()), connection_(connection),
      settings_(settings), screen_(screen), events_(events), random_(random), sounds_(sounds) {}

// ---- Refresh steps ---------------------------------------------------------

void DrawEngine::reopenViews() {
    ++poolEpoch_;
    for (DataSet* view : {&qAwardList, &qAwardBlank, &qAward, &qAwardItem, &qEmpNoList}) {
        view->close();
        view->open();
    }
}

void DrawEngine::reopenLists() {
    for (DataSet* view : {&qAwardBlank, &qAward}) {
        view->close();
        view->open();
    }
    filterPool();
}

void DrawEngine::takeCurrentItem() {
    if (!qAwardItem.isOpen() || qAwardItem.isEmpty())
        clearCurrentItem();
    else
        copyCurrentItem();
    // Also run at the end of a draw whose winners are recorded: a failed
    // read of the range must not turn into a box that hides that; runDraw
    // reads it again first.
    try {
        followItemRange(CurrentItemNo);
    } catch (const std::exception&) {
        poolRangeKnown = false;
    }
}

void DrawEngine::copyCurrentItem() {
    qAwardItem.first();
    CurrentItemNo = qAwardItem.asInteger(QStringLiteral("RecNo"));
    PerDraw = qAwardItem.asInteger(QStringLiteral("iNumber"));
    CurItemName = qAwardItem.asString(QStringLiteral("ItemName"));
    CurPrize = qAwardItem.asString(QStringLiteral("Awards"));
    CurTotal = qAwardItem.asInteger(QStringLiteral("SumNumber"));
    CurDrawn = qAwardItem.asInteger(QStringLiteral("ExcNum"));
}

QString DrawEngine::idleStatusText() const {
    if (CurTotal == 0)
        return kAllDrawnStatus;
    return drawingStatus(CurItemName, CurPrize, CurTotal, CurDrawn);
}

// ---- Commands --------------------------------------------------------------

void DrawEngine::ActStartExecute() {
    if (Rolling || drawing_) {
        // Nested inside the running draw: a stop request. The draw goes on to
        // fix its winners; the operator gets the commands back at once.
        StopRequested = true;
        screen_.setDrawCommandsEnabled(true);
        return;
    }
    if (refreshDepth > 0)
        return;
    drawing_ = true;
    try {
        runDraw();
    } catch (...) {
        // The general error handler shows the text; the screen must be idle
        // and usable behind it.
        drawing_ = false;
        Rolling = false;
        StopRequested = false;
        screen_.setDrawCommandsEnabled(true);
        throw;
    }
    drawing_ = false;
    // Also after a draw that the close command cut short.
    screen_.setDrawCommandsEnabled(true);
}

bool DrawEngine::requestClose() {
    if (!Rolling && !drawing_)
        return false;
    StopRequested = true;
    Rolling = false;
    return true;
}

void DrawEngine::runDraw() {
    StopRequested = false;
    screen_.setDrawCommandsEnabled(false);
    screen_.clearWinnerPanel();
    if (!qAwardItem.isOpen() || qAwardItem.isEmpty())
        showNotice(kNoItemMessage);
    events_.processEvents();
    const auto noEmployees = [this] { return !qEmpNoList.isOpen() || qEmpNoList.isEmpty(); };
    if (noEmployees()) {
        showNotice(kEmptyPoolMessage);
        return;
    }
    // Range rows another program wrote since the last draw count from now.
    followItemRange(CurrentItemNo);
    Rolling = true;
    startSound(QStringLiteral("begin.wav"));
    // Once nobody in the pool may win there is nobody to roll: the fixing
    // takes the white list's people or says that nobody is left.
    // Esc (Rolling cleared) ends the rolling at once; a stop only once the
    // names have rolled for the least time.
    try {
        int rolledMs = 0;
        while ((!StopRequested || (Rolling && rolledMs < kLeastRollingMs)) && RollingStep())
            rolledMs += kRollingPauseMs;
    } catch (const std::exception& e) {
        // A name that rolled stays up only as nobody's winner.
        endWithUnrecordedWinner(
            std::nullopt, e,
            stoppedStatus(CurItemName, CurPrize, CurTotal, CurDrawn, kNotRecorded));
        StopRequested = false;
        return;
    }
    if (noEmployees()) {
        // The employees went under a nested refresh.
        Rolling = false;
        StopRequested = false;
        showNotice(kEmptyPoolMessage);
        return;
    }
    DrawWinners(CurrentItemNo);
}

bool DrawEngine::RollingStep() {
    if (!pickRandomPoolRow())
        return false;
    const Candidate person = poolCandidate();
    events_.processEvents();
    ShowCandidate(trimmed(person.number), trimmed(person.company), trimmed(person.department),
                  trimmed(person.name));
    events_.sleep(kRollingPauseMs);
    return true;
}

// ---- Fixing phase ----------------------------------------------------------

void DrawEngine::DrawWinners(int itemRecNo) {
    Rolling = true;
    winnerIndex = 1;
    // Set when a fault ended the draw at a winner; the status line keeps
    // saying whether that winner was recorded once the draw is over.
    QString failureStatus;
    bool told = false;
    const bool atOnce = settings_.BatchAtOnce && PerDraw >= kBatchLeast;
    while (winnerIndex <= PerDraw) {
        startSound(QStringLiteral("begin.wav"));
        if (!Rolling)
            break;
        const Fixed fixed = fixWinner(itemRecNo, atOnce, failureStatus, told);
        if (fixed == Fixed::Again)
            continue;
        if (fixed == Fixed::End)
            break;
        sounds_.close();
        // The audience sees the winner at once, before the pause; a batch
        // fixed at once pauses only after its last winner.
        if (!atOnce || winnerIndex == PerDraw) {
            screen_.showNow();
            events_.sleep(kWinnerPauseMs);
        }
        if (winnerIndex == std::numeric_limits<int>::max())
            break;
        ++winnerIndex;
    }
    startSound(QStringLiteral("end.wav"));
    try {
        LoadCurrentItem();
    } catch (const std::exception&) {
        // A box has told how the draw ended, and the status line says it;
        // the same fault once more would only hide that.
        if (!told) {
            Rolling = false;
            StopRequested = false;
            throw;
        }
    }
    if (!failureStatus.isEmpty())
        showStatus(failureStatus);
    Rolling = false;
    StopRequested = false;
}

DrawEngine::Fixed DrawEngine::fixWinner(int itemRecNo, bool atOnce, QString& failureStatus,
                                        bool& told) {
    std::optional<Candidate> winner;
    bool fromWhiteList = false;
    recordUnverified_ = false;
    const int drawnBefore = CurDrawn;
    const auto unrecorded = [&](const std::exception& failure) {
        failureStatus = stoppedStatus(CurItemName, CurPrize, CurTotal, CurDrawn,
                                      recordUnverified_ ? kUnconfirmed : kNotRecorded);
        endWithUnrecordedWinner(winner, failure, failureStatus);
        told = true;
        return Fixed::End;
    };
    try {
        if (!currentItemHasPlaces(itemRecNo))
            return Fixed::End;
        events_.processEvents();
        showStatus(drawingStatus(CurItemName, CurPrize, CurTotal, CurDrawn));

        // iTime + 1 spins, iTime kept to what the settings dialog offers.
        // A close (Esc) cuts them short: the one spinning then is fixed.
        // A batch fixed at once spins once.
        const int lastSpin = atOnce ? 0 : shownCycleCount(settings_.iTime);
        for (int spin = 0;; ++spin) {
            winner = Spin();
            if (!winner || spin == lastSpin || !Rolling)
                break;
        }
        if (settings_.IsBlank) {
            if (auto designated = whiteListWinner(itemRecNo)) {
                winner = designated;
                fromWhiteList = true;
            }
        }
        if (!winner) {
            // The last one shown was someone who may not win.
            showNobodyAsWinner(kNobodyLeftName);
            showNotice(kNobodyLeftMessage);
            told = true;
            return Fixed::End;
        }
        showRecording();
        events_.processEvents();
        // A dialog opened just now may have taken the winner out of the draw
        // (black-listed, deleted, put on a white list); this winner is drawn
        // again from the lists as they stand now.
        if (!stillMayWin(*winner, fromWhiteList, itemRecNo)) {
            reopenLists();
            refreshView(qAwardList);
            return Fixed::Again;
        }
        winnerOrigin = {winner->department, fromWhiteList,
                        int(fromWhiteList ? WhiteKeys.size() : PoolKeys.size())};
    } catch (const std::exception& e) {
        // Nothing of this winner was written.
        return unrecorded(e);
    }

    bool recorded = false;
    try {
        recorded = recordWhenFree(*winner, itemRecNo);
    } catch (const std::exception& e) {
        return unrecorded(e);
    }
    if (!recorded) {
        // Already on record (another copy of the program), or the item
        // filled up or went: nobody is this place's winner.
        if (Rolling)
            return Fixed::Again;
        showNobodyAsWinner(kAllDrawnName);
        return Fixed::End;
    }

    // The record has committed: from here on the winner stands, whatever
    // fails.
    const QString shownNumber = trimmed(winner->number);
    const QString shownName = trimmed(winner->name);
    const QString shownDepartment = trimmed(winner->department);
    bool onRecord = true;
    try {
        ShowCandidate(shownNumber, trimmed(winner->company), shownDepartment, shownName);
        events_.processEvents();
        // A dialog opened just now may have removed the winner again.
        onRecord = scalarOf(sql::countPersonWins(winner->number, winner->company)) > 0;
    } catch (const std::exception&) {
        if (!committedDespiteFailure_) {
            committedDespiteFailure_ = std::current_exception();
            failedReadingBack_ = true;
        }
    }
    if (onRecord) {
        screen_.addWinnerLabel(shownNumber, shownName, PerDraw, winnerIndex, shownDepartment);
        screen_.winnerFixed(shownNumber, trimmed(winner->company), shownName);
    }
    if (committedDespiteFailure_) {
        failureStatus = stoppedStatus(CurItemName, CurPrize, CurTotal, drawnBefore, kRecorded);
        showStatus(failureStatus);
        tellCommitTrouble(*winner);
        told = true;
        return Fixed::End;
    }
    return Fixed::Next;
}

void DrawEngine::showRecording() {
    const int width = settings_.gdNumer > 0 ? std::min(settings_.gdNumer, 20) : 4;
    screen_.setRollingNumber(QString(width, QLatin1Char('-')));
    screen_.setRollingName(kRecordingName);
}

bool DrawEngine::recordWhenFree(const Candidate& winner, int itemRecNo) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            connection_.setLockWait(kRecordSliceMs);
            // Whatever runs between the tries waits for a lock as always.
            const auto sliceOver =
                qScopeGuard([this] { connection_.setLockWait(Connection::kLockWaitMs); });
            try {
                return RecordWinner(winner.number, winner.name, QString::number(itemRecNo),
                                    winner.company);
            } catch (const DbError& e) {
                if ((e.code() & 0xff) != SQLITE_BUSY || waited.elapsed() >= Connection::kLockWaitMs)
                    throw;
            }
        }
        // The window answers within a few milliseconds between the tries,
        // which a screen reader walking the window needs.
        for (int turn = 0; turn < kTurnsBetweenTries; ++turn) {
            events_.processEvents();
            events_.sleep(kTurnPauseMs);
        }
    }
}

// The person stays on the display as nobody's winner: the number blanked,
// the name line saying why.
void DrawEngine::showNobodyAsWinner(const QString& rollingName) {
    const int width = settings_.gdNumer > 0 ? std::min(settings_.gdNumer, 20) : 4;
    screen_.setRollingNumber(QString(width, QLatin1Char('-')));
    screen_.setRollingName(rollingName);
    screen_.showNow();
}

void DrawEngine::endWithUnrecordedWinner(const std::optional<Candidate>& winner,
                                         const std::exception& failure, const QString& status) {
    Rolling = false;
    sounds_.close();
    showNobodyAsWinner(recordUnverified_ ? kUnconfirmedName : kNotRecordedName);
    showStatus(status);
    screen_.showNow();
    if (!winner) {
        MessageBox::show(kCaption,
                         QStringLiteral("第%1位中奖者没有抽出，没有记入中奖名单。\n"
                                        "原因：%2\n"
                                        "本次抽奖已停止。排除故障后可以继续抽奖。")
                             .arg(nextNumber(CurDrawn), failureText(failure)),
                         MessageBox::Icon::Warning);
        return;
    }
    const QString person =
        QStringLiteral("%1（工号 %2）").arg(trimmed(winner->name), trimmed(winner->number));
    const QString text =
        recordUnverified_
            ? QStringLiteral(
                  "无法确认%1是否已记入中奖名单：写入出错后，数据库文件也无法重新打开。\n"
                  "原因：%2\n"
                  "本次抽奖已停止。请排除故障、重新启动程序后，在获奖名单（F11）中查看。")
                  .arg(person, failureText(failure))
            : QStringLiteral("%1没有记入中奖名单，本次不算中奖。\n"
                             "原因：%2\n"
                             "本次抽奖已停止。排除故障后可以继续抽奖。")
                  .arg(person, failureText(failure));
    MessageBox::show(kCaption, text, MessageBox::Icon::Warning);
}

void DrawEngine::tellCommitTrouble(const Candidate& winner) {
    Rolling = false;
    sounds_.close();
    screen_.showNow();
    QString cause;
    try {
        std::rethrow_exception(committedDespiteFailure_);
    } catch (const std::exception& e) {
        cause = failureText(e);
    }
    MessageBox::show(kCaption,
                     QStringLiteral("%1（工号 %2）已记入中奖名单。\n"
                                    "但%3出错：%4\n"
                                    "本次抽奖已停止。请先排除故障，再继续抽奖。")
                         .arg(trimmed(winner.name), trimmed(winner.number),
                              failedReadingBack_ ? QStringLiteral("记入之后读取数据库文件时")
                                                 : QStringLiteral("写入时"),
                              cause),
                     MessageBox::Icon::Warning);
}

bool DrawEngine::currentItemHasPlaces(int itemRecNo) {
    // Without the item's row no count could be raised for a winner.
    if (!qAwardItem.isOpen() || !qAwardItem.locate(QStringLiteral("RecNo"), {itemRecNo}))
        return false;
    if (qAwardItem.asInteger(QStringLiteral("ExcNum")) <
        qAwardItem.asInteger(QStringLiteral("SumNumber")))
        return true;
    qAwardItem.edit();
    qAwardItem.setField(QStringLiteral("IsExec"), true);
    qAwardItem.post();
    return false;
}

std::optional<DrawEngine::Candidate> DrawEngine::Spin() {
    // The pool holds only people who may win, so the one shown stands.
    // Esc reaches the draw during the spins, however many there are.
    events_.processEventsWhenDue();
    if (!pickRandomPoolRow())
        return std::nullopt;
    const Candidate passing = poolCandidate();
    ShowCandidate(trimmed(passing.number), trimmed(passing.company), trimmed(passing.department),
                  trimmed(passing.name));
    events_.sleep(kSpinPauseMs);
    return passing;
}

bool DrawEngine::mayWin(const Candidate& person) {
    return !IsExcluded(person.number, person.company) &&
           !IsOnWhiteList(person.number, person.company);
}

std::optional<DrawEngine::Candidate> DrawEngine::whiteListWinner(int itemRecNo) {
    LoadWhiteList(itemRecNo);
    if (WhiteKeys.empty() || !PickWhiteListRow(int(WhiteKeys.size()) - 1))
        return std::nullopt;
    // The entry loaded last decides whether the white list is used at all.
    if (IsExcluded(qAward.asString(QStringLiteral("sNo")),
                   qAward.asString(QStringLiteral("sCompCode"))))
        return std::nullopt;
    // Only entries whose person may still win are offered: one who already
    // won would get a label and no record.
    // One chance per person, however many rows list them (a list edited by
    // hand, an add stored twice): their first row stands for them.
    std::vector<int> open;
    QSet<QPair<QString, QString>> offered;
    for (int i = 0; i < int(WhiteKeys.size()); ++i) {
        if (!PickWhiteListRow(i))
            continue;
        const QPair<QString, QString> person{qAward.asString(QStringLiteral("sNo")),
                                             qAward.asString(QStringLiteral("sCompCode"))};
        if (offered.contains(person) || IsExcluded(person.first, person.second))
            continue;
        offered.insert(person);
        open.push_back(i);
    }
    const int choice =
        open.size() == 1 ? open.front() : open[size_t(random_.index(int(open.size())))];
    if (!PickWhiteListRow(choice))
        return std::nullopt;
    return Candidate{
        qAward.asString(QStringLiteral("sNo")), qAward.asString(QStringLiteral("sName")),
        qAward.asString(QStringLiteral("sCompCode")), qAward.asString(QStringLiteral("sDartNo"))};
}

// ---- Rows and rules --------------------------------------------------------

bool DrawEngine::PickWhiteListRow(int index) {
    if (index < 0 || index >= int(WhiteKeys.size()) || !qAward.isOpen())
        return false;
    return qAward.locate(QStringLiteral("RecNo"), {WhiteKeys[size_t(index)]});
}

void DrawEngine::LoadWhiteList(int itemRecNo) {
    qAward.close();
    qAward.setSql(sql::selectOpenWhiteRowsOfItem(itemRecNo));
    qAward.open();
    // Keys are taken before any event runs: a nested refresh reopens the
    // view and would restart a walk over it.
    std::vector<int> keys;
    keys.reserve(size_t(qAward.recordCount()));
    for (qAward.first(); !qAward.eof(); qAward.next())
        keys.push_back(qAward.asInteger(QStringLiteral("RecNo")));
    WhiteKeys.clear();
    for (int key : keys) {
        events_.processEvents();
        WhiteKeys.push_back(key);
    }
}

bool DrawEngine::IsExcluded(const QString& number, const QString& company) {
    if (!qAwardBlank.isOpen())
        qAwardBlank.open();
    if (qAwardBlank.locate(QStringLiteral("sNo;sCompCode"), {number, company}))
        return true;
    if (!qAwardList.isOpen())
        qAwardList.open();
    return qAwardList.locate(QStringLiteral("sNo;sCompcode"), {number, company});
}

bool DrawEngine::IsOnWhiteList(const QString& number, const QString& company) {
    Query query(connection_, sql::selectWhiteRowsOfPerson(number, company));
    query.open();
    return !query.isEmpty();
}

void DrawEngine::ShowCandidate(const QString& number, const QString& company,
                               const QString& department, const QString& name) {
    events_.processEvents();
    screen_.setRollingNumber(settings_.gdNumer == 0 ? number
                                                    : PadNumber(number, settings_.gdNumer, false));
    QString text = kRollingPrefix;
    if (settings_.gdShowCom)
        text += QLatin1Char(' ') + company;
    if (settings_.gdShowDept)
        text += QLatin1Char(' ') + department;
    text += QLatin1Char(' ') + name;
    screen_.setRollingName(text);
}

// ---- Screen and sound ------------------------------------------------------

void DrawEngine::startSound(const QString& fileName) {
    sounds_.close();
    sounds_.setUrl(ProgramDir::path() + fileName);
    sounds_.hide();
}

void DrawEngine::showStatus(const QString& text) {
    screen_.setStatusLine(text);
}

QString DrawEngine::PadNumber(const QString& text, int width, bool atRight) {
    // Characters are counted as code points, so a character outside the
    // basic plane is neither split nor counted twice.
    const QList<uint> points = text.toUcs4();
    if (width <= 0)
        return QString();
    if (points.size() >= width)
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), width);
    const QString zeros(width - int(points.size()), QLatin1Char('0'));
    return atRight ? text + zeros : zeros + text;
}

} // namespace tombolix
