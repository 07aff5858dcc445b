#include "dialogs/new_turn_dialog.h"

#include "shell/dialog_stack.h"

namespace vh {

namespace {
constexpr unsigned kKeyReturn = 0x0D;
constexpr unsigned kKeyEscape = 0x1B;
}  // namespace

void cDialogNowejTury::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == kKeyReturn || key == kKeyEscape)) cDialogStack::closeTop(1);
}

}  // namespace vh
