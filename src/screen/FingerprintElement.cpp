// The journal's fingerprint on the draw screen: a small line in a corner,
// out of the winners' way, that the audience's photos take along. Its place
// and font are edited on a panel of its own like the other elements.
#include "layout/ScreenLayout.h"
#include "platform/Error.h"
#include "screen/EditPanel.h"
#include "screen/StartFrm.h"
#include "store/JournalAnchor.h"
#include "widgets/ScreenWidgets.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

namespace tombolix {

namespace {

// From the screen's edges, for the corner a setting of -1 gives: clear of a
// frame drawn along the edges of a background picture (the demo's runs 20
// to 36 pixels in from the edges of 1920x1080).
constexpr double kCornerMargin = 0.04; // of the screen's height

class FingerprintPanel : public EditPanel {
public:
    explicit FingerprintPanel(TStartFrm& s)
        : EditPanel(s, s.gbFingerprint, 43, QStringLiteral("LabelFingerprint"),
                    {&Settings::fpFontName, &Settings::fpFontColor, &Settings::fpFontSize},
                    {"BitBtnFpFont", "BitBtnFpSave", "BitBtnFpCancel"}) {
        QHBoxLayout* row = addRow();
        left_ = addUnboundedBox(row, QStringLiteral("左边："), "SpinEditFpLeft");
        top_ = addUnboundedBox(row, QStringLiteral("高度："), "SpinEditFpTop");
        const QString corner = QStringLiteral("-1：靠屏幕的右边或下边");
        left_->setToolTip(corner);
        top_->setToolTip(corner);
        finish(row);
    }

private:
    void load() override {
        left_->setValue(screen_.settings.fpLeft);
        top_->setValue(screen_.settings.fpTop);
        preview(screen_.lblFingerprint, screen_.lblFingerprint->text());
    }

    void apply() override {
        givePreviewLook(screen_.lblFingerprint);
        screen_.settings.fpLeft = boxValue(left_);
        screen_.settings.fpTop = boxValue(top_);
        screen_.placeFingerprint();
    }

    QSpinBox* left_;
    QSpinBox* top_;
};

} // namespace

void TStartFrm::buildFingerprint() {
    lblFingerprint = new ClickLabel(this);
    lblFingerprint->setObjectName(QStringLiteral("lblFingerprint"));
    lblFingerprint->setTextFormat(Qt::PlainText);
    lblFingerprint->setAttribute(Qt::WA_TranslucentBackground);
    lblFingerprint->setAccessibleName(QStringLiteral("日志指纹"));
    lblFingerprint->hide();
    gbFingerprint = addHiddenPanel(QStringLiteral("修改日志指纹显示"), 625, 113);
    gbFingerprint->setObjectName(QStringLiteral("gbFingerprint"));
    auto* panel = new FingerprintPanel(*this);
    connect(lblFingerprint, &ClickLabel::doubleClicked, panel, &EditPanel::open);
}

void TStartFrm::showFingerprint() {
    QString text;
    try {
        if (connection().isOpen())
            text = journal::fingerprintText(journal::showFingerprint(connection()));
    } catch (const Error&) {
        // A journal that cannot be read now shows no fingerprint; the draw
        // and its own messages go on as they are.
    }
    applyFont(lblFingerprint, settings.fpFontName, settings.fpFontColor, settings.fpFontSize);
    lblFingerprint->setTextSized(text);
    lblFingerprint->setAccessibleName(text.isEmpty() ? QStringLiteral("日志指纹") : text);
    lblFingerprint->setVisible(!text.isEmpty());
    placeFingerprint();
}

void TStartFrm::placeFingerprint() {
    // Half an em to spare: a bold face the system makes up from a regular
    // one draws wider than its font measures, and the closing bracket would
    // be cut.
    const QFontMetrics metrics(lblFingerprint->font());
    lblFingerprint->resize(metrics.horizontalAdvance(lblFingerprint->text()) + metrics.height() / 2,
                           metrics.height());
    const QSize size = lblFingerprint->size();
    const int margin = int(std::lround(ScreenHeight * kCornerMargin));
    const int left = settings.fpLeft < 0 ? ScreenWidth - size.width() - margin
                                         : scale_.toScreen(settings.fpLeft);
    const int top = settings.fpTop < 0 ? ScreenHeight - size.height() - margin
                                       : scale_.toScreen(settings.fpTop);
    lblFingerprint->move(
        layout::rectOnScreen(QRect(QPoint(left, top), size), {ScreenWidth, ScreenHeight})
            .topLeft());
    gbFingerprint->move(layout::centred(ScreenWidth, gbFingerprint->width()),
                        layout::centred(ScreenHeight, gbFingerprint->height()));
}

} // namespace tombolix
