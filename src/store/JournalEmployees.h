#pragma once

#include "store/EmployeeDigest.h"

#include <optional>

namespace tombolix {

class Connection;
class DataSet;
class EventPump;

// The employee list as the journal keeps it: its digest (EmployeeDigest.h)
// entered with every import, clearing and edit the program makes, and
// before a draw when the list is not as the journal last recorded it. A
// journal an older program kept has no digest until then.
namespace journal::employees {

// Where the journal last recorded a change of the employee list, and the
// digest it recorded there: none when that entry (of an older program)
// carries none; entry 0 when the journal recorded no change of the list.
struct Recorded {
    qint64 entry = 0;
    std::optional<EmployeeDigest> digest;
};
Recorded recorded(Connection& connection);

// The digest an import that stored these rows leaves: the recorded one with
// them added; the list read whole where the journal recorded none.
EmployeeDigest afterImport(Connection& connection, const EmployeeDigest& stored);

// Every row a data set over EmpNo writes goes into the journal with the
// write, with the digest carried forward by that row.
void journalWrites(DataSet& employees);

// Before a draw, on the draw's connection and with its view of the
// employee list: when the list stored is not the one the journal last
// recorded (changed outside the program, or never recorded), it is read
// again into `pool` and its digest entered, from the same reading, so the
// draw draws from the list the journal holds. True when `pool` was read
// again. A long list is read on a worker while `events` turn; the list is
// read at most once while no other connection writes to the file. Nothing
// on a file that cannot be written or has no journal.
bool followBeforeDraw(Connection& connection, EventPump& events, DataSet& pool);

// A connection opened anew: its list is read again before the next draw.
void forgetListSeen();

} // namespace journal::employees
} // namespace tombolix
