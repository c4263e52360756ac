// The draw screen on a screen of another size than its layout's, with values
// no screen could show, and the keys of a presenter remote; on the offscreen
// platform's 800x600 screen.
#include "GuiTest.h"

#include "store/DemoScreen.h"
#include "store/DrawDatabase.h"
#include "widgets/ScreenWidgets.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

Settings inFile() {
    Settings s;
    ReadSettings(s);
    return s;
}

int winners(const ScreenRig& rig) {
    Connection c;
    c.openFile(rig.db.file(), drawdb::kPassword, false);
    Query q(c, QStringLiteral("select count(*) from AwardList"));
    q.open();
    return q.scalarInteger();
}

struct ShownRig : ScreenRig {
    explicit ShownRig(const QString& settingsLines) {
        db.addEmployee("1001", "王伟", "A", "生产部");
        db.addEmployee("1002", "李娜", "A", "财务部");
        db.addEmployee("1003", "张敏", "A", "财务部");
        db.addItem("一等奖", 5, 2);
        writeSettings(settingsLines);
        TStartFrm& f = open();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        boxes->clear();
    }
    TStartFrm& f() { return *form; }
};

// Made on a 1600x1200 screen: everything is halved on 800x600.
TEST(ScreenScale, LayoutOfAnotherSizeScalesByOneFactorAndEditsInItsOwnPixels) {
    ShownRig rig("LayoutWidth=1600\r\nLayoutHeight=1200\r\ntitleTop=40\r\ntitleFontSize=40\r\n"
                 "NumberTop=300\r\nShowX=100\r\nShowY=60\r\nShowW=600\r\nShowH=400\r\n"
                 "AdFontSize2=28\r\nbuttonTop=1000\r\n");
    TStartFrm& f = rig.f();
    EXPECT_DOUBLE_EQ(f.layoutScale().factor(), 0.5);
    EXPECT_EQ(f.Titles->y(), 20);
    EXPECT_EQ(f.Titles->width(), 800);
    EXPECT_DOUBLE_EQ(f.Titles->font().pointSizeF(), 20.0);
    EXPECT_EQ(f.number1->y(), 150);
    EXPECT_EQ(f.RzPanel1->geometry(), QRect(50, 30, 300, 200));
    EXPECT_EQ(f.rpbuttom->geometry(), QRect((800 - 417) / 2, 500, 417, 33));
    EXPECT_EQ(f.buttonPictures[1]->geometry(), QRect(75, 4, 53, 21));

    // A winner label is laid out in the panel as it stands on the screen,
    // its glyphs no larger than the panel's font scaled (28 to 14 points).
    f.addWinnerLabel("1001", "王伟", 2, 1, "生产部");
    const auto* label = f.RzPanel1->findChild<QLabel*>("Lab1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(20, 20, 127, 160));
    QFont scaled = label->font();
    scaled.setPointSizeF(14.0);
    EXPECT_EQ(label->font().pixelSize(), QFontInfo(scaled).pixelSize());

    // The panel shows and saves the layout's pixels.
    QTest::mouseDClick(f.number1, Qt::LeftButton);
    auto* top = f.gbNo->findChild<QSpinBox*>("SpinEdit3");
    EXPECT_EQ(top->value(), 300);
    top->setValue(401);
    f.gbNo->findChild<QPushButton*>("BitBtn7")->click();
    EXPECT_EQ(f.number1->y(), 201);
    EXPECT_EQ(inFile().NumberTop, 401);
    EXPECT_EQ(inFile().LayoutWidth, 1600);
    QTest::mouseDClick(f.number1, Qt::LeftButton);
    EXPECT_EQ(top->value(), 401); // 201 pixels would read back as 402
    f.gbNo->findChild<QPushButton*>("BitBtn8")->click();

    QTest::mouseDClick(f.RzPanel1, Qt::LeftButton);
    EXPECT_EQ(f.gbShow->findChild<QSpinBox*>("SpinEditW")->value(), 600);
    f.gbShow->findChild<QSpinBox*>("SpinEditX")->setValue(200);
    f.gbShow->findChild<QPushButton*>("BitBtn17")->click();
    EXPECT_EQ(f.RzPanel1->geometry(), QRect(100, 30, 300, 200));
    EXPECT_EQ(inFile().ShowX, 200);
}

TEST(ScreenScale, FileWithoutItsSizeIsTakenAsMadeOnTheFirstScreen) {
    ShownRig rig("NumberTop=300\r\n");
    TStartFrm& f = rig.f();
    EXPECT_DOUBLE_EQ(f.layoutScale().factor(), 1.0);
    EXPECT_EQ(f.number1->y(), 300);
    EXPECT_EQ(inFile().LayoutWidth, 0); // nothing is written at the start
    f.ActBlankOnExecute();              // any save records it
    EXPECT_EQ(inFile().LayoutWidth, 800);
    EXPECT_EQ(inFile().LayoutHeight, f.ScreenHeight);
}

// The demo event's layout, made for 1280x720, scaled on this 800x600 screen:
// the winner panel stays centred between the background's lanterns.
TEST(ScreenScale, DemoLayoutRecordsItsSizeAndScalesToTheScreen) {
    ScreenRig rig;
    rig.db.addEmployee("1001", "王伟", "A", "生产部");
    rig.db.addItem("一等奖", 5, 2);
    writeDemoScreen(rig.db.dir() + "config.ini");
    TStartFrm& f = rig.open();
    EXPECT_DOUBLE_EQ(f.layoutScale().factor(), 800.0 / 1280);
    const QRect panel = f.RzPanel1->geometry();
    EXPECT_NEAR(panel.left() * 2 + panel.width(), 800, 1);
    EXPECT_NEAR(panel.width(), 680 * 800 / 1280, 1);
    EXPECT_DOUBLE_EQ(f.Titles->font().pointSizeF(), 36 * 800.0 / 1280);
}

// A long title takes a smaller font rather than losing both its ends.
TEST(ScreenScale, LongTitleIsFittedAcrossTheScreen) {
    ShownRig rig("ATltle=" + QString(28, QChar(0x5E74)) + "\r\ntitleFontSize=36\r\n");
    TStartFrm& f = rig.f();
    EXPECT_LT(f.Titles->font().pointSizeF(), 36.0);
    EXPECT_LE(f.Titles->sizeHint().width(), f.ScreenWidth);
}

TEST(ScreenScale, HandEditedValuesLeaveEveryElementOnTheScreenAndClickable) {
    ShownRig rig("ATltle=年会\r\ntitleTop=-5000\r\ntitleFontSize=-3\r\nadTop=99999\r\n"
                 "AdFontSize=0\r\nNumberTop=-40\r\ngdFontSize=5000\r\ngdNumer=20\r\n"
                 "gdTop=700\r\nbuttonTop=-200\r\nShowX=-900\r\nShowY=4000\r\n"
                 "ShowW=-50\r\nShowH=0\r\n");
    TStartFrm& f = rig.f();
    // Across, the bar keeps its designed 833 pixels on this narrow screen.
    for (QWidget* w : {static_cast<QWidget*>(f.Titles), static_cast<QWidget*>(f.descs),
                       static_cast<QWidget*>(f.number1), static_cast<QWidget*>(f.EmpName),
                       static_cast<QWidget*>(f.RzPanel1), static_cast<QWidget*>(f.rpbuttom)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect r = w->geometry();
        EXPECT_TRUE(r.top() >= 0 && r.bottom() < f.ScreenHeight) << r.y() << "+" << r.height();
        EXPECT_TRUE(w == f.rpbuttom || (r.left() >= 0 && r.right() < f.ScreenWidth))
            << r.x() << "+" << r.width();
        EXPECT_GE(std::min(r.width(), r.height()), 16);
    }
    EXPECT_EQ(f.RzPanel1->size(), QSize(layout::kSmallestSide, layout::kSmallestSide));
    EXPECT_GE(f.Titles->font().pointSizeF(), layout::kSmallestPoints);
    // The file keeps what it says.
    EXPECT_EQ(inFile().ShowW, -50);
    EXPECT_EQ(f.settings.titleTop, -5000);
}

// Page Down, Page Up, the arrows, the period and B start and stop as Enter
// does; in a panel they never start a draw.
TEST(ScreenScale, PresenterRemoteKeysStartAndStopOnlyOnTheScreen) {
    ShownRig rig("");
    TStartFrm& f = rig.f();
    for (const Qt::Key key :
         {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Left, Qt::Key_Period, Qt::Key_B})
        EXPECT_TRUE(f.ActRemote->shortcuts().contains(QKeySequence(key))) << key;

    rig.events.afterSleeps(50, 3, [&] { QTest::keyClick(&f, Qt::Key_B); });
    QTest::keyClick(&f, Qt::Key_PageDown);
    EXPECT_FALSE(f.draw().isDrawing());
    EXPECT_EQ(winners(rig), 2);

    QTest::mouseDClick(f.EmpName, Qt::LeftButton);
    auto* company = f.gbEmp->findChild<QCheckBox*>("cbComp");
    company->setFocus();
    QTest::keyClick(company, Qt::Key_Right);
    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    auto* content = f.gbTiltl->findChild<QLineEdit*>("edtTiltle");
    ASSERT_TRUE(content->hasFocus());
    content->clear();
    QTest::keyClicks(content, "ab");
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Left})
        QTest::keyClick(content, key);
    QTest::keyClicks(content, ".b");
    EXPECT_EQ(content->text(), "a.bb");
    EXPECT_FALSE(f.draw().isDrawing());
    EXPECT_EQ(winners(rig), 2);
}

} // namespace

