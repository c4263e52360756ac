// The system settings dialog on the offscreen platform, opened by F10 from
// the real draw screen; message boxes and choosers answered by the test.
#include "GuiTest.h"

#include "dialogs/AwardRangeDlg.h"
#include "dialogs/Setup.h"
#include "store/DrawDatabase.h"
#include "store/JournalWitness.h"
#include "store/Settings.h"
#include "support/DrawRows.h"
#include "support/ScriptedChoosers.h"
#include "support/ScriptedSeams.h"
#include "widgets/DataGrid.h"
#include "widgets/ScreenWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Runs `act` on the settings dialog once it is shown modally by F10 (or a
// click on the second picture), then ends it with OK or Cancel unless `act`
// ended it itself.
void pressF10(TStartFrm& f, const std::function<void(TSetupFrm&)>& act, bool ok,
              bool byPicture = false) {
    // Without a window manager nobody gives the screen its focus back when a
    // dialog closes.
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    bool reached = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TSetupFrm*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no settings dialog";
            return;
        }
        reached = true;
        act(*dialog);
        if (dialog->isVisible())
            (ok ? dialog->BitBtn1 : dialog->BitBtn2)->click();
    });
    timer.start(0);
    if (byPicture)
        QTest::mouseClick(f.buttonPictures[1], Qt::LeftButton);
    else
        QTest::keyClick(&f, Qt::Key_F10);
    EXPECT_TRUE(reached);
}

QStringList texts(const RecordingMessageBox& boxes) {
    QStringList out;
    for (const auto& shown : boxes.shown())
        out << shown.text;
    return out;
}

// Ten people, an item of five places with all five drawn and one item ordered
// 9999 with a winner of its own.
struct DrawnRig : ScreenRig {
    DrawnRig() {
        for (int i = 1; i <= 10; ++i)
            db.addEmployee(QString::number(1000 + i), "员工" + QString::number(i), "A");
        item = db.addItem("一等奖", 10, 1, 1, 5);
        for (int i = 1; i <= 5; ++i)
            db.connection().execute("insert into AwardList (sNo, sName, sTime, sCompcode) "
                                    "values (?, ?, ?, 'A')",
                                    {QString::number(1000 + i), "员工" + QString::number(i), item});
        writeSettings("IsBlank=0\r\niTime=5\r\n");
    }
    void drawOnce(TStartFrm& f) {
        events.afterSleeps(50, events.sleeps(50) + 2, [&f] { f.ActStartExecute(); });
        f.ActStartExecute();
    }
    int item = 0;
};

TEST(SetupDialog, FaceAndSettingsShown) {
    ScreenRig rig;
    QFile(rig.db.dir() + "a.mp3").open(QIODevice::WriteOnly);
    rig.writeSettings("iTime=3\r\nIsBlank=1\r\nbackSound=" + rig.db.dir() + "a.mp3\r\n");
    TStartFrm& f = rig.open();
    pressF10(
        f,
        [&](TSetupFrm& d) {
            EXPECT_EQ(d.windowTitle(), "系统设置");
            // Wider where the item grid's columns need it; a row taller for
            // the privacy switch.
            EXPECT_EQ(d.height(), 416);
            EXPECT_GE(d.width(), 628);
            EXPECT_EQ(d.RzSpinEdit1->value(), 5);
            EXPECT_EQ(d.RzSpinEdit1->singleStep(), 5);
            EXPECT_EQ(d.RzSpinEdit1->maximum(), 50);
            EXPECT_EQ(d.RzButtonEdit2->text(), rig.db.dir() + "a.mp3");
            EXPECT_EQ(d.Button5->text(), "关掉音乐");
            EXPECT_EQ(d.Shape1->palette().color(QPalette::Window), QColor(255, 0, 0));
            EXPECT_EQ(d.Label1->text(), "准备就绪");
            EXPECT_FALSE(d.gbPSW->isVisible());
            EXPECT_TRUE(d.BitBtn1->isDefault());
            EXPECT_EQ(d.Button1->toolTip(), "清除已经中奖名单，可以重新抽奖！");
            EXPECT_EQ(d.ActIni->text(), "初始化软件");
            for (QWidget* w : d.findChildren<QWidget*>()) {
                if (w->isVisibleTo(&d) && w->parentWidget() == &d) {
                    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
                }
            }
        },
        true);
    // The stored 3 is shown as 5 and taken as 5.
    EXPECT_EQ(f.settings.iTime, 5);
}

