#pragma once

#include <QList>

// How the columns of a grid in large type share its width; apart from any
// widget.
namespace tombolix::layout {

// Widths for columns of the given shares across `available` pixels: in
// proportion to the shares, except that a column whose texts want more gets
// what they want (at most half the width) while the others give way in
// proportion; when the wants alone overflow the width, in proportion to them.
// The last column takes what rounding left over.
QList<int> spreadWidths(const QList<qint64>& shares, QList<int> wants, int available);

} // namespace tombolix::layout
