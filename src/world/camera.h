#pragma once
// The map camera, in the extent the turn machinery uses: the worker moves the view to a hex
// while the main thread draws, so the target is shared through atomics.

namespace vh {

// Moves the view to the hex (its target; the camera flies there over the next frames).
void CenterAtHex(int column, int row, bool animate);

struct sCameraTarget {
  int column;
  int row;
};
sCameraTarget cameraTarget();

}  // namespace vh
