#include "dialogs/new_turn_dialog.h"

#include "gui/hint_box.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"

namespace vh {

void cDialogNowejTury::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) cDialogStack::closeTop(1);
}

bool cDialogNowejTury::onMouse(bool, bool, bool, bool, bool, int, int, int) {
  if (!hintBox().leftReleasedNow) return false;
  cDialogStack::closeTop(1);
  return true;
}

}  // namespace vh
