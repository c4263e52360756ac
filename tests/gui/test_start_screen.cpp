// The draw screen at rest: start-up, layout and leaving the program, on the
// offscreen platform.
#include "GuiTest.h"
#include "support/DrawRows.h"

#include "layout/ScreenLayout.h"
#include "screen/MusicNotices.h"
#include "widgets/ScreenWidgets.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

QStringList texts(const RecordingMessageBox& boxes) {
    QStringList out;
    for (const auto& shown : boxes.shown())
        out << shown.text;
    return out;
}

bool centred(const TStartFrm& f, const QWidget* w) {
    return w->x() == (f.ScreenWidth - w->width()) / 2;
}

TEST(LayoutRules, CentringButtonBarAndIdleNumber) {
    EXPECT_EQ(layout::centred(1024, 301), 361);
    EXPECT_EQ(layout::centred(1024, 1100), -38); // truncated toward zero
    EXPECT_EQ(layout::buttonBarTop(600, 600, 65), 505);
    EXPECT_EQ(layout::buttonBarTop(768, 600, 65), 600);
    const struct {
        int digits;
        const char* text;
    } numbers[] = {{0, "0"},
                   {6, "000000"},
                   {20, "00000000000000000000"},
                   {25, "00000000000000000000"},
                   {-3, ""}};
    for (const auto& c : numbers)
        EXPECT_EQ(layout::idleNumber(c.digits), c.text) << c.digits;
}

TEST(StartScreen, EmptyEventGivesBothMessagesInOrder) {
    ScreenRig rig;
    TStartFrm& f = rig.open();
    EXPECT_EQ(texts(*rig.boxes),
              QStringList({"员工资料为空，请先导入员工资料!", "奖项已经抽完，或未设置奖项!"}));
    EXPECT_EQ(rig.boxes->shown()[0].caption, "系统提示");
    EXPECT_EQ(rig.boxes->shown()[0].icon, MessageBox::Icon::Information);
    EXPECT_EQ(f.draw().snapshot().poolSize, 0);
    EXPECT_EQ(f.descs->text(), "奖项已经抽完，请先设置奖项！");
    EXPECT_TRUE(centred(f, f.descs));
}

