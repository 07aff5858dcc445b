#pragma once
// cMainMenu: new game, tutorial, quick game, preferences, credits and exit, the maker's four
// web pages and the version text over the main wallpaper.
#include <functional>
#include <string>
#include <vector>

#include "menus/menu.h"

namespace vh {

struct cMainMenu : cMenu {
  enum : int {
    kFrame = 70,
    kStart = 71,
    kQuickGame = 72,
    kTutorial = 74,
    kPreferences = 75,
    kCredits = 76,
    kExit = 77,
    kFirstWebIcon = 873,
    kLastWebIcon = 876,
    kVersion = 7001,
  };
  cMainMenu();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onRender(float elapsed) override;
};

// Makes a new main menu current (the lists' "back", the end of the preferences).
void showMainMenu();
// At the first main menu: what the game could not show before it last closed (a save that
// failed as it closed), in a text dialog over the menu, once: the newest first, as many as the
// window holds, and a line counting the rest (the log holds them all).
void showUntoldNotices();
// That dialog's text: the notices newest first, as many as fits accepts, then the line counting
// those left out; when not even the newest fits whole, as much of its start as does.
std::wstring untoldNoticesBody(const std::vector<std::wstring>& oldestFirst,
                               const std::function<bool(const std::wstring&)>& fits);
// At the first main menu: a Settings.ini this start refused, with where it was kept, once.
void showSettingsRefusal();
// A load that failed: a fresh main menu with a text dialog naming what failed.
void returnToMainMenuWithError(const std::wstring& message);
// The credits movie with its music; Escape stops it. Blocks the frame loop.
void playCredits(cMenu& menu);
// The web page behind one of the icons 873-876.
const wchar_t* makerWebPage(int iconId);

}  // namespace vh
