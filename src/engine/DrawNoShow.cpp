// A winner who is not there when called: marked absent after the draw, and
// the places left drawn again by the next start (补抽).
#include "engine/DrawEngine.h"
#include "engine/DrawTexts.h"
#include "engine/WinnerRemoval.h"
#include "store/Statements.h"

#include <algorithm>

namespace tombolix {

using namespace drawtext;

QString redrawStatus(const Redraw& redraw) {
    return QStringLiteral("补抽:") + redraw.itemName + QStringLiteral(", 奖品:") + redraw.prize +
           QStringLiteral(", 共:") + QString::number(redraw.places) + QStringLiteral("人");
}

bool DrawEngine::mayMarkAbsent() const {
    return !Rolling && !drawing_ && refreshDepth == 0 &&
           std::any_of(shownWinners.begin(), shownWinners.end(),
                       [](const ShownWinner& w) { return !w.absent; });
}

bool DrawEngine::markAbsent(size_t index) {
    if (!mayMarkAbsent() || index >= shownWinners.size() || shownWinners[index].absent)
        return false;
    ShownWinner& winner = shownWinners[index];
    const bool recorded =
        RecordAbsence(connection_, winner.number, winner.company, winner.item, winner.department);
    // Also when nothing changed: the record went some other way meanwhile,
    // and the views are to show that.
    refreshView(qAwardList);
    reopenLists();
    if (!recorded)
        return false;
    winner.absent = true;
    if (redraw.item != winner.item)
        redraw = Redraw{winner.item, winner.itemName, winner.prize};
    ++redraw.places;
    screen_.winnerAbsent(int(index));
    // The one the draw fixed last is still on the rolling line as this
    // draw's winner.
    if (index + 1 == shownWinners.size())
        showNobodyAsWinner(trimmed(winner.name) + QStringLiteral(" 缺席，等待补抽"));
    // The current item's count when it is the one that lost a winner; the
    // item again when every other was drawn.
    LoadCurrentItem();
    showStatus(redrawStatus(redraw));
    return true;
}

bool DrawEngine::beginRedraw() {
    if (!redraw.pending())
        return false;
    Query counts(connection_, sql::selectItemCounts(redraw.item));
    counts.open();
    const int free = counts.isEmpty() ? 0
                                      : counts.asInteger(QStringLiteral("SumNumber")) -
                                            counts.asInteger(QStringLiteral("ExcNum"));
    // Places filled meanwhile (the item's winners changed in a dialog) are
    // not drawn twice; an item gone has none.
    const int places = std::min(redraw.places, free);
    if (places <= 0) {
        redraw = Redraw();
        return false;
    }
    const int returnTo = CurrentItemNo;
    CurrentItemNo = redraw.item;
    LoadCurrentItem();
    redraw.places = places;
    redraw.running = true;
    redraw.returnTo = returnTo;
    PerDraw = places;
    // The hall reads that this is the re-draw until it ends.
    showStatus(redrawStatus(redraw));
    return true;
}

void DrawEngine::endRedraw(bool ended) {
    const int returnTo = redraw.returnTo;
    const int item = redraw.item;
    const int filled = int(std::count_if(shownWinners.begin(), shownWinners.end(),
                                         [item](const ShownWinner& w) { return w.item == item; }));
    const bool complete = ended && filled >= redraw.places;
    redraw = Redraw();
    // A re-draw cut short (Esc, nobody left, a fault) leaves its item
    // current, with the places still open and the status line telling why.
    if (!complete) {
        if (qAwardItem.isOpen() && !qAwardItem.isEmpty())
            PerDraw = qAwardItem.asInteger(QStringLiteral("iNumber"));
        return;
    }
    CurrentItemNo = returnTo;
    LoadCurrentItem();
}

} // namespace tombolix
