#pragma once

class QWidget;

namespace tombolix {

// A key held down repeats, and a presenter remote's held button is such a
// key: on the draw screen only the first press counts, so a held button
// starts or stops one draw and never runs draws nobody sees roll. Text and
// spin boxes keep their repeats (a held Backspace). Repeats are told by the
// event's own flag and, where the window system leaves it unset, by a press
// that follows the same key's release at once, as only a repeat does.
void ignoreHeldKeys(QWidget* screen);

} // namespace tombolix
