#pragma once

#include <QSemaphore>
#include <cstddef>
#include <utility>
#include <vector>

namespace tombolix {

// Items passed in order from one thread to one other through a ring of a
// fixed number of places, counted by two semaphores. Neither side ever
// waits for a lock the other holds: a worker below the window's thread that
// loses its core halfway through a hand-over cannot hold the window up. Each
// side waits only for a place or an item, and only as long as it says.
template <typename T> class Handoff {
public:
    explicit Handoff(int places) : places_(size_t(places)), free_(places) {}
    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;

    // The giving side: the item goes in once a place is free within
    // `waitMs` (-1: however long it takes); false, the item left as it was,
    // when none came free.
    bool give(T& item, int waitMs) {
        if (!free_.tryAcquire(1, waitMs))
            return false;
        places_[given_++ % places_.size()] = std::move(item);
        ready_.release();
        return true;
    }

    // The taking side: the next item, once one is there within `waitMs`
    // (-1: however long it takes); false when none came.
    bool take(T& item, int waitMs) {
        if (!ready_.tryAcquire(1, waitMs))
            return false;
        item = std::move(places_[taken_++ % places_.size()]);
        free_.release();
        return true;
    }

private:
    std::vector<T> places_;
    QSemaphore free_;
    QSemaphore ready_;
    // Each side's own count, never read by the other.
    size_t given_ = 0;
    size_t taken_ = 0;
};

} // namespace tombolix
