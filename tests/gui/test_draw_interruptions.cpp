// The draw screen interrupted while it lets events run: a close request from
// the window system during a draw, a start while the pool is rebuilt.
#include "GuiTest.h"

#include "dialogs/Lists.h"
#include "dialogs/SelectEmpDlg.h"
#include "dialogs/Setup.h"
#include "dialogs/SetupBlank.h"
#include "screen/PasswordBox.h"
#include "store/DrawDatabase.h"
#include "widgets/ScreenWidgets.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// The rules a database must keep after any draw; each query lists the rows
// that break one, so all of them come back empty when the rules hold.
QStringList brokenRules(const QString& file) {
    Connection c;
    c.openFile(file, drawdb::kPassword, false);
    const char* rules[] = {
        "select RecNo from AwardItem i where ExcNum <> "
        "(select count(*) from AwardList l where l.sTime = i.RecNo)",
        "select sNo from AwardList group by sNo, sCompcode having count(*) > 1",
        "select RecNo from AwardItem where (IsExec = 1) <> (ExcNum >= SumNumber)",
    };
    QStringList broken;
    for (const char* rule : rules) {
        Query q(c, QString::fromLatin1(rule));
        q.open();
        if (!q.isEmpty())
            broken << QString::fromLatin1(rule);
    }
    return broken;
}

QStringList winnersOf(const QString& file) {
    Connection c;
    c.openFile(file, drawdb::kPassword, false);
    Query q(c, QStringLiteral("select sNo, sCompcode from AwardList order by RecNo"));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.asString("sNo") + "@" + q.asString("sCompcode");
    return out;
}

