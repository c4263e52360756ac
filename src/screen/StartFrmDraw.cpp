// The draw on the draw screen: its keys, and what the screen shows of it as
// the controller tells.
#include "layout/NameMask.h"
#include "layout/ScreenLayout.h"
#include "layout/WinnerPanelLayout.h"
#include "platform/ErrorGuard.h"
#include "screen/AbsentChooser.h"
#include "screen/FingerprintElement.h"
#include "screen/HallNotice.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "screen/WinnerPanelPages.h"
#include "widgets/ScreenWidgets.h"

#include <QApplication>
#include <QCloseEvent>

namespace tombolix {

void TStartFrm::ActStartExecute() {
    draw_.start();
}

void TStartFrm::ActCloseExecute() {
    draw_.close();
}

void TStartFrm::ActRemoteExecute() {
    // The panels' text boxes keep these keys for themselves; on a panel's
    // button or check box they do nothing rather than start a draw behind it.
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* panel :
         {gbTiltl, gbEmp, gbNo, gbArad, gbButton, gbPSW, gbShow, gbPhoto, gbPrize})
        if (focus && panel->isVisible() && panel->isAncestorOf(focus))
            return;
    ActStartExecute();
}

void TStartFrm::ActAbsentExecute() {
    runGuarded([this] {
        // With a console the list opens there: the hall sees only the draw.
        commands_->bringToOperator(absentChooser);
        absentChooser->open();
    });
}

void TStartFrm::closeEvent(QCloseEvent* event) {
    if (draw_.isDrawing()) {
        // Closing now would leave the draw running unseen, with the event
        // file open; the winner under way is still fixed and recorded.
        draw_.closeWhenDrawEnds();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void TStartFrm::RzPanel1DblClick() {
    Q_EMIT winnerPanelDoubleClicked();
}

void TStartFrm::followDraw() {
    DrawController* draw = &draw_;
    connect(draw, &DrawController::rollingNumberChanged, this, &TStartFrm::setRollingNumber);
    connect(draw, &DrawController::rollingNameChanged, this, &TStartFrm::setRollingName);
    connect(draw, &DrawController::statusLineChanged, this, &TStartFrm::setStatusLine);
    connect(draw, &DrawController::drawCommandsEnabledChanged, this,
            &TStartFrm::setDrawCommandsEnabled);
    connect(draw, &DrawController::winnerPanelCleared, this, &TStartFrm::clearWinnerPanel);
    connect(draw, &DrawController::winnerAdded, this, [this](const DrawnWinner& w) {
        addWinnerLabel(w.number, w.name, w.perDraw, w.index, w.department);
    });
    connect(draw, &DrawController::paintNow, this, &TStartFrm::showNow);
    connect(draw, &DrawController::winnerShown, this,
            [this](const DrawnWinner& w) { winnerFixed(w.number, w.company, w.name); });
    connect(draw, &DrawController::winnerMarkedAbsent, this, &TStartFrm::winnerAbsent);
    connect(draw, &DrawController::closeDue, this, &QWidget::close);
    // The event's file opened again after it had failed.
    connect(draw, &DrawController::reopened, this,
            [this] { runGuarded([this] { RefreshScreen(); }); });
    // The fingerprint of the journal's last entry after every change; while
    // a draw runs, once it has ended.
    connect(draw, &DrawController::eventChanged, this, [this] {
        if (!draw_.isDrawing())
            fingerprint_->show();
    });
    hallNotice_ = new HallNotice(this);
    connect(draw, &DrawController::drawNoticeOpened, hallNotice_, &HallNotice::opened);
    connect(draw, &DrawController::drawNoticeClosed, hallNotice_, &HallNotice::closed);
}

void TStartFrm::centreHorizontally(QWidget* widget) {
    widget->move(layout::centred(ScreenWidth, widget->width()), widget->y());
}

void TStartFrm::setRollingNumber(const QString& text) {
    number1->setTextSized(text);
    centreHorizontally(number1);
}

void TStartFrm::setRollingName(const QString& text) {
    if (draw_.isRolling())
        pictures->rolling();
    EmpName->setTextSized(text);
    centreHorizontally(EmpName);
}

void TStartFrm::setStatusLine(const QString& text) {
    descs->setTextSized(text);
    centreHorizontally(descs);
}

void TStartFrm::setDrawCommandsEnabled(bool enabled) {
    for (QAction* action : {ActSetItem, ActSetCurrItem, ActSetup, ActList, ActSetBlank, ActClose})
        action->setEnabled(enabled);
}

void TStartFrm::clearWinnerPanel() {
    absentChooser->dismiss();
    pictures->rolling();
    winnerPages_->clear();
}

void TStartFrm::addWinnerLabel(const QString& number, const QString& name, int perDraw,
                               int winnerIndex, const QString& department) {
    const bool masked = settings.MaskNames;
    ClickLabel* label = winnerPages_->add(
        winnerLabelLines(masked ? maskedNumber(number) : number, masked ? maskedName(name) : name,
                         department, settings.ShowDept, settings.ShowNO),
        perDraw, settings.ShowR, ScreenHeight);
    label->setObjectName(QStringLiteral("Lab") + QString::number(winnerIndex));
    connect(label, &ClickLabel::doubleClicked, this, &TStartFrm::RzPanel1DblClick);
}

void TStartFrm::winnerFixed(const QString& number, const QString& company, const QString& name) {
    const QString shown = settings.MaskNames ? maskedName(name) : name;
    pictures->winnerFixed(number, company, shown);
    if (!winnerPages_->labels().empty())
        pictures->addPanelCard(winnerPages_->labels().back(), shown);
}

void TStartFrm::winnerAbsent(int panelIndex) {
    winnerPages_->strikeOut(panelIndex);
}

void TStartFrm::showNow() {
    repaint();
}

} // namespace tombolix
