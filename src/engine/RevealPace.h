#pragma once

#include <QString>
#include <QtGlobal>

namespace tombolix {

// The pace of the reveal of a winner of an item marked 压轴. The winner is
// recorded already; the hall sees the names pass slower and slower while the
// characters of the number settle one by one from the left, and the whole
// winner at the end. Times are milliseconds since the reveal began, read
// from the draw's clock, so a slow turn of the window never stretches it.
class RevealPace {
public:
    // One winner's reveal when a draw fixes `perDraw` of them, in turn: they
    // share the reveal's `seconds`, none shorter than the shortest reveal.
    static int winnerLengthMs(int seconds, int perDraw);

    RevealPace(int lengthMs, int characters);

    int lengthMs() const { return lengthMs_; }
    bool over(qint64 at) const { return at >= lengthMs_; }
    // The characters settled at `at`: none in the first part, then one after
    // another at even steps, all of them a while before the end, when the
    // name comes.
    int settled(qint64 at) const;
    // How long a name passing at `at` stays: the rolling's own pace at the
    // start, slowing to kSlowestNameMs at the end.
    int namePauseMs(qint64 at) const;

    static constexpr int kFastestNameMs = 50;
    static constexpr int kSlowestNameMs = 600;

    // The number as the hall sees it while its first `settled` characters
    // stand: those of the winner's, then those of the passing person's at
    // the same places (from its start again where it is shorter), or '-'
    // while nobody passes. Characters are code points.
    static QString settledNumber(const QString& winner, const QString& passing, int settled);

private:
    int lengthMs_;
    int characters_;
};

} // namespace tombolix