// Acts on the dialog of that type once it shows modally.
template <typename Dialog> void onDialog(std::function<void(Dialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

int countOf(const QString& file, const QString& sql) {
    Connection c;
    c.openFile(file, drawdb::kPassword, false);
    Query q(c, sql);
    q.open();
    return q.scalarInteger();
}

// A close request of the window system (its close button, Alt+F4) ends the
// draw as the close command does, then closes the window: the winner under
// way is still recorded, and nothing goes on running unseen.
TEST(DrawInterruptions, WindowClosedDuringADrawEndsTheDrawThenTheWindow) {
    const struct {
        const char* when;
        int pauseMs; // the close comes after this many pauses of this length
        int pauses;
        int winners; // recorded by the draw
    } cases[] = {
        {"while the names roll", 50, 3, 3},               // the fixing still runs whole
        {"while the second winner is fixed", 1000, 1, 2}, // the one under way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ScreenRig rig;
        for (int i = 1; i <= 6; ++i)
            rig.db.addEmployee(QString::number(1000 + i), "n", "A");
        rig.db.addItem("x", 5, 3);
        TStartFrm& f = rig.open();
        f.show();
        bool closedAtOnce = true;
        if (c.pauseMs == 1000) // the operator stopped the rolling first
            rig.events.afterSleeps(50, 2, [&f] { f.ActStartExecute(); });
        rig.events.afterSleeps(c.pauseMs, c.pauses, [&f, &closedAtOnce] {
            f.close();
            closedAtOnce = !f.isVisible();
        });

        f.ActStartExecute();

        EXPECT_FALSE(closedAtOnce);
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.draw().isDrawing());
        EXPECT_EQ(countOf(rig.db.file(), "select count(*) from AwardList"), c.winners);
        EXPECT_EQ(brokenRules(rig.db.file()), QStringList());
    }
}

TEST(DrawInterruptions, WindowClosedWhenIdleClosesAtOnce) {
    ScreenRig rig;
    rig.db.addEmployee("1001", "n", "A");
    rig.db.addItem("x", 5, 1);
    TStartFrm& f = rig.open();
    f.show();
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(countOf(rig.db.file(), "select count(*) from AwardList"), 0);
}

// The operator opens a dialog from the running draw in the moment between
// the winner's last check and the record, and takes the winner out of the
// draw there. The winner is not recorded; the draw fixes someone who may
// still win, or nobody when nobody may.
TEST(DrawInterruptions, WinnerTakenOutByANestedDialogIsNotRecorded) {
    const auto blackList1001 = [](TStartFrm& f) {
        onDialog<TSetupBlankFrm>([](TSetupBlankFrm& d) {
            onDialog<TSelectEmpDlgFrm>([&d](TSelectEmpDlgFrm& picker) {
                ASSERT_TRUE(d.lists.ADOQuery3.locate("EmpCode;CompCode", {"1001", "A"}));
                picker.accept();
            });
            d.Button3->click();
            d.BitBtn1->click();
        });
        f.passwordBox->BitBtn15->click();
    };
    const struct {
        const char* how;
        bool onWhiteList; // 1001 is the item's white-list entry, 1002 rolls
        std::function<void(TStartFrm&)> act;
        QStringList winners;
    } cases[] = {
        {"black-listed behind the password box opened before the draw",
         false,
         blackList1001,
         {"1002@A"}},
        {"white-list winner black-listed the same way", true, blackList1001, {"1002@A"}},
        {"deleted with every employee in the system settings",
         false,
         [](TStartFrm& f) {
             onDialog<TSetupFrm>([](TSetupFrm& d) {
                 d.Button2->click();
                 d.BitBtn1->click();
             });
             QTest::mouseClick(f.buttonPictures[1], Qt::LeftButton);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScreenRig rig;
        rig.db.addEmployee("1001", "n", "A");
        rig.db.addEmployee("1002", "n", "A");
        const int item = rig.db.addItem("x", 5, 1);
        if (c.onWhiteList)
            rig.db.connection().execute(
                QStringLiteral("insert into Award (sNo, sName, sTime, sCompCode) "
                               "values ('1001', 'n', %1, 'A')")
                    .arg(item));
        rig.random.alwaysForCount(2, c.onWhiteList ? 1 : 0);
        TStartFrm& f = rig.open();
        f.show();
        f.passwordBox->openForCheck();
        f.passwordBox->Edit1->setText("947");
        rig.events.afterSleeps(50, 2, [&f] { f.ActStartExecute(); });
        // After the last of the six spins the winner stands; the white list
        // lets events run once more while it is read.
        rig.events.afterSleeps(10, 6, [&] {
            if (c.onWhiteList)
                rig.events.atCall(rig.events.calls() + 1, [&] { c.act(f); });
            else
                c.act(f);
        });

        f.ActStartExecute();

        EXPECT_EQ(winnersOf(rig.db.file()), c.winners);
        EXPECT_EQ(brokenRules(rig.db.file()), QStringList());
    }
}

// The winners list opened from the draw right after a winner was recorded,
// and that winner removed there: the panel shows no label for the person.
TEST(DrawInterruptions, WinnerRemovedJustAfterTheRecordGetsNoLabel) {
    ScreenRig rig;
    rig.db.addEmployee("1001", "n", "A");
    rig.db.addEmployee("1002", "n", "A");
    rig.db.addItem("x", 5, 1);
    rig.random.alwaysForCount(2, 0);
    TStartFrm& f = rig.open();
    f.show();
    rig.events.afterSleeps(50, 2, [&f] { f.ActStartExecute(); });
    // The winner is shown, checked and recorded; then events run once more.
    rig.events.afterSleeps(10, 6, [&rig, &f] {
        rig.events.atCall(rig.events.calls() + 2, [&f] {
            onDialog<TListsFrm>([](TListsFrm& d) {
                ASSERT_EQ(d.AwardList.recordCount(), 1);
                d.ActDel->trigger();
                d.reject();
            });
            QTest::mouseClick(f.buttonPictures[4], Qt::LeftButton);
        });
    });

    f.ActStartExecute();

    EXPECT_EQ(winnersOf(rig.db.file()), QStringList());
    EXPECT_EQ(f.RzPanel1->findChildren<QLabel*>().size(), 0);
    EXPECT_EQ(brokenRules(rig.db.file()), QStringList());
}

// A start while the refresh walks the pool is ignored: a draw then would
// run on half the pool and move the cursor the walk stands on.
TEST(DrawInterruptions, StartDuringThePoolRebuildDoesNothing) {
    ScreenRig rig;
    for (int i = 1; i <= 8; ++i)
        rig.db.addEmployee(QString::number(1000 + i), "n", "A");
    rig.db.addItem("x", 5, 1);
    TStartFrm& f = rig.open();
    f.show();
    const int pool = f.draw().snapshot().poolSize;
    ASSERT_EQ(pool, 8);
    const int urlsBefore = int(rig.sounds.urls.size());
    rig.events.atCall(rig.events.calls() + 4, [&f] { f.ActStartExecute(); });

    f.RefreshScreen();

    EXPECT_EQ(f.draw().snapshot().poolSize, pool);
    EXPECT_EQ(int(rig.sounds.urls.size()), urlsBefore); // no draw sound
    EXPECT_FALSE(f.draw().isRolling() || f.draw().isDrawing());
    EXPECT_EQ(countOf(rig.db.file(), "select count(*) from AwardList"), 0);

    // Once the refresh is done, the start works.
    rig.events.afterSleeps(50, rig.events.sleeps(50) + 2, [&f] { f.ActStartExecute(); });
    f.ActStartExecute();
    EXPECT_EQ(countOf(rig.db.file(), "select count(*) from AwardList"), 1);
}

// The settings dialog ended with cancel after it changed the database: the
// pool is rebuilt as after a refresh, and a start meanwhile is ignored the
// same way.
TEST(DrawInterruptions, StartWhileThePoolIsRebuiltAfterTheSettingsDoesNothing) {
    ScreenRig rig;
    for (int i = 1; i <= 8; ++i)
        rig.db.addEmployee(QString::number(1000 + i), "n", "A");
    rig.db.addItem("x", 5, 1, 1);
    rig.db.addItem("y", 5, 1, 2);
    TStartFrm& f = rig.open();
    f.show();
    const int pool = f.draw().snapshot().poolSize;
    ASSERT_EQ(pool, 8);
    const int urlsBefore = int(rig.sounds.urls.size());
    onDialog<TSetupFrm>([&rig, &f](TSetupFrm& d) {
        ASSERT_TRUE(d.setup().ADOQuery2.locate("ItemName", {"y"}));
        d.Button4->click(); // the item goes at once
        rig.events.atCall(rig.events.calls() + 4, [&f] { f.ActStartExecute(); });
        d.BitBtn2->click();
    });

    QTest::mouseClick(f.buttonPictures[1], Qt::LeftButton);

    EXPECT_EQ(f.draw().snapshot().poolSize, pool);
    EXPECT_EQ(int(rig.sounds.urls.size()), urlsBefore); // no draw sound
    EXPECT_FALSE(f.draw().isRolling() || f.draw().isDrawing());
    EXPECT_EQ(countOf(rig.db.file(), "select count(*) from AwardList"), 0);
}

} // namespace

namespace {

// The program's own pause of the draw (a second after each winner) keeps the
// event loop turning: painting, screens and keys are served all along.
TEST(DrawInterruptions, PauseOfTheDrawKeepsTheWindowAnswering) {
    QtEventPump pump;
    int turns = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&turns] { ++turns; });
    tick.start();
    QElapsedTimer clock;
    clock.start();
    pump.sleep(300);
    EXPECT_GE(clock.elapsed(), 300);
    // A pause that lets nothing run would see no tick at all.
    EXPECT_GE(turns, 2);
}

} // namespace
