#pragma once

#include <QString>

namespace tombolix {

class Connection;

// The journal's whole check (verify's, and the title config.ini gives) at
// every start of the program, so a record changed with another tool while
// the program was closed is said before the next draw, not found afterwards.
namespace journal {

// What the start's check decided.
struct StartCheck {
    // False when the draw must not go on: the operator answered 否, or the
    // journal could not record that the draw went on over a failed check.
    bool goOn = true;
    // What the check found, in one line for the operator's console; empty
    // when there was nothing to check.
    QString line;
};

// Enters what was changed outside the program in the lists and the prize
// items (as the next winner would), then checks the event's file on a
// read-only connection of its own, on a worker, while the window's events
// keep running. A journal that cannot be read fails the check, its failure
// told in Chinese. When the check fails, the operator is told what it found
// and asked whether the draw may go on: on 是 the journal records that it
// went on over that verdict (where that cannot be recorded, the operator is
// told and the draw does not go on); on 否 it does not. Goes on when the
// check passed, or when the connection is not open. Raises nothing.
StartCheck checkAtStart(Connection& connection);

} // namespace journal
} // namespace tombolix
