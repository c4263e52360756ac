#pragma once

#include <QString>

namespace tombolix {

// Whether a process holds the lock file at `path` open. Windows keeps a held
// lock's file open, shared for reading only, and closes it when its process
// ends however it ends; a lock file nobody holds open was left behind,
// whatever process id it names: Windows hands the ids out again after a
// restart, and its lock files carry no boot id to tell the restart by.
// Elsewhere the lock's own rules (the holder's process, the boot id) decide,
// and this says true.
bool lockFileHeldOpen(const QString& path);

} // namespace tombolix
