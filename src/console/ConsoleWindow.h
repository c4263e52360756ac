#pragma once

#include "engine/DrawSnapshot.h"

#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tombolix {

class Connection;
class DrawController;
class MediaPlayer;

// What the console is handed of the window that prepares the event (the
// draw screen): the commands of its dialogs and of the winner panel's pages,
// every command with its keys, the hall's picture and the music.
struct ConsoleLinks {
    QList<QAction*> keys;
    QAction* currentItem = nullptr; // F9
    QAction* newItem = nullptr;     // F8
    QAction* winners = nullptr;     // F11
    QAction* setup = nullptr;       // F10
    QAction* lists = nullptr;       // F2
    QAction* pagePrev = nullptr;
    QAction* pageHold = nullptr;
    QAction* pageNext = nullptr;
    // The draw screen as the hall sees it, fitted into the size given; a
    // null picture while it is not shown.
    std::function<QPixmap(QSize)> hallPicture;
    const MediaPlayer* music = nullptr;
};

// The operator's console on the laptop while the draw screen stands on the
// projector: the draw at a glance (the item, its places, who may still win
// it, a small copy of what the hall sees, the winners, the items to come,
// the journal's last entries) and the draw's commands as buttons. It
// observes the draw's controller and gives it its commands; it shares the
// draw screen's other commands and keys, so either window does the same.
class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    // `startCheckLine`: what the start's check of the record found, shown
    // under the journal's fingerprint.
    ConsoleWindow(DrawController& draw, ConsoleLinks links, const QString& startCheckLine,
                  QWidget* parent = nullptr);

    // The program ends: the console closes with the draw screen.
    void closeWithProgram();
    // The hall's picture changed outside the draw (the draw screen moved to
    // another screen): copied anew.
    void hallChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closing the console is the exit command, as Esc.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildItemBox();
    QWidget* buildButtons();
    QWidget* buildPreview();
    QPushButton* addButton(QLayout* row, const QString& text, QAction* follows);
    // The round the next start draws (the item, or the absent winners'
    // re-draw).
    void showItem(const DrawSnapshot& draw);
    // The winners, the items to come, the journal and its fingerprint as the
    // file holds them; while a draw runs only the journal and fingerprint
    // (its winners come one by one as it shows them). What cannot be read is
    // said in the journal's list.
    void readEvent();
    void readJournal(Connection& connection);
    // Shows the round or reads the event again soon after a change, several
    // changes in one: a draw of hundreds of winners changes both for each.
    void itemSoon();
    void eventSoon();
    void refresh();
    void addWinner(const QString& number, const QString& name, const QString& department,
                   const QString& item);
    void phaseChanged(DrawPhase phase);
    // The background music's line: the file, playing or not, its position.
    void showMusic();
    // A new copy of the draw screen, scaled into the preview.
    void copyScreen();
    // Copies soon after a change, several changes in one.
    void copySoon();

    DrawController& draw_;
    const ConsoleLinks links_;
    QLabel* item_;
    QLabel* prize_;
    QLabel* places_;
    QLabel* mayWin_;
    QLabel* music_;
    QLabel* preview_;
    QTableWidget* winners_;
    QListWidget* items_;
    QListWidget* journal_;
    QLabel* fingerprint_;
    const QString startCheckLine_;
    QTimer rollingCopies_;
    QTimer nextCopy_;
    QTimer idleCopies_;
    QTimer musicLine_;
    QTimer nextRefresh_;
    bool itemDue_ = false;
    bool eventDue_ = false;
    bool programEnds_ = false;
};

} // namespace tombolix
