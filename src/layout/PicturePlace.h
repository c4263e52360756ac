#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the pictures the program places on the draw screen (a winner's
// photo, a prize's picture) stand, apart from any widget.
namespace tombolix::layout {

// A picture is made smaller, down to this share of its sides, before it gives
// way altogether.
constexpr double kSmallestPictureShare = 0.5;

// The place of a picture asked for at `wanted` on a screen of `screen`: kept
// on the screen, and covering none of `keepClear` (the winner panel, the
// status line). It also keeps off `avoid` (the other texts and pictures)
// wherever the screen leaves it room to. Where the picture covers something
// it must not, it moves to the nearest place, centre to centre, that is
// clear; where no place of its size is clear it shrinks, its proportions
// kept, to the largest that finds one; an empty rectangle when even
// kSmallestPictureShare of it has none.
QRect placeClear(const QRect& wanted, QSize screen, const QList<QRect>& keepClear,
                 const QList<QRect>& avoid = {});

} // namespace tombolix::layout
