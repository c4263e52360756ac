/*
 * A base for the draw screen's edit panels, each a column in its group box. The constructor lays
 * out the optional preview and 字体, then a stretch, and makes 保存 and 取消. Subclasses add rows with
 * addRow, addBox and addCheck, and must call finish last so the buttons join the final row. open
 * shows the box, runs the subclass's load, then focuses the first control. save runs apply, places
 * the pictures again, writes the settings and hides the box. chooseFont reads and writes the
 * screen's shared settings through the member pointers in fontKeys_.
 */
#include "screen/EditPanel.h"

#include "layout/ScreenLayout.h"
#include "platform/Choosers.h"
#include "platform/ErrorGuard.h"
#include "screen/PanelKeys.h"
#include "screen/ScreenPictures.h"
#include "screen/StartFrm.h"
#include "widgets/Colors.h"
#include "widgets/WholeNumberBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace tombolix {

namespace {
// Accessible names are the labels without their colon.
QString nameOf(QString label) {
    // For example "高度：" becomes "高度"; any other text passes through unchanged.
    label.remove(QChar(0xFF1A));
    return label;
}

QPushButton* makeButton(QGroupBox* box, const QString& text, const char* name) {
    auto* button = new QPushButton(text, box);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    // All panel buttons share this fixed size, so the last row lines up the same on every panel.
    button->setFixedSize(68, 28);
    button->setAutoDefault(false);
    return button;
}
} // namespace

EditPanel::EditPanel(TStartFrm& screen, QGroupBox* box, int previewHeight,
                     const QString& previewName, const FontKeys& fontKeys,
                     const PanelButtonNames& buttonNames)
    : QObject(box), screen_(screen), box_(box), fontKeys_(fontKeys) {
    layout_ = new QVBoxLayout(box);
    layout_->setSizeConstraint(QLayout::SetNoConstraint); // the panel keeps its size
    layout_->setContentsMargins(0, 2, 0, 8);
    layout_->setSpacing(6);
    // With previewHeight 0, preview_ and fontButton_ stay null; chooseFont, preview and
    // givePreviewLook use preview_, so only panels built with a preview may call them.
    if (previewHeight > 0) {
        preview_ = new QLabel(box);
        preview_->setObjectName(previewName);
        preview_->setAccessibleName(QStringLiteral("预览"));
        preview_->setAlignment(Qt::AlignCenter);
        preview_->setTextFormat(Qt::PlainText);
        // A long text is cut at the panel's edges instead of widening it.
        preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        preview_->setFixedHeight(previewHeight);
        layout_->addWidget(preview_);
        fontButton_ = makeButton(box, QStringLiteral("字体"), buttonNames.font);
        connect(fontButton_, &QPushButton::clicked, this, &EditPanel::chooseFont);
    }
    // Rows from addRow are added after this stretch, so the preview stays at the top and the
    // controls gather at the bottom.
    layout_->addStretch();
    saveButton_ = makeButton(box, QStringLiteral("保存"), buttonNames.save);
    // The buttons are made here but only enter the layout in finish, at the end of whichever row
    // the subclass passes.
    cancelButton_ = makeButton(box, QStringLiteral("取消"), buttonNames.cancel);
    connect(saveButton_, &QPushButton::clicked, this, &EditPanel::save);
    connect(cancelButton_, &QPushButton::clicked, this, &EditPanel::cancel);
}

QHBoxLayout* EditPanel::addRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    layout_->addLayout(row);
    return row;
}

QSpinBox* EditPanel::addBox(QBoxLayout* row, const QString& label, const char* name, int min,
                            int max) {
    auto* caption = new QLabel(label, box_);
    auto* spin = new WholeNumberBox(box_);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(nameOf(label));
    spin->setRange(min, max);
    // The difference is taken in 64 bits because an unbounded box spans more than int can hold.
    // For example, 0..20 gives 56 px, and int's full range gives 84 px.
    spin->setFixedWidth(qint64(max) - min > 1000 ? 84 : 56);
    caption->setBuddy(spin);
    row->addWidget(caption);
    row->addWidget(spin);
    row->addSpacing(8);
    // The first box added takes the keys on open unless the subclass sets firstFocus_ itself, as
    // the title panel does.
    if (!firstFocus_)
        firstFocus_ = spin;
    return spin;
}

