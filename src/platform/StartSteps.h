#pragma once

namespace tombolix::startsteps {

// Where the program's start spends its time: each step, as it is done, is
// written with the milliseconds since the program began to the log category
// "tombolix.start", which is silent unless asked for
// (QT_LOGGING_RULES="tombolix.start.debug=true"; bench/startup-real.sh
// prints them). The first call marks the beginning.
void done(const char* step);

} // namespace tombolix::startsteps
