#pragma once

#include "engine/NoShow.h"

#include <QString>
#include <vector>

namespace tombolix {

// Where a draw stands: no draw, names rolling, winners being fixed.
enum class DrawPhase { Idle, Rolling, Fixing };

// A winner as the draw shows them, with the item they won: what a view needs
// to show them, so none reads it back from the draw or the file.
struct DrawnWinner {
    // As shown: the stored values without surrounding blanks.
    QString number;
    QString name;
    QString department;
    QString company;
    int item = 0;
    QString itemName;
    QString prize;
    // The winners this draw fixes, and this one's place among them (from 1).
    int perDraw = 1;
    int index = 1;
};

// The draw as its views may read it, copied out of the draw's owner.
struct DrawSnapshot {
    DrawPhase phase = DrawPhase::Idle;
    // From a draw's start to its end, also while its last winner is fixed
    // after a stop; rolling only while names roll.
    bool drawing = false;
    bool rolling = false;
    // While the event is read anew: a start then is refused.
    bool refreshing = false;

    // The item drawn now (0: none), its places and those drawn.
    int item = 0;
    QString itemName;
    QString prize;
    int total = 0;
    int drawn = 0;
    int left() const { return total > drawn ? total - drawn : 0; }

    // The places absent winners left, drawn by the next start whatever item
    // is current (pending), and while that re-draw runs.
    Redraw redraw;
    // The item the next start draws: the re-draw's, else the current one.
    int nextItem() const { return redraw.pending() && !redraw.running ? redraw.item : item; }

    // The people who may still win the item the pool is read for.
    int poolSize = 0;

    // The last draw's winners in the order they came, absent ones flagged,
    // and whether one may be marked absent now.
    std::vector<ShownWinner> winners;
    bool mayMarkAbsent = false;
};

} // namespace tombolix
