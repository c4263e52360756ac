// The edit panels of the photo and the prize picture: place and size, and
// the photo's frame.
#include "screen/EditPanel.h"
#include "screen/EditPanels.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "widgets/PhotoFrame.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace tombolix {

namespace {

// X, Y, width and height of an element, in the layout's pixels.
struct PlaceKeys {
    // Pointers to members of Settings, so one panel class serves both pictures: each instance
    // reads and writes its own four fields through them.
    int Settings::*x;
    int Settings::*y;
    int Settings::*w;
    int Settings::*h;
};

// Edit panel for one picture element: four boxes for place and size and, for the photo only, a
// frame-shape choice. load() fills the boxes from the element as it stands; apply() writes them
// into the settings.
class PicturePanel : public EditPanel {
public:
    PicturePanel(TStartFrm& s, QGroupBox* box, PhotoFrame* element, const PlaceKeys& keys,
                 const PanelButtonNames& names, bool withShape)
        : EditPanel(s, box, 0, QString(), {}, names), element_(element), keys_(keys) {
        QHBoxLayout* boxes = addRow();
        x_ = addUnboundedBox(boxes, QStringLiteral("X："), "SpinPictureX");
        y_ = addUnboundedBox(boxes, QStringLiteral("Y："), "SpinPictureY");
        w_ = addUnboundedBox(boxes, QStringLiteral("宽："), "SpinPictureW");
        h_ = addUnboundedBox(boxes, QStringLiteral("高："), "SpinPictureH");
        boxes->addStretch();
        QHBoxLayout* row = addRow();
        // Only the photo panel gets the shape box; otherwise shape_ stays nullptr, and load() and
        // apply() test it before use.
        if (withShape) {
            auto* caption = new QLabel(QStringLiteral("相框："), box_);
            shape_ = new QComboBox(box_);
            shape_->setObjectName(QStringLiteral("cbPhotoShape"));
            shape_->setAccessibleName(QStringLiteral("相框"));
            shape_->addItems(
                {QStringLiteral("方形"), QStringLiteral("圆角"), QStringLiteral("圆形")});
            caption->setBuddy(shape_);
            row->addWidget(caption);
            row->addWidget(shape_);
        }
        finish(row);
    }

private:
    void load() override {
        // The boxes start from the element's geometry on the screen, which ScreenPictures::place()
        // may have moved or shrunk, and each value passes through the layout scale together with
        // its stored setting.
        const QRect r = element_->geometry();
        const layout::Scale& scale = screen_.layoutScale();
        const Settings& s = screen_.settings;
        x_->setValue(scale.toLayout(r.x(), s.*keys_.x));
        y_->setValue(scale.toLayout(r.y(), s.*keys_.y));
        w_->setValue(scale.toLayout(r.width(), s.*keys_.w));
        h_->setValue(scale.toLayout(r.height(), s.*keys_.h));
        if (shape_)
            shape_->setCurrentIndex(int(PhotoFrame::shapeFromSetting(s.PhotoShape)));
    }

    void apply() override {
        Settings& s = screen_.settings;
        s.*keys_.x = boxValue(x_);
        s.*keys_.y = boxValue(y_);
        s.*keys_.w = boxValue(w_);
        s.*keys_.h = boxValue(h_);
        if (shape_) {
            // The chosen index is stored, then turned back into a shape so the frame on the screen
            // changes at once.
            s.PhotoShape = shape_->currentIndex();
            element_->setShape(PhotoFrame::shapeFromSetting(s.PhotoShape));
        }
        // Placed anew as the panel saves; what is shown now keeps its
        // picture, the next one is read at the new size.
    }

    // The element is not owned here; ScreenPictures creates it as a child of the screen.
    PhotoFrame* element_;
    PlaceKeys keys_;
    QSpinBox* x_;
    QSpinBox* y_;
    QSpinBox* w_;
    QSpinBox* h_;
    QComboBox* shape_ = nullptr;
};

} // namespace

// Builds the photo and prize panels from the same class, each bound to its own element, settings
// fields and save and cancel buttons, and opens each with a double click on its element.
void installPictureEditPanels(TStartFrm& screen) {
    auto* photo = new PicturePanel(
        screen, screen.gbPhoto, screen.pictures->photo(),
        {&Settings::PhotoX, &Settings::PhotoY, &Settings::PhotoW, &Settings::PhotoH},
        {nullptr, "BitBtnPhotoSave", "BitBtnPhotoCancel"}, true);
    auto* prize = new PicturePanel(
        screen, screen.gbPrize, screen.pictures->prize(),
        {&Settings::PrizeX, &Settings::PrizeY, &Settings::PrizeW, &Settings::PrizeH},
        {nullptr, "BitBtnPrizeSave", "BitBtnPrizeCancel"}, false);
    // The element's double click opens the panel, so no button or key is needed to start an edit.
    QObject::connect(screen.pictures->photo(), &PhotoFrame::doubleClicked, photo, &EditPanel::open);
    QObject::connect(screen.pictures->prize(), &PhotoFrame::doubleClicked, prize, &EditPanel::open);
}

} // namespace tombolix
