// The six edit panels of the draw screen: what each loads when it opens and
// what its 保存 gives the screen and the settings.
#include "screen/EditPanels.h"

#include "layout/ScreenLayout.h"
#include "screen/EditPanel.h"
#include "screen/StartFrm.h"
#include "screen/WinnerPanelPages.h"
#include "widgets/ScreenWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tombolix {

namespace {

// The title panel's content box edits the title's text, and the preview follows each edit.
class TitlePanel : public EditPanel {
public:
    explicit TitlePanel(TStartFrm& s)
        : EditPanel(s, s.gbTiltl, 43, QStringLiteral("Label3"),
                    {&Settings::titleFontName, &Settings::titleFontColor, &Settings::titleFontSize},
                    {"BitBtn3", "BitBtn1", "BitBtn2"}) {
        QHBoxLayout* contentRow = addRow();
        auto* caption = new QLabel(QStringLiteral("内容："), box_);
        edtTiltle_ = new QLineEdit(box_);
        edtTiltle_->setObjectName(QStringLiteral("edtTiltle"));
        edtTiltle_->setAccessibleName(QStringLiteral("内容"));
        caption->setBuddy(edtTiltle_);
        contentRow->addWidget(caption);
        contentRow->addWidget(edtTiltle_);
        // The preview's text mirrors the line edit as it is typed; apply reads the text back from
        // the preview.
        connect(edtTiltle_, &QLineEdit::textChanged, preview_, &QLabel::setText);
        QHBoxLayout* row = addRow();
        SpinEdit1_ = addUnboundedBox(row, QStringLiteral("高度："), "SpinEdit1");
        finish(row);
        // This overrides the height box that addBox made first, so the content box takes the keys
        // on open.
        firstFocus_ = edtTiltle_;
    }

private:
    void load() override {
        ClickLabel* title = screen_.Titles;
        // The height box shows the title's top in layout pixels, taken from where the title now
        // stands.
        SpinEdit1_->setValue(layoutTop(title, screen_.settings.titleTop));
        preview(title, title->text());
        edtTiltle_->setText(title->text());
    }

    void apply() override {
        ClickLabel* title = screen_.Titles;
        const int top = boxValue(SpinEdit1_);
        givePreviewLook(title);
        // The look is given before the text is set, so the size fitted to the text matches the new
        // font.
        title->setTextSized(preview_->text());
        // Centred across the whole screen from its left edge.
        title->setGeometry(0, screen_.layoutScale().toScreen(top), screen_.ScreenWidth,
                           title->height());
        screen_.settings.titleTop = top;
        // The settings keep the text as well as the position, so the title survives a restart.
        screen_.settings.ATltle = preview_->text();
    }

    QLineEdit* edtTiltle_;
    QSpinBox* SpinEdit1_;
};

// The rolling name panel sets the rolling name's height and font, and whether company and
// department are shown.
class RollingNamePanel : public EditPanel {
public:
    explicit RollingNamePanel(TStartFrm& s)
        : EditPanel(s, s.gbEmp, 43, QStringLiteral("addesc"),
                    {&Settings::AdFontName1, &Settings::AdFontColor1, &Settings::AdFontSize1},
                    {"BitBtn6", "BitBtn4", "BitBtn5"}) {
        QHBoxLayout* row = addRow();
        SpinEdit2_ = addUnboundedBox(row, QStringLiteral("高度："), "SpinEdit2");
        cbComp_ = addCheck(row, QStringLiteral("显示公司"), "cbComp");
        cbDept_ = addCheck(row, QStringLiteral("显示部门"), "cbDept");
        finish(row);
    }

private:
    void load() override {
        SpinEdit2_->setValue(layoutTop(screen_.EmpName, screen_.settings.gdTop));
        preview(screen_.EmpName, screen_.EmpName->text());
        cbDept_->setChecked(screen_.settings.gdShowDept);
        cbComp_->setChecked(screen_.settings.gdShowCom);
    }

    // The name keeps its current text; the two check boxes go only into the settings.
    void apply() override {
        const int top = boxValue(SpinEdit2_);
        givePreviewLook(screen_.EmpName);
        placeCentred(screen_.EmpName, top);
        screen_.settings.gdTop = top;
        screen_.settings.gdShowCom = cbComp_->isChecked();
        screen_.settings.gdShowDept = cbDept_->isChecked();
    }

