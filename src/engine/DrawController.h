#pragma once

#include "engine/DrawEngine.h"

#include <QObject>
#include <QString>

namespace tombolix {

// The one draw that the draw screen and the operator's console both show:
// it owns the engine, takes the draw's commands from either window and tells
// what the engine shows through signals, in the order the engine shows it.
// The windows keep their own widgets and paint from these signals; neither
// owns the draw. One thread, as the engine: a command arriving while a draw
// runs comes nested inside the draw's event pump.
class DrawController : public QObject, private DrawScreen {
    Q_OBJECT
public:
    DrawController(Connection& connection, Settings& settings, EventPump& events,
                   RandomSource& random, MediaPlayer& sounds, QObject* parent = nullptr);
    ~DrawController() override;

    DrawEngine& engine() { return *engine_; }
    // The event's file the draw reads and records in.
    Connection& connection() { return connection_; }
    const DrawEngine& engine() const { return *engine_; }
    DrawPhase phase() const { return phase_; }
    bool isDrawing() const { return engine_->isDrawing(); }

    // Enter, Space, the presenter keys and the start buttons of both windows:
    // a draw, or a stop request while one runs. A fault is shown by the
    // error guard and leaves the draw idle.
    void start();
    // Esc while a draw runs: the draw stops. False when no draw runs, so the
    // window asks the exit question.
    bool requestClose();
    // The window system asked to close during a draw: the draw is asked to
    // end, and closeDue follows once it has.
    void closeWhenDrawEnds();

    // The draw's views opened anew from the file, the current item taken from
    // them and the pool rebuilt; says what is missing to draw.
    void reload();
    // The same in two parts for the program's start: first what the first
    // screen shows (the views but the employee list, the current item), then,
    // once it shows, the employee list read on a worker, what is missing to
    // draw, and the pool.
    void reloadButEmployees();
    void reloadEmployees();
    // The operator chose the item drawn now (F9).
    void chooseItem(int itemRecNo);
    // The items changed in the file (F8, the settings): the current item is
    // read again, or the first open one when it is gone or full.
    void reloadItem();
    // The lists changed: the next draw honours them as stored now.
    void reloadLists();
    // The winner of the last draw at `index` of the engine's shownWinners
    // is absent (DrawEngine::markAbsent); false when nothing was marked.
    bool markAbsent(size_t index);
    // A window changed the event's file outside the draw's commands (the
    // white-list switch): the observers read it again.
    void changedOutside();

Q_SIGNALS:
    void rollingNumberChanged(const QString& text);
    void rollingNameChanged(const QString& text);
    void statusLineChanged(const QString& text);
    // The commands that open dialogs or close the program are usable only
    // while no draw rolls.
    void drawCommandsEnabledChanged(bool enabled);
    void winnerPanelCleared();
    void winnerAdded(const QString& number, const QString& name, int perDraw, int winnerIndex,
                     const QString& department);
    // What changed is to be painted at once, before the engine pauses.
    void paintNow();
    // The winner whose label was just added, with their company.
    void winnerShown(const QString& number, const QString& company, const QString& name);
    void phaseChanged(tombolix::DrawPhase phase);
    // The panel's winner at `panelIndex` was marked absent; the item lost a
    // winner (itemChanged follows).
    void winnerMarkedAbsent(int panelIndex);
    // The current item, its places or the prize may have changed.
    void itemChanged();
    // The event's file changed: by a command of the draw (a winner recorded,
    // a draw ended, an absence) or one the controller was told of (a dialog
    // closed, a reload). Whoever shows the event's contents reads them again.
    void eventChanged();
    // The draw ended that a close request waited for: the window closes now.
    void closeDue();
    // A notice of the draw itself stands open for the operator to answer,
    // and has closed.
    void drawNoticeOpened(const QString& text);
    void drawNoticeClosed();

private:
    // The boxes that say there is nobody or nothing to draw.
    void tellWhatIsMissing();
    // DrawScreen: what the engine shows, passed on to both windows.
    void setRollingNumber(const QString& text) override;
    void setRollingName(const QString& text) override;
    void setStatusLine(const QString& text) override;
    void setDrawCommandsEnabled(bool enabled) override;
    void clearWinnerPanel() override;
    void addWinnerLabel(const QString& number, const QString& name, int perDraw, int winnerIndex,
                        const QString& department) override;
    void showNow() override;
    void winnerFixed(const QString& number, const QString& company, const QString& name) override;
    void drawPhase(DrawPhase phase) override;
    void winnerAbsent(int panelIndex) override;
    void noticeOpened(const QString& text) override;
    void noticeClosed() override;

    Connection& connection_;
    std::unique_ptr<DrawEngine> engine_;
    DrawPhase phase_ = DrawPhase::Idle;
    bool closeAfterDraw_ = false;
};

} // namespace tombolix
