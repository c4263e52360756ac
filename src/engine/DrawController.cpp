/*
 * Owns the event's connection, settings and draw engine, and turns each engine screen callback
 * into a Qt signal so views never touch the engine. Commands from views (start, close) run the
 * engine inside runGuarded. The reload variants reopen the engine's views, pick the current item
 * and rebuild the pool in a fixed order, then end with itemChanged carrying a fresh snapshot and
 * eventChanged. closeAfterDraw_ links closeWhenDrawEnds to the end of the outermost start. placed_
 * carries the last placed winner from addWinnerLabel to winnerFixed.
 */
#include "engine/DrawController.h"

#include "engine/DrawTexts.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "store/DrawDatabase.h"

#include <QDir>

namespace tombolix {

// The engine keeps references to connection_ and settings_, which are constructed first because
// they are declared before engine_. The controller passes itself as the engine's screen through
// its private DrawScreen base.
DrawController::DrawController(EventPump& events, RandomSource& random, MediaPlayer& sounds,
                               QObject* parent)
    : QObject(parent),
      engine_(std::make_unique<DrawEngine>(connection_, settings_, static_cast<DrawScreen&>(*this),
                                           events, random, sounds)) {}

DrawController::~DrawController() = default;

bool DrawController::openEvent() {
    return ConnectDatabase(connection_, &openFailure_);
}

DrawSnapshot DrawController::snapshot() const {
    const DrawEngine& draw = *engine_;
    DrawSnapshot s;
    s.phase = phase_;
    s.drawing = draw.isDrawing();
    s.rolling = draw.Rolling;
    s.refreshing = isRefreshing();
    // With no current item (number 0 or below), the item fields keep DrawSnapshot's defaults.
    if (draw.CurrentItemNo > 0) {
        s.item = draw.CurrentItemNo;
        s.itemName = draw.CurItemName;
        s.prize = draw.CurPrize;
        s.total = draw.CurTotal;
        s.drawn = draw.CurDrawn;
    }
    s.redraw = draw.redraw;
    s.poolSize = int(draw.PoolKeys.size());
    s.winners = draw.shownWinners;
    s.mayMarkAbsent = draw.mayMarkAbsent();
    return s;
}

int DrawController::mayWinCount(int item) {
    // An item number of 0 or below counts the whole pool: with 120 pool keys the answer is 120,
    // with no range or white-list rules applied.
    return item > 0 ? engine_->mayWinCount(item) : int(engine_->PoolKeys.size());
}

void DrawController::start() {
    // This is only checked when no draw runs. A nested start during a draw still reaches the
    // engine as a stop request, even with the file closed.
    if (!connection_.isOpen() && !engine_->isDrawing()) {
        runGuarded([this] { offerToOpenEventFile(); });
        return;
    }
    runGuarded([this] { engine_->ActStartExecute(); });
    // Only the outermost start sees the draw end; a nested one was a stop.
    if (closeAfterDraw_ && !engine_->isDrawing()) {
        closeAfterDraw_ = false;
        Q_EMIT closeDue();
    }
}

void DrawController::close() {
    runGuarded([this] {
        // A running or rolling draw is asked to stop, and no exit question is shown.
        if (engine_->requestClose())
            return;
        if (MessageBox::show(QStringLiteral("退出系统"), QStringLiteral("  真的要退出系统吗？   "),
                             MessageBox::Icon::Question,
                             MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes)
            Q_EMIT closeDue();
    });
}

void DrawController::closeWhenDrawEnds() {
    // The flag is set first, so the start() call that is still running sees it once its draw has
    // ended and emits closeDue.
    closeAfterDraw_ = true;
    engine_->requestClose();
}

void DrawController::offerToOpenEventFile() {
    const QString file = QDir::toNativeSeparators(ProgramDir::file(drawdb::kFileName));
    // An empty stored failure falls back to a generic "not open" cause.
    const QString cause =
        openFailure_.isEmpty() ? QStringLiteral("数据库连接未打开") : openFailure_;
    if (MessageBox::show(QStringLiteral("系统提示"),
                         QStringLiteral("活动数据文件 %1 没有打开，现在不能抽奖。\n原因：%2\n"
                                        "排除原因后，要重新打开它吗？")
                             .arg(file, cause),
                         MessageBox::Icon::Warning,
                         MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    // Views are only told to read again when the file really opened; a second failure leaves its
    // cause in openFailure_ for the next offer.
    if (openEvent())
        Q_EMIT reopened();
}

DrawController::Refreshing::Refreshing(DrawController& draw) : draw_(draw) {
    // Refreshing can be nested; the engine refuses a start while the depth is above zero.
    ++draw_.engine_->refreshDepth;
}

DrawController::Refreshing::~Refreshing() {
    --draw_.engine_->refreshDepth;
}

void DrawController::reload() {
    DrawEngine& draw = *engine_;
    draw.reopenViews();
    // The views are reopened before the missing-data notices, so the notices judge fresh rows. The
    // pool is rebuilt only after the current item is taken, because the pool follows that item's
    // range.
    tellWhatIsMissing();
    draw.takeCurrentItem();
    draw.rebuildPool();
    tellItemChanged();
    Q_EMIT eventChanged();
}

void DrawController::reloadKeepingItem() {
    engine_->reopenViews();
    // Unlike reload, takeCurrentItem is skipped; LoadCurrentItem in reloadItem keeps the chosen
    // item while it stays open.
    engine_->rebuildPool();
    reloadItem();
}

void DrawController::reloadButEmployees() {
    // The employee list is left closed and no pool is built; reloadEmployees must follow to make a
    // draw possible.
    engine_->reopenViewsButEmployees();
    engine_->takeCurrentItem();
    tellItemChanged();
    Q_EMIT eventChanged();
}

void DrawController::reloadEmployees() {
    engine_->readEmployees();
    tellWhatIsMissing();
    engine_->rebuildPool();
    tellItemChanged();
    Q_EMIT eventChanged();
}

void DrawController::tellWhatIsMissing() {
    DrawEngine& draw = *engine_;
    // The two checks are independent, so both notices can show, one after the other.
    if (draw.qEmpNoList.isEmpty())
        draw.showNotice(QStringLiteral("员工资料为空，请先导入员工资料!"));
    if (draw.qAwardItem.isEmpty())
        draw.showNotice(QStringLiteral("奖项已经抽完，或未设置奖项!"));
}

void DrawController::chooseItem(int itemRecNo) {
    engine_->CurrentItemNo = itemRecNo;
    reloadItem();
}

void DrawController::reloadItem() {
    engine_->LoadCurrentItem();
    tellItemChanged();
    Q_EMIT eventChanged();
}

void DrawController::reloadLists() {
    engine_->reopenLists();
    tellItemChanged();
    Q_EMIT eventChanged();
}

bool DrawController::markAbsent(size_t index) {
    // Also when nothing was marked or a fault came: the record may have gone
    // another way meanwhile.
    bool marked = false;
    try {
        marked = engine_->markAbsent(index);
    } catch (...) {
        Q_EMIT eventChanged();
        throw;
    }
    Q_EMIT eventChanged();
    return marked;
}

void DrawController::changedOutside() {
    tellItemChanged();
    Q_EMIT eventChanged();
}

void DrawController::tellItemChanged() {
    Q_EMIT itemChanged(snapshot());
}

void DrawController::setRollingNumber(const QString& text) {
    Q_EMIT rollingNumberChanged(text);
}

void DrawController::setRollingName(const QString& text) {
    Q_EMIT rollingNameChanged(text);
}

void DrawController::setStatusLine(const QString& text) {
    Q_EMIT statusLineChanged(text);
    // The line names the item and the place drawn next.
    tellItemChanged();
}

void DrawController::setDrawCommandsEnabled(bool enabled) {
    Q_EMIT drawCommandsEnabledChanged(enabled);
}

void DrawController::clearWinnerPanel() {
    Q_EMIT winnerPanelCleared();
}

void DrawController::addWinnerLabel(const QString& number, const QString& name, int perDraw,
                                    int winnerIndex, const QString& department) {
    // The engine has entered the winner among those it shows.
    const ShownWinner& shown = engine_->shownWinners.back();
    // The company is trimmed here; the copy is kept so winnerFixed can tell the same winner again.
    placed_ = {number,     name,           department,  drawtext::trimmed(shown.company),
               shown.item, shown.itemName, shown.prize, perDraw,
               winnerIndex};
    Q_EMIT winnerAdded(placed_);
}

void DrawController::showNow() {
    Q_EMIT paintNow();
}

void DrawController::winnerFixed(const QString&, const QString&, const QString&) {
    // The arguments are ignored; the winner comes from the last addWinnerLabel.
    Q_EMIT winnerShown(placed_);
    // Its record and journal entry are in the file.
    Q_EMIT eventChanged();
}

void DrawController::winnerAbsent(int panelIndex) {
    Q_EMIT winnerMarkedAbsent(panelIndex);
    tellItemChanged();
}

void DrawController::noticeOpened(const QString& text) {
    Q_EMIT drawNoticeOpened(text);
}

void DrawController::noticeClosed() {
    Q_EMIT drawNoticeClosed();
}

void DrawController::drawPhase(DrawPhase phase) {
    // A repeated phase emits nothing, so observers see each change once.
    if (phase == phase_)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged(phase);
    // The draw's records are all in: its end, however it came.
    if (phase == DrawPhase::Idle)
        Q_EMIT eventChanged();
}

} // namespace tombolix
