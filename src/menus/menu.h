#pragma once
// cMenu: the full-screen menu base, one current menu at a time. A menu is its window of
// controls; the framework callbacks of the menu screens route keys, mouse, frame moves and
// its controls' events to the current menu, and the one frame render draws it.
#include <string>

#include "gui/dialog.h"

namespace vh {

class CDXUTControl;
class cCountry;

struct cMenu : CDXUTDialog {
  // Deletes the current menu ("-- Deleting old menu"), clears the pointer, the hint box, hides
  // its own window and installs the menu callbacks ("-- Setting callbacks"). The subclass
  // shows the window as its last step; the creator then makes the new menu current.
  cMenu();
  virtual ~cMenu();
  cMenu(const cMenu&) = delete;
  cMenu& operator=(const cMenu&) = delete;

  virtual void onGuiEvent(int event, int controlId, CDXUTControl* control) {}
  virtual void onKeyboard(unsigned key, bool keyDown, bool altDown) {}
  virtual bool onMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y) {
    return false;
  }
  virtual void onFrameMove(double time, float elapsed) {}
  virtual void onRender(float elapsed) {}

  // The version text (product name and version) at the bottom left, as control id.
  void addVersionText(int id);
};

// The current menu, null while none exists (between the intro and the first menu, and on the
// game screen without a menu).
cMenu* currentMenu();
void setCurrentMenu(cMenu* menu);
// Destroys the current menu and leaves none.
void deleteCurrentMenu();

// The process-wide wallpaper slots of the menus (the texture slots 6 to 10).
enum eMenuWallpaper : int {
  kSlotMainWallpaper = 6,
  kSlotListWallpaper = 7,
  kSlotSettingsWallpaper = 8,
  kSlotLoadingWallpaper = 9,
  kSlotPreferencesWallpaper = 10,
};
// Releases the slot and loads the picture into it (a missing file leaves it empty, logged).
void loadMenuWallpaper(int slot, const wchar_t* gamePath);
void releaseMenuWallpaper(int slot);
// The wallpaper scaled from the design rectangle (layout entry 1) to the back buffer, then
// the menu's controls.
void drawMenuWallpaper(cMenu& menu, int slot, float elapsed);

// "Varnhold v1.06", with " [build %3i]" when the build number is not a multiple of 100.
std::wstring menuVersionText(int buildNumber);

// The yes of the pause menu's exit question: ends the game, the menu and the program.
void exitGameConfirmed();

// By display name, comparing UTF-16 code units as unsigned numbers; a prefix sorts first.
bool compareCountryNames(const cCountry* a, const cCountry* b);
bool compareNamesByCodeUnits(const std::wstring& a, const std::wstring& b);

}  // namespace vh
