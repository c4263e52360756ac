// The white-list switch and the password box that guards the lists, driven
// by real key presses on the draw screen.
#include "GuiTest.h"

#include "dialogs/SetupBlank.h"
#include "screen/PasswordBox.h"
#include "store/Settings.h"
#include "widgets/QtMessageBox.h"
#include "widgets/ScreenWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// The screen shown and active, so its command keys reach it.
TStartFrm& openActive(ScreenRig& rig) {
    // Gives the screen one employee and one item in its database before it is opened and made
    // active.
    rig.db.addEmployee("1001", "王伟", "A");
    rig.db.addItem("一等奖", 5, 1, 1);
    return rig.openActive();
}

// Closes the lists dialog once it shows; tells whether it did.
std::shared_ptr<bool> closeListsWhenShown() {
    // The flag is shared with the timer's lambda, so the caller can still read it after the modal
    // lists dialog has closed. The zero-delay timer fires once an event loop runs, which here is
    // the dialog's own modal loop. It must therefore be armed before the key or click that opens
    // the dialog. If no TSetupBlankFrm is the active modal widget when the timer fires, the flag
    // stays false.
    auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(0, [shown] {
        if (auto* lists = qobject_cast<TSetupBlankFrm*>(QApplication::activeModalWidget())) {
            *shown = true;
            lists->reject();
        }
    });
    return shown;
}

// Reads the settings file afresh, so checks see what was written to disk rather than the form's
// in-memory f.settings.
Settings stored() {
    Settings s;
    ReadSettings(s);
    return s;
}

// Keeps only the texts, in the order the boxes were shown. Comparing with a one-element list
// therefore also checks that exactly one box appeared.
QStringList texts(const RecordingMessageBox& boxes) {
    QStringList out;
    for (const auto& shown : boxes.shown())
        out << shown.text;
    return out;
}

// With IsBlank=0, F2 neither shows the box nor raises any message.
TEST(PasswordBox, F2WithTheSwitchOffDoesNothing) {
    ScreenRig rig;
    rig.writeSettings("IsBlank=0\r\n");
    TStartFrm& f = openActive(rig);
    press(f, Qt::Key_F2);
    EXPECT_FALSE(f.gbPSW->isVisible());
    EXPECT_TRUE(rig.boxes->shown().empty());
}

// With no PassWord in the file, only 947 is accepted, as the end of this test shows.
TEST(PasswordBox, ControlsAndTheDefaultPasswordOnly) {
    ScreenRig rig; // no PassWord in the file
    TStartFrm& f = openActive(rig);
    PasswordBox& box = *f.passwordBox;
    EXPECT_EQ(box.Label11->text(), "密码：");
    EXPECT_EQ(box.Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box.BitBtn15->text(), "确定");
    EXPECT_EQ(box.BitBtn16->text(), "取消");
    // 确定 must be neither default nor auto-default; the Return presses below go to the form.
    EXPECT_FALSE(box.BitBtn15->isDefault() || box.BitBtn15->autoDefault());

    // The password must match exactly: an empty string, a longer string, a padded string and a
    // prefix are all refused.
    for (const char* wrong : {"", "9470", " 947", "947 ", "94"}) {
        SCOPED_TRACE(wrong);
        press(f, Qt::Key_F2);
        ASSERT_TRUE(f.gbPSW->isVisible());
        EXPECT_EQ(f.gbPSW->title(), "请输入密码：");
        EXPECT_EQ(QApplication::focusWidget(), box.Edit1);
        QTest::keyClicks(box.Edit1, wrong);
        press(f, Qt::Key_Return);
        EXPECT_EQ(texts(*rig.boxes), QStringList{"密码不正确，请重新输入!"});
        EXPECT_EQ(rig.boxes->shown()[0].caption, "系统提示");
        EXPECT_TRUE(f.gbPSW->isVisible());
        // A refusal keeps the box open and leaves the typed text in place.
        EXPECT_EQ(box.Edit1->text(), wrong);
        // Clears the recorded boxes so the next pass compares only its own message.
        rig.boxes->clear();
    }
    box.Edit1->setText("947");
    // Armed before the click, because the click returns only after the modal lists dialog closes.
    const auto listsShown = closeListsWhenShown();
    QTest::mouseClick(box.BitBtn15, Qt::LeftButton);
    EXPECT_TRUE(*listsShown);
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_FALSE(f.gbPSW->isVisible());
}

