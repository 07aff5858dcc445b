/*
 * Puts up a fixed result window as soon as it is constructed; the OK button closes the top dialog,
 * and Enter and Escape go through that same button.
 */
#include "dialogs/game_over_dialog.h"

#include "base/string_base.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "platform/font.h"
#include "platform/messages.h"

namespace vh {

// Here kId names the dialog and its frame control while kLayout picks the layout entry for
// position and size, so the two numbers are not interchangeable.
cDialogGameOver::cDialogGameOver(const std::wstring& text)
    : cDialog(kId, layoutOf(kLayout).x, layoutOf(kLayout).y, layoutOf(kLayout).width,
              layoutOf(kLayout).height) {
  // The result stays where it was put: its frame cannot be dragged.
  if (CDXUTControl* frame = dialog.getControlById(kId)) frame->movable = false;
  cStringBase& strings = stringBase();
  dialog.addStaticFromLayout(kTitle, strings.getText("gui_dialog_gameover_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addMemoFromLayout(kText, text.c_str());
  dialog.addButtonFromLayout(kOk, strings.getText("gui_dialog_gameover_ok_button"),
                             strings.getText("gui_dialog_gameover_ok_button_hint"), 0);
  setVisible(true);
}

void cDialogGameOver::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kOk) closeTopDialog();
}

void cDialogGameOver::onKeyboard(unsigned key, bool keyDown, bool) {
  // Only the press counts, so the release of the same key does not click a second time.
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) clickButton(kOk);
}

}  // namespace vh
