#include "widgets/DialogHome.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace tombolix::dialoghome {

namespace {
QPointer<QWidget>& consoleWindow() {
    static QPointer<QWidget> console;
    return console;
}

QWidget* drawScreen() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("StartFrm"))
            return top;
    return nullptr;
}
} // namespace

bool onProjector(const QWidget* window) {
    return QGuiApplication::screens().size() > 1 && window->screen() &&
           window->screen() != QGuiApplication::primaryScreen();
}

void setConsole(QWidget* console) {
    consoleWindow() = console;
}

QWidget* console() {
    QWidget* shown = consoleWindow();
    return shown && shown->isVisible() ? shown : nullptr;
}

QWidget* parentFor(QWidget* own) {
    QWidget* shown = console();
    return shown ? shown : own;
}

QWidget* owner() {
    QWidget* active = QApplication::activeWindow();
    QWidget* screen = drawScreen();
    if (QWidget* shown = console())
        return active && active != screen ? active : shown;
    // The draw screen on a projector before the console shows (the start's
    // messages, once the first screen is up): the box goes to the laptop.
    const bool screenInHall = screen && onProjector(screen);
    if (active && !(active == screen && screenInHall))
        return active;
    if (screenInHall)
        return nullptr;
    return screen;
}

void placeAlone(QWidget* box) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    box->adjustSize();
    // Moved before it shows, the dialog keeps this place.
    QRect frame(QPoint(), box->size());
    frame.moveCenter(primary->availableGeometry().center());
    box->move(frame.topLeft());
}

} // namespace tombolix::dialoghome
