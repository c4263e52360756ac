#pragma once

#include "photos/PictureLibrary.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace tombolix {

class DrawController;
class PhotoFrame;
class TStartFrm;

// The draw screen's two picture elements: the photo of the winner just fixed
// and the picture of the prize item drawn now. The pictures are read by the
// library on its own thread, at the size the element has on the screen. An
// event without a photo folder, or an item without a picture, shows nothing
// there: the screen looks as it does without them.
class ScreenPictures : public QObject {
    Q_OBJECT
public:
    // Shows the prize of the item `draw` draws now, and the winners it
    // tells of through the screen.
    ScreenPictures(TStartFrm& screen, DrawController& draw);

    PhotoFrame* photo() const { return photo_; }
    PhotoFrame* prize() const { return prize_; }
    // Photos are in use when their folder is there.
    bool photosInUse() const { return photosInUse_; }

    // The settings were read: the photo folder, the frame's shape; the prize
    // picture of the current item.
    void refresh();
    // Both elements at their places by the settings and the screen's scale,
    // moved or made smaller where they would cover a name of the winner
    // panel or the status line; an element left no room is not shown.
    void place();
    // The names roll: no photo is shown or read.
    void rolling();
    // The winner is fixed and recorded: their photo, or the card with the
    // initial of their name. Waits for a read under way at most as long as
    // the screen may stand still; what comes later shows when it comes.
    void winnerFixed(const QString& number, const QString& company, const QString& name);
    // With the winner panel's photos on: a small card with the winner's
    // photo in the upper part of their label's cell, the name below it.
    // The card is the label's child: it is on the label's page and goes
    // with it.
    void addPanelCard(QLabel* label, const QString& name);
    // The label was laid out anew: its card follows the cell, hidden while
    // the cell leaves no room for it.
    void placePanelCard(QLabel* label);
    // The current item's picture, or nothing.
    void showCurrentPrize();
    // A prize item's picture was put in the prize folder: read it anew.
    void prizePictureChanged();

private:
    void pictureRead(const QString& key);
    void showPhoto(const photos::Picture& picture);
    void showPrize(const photos::Picture& picture);

    TStartFrm& screen_;
    PhotoFrame* photo_;
    PhotoFrame* prize_;
    photos::PictureLibrary library_;
    bool photosInUse_ = false;
    bool photoPlaced_ = true; // false: no room clear of the names
    bool prizePlaced_ = true;
    photos::PictureRequest shownPhoto_; // empty names: no photo wanted
    QString shownName_;
    QPointer<PhotoFrame> card_; // the last winner's card in the panel
    photos::PictureRequest shownPrize_;
    QString prizeName_;
    QString itemName_; // of the item drawn now; empty: none
};

} // namespace tombolix
