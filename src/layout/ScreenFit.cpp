/*
 * Chooses the output for the draw screen, converts geometry and fonts between the layout's pixels
 * and a screen's, and keeps elements visible on it. Scale fixes one factor at construction, and
 * both directions round through rounded, which clamps to the int range first. rectOnScreen,
 * topOnScreen, visiblePoints and pointsToFit each clamp one value on its own. topsApart then
 * places the moved elements in input order, each against the unmoved ones and those moved before
 * it.
 */
#include "layout/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace tombolix::layout {

int chooseScreen(const QList<ScreenInfo>& screens, const QStringList& wanted) {
    if (screens.isEmpty())
        return -1;
    // Each entry of wanted is tried in turn, and within one entry a screen's name is matched
    // before its number, so a screen named "2" wins over the second screen.
    for (const QString& want : wanted) {
        const QString name = want.trimmed();
        if (name.isEmpty())
            continue;
        for (int i = 0; i < screens.size(); ++i)
            if (screens[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        bool isNumber = false;
        const int number = name.toInt(&isNumber);
        if (isNumber && number >= 1 && number <= screens.size())
            return number - 1;
    }
    // The first screen not marked primary wins at once; when every screen is marked primary, the
    // last of them is returned.
    int primary = 0;
    for (int i = 0; i < screens.size(); ++i) {
        if (!screens[i].primary)
            return i;
        primary = i;
    }
    return primary;
}

Scale::Scale(QSize layoutSize, QSize screenSize) {
    // An empty or negative size leaves factor_ at 1.0, so the layout is shown unscaled; a factor
    // the constructor sets is always positive, which keeps the divisions in toLayout defined.
    if (layoutSize.width() <= 0 || layoutSize.height() <= 0 || screenSize.width() <= 0 ||
        screenSize.height() <= 0)
        return;
    // For example, a layout of 1920×1080 on a 1280×1024 screen takes min(0.667, 0.948) = 0.667:
    // the width fills the screen and room is left below.
    factor_ = std::min(double(screenSize.width()) / layoutSize.width(),
                       double(screenSize.height()) / layoutSize.height());
}

namespace {
int rounded(double value) {
    const double limit = 2147483647.0;
    return int(std::lround(std::clamp(value, -limit, limit)));
}
} // namespace

int Scale::toScreen(int layoutPixels) const {
    return rounded(layoutPixels * factor_);
}

QRect Scale::toScreen(const QRect& r) const {
    return {toScreen(r.x()), toScreen(r.y()), toScreen(r.width()), toScreen(r.height())};
}

int Scale::toLayout(int screenPixels, int setting) const {
    // With factor 0.5, setting 101 gives lround(50.5) = 51 screen pixels; dividing 51 back would
    // give 102, so the setting 101 is returned instead.
    if (toScreen(setting) == screenPixels)
        return setting;
    return rounded(screenPixels / factor_);
}

QRect Scale::toLayout(const QRect& r) const {
    // No settings are at hand here, so each side is simply divided and rounded on its own.
    return {rounded(r.x() / factor_), rounded(r.y() / factor_), rounded(r.width() / factor_),
            rounded(r.height() / factor_)};
}

double visiblePoints(double points, int screenHeight) {
    // A point is 4/3 pixel at the usual 96 dots per inch: a line a quarter
    // of the screen high leaves room for the others, and for a few digits
    // across the screen.
    if (screenHeight <= 0)
        return std::max(points, kSmallestPoints);
    // A quarter of a 1080-pixel screen is 270 pixels, or 202.5 points; the max keeps the upper
    // bound from falling below the lower one, which std::clamp needs.
    const double largest = std::max(kSmallestPoints, screenHeight * 0.25 * 0.75);
    return std::clamp(points, kSmallestPoints, largest);
}

int topOnScreen(int top, int height, int screenHeight) {
    const int lowest = screenHeight - height;
    // When the element is as tall as the screen or taller, there is no room to move it, so 0 is
    // returned.
    if (lowest <= 0)
        return 0;
    return std::clamp(top, 0, lowest);
}

double pointsToFit(double points, int width, int screenWidth) {
    // Guarding width <= 0 keeps the division below from dividing by zero.
    if (width <= screenWidth || width <= 0)
        return points;
    // A little less than the exact share: glyphs do not scale quite linearly.
    return std::max(kSmallestPoints, points * screenWidth / width * 0.95);
}

QRect rectOnScreen(const QRect& rect, QSize screen) {
    // The max keeps clamp's upper bound at least kSmallestSide on a screen smaller than that.
    const int width =
        std::clamp(rect.width(), kSmallestSide, std::max(kSmallestSide, screen.width()));
    const int height =
        std::clamp(rect.height(), kSmallestSide, std::max(kSmallestSide, screen.height()));
    const int left = std::clamp(rect.x(), 0, std::max(0, screen.width() - width));
    const int top = std::clamp(rect.y(), 0, std::max(0, screen.height() - height));
    return {left, top, width, height};
}

namespace {
bool coverCentres(const QRect& a, const QRect& b) {
    // Rectangles that overlap only at their edges, with neither centre inside the other, count as
    // apart.
    return a.contains(b.center()) || b.contains(a.center());
}
} // namespace

QList<int> topsApart(const QList<Placed>& elements, int screenHeight) {
    QList<int> tops;
    QList<QRect> settled;
    // The tops start where the elements stand; only the unmoved ones are settled at first.
    for (const Placed& e : elements) {
        tops << e.rect.top();
        if (!e.clamped)
            settled << e.rect;
    }
    const auto isFree = [&settled](const QRect& rect) {
        return std::none_of(settled.begin(), settled.end(),
                            [&rect](const QRect& other) { return coverCentres(rect, other); });
    };
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (!elements[i].clamped)
            continue;
        QRect rect = elements[i].rect;
        const int start = rect.top();
        const int lowest = std::max(0, screenHeight - rect.height());
        // Outwards from where clamping put it, a pixel at a time each way.
        for (int step = 0; step <= lowest; ++step) {
            const int down = start + step;
            const int up = start - step;
            if (up >= 0 && up <= lowest && isFree(rect.adjusted(0, up - start, 0, up - start))) {
                tops[i] = up;
                break;
            }
            if (down <= lowest && isFree(rect.adjusted(0, step, 0, step))) {
                tops[i] = down;
                break;
            }
        }
        // The element joins settled even when no free top was found, so later moved elements keep
        // clear of it.
        rect.moveTop(tops[i]);
        settled << rect;
    }
    return tops;
}

} // namespace tombolix::layout
