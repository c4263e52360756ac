// The winner's photo and the prize picture on the real draw screen, with the
// draw scripted: hidden without a photo folder, the photo or the initial's
// card once a winner is fixed, hidden again while names roll; the photo
// element's edit panel.
#include "GuiTest.h"

#include "screen/ScreenPictures.h"
#include "widgets/PhotoFrame.h"
#include "widgets/ScreenWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace tombolix;
using namespace tombolix::test;

namespace {

struct PictureRig : ScreenRig {
    explicit PictureRig(bool withPhotos) {
        db.addEmployee("1001", "王伟", "A", "生产部");
        db.addEmployee("1002", "李娜", "A", "财务部");
        db.addItem("一等奖", 5, 2);
        writeSettings(
            "IsBlank=0\r\niTime=0\r\nShowPhotos=1\r\nShowW=600\r\nShowH=300\r\nShowR=2\r\n");
        if (withPhotos) {
            QDir(db.dir()).mkpath("photos");
            QImage face(300, 400, QImage::Format_RGB32);
            face.fill(QColor(200, 40, 40));
            EXPECT_TRUE(face.save(db.dir() + "photos/1001.JPG", "JPEG"));
            QDir(db.dir()).mkpath("prizes");
            EXPECT_TRUE(face.save(db.dir() + "prizes/一等奖.png"));
        }
        TStartFrm& f = open();
        f.show();
    }

    // One draw of the item's two winners; `whileRolling` looks at the screen
    // during the rolling.
    void draw(std::function<void()> whileRolling = {}) {
        events.afterSleeps(50, 2, [this, whileRolling] {
            if (whileRolling)
                whileRolling();
            form->ActStartExecute();
        });
        form->ActStartExecute();
    }

    PhotoFrame* photo() { return form->pictures->photo(); }
    QList<PhotoFrame*> cards() { return form->RzPanel1->findChildren<PhotoFrame*>(); }
};

TEST(ScreenPictures, AnEventWithoutPhotosShowsNone) {
    PictureRig rig(false);
    rig.draw();
    EXPECT_FALSE(rig.photo()->isVisible());
    EXPECT_FALSE(rig.form->pictures->prize()->isVisible());
    EXPECT_TRUE(rig.cards().isEmpty());
}

TEST(ScreenPictures, TheWinnersPhotoOrTheirInitialOnceFixedNothingWhileRolling) {
    PictureRig rig(true);
    // The prize picture is read in the background; it shows once told.
    QTRY_VERIFY_WITH_TIMEOUT(rig.form->pictures->prize()->isVisible(), 5000);
    EXPECT_EQ(rig.form->pictures->prize()->accessibleName(), "奖品图片：一等奖");

    bool shownWhileRolling = true;
    rig.draw([&] { shownWhileRolling = rig.photo()->isVisible(); });
    EXPECT_FALSE(shownWhileRolling);
    ASSERT_TRUE(rig.photo()->isVisible());
    // Both won; the last one fixed is shown, by photo or by initial.
    const QString last = rig.photo()->accessibleName();
    ASSERT_TRUE(last == "照片：王伟" || last == "照片：李娜") << last.toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(rig.photo()->showsInitial() == (last == "照片：李娜"), 5000);
    if (!rig.photo()->showsInitial()) {
        EXPECT_GT(rig.photo()->picture().pixelColor(5, 5).red(), 150);
    }
    // Read at the element's size, not the file's.
    EXPECT_LE(rig.photo()->picture().width(), rig.photo()->width() + 1);

    // A card in the panel per winner, each saying whose face it is.
    QStringList cardNames;
    for (PhotoFrame* card : rig.cards())
        cardNames << card->accessibleName();
    cardNames.sort();
    EXPECT_EQ(cardNames, QStringList({"照片：李娜", "照片：王伟"}));
}

TEST(ScreenPictures, ThePhotoPanelPlacesTheElementAndChoosesItsFrame) {
    PictureRig rig(true);
    rig.draw();
    TStartFrm& f = *rig.form;
    QTest::mouseDClick(rig.photo(), Qt::LeftButton);
    ASSERT_TRUE(f.gbPhoto->isVisible());
    const auto placeAt = [&f](const QRect& wanted) {
        f.gbPhoto->findChild<QSpinBox*>("SpinPictureX")->setValue(wanted.x());
        f.gbPhoto->findChild<QSpinBox*>("SpinPictureY")->setValue(wanted.y());
        f.gbPhoto->findChild<QSpinBox*>("SpinPictureW")->setValue(wanted.width());
        f.gbPhoto->findChild<QSpinBox*>("SpinPictureH")->setValue(wanted.height());
        f.gbPhoto->findChild<QPushButton*>("BitBtnPhotoSave")->click();
    };
    // Below the panel, clear of every text: where it was asked.
    f.gbPhoto->findChild<QComboBox*>("cbPhotoShape")->setCurrentIndex(2);
    placeAt({560, 400, 160, 100});
    EXPECT_FALSE(f.gbPhoto->isVisible());
    EXPECT_EQ(rig.photo()->shape(), PhotoFrame::Shape::Circle);
    EXPECT_EQ(rig.photo()->geometry(), f.layoutScale().toScreen(QRect(560, 400, 160, 100)));
    Settings inFile;
    ReadSettings(inFile);
    EXPECT_EQ(inFile.PhotoX, 560);
    EXPECT_EQ(inFile.PhotoW, 160);
    EXPECT_EQ(inFile.PhotoShape, 2);

    // Over the panel's names: it stands clear of them and of the status
    // line; the file keeps the place asked for.
    QTest::mouseDClick(rig.photo(), Qt::LeftButton);
    placeAt({50, 100, 160, 200});
    const QRect status(0, f.descs->y(), f.width(), f.descs->height());
    EXPECT_FALSE(rig.photo()->geometry().intersects(f.RzPanel1->geometry()));
    EXPECT_FALSE(rig.photo()->geometry().intersects(status));
    ReadSettings(inFile);
    EXPECT_EQ(QRect(inFile.PhotoX, inFile.PhotoY, inFile.PhotoW, inFile.PhotoH),
              QRect(50, 100, 160, 200));

    // The winner panel's cards are an option of its own panel.
    f.RzPanel1DblClick();
    ASSERT_TRUE(f.gbShow->isVisible());
    auto* cards = f.gbShow->findChild<QCheckBox*>("cbPhotos");
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(cards->isChecked());
    EXPECT_EQ(cards->accessibleName(), "显示照片");
    cards->setChecked(false);
    f.gbShow->findChild<QPushButton*>("BitBtn17")->click();
    ReadSettings(inFile);
    EXPECT_FALSE(inFile.ShowPhotos);
}

} // namespace
