#pragma once

class QWidget;

namespace tombolix {

// Where the program's dialogs, message boxes and choosers open: on the
// operator's screen. With the console that is the console's screen, so the
// hall sees only the draw; without one, over the window the operator works
// in, as ever.
namespace dialoghome {

// The console while it shows; nullptr once it has gone.
void setConsole(QWidget* console);
QWidget* console();

// The parent for a dialog that a window of the draw opens: the console when
// there is one, else `own`.
QWidget* parentFor(QWidget* own);

// The window a box or chooser opens over: the dialog the operator works in,
// else the console, else the draw screen. nullptr when the draw screen
// stands on a projector and no console shows yet (the start's messages):
// the box then opens alone, placed by placeAlone.
QWidget* owner();

// True when `window` stands on a screen other than the primary one (the
// operator's).
bool onProjector(const QWidget* window);

// A box without a parent: centred on the primary screen, the operator's.
void placeAlone(QWidget* box);

} // namespace dialoghome
} // namespace tombolix
