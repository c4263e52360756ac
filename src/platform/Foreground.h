#pragma once

#include <QtGlobal>

namespace tombolix {

// Lets the process `pid` bring its window to the front at this process's
// request. Windows gives the foreground only to the process the operator just
// used, unless that process passes it on; other systems need nothing.
void allowToComeForward(qint64 pid);

} // namespace tombolix
