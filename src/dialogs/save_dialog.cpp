#include "dialogs/save_dialog.h"

#include <algorithm>
#include <filesystem>

#include "base/format.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "dialogs/management_common.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "game/save_files.h"
#include "game/save_writer.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "platform/font.h"
#include "platform/messages.h"

namespace vh {

namespace fs = std::filesystem;

namespace {
const wchar_t* text(const char* key) { return stringBase().getText(key); }

void push(cDialog* dialog) { dialogStack().pushDialog(dialog, 0); }

std::string nameKey() {
  // "General_%s/Name" with the string base's language code.
  return "General_" + stringBase().getLanguage() + "/Name";
}
}  // namespace

cDialogZapisuGry::cDialogZapisuGry()
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  if (cGra* game = gGame(); game && game->getGameState() != GS_PAUSED) game->pause();
  changesGame = false;
  dialog.addStaticFromLayout(kTitle, text("save_game_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER);
  dialog.addStaticFromLayout(kListLabel, text("save_game_list"));
  dialog.addListBoxFromLayout(kList, 0);
  // The Saved column holds a date and a time, which need a quarter of the list at our font.
  if (CDXUTListBox* list = listBoxOf(dialog, kList))
    list->setColumns(text("save_list_saved_game_columns"), {33, 37, 7, 23});
  dialog.addStaticFromLayout(kNameLabel, text("save_game_new_name"));
  dialog.addEditBoxFromLayout(kName, text("save_game_default_name"), text("save_game_new_name_hint"));
  // What the name sanitiser always refuses cannot be typed at all; the rest it checks at saving.
  if (auto* edit = static_cast<CDXUTEditBox*>(dialog.getControl(kName, CONTROL_EDITBOX)))
    edit->setExcludedCharacters(L"\\/:%");
  dialog.addButtonFromLayout(kSave, text("save_game_save"), text("save_game_save_hint"), 0);
  dialog.addButtonFromLayout(kExit, text("save_game_exit"), text("save_game_exit_hint"), 0);
  refreshList();
  setVisible(true);
}

std::wstring cDialogZapisuGry::typedName() {
  auto* edit = static_cast<CDXUTEditBox*>(dialog.getControl(kName, CONTROL_EDITBOX));
  return edit ? std::wstring(edit->getText()) : std::wstring();
}

void cDialogZapisuGry::refreshList() {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  if (!list) return;
  const int remembered = list->getSelectedIndex();
  list->removeAllItems();
  names_.clear();
  const fs::path root = cSaveGameWriter::savesRoot();
  std::error_code ec;
  fs::create_directories(root, ec);
  // Folder names in name order; a name the sanitiser refuses cannot be saved over or loaded.
  std::vector<std::wstring> names;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_directory(typeEc)) continue;
    const std::string bytes = it->path().filename().string();
    const std::wstring name = fromUtf8(bytes);
    if (name.empty() || name[0] == L'.' || toUtf8(name) != bytes || !isSafeName(name)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  int toSelect = -1;
  for (const std::wstring& name : names) {
    addSaveRow(name);
    if (list->getSize() == remembered + 1) toSelect = remembered;
  }
  list->fitColumnsToText();
  if (toSelect >= 0) list->selectItem(toSelect, false);
}

std::wstring cDialogZapisuGry::addSaveRow(const std::wstring& folderName) {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  std::optional<fs::path> folder = safeChild(cSaveGameWriter::savesRoot(), folderName);
  cIniFile ini;
  if (!list || !folder || !ini.load(pathToWide(*folder / "Info.ini"))) return L"";
  const std::wstring name = savedGameName(ini, folderName);
  const std::wstring row =
      wformat(L"%s;%s;%i;%s", cellText(name), cellText(ini.getWString(nameKey(), L"Unknown name")),
              ini.getInt("Save/Turn", 1), cellText(savedTimeText(ini)));
  names_.push_back(std::make_unique<std::wstring>(name));
  list->addItem(row.c_str(), names_.back().get());
  return folderName;
}

void cDialogZapisuGry::noteSavedIf(bool saved) {
  if (cGra* game = gGame(); game && saved) game->noteSaved();
}

void cDialogZapisuGry::saveWithConfirmation(const std::wstring& name, bool quiet) {
  cSaveGameWriter writer;
  // The question names the save it replaces, as that was named, whatever the letters typed.
  if (std::optional<std::wstring> existing = quiet ? std::nullopt : writer.existingSave(name)) {
    auto* question = new cDialogPotwierdzenia(text("save_overwrite_title"),
                                              formatText("save_overwrite_question_%s", *existing),
                                              text("save_overwrite_yes"), text("save_overwrite_yes_hint"),
                                              text("save_overwrite_no"), text("save_overwrite_no_hint"));
    question->owner = this;
    overwritePending = true;
    push(question);
    return;
  }
  // The writer refuses an unusable name and tells the player of every failure.
  noteSavedIf(writer.saveGame(name, quiet).ok());
}

void cDialogZapisuGry::closeAndResume() {
  closeTopDialog();
  if (cGra* game = gGame()) game->resume();
}

void cDialogZapisuGry::onGuiEvent(int, int controlId, CDXUTControl*) {
  switch (controlId) {
    case kList: {
      CDXUTListBox* list = listBoxOf(dialog, kList);
      const int row = list ? list->getSelectedIndex() : -1;
      sListBoxItem* item = row >= 0 ? list->getItem(row) : nullptr;
      if (!item || !item->data) return;
      const std::wstring name = *static_cast<const std::wstring*>(item->data);
      cGra* game = gGame();
      if (game && game->ctrlDown) {
        // The quick save: over the row's save at once, without question or success message.
        // A failure keeps the dialog open under the writer's message.
        game->ctrlDown = false;
        if (!cSaveGameWriter().saveGame(name, true)) return;
        game->noteSaved();
        closeAndResume();
        return;
      }
      if (auto* edit = static_cast<CDXUTEditBox*>(dialog.getControl(kName, CONTROL_EDITBOX)))
        edit->setText(name.c_str(), false);
      return;
    }
    case kExit:
      closeAndResume();
      return;
    case kSave:
      saveWithConfirmation(typedName(), false);
      refreshList();
      return;
    default:
      return;
  }
}

void cDialogZapisuGry::onKeyboard(unsigned key, bool keyDown, bool) {
  // The game screen's record of the Ctrl key, which the list's quick save reads.
  if (key == plat::VK_CONTROL) {
    if (cGra* game = gGame()) game->ctrlDown = keyDown;
    return;
  }
  if (keyDown && key == plat::VK_ESCAPE) clickButton(kExit);
}

void cDialogZapisuGry::onResume() {
  if (overwritePending && cDialogPotwierdzenia::answer) {
    overwritePending = false;
    noteSavedIf(cSaveGameWriter().saveGame(typedName(), false).ok());
    refreshList();
  }
  overwritePending = false;
}

}  // namespace vh
