// The draw screen's edit panels on the real form: what opening loads, what
// 保存 gives the screen and the settings file, what 取消 leaves, the font
// chooser and the keys inside a panel.
#include "GuiTest.h"

#include "screen/WinnerPanelPages.h"
#include "store/JournalAnchor.h"
#include "support/ScriptedChoosers.h"
#include "widgets/QtChoosers.h"
#include "widgets/ScreenWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Finds a panel's child by object name. A missing child is recorded as a non-fatal failure that
// names it, the test goes on, and nullptr is returned.
template <typename T> T* part(const QWidget* panel, const char* name) {
    T* found = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Shorthand for part<QSpinBox>, because most panel inputs are spin boxes.
QSpinBox* box(const QWidget* panel, const char* name) {
    return part<QSpinBox>(panel, name);
}

// click() emits clicked at once, with no mouse events and no wait for the event loop, so the
// panel's save or cancel has run when this returns.
void press(const QWidget* panel, const char* button) {
    part<QPushButton>(panel, button)->click();
}

// What the settings file holds now.
Settings inFile() {
    // Reads the file again on every call, so it shows what the last write stored, which can differ
    // from the form's in-memory f.settings.
    Settings s;
    ReadSettings(s);
    return s;
}

// Raw bytes of config.ini in the rig's database directory. If the file is absent, open fails and
// readAll gives an empty array.
QByteArray fileBytes(const ScreenRig& rig) {
    QFile file(rig.db.dir() + "config.ini");
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Integer division, so an odd gap rounds down. Example: with ScreenWidth 1920 and a 625 px wide
// widget, x must be (1920 - 625) / 2 = 647.
bool centred(const TStartFrm& f, const QWidget* w) {
    return w->x() == (f.ScreenWidth - w->width()) / 2;
}

// A shown draw screen with one employee and one prize item.
struct PanelRig : ScreenRig {
    // Employees and the prize item are added before open(), so the form loads them. A null
    // settingsLines writes no file at all, while an explicitly empty string still writes one. The
    // tests that expect config.ini to be absent rely on this.
    explicit PanelRig(const QString& settingsLines = QString(), bool keepBoxes = false) {
        db.addEmployee("1001", "王伟", "A", "生产部");
        db.addEmployee("1002", "李娜", "A", "财务部");
        db.addItem("一等奖", 5, 2);
        if (!settingsLines.isNull())
            writeSettings(settingsLines);
        TStartFrm& f = open();
        f.show();
        // The window must be active so that focus and key clicks in the key tests reach the
        // panels.
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        // Drops any message boxes shown while opening, so later checks of boxes->shown() count
        // only what the test itself caused. Passing keepBoxes keeps them for the oversized-file
        // test.
        if (!keepBoxes)
            boxes->clear();
    }
    TStartFrm& f() { return *form; }
};

TEST(EditPanels, BuiltAsTheScreenNeedsThem) {
    PanelRig rig;
    TStartFrm& f = rig.f();
    // One row per edit panel. gbButton has no preview label and only two buttons, with no 字体
    // button.
    const struct {
        QGroupBox* panel;
        const char* caption;
        QSize size;
        const char* preview;
        int previewHeight;
        std::vector<const char*> buttons; // 字体, 保存, 取消 from left to right
    } panels[] = {
        {f.gbTiltl, "修改标题", {625, 153}, "Label3", 43, {"BitBtn3", "BitBtn1", "BitBtn2"}},
        {f.gbEmp, "修改滚动名称显示", {625, 113}, "addesc", 43, {"BitBtn6", "BitBtn4", "BitBtn5"}},
        {f.gbNo, "修改滚动号码显示", {625, 177}, "Label6", 103, {"BitBtn9", "BitBtn7", "BitBtn8"}},
        {f.gbArad, "修改奖品显示", {625, 113}, "Label9", 43, {"BitBtn12", "BitBtn10", "BitBtn11"}},
        {f.gbButton, "修改按钮显示", {321, 89}, nullptr, 0, {"BitBtn13", "BitBtn14"}},
        {f.gbShow,
         "修改中奖区显示",
         {625, 177},
         "Label13",
         71,
         {"BitBtn19", "BitBtn17", "BitBtn18"}},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.caption);
        EXPECT_EQ(p.panel->title(), p.caption);
        EXPECT_EQ(p.panel->size(), p.size);
        EXPECT_TRUE(p.panel->isFlat());
        EXPECT_EQ(p.panel->font().family(), "华文细黑");
        EXPECT_EQ(p.panel->font().pixelSize(), 16);
        // Every panel starts hidden. It is shown here before its children's positions are checked.
        EXPECT_FALSE(p.panel->isVisible());
        p.panel->show();
        int left = 0;
        // Each button must start right of where the previous one ended. left starts at 0, so the
        // first button must also have x > 0.
        for (const char* name : p.buttons) {
            auto* button = part<QPushButton>(p.panel, name);
            EXPECT_GT(button->x(), left);
            left = button->x() + button->width();
            EXPECT_EQ(button->accessibleName(), button->text());
        }
        // After the loop, left is the right edge of the last button. It must lie within 30 px of
        // the panel's width.
        EXPECT_GE(left, p.size.width() - 30); // at the right edge
        if (p.preview) {
            auto* preview = part<QLabel>(p.panel, p.preview);
            EXPECT_EQ(preview->height(), p.previewHeight);
            // The preview spans almost the whole panel: it starts at x ≤ 4 and loses at most 8 px
            // of width.
            EXPECT_LE(preview->x(), 4);
            EXPECT_GE(preview->width(), p.size.width() - 8);
        }
        // The search is recursive, so nested spin boxes and check boxes are checked too. Each of
        // them, and the title's content box, must carry an accessible name.
        for (const QWidget* control : p.panel->findChildren<QWidget*>()) {
            const bool named = qobject_cast<const QSpinBox*>(control) ||
                               qobject_cast<const QCheckBox*>(control) ||
                               control->objectName() == "edtTiltle";
            if (named) {
                EXPECT_FALSE(control->accessibleName().isEmpty())
                    << control->objectName().toStdString();
            }
        }
        // Every control lies inside its panel.
        for (const QWidget* control :
             p.panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(QRect(QPoint(), p.size).contains(control->geometry()))
                << control->objectName().toStdString();
    }
    EXPECT_EQ(box(f.gbNo, "SpinEdit4")->toolTip(),
              "显示滚动号码的位数：0表示自动，如：6位工号输入：6，18位身份证号输入：18");
    EXPECT_EQ(box(f.gbTiltl, "SpinEdit1")->accessibleName(), "高度");
    EXPECT_EQ(box(f.gbShow, "SpinEditR")->accessibleName(), "每行显示");
}

TEST(EditPanels, OpeningLoadsFromTheScreenAndTheSettings) {
    // Lines end in CRLF, as the settings file stores them. gdNumer=25 and ShowR=7 lie above what
    // their boxes accept.
    PanelRig rig("ATltle=春季年会\r\ntitleTop=44\r\ngdTop=420\r\nNumberTop=260\r\nadTop=90\r\n"
                 "buttonTop=610\r\ngdNumer=25\r\ngdShowCom=0\r\ngdShowDept=1\r\n"
                 "ShowX=30\r\nShowY=120\r\nShowW=700\r\nShowH=300\r\nShowR=7\r\n"
                 "showNo=0\r\nShowDept=1\r\n");
    TStartFrm& f = rig.f();

    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    EXPECT_TRUE(f.gbTiltl->isVisible());
    EXPECT_EQ(box(f.gbTiltl, "SpinEdit1")->value(), 44);
    auto* content = part<QLineEdit>(f.gbTiltl, "edtTiltle");
    EXPECT_EQ(content->text(), "春季年会");
    auto* titlePreview = part<QLabel>(f.gbTiltl, "Label3");
    EXPECT_EQ(titlePreview->text(), "春季年会");
    EXPECT_EQ(titlePreview->font(), f.Titles->font());
    EXPECT_EQ(titlePreview->palette().color(QPalette::WindowText),
              f.Titles->palette().color(QPalette::WindowText));
    // The content box previews as it is typed; opening again drops it.
    content->setText("新标题");
    EXPECT_EQ(titlePreview->text(), "新标题");
    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    EXPECT_EQ(content->text(), "春季年会");

    QTest::mouseDClick(f.EmpName, Qt::LeftButton);
    EXPECT_TRUE(f.gbEmp->isVisible());
    EXPECT_EQ(box(f.gbEmp, "SpinEdit2")->value(), 420);
    EXPECT_EQ(part<QLabel>(f.gbEmp, "addesc")->text(), f.EmpName->text());
    EXPECT_FALSE(part<QCheckBox>(f.gbEmp, "cbComp")->isChecked());
    EXPECT_TRUE(part<QCheckBox>(f.gbEmp, "cbDept")->isChecked());

    QTest::mouseDClick(f.number1, Qt::LeftButton);
    EXPECT_EQ(box(f.gbNo, "SpinEdit3")->value(), 260);
    EXPECT_EQ(box(f.gbNo, "SpinEdit4")->value(), 20); // 25 in the file, brought into range
    auto* numberPreview = part<QLabel>(f.gbNo, "Label6");
    EXPECT_EQ(numberPreview->text(), f.number1->text());
    EXPECT_EQ(numberPreview->font(), f.number1->font());
    const struct {
        int digits;
        const char* shows;
    } digits[] = {{6, "000000"}, {0, "0"}, {20, "00000000000000000000"}};
    for (const auto& d : digits) {
        box(f.gbNo, "SpinEdit4")->setValue(d.digits);
        EXPECT_EQ(numberPreview->text(), d.shows) << d.digits;
    }

    QTest::mouseDClick(f.descs, Qt::LeftButton);
    EXPECT_EQ(box(f.gbArad, "SpinEdit5")->value(), 90);
    EXPECT_EQ(part<QLabel>(f.gbArad, "Label9")->text(), f.descs->text());

    // The button bar, not one of its pictures.
    QTest::mouseDClick(f.buttonPictures[1], Qt::LeftButton);
    EXPECT_FALSE(f.gbButton->isVisible());
    // Clicks at (2, 2) so the click lands on the bar itself rather than on a picture inside it.
    QTest::mouseDClick(f.rpbuttom, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(f.gbButton->isVisible());
    EXPECT_EQ(box(f.gbButton, "SpinEdit6")->value(), 610);

    // A winner label must exist before one can be double-clicked. Double-clicking Lab1 opens the
    // winner-area panel.
    f.addWinnerLabel("1001", "王伟", 3, 1, "生产部");
    QTest::mouseDClick(f.RzPanel1->findChild<QLabel*>("Lab1"), Qt::LeftButton);
    EXPECT_TRUE(f.gbShow->isVisible());
    EXPECT_EQ(box(f.gbShow, "SpinEditX")->value(), 30);
    EXPECT_EQ(box(f.gbShow, "SpinEditY")->value(), 120);
    EXPECT_EQ(box(f.gbShow, "SpinEditW")->value(), 700);
    EXPECT_EQ(box(f.gbShow, "SpinEditH")->value(), 300);
    EXPECT_EQ(box(f.gbShow, "SpinEditR")->value(), 5); // 7 in the file
    auto* winnerPreview = part<QLabel>(f.gbShow, "Label13");
    // The winner preview shows placeholder text in the font of the rolling name label.
    EXPECT_EQ(winnerPreview->text(), "中奖人");
    EXPECT_EQ(winnerPreview->font(), f.EmpName->font());
    EXPECT_FALSE(part<QCheckBox>(f.gbShow, "cbEmpNo")->isChecked());
    EXPECT_TRUE(part<QCheckBox>(f.gbShow, "cbDept2")->isChecked());

    // 7 in the file is saved as the 5 the box shows.
    press(f.gbShow, "BitBtn17");
    EXPECT_EQ(inFile().ShowR, 5);
    // Saving one panel hides only that panel. The panels opened earlier in this test stay visible.
    for (QGroupBox* panel : {f.gbTiltl, f.gbEmp, f.gbNo, f.gbArad, f.gbButton})
        EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    EXPECT_FALSE(f.gbShow->isVisible());
}

TEST(EditPanels, SaveGivesTheScreenAndTheFileThePanelsValues) {
    PanelRig rig("ATltle=春季年会\r\n");
    TStartFrm& f = rig.f();

    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    part<QLineEdit>(f.gbTiltl, "edtTiltle")->setText("2027 新春年会");
    box(f.gbTiltl, "SpinEdit1")->setValue(33);
    press(f.gbTiltl, "BitBtn1");
    EXPECT_FALSE(f.gbTiltl->isVisible());
    EXPECT_EQ(f.Titles->text(), "2027 新春年会");
    // The title spans the full screen width at the saved top.
    EXPECT_EQ(f.Titles->geometry(), QRect(0, 33, f.ScreenWidth, f.Titles->height()));
    // Checks the encoded bytes of the whole line, CRLF included, because the file is written
    // through TextCodec rather than as plain UTF-8.
    EXPECT_TRUE(fileBytes(rig).contains(TextCodec::encode("ATltle=2027 新春年会\r\n")));
    EXPECT_EQ(inFile().titleTop, 33);

    QTest::mouseDClick(f.EmpName, Qt::LeftButton);
    box(f.gbEmp, "SpinEdit2")->setValue(420);
    part<QCheckBox>(f.gbEmp, "cbComp")->setChecked(false);
    press(f.gbEmp, "BitBtn4");
    EXPECT_EQ(f.EmpName->y(), 420);
    EXPECT_TRUE(centred(f, f.EmpName));
    EXPECT_EQ(inFile().gdTop, 420);
    EXPECT_FALSE(inFile().gdShowCom);
    EXPECT_TRUE(inFile().gdShowDept);

    // Each pass reopens the panel, so the boxes are reloaded before new values are set. Six digits
    // shows "000000", and 0 shows "0".
    for (const auto& [digits, shows] :
         {std::pair<int, QString>{6, "000000"}, std::pair<int, QString>{0, "0"}}) {
        QTest::mouseDClick(f.number1, Qt::LeftButton);
        box(f.gbNo, "SpinEdit3")->setValue(260);
        box(f.gbNo, "SpinEdit4")->setValue(digits);
        press(f.gbNo, "BitBtn7");
        EXPECT_EQ(f.number1->text(), shows);
        EXPECT_EQ(f.number1->y(), 260);
        EXPECT_TRUE(centred(f, f.number1));
        EXPECT_EQ(inFile().gdNumer, digits);
        EXPECT_EQ(inFile().NumberTop, 260);
    }

    QTest::mouseDClick(f.descs, Qt::LeftButton);
    box(f.gbArad, "SpinEdit5")->setValue(90);
    press(f.gbArad, "BitBtn10");
    EXPECT_EQ(f.descs->y(), 90);
    EXPECT_TRUE(centred(f, f.descs));
    EXPECT_EQ(inFile().adTop, 90);

    // The bar goes exactly where asked, off the screen too, until a refresh.
    QTest::mouseDClick(f.rpbuttom, Qt::LeftButton, {}, QPoint(2, 2));
    box(f.gbButton, "SpinEdit6")->setValue(5000);
    press(f.gbButton, "BitBtn13");
    EXPECT_EQ(f.rpbuttom->y(), 5000);
    EXPECT_EQ(inFile().buttonTop, 5000);
    f.RefreshScreen();
    // A refresh puts the bar back on the screen at ScreenHeight - 30 - 65. For example, a 1080 px
    // high screen gives y = 985, even though the file still says 5000.
    EXPECT_EQ(f.rpbuttom->y(), f.ScreenHeight - 30 - 65);

    // Labels of the last draw stay as they are; the next draw uses the new
    // rectangle and row count.
    f.addWinnerLabel("1001", "王伟", 5, 1, "生产部");
    auto* shown = f.RzPanel1->findChild<QLabel*>("Lab1");
    const QRect before = shown->geometry();
    const QFont font = shown->font();
    QTest::mouseDClick(f.RzPanel1, Qt::LeftButton);
    // A negative X is accepted and given to the panel as is.
    box(f.gbShow, "SpinEditX")->setValue(-5);
    box(f.gbShow, "SpinEditY")->setValue(120);
    box(f.gbShow, "SpinEditW")->setValue(740);
    box(f.gbShow, "SpinEditH")->setValue(330);
    box(f.gbShow, "SpinEditR")->setValue(5);
    part<QCheckBox>(f.gbShow, "cbEmpNo")->setChecked(false);
    part<QCheckBox>(f.gbShow, "cbDept2")->setChecked(true);
    press(f.gbShow, "BitBtn17");
    EXPECT_EQ(f.RzPanel1->geometry(), QRect(-5, 120, 740, 330));
    EXPECT_EQ(shown->geometry(), before);
    EXPECT_EQ(shown->font(), font);
    // The existing label keeps its employee number, even though cbEmpNo is now off.
    EXPECT_EQ(shown->text(), "王伟\n(1001)");
    const Settings s = inFile();
    EXPECT_EQ(QRect(s.ShowX, s.ShowY, s.ShowW, s.ShowH), QRect(-5, 120, 740, 330));
    EXPECT_EQ(s.ShowR, 5);
    EXPECT_FALSE(s.ShowNO);
    EXPECT_TRUE(s.ShowDept);
    f.addWinnerLabel("1002", "李娜", 5, 2, "财务部");
    auto* next = f.RzPanel1->findChild<QLabel*>("Lab2");
    // Five names of two lines get larger glyphs in two rows of four than in
    // one row of ShowR's five.
    const WinnerPanelPlan& plan = f.winnerPages().plan();
    // The plan ignores ShowR's 5 here and lays out two rows of four, as the comment above
    // explains. The second label fills cell 1 of that plan.
    EXPECT_EQ(plan.columns, 4);
    EXPECT_EQ(plan.rows, 2);
    EXPECT_EQ(next->geometry(),
              QRect(plan.cellLeft(1), plan.cellTop(1), plan.cellWidth, plan.cellHeight));
    EXPECT_EQ(next->geometry().top(), 20);
    EXPECT_EQ(next->text(), "李娜\n(财务部)");

    // Every save wrote what memory holds, nothing else.
    EXPECT_EQ(inFile(), f.settings);
}

TEST(EditPanels, CancelLeavesScreenAndSettingsAsTheyAre) {
    PanelRig rig("ATltle=春季年会\r\ntitleTop=44\r\n");
    TStartFrm& f = rig.f();
    // A snapshot of the file before the panel opens, used to prove that cancel writes nothing.
    const QByteArray file = fileBytes(rig);
    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    part<QLineEdit>(f.gbTiltl, "edtTiltle")->setText("别的标题");
    box(f.gbTiltl, "SpinEdit1")->setValue(300);
    press(f.gbTiltl, "BitBtn2");
    EXPECT_FALSE(f.gbTiltl->isVisible());
    EXPECT_EQ(f.Titles->text(), "春季年会");
    EXPECT_EQ(f.Titles->y(), 44);
    EXPECT_EQ(f.settings.ATltle, "春季年会");
    EXPECT_EQ(f.settings.titleTop, 44);
    EXPECT_EQ(fileBytes(rig), file);
}

TEST(EditPanels, FontChooserSetsThePreviewAndTheKeysInMemoryOnly) {
    PanelRig rig("titleFontName=宋体\r\ntitleFontSize=30\r\ntitleFontColor=255\r\n");
    TStartFrm& f = rig.f();
    // From here on, font chooser requests go to the scripted chooser, which records each request
    // and gives the answers queued by the test.
    auto choosers = ScriptedChoosers::install();
    const QFont titleFont = f.Titles->font();
    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    auto* preview = part<QLabel>(f.gbTiltl, "Label3");

    // A cancelled chooser leaves both the preview and the settings unchanged.
    choosers->cancelNextFont();
    press(f.gbTiltl, "BitBtn3");
    EXPECT_EQ(preview->font(), titleFont);
    EXPECT_EQ(f.settings.titleFontName, "宋体");

    choosers->answerFont({"Noto Serif CJK SC", 40, 0x00FF00});
    press(f.gbTiltl, "BitBtn3");
    // The cancelled request is recorded too. The second request still starts from the stored 宋体,
    // 30 and 255, because the first one changed nothing.
    ASSERT_EQ(choosers->fontsAsked().size(), 2u);
    const Choosers::FontChoice asked = choosers->fontsAsked()[1];
    EXPECT_EQ(asked.name, "宋体");
    EXPECT_EQ(asked.size, 30);
    EXPECT_EQ(asked.color, 255);
    EXPECT_EQ(preview->font().family(), "Noto Serif CJK SC");
    EXPECT_EQ(preview->font().pointSize(), 40);
    EXPECT_TRUE(preview->font().bold()); // the element's style stays
    EXPECT_EQ(preview->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    // The chosen font goes into f.settings at once, but the file keeps 宋体 until some save writes
    // memory out.
    EXPECT_EQ(f.settings.titleFontName, "Noto Serif CJK SC");
    EXPECT_EQ(f.settings.titleFontSize, 40);
    EXPECT_EQ(f.settings.titleFontColor, 0x00FF00);
    EXPECT_EQ(inFile().titleFontName, "宋体");

    // Cancelled: the title keeps its font, but the next write from anywhere
    // (here the white-list switch's) stores the chosen one, and a refresh
    // then shows it.
    press(f.gbTiltl, "BitBtn2");
    EXPECT_EQ(f.Titles->font(), titleFont);
    // WriteSettings writes the whole in-memory struct, so the font picked in the cancelled panel
    // reaches the file as well.
    WriteSettings(f.settings);
    EXPECT_EQ(inFile().titleFontName, "Noto Serif CJK SC");
    EXPECT_EQ(f.Titles->font(), titleFont);
    f.RefreshScreen();
    EXPECT_EQ(f.Titles->font().family(), "Noto Serif CJK SC");

    // Saved: the element takes the preview's font and colour at once.
    QTest::mouseDClick(f.number1, Qt::LeftButton);
    choosers->answerFont({"DejaVu Sans", 48, 0x0000FF});
    press(f.gbNo, "BitBtn9");
    press(f.gbNo, "BitBtn7");
    EXPECT_EQ(f.number1->font().family(), "DejaVu Sans");
    EXPECT_EQ(f.number1->font().pointSize(), 48);
    // Colour integers hold red in the low byte. 0x0000FF becomes QColor(255, 0, 0), while 0x00FF00
    // stays green at 361.
    EXPECT_EQ(f.number1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(inFile().gdFontName, "DejaVu Sans");
    EXPECT_EQ(inFile().gdFontColor, 0x0000FF);
}

TEST(EditPanels, EmptyOrUnreadableBoxesCountAsTheirLowerBound) {
    PanelRig rig("ShowX=30\r\nShowR=3\r\ntitleTop=44\r\n");
    TStartFrm& f = rig.f();
    QTest::mouseDClick(f.RzPanel1, Qt::LeftButton);
    for (const char* name : {"SpinEditX", "SpinEditR"})
        box(f.gbShow, name)->findChild<QLineEdit*>()->setText("");
    press(f.gbShow, "BitBtn17");
    EXPECT_EQ(f.RzPanel1->x(), 0);
    EXPECT_EQ(inFile().ShowX, 0);
    EXPECT_EQ(inFile().ShowR, 1);

    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    // A lone "-" cannot be read as a number either, and the title top saves as 0.
    box(f.gbTiltl, "SpinEdit1")->findChild<QLineEdit*>()->setText("-");
    press(f.gbTiltl, "BitBtn1");
    EXPECT_EQ(f.Titles->y(), 0);
    EXPECT_EQ(inFile().titleTop, 0);
}

// An emptied width or height leaves the winner panel as big as a load keeps
// it: the next winners' names show, and the panel can be double-clicked.
TEST(EditPanels, EmptiedPanelSizeKeepsTheSmallestSide) {
    // Each side is emptied in a fresh rig, so the two cases do not affect each other.
    for (const char* emptied : {"SpinEditW", "SpinEditH"}) {
        SCOPED_TRACE(emptied);
        PanelRig rig("ShowX=30\r\nShowY=40\r\nShowW=700\r\nShowH=300\r\n");
        TStartFrm& f = rig.f();
        QTest::mouseDClick(f.RzPanel1, Qt::LeftButton);
        box(f.gbShow, emptied)->findChild<QLineEdit*>()->setText("");
        press(f.gbShow, "BitBtn17");
        // Neither side may fall below layout::kSmallestSide, even when only one of them was
        // emptied.
        EXPECT_GE(f.RzPanel1->width(), layout::kSmallestSide);
        EXPECT_GE(f.RzPanel1->height(), layout::kSmallestSide);
        f.addWinnerLabel("1001", "王伟", 1, 1, "生产部");
        auto* label = f.RzPanel1->findChild<QLabel*>("Lab1");
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->width(), 0);
        EXPECT_GT(label->height(), 0);
        // Exactly one emission shows that the panel still receives double-clicks after the save.
        QSignalSpy asked(&f, &TStartFrm::winnerPanelDoubleClicked);
        QTest::mouseDClick(f.RzPanel1, Qt::LeftButton);
        EXPECT_EQ(asked.count(), 1);
    }
}

TEST(EditPanels, TypedBoxesTakeAnyNumberAndGiveTheirBoundOnceLeft) {
    PanelRig rig("NumberTop=260\r\ngdNumer=6\r\n");
    TStartFrm& f = rig.f();
    // 保存 clicked takes the focus from the box before it saves; Enter does not.
    const struct {
        const char* how;
        std::function<void(QWidget* focus)> save;
    } saves[] = {
        {"保存 clicked",
         [&f](QWidget*) {
             QTest::mouseClick(part<QPushButton>(f.gbNo, "BitBtn7"), Qt::LeftButton);
         }},
        {"Enter", [](QWidget* focus) { QTest::keyClick(focus, Qt::Key_Return); }},
    };
    for (const auto& way : saves) {
        SCOPED_TRACE(way.how);
        QTest::mouseDClick(f.number1, Qt::LeftButton);
        QSpinBox* height = box(f.gbNo, "SpinEdit3");
        QSpinBox* digits = box(f.gbNo, "SpinEdit4");
        // Opening the number panel gives focus to its first box, the height.
        ASSERT_TRUE(height->hasFocus());
        // Ctrl+A selects all, then Backspace leaves the box truly empty rather than at a value.
        QTest::keyClick(height, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(height, Qt::Key_Backspace);
        EXPECT_EQ(height->text(), "");
        digits->setFocus();
        QTest::keyClick(digits, Qt::Key_A, Qt::ControlModifier);
        // "25" stays typed in the box, but the preview already pads to the largest count: 20
        // zeros.
        QTest::keyClicks(digits, "25");
        EXPECT_EQ(digits->text(), "25");
        EXPECT_EQ(part<QLabel>(f.gbNo, "Label6")->text(), QString(20, '0'));
        way.save(digits);
        EXPECT_FALSE(f.gbNo->isVisible());
        // The typed 25 is saved as 20, and the empty height is saved as 0. Both ways of saving
        // give the same result.
        EXPECT_EQ(inFile().gdNumer, 20);
        EXPECT_EQ(inFile().NumberTop, 0); // the empty height box's lower bound
        EXPECT_EQ(f.number1->y(), 0);
        EXPECT_EQ(digits->value(), 20);
    }
    // Out-of-range or empty typing shows no message box.
    EXPECT_TRUE(rig.boxes->shown().empty());
}

TEST(EditPanels, RealFontChooserKeepsAFamilyItCannotShowUnlessAnotherIsChosen) {
    const QString yaHei = QStringLiteral("微软雅黑");
    // The test needs a family that the real chooser cannot show, so it is skipped where 微软雅黑 is
    // installed.
    if (QFontDatabase::families().contains(yaHei))
        GTEST_SKIP() << "微软雅黑 is installed here, so the chooser can show it";
    PanelRig rig("titleFontName=微软雅黑\r\ntitleFontSize=30\r\n");
    TStartFrm& f = rig.f();
    // Puts the real Qt chooser in place. The presenter it replaces is kept and restored before the
    // final checks.
    const auto scripted = Choosers::setPresenter(std::make_shared<QtChoosersPresenter>());
    // Changes the chooser as the operator would once it shows, then takes OK.
    QString shownFamily;
    // Queues a zero-delay timer, which runs inside the modal chooser's event loop. It finds the
    // active modal widget's font dialog and OK button, records the family shown, applies the
    // change and clicks OK. If no modal chooser is found, it does nothing, and shownFamily stays
    // empty.
    const auto answer = [&shownFamily](std::function<void(QFontDialog*)> change) {
        QTimer::singleShot(0, [&shownFamily, change] {
            QWidget* chooser = QApplication::activeModalWidget();
            auto* fonts = chooser ? chooser->findChild<QFontDialog*>() : nullptr;
            auto* buttons = chooser ? chooser->findChild<QDialogButtonBox*>() : nullptr;
            if (!fonts || !buttons)
                return;
            shownFamily = fonts->currentFont().family();
            change(fonts);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    // Changes only the size and keeps whatever family the chooser substituted.
    const auto sizeOnly = [](QFontDialog* fonts) {
        QFont font = fonts->currentFont();
        font.setPointSize(40);
        fonts->setCurrentFont(font);
    };
    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    answer(sizeOnly);
    press(f.gbTiltl, "BitBtn3");
    ASSERT_FALSE(shownFamily.isEmpty()) << "the chooser did not show";
    // The chooser showed some other family, yet the setting keeps 微软雅黑, because only the size was
    // changed.
    EXPECT_NE(shownFamily, yaHei);
    EXPECT_EQ(f.settings.titleFontName, yaHei);
    EXPECT_EQ(f.settings.titleFontSize, 40);

    // Taking OK with nothing changed also keeps the family the chooser could not show.
    answer([](QFontDialog*) {}); // nothing changed
    press(f.gbTiltl, "BitBtn3");
    EXPECT_EQ(f.settings.titleFontName, yaHei);
    EXPECT_EQ(f.settings.titleFontSize, 40);

    QString other;
    // Picks the first non-private family that differs from the one the chooser showed, so the
    // choice is a real change.
    for (const QString& family : QFontDatabase::families())
        if (family != shownFamily && !QFontDatabase::isPrivateFamily(family)) {
            other = family;
            break;
        }
    answer([&other](QFontDialog* fonts) {
        QFont font = fonts->currentFont();
        font.setFamily(other);
        fonts->setCurrentFont(font);
    });
    press(f.gbTiltl, "BitBtn3");
    // 保存 writes the new family and the earlier size 40 to the file.
    press(f.gbTiltl, "BitBtn1");
    Choosers::setPresenter(scripted);
    EXPECT_EQ(inFile().titleFontName, other);
    EXPECT_EQ(inFile().titleFontSize, 40);
}

TEST(EditPanels, OversizedSettingsFileIsToldOnceAndTheNextSaveWorks) {
    // 1100 KiB of ';' pushes the file past 1 MB. keepBoxes keeps the warning shown while opening,
    // so it can be counted.
    PanelRig rig("ATltle=x\r\n" + QString(1100 * 1024, ';'), /*keepBoxes=*/true);
    TStartFrm& f = rig.f();
    // Counts the message boxes whose text mentions the 1 MB limit.
    const auto told = [&rig] {
        int n = 0;
        for (const auto& shown : rig.boxes->shown())
            n += shown.text.contains("超过 1 MB") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(told(), 1);
    // A refresh reads the settings again but does not repeat the warning.
    f.RefreshScreen();
    EXPECT_EQ(told(), 1);

    QTest::mouseDClick(f.descs, Qt::LeftButton);
    box(f.gbArad, "SpinEdit5")->setValue(77);
    press(f.gbArad, "BitBtn10");
    EXPECT_FALSE(f.gbArad->isVisible());
    EXPECT_EQ(inFile().adTop, 77);
    // After the save, config.ini.too-large.bak holds more than 1 MiB, and config.ini reads back
    // with the new adTop.
    EXPECT_GT(QFileInfo(rig.db.dir() + "config.ini.too-large.bak").size(), 1024 * 1024);
    f.RefreshScreen();
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(f.descs->y(), 77);
}

TEST(EditPanels, SaveWithoutAChangeWritesTheWholeFile) {
    PanelRig rig;
    TStartFrm& f = rig.f();
    // The default rig writes no settings, so the save below has to create the file.
    ASSERT_FALSE(QFile::exists(rig.db.dir() + "config.ini"));
    QTest::mouseDClick(f.descs, Qt::LeftButton);
    press(f.gbArad, "BitBtn10");
    const QList<QByteArray> lines = fileBytes(rig).trimmed().split('\n');
    EXPECT_EQ(lines.size(), 1 + 60); // the section and one line per key
    EXPECT_EQ(inFile(), f.settings);
}

TEST(EditPanels, UnwritableFileStopsSaveWithTheErrorAndKeepsThePanelOpen) {
    PanelRig rig;
    TStartFrm& f = rig.f();
    // A directory named config.ini means the file cannot be written.
    ASSERT_TRUE(QDir(rig.db.dir()).mkdir("config.ini"));
    QTest::mouseDClick(f.descs, Qt::LeftButton);
    box(f.gbArad, "SpinEdit5")->setValue(77);
    press(f.gbArad, "BitBtn10");
    // Exactly one message box is shown, the write error, with its text below.
    ASSERT_EQ(rig.boxes->shown().size(), 1u);
    EXPECT_EQ(rig.boxes->shown()[0].text, "Unable to write to " + rig.db.dir() +
                                              "config.ini\n这个文件无法读取：这是一个文件夹，"
                                              "不是文件，没有改动它。");
    // The panel stays open, but the screen and f.settings have already taken 77. The values are
    // applied before the write fails.
    EXPECT_TRUE(f.gbArad->isVisible());
    EXPECT_EQ(f.descs->y(), 77);
    EXPECT_EQ(f.settings.adTop, 77);
}

TEST(EditPanels, KeysInAPanelBelongToItNotToTheScreen) {
    PanelRig rig("ATltle=春季年会\r\n");
    TStartFrm& f = rig.f();
    // Spies on the screen's start, close and white-list actions, to prove that keys pressed in a
    // panel trigger none of them.
    QSignalSpy starts(f.ActStart, &QAction::triggered);
    QSignalSpy closes(f.ActClose, &QAction::triggered);
    QSignalSpy whiteList(f.ActBlankOn, &QAction::triggered);

    QTest::mouseDClick(f.Titles, Qt::LeftButton);
    auto* content = part<QLineEdit>(f.gbTiltl, "edtTiltle");
    // Opening the title panel gives focus to its content box.
    ASSERT_TRUE(content->hasFocus());
    QTest::keyClicks(content, "2027 ");
    // Ctrl+A then Ctrl+X cuts everything, and Ctrl+Z restores "2027 ". End then moves the cursor
    // past it.
    QTest::keyClick(content, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(content, Qt::Key_X, Qt::ControlModifier); // cut
    EXPECT_EQ(content->text(), "");
    QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier); // undone
    QTest::keyClick(content, Qt::Key_End);
    QTest::keyClicks(content, "Gala");
    EXPECT_EQ(content->text(), "2027 Gala");
    // Return in the content box saves the panel, just as 保存 does.
    QTest::keyClick(content, Qt::Key_Return);
    EXPECT_FALSE(f.gbTiltl->isVisible());
    EXPECT_EQ(f.Titles->text(), "2027 Gala");
    EXPECT_EQ(inFile().ATltle, "2027 Gala");

    // Esc in a spin box cancels; Space on a check box ticks it.
    QTest::mouseDClick(f.EmpName, Qt::LeftButton);
    auto* company = part<QCheckBox>(f.gbEmp, "cbComp");
    company->setFocus();
    const bool wasChecked = company->isChecked();
    QTest::keyClick(company, Qt::Key_Space);
    EXPECT_NE(company->isChecked(), wasChecked);
    auto* height = box(f.gbEmp, "SpinEdit2");
    height->setFocus();
    // Space in a spin box is kept by the box and does not reach the screen. Escape then cancels,
    // so the toggled check box is never saved.
    QTest::keyClick(height, Qt::Key_Space);
    QTest::keyClick(height, Qt::Key_Escape);
    EXPECT_FALSE(f.gbEmp->isVisible());
    EXPECT_EQ(f.settings.gdShowCom, wasChecked);

    EXPECT_EQ(starts.count(), 0);
    EXPECT_EQ(closes.count(), 0);
    EXPECT_EQ(whiteList.count(), 0);
    // No message box was shown and no draw was started by any of these keys.
    EXPECT_TRUE(rig.boxes->shown().empty());
    EXPECT_FALSE(f.draw().isDrawing());
}

TEST(EditPanels, SaveDuringADrawCountsFromItsNextStep) {
    PanelRig rig;
    TStartFrm& f = rig.f();
    // After two rolling steps the operator sets six digits; after four more
    // the draw is stopped and fixes its winners.
    rig.events.afterSleeps(50, 2, [&] {
        QTest::mouseDClick(f.number1, Qt::LeftButton);
        box(f.gbNo, "SpinEdit4")->setValue(6);
        press(f.gbNo, "BitBtn7");
    });
    QStringList rolled;
    // Captures the rolling number after the third step, which comes after the save made during the
    // second step.
    rig.events.afterSleeps(50, 3, [&] { rolled << f.number1->text(); });
    rig.events.afterSleeps(50, 6, [&] { f.ActStartExecute(); });
    f.ActStartExecute();
    ASSERT_EQ(rolled.size(), 1);
    // Six digits pads the four-digit employee codes: 1001 becomes "001001".
    EXPECT_TRUE(rolled[0] == "001001" || rolled[0] == "001002") << rolled[0].toStdString();
    EXPECT_EQ(inFile().gdNumer, 6);
    EXPECT_FALSE(f.gbNo->isVisible());
}

// The journal's fingerprint: in the lower right corner at first, new after
// every draw (and noted in the file beside the event), moved and restyled by
// its own panel like the other elements.
TEST(EditPanels, FingerprintShowsInItsCornerAfterEveryDrawAndMovesByItsPanel) {
    PanelRig rig;
    TStartFrm& f = rig.f();
    // Builds the expected text from the connection's current fingerprint, so each later check
    // compares against the journal's state at that moment.
    const auto shown = [&f] {
        return journal::fingerprintText(journal::currentFingerprint(f.connection()));
    };
    ASSERT_TRUE(f.lblFingerprint->isVisible());
    EXPECT_EQ(f.lblFingerprint->text(), shown());
    EXPECT_EQ(f.lblFingerprint->accessibleName(), shown());
    const QRect corner = f.lblFingerprint->geometry();
    EXPECT_GE(corner.left(), f.ScreenWidth / 2);
    EXPECT_LE(corner.right(), f.ScreenWidth);
    EXPECT_GE(corner.top(), f.ScreenHeight - 4 * corner.height());
    // Clear of a frame along the screen's edges, and the whole text inside.
    EXPECT_LE(corner.right(), f.ScreenWidth - f.ScreenHeight * 0.035);
    EXPECT_LE(corner.bottom(), f.ScreenHeight - f.ScreenHeight * 0.035);
    // The text's full advance is narrower than the label, so the text is not clipped.
    EXPECT_LT(QFontMetrics(f.lblFingerprint->font()).horizontalAdvance(shown()), corner.width());

    const QString before = f.lblFingerprint->text();
    // Runs one draw, which stops itself after its third step.
    rig.events.afterSleeps(50, 3, [&] { f.ActStartExecute(); });
    f.ActStartExecute();
    EXPECT_NE(f.lblFingerprint->text(), before);
    EXPECT_EQ(f.lblFingerprint->text(), shown());
    // The fingerprint noted in the fingerprints file matches the one now shown.
    EXPECT_EQ(journal::lastNotedFingerprint(journal::fingerprintsFile()).fingerprint,
              journal::currentFingerprint(f.connection()).fingerprint);

    QTest::mouseDClick(f.lblFingerprint, Qt::LeftButton);
    ASSERT_TRUE(f.gbFingerprint->isVisible());
    EXPECT_EQ(f.gbFingerprint->title(), "修改日志指纹显示");
    // The left box reads -1 while the label sits at its corner placement.
    EXPECT_EQ(box(f.gbFingerprint, "SpinEditFpLeft")->value(), -1);
    box(f.gbFingerprint, "SpinEditFpLeft")->setValue(20);
    box(f.gbFingerprint, "SpinEditFpTop")->setValue(30);
    press(f.gbFingerprint, "BitBtnFpSave");
    EXPECT_FALSE(f.gbFingerprint->isVisible());
    // Saved values are in layout units. The label's position is those values converted by
    // layoutScale().toScreen, while the file keeps the raw 20 and 30.
    EXPECT_EQ(f.lblFingerprint->pos(),
              QPoint(f.layoutScale().toScreen(20), f.layoutScale().toScreen(30)));
    EXPECT_EQ(inFile().fpLeft, 20);
    EXPECT_EQ(inFile().fpTop, 30);
}

} // namespace
