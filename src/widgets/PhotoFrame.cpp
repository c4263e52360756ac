/*
 * Paints a given picture, or a card with an initial, clipped to a square, rounded or circular
 * frame. showPicture and showInitial each store what to draw and clear the other, setShape changes
 * the frame, and each calls update so paintEvent redraws from that state.
 */
#include "widgets/PhotoFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tombolix {

// Any other value, e.g. 5 or -1, gives a square.
PhotoFrame::Shape PhotoFrame::shapeFromSetting(int value) {
    switch (value) {
    case 1:
        return Shape::Rounded;
    case 2:
        return Shape::Circle;
    default:
        return Shape::Square;
    }
}

PhotoFrame::PhotoFrame(QWidget* parent) : QWidget(parent) {
    // Lets the area outside a rounded or circular frame stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

void PhotoFrame::setShape(Shape shape) {
    shape_ = shape;
    update();
}

void PhotoFrame::showPicture(const QImage& picture, const QString& accessibleName) {
    picture_ = picture;
    initial_.clear();
    setAccessibleName(accessibleName);
    update();
}

void PhotoFrame::showInitial(const QString& name, const QString& accessibleName) {
    picture_ = QImage();
    // A blank or whitespace-only name shows "?".
    const QString trimmed = name.trimmed();
    // One character as the reader sees it, also outside the basic plane.
    initial_ = trimmed.isEmpty() ? QStringLiteral("?")
                                 : trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1);
    setAccessibleName(accessibleName);
    update();
}

void PhotoFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF area = rect();
    // A circle uses the largest centred square: a 200x100 widget gives a 100x100 area starting at
    // x 50.
    if (shape_ == Shape::Circle) {
        const qreal side = std::min(area.width(), area.height());
        area = QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    }
    QPainterPath frame;
    switch (shape_) {
    case Shape::Square:
        frame.addRect(area);
        break;
    case Shape::Rounded: {
        // The corner radius is an eighth of the shorter side, e.g. 12.5 for a 200x100 area.
        const qreal radius = std::min(area.width(), area.height()) / 8;
        frame.addRoundedRect(area, radius, radius);
        break;
    }
    case Shape::Circle:
        frame.addEllipse(area);
        break;
    }
    painter.setClipPath(frame);
    if (!picture_.isNull()) {
        // The middle of the picture fills the frame, proportions kept.
        const QSizeF shown =
            QSizeF(picture_.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        // A 400x200 picture in a 100x100 area scales to 200x100 and is centred, its sides cut off
        // by the clip.
        const QRectF target(area.center().x() - shown.width() / 2,
                            area.center().y() - shown.height() / 2, shown.width(), shown.height());
        painter.drawImage(target, picture_);
    } else {
        painter.fillPath(frame, QColor(40, 70, 140));
        QFont font = this->font();
        font.setBold(true);
        // The letter is 55% of the shorter side, at least 8 pixels: 55 for a 100-pixel frame, 8
        // for a 10-pixel one.
        font.setPixelSize(std::max(8, int(std::min(area.width(), area.height()) * 0.55)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, initial_);
    }
    // Clipping is dropped so the whole 3-pixel outline shows, not only its inner half.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
}

void PhotoFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

} // namespace tombolix
