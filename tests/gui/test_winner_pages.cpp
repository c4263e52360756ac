// A draw of many winners on the draw screen: every name whole on some page
// of the winner panel, readable, and the pages turning once the draw is over.
#include "GuiTest.h"

#include "engine/WinnerPanelLayout.h"
#include "screen/WinnerPanelPages.h"
#include "store/DrawDatabase.h"
#include "widgets/ScreenWidgets.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSet>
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
