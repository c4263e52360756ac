#pragma once

#include <QString>

namespace tombolix {

// The first line of standard input read as UTF-8 bytes, without its line
// end (a Windows "\r\n" included): how a file or a pipe hands it on every
// system.
QString readUtf8Line();

} // namespace tombolix