    QSpinBox* SpinEdit2_;
    QCheckBox* cbComp_;
    QCheckBox* cbDept_;
};

// The rolling number panel has a taller preview and a digit count, where 0 means automatic.
class RollingNumberPanel : public EditPanel {
public:
    explicit RollingNumberPanel(TStartFrm& s)
        : EditPanel(s, s.gbNo, 103, QStringLiteral("Label6"),
                    {&Settings::gdFontName, &Settings::gdFontColor, &Settings::gdFontSize},
                    {"BitBtn9", "BitBtn7", "BitBtn8"}) {
        QHBoxLayout* row = addRow();
        SpinEdit3_ = addUnboundedBox(row, QStringLiteral("高度："), "SpinEdit3");
        // The digit count runs from 0 to 20.
        SpinEdit4_ = addBox(row, QStringLiteral("位数："), "SpinEdit4", 0, 20);
        SpinEdit4_->setToolTip(QStringLiteral("显示滚动号码的位数：0表示自动，如：6位工号输入：6，"
                                              "18位身份证号输入：18"));
        // The box tells a new value, set or typed; its editor tells every
        // keystroke, also of a number outside the bounds (25 on the way to 20).
        const auto showDigits = [this] {
            // Each change shows layout::idleNumber for the count in the box, read through boxValue
            // within the box's 0..20 bounds.
            preview_->setText(layout::idleNumber(boxValue(SpinEdit4_)));
        };
        connect(SpinEdit4_, &QSpinBox::textChanged, this, showDigits);
        // This is the spin box's own line editor; textEdited reports only the user's keystrokes.
        connect(SpinEdit4_->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, showDigits);
        finish(row);
    }

private:
    void load() override {
        SpinEdit3_->setValue(layoutTop(screen_.number1, screen_.settings.NumberTop));
        SpinEdit4_->setValue(screen_.settings.gdNumer);
        preview(screen_.number1, screen_.number1->text());
    }

    void apply() override {
        const int top = boxValue(SpinEdit3_);
        givePreviewLook(screen_.number1);
        // The number takes the preview's text. If the digit count was not touched, that text is
        // the number as it was when the panel opened.
        screen_.number1->setText(preview_->text());
        placeCentred(screen_.number1, top);
        screen_.settings.NumberTop = top;
        screen_.settings.gdNumer = boxValue(SpinEdit4_);
    }

    QSpinBox* SpinEdit3_;
    QSpinBox* SpinEdit4_;
};

// The status line panel has only a height box and the font.
class StatusLinePanel : public EditPanel {
public:
    explicit StatusLinePanel(TStartFrm& s)
        : EditPanel(s, s.gbArad, 43, QStringLiteral("Label9"),
                    {&Settings::AdFontName, &Settings::AdFontColor, &Settings::AdFontSize},
                    {"BitBtn12", "BitBtn10", "BitBtn11"}) {
        QHBoxLayout* row = addRow();
        SpinEdit5_ = addUnboundedBox(row, QStringLiteral("高度："), "SpinEdit5");
        finish(row);
    }

private:
    void load() override {
        SpinEdit5_->setValue(layoutTop(screen_.descs, screen_.settings.adTop));
        preview(screen_.descs, screen_.descs->text());
    }

    void apply() override {
        const int top = boxValue(SpinEdit5_);
        givePreviewLook(screen_.descs);
        placeCentred(screen_.descs, top);
        screen_.settings.adTop = top;
    }

    QSpinBox* SpinEdit5_;
};

class ButtonBarPanel : public EditPanel {
public:
    explicit ButtonBarPanel(TStartFrm& s)
        : EditPanel(s, s.gbButton, 0, QString(), {}, {nullptr, "BitBtn13", "BitBtn14"}) {
        QHBoxLayout* row = addRow();
        SpinEdit6_ = addUnboundedBox(row, QStringLiteral("高度："), "SpinEdit6");
        finish(row);
    }

private:
    void load() override {
        SpinEdit6_->setValue(layoutTop(screen_.rpbuttom, screen_.settings.buttonTop));
    }

    // Placed exactly where asked, even off the screen; the next refresh
    // brings a bar below the screen back.
    void apply() override {
        const int top = boxValue(SpinEdit6_);
        // Only the top moves; the bar keeps its x.
        screen_.rpbuttom->move(screen_.rpbuttom->x(), screen_.layoutScale().toScreen(top));
        screen_.settings.buttonTop = top;
    }

