#include "engine/DrawEngine.h"

#include "engine/NextNumber.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "store/FailureText.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <algorithm>
#include <limits>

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

constexpr int kRollingPauseMs = 50;
// A stop pressed sooner after the start waits until the names have rolled
// this long, so the hall sees every draw's rolling.
constexpr int kLeastRollingMs = 800;
constexpr int kSpinPauseMs = 10;
constexpr int kWinnerPauseMs = 1000;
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

// The status line once a winner could not be recorded: the draw is over.
QString unrecordedStatus(const QString& item, const QString& prize, int total, int drawn) {
    return QStringLiteral("现在抽取:") + item + QStringLiteral(", 奖品:") + prize +
           QStringLiteral(", 共:") + QString::number(total) + QStringLiteral("人,第") +
           nextNumber(drawn) + QStringLiteral("位未能记录,抽奖已停止.");
}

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
    followItemRange(CurrentItemNo);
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
    int rolledMs = 0;
    while ((!StopRequested || (Rolling && rolledMs < kLeastRollingMs)) && RollingStep())
        rolledMs += kRollingPauseMs;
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
    // Set when the draw ended on a winner that could not be recorded; the
    // status line keeps saying so once the draw is over.
    QString failureStatus;
    const bool atOnce = settings_.BatchAtOnce && PerDraw >= kBatchLeast;
    while (winnerIndex <= PerDraw) {
        startSound(QStringLiteral("begin.wav"));
        if (!Rolling)
            break;
        if (!currentItemHasPlaces(itemRecNo))
            break;
        events_.processEvents();
        showStatus(drawingStatus(CurItemName, CurPrize, CurTotal, CurDrawn));

        // iTime + 1 spins, counted so that the largest iTime does not wrap.
        std::optional<Candidate> winner;
        const int lastSpin = atOnce ? 0 : std::max(settings_.iTime, 0);
        for (int spin = 0;; ++spin) {
            winner = Spin();
            if (!winner || spin == lastSpin)
                break;
        }
        bool fromWhiteList = false;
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
            break;
        }

        const QString shownNumber = trimmed(winner->number);
        const QString shownName = trimmed(winner->name);
        const QString shownDepartment = trimmed(winner->department);
        ShowCandidate(shownNumber, trimmed(winner->company), shownDepartment, shownName);
        events_.processEvents();
        // A dialog opened just now may have taken the winner out of the draw
        // (black-listed, deleted, put on a white list); this winner is drawn
        // again from the lists as they stand now.
        if (!stillMayWin(*winner, fromWhiteList, itemRecNo)) {
            reopenLists();
            refreshView(qAwardList);
            continue;
        }
        winnerOrigin = {winner->department, fromWhiteList,
                        int(fromWhiteList ? WhiteKeys.size() : PoolKeys.size())};
        // Recorded before the label goes up, so a failed record never leaves
        // a label for someone who did not win.
        bool recorded = false;
        try {
            recorded = RecordWinner(winner->number, winner->name, QString::number(itemRecNo),
                                    winner->company);
        } catch (const std::exception& e) {
            failureStatus = unrecordedStatus(CurItemName, CurPrize, CurTotal, CurDrawn);
            endWithUnrecordedWinner(*winner, e, failureStatus);
            break;
        }
        if (recorded) {
            events_.processEvents();
            // A dialog opened just now may have removed the winner again.
            if (scalarOf(sql::countPersonWins(winner->number, winner->company)) > 0)
                screen_.addWinnerLabel(shownNumber, shownName, PerDraw, winnerIndex,
                                       shownDepartment);
            if (committedDespiteFailure_) {
                tellCommitTrouble(*winner);
                break;
            }
        }
        sounds_.close();
        // Nothing is painted during the pause; the audience must see the
        // winner before it.
        if (!atOnce || winnerIndex == PerDraw) {
            screen_.showNow();
            events_.sleep(kWinnerPauseMs);
        }
        if (winnerIndex == std::numeric_limits<int>::max())
            break;
        ++winnerIndex;
    }
    startSound(QStringLiteral("end.wav"));
    LoadCurrentItem();
    if (!failureStatus.isEmpty())
        showStatus(failureStatus);
    Rolling = false;
    StopRequested = false;
}

// The person stays on the display as nobody's winner: the number blanked,
// the name line saying why.
void DrawEngine::showNobodyAsWinner(const QString& rollingName) {
    const int width = settings_.gdNumer > 0 ? std::min(settings_.gdNumer, 20) : 4;
    screen_.setRollingNumber(QString(width, QLatin1Char('-')));
    screen_.setRollingName(rollingName);
    screen_.showNow();
}

void DrawEngine::endWithUnrecordedWinner(const Candidate& winner, const std::exception& failure,
                                         const QString& status) {
    Rolling = false;
    sounds_.close();
    showNobodyAsWinner(kNotRecordedName);
    showStatus(status);
    screen_.showNow();
    const QString person =
        QStringLiteral("%1（工号 %2）").arg(trimmed(winner.name), trimmed(winner.number));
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
                                    "但写入时出错：%3\n"
                                    "本次抽奖已停止。请先排除故障，再继续抽奖。")
                         .arg(trimmed(winner.name), trimmed(winner.number), cause),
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
    std::vector<int> open;
    for (int i = 0; i < int(WhiteKeys.size()); ++i) {
        if (PickWhiteListRow(i) && !IsExcluded(qAward.asString(QStringLiteral("sNo")),
                                               qAward.asString(QStringLiteral("sCompCode"))))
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