namespace {

// A key event as the window system delivers it, with its own timestamp: the
// window's shortcuts first, then the widget.
void windowKey(TStartFrm& f, QEvent::Type type, Qt::Key key, ulong timestamp,
               bool autoRepeat = false) {
    if (type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(&f, timestamp, key, Qt::NoModifier, QString(), autoRepeat))
        return;
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(&f, &event);
}

// A held Page Down repeats, flagged or (as X11 may deliver it) as a release
// and press of one timestamp: the draw rolls on until a real press stops it.
TEST(ScreenScale, HeldRemoteButtonStartsOneDrawAndStopsNothing) {
    ShownRig rig("");
    TStartFrm& f = rig.f();
    rig.events.afterSleeps(50, 3, [&] {
        windowKey(f, QEvent::KeyPress, Qt::Key_PageDown, 1040, true);
        windowKey(f, QEvent::KeyRelease, Qt::Key_PageDown, 1080);
        windowKey(f, QEvent::KeyPress, Qt::Key_PageDown, 1080);
    });
    rig.events.afterSleeps(50, 30, [&] {
        windowKey(f, QEvent::KeyRelease, Qt::Key_PageDown, 1120);
        windowKey(f, QEvent::KeyPress, Qt::Key_PageDown, 5000);
    });
    windowKey(f, QEvent::KeyPress, Qt::Key_PageDown, 1000);
    EXPECT_FALSE(f.draw().isDrawing());
    EXPECT_EQ(winners(rig), 2);
    EXPECT_GE(rig.events.sleeps(50), 30);
}

// A stop pressed at once waits until the names have rolled for 0.8 s.
TEST(ScreenScale, QuickStopLetsTheNamesRollTheirLeastTime) {
    ShownRig rig("");
    TStartFrm& f = rig.f();
    rig.events.afterSleeps(50, 1, [&] { QTest::keyClick(&f, Qt::Key_Return); });
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(winners(rig), 2);
    EXPECT_EQ(rig.events.sleeps(50), 800 / 50);
}

} // namespace