TEST(SetupDialog, BrowseButtonsAndMusicSwitch) {
    ScreenRig rig;
    rig.writeSettings("backSound=/music/a.mp3\r\n");
    auto choosers = ScriptedChoosers::install();
    TStartFrm& f = rig.open();
    const QString oldImage = f.settings.backImage;
    pressF10(
        f,
        [&](TSetupFrm& d) {
            choosers->cancelNextFile();
            d.RzButtonEdit2Button->click();
            EXPECT_EQ(d.RzButtonEdit2->text(), f.settings.backSound);
            choosers->answerFile("/music/b.wma");
            d.RzButtonEdit2Button->click();
            EXPECT_EQ(f.settings.backSound, "/music/b.wma");
            choosers->answerFile("/pictures/c.png");
            d.RzButtonEdit1Button->click();
            EXPECT_EQ(d.RzButtonEdit1->text(), "/pictures/c.png");
            EXPECT_EQ(f.settings.backImage, "/pictures/c.png");

            rig.music.urls.clear();
            d.Button5->click();
            EXPECT_EQ(d.Button5->text(), "开启音乐");
            EXPECT_TRUE(f.settings.MusicOff);
            d.Button5->click();
            EXPECT_EQ(d.Button5->text(), "关掉音乐");
            EXPECT_EQ(rig.music.urls, QStringList({"", "/music/b.wma"}));
        },
        false);
    ASSERT_EQ(choosers->asked().size(), 3u);
    EXPECT_EQ(choosers->asked()[0].request.filter,
              "音乐|*.mp3;*.wma;*.wav;*.m4a;*.aac;*.flac;*.ogg|MP3|*.mp3|WMA|*.wma|AVI|*.avi");
    EXPECT_EQ(rig.music.probed, QStringList({"/music/b.wma"}));
    EXPECT_EQ(choosers->asked()[2].kind, ScriptedChoosers::Kind::OpenPicture);
    for (const char* kind : {"*.jpg", "*.jpeg", "*.bmp", "*.png", "*.gif", "*.ico"})
        EXPECT_TRUE(choosers->asked()[2].request.filter.contains(kind)) << kind;
    // Cancel: the screen keeps its picture until a refresh reads the file.
    EXPECT_NE(f.settings.backImage, oldImage);
    f.RefreshScreen();
    EXPECT_EQ(f.settings.backImage, oldImage);
}

// A music file this computer cannot play is refused with the player's
// reason, and the music stays as it was.
TEST(SetupDialog, MusicThatCannotPlayIsRefusedWithTheReason) {
    ScreenRig rig;
    rig.writeSettings("backSound=/music/a.mp3\r\n");
    auto choosers = ScriptedChoosers::install();
    TStartFrm& f = rig.open();
    const QString before = f.settings.backSound;
    rig.music.problems["/music/broken.wma"] = "文件已损坏";
    pressF10(
        f,
        [&](TSetupFrm& d) {
            rig.boxes->clear();
            choosers->answerFile("/music/broken.wma");
            d.RzButtonEdit2Button->click();
            EXPECT_EQ(d.RzButtonEdit2->text(), before);
            EXPECT_EQ(f.settings.backSound, before);
            ASSERT_EQ(rig.boxes->shown().size(), 1u);
            EXPECT_EQ(rig.boxes->shown()[0].text,
                      "不能选用这个背景音乐：/music/broken.wma\n原因：文件已损坏");
            EXPECT_TRUE(d.isEnabled());
        },
        true);
    EXPECT_EQ(rig.music.probed, QStringList({"/music/broken.wma"}));
    EXPECT_EQ(f.settings.backSound, before);
}

