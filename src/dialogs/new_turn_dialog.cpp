#include "dialogs/new_turn_dialog.h"

#include "platform/messages.h"
#include "shell/dialog_stack.h"

namespace vh {

void cDialogNowejTury::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) cDialogStack::closeTop(1);
}

}  // namespace vh
