#pragma once

class QWidget;
class QAbstractButton;

namespace tombolix {

// Keys for a panel of text boxes on the draw screen, whose commands own
// Enter, Space, Esc, Ctrl+X and Ctrl+Z. While a text box of the panel has
// the focus, the box keeps every key but the function keys: Enter presses
// `ok`, Esc presses `cancel` (either may be null), and the rest edit the text
// as in any text box. With the focus elsewhere the commands have their keys.
void installPanelKeys(QWidget* panel, QAbstractButton* ok, QAbstractButton* cancel);

} // namespace tombolix
