#pragma once
// cTutorial: the tutorial controller. While a step runs it filters the game's input: only the
// control the step waits for and a few always-allowed controls get through, and it may take
// the mouse for itself.
//
// The steps and their texts grow with the tutorial screens; this is the filter the input
// routing applies.

#include "game/game_hooks.h"

namespace vh {

class cTutorial : public iTutorialController {
 public:
  static constexpr int kAlwaysAllowed[3] = {272, 275, 276};

  bool isActive() const { return active; }
  bool isControlAllowed(int controlId) const;
  int getExpectedControlId() const { return active ? expectedControlId : 0; }
  // Marks the step done and advances.
  void nextStep();
  // False swallows the mouse event.
  bool handleMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x, int y);
  bool isMouseCaptured() const { return mouseCaptured; }
  void render(void* device, float elapsed) {}

  bool active = false;
  int expectedControlId = 0;
  bool mouseCaptured = false;
  bool swallowMouse = false;  // the current step keeps the mouse from the screen
  int step = 0;
};

}  // namespace vh
