#include "dialogs/new_turn_dialog.h"

#include "dialogs/screen_hooks.h"
#include "gui/hint_box.h"
#include "platform/messages.h"

namespace vh {

namespace {
void closeTop() {
  if (auto close = screenHooks().closeTopDialogs) close(1);
}
}  // namespace

void cDialogNowejTury::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) closeTop();
}

bool cDialogNowejTury::onMouse(bool, bool, bool, bool, bool, int, int, int) {
  if (!hintBox().leftReleasedNow) return false;
  closeTop();
  return true;
}

}  // namespace vh