TEST(PasswordBox, OpeningAgainStartsOver) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    PasswordBox& box = *f.passwordBox;
    // The change-password action switches the same box into change mode.
    f.ActEditPWS->trigger();
    EXPECT_EQ(f.gbPSW->title(), "修改密码：");
    EXPECT_TRUE(box.ChangingPassword);
    QTest::keyClicks(box.Edit1, "12");
    press(f, Qt::Key_F2);
    QTest::keyClicks(box.Edit1, "34");
    // A second F2 reopens the box in entry mode, resets ChangingPassword and the text, and reuses
    // the one Edit1 rather than adding another.
    press(f, Qt::Key_F2);
    EXPECT_TRUE(f.gbPSW->isVisible());
    EXPECT_EQ(f.gbPSW->title(), "请输入密码：");
    EXPECT_FALSE(box.ChangingPassword);
    EXPECT_EQ(box.Edit1->text(), "");
    EXPECT_EQ(f.findChildren<QLineEdit*>("Edit1").size(), 1);
    press(f, Qt::Key_Escape); // 取消
    EXPECT_FALSE(f.gbPSW->isVisible());
    EXPECT_TRUE(rig.boxes->shown().empty());
}

TEST(PasswordBox, NewPasswordIsStoredAsTyped) {
    // A space inside the password and an empty password are both stored exactly as typed.
    for (const char* typed : {"Ab 9", ""}) {
        SCOPED_TRACE(typed);
        ScreenRig rig;
        rig.writeSettings("PassWord=947\r\n");
        TStartFrm& f = openActive(rig);
        f.ActEditPWS->trigger();
        QTest::keyClicks(f.passwordBox->Edit1, typed);
        press(f, Qt::Key_Return);
        ASSERT_EQ(texts(*rig.boxes), QStringList{"密码修改成功!"});
        EXPECT_EQ(rig.boxes->shown()[0].caption, "系统提示");
        EXPECT_FALSE(f.gbPSW->isVisible());
        // The settings file holds the new password right after the success message.
        EXPECT_EQ(stored().PassWord, typed);

        // The old password is gone, the new one opens the lists.
        rig.boxes->clear();
        press(f, Qt::Key_F2);
        QTest::keyClicks(f.passwordBox->Edit1, "947");
        press(f, Qt::Key_Return);
        EXPECT_EQ(texts(*rig.boxes), QStringList{"密码不正确，请重新输入!"});
        rig.boxes->clear();
        press(f, Qt::Key_F2);
        QTest::keyClicks(f.passwordBox->Edit1, typed);
        const auto listsShown = closeListsWhenShown();
        press(f, Qt::Key_Return);
        EXPECT_TRUE(*listsShown);
        EXPECT_TRUE(rig.boxes->shown().empty());
        EXPECT_FALSE(f.gbPSW->isVisible());
    }
}

TEST(PasswordBox, AfterTheRealSuccessMessageTheKeysAreTheScreens) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    // A real modal box takes the focus and gives it back when it closes.
    const auto recording = MessageBox::setPresenter(std::make_shared<QtMessageBoxPresenter>());
    QString shown;
    // Presses Return on the real box, so the modal call inside the password handling returns.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    f.ActEditPWS->trigger();
    QTest::keyClicks(f.passwordBox->Edit1, "abc");
    press(f, Qt::Key_Return);
    MessageBox::setPresenter(recording);
    EXPECT_EQ(shown, "密码修改成功!");
    EXPECT_FALSE(f.gbPSW->isVisible());
    // The screen active again, as the window system makes it.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_FALSE(f.passwordBox->Edit1->hasFocus());
    EXPECT_NE(f.focusWidget(), f.passwordBox->Edit1);

    // Typed keys reach nothing; Enter starts a draw, not a second new password.
    press(f, Qt::Key_X);
    // After the draw loop's first 50 ms sleep, this stops the draw, so the Return press below
    // returns.
    rig.events.afterSleeps(50, 1, [&f] { f.ActStartExecute(); });
    press(f, Qt::Key_Return);
    // begin.wav among the played sounds shows that Return started a draw.
    EXPECT_TRUE(rig.sounds.urls.join(' ').contains("begin.wav"));
    // The stored password is still abc, so the Return press was not taken as a second new
    // password.
    EXPECT_EQ(stored().PassWord, "abc");
    EXPECT_EQ(f.settings.PassWord, "abc");
    EXPECT_FALSE(f.gbPSW->isVisible());
}

TEST(PasswordBox, PasswordTheFileWouldChangeIsRefused) {
    ScreenRig rig;
    rig.writeSettings("PassWord=947\r\n");
    TStartFrm& f = openActive(rig);
    // Leading or trailing spaces and surrounding single or double quotes are refused, each with
    // the same message.
    for (const char* typed : {" 12", "12 ", "'12'", "\"12\""}) {
        SCOPED_TRACE(typed);
        f.ActEditPWS->trigger();
        QTest::keyClicks(f.passwordBox->Edit1, typed);
        press(f, Qt::Key_Return);
        EXPECT_EQ(texts(*rig.boxes), QStringList{"密码首尾不能是空格或引号，请重新输入!"});
        EXPECT_TRUE(f.gbPSW->isVisible());
        EXPECT_EQ(f.passwordBox->Edit1->text(), typed);
        // A refused password changes neither the form's copy nor the file.
        EXPECT_EQ(f.settings.PassWord, "947");
        rig.boxes->clear();
    }
    EXPECT_EQ(stored().PassWord, "947");
}

