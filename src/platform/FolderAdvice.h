#pragma once

#include <QString>

namespace tombolix {

// Where to put a program found in a folder it cannot write, for the message
// that tells of it; empty where the system has no such usual place. On
// Windows a program unpacked under Program Files lands there.
QString writableFolderAdvice(const QString& programFolder);

} // namespace tombolix
