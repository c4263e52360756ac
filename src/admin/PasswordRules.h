#pragma once

#include <QString>

namespace tombolix {

// Whether the settings file gives a new password back as it was typed: the
// file drops the blanks at a value's ends and one pair of quotation marks
// around it, so such a password would change at the next start.
bool settingsFileKeepsPassword(const QString& password);

} // namespace tombolix
