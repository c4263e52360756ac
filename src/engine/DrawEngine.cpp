#include "engine/DrawEngine.h"

#include "engine/DrawTexts.h"
#include "layout/NameMask.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/Seams.h"
#include "store/JournalEmployees.h"
#include "store/Settings.h"
#include "store/Statements.h"

#include <QScopeGuard>

namespace tombolix {

using namespace drawtext;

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

void DrawEngine::reopenViewsButEmployees() {
    ++poolEpoch_;
    qEmpNoList.close();
    for (DataSet* view : {&qAwardList, &qAwardBlank, &qAward, &qAwardItem}) {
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
    // A file that could not gain the mark (read only) reveals nothing.
    CurFinale = qAwardItem.hasField(QStringLiteral("IsFinale")) &&
                qAwardItem.asBoolean(QStringLiteral("IsFinale"));
}

QString DrawEngine::idleStatusText() const {
    if (CurTotal == 0)
        return kAllDrawnStatus;
    return drawingStatus(CurItemName, CurPrize, CurTotal, CurDrawn);
}

// ---- Commands --------------------------------------------------------------

void DrawEngine::ActStartExecute() {
    if (Rolling || drawing_) {
        // Nested inside the running draw: a stop request, or the end of a
        // reveal at once. The draw goes on to fix its winners; the operator
        // gets the commands back at once.
        StopRequested = true;
        if (revealing_)
            revealSkipped_ = true;
        screen_.setDrawCommandsEnabled(true);
        return;
    }
    if (refreshDepth > 0)
        return;
    drawing_ = true;
    bool redrawing = false;
    try {
        redrawing = beginRedraw();
        runDraw();
    } catch (...) {
        // The general error handler shows the text; the screen must be idle
        // and usable behind it.
        drawing_ = false;
        Rolling = false;
        StopRequested = false;
        if (redrawing)
            endRedraw(false);
        screen_.setDrawCommandsEnabled(true);
        screen_.drawPhase(DrawPhase::Idle);
        throw;
    }
    drawing_ = false;
    if (redrawing)
        endRedraw(true);
    // Also after a draw that the close command cut short.
    screen_.setDrawCommandsEnabled(true);
    screen_.drawPhase(DrawPhase::Idle);
}

bool DrawEngine::requestClose() {
    if (!Rolling && !drawing_)
        return false;
    StopRequested = true;
    Rolling = false;
    if (revealing_)
        revealSkipped_ = true;
    return true;
}

void DrawEngine::runDraw() {
    StopRequested = false;
    revealSkipped_ = false;
    if (!confirmFewerThanPlaces())
        return;
    screen_.setDrawCommandsEnabled(false);
    screen_.clearWinnerPanel();
    screen_.drawPhase(DrawPhase::Rolling);
    shownWinners.clear();
    if (!qAwardItem.isOpen() || qAwardItem.isEmpty())
        showNotice(kNoItemMessage);
    events_.processEvents();
    // The draw's employees are the list the journal last recorded; a list
    // changed outside the program is entered and read again first.
    if (journal::employees::followBeforeDraw(connection_, events_, qEmpNoList))
        rebuildPool();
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
    screen_.setRollingNumber(rollingNumberText(number));
    screen_.setRollingName(rollingNameText(company, department, name));
}

// With privacy kept the rolling tells no more of a person than their winner's
// label does: the number is masked as the label masks it, then padded or cut
// to the rolling's width.
QString DrawEngine::rollingNumberText(const QString& number) const {
    const QString shown = settings_.MaskNames ? maskedNumber(number) : number;
    return settings_.gdNumer == 0 ? shown : PadNumber(shown, settings_.gdNumer, false);
}

QString DrawEngine::rollingNameText(const QString& company, const QString& department,
                                    const QString& name) const {
    QString text = kRollingPrefix;
    if (settings_.gdShowCom)
        text += QLatin1Char(' ') + company;
    if (settings_.gdShowDept)
        text += QLatin1Char(' ') + department;
    return text + QLatin1Char(' ') + (settings_.MaskNames ? maskedName(name) : name);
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

void DrawEngine::showNotice(const QString& text) {
    screen_.noticeOpened(text);
    // Closed also when the box fails to show.
    const auto closed = qScopeGuard([this] { screen_.noticeClosed(); });
    MessageBox::show(kCaption, text, MessageBox::Icon::Information);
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
