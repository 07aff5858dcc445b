#pragma once
// What the unit rules ask of the screens above the model: the sea-battle screen forgets a ship
// of its grid, a message is shown, a combat result is shown. The shell installs them at start-up
// (installShellHooks); without them (tools, model tests) nothing is shown.
#include <string_view>

#include "base/service.h"

namespace vh {

struct sCombatResult;

// Warning boxes and text dialogs.
class iUnitMessages {
 public:
  virtual ~iUnitMessages() = default;
  // A warning message box (title, text); the game goes on.
  virtual void warningBox(std::wstring_view title, std::wstring_view text) = 0;
  // A text dialog with the text under the title.
  virtual void showTextDialog(std::wstring_view text, std::wstring_view title) = 0;
};
VH_DECLARE_SERVICE(iUnitMessages, unitMessages);

// The combat result dialog closing itself after autoCloseMs; with wait the worker waits until it
// is closed.
class iCombatResultView {
 public:
  virtual ~iCombatResultView() = default;
  virtual void showCombatResult(const sCombatResult& result, float autoCloseMs, bool wait) = 0;
};
VH_DECLARE_SERVICE(iCombatResultView, combatResultView);

// The sea-battle screen's grid, when the screen is open, empties the cell of a ship that left
// the battle (nothing outside the grid or without the screen).
class iSeaBattleGrid {
 public:
  virtual ~iSeaBattleGrid() = default;
  virtual void clearSeaBattleCell(int col, int row) = 0;
};
VH_DECLARE_SERVICE(iSeaBattleGrid, seaBattleGrid);

}  // namespace vh
