#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace tombolix {

class ConsoleWindow;
class TStartFrm;
struct ConsoleLinks;

// What the console of `screen`'s draw is handed of the screen: its commands
// and keys, its picture, its music.
ConsoleLinks consoleLinks(TStartFrm& screen);

// Shows the operator's console on the primary screen (the laptop) whenever
// the draw screen stands on another one (the projector), and closes it when
// the draw screen comes back: at the start, on F12, and as screens are
// plugged in and out. The dialogs then open over the console. The host alone
// knows both windows: it hands the console the screen's commands.
class ConsoleHost : public QObject {
    Q_OBJECT
public:
    // `startCheckLine`: what the start's check of the record found, for the
    // console to show under the fingerprint.
    ConsoleHost(TStartFrm& screen, const QString& startCheckLine, QObject* parent = nullptr);
    ~ConsoleHost() override;

private:
    void follow();
    void programEnds();

    TStartFrm& screen_;
    const QString startCheckLine_;
    // Hidden rather than deleted when the projector goes: a dialog open
    // over it at that moment must not lose its parent.
    QPointer<ConsoleWindow> console_;
};

} // namespace tombolix
