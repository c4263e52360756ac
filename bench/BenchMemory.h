#pragma once

// The process's memory as the benchmarks report it (Linux).
#include <fstream>
#include <malloc.h>
#include <string>

namespace tombolix::bench {

// Resets the peak that VmHWM reports. Free heap goes back to the system
// first, so what a measurement allocates shows.
inline void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A field of /proc/self/status ("VmRSS", "VmHWM"), in MB.
inline double memoryMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::stod(line.substr(wanted.size())) / 1024.0;
    return 0;
}

} // namespace tombolix::bench
