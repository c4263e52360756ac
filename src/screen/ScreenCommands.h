#pragma once

class QWidget;

namespace tombolix {

class DrawController;
class EventPump;
class MediaPlayer;
class TStartFrm;

// The draw screen's commands that open a dialog or switch a list: each opens
// its dialog over the operator's window, then tells the controller what the
// dialog changed in the event's file, so every view reads it again. The
// screen's Act…Execute commands and its button pictures come here. A fault
// is shown by the error guard and leaves the draw as it was.
class ScreenCommands {
public:
    ScreenCommands(TStartFrm& screen, DrawController& draw, MediaPlayer& music, EventPump& events);

    void setItem();        // F8: a new prize item, with its range and picture
    void setCurrentItem(); // F9: the item drawn next
    void setup();          // F10: the system settings
    void winnersList();    // F11: the winners, then the screen renewed
    void blankLists();     // F2: the password box, then the white and black lists
    void whiteListOn();    // Ctrl+X
    void whiteListOff();   // Ctrl+Z
    void editPassword();   // the password box, for a new password
    // After a right password: the white and black lists dialog.
    void openBlankLists();

    // A box of the draw screen that the operator types in (the password
    // box): over the console when there is one, so the hall never sees it,
    // else centred on the draw screen.
    void bringToOperator(QWidget* box);

private:
    // The witness switched on begins the marked chain at once.
    void takeWitnessSwitch(bool on);

    TStartFrm& screen_;
    DrawController& draw_;
    MediaPlayer& music_;
    EventPump& events_;
};

} // namespace tombolix
