#include "screen/WinnerPanelPages.h"

#include "widgets/ScreenWidgets.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace tombolix {

namespace {

// The label's font at `pixels`, shrunk further while a line is wider than
// the cell or the lines higher: a name is never cut, also where a font runs
// larger than planned.
void fitFont(QLabel* label, const QStringList& lines, int pixels, int width, int height) {
    QFont font = label->font();
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest <= width && metrics.height() * int(lines.size()) <= height)
            break;
    }
    font.setPixelSize(std::max(pixels, 1));
    label->setFont(font);
}
// A name whose winner did not come: struck through, its colour half
// faded, and told to a screen reader.
void showStruckOut(QLabel* label) {
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
    QPalette pal = label->palette();
    QColor color = pal.color(QPalette::WindowText);
    color.setAlpha(128);
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAccessibleDescription(QStringLiteral("缺席"));
}
} // namespace

WinnerPanelPages::WinnerPanelPages(QWidget* panel, std::function<void(QWidget*)> style)
    : QObject(panel), panel_(panel), style_(std::move(style)) {
    setPageSeconds(6);
    connect(&turn_, &QTimer::timeout, this, &WinnerPanelPages::turnOn);
}

void WinnerPanelPages::setPageSeconds(int seconds) {
    turn_.setInterval(std::clamp(seconds, kLeastPageSeconds, kMostPageSeconds) * 1000);
}

ClickLabel* WinnerPanelPages::add(const QStringList& lines, int perDraw, int preferredColumns,
                                  int screenHeight) {
    auto* label = new ClickLabel(panel_);
    label->setObjectName(QStringLiteral("Lab") + QString::number(labels_.size() + 1));
    label->setTextFormat(Qt::PlainText);
    // Centred in its cell: a lone winner (the grand prize) stands in the
    // middle of the panel.
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setText(lines.join(QLatin1Char('\n')));
    labels_.push_back(label);
    lines_.push_back(lines);
    struck_.push_back(false);
    perDraw_ = std::max({perDraw, int(labels_.size()), 1});
    preferredColumns_ = preferredColumns;
    relayout(screenHeight, int(labels_.size()) - 1);
    // The newest winner is always in view while the draw goes on.
    showPage(plan_.pageOf(int(labels_.size()) - 1));
    restartTurning();
    return label;
}

void WinnerPanelPages::clear() {
    turn_.stop();
    held_ = false;
    for (ClickLabel* label : labels_)
        delete label;
    labels_.clear();
    lines_.clear();
    struck_.clear();
    delete caption_;
    caption_ = nullptr;
    page_ = 0;
    plan_ = WinnerPanelPlan();
    Q_EMIT pagingChanged();
}

void WinnerPanelPages::relayout(int screenHeight, int from) {
    if (labels_.empty())
        return;
    int lineCount = 1;
    double widest = 4.0; // room for a usual name before a longer one comes
    for (const QStringList& lines : lines_) {
        lineCount = std::max(lineCount, int(lines.size()));
        for (const QString& line : lines)
            widest = std::max(widest, textEms(line));
    }
    QLabel styled;
    style_(&styled);
    const int fontPixels = QFontInfo(styled.font()).pixelSize();
    const WinnerPanelPlan before = plan_;
    plan_ = planWinnerPanel(panel_->width(), panel_->height(), perDraw_, lineCount, widest,
                            preferredColumns_, fontPixels, screenHeight);
    // Labels already placed stay as they are while the grid does not change,
    // so a draw of hundreds does not lay out every label for each winner.
    const bool sameGrid = before.columns == plan_.columns && before.rows == plan_.rows &&
                          before.perPage == plan_.perPage && before.cellWidth == plan_.cellWidth &&
                          before.cellHeight == plan_.cellHeight &&
                          before.glyphPixels == plan_.glyphPixels;
    for (int i = sameGrid ? from : 0; i < int(labels_.size()); ++i)
        place(i);
    if (plan_.pages > 1 && !caption_) {
        caption_ = new QLabel(panel_);
        caption_->setObjectName(QStringLiteral("LabPage"));
        caption_->setAlignment(Qt::AlignCenter);
        caption_->setAttribute(Qt::WA_TranslucentBackground);
        style_(caption_);
    }
    if (caption_) {
        // Never larger than the names it counts, also where a name's font
        // had to shrink below the plan.
        int pixels = plan_.captionPixels;
        for (const ClickLabel* label : labels_)
            pixels = std::min(pixels, label->font().pixelSize());
        QFont font = caption_->font();
        font.setPixelSize(std::max(pixels, 1));
        caption_->setFont(font);
        caption_->setGeometry(0, panel_->height() - plan_.captionHeight, panel_->width(),
                              plan_.captionHeight);
        caption_->setVisible(plan_.pages > 1);
    }
    showPage(std::min(page_, plan_.pages - 1));
}

void WinnerPanelPages::place(int index) {
    ClickLabel* label = labels_[size_t(index)];
    style_(label); // the settings' font and colour as they are now
    label->setGeometry(plan_.cellLeft(index), plan_.cellTop(index), plan_.cellWidth,
                       plan_.cellHeight);
    fitFont(label, lines_[size_t(index)], plan_.glyphPixels, plan_.cellWidth, plan_.cellHeight);
    if (struck_[size_t(index)])
        showStruckOut(label);
    if (placed_)
        placed_(label);
}

void WinnerPanelPages::strikeOut(int index) {
    if (index < 0 || index >= int(labels_.size()))
        return;
    struck_[size_t(index)] = true;
    showStruckOut(labels_[size_t(index)]);
}

bool WinnerPanelPages::struckOut(int index) const {
    return index >= 0 && index < int(struck_.size()) && struck_[size_t(index)];
}

void WinnerPanelPages::showPage(int page) {
    page_ = std::clamp(page, 0, std::max(plan_.pages - 1, 0));
    for (int i = 0; i < int(labels_.size()); ++i)
        labels_[size_t(i)]->setVisible(plan_.pageOf(i) == page_);
    if (caption_ && plan_.pages > 1) {
        caption_->setText(QStringLiteral("第 %1/%2 页").arg(page_ + 1).arg(plan_.pages));
        caption_->setAccessibleName(caption_->text());
    }
    Q_EMIT pagingChanged();
}

void WinnerPanelPages::turnOn() {
    if (plan_.pages > 1)
        showPage((page_ + 1) % plan_.pages);
}

void WinnerPanelPages::restartTurning() {
    if (plan_.pages > 1 && !held_)
        turn_.start();
    else
        turn_.stop();
}

void WinnerPanelPages::previousPage() {
    if (plan_.pages <= 1)
        return;
    showPage((page_ + plan_.pages - 1) % plan_.pages);
    restartTurning();
}

void WinnerPanelPages::nextPage() {
    if (plan_.pages <= 1)
        return;
    turnOn();
    restartTurning();
}

void WinnerPanelPages::setHeld(bool held) {
    held_ = held;
    restartTurning();
    Q_EMIT pagingChanged();
}

} // namespace tombolix
