#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>

namespace tombolix {

// How a second start on an event reaches the copy already running it: the
// running copy listens on a name made from the event folder, and a connection
// asks it to bring its window to the front.
class InstanceChannel {
public:
    explicit InstanceChannel(const QString& eventFolder);
    // Calls `comeForward` on each request; false when the name cannot be used.
    bool listen(std::function<void()> comeForward);
    // Asks the copy with process id `holderPid` on `eventFolder` to come to the
    // front, letting it take the foreground where the system asks for that;
    // false when no copy answered.
    static bool askToComeForward(const QString& eventFolder, qint64 holderPid);

    static QString nameFor(const QString& eventFolder);

private:
    QString name_;
    QLocalServer server_;
};

} // namespace tombolix
