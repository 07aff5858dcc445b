#include "dialogs/screen_hooks.h"

namespace vh {

sScreenHooks& screenHooks() {
  static sScreenHooks hooks;
  return hooks;
}

}  // namespace vh
