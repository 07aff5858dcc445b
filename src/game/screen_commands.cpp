#include "game/screen_commands.h"

namespace vh {

sGameScreenHooks& gameScreenHooks() {
  static sGameScreenHooks hooks;
  return hooks;
}

}  // namespace vh
