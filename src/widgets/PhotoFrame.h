#pragma once

#include <QImage>
#include <QWidget>

namespace tombolix {

// An element of the draw screen that shows a picture it is given (a winner's
// photo, a prize item's picture) inside a frame of one of three shapes, or,
// for a person without a photo, a card with the first character of the name.
// It reads no file itself.
class PhotoFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Square = 0, Rounded = 1, Circle = 2 };
    // A shape as the settings keep it; anything else counts as square.
    static Shape shapeFromSetting(int value);

    explicit PhotoFrame(QWidget* parent = nullptr);

    void setShape(Shape shape);
    Shape shape() const { return shape_; }
    // Shows the picture, told to a screen reader as `accessibleName`.
    void showPicture(const QImage& picture, const QString& accessibleName);
    // The card with the initial of `name`.
    void showInitial(const QString& name, const QString& accessibleName);
    // The card shows the initial, not a picture.
    bool showsInitial() const { return picture_.isNull(); }
    const QImage& picture() const { return picture_; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Shape shape_ = Shape::Square;
    QImage picture_;
    QString initial_;
};

} // namespace tombolix