TEST(SetupDialog, OkTakesTypedMusicAndRollingLengthAndWritesSettings) {
    DrawnRig rig;
    TStartFrm& f = rig.open();
    pressF10(
        f,
        [](TSetupFrm& d) {
            d.RzButtonEdit2->setText("/typed/music.mp3");
            d.RzSpinEdit1->setValue(35);
            EXPECT_FALSE(d.BatchAtOnce->isChecked()); // off unless chosen
            d.BatchAtOnce->setChecked(true);
            EXPECT_FALSE(d.MaskNames->isChecked());
            d.MaskNames->setChecked(true);
            EXPECT_EQ(d.RevealSeconds->value(), 6);
            EXPECT_EQ(d.RevealSeconds->accessibleName(), "揭晓秒数");
            d.RevealSeconds->setValue(9);
        },
        true);
    EXPECT_EQ(f.settings.iTime, 35);
    Settings stored;
    ReadSettings(stored);
    EXPECT_EQ(stored.iTime, 35);
    EXPECT_EQ(stored.backSound, "/typed/music.mp3");
    EXPECT_TRUE(stored.BatchAtOnce);
    EXPECT_TRUE(stored.MaskNames);
    EXPECT_TRUE(f.settings.MaskNames);
    EXPECT_EQ(stored.RevealSeconds, 9);

    // Cancel writes nothing and takes nothing.
    pressF10(
        f, [](TSetupFrm& d) { d.RzSpinEdit1->setValue(10); }, false);
    EXPECT_EQ(f.settings.iTime, 35);
    ReadSettings(stored);
    EXPECT_EQ(stored.iTime, 35);

    // Typed out of bounds, the length becomes the nearest bound.
    for (const auto& [typed, kept] : {std::pair{"60", 50}, {"3", 5}, {"", 5}}) {
        SCOPED_TRACE(typed);
        pressF10(
            f,
            [typed = typed](TSetupFrm& d) {
                d.RzSpinEdit1->selectAll();
                QTest::keyClick(d.RzSpinEdit1, Qt::Key_Delete);
                QTest::keyClicks(d.RzSpinEdit1, QString::fromLatin1(typed));
                EXPECT_EQ(d.RzSpinEdit1->cleanText(), QString::fromLatin1(typed));
            },
            true);
        EXPECT_EQ(f.settings.iTime, kept);
    }
    for (const auto& [typed, kept] : {std::pair{"20", 15}, {"1", 3}, {"", 3}}) {
        SCOPED_TRACE(typed);
        pressF10(
            f,
            [typed = typed](TSetupFrm& d) {
                d.RevealSeconds->selectAll();
                QTest::keyClick(d.RevealSeconds, Qt::Key_Delete);
                QTest::keyClicks(d.RevealSeconds, QString::fromLatin1(typed));
            },
            true);
        EXPECT_EQ(f.settings.RevealSeconds, kept);
    }
}

TEST(SetupDialog, WitnessSwitchedOnHasThePassphraseChosenAtOnceAndStaysOnOnceChosen) {
    journal::forgetWitnessKeys();
    DrawnRig rig;
    TStartFrm& f = rig.open();
    const auto witnessEntry = [&rig] {
        Connection file;
        file.openFileReadOnly(rig.db.file(), drawdb::kPassword);
        return journal::witnessEntry(file);
    };
    const auto switchOn = [](TSetupFrm& d) {
        EXPECT_FALSE(d.WitnessKey->isChecked()); // off unless chosen
        d.WitnessKey->setChecked(true);
    };
    // Cancelled: no passphrase, so the witness stays off.
    pressF10(f, switchOn, true);
    EXPECT_FALSE(f.settings.WitnessKey);
    EXPECT_TRUE(texts(*rig.boxes).contains("没有设定见证口令，见证口令仍然关闭。"));
    EXPECT_EQ(witnessEntry(), 0);

    rig.boxes->typeNext("见证");
    rig.boxes->typeNext("见证");
    pressF10(f, switchOn, true);
    EXPECT_TRUE(f.settings.WitnessKey);
    Settings stored;
    ReadSettings(stored);
    EXPECT_TRUE(stored.WitnessKey);
    EXPECT_GT(witnessEntry(), 0);
    // A marked journal stays marked: the switch shows it and cannot be
    // turned off.
    pressF10(
        f,
        [](TSetupFrm& d) {
            EXPECT_TRUE(d.WitnessKey->isChecked());
            EXPECT_FALSE(d.WitnessKey->isEnabled());
        },
        false);
}

// 可抽范围… beside the item grid: the picker for the item the grid stands on,
// stored at once with its journal entry; the draw follows it after OK.
TEST(SetupDialog, RangeButtonLimitsTheSelectedItem) {
    DrawnRig rig;
    rig.db.addEmployee("2001", "员工B", "B");
    TStartFrm& f = rig.open();
    bool picked = false;
    pressF10(
        f,
        [&](TSetupFrm& d) {
            QTimer::singleShot(0, [&] {
                auto* picker = qobject_cast<TAwardRangeDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(picker, nullptr);
                EXPECT_EQ(picker->windowTitle(), "可抽范围：一等奖");
                ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->ready(); }));
                picker->node("B")->setCheckState(0, Qt::Checked);
                picked = true;
                picker->accept();
            });
            d.RangeButton->click();
        },
        true);
    ASSERT_TRUE(picked);
    EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardRange where CompCode = 'B' and "
                                     "DartNo = '' and ItemRecNo = " +
                                         QString::number(rig.item)),
              1);
    EXPECT_EQ(scalar(f.connection(), "select count(*) from Journal where Kind = 'range'"), 1);
    EXPECT_EQ(f.draw().snapshot().poolSize, 1);
}

