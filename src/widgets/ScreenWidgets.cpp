#include "widgets/ScreenWidgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tombolix {

void ClickLabel::setTextSized(const QString& text) {
    setText(text);
    adjustSize();
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && pressed_ &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Taken here, so the panel behind a winner label does not see it twice.
    event->accept();
    Q_EMIT doubleClicked();
}

void ClickFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_EMIT doubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}

void StretchedBackground::setPicture(const QImage& picture) {
    picture_ = picture;
    stretched_ = QPixmap();
    update();
}

void StretchedBackground::paintEvent(QPaintEvent* event) {
    if (picture_.isNull())
        return;
    // Scaled once for the window's size: the rolling repaints the parts
    // behind the name and number some twenty times a second.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (stretched_.size() != pixels) {
        stretched_ = QPixmap::fromImage(
            picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        stretched_.setDevicePixelRatio(ratio);
    }
    const QRectF part = event->rect();
    QPainter painter(this);
    painter.drawPixmap(part, stretched_, QRectF(part.topLeft() * ratio, part.size() * ratio));
}

} // namespace tombolix
