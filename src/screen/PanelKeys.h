#pragma once

class QAbstractButton;
class QWidget;

namespace tombolix {

// Gives the controls of a panel on the draw screen the keys of a dialog, so
// the screen's own shortcuts (Enter and Space start a draw, Esc leaves the
// program, Ctrl+X and Ctrl+Z switch the white list) never fire while the
// operator works in the panel:
// - in a text or spin box, Enter presses `ok` and Esc presses `cancel`; Space,
//   every other typed character and the editing keys (Ctrl+X cuts, Ctrl+Z
//   undoes, ...) act on the text;
// - on a check box or button of the panel, Space and Enter act on that
//   control and Esc presses `cancel`.
// Other keys (the function keys of the screen's commands) stay the screen's,
// and all of them are the screen's again once the panel is hidden.
// Call it once the panel's controls are made; it covers those controls.
void installPanelKeys(QWidget* panel, QAbstractButton* ok, QAbstractButton* cancel);

} // namespace tombolix
