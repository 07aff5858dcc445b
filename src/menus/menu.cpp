#include "menus/menu.h"

#include "base/log.h"
#include "dialogs/screen_hooks.h"
#include "gui/hint_box.h"
#include "platform/framework.h"

namespace vh {

namespace {
cMenu* g_currentMenu = nullptr;  // main thread, or the worker under the application lock
}

cMenu* currentMenu() { return g_currentMenu; }
void setCurrentMenu(cMenu* menu) { g_currentMenu = menu; }

cMenu::cMenu() {
  if (cMenu* old = g_currentMenu) {
    logLine(L"-- Deleting old menu");
    // Cleared first: the old menu's teardown must not see itself as current.
    g_currentMenu = nullptr;
    delete old;
  }
  g_currentMenu = nullptr;
  hintBox().setText(nullptr);
  hintBox().setHoverable(nullptr);
  logLine(L"-- Setting callbacks");
  const sScreenHooks& hooks = screenHooks();
  plat::setFrameMoveCallback(hooks.menuFrameMove);
  plat::setMouseCallback(hooks.menuMouse);
  plat::setKeyboardCallback(hooks.menuKeyboard);
  plat::setFrameRenderCallback(hooks.frameRender);
}

cMenu::~cMenu() = default;

}  // namespace vh
