#pragma once

#include <QString>

namespace tombolix {

// A winner the winner panel shows for the last draw, in the order the
// panel got them; the ones marked absent stay, flagged.
struct ShownWinner {
    QString number;
    QString name;
    QString company;
    QString department;
    int item = 0;
    QString itemName;
    QString prize;
    bool absent = false;
};

// The places absent winners left on one item (补抽): the next start draws
// exactly these, whatever item is current, and then goes back to the item
// that was current when it started.
struct Redraw {
    int item = 0;
    QString itemName;
    QString prize;
    int places = 0;
    // While the re-draw runs: the item to go back to.
    bool running = false;
    int returnTo = 0;

    bool pending() const { return places > 0; }
};

// "补抽:一等奖, 奖品:…, 共:1人"
QString redrawStatus(const Redraw& redraw);

} // namespace tombolix
