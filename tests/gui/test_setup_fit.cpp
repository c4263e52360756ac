// The settings dialog shows its item grid's columns whole, whatever the
// font and the prize names ask of them.
#include "GuiTest.h"

#include "dialogs/Setup.h"
#include "store/Settings.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

using namespace tombolix;
using namespace tombolix::test;

namespace {

// Each case opens the dialog on one item, with its own prize name and font size, then checks the
// grid's rightmost column and the dialog's frame.
TEST(SetupFit, EveryItemColumnShowsWhole) {
    const struct {
        const char* what;
        const char* prize;
        int points; // the dialog's font
    } cases[] = {
        {"as drawn", "奖品", 9},
        {"a larger font", "奖品", 12},
        {"a long prize name", "笔记本电脑一台和蓝牙音箱一对", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        db.addItem("一等奖", 5, 1, 1);
        // Every AwardItem row gets the case's prize, so the long name reaches the grid.
        db.connection().execute("update AwardItem set Awards = ?", {QString::fromUtf8(c.prize)});
        Settings settings = defaultSettings();
        ScriptedEventPump events;
        RecordingMediaPlayer music;
        TSetupFrm dialog(db.connection(), settings, music, events);
        // The font is changed before show(), so the first layout already uses it.
        QFont font = dialog.font();
        font.setPointSize(c.points);
        dialog.setFont(font);
        dialog.show();
        const QTableView* view = dialog.dxDBGrid2->view();
        const QHeaderView* header = view->horizontalHeader();
        // The logical index at the last visual position is the rightmost column on screen, even if
        // columns were moved.
        const int last = header->logicalIndex(header->count() - 1);
        EXPECT_EQ(header->model()->headerData(last, Qt::Horizontal).toString(), "压轴");
        // The right edge must fit inside the viewport minus a vertical scroll bar's width, so the
        // column stays whole even if that bar appears.
        EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
                  view->viewport()->width() - view->verticalScrollBar()->sizeHint().width());
        // The frame must lie within the screen's available area; on failure its x and width are
        // printed.
        EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()))
            << dialog.frameGeometry().x() << " " << dialog.frameGeometry().width();
    }
}

} // namespace
