#pragma once

#include "engine/DrawController.h"
#include "layout/ScreenFit.h"
#include "platform/Database.h"
#include "platform/Seams.h"
#include "store/Settings.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class QScreen;

namespace tombolix {

class ClickLabel;
class ClickFrame;
class StretchedBackground;
class PasswordBox;
class AbsentChooser;
class HallNotice;
class MusicNotices;
class ScreenPictures;
class WinnerPanelPages;

// What the draw screen plays sounds on and how it waits; the program gives
// the real ones, a test its own.
struct StartFrmServices {
    MediaPlayer* sounds = nullptr; // WindowsMediaPlayer1: the sounds of the draw
    MediaPlayer* music = nullptr;  // WindowsMediaPlayer2: the background music
    EventPump* events = nullptr;
    RandomSource* random = nullptr;
    // The program's start: the employee list is read by readEmployees()
    // once the first screen shows, not while the window is made.
    bool employeesAfterShowing = false;
};

// The draw screen: one borderless full-screen window. It shows the draw of
// its controller and holds the draw's keys; the operator's console shows the
// same draw and shares the keys.
class TStartFrm : public QWidget {
    Q_OBJECT
public:
    // Services left empty are the program's real ones.
    explicit TStartFrm(StartFrmServices services = {}, QWidget* parent = nullptr);
    ~TStartFrm() override;

    // Shows the window over the whole of its screen (see chosenScreen), also
    // where no window manager runs: the geometry is the screen's, not only
    // the full-screen state.
    void showOnScreen();
    // After the first screen at the program's start: the employee list read
    // on a worker while the window turns, what is missing to draw said, and
    // the pool built. Nothing when the list was read already.
    void readEmployees();

    void RefreshScreen();
    void ActCloseExecute();
    void ActStartExecute();
    // The operator's commands, each in the unit of what it opens.
    void ActSetItemExecute();     // F8, ItemCommands.cpp
    void ActSetCurrItemExecute(); // F9, ItemCommands.cpp
    void ActSetupExecute();       // F10, SetupCommands.cpp
    void ActListExecute();        // F11, ListCommands.cpp
    void ActSetBlankExecute();    // F2, BlankCommands.cpp
    void ActAbsentExecute();      // Delete: a winner absent, AbsentChooser.h
    void ActBlankOnExecute();     // Ctrl+X, BlankCommands.cpp
    void ActBlankOFFExecute();    // Ctrl+Z, BlankCommands.cpp
    void ActEditPWSExecute();     // BlankCommands.cpp
    // F12: the draw screen moves to the next screen at once, for this run
    // (StartFrmScreens.cpp).
    void ActNextScreenExecute();
    // The presenter remote's keys: a start or stop as Enter gives, unless an
    // edit panel or the password box has the keys (StartFrmScreens.cpp).
    void ActRemoteExecute();
    // The winner panel's double-click, also reached from every winner label;
    // it tells winnerPanelDoubleClicked.
    void RzPanel1DblClick();
    // The journal's fingerprint now on its element, noted in the
    // fingerprints file; at every refresh and after every draw.
    void showFingerprint();
    // Places the element by the settings in memory, kept on the screen.
    void placeFingerprint();

    // The settings record of the running program, read by every refresh.
    Settings settings;
    DrawController& draw() { return *controller_; }
    DrawEngine& engine() { return controller_->engine(); }
    Connection& connection() { return ADOConnection1; }
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    // How the layout of the settings, made on a screen of LayoutWidth by
    // LayoutHeight, is scaled to the screen the draw screen stands on.
    const layout::Scale& layoutScale() const { return scale_; }
    // The size in points an element gets for a font size of the layout.
    double screenPoints(double layoutPoints) const;

    // Screen elements, named as the operator's manual names them.
    StretchedBackground* RzBackground1;
    ClickLabel* Titles;
    ClickLabel* EmpName;
    ClickLabel* descs;
    ClickLabel* number1;
    ClickFrame* RzPanel1;
    ClickFrame* rpbuttom;
    std::array<ClickLabel*, 6> buttonPictures; // Image2 .. Image7
    QGroupBox* gbTiltl;
    QGroupBox* gbEmp;
    QGroupBox* gbNo;
    QGroupBox* gbArad;
    QGroupBox* gbButton;
    QGroupBox* gbShow;
    QGroupBox* gbPSW;
    PasswordBox* passwordBox; // gbPSW's contents
    AbsentChooser* absentChooser;
    // The journal's fingerprint in a corner and its edit panel
    // (FingerprintElement.cpp).
    ClickLabel* lblFingerprint;
    QGroupBox* gbFingerprint;
    // The winner's photo and the prize picture, with their edit panels.
    ScreenPictures* pictures;
    QGroupBox* gbPhoto;
    QGroupBox* gbPrize;
    WinnerPanelPages& winnerPages() { return *winnerPages_; }
    // The background music's player, for where it stands.
    const MediaPlayer& music() const { return *services_.music; }

