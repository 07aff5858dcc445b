/*
 * Small lookups by id, key or row that let the management dialogs work without checking for misses
 * themselves. A missing layout entry, control or row ends in an empty rectangle, no action or -1.
 * Row data and its decoding belong together, and the picture search walks from the most exact file
 * name to a general one.
 */
#include "dialogs/management_common.h"

#include <cstdint>
#include <filesystem>

#include "base/format.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "world/skin.h"

namespace vh {

sGuiLayoutEntry layoutOf(int id) {
  const sGuiLayoutEntry* e = guiLayoutEntry(id);
  return e ? *e : sGuiLayoutEntry{};
}

std::wstring textOf(const char* key) { return stringBase().getText(key); }

void enableWithKey(CDXUTDialog& dialog, int id, bool enabled, const char* hintKey) {
  enableWithHint(dialog, id, enabled, textOf(hintKey));
}

void enableWithHint(CDXUTDialog& dialog, int id, bool enabled, const std::wstring& hint) {
  CDXUTControl* c = dialog.getControlById(id);
  if (!c) return;
  c->setEnabled(enabled);
  c->setHint(hint.c_str());
}

void setStaticText(CDXUTDialog& dialog, int id, const std::wstring& text) {
  // A control of another type fails the cast like a missing one, so its text stays untouched.
  if (auto* s = dynamic_cast<CDXUTStatic*>(dialog.getControlById(id))) s->setText(text.c_str());
}

void setControlVisible(CDXUTDialog& dialog, int id, bool visible) {
  if (CDXUTControl* c = dialog.getControlById(id)) c->setVisible(visible);
}

CDXUTListBox* listBoxOf(CDXUTDialog& dialog, int id) {
  return static_cast<CDXUTListBox*>(dialog.getControl(id, CONTROL_LISTBOX));
}

void* rowData(int index) { return numberAsItemData(static_cast<intptr_t>(index) + 1); }

int rowIndex(const CDXUTListBox* list, int row, int count) {
  if (!list || row < 0 || row >= list->getSize()) return -1;
  const sListBoxItem* item = list->getItem(row);
  if (!item) return -1;
  const intptr_t index = numberOfItemData(item->data) - 1;
  // With count 3, a stored 3 gives index 2, while a stored 4 gives 3 and is refused as -1.
  return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

bool loadShipPicture(cTextureSlot& slot, int shipType, int ownerId) {
  const std::wstring names[] = {wformat(L"%i_1_%i.png", shipType, ownerId), wformat(L"%i_1.png", shipType),
                                wformat(L"%i.png", shipType), L"default.png"};
  const std::wstring folders[] = {unitsSkinFolder(unitsSkin().name) + L"\\Units images\\",
                                  L"data\\gfx\\Units images\\"};
  // Names are the outer loop, so for type 12 and owner 3 the file 12_1_3.png is tried in both
  // folders before 12_1.png in either.
  for (const std::wstring& name : names)
    for (const std::wstring& folder : folders) {
      const std::wstring path = folder + name;
      std::error_code ec;
      // The error code form reports a file system error as false instead of throwing, and the
      // search goes on.
      if (!std::filesystem::is_regular_file(resolvePath(path), ec)) continue;
      if (!FAILED(slot.load(path.c_str(), cTextureSlot::KIND_FILE, 1)) && slot.texture) return true;
    }
  slot.release();
  return false;
}

}  // namespace vh
