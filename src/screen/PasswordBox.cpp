/*
 * Fills the password group box with a label, a masked text box and OK and Cancel buttons, and runs
 * its two modes. open() sets the caption and the ChangingPassword flag. BitBtn15Click branches on
 * that flag: it either compares the text with the stored password and calls the accepted callback,
 * or validates the text and writes it to the settings file. Clicks go through runGuarded, and
 * installPanelKeys lets Enter and Esc press the two buttons.
 */
#include "screen/PasswordBox.h"

#include "admin/PasswordRules.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "screen/PanelKeys.h"
#include "store/Settings.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tombolix {

namespace {
const QString kCaption = QStringLiteral("系统提示");

// `left` is the only free coordinate: both buttons share y 68 and a 75x25 size, so lefts of 88 and
// 184 leave a 21-pixel gap between them.
QPushButton* makeButton(QGroupBox* box, const char* name, const QString& text, int left) {
    auto* button = new QPushButton(text, box);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    // Neither button answers Enter for the screen: the screen's Enter
    // starts a draw.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(left, 68, 75, 25);
    return button;
}
} // namespace

PasswordBox::PasswordBox(QGroupBox* gbPSW, Settings& settings, std::function<void()> accepted)
    : QObject(gbPSW), gbPSW_(gbPSW), settings_(settings), accepted_(std::move(accepted)) {
    Label11 = new QLabel(QStringLiteral("密码："), gbPSW);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setGeometry(24, 34, 56, 24);

    Edit1 = new QLineEdit(gbPSW);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("密码："));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    Edit1->setGeometry(80, 32, 232, 26);
    Label11->setBuddy(Edit1);

    BitBtn15 = makeButton(gbPSW, "BitBtn15", QStringLiteral("确定"), 88);
    BitBtn16 = makeButton(gbPSW, "BitBtn16", QStringLiteral("取消"), 184);
    connect(BitBtn15, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn15Click(); }); });
    connect(BitBtn16, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn16Click(); }); });
    // Must come after the text box and both buttons exist, because installPanelKeys filters only
    // the controls present when it is called.
    installPanelKeys(gbPSW, BitBtn15, BitBtn16);
}

void PasswordBox::openForCheck() {
    open(QStringLiteral("请输入密码："), false);
}

void PasswordBox::openForNewPassword() {
    open(QStringLiteral("修改密码："), true);
}

void PasswordBox::open(const QString& caption, bool changing) {
    gbPSW_->show();
    gbPSW_->raise();
    gbPSW_->setTitle(caption);
    gbPSW_->setAccessibleName(caption);
    // Set on every open, so a box reopened for the check never keeps an earlier change mode.
    ChangingPassword = changing;
    Edit1->clear();
    Edit1->setFocus();
}

void PasswordBox::BitBtn15Click() {
    if (ChangingPassword) {
        // Rejected before PassWord changes, so a bad entry leaves the stored password untouched.
        if (!settingsFileKeepsPassword(Edit1->text())) {
            MessageBox::show(kCaption, QStringLiteral("密码首尾不能是空格或引号，请重新输入!"),
                             MessageBox::Icon::Information);
            Edit1->setFocus();
            return;
        }
        settings_.PassWord = Edit1->text();
        // An unwritable settings file ends here with its error; the box
        // stays open and the new password holds for this run only.
        WriteSettings(settings_);
        // Hidden first: a box still shown when the message closes would take
        // the keyboard back into its text box, away from the screen.
        gbPSW_->hide();
        MessageBox::show(kCaption, QStringLiteral("密码修改成功!"), MessageBox::Icon::Information);
        return;
    }
    // An exact comparison: case and inner spaces count.
    if (Edit1->text() != settings_.PassWord) {
        MessageBox::show(kCaption, QStringLiteral("密码不正确，请重新输入!"),
                         MessageBox::Icon::Information);
        Edit1->setFocus();
        return;
    }
    gbPSW_->hide();
    accepted_();
}

// Cancel only hides the box; the typed text stays until the next open() clears it.
void PasswordBox::BitBtn16Click() {
    gbPSW_->hide();
}

} // namespace tombolix