    QSpinBox* SpinEdit6_;
};

// The winner panel panel edits the panel's rectangle, names per row, which fields are shown and
// the page-turn seconds.
class WinnerPanelPanel : public EditPanel {
public:
    explicit WinnerPanelPanel(TStartFrm& s)
        : EditPanel(s, s.gbShow, 71, QStringLiteral("Label13"),
                    {&Settings::AdFontName2, &Settings::AdFontColor2, &Settings::AdFontSize2},
                    {"BitBtn19", "BitBtn17", "BitBtn18"}) {
        QHBoxLayout* boxes = addRow();
        SpinEditX_ = addUnboundedBox(boxes, QStringLiteral("X："), "SpinEditX");
        SpinEditY_ = addUnboundedBox(boxes, QStringLiteral("Y："), "SpinEditY");
        SpinEditW_ = addUnboundedBox(boxes, QStringLiteral("宽："), "SpinEditW");
        SpinEditH_ = addUnboundedBox(boxes, QStringLiteral("高："), "SpinEditH");
        SpinEditPage_ =
            addBox(boxes, QStringLiteral("翻页秒数："), "SpinEditPage",
                   WinnerPanelPages::kLeastPageSeconds, WinnerPanelPages::kMostPageSeconds);
        boxes->addStretch();
        QHBoxLayout* row = addRow();
        SpinEditR_ = addBox(row, QStringLiteral("每行显示："), "SpinEditR", 1, 5);
        cbEmpNo_ = addCheck(row, QStringLiteral("显示工号"), "cbEmpNo");
        cbDept2_ = addCheck(row, QStringLiteral("显示部门"), "cbDept2");
        cbPhotos_ = addCheck(row, QStringLiteral("显示照片"), "cbPhotos");
        finish(row);
    }

private:
    void load() override {
        // Each side goes through toLayout with its own stored setting, so a panel standing where
        // the settings put it shows the stored numbers.
        const QRect r = screen_.RzPanel1->geometry();
        const layout::Scale& scale = screen_.layoutScale();
        const Settings& s = screen_.settings;
        SpinEditX_->setValue(scale.toLayout(r.x(), s.ShowX));
        SpinEditY_->setValue(scale.toLayout(r.y(), s.ShowY));
        SpinEditW_->setValue(scale.toLayout(r.width(), s.ShowW));
        SpinEditH_->setValue(scale.toLayout(r.height(), s.ShowH));
        SpinEditR_->setValue(screen_.settings.ShowR);
        // The preview starts from the rolling name's look with a sample text. apply gives no
        // element the preview's look, so a font chosen here reaches only the AdFont…2 settings.
        preview(screen_.EmpName, QStringLiteral("中奖人"));
        cbEmpNo_->setChecked(screen_.settings.ShowNO);
        cbDept2_->setChecked(screen_.settings.ShowDept);
        cbPhotos_->setChecked(screen_.settings.ShowPhotos);
        SpinEditPage_->setValue(screen_.settings.PageSeconds);
    }

    // The labels already in the panel keep their places, texts and fonts;
    // the next draw lays out its own by the new values.
    void apply() override {
        Settings& s = screen_.settings;
        s.ShowX = boxValue(SpinEditX_);
        s.ShowY = boxValue(SpinEditY_);
        s.ShowW = boxValue(SpinEditW_);
        s.ShowH = boxValue(SpinEditH_);
        // As a load keeps it, never smaller than names can be shown in and
        // double-clicked, whatever was typed or emptied.
        QRect panel = screen_.layoutScale().toScreen(QRect(s.ShowX, s.ShowY, s.ShowW, s.ShowH));
        // Only the screen rectangle grows; the settings keep the typed values. For example, a
        // width typed as 0 stays 0 in ShowW while the panel shows kSmallestSide wide.
        panel.setSize(panel.size().expandedTo(QSize(layout::kSmallestSide, layout::kSmallestSide)));
        screen_.RzPanel1->setGeometry(panel);
        s.ShowR = boxValue(SpinEditR_);
        s.ShowNO = cbEmpNo_->isChecked();
        s.ShowDept = cbDept2_->isChecked();
        s.ShowPhotos = cbPhotos_->isChecked();
        s.PageSeconds = boxValue(SpinEditPage_);
        // The pager takes the new seconds at once rather than at the next draw.
        screen_.winnerPages().setPageSeconds(s.PageSeconds);
    }

    QSpinBox* SpinEditX_;
    QSpinBox* SpinEditY_;
    QSpinBox* SpinEditW_;
    QSpinBox* SpinEditH_;
    QSpinBox* SpinEditR_;
    QCheckBox* cbEmpNo_;
    QCheckBox* cbDept2_;
    QCheckBox* cbPhotos_;
    QSpinBox* SpinEditPage_;
};

} // namespace

// Each panel's QObject parent is its group box, so it lives as long as the box. Double-clicking an
// element opens its panel, and the winner panel's panel opens through the screen's own signal.
void installEditPanels(TStartFrm& screen) {
    auto* title = new TitlePanel(screen);
    auto* name = new RollingNamePanel(screen);
    auto* number = new RollingNumberPanel(screen);
    auto* status = new StatusLinePanel(screen);
    auto* buttons = new ButtonBarPanel(screen);
    auto* winners = new WinnerPanelPanel(screen);
    QObject::connect(screen.Titles, &ClickLabel::doubleClicked, title, &EditPanel::open);
    QObject::connect(screen.EmpName, &ClickLabel::doubleClicked, name, &EditPanel::open);
    QObject::connect(screen.number1, &ClickLabel::doubleClicked, number, &EditPanel::open);
    QObject::connect(screen.descs, &ClickLabel::doubleClicked, status, &EditPanel::open);
    QObject::connect(screen.rpbuttom, &ClickFrame::doubleClicked, buttons, &EditPanel::open);
    QObject::connect(&screen, &TStartFrm::winnerPanelDoubleClicked, winners, &EditPanel::open);
}

} // namespace tombolix