TEST(SetupDialog, InitialiseBehindThePasswordBox) {
    DrawnRig rig;
    rig.writeSettings("IsBlank=1\r\nPassWord=Ab3\r\n");
    TStartFrm& f = rig.open();
    pressF10(
        f,
        [&](TSetupFrm& d) {
            d.Button1->click();
            ASSERT_TRUE(d.gbPSW->isVisible());
            EXPECT_EQ(d.gbPSW->title(), "请输入密码：");
            EXPECT_EQ(d.Edit1->echoMode(), QLineEdit::Password);
            QTest::keyClicks(d.Edit1, "ab3");
            d.BitBtn15->click();
            EXPECT_TRUE(d.gbPSW->isVisible());
            EXPECT_EQ(d.Edit1->text(), "ab3");
            EXPECT_EQ(texts(*rig.boxes).last(), "密码不正确，请重新输入!");
            EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardList"), 5);
            d.BitBtn16->click();
            EXPECT_FALSE(d.gbPSW->isVisible());
            EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardList"), 5);

            d.Button1->click();
            EXPECT_TRUE(d.Edit1->text().isEmpty());
            QTest::keyClicks(d.Edit1, "Ab3");
            d.BitBtn15->click();
            EXPECT_FALSE(d.gbPSW->isVisible());
            EXPECT_EQ(texts(*rig.boxes).last(), "初始化完成!");
        },
        true);
    EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardList"), 0);
    EXPECT_EQ(scalar(f.connection(), "select ExcNum from AwardItem"), 0);
}

// What the dialog stored stays stored when it ends with Cancel, or with an OK
// whose settings cannot be written, and the draw screen works from it: no
// deleted person rolls, no count runs on.
TEST(SetupDialog, CancelAfterResetOrClearingLeavesTheDrawRight) {
    for (bool ok : {false, true}) {
        DrawnRig rig;
        TStartFrm& f = rig.open();
        if (ok) {
            // A folder where the settings file should be: it cannot be written.
            QFile::remove(rig.db.dir() + "config.ini");
            QDir(rig.db.dir()).mkdir("config.ini");
        }
        f.addWinnerLabel("1005", "员工5", 1, 1, QString());
        pressF10(
            f, [](TSetupFrm& d) { d.Button1->click(); }, ok);
        EXPECT_EQ(f.draw().snapshot().drawn, 0) << ok;
        if (ok) {
            EXPECT_FALSE(texts(*rig.boxes).filter("config.ini").isEmpty());
        }
        // The reset winners leave the panel.
        EXPECT_TRUE(f.RzPanel1->findChildren<QLabel*>().isEmpty()) << ok;
        rig.drawOnce(f);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardList"), 1) << ok;
        EXPECT_EQ(scalar(f.connection(), "select ExcNum from AwardItem"), 1) << ok;
    }
    {
        DrawnRig rig;
        TStartFrm& f = rig.open();
        rig.boxes->answerNext(MessageBox::Answer::Cancel);
        pressF10(
            f, [](TSetupFrm& d) { d.Button2->click(); }, false);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from EmpNo"), 10);
        EXPECT_EQ(f.draw().snapshot().poolSize, 5); // the five earlier winners are out
        pressF10(
            f,
            [&](TSetupFrm& d) {
                d.Button2->click();
                EXPECT_EQ(texts(*rig.boxes).last(), "清除员工资料成功！");
                EXPECT_EQ(d.setup().ADOQuery1.recordCount(), 0);
                EXPECT_EQ(d.dxDBGrid1->footerText(), "0");
            },
            false);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from EmpNo"), 0);
        EXPECT_EQ(f.draw().snapshot().poolSize, 0);
        rig.drawOnce(f);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from AwardList"), 5);
        EXPECT_EQ(scalar(f.connection(), "select ExcNum from AwardItem"), 5);
    }
}

