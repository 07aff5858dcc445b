#pragma once
// The map camera: a point in map pixels shown at the screen centre, the view scale, and their
// smooth motion. The worker centres the view on hexes while the main thread draws, so the
// target and the speeds are shared under a small lock; the rest is main-thread state.
#include <mutex>

#include "base/service.h"

namespace vh {

class cMap;

// Camera state of one map, in map pixels (a column is 83 pixels, a row 98).
struct sCameraState {
  float x = 0, y = 0;              // the camera point (main thread)
  float anchorX = 0, anchorY = 0;  // shift still to apply while the zoom animates (main thread)
  // Shared with the worker: read and written only under lock.
  mutable std::mutex lock;
  float targetX = 0, targetY = 0;
  float speedX = 0, speedY = 0;  // map pixels per second / 50
  bool moved = false;            // set by a worker's move, taken by the next frame
};

// The mouse and keyboard state one camera update reads (the hint box's right-button drag).
struct sCameraInput {
  bool rightDragging = false;  // held and moving
  bool rightUp = false;        // released since the last update; cleared by the update
  int dragDX = 0, dragDY = 0;  // screen pixels since the press
  bool ctrl = false;
};

// Process-wide view values: they outlive games. The current scale is what the drawing uses
// (1.0 = one screen pixel per map pixel); the wheel zoom level lies in 0..1.
float currentViewScale();
void setCurrentViewScale(float scale);
float targetViewScale();
void setTargetViewScale(float scale);
float zoomLevel();
void setZoomLevel(float level);

// What a right click on the map does above the model: the dialog stack's hidden top dialog
// (when there is one) resumes. The shell installs it.
class iHiddenDialogs {
 public:
  virtual ~iHiddenDialogs() = default;
  virtual void resumeHiddenDialog() = 0;
};
VH_DECLARE_SERVICE(iHiddenDialogs, hiddenDialogs);

// The map the player looks at (the game screen sets it); CenterAtHex moves its camera.
void setViewMap(cMap* map);
cMap* viewMap();

// Moves the view map's camera to the hex (the camera flies there over the next frames).
void CenterAtHex(int column, int row, bool animate);

// The hex the view was last asked to centre on (-1, -1 before any request).
struct sCameraTarget {
  int column;
  int row;
};
sCameraTarget cameraTarget();

}  // namespace vh
