#pragma once

#include <QElapsedTimer>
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
};

// Lowers the calling worker thread below the window's: when both are ready
// to run on a busy machine, the window's thread goes first, so its event
// turns are not held up by the program's own work. The work itself goes no
// slower on a machine with cores to spare.
void yieldToWindow();

// Runs `work` on a worker thread, below the window's, while `events` lets
// the window's events run every `turnMs` (the window's thread has nothing
// else to do meanwhile, so often), and raises what the work raised once it
// has ended. The work must touch nothing the events touch.
void workWhileTurning(EventPump& events, const std::function<void()>& work, int turnMs = 10);

// A uniformly distributed index in 0..count-1 (count > 0).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int index(int count) = 0;
};

// One hidden media player: setting the URL starts that file at once from its
// beginning (an empty URL falls silent); close stops it and frees the file.
// A missing or unplayable file plays nothing and reports nothing.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    virtual void setUrl(const QString& path) = 0;
    virtual void close() = 0;
    virtual void hide() = 0;
};

// The program's pump: the application's event loop, and pauses that keep
// it turning.
class QtEventPump : public EventPump {
public:
    void processEvents() override;
    void sleep(int milliseconds) override;
    void processEventsWhenDue() override;

private:
    QElapsedTimer lastTurn_;
};

// The program's random index: OS entropy, rejection-sampled so every index
// is equally likely.
class SystemRandomSource : public RandomSource {
public:
    int index(int count) override;
};

} // namespace tombolix
