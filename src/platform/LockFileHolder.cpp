/*
 * Fallback without an open-handle check: always true, so the lock's own rules decide.
 */
#include "platform/LockFileHolder.h"

namespace tombolix {

bool lockFileHeldOpen(const QString&) {
    return true;
}

} // namespace tombolix
