#pragma once

namespace tombolix {

class TStartFrm;

// Fills the draw screen's six edit panels (title, rolling name, rolling
// number, status line, button bar, winner panel) with their controls and
// opens each on a double-click of its element.
void installEditPanels(TStartFrm& screen);

// The panels of the photo and the prize picture (PictureEditPanels.cpp).
void installPictureEditPanels(TStartFrm& screen);

} // namespace tombolix
