#include "engine/RevealPace.h"

#include "store/Settings.h"

#include <QList>
#include <algorithm>

namespace tombolix {

namespace {
// The characters settle between these shares of the reveal (in percent):
// first the hall sees the rolling slow down, last the settled number stands
// a moment before the name follows.
constexpr qint64 kSettleFrom = 15;
constexpr qint64 kSettleTo = 85;
} // namespace

int RevealPace::winnerLengthMs(int seconds, int perDraw) {
    const int whole = revealSeconds(seconds) * 1000;
    return std::max(kShortestRevealSeconds * 1000, whole / std::max(perDraw, 1));
}

RevealPace::RevealPace(int lengthMs, int characters)
    : lengthMs_(std::max(lengthMs, 1)), characters_(std::max(characters, 0)) {}

int RevealPace::settled(qint64 at) const {
    const qint64 from = lengthMs_ * kSettleFrom / 100;
    const qint64 to = lengthMs_ * kSettleTo / 100;
    if (at < from)
        return 0;
    if (at >= to)
        return characters_;
    return int(std::min<qint64>(characters_, (at - from) * characters_ / (to - from)));
}

int RevealPace::namePauseMs(qint64 at) const {
    // Slowing ever more towards the end, as a wheel running out.
    const qint64 t = std::clamp<qint64>(at, 0, lengthMs_);
    const qint64 span = qint64(lengthMs_) * lengthMs_;
    return kFastestNameMs + int((kSlowestNameMs - kFastestNameMs) * t * t / span);
}

QString RevealPace::settledNumber(const QString& winner, const QString& passing, int settled) {
    const QList<uint> own = winner.toUcs4();
    const QList<uint> other = passing.toUcs4();
    QList<uint> shown;
    shown.reserve(own.size());
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (i < settled)
            shown.append(own[i]);
        else if (other.isEmpty())
            shown.append(uint('-'));
        else
            shown.append(other[i % other.size()]);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(shown.constData()), shown.size());
}

} // namespace tombolix
