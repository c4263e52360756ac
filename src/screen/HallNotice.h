#pragma once

#include <QLabel>
#include <QStringList>

namespace tombolix {

// A notice of the draw itself ("没有可以中奖的人员了！") as the hall sees it:
// with the operator's console its box opens there (or alone on the laptop
// before the console shows), so the draw screen on the projector shows this
// copy over its middle while the box stands open. The copy takes no
// focus, keys or clicks: the operator answers the box on the console.
// With one screen the box opens over the draw screen and no copy shows.
class HallNotice : public QLabel {
public:
    explicit HallNotice(QWidget* drawScreen);

    void opened(const QString& text);
    void closed();

private:
    // The notice opened last while its box opens away from the draw screen;
    // else nothing.
    void showLatest();

    // Open notices, oldest first: a notice can open inside another's box.
    QStringList open_;
};

} // namespace tombolix