// Employees "company,dept,name,number" in GBK, as an older spreadsheet
// program saves a text file.
QString writeEmployees(const QString& dir, int rows) {
    QString text;
    for (int i = 1; i <= rows; ++i)
        text += QString("总厂,研发部,员工%1,%2\r\n").arg(i).arg(2000 + i);
    const QString path = dir + "employees.csv";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(TextCodec::encode(text));
    return path;
}

// Every reading of the clock moves it on by one event interval, so each row
// has an event turn of its own.
class SteppingClock : public ImportClock {
public:
    qint64 milliseconds() override { return now_ += EmployeeImport::kEventIntervalMs; }

private:
    qint64 now_ = 0;
};

// Runs `action` once, inside the first event turn whose progress text holds
// `part`.
void whenLabelShows(ScriptedEventPump& events, TSetupFrm& dialog, const QString& part,
                    const std::function<void()>& action) {
    auto fired = std::make_shared<bool>(false);
    for (int call = events.calls() + 1; call <= events.calls() + 20000; ++call)
        events.atCall(call, [&dialog, part, action, fired] {
            if (!*fired && dialog.Label1->text().contains(part)) {
                *fired = true;
                action();
            }
        });
}

// The settings dialog alone over its own database, shown, with the import's
// events and clock scripted.
struct ImportRig {
    TestDatabase db;
    std::shared_ptr<RecordingMessageBox> boxes = RecordingMessageBox::install();
    std::shared_ptr<ScriptedChoosers> choosers = ScriptedChoosers::install();
    Settings settings = defaultSettings();
    RecordingMediaPlayer music;
    ScriptedEventPump events;
    SteppingClock clock;
    std::unique_ptr<TSetupFrm> dialog;

    TSetupFrm& open() {
        dialog =
            std::make_unique<TSetupFrm>(db.connection(), settings, music, events, nullptr, &clock);
        dialog->show();
        return *dialog;
    }
};

