/*
 * Keeps the pointer to the one current menu and gives menus their common start and end, version
 * line and wallpaper drawing. Constructing a cMenu deletes the menu that is current, so code
 * running inside a menu must not touch its own members after creating another. Control events pass
 * through routeToCurrentMenu to the screen routing, which also supplies the frame, mouse and key
 * callbacks.
 */
#include "menus/menu.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/version.h"
#include "countries/country.h"
#include "dialogs/screen_hooks.h"
#include "gui/controls.h"
#include "gui/device_objects.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"

namespace vh {

namespace {
cMenu* g_currentMenu = nullptr;  // main thread, or the worker under the application lock

void routeToCurrentMenu(unsigned event, int controlId, CDXUTControl* control) {
  screenRouting().menuGuiEvent(static_cast<int>(event), controlId, control);
}
}  // namespace

cMenu* currentMenu() { return g_currentMenu; }
void setCurrentMenu(cMenu* menu) { g_currentMenu = menu; }

void deleteCurrentMenu() {
  cMenu* old = g_currentMenu;
  // Cleared before the delete, so that code run by the menu's destructor finds no current menu
  // rather than one half destroyed.
  g_currentMenu = nullptr;
  delete old;
}

cMenu::cMenu() {
  if (g_currentMenu) {
    logLine(L"-- Deleting old menu");
    deleteCurrentMenu();
  }
  g_currentMenu = nullptr;
  hintBox().setText(nullptr);
  hintBox().setHoverable(nullptr);
  setVisible(false);
  logLine(L"-- Setting callbacks");
  iScreenRouting& routing = screenRouting();
  setCallback(routeToCurrentMenu);
  plat::setFrameMoveCallback(routing.menuFrameMove());
  plat::setMouseCallback(routing.menuMouse());
  plat::setKeyboardCallback(routing.menuKeyboard());
  plat::setFrameRenderCallback(routing.frameRender());
}

cMenu::~cMenu() {
  // The hint box may point at one of the controls that go now.
  hintBox().setHoverable(nullptr);
  hintBox().setControl(nullptr, false);
  setCallback(nullptr);
}

std::wstring menuVersionText(int buildNumber) {
  // Build 1200 gives the version alone, 1234 adds "[build 1234]"; the width of 3 pads a short
  // number with spaces.
  if (buildNumber % 100 != 0)
    return wformat(L"%s v%.2f [build %3i]", kProductName, getGameVersion(), buildNumber);
  return wformat(L"%s v%.2f", kProductName, getGameVersion());
}

void cMenu::addVersionText(int id) {
  const int h = static_cast<int>(plat::backBufferSize().height);
  CDXUTStatic* version = nullptr;
  addStatic(id, menuVersionText(kBuildNumber).c_str(), 30, h - 30, 1024, 30, false, &version);
  if (version) version->textFormat = plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE;
}

void releaseMenuWallpaper(int slot) { globalTextureSlot(slot).release(); }

void loadMenuWallpaper(int slot, const wchar_t* gamePath) {
  cTextureSlot& s = globalTextureSlot(slot);
  s.release();
  s.load(gamePath, cTextureSlot::KIND_FILE, 1);
}

void drawMenuWallpaper(cMenu& menu, int slot, float elapsed) {
  plat::Sprite* sprite = gSprite();
  plat::Texture* wall = globalTextureSlot(slot).texture.get();
  const sGuiLayoutEntry* design = guiLayoutEntry(1);
  // Without a sprite, a picture or a design rectangle that has an area, only the controls are
  // drawn. The size test also keeps the scaling below from dividing by zero.
  if (sprite && wall && design && design->width > 0 && design->height > 0) {
    const plat::Size size = plat::backBufferSize();
    sprite->begin(plat::SPRITE_ALPHABLEND);
    const plat::Matrix2D before = sprite->transform();
    // Each axis has its own factor: a 1000x800 design on a 1500x1000 back buffer is scaled by 1.5
    // and 1.25.
    sprite->setTransform(
        plat::Matrix2D::scaling(static_cast<float>(size.width) / static_cast<float>(design->width),
                                static_cast<float>(size.height) / static_cast<float>(design->height)));
    const plat::Rect source{design->x, design->y, design->x + design->width, design->y + design->height};
    sprite->draw(wall, &source, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu);
    sprite->end();
    sprite->setTransform(before);
  }
  // The qualified call is needed: a virtual one would reach the menu's own onRender, which may be
  // what called this function, and recurse.
  menu.CDXUTDialog::onRender(elapsed);
}

void exitGameConfirmed() {
  application().destroyGame();
  deleteCurrentMenu();
  plat::quitLoop(0);
}

bool compareNamesByCodeUnits(const std::wstring& a, const std::wstring& b) {
  // Code units of UTF-16: characters beyond the basic plane count as their surrogate pair.
  auto units = [](const std::wstring& s) {
    std::u16string out;
    for (wchar_t ch : s) {
      const auto c = static_cast<uint32_t>(ch);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
      if (c > 0xFFFFu) {
        // U+1F600 becomes D83D DE00 and so sorts before U+FF21, although its code point is larger.
        out.push_back(static_cast<char16_t>(0xD800u + ((c - 0x10000u) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00u + ((c - 0x10000u) & 0x3FFu)));
      } else {
        out.push_back(static_cast<char16_t>(c));
      }
    }
    return out;
  };
  return units(a) < units(b);
}

bool compareCountryNames(const cCountry* a, const cCountry* b) {
  return compareNamesByCodeUnits(a->getDisplayName(), b->getDisplayName());
}

}  // namespace vh
