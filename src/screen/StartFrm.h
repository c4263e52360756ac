#pragma once

#include "engine/DrawController.h"
#include "layout/ScreenFit.h"
#include "platform/Seams.h"
#include "screen/ScreenCommands.h"
#include "store/Settings.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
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
class FingerprintElement;
class HallNotice;
class MusicNotices;
class ScreenChoice;
class ScreenPictures;
class WinnerPanelPages;

// What the draw screen plays on and how it waits; the program gives the real
// ones, a test its own.
struct StartFrmServices {
    MediaPlayer* sounds = nullptr; // WindowsMediaPlayer1: the sounds of the draw
    MediaPlayer* music = nullptr;  // WindowsMediaPlayer2: the background music
    EventPump* events = nullptr;
    // The program's start: the employee list is read by readEmployees()
    // once the first screen shows, not while the window is made.
    bool employeesAfterShowing = false;
};

// The draw screen: one borderless full-screen window. It shows the draw of
// its controller, holds the draw's keys and opens the dialogs that prepare
// the event; the operator's console shows the same draw and shares the keys.
//
// Its methods stand in the files named above each group below; the parts
// with a class of their own: ScreenCommands (the dialogs' commands),
// ScreenChoice (which screen), FingerprintElement, ScreenPictures,
// WinnerPanelPages, AbsentChooser, PasswordBox and the edit panels
// (EditPanels.h).
class TStartFrm : public QWidget {
    Q_OBJECT
public:
    // ---- StartFrm.cpp: the screen built, its elements and commands ----

    TStartFrm(DrawController& draw, StartFrmServices services, QWidget* parent = nullptr);
    ~TStartFrm() override;

    // Shows the window over the whole of its screen (see ScreenChoice), also
    // where no window manager runs: the geometry is the screen's, not only
    // the full-screen state.
    void showOnScreen();
    // Applies a font setting (name, colour, size) to a bold element.
    void applyFont(QWidget* widget, const QString& name, int color, int size);
    // An edit panel over the screen, hidden until its element opens it.
    QGroupBox* addHiddenPanel(const QString& caption, int width, int height);
    // After the first screen at the program's start: the employee list read
    // on a worker while the window turns, what is missing to draw said, and
    // the pool built. Nothing when the list was read already.
    void readEmployees();

    // ---- StartFrmDraw.cpp: the draw's keys, and what the screen shows of
    // the draw from the controller's signals ----

    void ActCloseExecute();  // Esc, the exit picture
    void ActStartExecute();  // Enter, Space, the start picture
    void ActAbsentExecute(); // Delete: a winner absent, AbsentChooser.h
    // The presenter remote's keys: a start or stop as Enter gives, unless an
    // edit panel or the password box has the keys.
    void ActRemoteExecute();
    // The winner panel's double-click, also reached from every winner label;
    // it tells winnerPanelDoubleClicked.
    void RzPanel1DblClick();

    void setRollingNumber(const QString& text);
    void setRollingName(const QString& text);
    void setStatusLine(const QString& text);
    void setDrawCommandsEnabled(bool enabled);
    void clearWinnerPanel();
    void addWinnerLabel(const QString& number, const QString& name, int perDraw, int winnerIndex,
                        const QString& department);
    void showNow();
    void winnerFixed(const QString& number, const QString& company, const QString& name);
    // The panel's winner at `panelIndex` was marked absent.
    void winnerAbsent(int panelIndex);

    // ---- ScreenCommands.h: the commands that open a dialog or switch a
    // list, each passed on there ----

    void ActSetItemExecute() { commands_->setItem(); }            // F8
    void ActSetCurrItemExecute() { commands_->setCurrentItem(); } // F9
    void ActSetupExecute() { commands_->setup(); }                // F10
    void ActListExecute() { commands_->winnersList(); }           // F11
    void ActSetBlankExecute() { commands_->blankLists(); }        // F2
    void ActBlankOnExecute() { commands_->whiteListOn(); }        // Ctrl+X
    void ActBlankOFFExecute() { commands_->whiteListOff(); }      // Ctrl+Z
    void ActEditPWSExecute() { commands_->editPassword(); }

    // ---- StartFrmRefresh.cpp: the idle screen read anew from the settings
    // file and the event's file ----

    void RefreshScreen();

    // ---- StartFrmScreens.cpp: the screen the window stands on, and the
    // layout scaled to it and kept on it ----

    // F12: the draw screen moves to the next screen at once, for this run.
    void ActNextScreenExecute();
    // How the layout of the settings, made on a screen of LayoutWidth by
    // LayoutHeight, is scaled to the screen the draw screen stands on.
    const layout::Scale& layoutScale() const { return scale_; }
    // The size in points an element gets for a font size of the layout.
    double screenPoints(double layoutPoints) const;
    // The screen as the hall sees it, scaled to fit `room`; a null picture
    // while it is not shown.
    QPixmap hallPicture(QSize room);

    // ---- The screen's state and elements ----

    // The settings record of the running program (the controller's), read by
    // every refresh.
    Settings& settings;
    DrawController& draw() { return draw_; }
    Connection& connection() { return draw_.connection(); }
    int ScreenWidth = 0;
    int ScreenHeight = 0;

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
    // (FingerprintElement.h).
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

Q_SIGNALS:
    void winnerPanelDoubleClicked();
    // The draw screen went to another screen, or its screen changed.
    void screenFollowed();
    // The program's window has closed: the program ends.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A close request from the window system during a draw ends the draw as
    // the close command does, and closes the window once it has ended
    // (StartFrmDraw.cpp).
    void closeEvent(QCloseEvent* event) override;

private:
    // StartFrm.cpp
    void FormCreate();
    void FormResize();
    void buildComponents();
    void buildCommands();
    void followPaging();
    QAction* addCommand(const QString& caption, const QList<QKeySequence>& keys,
                        void (TStartFrm::*handler)());

    // StartFrmDraw.cpp
    void followDraw();
    void centreHorizontally(QWidget* widget);

    // StartFrmRefresh.cpp: the background picture of the settings; one that
    // is missing, also as the program's own, or unreadable is told and the
    // screen's plain colour shows, so the event opens all the same.
    QImage backgroundPicture(const QString& chosen);

    // StartFrmScreens.cpp
    void moveToScreen(QScreen* target);
    // A screen plugged in, removed or resized (ScreenChoice), or F12: the
    // draw screen goes to its screen and is laid out anew, also while a draw
    // runs.
    void followScreens();
    // The scale for the screen in ScreenWidth and ScreenHeight.
    void takeScale();
    // The fonts of the lettered elements and winner labels, scaled from the
    // settings' sizes.
    void applyLayoutFonts();
    // Places every element by the settings in memory, scaled and kept on the
    // screen; texts and fonts stay as they are.
    void placeElements();

    DrawController& draw_;
    StartFrmServices services_;
    std::unique_ptr<ScreenCommands> commands_;
    ScreenChoice* screens_;
    FingerprintElement* fingerprint_;
    WinnerPanelPages* winnerPages_; // the labels in RzPanel1
    HallNotice* hallNotice_;        // the draw's notices while the console has their box
    MusicNotices* musicNotices_;    // the background music that does not play
    layout::Scale scale_;
    QSize firstScreenSize_;      // the layout's size for a file that records none
    QString settingsNoticeTold_; // what the last refresh told of the settings file
    QString pictureNoticeTold_;  // what the last refresh told of the background picture

    // The first refresh left the employee list to readEmployees().
    bool employeesPending_ = false;
};

} // namespace tombolix
