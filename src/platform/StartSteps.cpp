/*
 * Writes each finished start step with its elapsed time to a debug log category.
 */
#include "platform/StartSteps.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace tombolix::startsteps {

namespace {
Q_LOGGING_CATEGORY(startLog, "tombolix.start", QtInfoMsg)
} // namespace

void done(const char* step) {
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    // Nanoseconds over 1e6 give milliseconds: 12345678 ns prints as "   12.3 ms", right-aligned in
    // seven places.
    qCDebug(startLog, "%7.1f ms  %s", double(since.nsecsElapsed()) / 1e6, step);
}

} // namespace tombolix::startsteps
