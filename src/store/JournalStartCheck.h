#pragma once

#include "store/JournalCheck.h"

#include <QString>
#include <QThread>
#include <exception>
#include <memory>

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

// The start's check in two parts, so other work of the start can go on while
// the file is verified. Made, it enters what was changed outside the program
// in the lists and the prize items (as the next winner would) and begins
// checking the event's file on a read-only connection of its own, on a
// worker. decide() waits for the verdict while the window's events keep
// running; a journal that cannot be read fails the check, its failure told
// in Chinese. When the check fails, the operator is told what it found and
// asked whether the draw may go on: on 是 the journal records that it went on
// over that verdict (where that cannot be recorded, the operator is told and
// the draw does not go on); on 否 it does not. Goes on when the check passed,
// or when the connection is not open. Raises nothing.
class StartChecking {
public:
    explicit StartChecking(Connection& connection);
    // Waits for the worker when decide() was not called.
    ~StartChecking();
    StartChecking(const StartChecking&) = delete;
    StartChecking& operator=(const StartChecking&) = delete;

    StartCheck decide();

private:
    void begin();
    void decideInto(StartCheck& result);

    Connection& connection_;
    // Nothing to check: no journal, or the connection is not open.
    bool unchecked_ = false;
    bool changedOutside_ = false;
    // What failed before the worker began, or on it.
    std::exception_ptr failure_;
    Verdict verdict_;
    std::unique_ptr<QThread> worker_;
};

// The check at once: StartChecking made and decided.
StartCheck checkAtStart(Connection& connection);

} // namespace journal
} // namespace tombolix
