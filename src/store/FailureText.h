#pragma once

#include "platform/Error.h"

#include <QString>
#include <exception>
#include <utility>
#include <vector>

namespace tombolix {

// What the operator reads of a failure: one Chinese sentence that names the
// cause (a full disk, a file held by another program, a value too long for
// its field: "姓名最多 50 个字符"), then the engine's or the system's own
// text on a line of its own, for a technician. Every message box that shows
// a caught failure takes its text from here.
QString failureText(const std::exception& error);

// The Chinese sentence alone.
QString failureCause(const std::exception& error);

// A field of the Draw database refused a value (too long, out of range): the
// sentence naming the field by its caption. Empty for any other failure,
// and for a file whose checks name only their table.
QString fieldFailure(const std::exception& error);

// Whether a field of the Draw database refused a value, named or not.
bool isFieldFailure(const std::exception& error);

// The sentence for the first value that is longer than its field of `table`
// takes, given as (field, value) pairs; empty when every value fits. For a
// file whose checks name only their table.
QString overlongValue(const QString& table, const std::vector<std::pair<QString, QString>>& values);

// A failure to be told with what stayed as it was: failureText, then `kept`
// ("名单没有改变。") on a line of its own.
Error failureKeeping(const std::exception& error, const QString& kept);

} // namespace tombolix