QSpinBox* EditPanel::addUnboundedBox(QBoxLayout* row, const QString& label, const char* name) {
    return addBox(row, label, name, std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::max());
}

QCheckBox* EditPanel::addCheck(QBoxLayout* row, const QString& text, const char* name) {
    auto* check = new QCheckBox(text, box_);
    check->setObjectName(QString::fromLatin1(name));
    check->setAccessibleName(text);
    row->addWidget(check);
    return check;
}

void EditPanel::finish(QHBoxLayout* row) {
    row->addStretch();
    if (fontButton_)
        row->addWidget(fontButton_);
    row->addWidget(saveButton_);
    row->addWidget(cancelButton_);
    installPanelKeys(box_, saveButton_, cancelButton_);
}

int EditPanel::boxValue(const QSpinBox* box) {
    // The value comes from the displayed text and the box's own bounds, not from value().
    return WholeNumberBox::numberIn(box->cleanText(), box->minimum(), box->maximum());
}

void EditPanel::open() {
    box_->show();
    // load runs on every open, so a panel opened again shows the element as it stands now.
    load();
    if (firstFocus_) {
        firstFocus_->setFocus(Qt::OtherFocusReason);
        // Selecting the whole content lets the first keystroke replace it; firstFocus_ may be a
        // line edit or a spin box.
        if (auto* edit = qobject_cast<QLineEdit*>(firstFocus_))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QSpinBox*>(firstFocus_))
            spin->selectAll();
    }
}

void EditPanel::chooseFont() {
    runGuarded([this] {
        Settings& s = screen_.settings;
        const auto chosen =
            Choosers::chooseFont({s.*fontKeys_.name, s.*fontKeys_.size, s.*fontKeys_.color});
        // When no font is returned, the preview and the settings stay as they were.
        if (!chosen)
            return;
        // Only name, size and colour are chosen: the preview keeps its style.
        QFont font = preview_->font();
        font.setFamily(chosen->name);
        // The preview gets the screen's point size for the chosen size, while the setting below
        // keeps the chosen size itself.
        font.setPointSizeF(screen_.screenPoints(chosen->size));
        preview_->setFont(font);
        QPalette pal = preview_->palette();
        pal.setColor(QPalette::WindowText, colorFromSetting(chosen->color));
        preview_->setPalette(pal);
        s.*fontKeys_.name = chosen->name;
        s.*fontKeys_.size = chosen->size;
        s.*fontKeys_.color = chosen->color;
    });
}

void EditPanel::save() {
    runGuarded([this] {
        // apply works first, so place sees the element's new position. hide is the last step, so
        // anything that throws before it leaves the panel open.
        apply();
        // An element moved or grown may now stand where a picture was: the
        // pictures keep clear of the panel's names and the status line.
        screen_.pictures->place();
        WriteSettings(screen_.settings);
        box_->hide();
    });
}

void EditPanel::cancel() {
    box_->hide();
}

void EditPanel::preview(const QWidget* element, const QString& text) {
    // Starting the preview from the element means a 保存 without 字体 gives the element back its own
    // font and colour.
    preview_->setFont(element->font());
    QPalette pal = preview_->palette();
    pal.setColor(QPalette::WindowText, element->palette().color(QPalette::WindowText));
    preview_->setPalette(pal);
    preview_->setText(text);
}

void EditPanel::givePreviewLook(QWidget* element) const {
    element->setFont(preview_->font());
    QPalette pal = element->palette();
    pal.setColor(QPalette::WindowText, preview_->palette().color(QPalette::WindowText));
    element->setPalette(pal);
}

void EditPanel::placeCentred(QLabel* element, int top) const {
    // adjustSize comes first so the width used for centring fits the new text and font.
    element->adjustSize();
    element->move(layout::centred(screen_.ScreenWidth, element->width()),
                  screen_.layoutScale().toScreen(top));
}

int EditPanel::layoutTop(const QWidget* element, int setting) const {
    return screen_.layoutScale().toLayout(element->y(), setting);
}

} // namespace tombolix