TEST(SetupImport, StopDuringImportKeepsTheRowInHandAndTheDialogOpen) {
    for (bool stop : {true, false}) {
        ImportRig rig;
        TestDatabase& db = rig.db;
        db.addEmployee("1", "已有", "A");
        auto& boxes = rig.boxes;
        auto& choosers = rig.choosers;
        ScriptedEventPump& events = rig.events;
        TSetupFrm& dialog = rig.open();
        choosers->answerFile(writeEmployees(db.dir(), 40));
        // The file is opened and read ahead on workers: the stop comes at
        // the first turn that shows row 2, with row 3 in hand.
        bool asked = false;
        whenLabelShows(events, dialog, "第[2]行", [&] {
            asked = true;
            EXPECT_TRUE(dialog.ImportRunning());
            EXPECT_FALSE(dialog.BitBtn1->isEnabled());
            EXPECT_EQ(dialog.Label1->text(), "正在导入：第[2]行，员工：[2002]姓名:[员工2]");
            EXPECT_EQ(dialog.ProgressBar1->value(), 2);
            if (!stop)
                boxes->answerNext(MessageBox::Answer::Cancel);
            dialog.BitBtn2->click();
            EXPECT_EQ(boxes->shown().back().text, "确定要取消本次操作吗?");
            EXPECT_EQ(dialog.ImportStopRequested(), stop);
            EXPECT_EQ(dialog.BitBtn1->isEnabled(), stop);
        });
        dialog.Button3->click();
        EXPECT_TRUE(asked);

        ASSERT_EQ(choosers->asked().size(), 1u);
        EXPECT_EQ(choosers->asked()[0].request.defaultExt, "xls");
        // One entry for every kind the import reads, then the old ones.
        const QStringList filters = Choosers::qtNameFilters(choosers->asked()[0].request.filter);
        ASSERT_GE(filters.size(), 3);
        EXPECT_EQ(filters[0], "表格和文本文件 (*.xls *.xlsx *.csv *.txt)");
        EXPECT_EQ(filters[1], "Execl文件 (*.xls)");
        EXPECT_EQ(filters[2], "TXT文件 (*.txt)");
        // Row 3 was in hand when the stop came: it is stored, no row after it.
        EXPECT_EQ(scalar(db.connection(), "select count(*) from EmpNo"), stop ? 4 : 41);
        EXPECT_EQ(dialog.setup().ADOQuery1.recordCount(), stop ? 4 : 41);
        EXPECT_EQ(dialog.dxDBGrid1->footerText(), stop ? "4" : "41");
        EXPECT_EQ(boxes->shown().back().text, "导入员工资料完成!");
        EXPECT_EQ(dialog.Label1->text(), "导入员工资料完成");
        EXPECT_EQ(dialog.ProgressBar1->value(), 100);
        EXPECT_TRUE(dialog.BitBtn1->isEnabled());
        EXPECT_FALSE(dialog.ImportRunning());
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(SetupImport, ClosingDuringImportWaitsForItsEnd) {
    ImportRig rig;
    TestDatabase& db = rig.db;
    auto& choosers = rig.choosers;
    TSetupFrm& dialog = rig.open();
    choosers->answerFile(writeEmployees(db.dir(), 10));
    whenLabelShows(rig.events, dialog, "正在导入", [&] {
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
    });
    dialog.Button3->click();
    EXPECT_EQ(scalar(db.connection(), "select count(*) from EmpNo"), 10);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// With the program's own event loop and clock: the window keeps turning
// while a file is opened, read, stored and shown on workers,
// and Cancel pressed through it stops the import with the list as stored.
TEST(SetupImport, WindowAnswersDuringALargeImport) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "completed");
        TestDatabase db;
        auto boxes = RecordingMessageBox::install();
        auto choosers = ScriptedChoosers::install();
        Settings settings = defaultSettings();
        RecordingMediaPlayer music;
        QtEventPump events;
        TSetupFrm dialog(db.connection(), settings, music, events);
        dialog.show();
        const int rows = 40000;
        const QString file = writeEmployees(db.dir(), rows);
        choosers->answerFile(file);

        int turns = 0;
        bool stopAsked = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++turns;
            if (stop && !stopAsked && dialog.Label1->text().startsWith("正在导入")) {
                stopAsked = true;
                dialog.BitBtn2->click();
            }
        });
        ticker.start(0);
        dialog.Button3->click();
        ticker.stop();

        EXPECT_GT(turns, 0);
        EXPECT_EQ(stopAsked, stop);
        const int stored = scalar(db.connection(), "select count(*) from EmpNo");
        if (stop)
            EXPECT_LT(stored, rows);
        else
            EXPECT_EQ(stored, rows);
        EXPECT_EQ(dialog.setup().ADOQuery1.recordCount(), stored);
        EXPECT_EQ(dialog.dxDBGrid1->footerText(), QString::number(stored));
        EXPECT_EQ(boxes->shown().back().text, "导入员工资料完成!");
        EXPECT_TRUE(dialog.BitBtn1->isEnabled());
        EXPECT_FALSE(dialog.ImportRunning());
    }
}

// An employee row the database refuses stays as typed: the import, which
// reads the list anew at its end, does not start until it is put right.
TEST(SetupImport, RefusedRowBeingTypedKeepsItsTextAndHoldsTheImport) {
    ImportRig rig;
    TestDatabase& db = rig.db;
    db.addEmployee("1001", "员工1", "A");
    auto& boxes = rig.boxes;
    auto& choosers = rig.choosers;
    TSetupFrm& dialog = rig.open();
    DataSet& employees = dialog.setup().ADOQuery1;
    employees.edit();
    employees.setField("EmpName", QString(51, QLatin1Char('x')));
    choosers->answerFile(writeEmployees(db.dir(), 3));
    dialog.Button3->click();

    EXPECT_EQ(scalar(db.connection(), "select count(*) from EmpNo"), 1);
    EXPECT_TRUE(choosers->asked().empty());
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(employees.state(), DataSet::State::Edit);
    EXPECT_EQ(employees.asString("EmpName"), QString(51, QLatin1Char('x')));

    employees.setField("EmpName", QStringLiteral("林娜"));
    dialog.Button3->click();
    EXPECT_EQ(scalar(db.connection(), "select count(*) from EmpNo"), 4);
    EXPECT_EQ(scalar(db.connection(), "select count(*) from EmpNo where EmpName = '林娜'"), 1);
}

