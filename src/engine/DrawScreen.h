#pragma once

#include "engine/DrawSnapshot.h"

#include <QString>

namespace tombolix {

// What the draw engine needs of the draw screen. The screen centres a label
// whenever its text changes.
class DrawScreen {
public:
    virtual ~DrawScreen() = default;
    virtual void setRollingNumber(const QString& text) = 0; // number1
    virtual void setRollingName(const QString& text) = 0;   // EmpName
    virtual void setStatusLine(const QString& text) = 0;    // descs
    // ActSetItem, ActSetCurrItem, ActSetup, ActList, ActSetBlank, ActClose.
    virtual void setDrawCommandsEnabled(bool enabled) = 0;
    virtual void clearWinnerPanel() = 0;
    // Places one label (see layout/WinnerPanelLayout.h); the winner is
    // already the last of shownWinners, and the engine has just let pending
    // events run.
    virtual void addWinnerLabel(const QString& number, const QString& name, int perDraw,
                                int winnerIndex, const QString& department) = 0;
    // Paints what changed at once, before a pause.
    virtual void showNow() = 0;
    // The winner whose label was just placed, with their company, so the
    // screen can show their photo. Nothing by default.
    virtual void winnerFixed(const QString& /*number*/, const QString& /*company*/,
                             const QString& /*name*/) {}
    // The draw moved to another phase. Nothing by default.
    virtual void drawPhase(DrawPhase /*phase*/) {}
    // The panel's winner at `panelIndex` (in the order they came) was
    // marked absent. Nothing by default.
    virtual void winnerAbsent(int /*panelIndex*/) {}
    // A notice of the draw itself ("没有可以中奖的人员了！") opened for the
    // operator to answer, and closed again: the hall may see it meanwhile.
    // Nothing by default.
    virtual void noticeOpened(const QString& /*text*/) {}
    virtual void noticeClosed() {}
};

} // namespace tombolix
