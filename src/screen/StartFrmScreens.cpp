// The draw screen moved onto its screen (ScreenChoice chooses which), and the
// layout scaled to it and kept on it: at start, on F12, and when screens are
// plugged in or removed.
#include "layout/ScreenLayout.h"
#include "platform/ErrorGuard.h"
#include "screen/FingerprintElement.h"
#include "screen/ScreenChoice.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "screen/WinnerPanelPages.h"
#include "widgets/ScreenWidgets.h"

#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace tombolix {

namespace {
// The button bar and its pictures as the layout has them.
const QSize kButtonBar(833, 65);
QRect buttonPicture(int i) {
    return {13 + 136 * i, 8, 105, 41};
}
} // namespace

void TStartFrm::moveToScreen(QScreen* target) {
    if (!target)
        return;
    const bool full = isVisible() && isFullScreen();
    // A window manager keeps a full-screen window where it is; it moves once
    // it is an ordinary window again.
    if (full)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    if (!windowHandle())
        create();
    windowHandle()->setScreen(target);
    setGeometry(target->geometry());
    if (full)
        showFullScreen();
    FormResize();
}

void TStartFrm::followScreens() {
    runGuarded([this] {
        moveToScreen(screens_->chosen());
        takeScale();
        applyLayoutFonts();
        placeElements();
        if (isVisible()) {
            raise();
            activateWindow();
        }
    });
    Q_EMIT screenFollowed();
}

void TStartFrm::ActNextScreenExecute() {
    if (screens_->next(screen()))
        followScreens();
}

void TStartFrm::applyLayoutFonts() {
    // Always from the file's sizes: a size the last screen raised to its
    // floor or shrank to fit would otherwise grow with every round trip.
    applyFont(Titles, settings.titleFontName, settings.titleFontColor, settings.titleFontSize);
    applyFont(EmpName, settings.AdFontName1, settings.AdFontColor1, settings.AdFontSize1);
    applyFont(number1, settings.gdFontName, settings.gdFontColor, settings.gdFontSize);
    applyFont(descs, settings.AdFontName, settings.AdFontColor, settings.AdFontSize);
    winnerPages_->relayout(ScreenHeight);
}

double TStartFrm::screenPoints(double layoutPoints) const {
    return layout::visiblePoints(scale_.points(layoutPoints), ScreenHeight);
}

void TStartFrm::takeScale() {
    FormResize();
    const QSize screenSize(ScreenWidth, ScreenHeight);
    if (!firstScreenSize_.isValid())
        firstScreenSize_ = screenSize;
    // A file that records no size was made for the screen it is first shown
    // on; the next save records it.
    if (settings.LayoutWidth <= 0 || settings.LayoutHeight <= 0) {
        settings.LayoutWidth = firstScreenSize_.width();
        settings.LayoutHeight = firstScreenSize_.height();
    }
    scale_ = layout::Scale({settings.LayoutWidth, settings.LayoutHeight}, screenSize);
}

void TStartFrm::placeElements() {
    const QSize screenSize(ScreenWidth, ScreenHeight);
    // What each element's setting asks for, to tell which ones had to be
    // moved onto the screen.
    QList<std::pair<QWidget*, int>> wanted;
    const auto keepTop = [this, &wanted](QWidget* widget, int layoutTop) {
        wanted.append({widget, scale_.toScreen(layoutTop)});
        return layout::topOnScreen(scale_.toScreen(layoutTop), widget->height(), ScreenHeight);
    };

    // A line wider than the screen takes a smaller font, the title too.
    const auto fitAcross = [this](ClickLabel* label) {
        label->adjustSize();
        if (label->width() > ScreenWidth) {
            QFont font = label->font();
            font.setPointSizeF(layout::pointsToFit(font.pointSizeF(), label->width(), ScreenWidth));
            label->setFont(font);
            label->adjustSize();
        }
    };
    fitAcross(Titles);
    Titles->setGeometry(0, keepTop(Titles, settings.titleTop), ScreenWidth, Titles->height());
    const std::pair<ClickLabel*, int> labels[] = {
        {EmpName, settings.gdTop}, {number1, settings.NumberTop}, {descs, settings.adTop}};
    for (const auto& [label, top] : labels) {
        fitAcross(label);
        label->move(layout::centred(ScreenWidth, label->width()), keepTop(label, top));
    }

    rpbuttom->resize(scale_.toScreen(kButtonBar.width()), scale_.toScreen(kButtonBar.height()));
    for (int i = 0; i < int(buttonPictures.size()); ++i)
        buttonPictures[size_t(i)]->setGeometry(scale_.toScreen(buttonPicture(i)));
    const int barTop =
        layout::buttonBarTop(ScreenHeight, scale_.toScreen(settings.buttonTop), rpbuttom->height());
    rpbuttom->move(layout::centred(ScreenWidth, rpbuttom->width()),
                   layout::topOnScreen(barTop, rpbuttom->height(), ScreenHeight));
    wanted.append({rpbuttom, barTop});

    // Elements moved onto the screen are kept from covering each other.
    QList<layout::Placed> placed;
    for (const auto& [widget, top] : wanted)
        placed.append({widget->geometry(), widget->y() != top});
    const QList<int> tops = layout::topsApart(placed, ScreenHeight);
    for (qsizetype i = 0; i < wanted.size(); ++i)
        wanted[i].first->move(wanted[i].first->x(), tops[i]);

    for (QWidget* panel : {gbTiltl, gbEmp, gbNo, gbButton, gbArad, gbPSW, gbShow, gbPhoto, gbPrize})
        panel->move(layout::centred(ScreenWidth, panel->width()),
                    layout::centred(ScreenHeight, panel->height()));

    RzPanel1->setGeometry(layout::rectOnScreen(
        scale_.toScreen(QRect(settings.ShowX, settings.ShowY, settings.ShowW, settings.ShowH)),
        screenSize));
    winnerPages_->relayout(ScreenHeight);
    fingerprint_->place();
    pictures->place();
}

QPixmap TStartFrm::hallPicture(QSize room) {
    if (!isVisible() || width() <= 0 || height() <= 0)
        return {};
    const double scale = std::min(double(room.width()) / width(), double(room.height()) / height());
    if (scale <= 0)
        return {};
    QPixmap copy(QSize(int(width() * scale), int(height() * scale)));
    copy.fill(Qt::black);
    QPainter painter(&copy);
    painter.scale(scale, scale);
    render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return copy;
}

} // namespace tombolix
