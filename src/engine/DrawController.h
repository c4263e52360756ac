#pragma once

#include "engine/DrawEngine.h"
#include "engine/DrawSnapshot.h"
#include "platform/Database.h"
#include "store/Settings.h"

#include <QObject>
#include <QString>
#include <memory>

namespace tombolix {

// The one owner of the event's draw: the event's file, its settings and the
// draw engine are its own. Every view (the draw screen, the operator's
// console, the hall's copy of a notice) takes its commands here and shows
// what its signals tell, in the order the draw shows it; no view reads or
// writes the engine. One thread, as the engine: a command arriving while a
// draw runs comes nested inside the draw's event pump.
class DrawController : public QObject, private DrawScreen {
    Q_OBJECT
public:
    DrawController(EventPump& events, RandomSource& random, MediaPlayer& sounds,
                   QObject* parent = nullptr);
    ~DrawController() override;

    // The event's file beside the program opened; false, with the cause in
    // openFailure, when it cannot be (the boxes say so).
    bool openEvent();
    const QString& openFailure() const { return openFailure_; }
    // The event's file, for the dialogs that change it; each tells the
    // controller what it changed.
    Connection& connection() { return connection_; }
    // The settings of this run, read and written by the draw screen's
    // refresh and its edit panels; every draw reads them as they stand.
    Settings& settings() { return settings_; }

    // The draw as it stands now.
    DrawSnapshot snapshot() const;
    DrawPhase phase() const { return phase_; }
    bool isDrawing() const { return engine_->isDrawing(); }
    bool isRolling() const { return engine_->Rolling; }
    bool isRefreshing() const { return engine_->refreshDepth > 0; }
    // The status line of the current item while no draw runs.
    QString idleStatusText() const { return engine_->idleStatusText(); }
    // How many may still win the item now, as the next draw of it would
    // count: the pool under its range and its white-list designations.
    int mayWinCount(int item);

    // Enter, Space, the presenter keys and the start buttons of every view:
    // a draw, or a stop request while one runs. With the event's file not
    // open, says so and offers to open it again (reopened follows). A fault
    // is shown by the error guard and leaves the draw idle.
    void start();
    // Esc, the exit picture and button: while a draw runs it is asked to
    // stop; else the exit question, and closeDue on 是.
    void close();
    // The window system asked to close during a draw: the draw is asked to
    // end, and closeDue follows once it has.
    void closeWhenDrawEnds();

    // While one stands, the event is being read anew and events run: a
    // start is refused, for a draw would run on a half-read pool.
    class Refreshing {
    public:
        explicit Refreshing(DrawController& draw);
        ~Refreshing();
        Refreshing(const Refreshing&) = delete;
        Refreshing& operator=(const Refreshing&) = delete;

    private:
        DrawController& draw_;
    };

    // The draw's views opened anew from the file, the current item taken from
    // them and the pool rebuilt; says what is missing to draw.
    void reload();
    // The file changed under the draw (the settings dialog's employees,
    // items or reset): every view read anew and the pool rebuilt; the current
    // item is kept while it stays open.
    void reloadKeepingItem();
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
    // The last draw's winner at `index` of snapshot().winners is absent:
    // their win taken back, the place drawn again by the next start
    // (WinnerRemoval.h); false when nothing was marked.
    bool markAbsent(size_t index);
    // A view changed the event's file outside the draw's commands (the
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
    // A winner is recorded and placed: first their label, then what shows
    // with it (their photo).
    void winnerAdded(const tombolix::DrawnWinner& winner);
    void winnerShown(const tombolix::DrawnWinner& winner);
    // What changed is to be painted at once, before the draw pauses.
    void paintNow();
    void phaseChanged(tombolix::DrawPhase phase);
    // The panel's winner at `panelIndex` was marked absent; the item lost a
    // winner (itemChanged follows).
    void winnerMarkedAbsent(int panelIndex);
    // The current item, its places, the prize or the re-draw waiting may
    // have changed.
    void itemChanged(const tombolix::DrawSnapshot& draw);
    // The event's file changed: by a command of the draw (a winner recorded,
    // a draw ended, an absence) or one the controller was told of (a dialog
    // closed, a reload). Whoever shows the event's contents reads them again.
    void eventChanged();
    // The event's file was opened again after it had failed: every view
    // reads the event anew.
    void reopened();
    // The program is to close: the exit was confirmed, or the draw ended
    // that a close request waited for.
    void closeDue();
    // A notice of the draw itself stands open for the operator to answer,
    // and has closed.
    void drawNoticeOpened(const QString& text);
    void drawNoticeClosed();

private:
    // The boxes that say there is nobody or nothing to draw.
    void tellWhatIsMissing();
    // DrawScreen: what the engine shows, passed on to every view.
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

    void tellItemChanged();
    // A start while the event's file is not open: why, and the offer.
    void offerToOpenEventFile();

    Connection connection_;
    Settings settings_;
    // After the connection its views read from, so it goes first.
    std::unique_ptr<DrawEngine> engine_;
    QString openFailure_;
    DrawPhase phase_ = DrawPhase::Idle;
    bool closeAfterDraw_ = false;
    // The winner the engine placed last, told again once it is shown.
    DrawnWinner placed_;
};

} // namespace tombolix
