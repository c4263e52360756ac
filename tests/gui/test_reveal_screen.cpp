// The reveal of an item marked 压轴 on the draw screen, driven by its keys on
// the draw's scripted clock.
#include "GuiTest.h"
#include "support/DrawRows.h"

#include "widgets/ScreenWidgets.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

constexpr int kFrameMs = 20;

// Enter starts the draw, Enter again stops the rolling, and Enter or the
// remote's Page Down at the reveal's tenth frame ends it.
TEST(RevealScreen, RecordedBeforeItsFirstFrameAndEndedAtOnceByTheKeys) {
    for (const Qt::Key skip : {Qt::Key_Return, Qt::Key_PageDown}) {
        SCOPED_TRACE(skip);
        ScreenRig rig;
        rig.db.addEmployee("100517", "欧阳小娜", "A");
        rig.db.addEmployee("200628", "张小三", "A");
        rig.db.addEmployee("300739", "李大明", "A");
        rig.db.addItem("特等奖", 1, 1);
        rig.db.connection().execute("update AwardItem set IsFinale = 1");
        rig.writeSettings("RevealSeconds=3\r\ngdShowCom=0\r\ngdShowDept=0\r\n");
        TStartFrm& f = rig.openActive();

        struct Seen {
            int recorded = -1;
            bool labelled = false;
            QString name;
        } first;
        rig.events.onSleep = [&](int ms) {
            if (ms != kFrameMs || first.recorded >= 0)
                return;
            first.recorded = scalar(f.connection(), "select count(*) from AwardList");
            first.labelled = f.RzPanel1->findChild<QLabel*>("Lab1") != nullptr;
            first.name = f.EmpName->text();
        };
        rig.events.afterSleeps(50, 2, [&] { press(f, Qt::Key_Return); });
        rig.events.afterSleeps(kFrameMs, 10, [&] { press(f, skip); });
        press(f, Qt::Key_Return);

        Query won(f.connection(), "select sNo, sName from AwardList");
        won.open();
        ASSERT_EQ(won.recordCount(), 1);
        const QString number = won.asString("sNo");
        const QString name = won.asString("sName");
        EXPECT_EQ(first.recorded, 1);
        EXPECT_FALSE(first.labelled);
        EXPECT_FALSE(first.name.contains(name)) << first.name.toStdString();
        EXPECT_EQ(rig.events.sleeps(kFrameMs), 10);
        EXPECT_TRUE(f.EmpName->text().endsWith(name));
        EXPECT_EQ(f.number1->text(), number);
        const auto* label = f.RzPanel1->findChild<QLabel*>("Lab1");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains(name));
        EXPECT_FALSE(f.draw().isDrawing());
    }
}

} // namespace
