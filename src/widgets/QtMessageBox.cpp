/*
 * Shows the program's message boxes and password prompts as modal Qt dialogs, each parented to the
 * window that owner() finds. present maps the program's icon and button set onto QMessageBox and
 * maps the button pressed back to an answer. askSecret asks for hidden text and returns nothing
 * when the dialog is not accepted.
 */
#include "widgets/QtMessageBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace tombolix {

namespace {
// The box opens over the window the operator works in; before any window is
// active (the messages of the start) over the draw screen, on its screen.
QWidget* owner() {
    // Order: the active window, then the top-level widget named "StartFrm", then no parent at all.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("StartFrm"))
            return top;
    return nullptr;
}
} // namespace

MessageBox::Answer QtMessageBoxPresenter::present(const QString& caption, const QString& text,
                                                  MessageBox::Icon icon,
                                                  MessageBox::Buttons buttons) {
    // A stack dialog: exec blocks until it closes, and the box is destroyed on return.
    QMessageBox box(owner());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageBox::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageBox::Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageBox::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageBox::Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case MessageBox::Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageBox::Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageBox::Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    // Same buttons as YesNo, but Enter gives No.
    case MessageBox::Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageBox::Answer::Ok;
    case QMessageBox::Yes:
        return MessageBox::Answer::Yes;
    case QMessageBox::No:
        return MessageBox::Answer::No;
    // Any other result, such as the Cancel of OkCancel, is reported as Cancel.
    default:
        return MessageBox::Answer::Cancel;
    }
}

std::optional<QString> QtMessageBoxPresenter::askSecret(const QString& caption,
                                                        const QString& text) {
    QInputDialog box(owner());
    box.setWindowTitle(caption);
    box.setLabelText(text);
    box.setTextEchoMode(QLineEdit::Password);
    // The button texts are fixed here and do not depend on any loaded Qt translation.
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    // If the dialog holds no line edit, the accessible name is simply not set.
    if (QLineEdit* edit = box.findChild<QLineEdit*>())
        edit->setAccessibleName(caption);
    // Rejection gives nullopt, so an accepted empty text stays distinct from a cancel.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace tombolix
