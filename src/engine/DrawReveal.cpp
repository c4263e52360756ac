// The reveal of a winner of an item marked 压轴: once the winner's record has
// committed, the hall sees the rolling slow down and the number settle before
// the name, the photo and the win sound come.
#include "engine/DrawEngine.h"
#include "engine/DrawTexts.h"
#include "engine/RevealPace.h"
#include "platform/Seams.h"

#include <QScopeGuard>

namespace tombolix {

using namespace drawtext;

namespace {
// The pause between two looks at the clock: a skip or a close is answered
// within it, and no change of the screen comes later than it.
constexpr int kFrameMs = 20;
} // namespace

bool DrawEngine::revealsNextWinner(bool atOnce) const {
    // A batch fixed at once is the operator's choice for speed.
    return CurFinale && !atOnce && !revealSkipped_;
}

void DrawEngine::revealWinner(const Candidate& winner, int lengthMs) {
    const QString number = rollingNumberText(trimmed(winner.number));
    const RevealPace pace(lengthMs, int(number.toUcs4().size()));
    revealing_ = true;
    const auto over = qScopeGuard([this] { revealing_ = false; });
    const qint64 begun = events_.clockMs();
    qint64 nextName = 0;
    QString passing;
    QString shown;
    for (;;) {
        events_.processEvents();
        // Enter, the remote or the console's button (a start), Esc or the
        // window closed end the reveal at once.
        if (revealSkipped_)
            break;
        const qint64 at = events_.clockMs() - begun;
        if (pace.over(at))
            break;
        if (at >= nextName) {
            // Only people who may still win pass: the winner has left the pool.
            if (pickRandomPoolRow()) {
                const Candidate person = poolCandidate();
                passing = rollingNumberText(trimmed(person.number));
                screen_.setRollingName(rollingNameText(
                    trimmed(person.company), trimmed(person.department), trimmed(person.name)));
            } else {
                passing.clear();
                screen_.setRollingName(kRollingPrefix);
            }
            nextName = at + pace.namePauseMs(at);
        }
        const QString frame = RevealPace::settledNumber(number, passing, pace.settled(at));
        if (frame != shown) {
            screen_.setRollingNumber(frame);
            shown = frame;
        }
        events_.sleep(kFrameMs);
    }
}

} // namespace tombolix
