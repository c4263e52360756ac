#pragma once

#include "store/Settings.h"

#include <QObject>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace tombolix {

class TStartFrm;

// The names of a panel's buttons 字体 (none on a panel without a font), 保存
// and 取消.
struct PanelButtonNames {
    const char* font;
    const char* save;
    const char* cancel;
};

// The three settings that keep one element's font.
struct FontKeys {
    QString Settings::*name;
    int Settings::*color;
    int Settings::*size;
};

// One edit panel of the draw screen: a group box over the screen, with a
// preview of its element across the top, its own boxes and 字体, 保存 and 取消
// at the lower right. The panels hold nothing of their own but the values in
// their controls; the settings in memory are the state.
class EditPanel : public QObject {
    Q_OBJECT
public:
    // Shows the panel loaded from the element as it stands on the screen;
    // a panel already open is loaded again.
    void open();
    // 字体: the font chooser, started from the panel's font keys. A chosen
    // font goes to the preview and to the keys in memory, not to the file.
    void chooseFont();
    // 保存: the element and the settings in memory take the panel's values,
    // the settings file is written, the panel closes. A file that cannot be
    // written leaves the panel open.
    void save();
    // 取消: closes the panel; what was already set stays set.
    void cancel();

    QGroupBox* box() const { return box_; }

protected:
    // previewHeight 0: no preview and no font button.
    EditPanel(TStartFrm& screen, QGroupBox* box, int previewHeight, const QString& previewName,
              const FontKeys& fontKeys, const PanelButtonNames& buttonNames);

    virtual void load() = 0;
    // The element on the screen and the settings in memory, before the write.
    virtual void apply() = 0;

    // A row of controls under the preview.
    QHBoxLayout* addRow();
    // A whole-number box with its label; min and max as given, the value
    // clamped into them.
    QSpinBox* addBox(QBoxLayout* row, const QString& label, const char* name, int min, int max);
    QSpinBox* addUnboundedBox(QBoxLayout* row, const QString& label, const char* name);
    QCheckBox* addCheck(QBoxLayout* row, const QString& text, const char* name);
    // Puts 字体, 保存 and 取消 at the right end of the row and gives the panel
    // its keys; the last step of building a panel.
    void finish(QHBoxLayout* row);

    // The box's number; an empty box or one holding no whole number counts as
    // its lower bound (0 for a box without bounds).
    static int boxValue(const QSpinBox* box);
    // The preview shows `text` in the element's font and colour.
    void preview(const QWidget* element, const QString& text);
    // Gives the element the preview's font and colour.
    void givePreviewLook(QWidget* element) const;
    // A label sized to its text, placed again at `top` (in the layout's
    // pixels) and centred across the screen.
    void placeCentred(QLabel* element, int top) const;
    // The element's top in the layout's pixels; `setting` where it is the one
    // the element stands at.
    int layoutTop(const QWidget* element, int setting) const;

    TStartFrm& screen_;
    QGroupBox* box_;
    QLabel* preview_ = nullptr;
    QWidget* firstFocus_ = nullptr; // takes the keys when the panel opens

private:
    FontKeys fontKeys_;
    QVBoxLayout* layout_;
    QPushButton* fontButton_ = nullptr;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
};

} // namespace tombolix
