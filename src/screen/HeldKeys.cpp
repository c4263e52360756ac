#include "screen/HeldKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace tombolix {

namespace {

// A person needs far longer to let a key go and press it again; X11 gives a
// repeat's release and press one timestamp.
constexpr quint64 kRepeatGapMs = 20;

class HeldKeyFilter : public QObject {
public:
    explicit HeldKeyFilter(QWidget* screen) : QObject(screen), screen_(screen) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            released_.insert(key->key(), key->timestamp());
            return false;
        }
        if (!onScreen(watched) || !repeated(key))
            return false;
        // Accepting the override keeps the press from the screen's shortcuts;
        // the press itself then goes nowhere.
        if (type == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    bool onScreen(QObject* watched) const {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !screen_ || widget->window() != screen_)
            return false;
        return !qobject_cast<QLineEdit*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget);
    }

    bool repeated(const QKeyEvent* key) const {
        if (key->isAutoRepeat())
            return true;
        // Events made by the program itself carry no time.
        const auto last = released_.constFind(key->key());
        return key->timestamp() != 0 && last != released_.constEnd() && key->timestamp() >= *last &&
               key->timestamp() - *last <= kRepeatGapMs;
    }

    QPointer<QWidget> screen_;
    QHash<int, quint64> released_;
};

} // namespace

void ignoreHeldKeys(QWidget* screen) {
    qApp->installEventFilter(new HeldKeyFilter(screen));
}

} // namespace tombolix
