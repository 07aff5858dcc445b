#pragma once
// Panels that show themselves keep clear of the selection: when a unit is selected, an assault
// is planned or a panel appears, the map glides once, only when it must, so that the hex the
// next click starts from and its six neighbours stand where no shown panel covers them.
#include <vector>

#include "platform/types.h"

namespace vh {

// Where a rectangle on the screen should move: the smallest shift within reach (reach holds
// the horizontal range in left..right, the vertical in top..bottom) that leaves the guard on
// the screen and clear of every obstacle; when no shift within reach does, the one that leaves
// least of it covered. (0, 0) when it is clear already.
struct sScreenShift {
  int dx = 0, dy = 0;
};
sScreenShift clearingShift(const plat::Rect& guard, const std::vector<plat::Rect>& obstacles,
                           const plat::Rect& screen, const plat::Rect& reach);

// The screen rectangles of the game screen's shown panels.
std::vector<plat::Rect> shownPanelRects();

// The hex whose neighbourhood must stay clear: the planned assault's target, else the selected
// unit's hex; false when there is neither.
bool hexToKeepClear(int& column, int& row);

// Run by every frame of the game screen: acts once for each new selection, assault target or
// set of shown panels in the human player's turn with Gameplay/AutoShowingPanels on.
void keepSelectionClearOfPanels();

}  // namespace vh
