#include "game/game_hooks.h"

namespace vh {

sGameHooks& gameHooks() {
  static sGameHooks hooks;
  return hooks;
}

}  // namespace vh