// Importing the same file twice lists everybody twice; after OK the draw
// pool holds each of them once, after Cancel too.
TEST(SetupImport, ImportingTwiceDoublesAndTheDrawPoolFollows) {
    for (bool ok : {true, false}) {
        ScreenRig rig;
        auto choosers = ScriptedChoosers::install();
        TStartFrm& f = rig.open();
        const QString file = writeEmployees(rig.db.dir(), 3);
        pressF10(
            f,
            [&](TSetupFrm& d) {
                for (int i = 0; i < 2; ++i) {
                    choosers->answerFile(file);
                    d.Button3->click();
                }
            },
            ok);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from EmpNo"), 6);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from EmpNo where EmpName = '员工2' "
                                         "and CompCode = '总厂' and EmpCode = '2002'"),
                  2);
        // Three people on two rows each: three places in the pool.
        EXPECT_EQ(f.draw().snapshot().poolSize, 3) << ok;
        pressF10(
            f,
            [&](TSetupFrm& d) {
                d.Button2->click();
                choosers->answerFile(file);
                d.Button3->click();
            },
            ok);
        // Stored for good: another connection sees it.
        Connection other;
        other.openFile(rig.db.file(), drawdb::kPassword, false);
        EXPECT_EQ(scalar(other, "select count(*) from EmpNo"), 3);
    }
}

// A cell still open in a grid when the dialog ends is stored, whichever way
// it ends.
TEST(SetupDialog, RowBeingEditedIsStoredWhenTheDialogEnds) {
    for (bool ok : {true, false}) {
        DrawnRig rig;
        TStartFrm& f = rig.open();
        pressF10(
            f,
            [](TSetupFrm& d) {
                QTableView* view = d.dxDBGrid1->view();
                const QModelIndex name = view->model()->index(1, 3);
                view->setCurrentIndex(name);
                view->edit(name);
                auto* editor = view->viewport()->findChild<QLineEdit*>();
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QTest::keyClicks(editor, "Lin Na");
            },
            ok);
        EXPECT_EQ(scalar(f.connection(), "select count(*) from EmpNo where EmpName = 'Lin Na' "
                                         "and EmpCode = '1002'"),
                  1)
            << ok;
    }
}

TEST(SetupDialog, WinnersPerDrawTypedInTheGridIsCorrectedOnce) {
    DrawnRig rig;
    TStartFrm& f = rig.open();
    rig.boxes->clear();
    pressF10(
        f,
        [&](TSetupFrm& d) {
            QTableView* view = d.dxDBGrid2->view();
            const QModelIndex perDraw = view->model()->index(0, 4);
            view->setCurrentIndex(perDraw);
            view->edit(perDraw);
            auto* editor = view->viewport()->findChild<QWidget*>();
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "0");
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_EQ(view->model()->data(perDraw).toString(), "10");
        },
        true);
    EXPECT_EQ(texts(*rig.boxes),
              QStringList(
                  {"每次抽奖人数不能大于500，也不能小于1，也不能大于此奖项的中奖总人数（10人）"}));
    EXPECT_EQ(scalar(f.connection(), "select iNumber from AwardItem"), 10);
}

// 压轴 in the item grid is a check box: Space on it marks the item, stored
// and journaled as every edit of the grid, and the draw takes it.
TEST(SetupDialog, FinaleMarkedInTheItemGridIsStoredAndTheDrawRevealsIt) {
    DrawnRig rig;
    TStartFrm& f = rig.open();
    pressF10(
        f,
        [&](TSetupFrm& d) {
            QTableView* view = d.dxDBGrid2->view();
            const QModelIndex mark = view->model()->index(0, 5);
            EXPECT_EQ(view->model()->headerData(5, Qt::Horizontal).toString(), "压轴");
            EXPECT_EQ(mark.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
            view->setFocus();
            view->setCurrentIndex(mark);
            QTest::keyClick(view, Qt::Key_Space);
            EXPECT_EQ(mark.data(Qt::CheckStateRole).toInt(), Qt::Checked);
        },
        true);
    EXPECT_EQ(scalar(f.connection(), "select IsFinale from AwardItem"), 1);
    EXPECT_EQ(scalar(f.connection(), "select count(*) from Journal where Kind = 'item'"), 1);
    rig.drawOnce(f);
    EXPECT_GT(rig.events.sleeps(20), 0); // the reveal's frames
    EXPECT_EQ(scalar(f.connection(), "select ExcNum from AwardItem"), 6);
}

TEST(SetupDialog, ChangePasswordEndsTheDialogAndOpensTheScreensBox) {
    ScreenRig rig;
    TStartFrm& f = rig.open();
    QSignalSpy edit(f.ActEditPWS, &QAction::triggered);
    pressF10(
        f, [](TSetupFrm& d) { d.BitBtn3->click(); }, true);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
