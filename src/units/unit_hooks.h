#pragma once
// What the unit rules ask of the screens above the model: the sea-battle screen forgets a ship
// of its grid, a developer warning box is shown. The layers
// above install these at start-up; unset, nothing is shown (tools, model tests).
#include <string_view>

namespace vh {

struct sCombatResult;

struct sUnitScreenHooks {
  // The sea-battle screen, when it exists, empties the ship of its grid cell.
  void (*clearSeaBattleCell)(int col, int row) = nullptr;
  // A warning message box (title, text); the game goes on.
  void (*warningBox)(std::wstring_view title, std::wstring_view text) = nullptr;
  // The combat result dialog closing itself after autoCloseMs; with wait the worker waits until
  // it is closed.
  void (*showCombatResult)(const sCombatResult& result, float autoCloseMs, bool wait) = nullptr;
  // A text dialog with the text under the title.
  void (*showTextDialog)(std::wstring_view text, std::wstring_view title) = nullptr;
};

sUnitScreenHooks& unitScreenHooks();

}  // namespace vh
