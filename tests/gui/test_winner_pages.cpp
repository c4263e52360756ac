// A draw of many winners on the draw screen: every name whole on some page
// of the winner panel, readable, and the pages turning once the draw is over.
#include "GuiTest.h"

#include "layout/WinnerPanelLayout.h"
#include "screen/WinnerPanelPages.h"
#include "store/DrawDatabase.h"
#include "widgets/ScreenWidgets.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QSet>
#include <climits>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

QSet<QString> winnerNames(const QString& file) {
    Connection c;
    c.openFile(file, drawdb::kPassword, false);
    Query q(c, QStringLiteral("select sName from AwardList"));
    QSet<QString> names;
    for (q.open(); !q.eof(); q.next())
        names << q.asString("sName");
    return names;
}

TEST(WinnerPages, EveryNameOfALargeDrawIsWholeOnSomePage) {
    const struct {
        const char* what;
        int perDraw;
        bool atOnce;
    } cases[] = {
        {"200 at once", 200, true},
        {"30 at the usual pace", 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRig rig;
        // Names of two to seven characters: long ones must not be cut.
        const QStringList names = {"王伟", "欧阳娜娜", "司马相如如意", "李", "诸葛孔明明明明"};
        for (int i = 0; i < c.perDraw + 20; ++i)
            rig.db.addEmployee(QString::number(10000 + i),
                               names[i % names.size()] + QString::number(i), "A");
        rig.db.addItem("纪念奖", c.perDraw, c.perDraw);
        rig.writeSettings(QStringLiteral("ShowX=20\r\nShowY=20\r\nShowW=760\r\nShowH=360\r\n"
                                         "ShowNO=1\r\nShowDept=1\r\nLayoutWidth=800\r\n"
                                         "LayoutHeight=600\r\nBatchAtOnce=%1\r\n")
                              .arg(c.atOnce ? 1 : 0));
        TStartFrm& f = rig.open();
        f.show();
        rig.events.afterSleeps(50, 2, [&f] { f.ActStartExecute(); });

        f.ActStartExecute();

        const QSet<QString> drawn = winnerNames(rig.db.file());
        ASSERT_EQ(drawn.size(), c.perDraw);
        // The batch fixes every winner without the pause after each.
        EXPECT_EQ(rig.events.sleeps(1000), c.atOnce ? 1 : c.perDraw);

        const WinnerPanelPages& pages = f.winnerPages();
        const WinnerPanelPlan& plan = pages.plan();
        ASSERT_EQ(pages.labels().size(), size_t(c.perDraw));
        if (c.perDraw == 200) {
            EXPECT_GT(plan.pages, 1); // 800 x 600: too many for one page
        }
        const int least = leastGlyphPixels(f.ScreenHeight);
        QSet<QString> shown;
        for (int page = 0; page < plan.pages; ++page) {
            const_cast<WinnerPanelPages&>(pages).showPage(page);
            if (plan.pages > 1) {
                EXPECT_EQ(pages.caption()->text(),
                          QStringLiteral("第 %1/%2 页").arg(page + 1).arg(plan.pages));
            }
            for (const ClickLabel* label : pages.labels()) {
                if (!label->isVisibleTo(f.RzPanel1))
                    continue;
                const QStringList lines = label->text().split('\n');
                ASSERT_EQ(lines.size(), 3);
                shown << lines[0];
                EXPECT_TRUE(f.RzPanel1->rect().contains(label->geometry()))
                    << lines[0].toStdString();
                const QFontMetrics metrics(label->font());
                EXPECT_GE(label->font().pixelSize(), least) << lines[0].toStdString();
                EXPECT_LE(metrics.height() * 3, label->height());
                for (const QString& line : lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), label->width())
                        << line.toStdString();
            }
        }
        EXPECT_EQ(shown, drawn);
        EXPECT_EQ(pages.turning(), plan.pages > 1);

        // The next draw starts on an empty panel.
        f.clearWinnerPanel();
        EXPECT_TRUE(pages.labels().empty());
        EXPECT_FALSE(pages.turning());
    }
}

} // namespace

// The pages as the operator meets them: the mark never larger than the
// names, the page time of the settings, the console's commands holding and
// turning them, and the grand prize alone in the middle of the panel.
TEST(WinnerPages, PagesTurnHoldAndGoBackOnCommand) {
    const struct {
        const char* what;
        int showW, showH, winners;
    } cases[] = {
        {"200 names in a large panel", 1800, 700, 200},
        {"a panel too small for two names", 120, 60, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRig rig;
        rig.writeSettings(QStringLiteral("ShowX=20\r\nShowY=20\r\nShowW=%1\r\nShowH=%2\r\n"
                                         "LayoutWidth=1920\r\nLayoutHeight=1080\r\n"
                                         "PageSeconds=9\r\nAdFontSize2=60\r\n")
                              .arg(c.showW)
                              .arg(c.showH));
        TStartFrm& f = rig.open();
        f.show();
        WinnerPanelPages& pages = f.winnerPages();
        EXPECT_FALSE(f.ActPageNext->isEnabled());
        for (int i = 1; i <= c.winners; ++i)
            f.addWinnerLabel(QString::number(1000 + i), QStringLiteral("王小明"), c.winners, i,
                             QString());
        const WinnerPanelPlan& plan = pages.plan();
        ASSERT_GT(plan.pages, 1);
        EXPECT_EQ(pages.pageSeconds(), 9);
        int smallest = INT_MAX;
        for (const ClickLabel* label : pages.labels())
            smallest = std::min(smallest, label->font().pixelSize());
        EXPECT_LE(pages.caption()->font().pixelSize(), smallest);
        if (c.winners == 200) {
            EXPECT_GE(smallest, leastGlyphPixels(f.ScreenHeight));
        }

        // The newest name's page, then the commands: on, back, held.
        EXPECT_EQ(pages.page(), plan.pages - 1);
        EXPECT_TRUE(pages.turning());
        for (QAction* action : {f.ActPagePrev, f.ActPageHold, f.ActPageNext})
            EXPECT_TRUE(action->isEnabled());
        f.ActPageNext->trigger();
        EXPECT_EQ(pages.page(), 0);
        EXPECT_EQ(pages.caption()->text(), QStringLiteral("第 1/%1 页").arg(plan.pages));
        f.ActPagePrev->trigger();
        EXPECT_EQ(pages.page(), plan.pages - 1);
        f.ActPageHold->trigger();
        EXPECT_TRUE(pages.held());
        EXPECT_FALSE(pages.turning());
        EXPECT_EQ(f.ActPageHold->text(), "继续翻页");
        f.ActPageNext->trigger(); // by hand, also while held
        EXPECT_EQ(pages.page(), 0);
        EXPECT_FALSE(pages.turning());
        f.ActPageHold->trigger();
        EXPECT_TRUE(pages.turning());
        EXPECT_EQ(f.ActPageHold->text(), "暂停翻页");

        // The next draw: the grand prize alone, in the middle of the panel.
        f.ActPageHold->trigger();
        f.clearWinnerPanel();
        EXPECT_FALSE(pages.held());
        EXPECT_FALSE(f.ActPageNext->isEnabled());
        f.addWinnerLabel("0001", QStringLiteral("李雷"), 1, 1, QString());
        const ClickLabel* alone = pages.labels().front();
        EXPECT_TRUE(alone->alignment() & Qt::AlignVCenter);
        EXPECT_NEAR(alone->geometry().center().y(), f.RzPanel1->height() / 2, 2);
        EXPECT_NEAR(alone->geometry().center().x(), f.RzPanel1->width() / 2, 2);
    }
}