TEST(PasswordBox, UnwritableSettingsFileKeepsTheBoxOpen) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    f.ActEditPWS->trigger();
    QTest::keyClicks(f.passwordBox->Edit1, "new");
    // Points the program folder at a missing directory, so writing the settings fails.
    ProgramDir::setOverride(rig.db.dir() + "missing/");
    press(f, Qt::Key_Return);
    // Restored before the checks, so stored() reads the real file.
    ProgramDir::setOverride(rig.db.dir());
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.startsWith("Unable to write to"));
    EXPECT_TRUE(f.gbPSW->isVisible());
    EXPECT_EQ(f.settings.PassWord, "new"); // in force for this run
    // The file has no PassWord line, so reading it gives the default 947.
    EXPECT_EQ(stored().PassWord, "947");
}

TEST(PasswordBox, SwitchKeysWriteTheFileAtOnce) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    // Ctrl+Z turns the switch off and Ctrl+X turns it on; each is written to the file at once.
    press(f, QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    EXPECT_FALSE(f.settings.IsBlank);
    EXPECT_FALSE(stored().IsBlank);
    press(f, Qt::Key_F2);
    EXPECT_FALSE(f.gbPSW->isVisible());
    press(f, QKeyCombination(Qt::ControlModifier, Qt::Key_X));
    EXPECT_TRUE(stored().IsBlank);
    press(f, Qt::Key_F2);
    EXPECT_TRUE(f.gbPSW->isVisible());
    EXPECT_TRUE(rig.boxes->shown().empty());
}

TEST(PasswordBox, CommandKeysTypedIntoTheBoxEditTheText) {
    ScreenRig rig;
    // A stored password containing a space: typed into the box, the space is text and starts no
    // draw.
    rig.writeSettings("PassWord=a b\r\n");
    TStartFrm& f = openActive(rig);
    press(f, Qt::Key_F2);
    QLineEdit* edit = f.passwordBox->Edit1;
    QTest::keyClicks(edit, "a b");
    EXPECT_EQ(edit->text(), "a b");
    EXPECT_TRUE(rig.sounds.urls.isEmpty()); // no draw started
    // Undo and cut act on the text, not on the switch.
    press(f, QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    EXPECT_TRUE(f.settings.IsBlank);
    EXPECT_TRUE(stored().IsBlank);
    press(f, QKeyCombination(Qt::ControlModifier, Qt::Key_X));
    EXPECT_TRUE(f.settings.IsBlank);
    // The undo and the cut changed the text, so it is set back before confirming.
    edit->setText("a b");
    const auto listsShown = closeListsWhenShown();
    press(f, Qt::Key_Return); // 确定, not a draw
    EXPECT_TRUE(*listsShown);
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_FALSE(f.gbPSW->isVisible());
    EXPECT_TRUE(rig.sounds.urls.isEmpty());

    // With the box and the dialog closed the same keys are the screen's again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // F2 is closed while the draw rolls.
    bool boxDuringDraw = true;
    // During the draw, F2 is pressed and the box's visibility recorded, then the draw is stopped.
    rig.events.afterSleeps(50, 1, [&] {
        press(f, Qt::Key_F2);
        boxDuringDraw = f.gbPSW->isVisible();
        f.ActStartExecute();
    });
    press(f, Qt::Key_Space);
    EXPECT_TRUE(rig.sounds.urls.join(' ').contains("begin.wav"));
    EXPECT_FALSE(boxDuringDraw);
    press(f, Qt::Key_F2);
    EXPECT_TRUE(f.gbPSW->isVisible());
}

TEST(PasswordBox, AnEditPanelClosedFromItsTextBoxGivesTheKeysBackToo) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    auto* title = f.gbTiltl->findChild<QLineEdit*>("edtTiltle");
    ASSERT_NE(title, nullptr);
    title->setFocus();
    // Escape is pressed while focus is in the title text box; afterwards Space must still start a
    // draw.
    press(f, Qt::Key_Escape);
    ASSERT_FALSE(f.gbTiltl->isVisible());
    rig.events.afterSleeps(50, 1, [&f] { f.ActStartExecute(); });
    press(f, Qt::Key_Space);
    EXPECT_TRUE(rig.sounds.urls.join(' ').contains("begin.wav"));
}

} // namespace
