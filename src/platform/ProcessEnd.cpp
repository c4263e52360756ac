/*
 * On Windows, flushes every C stream and then terminates the process at once; elsewhere it returns
 * code.
 */
#include "platform/ProcessEnd.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tombolix {

int endProcess(int code) {
#ifdef _WIN32
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
    return code;
}

} // namespace tombolix
