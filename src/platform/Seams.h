#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <functional>

// The program's contact points with time, chance and sound. The program has a
// real implementation of each; tests put in their own.
namespace tombolix {

// "Let pending events run" and the blocking pauses of the draw.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
    virtual void sleep(int milliseconds) = 0;
    // For a walk over many rows: lets events run when they last ran a few
    // milliseconds ago, so the window keeps answering without paying a turn
    // per row. By default a turn each call.
    virtual void processEventsWhenDue() { processEvents(); }
    // The draw's clock, in milliseconds from some fixed moment, never going
    // back: what paces a show that must last so long whatever its pauses
    // cost. The system's monotonic clock by default.
    virtual qint64 clockMs();
};

// Lowers the calling worker thread below the window's: when both are ready
// to run on a busy machine, the window's thread goes first, so its event
// turns are not held up by the program's own work. The work itself goes no
// slower on a machine with cores to spare.
void yieldToWindow();

// Runs `work` on a worker thread, below the window's, while `events` lets
// the window's events run as it starts, every `turnMs` (the window's thread
// has nothing else to do meanwhile, so often) and once it has ended, and
// raises what the work raised. The work must touch nothing the events touch.
void workWhileTurning(EventPump& events, const std::function<void()>& work, int turnMs = 5);

// A uniformly distributed index in 0..count-1 (count > 0).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int index(int count) = 0;
};

// Where a media player stands with the file it was given last.
struct MediaStatus {
    enum class State { Silent, Loading, Playing, Ended, Failed };
    State state = State::Silent;
    QString path;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
};

// One hidden media player: setting the URL starts that file at once from its
// beginning (an empty URL falls silent); close stops it and frees the file.
// A file that turns out not to play (missing, damaged, no decoder for its
// format) plays nothing and is told once to the failure handler, after
// setUrl has returned: the player finds out while it loads the file.
class MediaPlayer {
public:
    // The file and why it does not play, in Chinese with the player's own
    // words for a technician.
    using FailureHandler = std::function<void(const QString& path, const QString& reason)>;

    virtual ~MediaPlayer() = default;
    virtual void setUrl(const QString& path) = 0;
    virtual void close() = 0;
    virtual void hide() = 0;
    virtual MediaStatus status() const = 0;
    virtual void onFailure(FailureHandler handler) = 0;
    // Why the file cannot be played here, empty when it can: it is loaded,
    // silent and apart from what plays, while `events` keep the window
    // answering.
    virtual QString playProblem(const QString& path, EventPump& events) = 0;
};

// The program's pump: the application's event loop, and pauses that keep
// it turning.
class QtEventPump : public EventPump {
public:
    void processEvents() override;
    void sleep(int milliseconds) override;
    void processEventsWhenDue() override;

    // While one lives, the turns of every pump of the program paint, follow
    // the screens and answer the window system and screen readers, and leave
    // the operator's keys and clicks waiting in the queue, in order, for the
    // first turn after it: for the part of the start that comes after the
    // first screen, so no command acts on a draw still being made ready and
    // no key is lost. A box opened meanwhile takes its keys as ever.
    class InputHeld {
    public:
        InputHeld();
        ~InputHeld();
        InputHeld(const InputHeld&) = delete;
        InputHeld& operator=(const InputHeld&) = delete;
    };

private:
    static QEventLoop::ProcessEventsFlags turnFlags();

    QElapsedTimer lastTurn_;
};

// The program's random index: OS entropy, rejection-sampled so every index
// is equally likely.
class SystemRandomSource : public RandomSource {
public:
    int index(int count) override;
};

} // namespace tombolix
