#pragma once

#include <QStringList>

namespace tombolix {

// Installed fonts with Chinese glyphs that stand in for the fonts an event
// names ("微软雅黑", "华文细黑") where those are missing, so no text shows
// as boxes. The first one installed is taken.
QStringList cjkFontStandIns();

} // namespace tombolix
