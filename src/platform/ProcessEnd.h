#pragma once

namespace tombolix {

// The end of a program of this system once everything of its own is closed:
// returns `code` where the process may end as usual. On Windows the process
// ends there with `code`, without unloading its libraries: the C++ runtime's
// unload deletes its key of the threads library, and that waits forever when
// a worker that raised an exception left the library's key lock counted as
// held as it ended (seen after imports, whose workers raise on a bad file).
// The event file, the lock and the windows are closed by then; what is
// skipped frees only memory and handles the system frees anyway.
int endProcess(int code);

} // namespace tombolix
