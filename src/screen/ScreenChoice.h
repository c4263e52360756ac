#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QScreen;

namespace tombolix {

struct Settings;

// Which screen the draw screen belongs on: the one F12 last chose, else the
// one the settings name (DrawScreen=), else the projector. Watches the
// screens as they are plugged in, removed or resized, and tells once such a
// burst is over, so the draw screen follows, also while a draw runs.
class ScreenChoice : public QObject {
    Q_OBJECT
public:
    // `settings`: the settings in memory, read anew by every refresh.
    explicit ScreenChoice(const Settings& settings, QObject* parent = nullptr);

    // nullptr without any screen.
    QScreen* chosen() const;
    // F12: the screen after `here` is chosen, for this run; false with only
    // one screen.
    bool next(QScreen* here);

Q_SIGNALS:
    // A screen came, went or changed its size or place; a projector plugged
    // in has taken back what F12 chose.
    void screensChanged();

private:
    void watch(QScreen* screen);

    const Settings& settings_;
    QString movedTo_; // the screen F12 chose
    QTimer burst_;
};

} // namespace tombolix
