#pragma once

#include <QString>

namespace tombolix {

// The number about to be drawn; a count edited up to the largest integer
// shows one above it rather than wrapping round.
inline QString nextNumber(int drawn) {
    return QString::number(qint64(drawn) + 1);
}

} // namespace tombolix
