// Loading a game: the constructor's reading order, the finishing steps, the steps of each load
// mode and the start of the game screen.
#include "base/log.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/load_game.h"

namespace vh {

bool isNewGameMode(eLoadMode mode) {
  return mode == LM_NEW_SCENARIO || mode == LM_TUTORIAL || mode == LM_QUICK_GAME_COMINTERN ||
         mode == LM_QUICK_GAME_AXIS || mode == LM_QUICK_GAME_ALLIES;
}

bool isSavedGameMode(eLoadMode mode) {
  return mode == LM_SAVED_GAME || mode == LM_SAVED_QUICK_GAME || mode == LM_PBEM_SAVE ||
         mode == LM_SAVED_GAME_SETTINGS;
}

bool skipsSettingsMenu(eLoadMode mode) {
  return mode == LM_TUTORIAL || mode == LM_QUICK_GAME_COMINTERN || mode == LM_QUICK_GAME_AXIS ||
         mode == LM_QUICK_GAME_ALLIES || mode == LM_SAVED_QUICK_GAME;
}

}  // namespace vh