// At the program's start the first screen comes before the employee list is
// read: it shows the item drawn now and nothing of the list; once the list
// is read, what is missing is said, in the order of any refresh, and the
// pool holds everyone.
TEST(StartScreen, ProgramStartShowsItsFirstScreenBeforeTheEmployeeList) {
    const struct {
        const char* name;
        int employees;
        bool item;
        QStringList told;
    } cases[] = {
        {"ready to draw", 3, true, {}},
        {"empty event",
         0,
         false,
         {"员工资料为空，请先导入员工资料!", "奖项已经抽完，或未设置奖项!"}},
        {"no employees", 0, true, {"员工资料为空，请先导入员工资料!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRig rig;
        for (int i = 0; i < c.employees; ++i)
            rig.db.addEmployee(QString::number(1001 + i), "n", "A");
        if (c.item)
            rig.db.addItem("一等奖", 5, 2, 1, 2);
        const QString status = c.item ? "现在抽取:一等奖, 奖品:一等奖奖品, 共:5人,正在抽取第3位."
                                      : "奖项已经抽完，请先设置奖项！";
        TStartFrm& f = rig.open(true);
        EXPECT_TRUE(rig.boxes->shown().empty());
        EXPECT_EQ(f.descs->text(), status);
        EXPECT_EQ(f.draw().snapshot().poolSize, 0);

        f.readEmployees();
        EXPECT_EQ(texts(*rig.boxes), c.told);
        EXPECT_EQ(f.draw().snapshot().poolSize, c.employees);
        EXPECT_EQ(f.descs->text(), status);
        // Read once: later refreshes read it themselves.
        rig.boxes->clear();
        f.readEmployees();
        EXPECT_TRUE(rig.boxes->shown().empty());
        rig.db.connection().openLike(f.draw().connection());
        rig.db.addEmployee("2001", "n", "A");
        f.RefreshScreen();
        EXPECT_EQ(f.draw().snapshot().poolSize, c.employees + 1);
    }
}

TEST(StartScreen, IdleScreenLayout) {
    ScreenRig rig;
    rig.db.addEmployee("1001", "王伟", "A");
    rig.db.addEmployee("1002", "李娜", "A");
    rig.db.addItem("一等奖", 5, 2, 1, 2);
    rig.writeSettings("gdNumer=6\r\nATltle=年会抽奖\r\ntitleTop=40\r\nNumberTop=300\r\n"
                      "ShowX=11\r\nShowY=12\r\nShowW=300\r\nShowH=200\r\n");
    TStartFrm& f = rig.open();

    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_EQ(f.ScreenWidth, 800);
    EXPECT_EQ(f.draw().snapshot().poolSize, 2);
    EXPECT_EQ(f.descs->text(), "现在抽取:一等奖, 奖品:一等奖奖品, 共:5人,正在抽取第3位.");
    EXPECT_EQ(f.number1->text(), "000000");
    EXPECT_EQ(f.number1->y(), 300);
    EXPECT_EQ(f.Titles->text(), "年会抽奖");
    EXPECT_EQ(f.Titles->geometry().left(), 0);
    EXPECT_EQ(f.Titles->width(), 800);
    EXPECT_EQ(f.Titles->y(), 40);
    for (const QWidget* w : {static_cast<QWidget*>(f.descs), static_cast<QWidget*>(f.number1),
                             static_cast<QWidget*>(f.EmpName), static_cast<QWidget*>(f.rpbuttom)})
        EXPECT_TRUE(centred(f, w)) << w->objectName().toStdString();
    EXPECT_EQ(f.rpbuttom->y(), 600);
    for (const QGroupBox* panel :
         {f.gbTiltl, f.gbEmp, f.gbNo, f.gbArad, f.gbButton, f.gbPSW, f.gbShow}) {
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->pos(), QPoint((f.ScreenWidth - panel->width()) / 2,
                                       (f.ScreenHeight - panel->height()) / 2));
    }
    EXPECT_EQ(f.gbPSW->size(), QSize(337, 105));
    EXPECT_EQ(f.RzPanel1->geometry(), QRect(11, 12, 300, 200));
    // The music starts on the program's own file when the settings name none.
    EXPECT_EQ(rig.music.urls, QStringList({rig.db.dir() + "back.wma"}));
}

// Background music that does not play is told once for each file, naming
// it; a file the settings name that has gone missing is told as the
// program's own plays in its place. A failure found while the names roll is
// told once the draw has ended: a box then would hold the rolling up.
TEST(StartScreen, MusicThatDoesNotPlayIsToldOnceAndNeverDuringADraw) {
    ScreenRig rig;
    rig.db.addEmployee("1001", "n", "A");
    rig.db.addEmployee("1002", "n", "A");
    rig.db.addItem("x", 5, 1);
    rig.random.alwaysForCount(2, 0);
    QFile own(rig.db.dir() + "back.wma");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    rig.writeSettings("backSound=/nowhere/song.mp3\r\n");
    TStartFrm& f = rig.open();
    f.show();
    QTRY_COMPARE(rig.boxes->shown().size(), size_t(1));
    EXPECT_TRUE(rig.boxes->shown()[0].text.startsWith(
        "找不到设置的背景音乐：/nowhere/song.mp3\n现在播放程序自带的背景音乐：" + own.fileName()))
        << rig.boxes->shown()[0].text.toStdString();

    bool rolled = false;
    rig.events.afterSleeps(50, 2, [&] {
        rig.music.fail("文件已损坏");
        QTest::qWait(2 * MusicNotices::kRetryMs);
        EXPECT_EQ(rig.boxes->shown().size(), 1u);
        rolled = f.draw().isDrawing();
        f.ActStartExecute();
    });
    f.ActStartExecute();
    EXPECT_TRUE(rolled);
    EXPECT_FALSE(f.draw().isDrawing());
    QTRY_COMPARE(rig.boxes->shown().size(), size_t(2));
    EXPECT_TRUE(rig.boxes->shown()[1].text.startsWith("背景音乐不能播放：" + own.fileName() +
                                                      "\n原因：文件已损坏\n\n抽奖照常进行"))
        << rig.boxes->shown()[1].text.toStdString();

    // The same files again, at the next refresh: nothing more is told.
    f.RefreshScreen();
    rig.music.fail("文件已损坏");
    QTest::qWait(2 * MusicNotices::kRetryMs);
    EXPECT_EQ(rig.boxes->shown().size(), 2u);
}

TEST(StartScreen, ButtonBarBelowTheScreenComesBackAboveItsBottom) {
    ScreenRig rig;
    rig.db.addEmployee("1", "a", "A");
    rig.db.addItem("x", 1, 1);
    rig.writeSettings("buttonTop=5000\r\n");
    TStartFrm& f = rig.open();
    EXPECT_EQ(f.rpbuttom->y(), f.ScreenHeight - 30 - 65);
}

TEST(StartScreen, MissingPictureFallsBackToTheProgramsOwn) {
    ScreenRig rig;
    rig.db.addEmployee("1", "a", "A");
    rig.db.addItem("x", 1, 1);
    rig.writeSettings("backImage=/nowhere/picture.jpg\r\n");
    TStartFrm& f = rig.open();
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_EQ(f.RzBackground1->picture().size(), QSize(64, 36));
    EXPECT_EQ(f.settings.backImage, rig.db.dir() + "backgroup.jpg");
}

// A background that cannot show (missing, the program's own too, or not a
// picture) is told once, and the event opens on the screen's plain colour.
TEST(StartScreen, PictureThatCannotShowIsToldAndTheEventOpens) {
    const struct {
        const char* name; // written as a broken file; nullptr: none, nor backgroup.jpg
        QStringList told;
    } cases[] = {
        {nullptr, {"找不到设置的背景图片：/nowhere/picture.jpg", "backgroup.jpg"}},
        {"picture.emf", {"picture.emf"}},
        {"broken.png", {"broken.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "missing");
        ScreenRig rig;
        rig.db.addEmployee("1", "a", "A");
        rig.db.addItem("x", 1, 1);
        QString picture = QStringLiteral("/nowhere/picture.jpg");
        if (c.name) {
            picture = rig.db.dir() + c.name;
            QFile bad(picture);
            bad.open(QIODevice::WriteOnly);
            bad.write("not a picture");
        } else {
            ASSERT_TRUE(QFile::remove(rig.db.dir() + "backgroup.jpg"));
        }
        rig.writeSettings("backImage=" + picture + "\r\n");
        TStartFrm& f = rig.open();
        ASSERT_EQ(rig.boxes->shown().size(), 1u) << texts(*rig.boxes).join('|').toStdString();
        const QString told = rig.boxes->shown()[0].text;
        for (const QString& part : c.told + QStringList{"抽奖照常进行"})
            EXPECT_TRUE(told.contains(part)) << told.toStdString();
        EXPECT_TRUE(f.RzBackground1->picture().isNull());
        EXPECT_EQ(f.draw().snapshot().poolSize, 1); // the one employee read
        EXPECT_TRUE(f.descs->text().startsWith("现在抽取:x")) << f.descs->text().toStdString();
        f.RefreshScreen();
        EXPECT_EQ(rig.boxes->shown().size(), 1u);
    }
}

TEST(StartScreen, MissingDatabaseSequence) {
    ScreenRig rig;
    QFile::remove(rig.db.file());
    TStartFrm& f = rig.open();
    ASSERT_EQ(rig.boxes->shown().size(), 2u);
    EXPECT_EQ(rig.boxes->shown()[0].caption, "错误信息");
    EXPECT_EQ(rig.boxes->shown()[0].icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(rig.boxes->shown()[0].text.contains("unable to open"));
    EXPECT_TRUE(rig.boxes->shown()[1].text.contains("not open"));
    // Picture and music are in place; the labels keep their design texts.
    EXPECT_FALSE(f.RzBackground1->picture().isNull());
    EXPECT_EQ(rig.music.urls.size(), 1);
    EXPECT_EQ(f.descs->text(), "本次是第几轮抽奖,正在抽取第几位......");
    EXPECT_EQ(f.number1->text(), "0");
    EXPECT_FALSE(f.draw().snapshot().drawing);
}

// A start while the event file is not open says so and why, never that the
// employees are missing, and opens the file again when asked.
TEST(StartScreen, StartWithoutTheEventFileSaysWhyAndOpensItAgain) {
    const struct {
        const char* what;
        QByteArray spoiled; // written over the file; empty: the file removed
        const char* cause;
    } cases[] = {
        {"missing", QByteArray(), "无法打开数据库文件"},
        {"damaged", QByteArray(8192, 'x'), "数据库文件已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRig rig;
        rig.db.addEmployee("1", "a", "A");
        rig.db.addItem("x", 1, 1);
        rig.db.connection().close();
        QFile file(rig.db.file());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray good = file.readAll();
        file.close();
        QFile::remove(rig.db.file());
        if (!c.spoiled.isEmpty()) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.spoiled);
            file.close();
        }
        TStartFrm& f = rig.open();
        rig.boxes->clear();

        rig.boxes->answerNext(MessageBox::Answer::No);
        f.ActStartExecute();
        ASSERT_EQ(rig.boxes->shown().size(), 1u) << texts(*rig.boxes).join('|').toStdString();
        const QString told = rig.boxes->shown()[0].text;
        EXPECT_TRUE(told.contains("没有打开")) << told.toStdString();
        EXPECT_TRUE(told.contains(c.cause)) << told.toStdString();
        EXPECT_FALSE(told.contains("员工资料为空")) << told.toStdString();
        EXPECT_EQ(rig.boxes->shown()[0].buttons, MessageBox::Buttons::YesNo);
        EXPECT_FALSE(f.connection().isOpen());

        // The cause removed, the operator tries again: the event is there.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good);
        file.close();
        rig.boxes->clear();
        rig.boxes->answerNext(MessageBox::Answer::Yes);
        f.ActStartExecute();
        EXPECT_EQ(rig.boxes->shown().size(), 1u) << texts(*rig.boxes).join('|').toStdString();
        EXPECT_TRUE(f.connection().isOpen());
        EXPECT_EQ(f.draw().snapshot().poolSize, 1); // the one employee read
        EXPECT_EQ(f.draw().snapshot().total, 1);
    }
}

// Positions far off the screen bring the elements onto it without one
// covering another's centre, so each is still the one a double-click there
// reaches.
TEST(StartScreen, ElementsBroughtOntoTheScreenKeepEachOthersCentresFree) {
    ScreenRig rig;
    rig.db.addEmployee("1", "a", "A");
    rig.db.addItem("x", 1, 1);
    rig.writeSettings("titleTop=99999\r\nNumberTop=-5000\r\nbuttonTop=-999\r\n"
                      "adTop=150\r\ngdTop=300\r\n");
    TStartFrm& f = rig.open();
    const QList<QWidget*> elements = {f.Titles, f.EmpName, f.number1, f.descs, f.rpbuttom};
    for (QWidget* a : elements) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_GE(a->y(), 0);
        EXPECT_LE(a->geometry().bottom(), f.ScreenHeight - 1);
        for (QWidget* b : elements) {
            if (a != b) {
                EXPECT_FALSE(a->geometry().contains(b->geometry().center()))
                    << b->objectName().toStdString();
            }
        }
        QWidget* hit = f.childAt(a->geometry().center());
        EXPECT_TRUE(hit == a || a->isAncestorOf(hit));
    }
}

TEST(StartScreen, ExitQuestion) {
    ScreenRig rig;
    rig.db.addEmployee("1", "a", "A");
    rig.db.addItem("x", 1, 1);
    TStartFrm& f = rig.open();
    f.show();
    rig.boxes->clear();

    rig.boxes->answerNext(MessageBox::Answer::No);
    f.ActClose->trigger();
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    const auto& asked = rig.boxes->shown()[0];
    EXPECT_EQ(asked.caption, "退出系统");
    EXPECT_EQ(asked.text, "  真的要退出系统吗？   ");
    EXPECT_EQ(asked.icon, MessageBox::Icon::Question);
    EXPECT_EQ(asked.buttons, MessageBox::Buttons::YesNo);
    EXPECT_TRUE(f.isVisible());

    rig.boxes->answerNext(MessageBox::Answer::Yes);
    QTest::mouseClick(f.buttonPictures[5], Qt::LeftButton); // the exit picture asks the same
    EXPECT_EQ(rig.boxes->shown().size(), 2u);
    EXPECT_FALSE(f.isVisible());
}

// A picture acts as a button: on a press released over it, never on the press
// alone nor on a release dragged off it.
TEST(StartScreen, PictureActsOnAClickOnly) {
    ClickLabel picture;
    picture.resize(105, 41);
    QSignalSpy clicks(&picture, &ClickLabel::clicked);
    QTest::mousePress(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&picture, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&picture, Qt::LeftButton, {}, QPoint(10, 10)); // no press before it
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&picture, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&picture, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(StartScreen, WinnerLabelsReachThePanelsDoubleClick) {
    ScreenRig rig;
    rig.db.addEmployee("1", "a", "A");
    rig.db.addItem("x", 1, 1);
    rig.writeSettings("ShowW=489\r\nShowH=313\r\n");
    TStartFrm& f = rig.open();
    f.show();
    QSignalSpy spy(&f, &TStartFrm::winnerPanelDoubleClicked);
    f.addWinnerLabel("1001", "王伟", 5, 5, "生产部");
    auto* label = f.RzPanel1->findChild<QLabel*>("Lab5");
    ASSERT_NE(label, nullptr);
    // The draw's first label takes the first cell; three columns give five
    // names of two lines larger glyphs than ShowR's four in a panel of
    // 489 x 313.
    EXPECT_EQ(label->geometry(), QRect(20, 20, 146, 134));
    QTest::mouseDClick(label, Qt::LeftButton);
    QTest::mouseDClick(f.RzPanel1, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
    f.clearWinnerPanel();
    EXPECT_EQ(f.RzPanel1->findChild<QLabel*>("Lab5"), nullptr);
}

} // namespace

namespace {

// With privacy kept, the hall never reads a whole name or number: not while
// names roll, not on the winner's label; the record keeps them whole. The
// rolling number, padded or cut to its width, shows no digit the label hides.
TEST(StartScreen, PrivacyMasksNamesOnTheHallsScreenOnly) {
    const struct {
        int width; // gdNumer
        const char* number;
    } cases[] = {{0, "10**17"}, {10, "000010**17"}, {4, "10**"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ScreenRig rig;
        rig.db.addEmployee("100017", "欧阳小娜", "A");
        rig.db.addItem("一等奖", 1, 1);
        rig.writeSettings(
            QStringLiteral("MaskNames=1\r\ngdShowCom=0\r\ngdShowDept=0\r\ngdNumer=%1\r\n")
                .arg(c.width));
        TStartFrm& f = rig.open();
        f.show();
        QStringList rolled;
        rig.events.afterSleeps(50, 2, [&] {
            rolled << f.EmpName->text() << f.number1->text();
            f.ActStartExecute();
        });
        f.ActStartExecute();
        for (const QString& shown : rolled) {
            EXPECT_FALSE(shown.contains("小娜")) << shown.toStdString();
            EXPECT_FALSE(shown.contains("0017")) << shown.toStdString();
        }
        EXPECT_TRUE(f.EmpName->text().endsWith("欧阳*娜")) << f.EmpName->text().toStdString();
        EXPECT_EQ(f.number1->text(), c.number);
        const auto* label = f.RzPanel1->findChild<QLabel*>("Lab1");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains("欧阳*娜")) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains("100017"));
        EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardList where sName = '欧阳小娜' "
                                         "and sNo = '100017'"),
                  1);
    }
}

} // namespace
