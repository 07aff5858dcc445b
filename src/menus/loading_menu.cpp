#include "menus/loading_menu.h"

#include "base/format.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/settings_dialog.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "gui/scroll_bar.h"
#include "gui/texture_slot.h"
#include "platform/font.h"

namespace vh {

cLoadingMenu::cLoadingMenu(int mode) : loadMode(mode) {
  loadMenuWallpaper(kSlotLoadingWallpaper, L"data\\gfx\\wallpaper_loading.png");
  logLine(L"----- Loading -----");
  // The flag of a country without one of its own goes with the game graphics at a game's end;
  // the game being loaded shows it again, in its settings and on its map.
  cTextureSlot& unknownFlag = globalTextureSlot(kSlotUnknownFlag);
  if (unknownFlag.kind == cTextureSlot::KIND_NONE)
    unknownFlag.load(kUnknownFlagFile, cTextureSlot::KIND_FILE, 1);
  addProgressBarFromLayout(kProgressBar, 0, 100, 0);
  setVisible(true);
}

int cLoadingMenu::progress() const {
  auto* bar = static_cast<CDXUTProgressBar*>(
      const_cast<cLoadingMenu*>(this)->getControl(kProgressBar, CONTROL_PROGRESSBAR));
  return bar ? bar->getValue() : 0;
}

void cLoadingMenu::setProgress(int percent) {
  if (auto* bar = static_cast<CDXUTProgressBar*>(getControl(kProgressBar, CONTROL_PROGRESSBAR)))
    bar->setValue(percent);
  logLine(L" Progress = %i%%", percent);
  // The loader holds the main thread: the screen draws its own frame with the new bar.
  application().runOneFrame();
}

void cLoadingMenu::startWorkerThread() { application().startWorker(); }

void cLoadingMenu::onRender(float elapsed) { drawMenuWallpaper(*this, kSlotLoadingWallpaper, elapsed); }

void setLoadingProgress(int percent) {
  if (auto* loading = dynamic_cast<cLoadingMenu*>(currentMenu())) loading->setProgress(percent);
}

void startWorkerFromLoader() {
  if (auto* loading = dynamic_cast<cLoadingMenu*>(currentMenu()))
    loading->startWorkerThread();
  else
    application().startWorker();
}

cSettingsMenu::cSettingsMenu() {
  loadMenuWallpaper(kSlotPreferencesWallpaper, L"data\\gfx\\wallpaper_preferences.png");
  if (!gGame()) {
    std::wstring skin = settings().mapSkin;
    // The skin name comes from the settings file; a name that is not one folder is not followed.
    if (skin.empty() || skin.find_first_of(L"\\/") != std::wstring::npos || skin == L"." || skin == L"..")
      skin = L"Default";
    cTextureSlot& others = globalTextureSlot(kSlotMapSkinOthers);
    others.release();
    others.load(wformat(L"data\\gfx\\[MapSkin]%s\\others.png", skin).c_str(), cTextureSlot::KIND_FILE, 1);
  }
  addStaticFromLayout(kTitle, stringBase().getText("pref_title"));
  if (auto* t = static_cast<CDXUTStatic*>(getControl(kTitle, CONTROL_STATIC))) {
    t->textElement = 2;
    t->textFormat = plat::DT_CENTER | plat::DT_VCENTER;
  }
  dialogStack().pushDialog(new cDialogUstawien(), 0);
  setVisible(true);
}

void cSettingsMenu::onRender(float elapsed) { drawMenuWallpaper(*this, kSlotPreferencesWallpaper, elapsed); }

}  // namespace vh
