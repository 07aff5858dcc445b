#include "menus/menu.h"

#include "base/log.h"
#include "gui/hint_box.h"
#include "platform/framework.h"
#include "shell/framework.h"
#include "shell/input_routing.h"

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
  plat::setFrameMoveCallback(MenuFrameMoveCallback);
  plat::setMouseCallback(MenuMouseCallback);
  plat::setKeyboardCallback(MenuKeyboardCallback);
  plat::setFrameRenderCallback(FrameRenderCallback);
}

cMenu::~cMenu() = default;

}  // namespace vh
