#pragma once
// cPauseMenu: over the paused game (no wallpaper): resume, save, preferences, abort to the
// scenario lists, exit with a question.
#include "menus/menu.h"

namespace vh {

struct cPauseMenu : cMenu {
  enum : int {
    kFrame = 270,
    kResume = 272,
    kSave = 273,
    kPreferences = 274,
    kAbort = 275,
    kExit = 276,
    kVersion = 7001,
    kFinishedFrame = 7002,
    kFinishedText = 7003,
  };
  cPauseMenu();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onRender(float elapsed) override;
  // The version text's place: inside the frame, clear of the game screen's panels.
  void placeVersionInFrame();

 private:
  // Play is finished (the game is over, the turn was handed over by e-mail): what to do next.
  void showFinishedPlay(const class cGra& game);
  // Ends the game unsaved and opens the list it came from.
  static void abandonGame();
};

// The game screen's Escape or pause button: a new pause menu, current.
void openPauseMenu();

}  // namespace vh
