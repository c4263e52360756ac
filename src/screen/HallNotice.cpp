#include "screen/HallNotice.h"

#include "widgets/DialogHome.h"

#include <algorithm>

namespace tombolix {

HallNotice::HallNotice(QWidget* drawScreen) : QLabel(drawScreen) {
    setObjectName(QStringLiteral("hallNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; color: #202020; "
                                 "border: 3px solid #c0392b; border-radius: 8px; }"));
    hide();
}

void HallNotice::opened(const QString& text) {
    open_.append(text);
    showLatest();
}

void HallNotice::closed() {
    if (!open_.isEmpty())
        open_.removeLast();
    showLatest();
}

void HallNotice::showLatest() {
    const QWidget* screen = parentWidget();
    // The box opens away from the draw screen: on the console, or alone on
    // the laptop while no console shows yet (the start's notices). Over the
    // draw screen itself it needs no copy.
    const bool away =
        dialoghome::owner() != screen && (dialoghome::console() || dialoghome::onProjector(screen));
    if (open_.isEmpty() || !away) {
        hide();
        return;
    }
    const QString& text = open_.constLast();
    setText(text);
    setAccessibleName(text);
    // Read from the back of the hall: large, in the middle of the screen.
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(std::max(16, screen->height() / 16));
    setFont(big);
    const int margin = big.pixelSize();
    setContentsMargins(margin, margin / 2, margin, margin / 2);
    // On one line where the screen's width allows, wrapped only beyond it.
    const int border = 2 * (margin + 3) + 4;
    const int width =
        std::min(screen->width() * 3 / 4, QFontMetrics(big).horizontalAdvance(text) + border);
    setFixedWidth(width);
    const int height = heightForWidth(width);
    setFixedHeight(height > 0 ? height : sizeHint().height());
    move((screen->width() - this->width()) / 2, (screen->height() - this->height()) / 2);
    raise();
    show();
}

} // namespace tombolix
