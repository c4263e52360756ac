/*
 * Fallback where the foreground needs no passing on: does nothing.
 */
#include "platform/Foreground.h"

namespace tombolix {

void allowToComeForward(qint64) {}

} // namespace tombolix
