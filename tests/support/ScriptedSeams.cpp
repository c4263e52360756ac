#include "support/ScriptedSeams.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tombolix::test {

namespace {
// A null log, the constructors' default, turns logging off.
void write(QStringList* log, const QString& entry) {
    if (log)
        log->append(entry);
}
} // namespace

void ScriptedEventPump::processEvents() {
    // The counter rises first, so calls are 1-based: atCall(1, a) runs in the first call, and a
    // call number already passed never fires.
    if (++calls_ > limit)
        throw std::runtime_error("processEvents called without end");
    write(log_, QStringLiteral("events"));
    // Take what is due first: an action may let events run again itself.
    std::vector<Action> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // An entry with a call number waits for exactly that call; otherwise it waits for its
        // sleep count, e.g. afterSleeps(30, 3, a) becomes ready in the first call after the third
        // sleep(30).
        const bool ready =
            it->call > 0 ? it->call == calls_ : sleeps(it->sleepMs) >= it->sleepCount;
        if (ready) {
            due.push_back(std::move(it->action));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Actions run in queued order after the "events" line is logged, so anything they log follows
    // it.
    for (Action& action : due)
        action();
}

void ScriptedEventPump::sleep(int milliseconds) {
    int total = 0;
    for (const auto& [ms, count] : sleeps_)
        total += count;
    // The limit counts sleeps of every length together.
    if (total >= limit)
        throw std::runtime_error("sleep called without end");
    // onSleep runs before this sleep is counted, so sleeps(milliseconds) seen from it excludes
    // this one.
    if (onSleep)
        onSleep(milliseconds);
    write(log_, QStringLiteral("sleep %1").arg(milliseconds));
    ++sleeps_[milliseconds];
    // No real wait happens; three sleep(40) calls just make clockMs() 120.
    clockMs_ += milliseconds;
}

void ScriptedEventPump::atCall(int call, Action action) {
    pending_.push_back({call, 0, 0, std::move(action)});
}

void ScriptedEventPump::afterSleeps(int milliseconds, int count, Action action) {
    pending_.push_back({0, milliseconds, count, std::move(action)});
}

int ScriptedEventPump::sleeps(int milliseconds) const {
    const auto it = sleeps_.find(milliseconds);
    return it == sleeps_.end() ? 0 : it->second;
}

int ReplayedRandom::index(int count) {
    counts_.push_back(count);
    // The size is recorded before this check, so counts() also lists rejected requests.
    if (count <= 0) {
        ADD_FAILURE() << "a random index was asked of an empty list";
        return 0;
    }
    int value;
    // An always-value beats both queues and is never used up: with alwaysForCount(5, 2) and
    // script({4}), index(5) gives 2 and leaves the 4 for another size.
    if (const auto always = always_.find(count); always != always_.end()) {
        value = always->second;
    } else if (auto queue = byCount_.find(count);
               queue != byCount_.end() && !queue->second.empty()) {
        value = queue->second.front();
        queue->second.pop_front();
    } else if (!general_.empty()) {
        value = general_.front();
        general_.pop_front();
    } else {
        return int(std::uniform_int_distribution<int>(0, count - 1)(generator_));
    }
    // A rejected scripted value has already been taken from its queue.
    if (value < 0 || value >= count) {
        ADD_FAILURE() << "scripted index " << value << " is outside 0.." << count - 1;
        return 0;
    }
    return value;
}

void ReplayedRandom::scriptForCount(int count, std::vector<int> values) {
    // Appends, so repeated calls extend one size's queue.
    auto& queue = byCount_[count];
    queue.insert(queue.end(), values.begin(), values.end());
}

void RecordingMediaPlayer::setUrl(const QString& path) {
    urls << path;
    // Each newly set URL counts as playing until fail is called again.
    failed_ = false;
    write(log_, QStringLiteral("url ") + QFileInfo(path).fileName());
}

void RecordingMediaPlayer::close() {
    write(log_, QStringLiteral("close"));
}

void RecordingMediaPlayer::hide() {
    write(log_, QStringLiteral("hide"));
}

MediaStatus RecordingMediaPlayer::status() const {
    MediaStatus status;
    status.path = urls.isEmpty() ? QString() : urls.last();
    if (!status.path.isEmpty())
        status.state = failed_ ? MediaStatus::State::Failed : MediaStatus::State::Playing;
    return status;
}

QString RecordingMediaPlayer::playProblem(const QString& path, EventPump& events) {
    (void)events;
    probed << path;
    // An unscripted path gives a null QString.
    return problems.value(path);
}

void RecordingMediaPlayer::fail(const QString& reason) {
    failed_ = true;
    // The handler is called only when one is set and a URL exists, and it gets the last URL.
    if (failureHandler_ && !urls.isEmpty())
        failureHandler_(urls.last(), reason);
}

void RecordingDrawScreen::setRollingNumber(const QString& text) {
    rollingNumber = text;
}

void RecordingDrawScreen::setRollingName(const QString& text) {
    rollingName = text;
    rollingNames << text;
}

void RecordingDrawScreen::setStatusLine(const QString& text) {
    statusLine = text;
    statusLines << text;
    write(log_, QStringLiteral("status ") + text);
}

void RecordingDrawScreen::setDrawCommandsEnabled(bool enabled) {
    commandsEnabled = enabled;
    write(log_, enabled ? QStringLiteral("commands on") : QStringLiteral("commands off"));
}

void RecordingDrawScreen::clearWinnerPanel() {
    // Absent marks are dropped with the labels they referred to.
    labels.clear();
    absentLabels.clear();
    ++panelClears;
    write(log_, QStringLiteral("clear panel"));
}

void RecordingDrawScreen::addWinnerLabel(const QString& number, const QString& name, int perDraw,
                                         int winnerIndex, const QString& department) {
    labels.push_back({number, name, perDraw, winnerIndex, department});
    write(log_, QStringLiteral("label %1 %2").arg(winnerIndex).arg(number));
}

void RecordingDrawScreen::showNow() {
    ++repaints;
    write(log_, QStringLiteral("showNow"));
}

} // namespace tombolix::test
