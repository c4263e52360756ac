#pragma once

#include <QElapsedTimer>
#include <QSemaphore>
#include <atomic>

struct sqlite3;

namespace tombolix {

class Connection;

// The window's connection writes while a worker of this program holds the
// event's file in long transactions (the import's): a write of the window's
// that finds the file locked asks the worker to commit what it holds at
// once, and tries again every millisecond, so the window waits about as
// long as that commit takes rather than a whole batch, and never longer than
// the ordinary wait for another program's lock. The worker asks asked()
// between its statements; once it has committed, waitForWindow() holds it
// back until the window's write has gone through, so the window is not
// overtaken again. For as long as the object lives; the ordinary wait comes
// back with its end.
class GiveWay {
public:
    explicit GiveWay(const Connection& window);
    ~GiveWay();
    GiveWay(const GiveWay&) = delete;
    GiveWay& operator=(const GiveWay&) = delete;

    // The worker's side: a write of the window's waits for the file.
    bool asked() const { return asked_; }
    // While the worker still holds the file, once asked.
    void forgetPassed();
    // Once the worker holds nothing: until the window's write has committed
    // or been undone, `atMostMs` at most.
    void waitForWindow(int atMostMs);

private:
    static int onBusy(void* self, int tries);
    static int onCommit(void* self);
    static void onRollback(void* self);
    void through();

    const Connection& window_;
    // The window's connection as it was when the object was made; none when
    // it was closed.
    sqlite3* db_ = nullptr;
    std::atomic<bool> asked_{false};
    QSemaphore through_;
    QElapsedTimer waiting_; // on the window's thread alone
};

} // namespace tombolix
