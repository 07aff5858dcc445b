/*
 * Fills a two-column list once, on construction, with texts looked up through a fixed table of
 * keys. The list is for reading only: choosing a row does nothing, and the events handled are the
 * close button, Enter and Escape, which all end in closeTopDialog.
 */
#include "dialogs/hotkeys_dialog.h"

#include "base/string_base.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "gui/controls.h"
#include "gui/list_box.h"
#include "platform/font.h"
#include "platform/messages.h"

namespace vh {

// The size 22 is part of the declared type, so a new row needs the number raised in the
// declaration too. If the number is raised without a new entry, the last key is null and
// fillHotkeyList passes that null to the string base.
const std::array<const char*, 22> cDialogSkrotowKlawiszowych::kRowKeys = {"hotkey_preferences",
                                                                          "hotkey_grid",
                                                                          "hotkey_weather",
                                                                          "hotkey_city_names",
                                                                          "hotkey_units_names",
                                                                          "hotkey_border_draw_mode",
                                                                          "hotkey_ownership_draw_mode",
                                                                          "hotkey_menu_Options",
                                                                          "hotkey_zoom_in",
                                                                          "hotkey_zoom_out",
                                                                          "hotkey_move_view",
                                                                          "hotkey_purchase_window",
                                                                          "hotkey_convoys_manager",
                                                                          "hotkey_research_window",
                                                                          "hotkey_reports_window",
                                                                          "hotkey_unit_manager",
                                                                          "hotkey_end_turn",
                                                                          "hotkey_hotkey_window",
                                                                          "hotkey_to_max_level",
                                                                          "hotkey_next_active_unit",
                                                                          "hotkey_with_clicked_one",
                                                                          "hotkey_all_units"};

// The dialog's id doubles as its layout entry, so changing kId also changes where the window's
// position and size come from.
cDialogSkrotowKlawiszowych::cDialogSkrotowKlawiszowych()
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  dialog.addStaticFromLayout(665, L"Hotkeys");
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(665, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addListBoxFromLayout(kList, 0);
  // The columns are set before the first rows are added below.
  if (CDXUTListBox* list = listBoxOf(dialog, kList)) list->setColumns(L"Hotkey|Description", {20, 80});
  dialog.addButtonFromLayout(kClose, stringBase().getText("exit"), stringBase().getText("return_to_map"), 0);
  fillHotkeyList();
}

// Can be called again at any time: the old rows are removed first, so a second call does not
// double the list. Each row is one text without attached data, so both columns have to come from
// that text.
void cDialogSkrotowKlawiszowych::fillHotkeyList() {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  if (!list) return;
  list->removeAllItems();
  for (const char* key : kRowKeys) list->addItem(stringBase().getText(key), nullptr);
}

void cDialogSkrotowKlawiszowych::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kClose) closeTopDialog();
}

void cDialogSkrotowKlawiszowych::onKeyboard(unsigned key, bool keyDown, bool) {
  // Closes directly rather than through the button, and on the press only; acting on the release
  // as well could close another dialog that had meanwhile become the top one.
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) closeTopDialog();
}

}  // namespace vh
