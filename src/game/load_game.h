#pragma once
// Loading a game: the request the menus fill and the one entry point that builds the game
// object from a scenario or save folder, finishes it and starts it (or opens the scenario
// settings menu). Runs on the main thread inside the menu's event handler.
#include <string>

namespace vh {

// eLoadMode: what the loader was asked to load. 2, 8, 9 and 10 are never passed by a menu.
enum eLoadMode : int {
  LM_NEW_SCENARIO = 0,
  LM_TUTORIAL = 1,
  LM_SCENARIO_ONLY = 2,  // constructor and finishing only
  LM_QUICK_GAME_COMINTERN = 3,
  LM_QUICK_GAME_AXIS = 4,
  LM_QUICK_GAME_ALLIES = 5,
  LM_SAVED_GAME = 6,
  LM_SAVED_QUICK_GAME = 7,
  LM_PBEM_SCENARIO = 8,  // as 2 with the play-by-e-mail byte preset
  LM_PBEM_SAVE = 9,      // a saved game with the play-by-e-mail players and chat of its folder
  LM_SAVED_GAME_SETTINGS = 10,
};

// What the menus hand the loader. folderFormat is the folder with one "%s" where a file name
// goes ("data\scenarios\<name>\%s" or "<saves>\<save>\%s"); at most 300 characters are used.
struct sLoadRequest {
  std::wstring folderFormat;
  eLoadMode mode = LM_NEW_SCENARIO;
};

// True for the modes that run the new-game steps (0, 1, 3, 4, 5).
bool isNewGameMode(eLoadMode mode);
// True for the modes that run the saved-game steps (6, 7, 9, 10).
bool isSavedGameMode(eLoadMode mode);
// True when the scenario settings menu is skipped and the game starts at once (1, 3, 4, 5, 7;
// 9 only with a known local player, decided while loading).
bool skipsSettingsMenu(eLoadMode mode);

// Builds the game object from the request, finishes it, runs the mode's steps, sets game state
// 1, starts the worker and then starts the game or opens the scenario settings menu. Always 0;
// a load error leaves no game behind and goes back to the main menu with the error's message
// (gameMenus().returnToMainMenuWithError).
int loadGame(const sLoadRequest& request);

}  // namespace vh
