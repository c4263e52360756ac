#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Which screen the draw screen stands on, how its layout is scaled to that
// screen, and how an element is kept visible on it; apart from any widget.
namespace tombolix::layout {

struct ScreenInfo {
    QString name; // as the window system names the output, e.g. "HDMI-1"
    bool primary = false;
};

// The index of the screen for the draw screen: the first of `wanted` that
// names a screen (by its name, letter case aside, or by its number counted
// from 1), else the first screen that is not the primary one (a projector
// beside the operator's laptop), else the primary one. -1 without screens.
int chooseScreen(const QList<ScreenInfo>& screens, const QStringList& wanted);

// The layout is kept in pixels of the screen it was made on; shown on a
// screen of another size every position, size and font scales by one factor,
// the largest that lets the layout's whole screen fit.
class Scale {
public:
    Scale() = default;
    // An empty layout size counts as the screen's own.
    Scale(QSize layoutSize, QSize screenSize);

    double factor() const { return factor_; }
    int toScreen(int layoutPixels) const;
    QRect toScreen(const QRect& layoutRect) const;
    // Back to the layout's pixels. `setting` is the value the element was
    // placed by: it is kept when it gives these screen pixels, since several
    // layout values can fall on one pixel of a smaller screen.
    int toLayout(int screenPixels, int setting) const;
    QRect toLayout(const QRect& screenRect) const;
    double points(double layoutPoints) const { return layoutPoints * factor_; }

private:
    double factor_ = 1.0;
};

// Smallest width and height an element is given, so it can be seen and
// double-clicked.
constexpr int kSmallestSide = 24;
// Font sizes in points an element is kept between on a screen of `height`
// pixels: big enough to read, small enough for a line to fit on the screen.
constexpr double kSmallestPoints = 12.0;
double visiblePoints(double points, int screenHeight);

// The size in points that brings a line `width` pixels wide at `points`
// within a screen `screenWidth` wide; `points` where it fits already.
double pointsToFit(double points, int width, int screenWidth);

// A top that keeps an element of `height` on a screen of `screenHeight`: the
// top itself where the whole element fits below it, else the nearest top that
// does; 0 for an element taller than the screen.
int topOnScreen(int top, int height, int screenHeight);

// A rectangle kept on the screen: each side between kSmallestSide and the
// screen's, then moved the least that brings it wholly on the screen.
QRect rectOnScreen(const QRect& rect, QSize screen);

// An element of the screen as placed: where it stands, and whether its top
// had to be moved to keep it on the screen.
struct Placed {
    QRect rect;
    bool clamped = false;
};

// The tops that keep elements apart once some were moved onto the screen:
// an element that was moved goes to the nearest top where it covers no other
// element's centre and no other covers its own, so each can still be seen
// and double-clicked; where the screen has no such place it stays where it
// was put. Elements not moved stay where their settings put them.
QList<int> topsApart(const QList<Placed>& elements, int screenHeight);

} // namespace tombolix::layout
