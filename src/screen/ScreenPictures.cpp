#include "screen/ScreenPictures.h"

#include "engine/DrawController.h"
#include "layout/PicturePlace.h"
#include "layout/ScreenFit.h"
#include "screen/StartFrm.h"
#include "widgets/PhotoFrame.h"
#include "widgets/ScreenWidgets.h"

#include <QFileInfo>
#include <QLabel>
#include <algorithm>

namespace tombolix {

using photos::Picture;
using photos::PictureRequest;

namespace {
QString photoName(const QString& name) {
    return QStringLiteral("照片：") + name;
}
} // namespace

ScreenPictures::ScreenPictures(TStartFrm& screen, DrawController& draw)
    : QObject(&screen), screen_(screen), photo_(new PhotoFrame(&screen)),
      prize_(new PhotoFrame(&screen)), itemName_(draw.snapshot().itemName) {
    photo_->setObjectName(QStringLiteral("WinnerPhoto"));
    prize_->setObjectName(QStringLiteral("PrizePicture"));
    photo_->hide();
    prize_->hide();
    // Told on the reading thread, handled on the screen's.
    connect(&library_, &photos::PictureLibrary::pictureRead, this, &ScreenPictures::pictureRead,
            Qt::QueuedConnection);
    // The status line and the item's picture change together.
    connect(&draw, &DrawController::itemChanged, this, [this](const DrawSnapshot& now) {
        itemName_ = now.itemName;
        showCurrentPrize();
    });
}

void ScreenPictures::refresh() {
    const QString folder = photos::photoFolder(screen_.settings.PhotoFolder);
    library_.setPhotoFolder(folder);
    photosInUse_ = QFileInfo(folder).isDir();
    if (photosInUse_)
        library_.prepareBigPhotos();
    photo_->setShape(PhotoFrame::shapeFromSetting(screen_.settings.PhotoShape));
    if (!photosInUse_)
        photo_->hide();
    showCurrentPrize();
}

void ScreenPictures::place() {
    const Settings& s = screen_.settings;
    const QSize screenSize(screen_.ScreenWidth, screen_.ScreenHeight);
    const layout::Scale& scale = screen_.layoutScale();
    // The centred lines change their width with their text: their whole
    // height across the screen is theirs.
    const auto line = [&screenSize](const QWidget* label) {
        return QRect(0, label->y(), screenSize.width(), label->height());
    };
    const QList<QRect> keepClear = {screen_.RzPanel1->geometry(), line(screen_.descs)};
    const QList<QRect> avoid = {screen_.Titles->geometry(), line(screen_.number1),
                                line(screen_.EmpName), screen_.rpbuttom->geometry()};
    const auto put = [&screenSize, &keepClear](PhotoFrame* element, const QRect& wanted,
                                               const QList<QRect>& others) {
        const QRect place = layout::placeClear(wanted, screenSize, keepClear, others);
        // Left no room, it keeps its size for the pictures read for it and
        // stays hidden.
        element->setGeometry(place.isEmpty() ? layout::rectOnScreen(wanted, screenSize) : place);
        if (place.isEmpty())
            element->hide();
        return !place.isEmpty();
    };
    prizePlaced_ =
        put(prize_, scale.toScreen(QRect(s.PrizeX, s.PrizeY, s.PrizeW, s.PrizeH)), avoid);
    photoPlaced_ = put(photo_, scale.toScreen(QRect(s.PhotoX, s.PhotoY, s.PhotoW, s.PhotoH)),
                       avoid + QList<QRect>{prize_->geometry()});
}

void ScreenPictures::rolling() {
    shownPhoto_ = PictureRequest();
    card_.clear();
    photo_->hide();
}

void ScreenPictures::winnerFixed(const QString& number, const QString& company,
                                 const QString& name) {
    // The card of the winner before stays theirs.
    card_.clear();
    if (!photosInUse_)
        return;
    shownPhoto_ = PictureRequest::photo(number, company, photo_->size());
    shownName_ = name;
    library_.request(shownPhoto_);
    // A photo read already shows at once; one still being read arrives
    // through pictureRead during the pause after the winner, which keeps the
    // event loop turning, and the name's card stands in until it comes.
    if (const auto read = library_.take(shownPhoto_))
        showPhoto(*read);
    else
        photo_->showInitial(name, photoName(name));
    if (!photoPlaced_)
        return;
    photo_->show();
    photo_->raise();
}

namespace {

// The card's place in its label: what the name's lines leave of the cell,
// right above the name, which stands at the cell's foot; empty when too
// small for a face.
QRect cardPlace(const QLabel* label) {
    const int textHeight = label->sizeHint().height();
    const int side = std::min(label->width(), label->height() - textHeight - 4);
    if (side < layout::kSmallestSide)
        return {};
    return {(label->width() - side) / 2, label->height() - textHeight - 4 - side, side, side};
}

} // namespace

void ScreenPictures::addPanelCard(QLabel* label, const QString& name) {
    card_.clear();
    if (!photosInUse_ || !screen_.settings.ShowPhotos)
        return;
    const QRect place = cardPlace(label);
    if (place.isEmpty())
        return;
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The label's child, so it is on the label's page and goes with it.
    auto* card = new PhotoFrame(label);
    card->setObjectName(label->objectName() + QStringLiteral("Photo"));
    card->setShape(PhotoFrame::shapeFromSetting(screen_.settings.PhotoShape));
    card->setGeometry(place);
    card->showInitial(name, photoName(name));
    card->show();
    card_ = card;
    if (!photo_->showsInitial())
        card->showPicture(photo_->picture().scaled(card->size(), Qt::KeepAspectRatioByExpanding,
                                                   Qt::SmoothTransformation),
                          photoName(name));
}

void ScreenPictures::placePanelCard(QLabel* label) {
    auto* card = label->findChild<PhotoFrame*>(QString(), Qt::FindDirectChildrenOnly);
    if (!card)
        return;
    const QRect place = cardPlace(label);
    card->setVisible(!place.isEmpty());
    if (!place.isEmpty())
        card->setGeometry(place);
}

void ScreenPictures::showCurrentPrize() {
    const QString& item = itemName_;
    if (item.trimmed().isEmpty()) {
        shownPrize_ = PictureRequest();
        prize_->hide();
        return;
    }
    const PictureRequest wanted = PictureRequest::prize(item, QString(), prize_->size());
    if (wanted.key() == shownPrize_.key() && prize_->isVisible())
        return;
    shownPrize_ = wanted;
    prizeName_ = item.trimmed();
    prize_->hide();
    library_.request(shownPrize_);
    if (const auto read = library_.take(shownPrize_))
        showPrize(*read);
}

void ScreenPictures::prizePictureChanged() {
    library_.forget(shownPrize_);
    shownPrize_ = PictureRequest();
    showCurrentPrize();
}

void ScreenPictures::pictureRead(const QString& key) {
    if (!shownPhoto_.names.isEmpty() && key == shownPhoto_.key()) {
        if (const auto read = library_.take(shownPhoto_))
            showPhoto(*read);
    } else if (!shownPrize_.names.isEmpty() && key == shownPrize_.key()) {
        if (const auto read = library_.take(shownPrize_))
            showPrize(*read);
    }
}

void ScreenPictures::showPhoto(const Picture& picture) {
    if (picture.image.isNull()) {
        photo_->showInitial(shownName_, photoName(shownName_));
        return;
    }
    photo_->showPicture(picture.image, photoName(shownName_));
    // The card is cut from the photo already read, not read again.
    if (card_)
        card_->showPicture(picture.image.scaled(card_->size(), Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation),
                           photoName(shownName_));
}

void ScreenPictures::showPrize(const Picture& picture) {
    if (picture.image.isNull()) {
        prize_->hide();
        return;
    }
    prize_->showPicture(picture.image, QStringLiteral("奖品图片：") + prizeName_);
    prize_->setVisible(prizePlaced_);
}

} // namespace tombolix
