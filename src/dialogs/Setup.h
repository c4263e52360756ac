#pragma once

#include "admin/EmployeeImport.h"
#include "admin/SystemSetup.h"

#include <QDialog>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tombolix {

class Connection;
class DataGrid;
class EventPump;
class MediaPlayer;
struct Settings;

// The system settings dialog: background music and picture, the rolling
// length, the employee list and the prize items, initialise, the music switch
// and the way to the change-password box. It works on the draw screen's
// connection and settings in memory; the caller takes the music path and the
// rolling length back on OK.
class TSetupFrm : public QDialog, private ImportView {
    Q_OBJECT
public:
    // `events` lets the window's events run during an import; the clock
    // times those turns (the program's own steady clock when null).
    TSetupFrm(Connection& connection, Settings& settings, MediaPlayer& music, EventPump& events,
              QWidget* parent = nullptr, ImportClock* clock = nullptr);
    ~TSetupFrm() override;

    // The operator chose 修改密码: the caller opens the draw screen's
    // change-password box once the dialog has gone.
    bool editPasswordRequested() const { return editPassword_; }
    // Whether the dialog wrote anything to the Draw database.
    bool changedDatabase() { return setup_.changedDatabase(); }
    SystemSetup& setup() { return setup_; }
    // An import is under way and no stop has been asked for.
    bool ImportRunning() const { return import_.running(); }
    bool ImportStopRequested() const { return import_.stopRequested(); }

    // Ends the dialog; a row still being edited in a grid is stored first,
    // and a refused row keeps the dialog open. While an import runs, ending
    // waits until the import has finished.
    void done(int result) override;

    QLabel* Label2;
    QLineEdit* RzButtonEdit2;
    QToolButton* RzButtonEdit2Button;
    QLabel* Label5;
    QLineEdit* RzButtonEdit1;
    QToolButton* RzButtonEdit1Button;
    QLabel* Label7;
    QPushButton* Button2;
    QPushButton* Button3;
    DataGrid* dxDBGrid1;
    QLabel* Label10;
    QPushButton* Button1;
    QPushButton* Button4;
    QLabel* Label4;
    QSpinBox* RzSpinEdit1;
    DataGrid* dxDBGrid2;
    QPushButton* RangeButton; // 可抽范围…: who may win the item the grid stands on
    QLabel* RevealLabel;
    QSpinBox* RevealSeconds; // 揭晓秒数: the reveal of an item marked 压轴, taken back on OK
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QLabel* ShareLabel;
    QPushButton* Button5;
    QPushButton* BitBtn3;
    QPushButton* BitBtnPhotos; // 照片设置: the photo folder and the photo count
    QCheckBox* BatchAtOnce;    // 大批量时一次显示全部, taken back on OK
    QCheckBox* WitnessKey;     // 使用见证口令, taken back on OK
    QCheckBox* MaskNames;      // 隐私保护, taken back on OK
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QFrame* Shape1;
    QGroupBox* gbPSW;
    QLabel* Label11;
    QLineEdit* Edit1;
    QPushButton* BitBtn15;
    QPushButton* BitBtn16;

    QAction* ActClear;
    QAction* ActImport;
    QAction* ActIni;
    QAction* ActDel;
    QAction* ActEditPWS;

    // Handlers, each also reached by its control.
    void FormShow();
    void RzButtonEdit2ButtonClick();
    void RzButtonEdit1ButtonClick();
    void Button5Click();
    void ActClearExecute();
    void ActImportExecute();
    void ActDelExecute();
    void ActIniExecute();
    void BitBtn15Click();
    void BitBtn16Click();
    void ActEditPWSExecute();
    void BitBtn2Click();
    void RangeButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildGrids();
    void buildPasswordBox();
    void buildActions();
    QAction* addAction(const QString& caption, const QString& hint, void (TSetupFrm::*handler)());
    void showMusicSwitch();
    void showSwitchState();
    void showItemColumnsWhole();

    // ImportView
    void setProgressText(const QString& text) override;
    void setProgressValue(int value) override;
    void setShareText(const QString& text) override;
    void setOkEnabled(bool enabled) override;
    void reloadEmployees(int rowsAdded) override;

    Settings& settings_;
    MediaPlayer& music_;
    EventPump& events_;
    SystemSetup setup_;
    std::unique_ptr<ImportClock> ownClock_;
    EmployeeImport import_;
    bool editPassword_ = false;
    // From the start of an import to its end, also after a stop request.
    bool importing_ = false;
    bool closeAfterImport_ = false;
    int closeResult_ = Rejected;
};

} // namespace tombolix
