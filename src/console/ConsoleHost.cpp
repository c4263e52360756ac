/*
 * Keeps the operator's console in step with the draw screen. Each screenFollowed signal reruns
 * follow, which shows the console maximised on the primary screen while the draw screen is visible
 * elsewhere, and hides it otherwise. The console is built on first need from consoleLinks and
 * registered with dialoghome, and the screen's closed signal closes it.
 */
#include "console/ConsoleHost.h"

#include "console/ConsoleWindow.h"
#include "screen/StartFrm.h"
#include "widgets/DialogHome.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tombolix {

ConsoleHost::ConsoleHost(TStartFrm& screen, const QString& startCheckLine, QObject* parent)
    : QObject(parent), screen_(screen), startCheckLine_(startCheckLine) {
    connect(&screen_, &TStartFrm::screenFollowed, this, &ConsoleHost::follow);
    connect(&screen_, &TStartFrm::closed, this, &ConsoleHost::programEnds);
}

// Unregistered from dialoghome before deletion, so nothing there keeps pointing at it.
ConsoleHost::~ConsoleHost() {
    dialoghome::setConsole(nullptr);
    delete console_;
}

void ConsoleHost::follow() {
    QScreen* laptop = QGuiApplication::primaryScreen();
    // All four must hold. A single screen, a hidden draw screen, or a draw screen back on the
    // primary one gives false.
    const bool wanted = screen_.isVisible() && laptop && QGuiApplication::screens().size() > 1 &&
                        screen_.screen() != laptop;
    if (!wanted) {
        if (console_ && console_->isVisible()) {
            console_->hide();
            screen_.activateWindow();
        }
        return;
    }
    if (!console_) {
        console_ = new ConsoleWindow(screen_.draw(), consoleLinks(screen_), startCheckLine_);
        // Later screen changes also prompt the console to recopy the hall picture.
        connect(&screen_, &TStartFrm::screenFollowed, console_, &ConsoleWindow::hallChanged);
    }
    console_->winId(); // its window, to give it the laptop's screen
    // An ordinary window of the laptop, maximised there, also where no window
    // manager maximises it.
    console_->windowHandle()->setScreen(laptop);
    console_->setGeometry(laptop->availableGeometry());
    console_->showMaximized();
    dialoghome::setConsole(console_);
    console_->raise();
    console_->activateWindow();
}

ConsoleLinks consoleLinks(TStartFrm& s) {
    ConsoleLinks links;
    links.keys = s.actions();
    links.currentItem = s.ActSetCurrItem;
    links.newItem = s.ActSetItem;
    links.winners = s.ActList;
    links.setup = s.ActSetup;
    links.lists = s.ActSetBlank;
    links.pagePrev = s.ActPagePrev;
    links.pageHold = s.ActPageHold;
    links.pageNext = s.ActPageNext;
    links.hallPicture = [&s](QSize room) { return s.hallPicture(room); };
    links.music = &s.music();
    return links;
}

void ConsoleHost::programEnds() {
    if (console_)
        console_->closeWithProgram();
}

} // namespace tombolix
