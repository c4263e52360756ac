#pragma once

#include "platform/Database.h"

#include <QString>
#include <vector>

namespace tombolix::glance {

// What the operator's console shows of the event beside the draw, read from
// the event file in small bounded reads, so it costs little at any size.

struct Winner {
    QString number;
    QString name;
    QString department; // as the journal entered it with the winner
    QString item;
};
// The last `limit` winners AwardList holds, newest first.
std::vector<Winner> recentWinners(Connection& connection, int limit);

struct Item {
    int recNo = 0;
    QString name;
    QString prize;
    int total = 0;
    int drawn = 0;
};
// The items still open, in the order they are drawn.
std::vector<Item> openItems(Connection& connection);

struct Entry {
    QString at; // the entry's time, as written
    QString text;
};
// The journal's last `limit` entries, newest first; none in a file without
// a journal.
std::vector<Entry> journalTail(Connection& connection, int limit);

} // namespace tombolix::glance
