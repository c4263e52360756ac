// Delete after a draw: the chooser over the winner panel and the question,
// driven by real key presses on the draw screen; both have the keys while
// open and give them back to the screen.
#include "GuiTest.h"

#include "layout/NameMask.h"
#include "screen/AbsentChooser.h"
#include "screen/PasswordBox.h"
#include "screen/WinnerPanelPages.h"
#include "widgets/DialogHome.h"
#include "widgets/QtMessageBox.h"
#include "widgets/ScreenWidgets.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

TStartFrm& openActive(ScreenRig& rig) {
    for (const char* n : {"1001", "1002", "1003", "1004", "1005", "1006"})
        rig.db.addEmployee(n, QStringLiteral("员工") + n, "A", "生产部");
    rig.db.addItem("一等奖", 3, 3, 1);
    rig.db.addItem("二等奖", 2, 2, 2);
    return rig.openActive();
}

// Enter starts a draw, Enter nested in its rolling stops it.
void drawWithEnter(ScreenRig& rig, TStartFrm& f) {
    rig.events.afterSleeps(50, rig.events.sleeps(50) + 2, [&f] { f.ActStartExecute(); });
    press(f, Qt::Key_Return);
}

// "number@company" of the item's winners, read through the screen's own
// connection (the rig's is closed while the screen has the file).
QStringList winnersOf(TStartFrm& f, int item) {
    QStringList out;
    Query rows(
        f.connection(),
        QStringLiteral("select sNo, sCompcode from AwardList where sTime = %1 order by RecNo")
            .arg(item));
    for (rows.open(); !rows.eof(); rows.next())
        out << rows.value(0).toString() + "@" + rows.value(1).toString();
    return out;
}

bool chooserHasKeys(TStartFrm& f) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == f.absentChooser || f.absentChooser->isAncestorOf(focus));
}

TEST(AbsentChooser, KeysChooseAskAndGoBackToTheScreen) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    const int first = 1;
    press(f, Qt::Key_Delete); // no draw yet
    EXPECT_FALSE(f.absentChooser->isVisible());

    drawWithEnter(rig, f);
    const QStringList drawn = winnersOf(f, first);
    ASSERT_EQ(drawn.size(), 3);
    ASSERT_EQ(f.draw().snapshot().item, 2); // moved on

    // Esc closes the chooser and leaves the program alone.
    press(f, Qt::Key_Delete);
    ASSERT_TRUE(f.absentChooser->isVisible());
    EXPECT_TRUE(chooserHasKeys(f));
    QListWidget& list = *f.absentChooser->list;
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.currentRow(), 0);
    const QString second = drawn[1].section('@', 0, 0);
    EXPECT_EQ(list.item(1)->text(), second + "　员工" + second + "　生产部");
    press(f, Qt::Key_Escape);
    EXPECT_FALSE(f.absentChooser->isVisible());
    EXPECT_FALSE(chooserHasKeys(f));
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_TRUE(f.isVisible());

    // Enter and the function keys are the list's while it is open; the
    // question is a real box, answered 是.
    press(f, Qt::Key_Delete);
    press(f, Qt::Key_Down);
    const qsizetype sounds = rig.sounds.urls.size();
    EXPECT_EQ(list.currentRow(), 1);
    const auto recording = MessageBox::setPresenter(std::make_shared<QtMessageBoxPresenter>());
    QString asked;
    QTimer::singleShot(0, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    press(f, Qt::Key_Return);
    MessageBox::setPresenter(recording);
    EXPECT_TRUE(asked.startsWith("确认 员工" + second + "（工号 " + second +
                                 "）缺席，作废这次中奖并补抽一位？"))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains("黑名单"));
    EXPECT_FALSE(f.absentChooser->isVisible());
    EXPECT_EQ(winnersOf(f, first).size(), 2);
    EXPECT_TRUE(f.winnerPages().struckOut(1));
    EXPECT_FALSE(f.winnerPages().struckOut(0));
    EXPECT_TRUE(f.winnerPages().labels()[1]->font().strikeOut());
    EXPECT_EQ(f.descs->text(), "补抽:一等奖, 奖品:一等奖奖品, 共:1人");
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_EQ(rig.sounds.urls.size(), sounds); // no draw started

    // The screen active again, as the window system makes it: the keys are
    // its own.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_FALSE(chooserHasKeys(f));

    // A click chooses too; 否 (the default) changes nothing. The one marked
    // is no longer listed.
    press(f, Qt::Key_Delete);
    ASSERT_EQ(list.count(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(1)).center());
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains(drawn[2].section('@', 0, 0)));
    EXPECT_FALSE(f.absentChooser->isVisible());
    EXPECT_EQ(winnersOf(f, first).size(), 2);
    EXPECT_FALSE(chooserHasKeys(f));

    // Enter is the screen's again: the re-draw of the one place, then back
    // to the item the program was on.
    drawWithEnter(rig, f);
    const QStringList after = winnersOf(f, first);
    ASSERT_EQ(after.size(), 3);
    EXPECT_FALSE(after.contains(drawn[1]));
    EXPECT_TRUE(winnersOf(f, 2).isEmpty());
    EXPECT_EQ(f.winnerPages().labels().size(), 1u);
    EXPECT_EQ(f.draw().snapshot().item, 2);
    EXPECT_TRUE(f.descs->text().contains("二等奖")) << f.descs->text().toStdString();
}

