#include "game/game_hooks.h"

namespace vh {

sGameHooks& gameHooks() {
  static sGameHooks hooks;
  return hooks;
}

std::atomic<bool>& eventSaveAndExitFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace vh
