#include "screen/FingerprintElement.h"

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
    FingerprintPanel(TStartFrm& s, FingerprintElement& element)
        : EditPanel(s, element.panel(), 43, QStringLiteral("LabelFingerprint"),
                    {&Settings::fpFontName, &Settings::fpFontColor, &Settings::fpFontSize},
                    {"BitBtnFpFont", "BitBtnFpSave", "BitBtnFpCancel"}),
          element_(element) {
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
        preview(element_.label(), element_.label()->text());
    }

    void apply() override {
        givePreviewLook(element_.label());
        screen_.settings.fpLeft = boxValue(left_);
        screen_.settings.fpTop = boxValue(top_);
        element_.place();
    }

    FingerprintElement& element_;
    QSpinBox* left_;
    QSpinBox* top_;
};

} // namespace

FingerprintElement::FingerprintElement(TStartFrm& screen)
    : QObject(&screen), screen_(screen), label_(new ClickLabel(&screen)) {
    label_->setObjectName(QStringLiteral("lblFingerprint"));
    label_->setTextFormat(Qt::PlainText);
    label_->setAttribute(Qt::WA_TranslucentBackground);
    label_->setAccessibleName(QStringLiteral("日志指纹"));
    label_->hide();
    panel_ = screen.addHiddenPanel(QStringLiteral("修改日志指纹显示"), 625, 113);
    panel_->setObjectName(QStringLiteral("gbFingerprint"));
    auto* panel = new FingerprintPanel(screen, *this);
    connect(label_, &ClickLabel::doubleClicked, panel, &EditPanel::open);
}

void FingerprintElement::show() {
    QString text;
    try {
        if (screen_.connection().isOpen())
            text = journal::fingerprintText(journal::showFingerprint(screen_.connection()));
    } catch (const Error&) {
        // A journal that cannot be read now shows no fingerprint; the draw
        // and its own messages go on as they are.
    }
    const Settings& settings = screen_.settings;
    screen_.applyFont(label_, settings.fpFontName, settings.fpFontColor, settings.fpFontSize);
    label_->setTextSized(text);
    label_->setAccessibleName(text.isEmpty() ? QStringLiteral("日志指纹") : text);
    label_->setVisible(!text.isEmpty());
    place();
}

void FingerprintElement::place() {
    // Half an em to spare: a bold face the system makes up from a regular
    // one draws wider than its font measures, and the closing bracket would
    // be cut.
    const QFontMetrics metrics(label_->font());
    label_->resize(metrics.horizontalAdvance(label_->text()) + metrics.height() / 2,
                   metrics.height());
    const Settings& settings = screen_.settings;
    const int width = screen_.ScreenWidth;
    const int height = screen_.ScreenHeight;
    const layout::Scale& scale = screen_.layoutScale();
    const QSize size = label_->size();
    const int margin = int(std::lround(height * kCornerMargin));
    const int left =
        settings.fpLeft < 0 ? width - size.width() - margin : scale.toScreen(settings.fpLeft);
    const int top =
        settings.fpTop < 0 ? height - size.height() - margin : scale.toScreen(settings.fpTop);
    label_->move(layout::rectOnScreen(QRect(QPoint(left, top), size), {width, height}).topLeft());
    panel_->move(layout::centred(width, panel_->width()),
                 layout::centred(height, panel_->height()));
}

} // namespace tombolix
