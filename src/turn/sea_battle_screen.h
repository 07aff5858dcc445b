#pragma once
// The screen on which a human fights the regular part of a sea battle. The battle lives in the
// turn layer, the screen in the menus layer: the battle reaches it through this interface, which
// the shell installs. Without a screen (tools, tests) the battle is fought automatically.
#include "base/service.h"
#include "units/unit_hooks.h"

namespace vh {

class cSeaBattle;

// The screen is also the grid the unit rules empty a cell of (clearSeaBattleCell: a ship left
// the battle; nothing outside the grid or without screen).
class iSeaBattleScreen : public iSeaBattleGrid {
 public:
  // On the worker, under the application lock: builds the screen on the battle, makes it the
  // current menu (game state 5) and starts its automatic end when the battle asks for one.
  // False when no screen can be shown; the caller then fights the battle automatically.
  virtual bool open(cSeaBattle& battle) = 0;
  // True while the screen of this battle is the current menu.
  virtual bool isOpen(const cSeaBattle& battle) const = 0;
  // The battle is over: only the close button stays usable.
  virtual void disableBattleButtons() = 0;
  // The worker was told to stop while the screen was open: the screen goes without the player.
  virtual void abandon(const cSeaBattle& battle) = 0;
};

// The fallback of tools and model tests is no screen: every battle is fought automatically.
VH_DECLARE_SERVICE(iSeaBattleScreen, seaBattleScreen);

}  // namespace vh
