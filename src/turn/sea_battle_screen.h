#pragma once
// The screen on which a human fights the regular part of a sea battle. The battle lives in the
// turn layer, the screen in the menus layer: the battle reaches it through this interface, which
// the shell installs. Without a screen (tools, tests) the battle is fought automatically.
namespace vh {

class cSeaBattle;

class iSeaBattleScreen {
 public:
  virtual ~iSeaBattleScreen() = default;
  // On the worker, under the application lock: builds the screen on the battle, makes it the
  // current menu (game state 5) and starts its automatic end when the battle asks for one.
  // False when no screen can be shown; the caller then fights the battle automatically.
  virtual bool open(cSeaBattle& battle) = 0;
  // True while the screen of this battle is the current menu.
  virtual bool isOpen(const cSeaBattle& battle) const = 0;
  // A ship left the battle: its grid cell is emptied (nothing outside the grid or without screen).
  virtual void clearCellUnit(int column, int row) = 0;
  // The battle is over: only the close button stays usable.
  virtual void disableBattleButtons() = 0;
  // The worker was told to stop while the screen was open: the screen goes without the player.
  virtual void abandon(const cSeaBattle& battle) = 0;
};

void setSeaBattleScreen(iSeaBattleScreen& screen);
iSeaBattleScreen& seaBattleScreen();

// The screen of tools and model tests: none; every battle is fought automatically.
iSeaBattleScreen& noSeaBattleScreen();

}  // namespace vh
