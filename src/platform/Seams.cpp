#include "platform/Seams.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>

#include <bcrypt.h>
#else
#include <sys/random.h>
#include <sys/resource.h>
#endif

namespace tombolix {

qint64 EventPump::clockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
// How many InputHeld live; on the window's thread alone.
int inputHeld = 0;
} // namespace

QtEventPump::InputHeld::InputHeld() {
    ++inputHeld;
}

QtEventPump::InputHeld::~InputHeld() {
    --inputHeld;
}

QEventLoop::ProcessEventsFlags QtEventPump::turnFlags() {
    return inputHeld > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

void QtEventPump::processEvents() {
    QCoreApplication::processEvents(turnFlags());
    lastTurn_.start();
}

void QtEventPump::processEventsWhenDue() {
    // Often enough that input is answered at once; a turn costs some
    // microseconds even when nothing waits, which a million rows would feel.
    constexpr qint64 kTurnIntervalMs = 5;
    if (!lastTurn_.isValid() || lastTurn_.elapsed() >= kTurnIntervalMs)
        processEvents();
}

void QtEventPump::sleep(int milliseconds) {
    // The draw's pauses keep the window answering: painting, a screen
    // plugged in, a screen reader and the operator's keys are served in
    // slices of a few milliseconds, as at any other turn of the draw.
    constexpr qint64 kSliceMs = 5;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(turnFlags(), int(kSliceMs));
        const qint64 left = milliseconds - waited.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(static_cast<unsigned long>(std::min(left, kSliceMs)));
    }
    lastTurn_.start();
}

void yieldToWindow() {
#ifdef Q_OS_WIN
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#else
    // On Linux the niceness of PRIO_PROCESS 0 is the calling thread's own.
    setpriority(PRIO_PROCESS, 0, 8);
#endif
}

void workWhileTurning(EventPump& events, const std::function<void()>& work, int turnMs) {
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        yieldToWindow();
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // A turn before the wait and one after it: work done on the window's
    // thread before and after the call comes between turns of its own, not
    // on top of a whole wait.
    worker->start();
    events.processEvents();
    while (!worker->wait(QDeadlineTimer(turnMs)))
        events.processEvents();
    events.processEvents();
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
std::uint32_t entropy32() {
    std::uint32_t value = 0;
#ifdef Q_OS_WIN
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0)
        throw Error(QStringLiteral("The system's random source failed (status 0x%1)")
                        .arg(quint32(status), 8, 16, QLatin1Char('0')));
#else
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error(QStringLiteral("The system's random source failed (errno %1)").arg(errno));
        }
        got += size_t(n);
    }
#endif
    return value;
}
} // namespace

int SystemRandomSource::index(int count) {
    if (count <= 0)
        throw Error(QStringLiteral("No index to draw from an empty list"));
    const auto n = static_cast<std::uint32_t>(count);
    // Values at or above the largest multiple of n would favour the low
    // indexes; draw again instead.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % n);
    std::uint32_t value;
    do {
        value = entropy32();
    } while (value >= limit);
    return static_cast<int>(value % n);
}

} // namespace tombolix