// With a console the chooser opens there. While the draw screen keeps the
// keys (a window manager may refuse the console the focus), they are the
// chooser's: the arrows move in it, Esc closes it, and no exit question
// opens behind it. Once it is closed Esc is the screen's again.
TEST(AbsentChooser, KeysOnTheDrawScreenGoToTheChooserOnTheConsole) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    drawWithEnter(rig, f);
    QWidget console;
    console.resize(800, 600);
    console.show();
    dialoghome::setConsole(&console);
    const auto noConsole = qScopeGuard([&f] {
        dialoghome::setConsole(nullptr);
        f.absentChooser->setParent(&f);
    });
    const auto screenHasKeys = [&f] {
        f.activateWindow();
        return QTest::qWaitForWindowActive(&f);
    };
    ASSERT_TRUE(screenHasKeys());
    QTest::keyClick(&f, Qt::Key_Delete);
    ASSERT_TRUE(f.absentChooser->isVisible());
    EXPECT_EQ(f.absentChooser->window(), &console);
    ASSERT_TRUE(screenHasKeys());
    QTest::keyClick(&f, Qt::Key_Down);
    EXPECT_EQ(f.absentChooser->list->currentRow(), 1);
    ASSERT_TRUE(screenHasKeys());
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.absentChooser->isVisible());
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_TRUE(f.isVisible());

    ASSERT_TRUE(screenHasKeys());
    rig.boxes->answerNext(MessageBox::Answer::No);
    QTest::keyClick(&f, Qt::Key_Escape);
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains("真的要退出系统吗"));
}

// With privacy kept, the list over the draw screen and the question that
// opens there after it show each winner as the winner panel does.
TEST(AbsentChooser, OverTheDrawScreenPrivacyMasksTheListAndItsQuestion) {
    ScreenRig rig;
    rig.writeSettings("MaskNames=1\r\n");
    TStartFrm& f = openActive(rig);
    drawWithEnter(rig, f);
    const QString number = winnersOf(f, 1).first().section('@', 0, 0);
    const QString name = "员工" + number;
    press(f, Qt::Key_Delete);
    ASSERT_TRUE(f.absentChooser->isVisible());
    EXPECT_EQ(f.absentChooser->list->item(0)->text(),
              maskedNumber(number) + "　" + maskedName(name) + "　生产部");
    press(f, Qt::Key_Return);
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    const QString asked = rig.boxes->shown()[0].text;
    EXPECT_TRUE(asked.startsWith("确认 " + maskedName(name) + "（工号 " + maskedNumber(number)))
        << asked.toStdString();
    EXPECT_FALSE(asked.contains(name) || asked.contains(number)) << asked.toStdString();
}

TEST(AbsentChooser, DeleteInAPanelsTextBoxEditsTheText) {
    ScreenRig rig;
    TStartFrm& f = openActive(rig);
    drawWithEnter(rig, f);
    f.ActEditPWS->trigger();
    QTest::keyClicks(f.passwordBox->Edit1, "ab");
    QTest::keyClick(f.passwordBox->Edit1, Qt::Key_Home);
    press(f, Qt::Key_Delete);
    EXPECT_EQ(f.passwordBox->Edit1->text(), "b");
    EXPECT_FALSE(f.absentChooser->isVisible());
}

} // namespace
