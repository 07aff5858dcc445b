#include "game/screen_commands.h"

namespace vh {

sScreenHooks& screenHooks() {
  static sScreenHooks hooks;
  return hooks;
}

}  // namespace vh
