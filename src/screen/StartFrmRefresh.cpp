// Bringing the draw screen into its idle state from the settings file and the
// database.
#include "layout/ScreenLayout.h"
#include "platform/Error.h"
#include "platform/ErrorGuard.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/StartSteps.h"
#include "screen/FingerprintElement.h"
#include "screen/MusicNotices.h"
#include "screen/ScreenChoice.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "screen/WinnerPanelPages.h"
#include "widgets/PictureLoader.h"
#include "widgets/ScreenWidgets.h"

#include <QDir>
#include <QFileInfo>

namespace tombolix {

void TStartFrm::RefreshScreen() {
    const DrawController::Refreshing refreshing(draw_);
    FormResize();
    // Told once, not at every refresh, while the file stays as it is.
    const QString settingsNotice = ReadSettings(settings);
    // Before the window shows, the settings may name its screen; the messages
    // below open over it there.
    if (!isVisible())
        moveToScreen(screens_->chosen());
    const bool tellSettings = !settingsNotice.isEmpty() && settingsNotice != settingsNoticeTold_;
    settingsNoticeTold_ = settingsNotice;
    if (tellSettings)
        MessageBox::show(QStringLiteral("系统提示"), settingsNotice, MessageBox::Icon::Warning);
    takeScale();

    // A file that has gone missing falls back to the program's own; the
    // settings file keeps the old path until it is next written.
    const QString chosenSound = settings.backSound;
    if (!QFileInfo(settings.backSound).isFile())
        settings.backSound = ProgramDir::file(QStringLiteral("back.wma"));
    const QString chosenImage = settings.backImage;
    if (!QFileInfo(settings.backImage).isFile())
        settings.backImage = ProgramDir::file(QStringLiteral("backgroup.jpg"));

    RzBackground1->hide();
    RzBackground1->setPicture(backgroundPicture(chosenImage));
    RzBackground1->show();
    RzBackground1->lower();

    services_.music->setUrl(settings.MusicOff ? QString() : settings.backSound);
    // When the program's own is missing too, the player tells that.
    if (!settings.MusicOff && !chosenSound.isEmpty() && chosenSound != settings.backSound &&
        QFileInfo(settings.backSound).isFile())
        musicNotices_->chosenMissing(chosenSound, settings.backSound);
    services_.music->hide();
    services_.sounds->hide();

    startsteps::done("settings, picture, music");
    // At the program's start the first screen shows before the employee
    // list is read; it shows nothing of it.
    if (services_.employeesAfterShowing) {
        services_.employeesAfterShowing = false;
        draw_.reloadButEmployees();
        employeesPending_ = true;
    } else {
        draw_.reload();
        employeesPending_ = false;
    }
    startsteps::done("views, current item");

    winnerPages_->setPageSeconds(settings.PageSeconds);
    applyLayoutFonts();
    Titles->setTextSized(settings.ATltle);
    descs->setTextSized(draw_.idleStatusText());
    number1->setTextSized(layout::idleNumber(settings.gdNumer));
    // Positions last: they keep each element, at its new size, on the screen.
    placeElements();
    // At their sizes on this screen.
    pictures->refresh();
    fingerprint_->show();
}

void TStartFrm::readEmployees() {
    if (!employeesPending_)
        return;
    employeesPending_ = false;
    runGuarded([this] { draw_.reloadEmployees(); });
}

QImage TStartFrm::backgroundPicture(const QString& chosen) {
    QString notice;
    QImage picture;
    try {
        picture = loadPicture(settings.backImage);
    } catch (const FileError& e) {
        const QString own = QDir::toNativeSeparators(settings.backImage);
        QString cause = e.text();
        if (chosen != settings.backImage && !QFileInfo(settings.backImage).isFile())
            cause = chosen.isEmpty()
                        ? QStringLiteral("找不到程序自带的背景图片：%1").arg(own)
                        : QStringLiteral("找不到设置的背景图片：%1\n也找不到程序自带的背景图片：%2")
                              .arg(QDir::toNativeSeparators(chosen), own);
        notice = cause + QStringLiteral("\n\n现在以纯色背景显示，抽奖照常进行。"
                                        "可在系统设置（F10）中另选背景图片。");
    }
    // A picture that stays missing is told once, not at every refresh, nor
    // again by a refresh that runs while its box stands open.
    const bool tell = !notice.isEmpty() && notice != pictureNoticeTold_;
    pictureNoticeTold_ = notice;
    if (tell)
        MessageBox::show(QStringLiteral("系统提示"), notice, MessageBox::Icon::Warning);
    return picture;
}

} // namespace tombolix
