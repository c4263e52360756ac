#include "screen/PanelKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace tombolix {

namespace {

bool isTextBox(const QObject* o) {
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool plainKey(const QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    return m == Qt::NoModifier || m == Qt::ShiftModifier;
}

// A key a text box needs for itself: a character, a cursor or deletion key,
// or one of the standard editing commands.
bool textKey(const QKeyEvent* e) {
    for (QKeySequence::StandardKey k :
         {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::DeleteCompleteLine})
        if (e->matches(k))
            return true;
    if (!plainKey(e))
        return false;
    if (e->key() < Qt::Key_Escape) // printable, Space included
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

class PanelKeyFilter : public QObject {
public:
    PanelKeyFilter(QWidget* panel, QAbstractButton* ok, QAbstractButton* cancel)
        : QObject(panel), ok_(ok), cancel_(cancel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == parent()) {
            giveKeysBack();
            return false;
        }
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool textBox = isTextBox(watched);
        QAbstractButton* press = nullptr;
        if (key->key() == Qt::Key_Escape && plainKey(key))
            press = cancel_;
        else if (isEnter(key) && plainKey(key))
            press = textBox || qobject_cast<QCheckBox*>(watched)
                        ? ok_.data()
                        : qobject_cast<QAbstractButton*>(watched);
        const bool ours =
            press || (textBox ? textKey(key) : key->key() == Qt::Key_Space && plainKey(key));
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override hands the key to the control instead of
            // the window's shortcut.
            if (ours)
                event->accept();
            return false;
        }
        if (!press)
            return false;
        if (press->isEnabled())
            press->click();
        return true;
    }

private:
    // Qt leaves the focus on a hidden control when nothing else on the
    // screen takes it; the closed panel would then keep the screen's keys.
    // The window's own focus child counts too: while a message box is open
    // it is the one the window gives the keys to when it is active again.
    void giveKeysBack() {
        auto* panel = static_cast<QWidget*>(parent());
        for (QWidget* focus : {QApplication::focusWidget(), panel->window()->focusWidget()})
            if (focus && panel->isAncestorOf(focus))
                focus->clearFocus();
    }

    QPointer<QAbstractButton> ok_;
    QPointer<QAbstractButton> cancel_;
};

} // namespace

void installPanelKeys(QWidget* panel, QAbstractButton* ok, QAbstractButton* cancel) {
    auto* filter = new PanelKeyFilter(panel, ok, cancel);
    panel->installEventFilter(filter);
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        if (isTextBox(control) || qobject_cast<QAbstractButton*>(control))
            control->installEventFilter(filter);
    }
}

} // namespace tombolix