    QAction* ActClose;
    QAction* ActStart;
    QAction* ActSetItem;
    QAction* ActSetCurrItem;
    QAction* ActSetup;
    QAction* ActList;
    QAction* ActSetBlank;
    QAction* ActBlankOn;
    QAction* ActBlankOFF;
    QAction* ActEditPWS;
    QAction* ActNextScreen;
    QAction* ActRemote;
    QAction* ActAbsent;
    // The winner panel's pages, from the console: back, hold or go on, and
    // on (WinnerPanelPages). Usable while the panel has pages.
    QAction* ActPagePrev;
    QAction* ActPageHold;
    QAction* ActPageNext;

    // What the draw shows, from the controller's signals.
    void setRollingNumber(const QString& text);
    void setRollingName(const QString& text);
    void setStatusLine(const QString& text);
    void setDrawCommandsEnabled(bool enabled);
    void clearWinnerPanel();
    void addWinnerLabel(const QString& number, const QString& name, int perDraw, int winnerIndex,
                        const QString& department);
    void showNow();
    void winnerFixed(const QString& number, const QString& company, const QString& name);

    // A box of the draw screen that the operator types in (the password
    // box): over the console when there is one, so the hall never sees it,
    // else centred on the draw screen (BlankCommands.cpp).
    void bringToOperator(QWidget* box);
    // The panel's winner at `panelIndex` was marked absent.
    void winnerAbsent(int panelIndex);

Q_SIGNALS:
    void winnerPanelDoubleClicked();
    // The draw screen went to another screen, or its screen changed.
    void screenFollowed();
    // The program's window has closed: the program ends.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A close request from the window system during a draw ends the draw as
    // the close command does, and closes the window once it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void takeWitnessSwitch(bool on); // SetupCommands.cpp
    void FormResize();
    void buildComponents();
    void buildCommands();
    void buildFingerprint();
    void followPaging();
    void followDraw();
    QAction* addCommand(const QString& caption, const QList<QKeySequence>& keys,
                        void (TStartFrm::*handler)());
    QGroupBox* addHiddenPanel(const QString& caption, int width, int height);
    void centreHorizontally(QWidget* widget);
    // Applies a font setting (name, colour, size) to a bold element.
    void applyFont(QWidget* widget, const QString& name, int color, int size);
    // The fonts of the lettered elements and winner labels, scaled from the
    // settings' sizes (StartFrmScreens.cpp).
    void applyLayoutFonts();
    // A start while the event file is not open: says so and why, and opens
    // it again if the operator asks (StartFrmRefresh.cpp).
    void offerToOpenEventFile();
    // The background picture of the settings; one that is missing, also as
    // the program's own, or unreadable is told and the screen's plain colour
    // shows, so the event opens all the same (StartFrmRefresh.cpp).
    QImage backgroundPicture(const QString& chosen);
    // After a right password: the white and black lists dialog (BlankCommands.cpp).
    void openBlankLists();
    // The screen the draw screen belongs on: the one F12 last chose, else the
    // one the settings name, else the projector (StartFrmScreens.cpp).
    QScreen* chosenScreen() const;
    void moveToScreen(QScreen* target);
    // A screen plugged in, removed or resized: the draw screen goes to its
    // screen and is laid out anew, also while a draw runs.
    void watchScreens();
    void watchScreen(QScreen* screen);
    void followScreens();
    // The scale for the screen in ScreenWidth and ScreenHeight.
    void takeScale();
    // Places every element by the settings in memory, scaled and kept on the
    // screen; texts and fonts stay as they are.
    void placeElements();

    std::unique_ptr<MediaPlayer> ownSounds_, ownMusic_;
    std::unique_ptr<EventPump> ownEvents_;
    std::unique_ptr<RandomSource> ownRandom_;
    StartFrmServices services_;
    Connection ADOConnection1;
    // After the connection its views read from, so it goes first.
    std::unique_ptr<DrawController> controller_;
    WinnerPanelPages* winnerPages_; // the labels in RzPanel1
    HallNotice* hallNotice_;        // the draw's notices while the console has their box
    MusicNotices* musicNotices_;    // the background music that does not play
    layout::Scale scale_;
    QSize firstScreenSize_; // the layout's size for a file that records none
    QString movedTo_;       // the screen F12 chose
    QTimer screensChanged_;
    QString settingsNoticeTold_; // what the last refresh told of the settings file
    QString pictureNoticeTold_;  // what the last refresh told of the background picture
    QString openFailure_;        // why the event file could not be opened

    // The first refresh left the employee list to readEmployees().
    bool employeesPending_ = false;
};

} // namespace tombolix
