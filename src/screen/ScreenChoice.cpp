/*
 * Picks the screen the draw screen belongs on and reports when the set of screens settles after a
 * change. The constructor watches every screen present and each one added; an addition, removal,
 * primary change or geometry change restarts one single-shot timer, and screensChanged is emitted
 * only when it runs out. chosen() hands each screen's name and primary flag, with movedTo_ and the
 * DrawScreen setting, to layout::chooseScreen. next() sets movedTo_, and an added screen clears it
 * again.
 */
#include "screen/ScreenChoice.h"

#include "layout/ScreenFit.h"
#include "store/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace tombolix {

ScreenChoice::ScreenChoice(const Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    // Screens come and go in bursts (a projector's outputs, a resize after
    // the plug): the draw screen follows once the burst is over.
    burst_.setSingleShot(true);
    // Each change restarts the wait, so five changes 50 ms apart give a single screensChanged 200
    // ms after the last one.
    burst_.setInterval(200);
    connect(&burst_, &QTimer::timeout, this, &ScreenChoice::screensChanged);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        movedTo_.clear(); // a projector plugged in takes the draw screen
        watch(added);
        burst_.start();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { burst_.start(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { burst_.start(); });
    for (QScreen* each : QGuiApplication::screens())
        watch(each);
}

void ScreenChoice::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { burst_.start(); });
}

QScreen* ScreenChoice::chosen() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<layout::ScreenInfo> infos;
    for (const QScreen* each : screens)
        infos.append({each->name(), each == QGuiApplication::primaryScreen()});
    const int i = layout::chooseScreen(infos, {movedTo_, settings_.DrawScreen});
    // The index refers to `screens`, because `infos` was built from that list in the same order; a
    // negative index gives nullptr.
    return i < 0 ? nullptr : screens[i];
}

bool ScreenChoice::next(QScreen* here) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        return false;
    // A null or unknown `here` makes indexOf return -1, which counts as the first screen, so the
    // second is chosen; with three screens, index 2 wraps round to 0.
    const int at = std::max(0, int(screens.indexOf(here)));
    movedTo_ = screens[(at + 1) % screens.size()]->name();
    return true;
}

} // namespace tombolix
