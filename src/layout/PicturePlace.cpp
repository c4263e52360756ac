#include "layout/PicturePlace.h"

#include "layout/ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tombolix::layout {

namespace {

// Shrinking goes by this share of the sides at a time.
constexpr double kShrinkStep = 0.05;

bool clearOf(const QRect& rect, const QList<QRect>& obstacles) {
    return std::none_of(obstacles.begin(), obstacles.end(),
                        [&rect](const QRect& o) { return rect.intersects(o); });
}

// Left edges (or top edges) worth trying along one axis: the one centred on
// the wish, the screen's two edges and each obstacle's two sides. The nearest
// clear place has one of them on each axis, since along an axis the clear
// places end only at a screen's edge or an obstacle's side.
QList<int> edges(int centred, int size, int screen, const QList<QRect>& obstacles, bool across) {
    QList<int> out = {centred, 0, screen - size};
    for (const QRect& o : obstacles) {
        const int start = across ? o.x() : o.y();
        const int length = across ? o.width() : o.height();
        out << start - size << start + length;
    }
    for (int& each : out)
        each = std::clamp(each, 0, std::max(0, screen - size));
    return out;
}

std::optional<QRect> nearestClear(QSize size, QPoint centre, QSize screen,
                                  const QList<QRect>& obstacles) {
    // QRect's centre rounds down: these edges give back `centre` itself.
    const QList<int> lefts =
        edges(centre.x() - (size.width() - 1) / 2, size.width(), screen.width(), obstacles, true);
    const QList<int> tops = edges(centre.y() - (size.height() - 1) / 2, size.height(),
                                  screen.height(), obstacles, false);
    std::optional<QRect> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const int top : tops)
        for (const int left : lefts) {
            const QRect rect(QPoint(left, top), size);
            if (!clearOf(rect, obstacles))
                continue;
            const qint64 dx = rect.center().x() - centre.x();
            const qint64 dy = rect.center().y() - centre.y();
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = rect;
            }
        }
    return best;
}

} // namespace

QRect placeClear(const QRect& wanted, QSize screen, const QList<QRect>& keepClear,
                 const QList<QRect>& avoid) {
    const QRect start = rectOnScreen(wanted, screen);
    QList<QRect> all;
    for (const QRect& each : keepClear + avoid)
        if (!each.isEmpty())
            all << each;
    QList<QRect> must;
    for (const QRect& each : keepClear)
        if (!each.isEmpty())
            must << each;
    // Smaller and clear of everything is better than whole over a text; only
    // where no size finds such a place do the other texts give way.
    for (const QList<QRect>* obstacles : {&all, &must})
        for (double share = 1.0; share >= kSmallestPictureShare - 1e-9; share -= kShrinkStep) {
            const QSize size(int(std::lround(start.width() * share)),
                             int(std::lround(start.height() * share)));
            if (size.width() < std::min(kSmallestSide, start.width()) ||
                size.height() < std::min(kSmallestSide, start.height()))
                break;
            if (const auto place = nearestClear(size, start.center(), screen, *obstacles))
                return *place;
        }
    return {};
}

} // namespace tombolix::layout
