#include "engine/DrawController.h"

#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"

#include <QScopeGuard>

namespace tombolix {

DrawController::DrawController(Connection& connection, Settings& settings, EventPump& events,
                               RandomSource& random, MediaPlayer& sounds, QObject* parent)
    : QObject(parent), connection_(connection),
      engine_(std::make_unique<DrawEngine>(connection, settings, static_cast<DrawScreen&>(*this),
                                           events, random, sounds)) {}

DrawController::~DrawController() = default;

void DrawController::start() {
    runGuarded([this] { engine_->ActStartExecute(); });
    // Only the outermost start sees the draw end; a nested one was a stop.
    if (closeAfterDraw_ && !engine_->isDrawing()) {
        closeAfterDraw_ = false;
        Q_EMIT closeDue();
    }
}

bool DrawController::requestClose() {
    return engine_->requestClose();
}

void DrawController::closeWhenDrawEnds() {
    closeAfterDraw_ = true;
    engine_->requestClose();
}

void DrawController::reload() {
    DrawEngine& draw = *engine_;
    draw.reopenViews();
    tellWhatIsMissing();
    draw.takeCurrentItem();
    draw.rebuildPool();
    Q_EMIT itemChanged();
    Q_EMIT eventChanged();
}

void DrawController::reloadButEmployees() {
    engine_->reopenViewsButEmployees();
    engine_->takeCurrentItem();
    Q_EMIT itemChanged();
    Q_EMIT eventChanged();
}

void DrawController::reloadEmployees() {
    engine_->readEmployees();
    tellWhatIsMissing();
    engine_->rebuildPool();
    Q_EMIT itemChanged();
    Q_EMIT eventChanged();
}

void DrawController::tellWhatIsMissing() {
    DrawEngine& draw = *engine_;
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
    Q_EMIT itemChanged();
    Q_EMIT eventChanged();
}

void DrawController::reloadLists() {
    engine_->reopenLists();
    Q_EMIT itemChanged();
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
    Q_EMIT itemChanged();
    Q_EMIT eventChanged();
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
    Q_EMIT itemChanged();
}

void DrawController::setDrawCommandsEnabled(bool enabled) {
    Q_EMIT drawCommandsEnabledChanged(enabled);
}

void DrawController::clearWinnerPanel() {
    Q_EMIT winnerPanelCleared();
}

void DrawController::addWinnerLabel(const QString& number, const QString& name, int perDraw,
                                    int winnerIndex, const QString& department) {
    Q_EMIT winnerAdded(number, name, perDraw, winnerIndex, department);
}

void DrawController::showNow() {
    Q_EMIT paintNow();
}

void DrawController::winnerFixed(const QString& number, const QString& company,
                                 const QString& name) {
    Q_EMIT winnerShown(number, company, name);
    // Its record and journal entry are in the file.
    Q_EMIT eventChanged();
}

void DrawController::winnerAbsent(int panelIndex) {
    Q_EMIT winnerMarkedAbsent(panelIndex);
    Q_EMIT itemChanged();
}

void DrawController::noticeOpened(const QString& text) {
    Q_EMIT drawNoticeOpened(text);
}

void DrawController::noticeClosed() {
    Q_EMIT drawNoticeClosed();
}

void DrawController::drawPhase(DrawPhase phase) {
    if (phase == phase_)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged(phase);
    // The draw's records are all in: its end, however it came.
    if (phase == DrawPhase::Idle)
        Q_EMIT eventChanged();
}

} // namespace tombolix
