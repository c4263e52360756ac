#pragma once

#include <QString>

namespace tombolix {

class Connection;

// The journal's whole check (verify's, and the title config.ini gives) at
// every start of the program, so a record changed with another tool while
// the program was closed is said before the next draw, not found afterwards.
namespace journal {

// Enters what was changed outside the program in the lists and the prize
// items (as the next winner would), then checks the event's file on a
// read-only connection of its own, on a worker, while the window's events
// keep running. When the check fails, the operator is told what it found and
// asked whether the draw may go on: on 是 the journal records that it went on
// over that verdict; false on 否. True when the check
// passed, or when the connection is not open.
bool checkAtStart(Connection& connection);

// What the last start's check found, in one line for the operator's console;
// empty before any.
QString startCheckLine();

} // namespace journal
} // namespace tombolix
