#include "dialogs/settings_dialog.h"

#include "base/string_base.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "menus/main_menu.h"
#include "platform/font.h"
#include "platform/messages.h"

namespace vh {

namespace {
sGuiLayoutEntry entry(int id) {
  const sGuiLayoutEntry* e = guiLayoutEntry(id);
  return e ? *e : sGuiLayoutEntry{};
}
}  // namespace

cDialogUstawien::cDialogUstawien()
    : cDialog(kId, entry(kId).x, entry(kId).y, entry(kId).width, entry(kId).height) {
  dialog.addStaticFromLayout(kTitle, stringBase().getText("pref_dialog_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addButtonFromLayout(kClose, stringBase().getText("pref_close"),
                             stringBase().getText("pref_close_hint"), 0);
}

void cDialogUstawien::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId != kClose) return;
  closeTopDialog();
  // Nothing of this dialog is touched from here on: the close destroyed it.
  if (cGra* game = gGame())
    game->resume();
  else
    showMainMenu();
}

void cDialogUstawien::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_ESCAPE || key == plat::VK_RETURN)) clickButton(kClose);
}

}  // namespace vh
