/*
 * Passes the foreground right to pid through AllowSetForegroundWindow, ignoring its result.
 */
#include "platform/Foreground.h"

#include <windows.h>

namespace tombolix {

void allowToComeForward(qint64 pid) {
    AllowSetForegroundWindow(static_cast<DWORD>(pid));
}

} // namespace tombolix
