#include "screen/PanelKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace tombolix {

namespace {

bool isFunctionKey(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A text box: a line edit, or a spin box, which edits through its own.
bool isTextBox(const QObject* object) {
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

class PanelKeyFilter : public QObject {
public:
    PanelKeyFilter(QWidget* panel, QAbstractButton* ok, QAbstractButton* cancel)
        : QObject(panel), panel_(panel), ok_(ok), cancel_(cancel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            watch(static_cast<QChildEvent*>(event)->child());
        // A hidden panel gives the keys back: Qt leaves the focus on a hidden
        // box when nothing else on the screen takes it.
        if (watched == panel_ && event->type() == QEvent::Hide) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && panel_->isAncestorOf(focus))
                focus->clearFocus();
        }
        if (!isTextBox(watched))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Accepting the override hands the key to the box instead of the
            // screen's command.
            if (!isFunctionKey(key->key()))
                key->accept();
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            QAbstractButton* button = isEnter(key)            ? ok_.data()
                                      : key == Qt::Key_Escape ? cancel_.data()
                                                              : nullptr;
            if (!button)
                return false;
            if (button->isEnabled())
                button->click();
            return true;
        }
        return false;
    }

public:
    // The panel and every widget in it, also those added later.
    void watch(QObject* object) {
        if (!object->isWidgetType())
            return;
        object->installEventFilter(this);
        for (QObject* child : object->children())
            watch(child);
    }

private:
    QWidget* panel_;
    QPointer<QAbstractButton> ok_;
    QPointer<QAbstractButton> cancel_;
};

} // namespace

void installPanelKeys(QWidget* panel, QAbstractButton* ok, QAbstractButton* cancel) {
    auto* filter = new PanelKeyFilter(panel, ok, cancel);
    filter->watch(panel);
}

} // namespace tombolix
