#include "menus/main_menu.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/untold_notices.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "menus/loading_menu.h"
#include "menus/media.h"
#include "menus/scenario_menus.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

namespace {
const wchar_t* text(const char* key) { return stringBase().getText(key); }

struct sMainButton {
  int id;
  const char* textKey;
  const char* hintKey;
};
// In the order they are added.
constexpr sMainButton kButtons[] = {
    {cMainMenu::kStart, "mainmenu_start", "mainmenu_start_hint"},
    {cMainMenu::kTutorial, "mainmenu_tutorial", "mainmenu_tutorial_hint"},
    {cMainMenu::kQuickGame, "mainmenu_quickgame", "mainmenu_quickgame_hint"},
    {cMainMenu::kPreferences, "mainmenu_preferences", "mainmenu_preferences_hint"},
    {cMainMenu::kCredits, "mainmenu_credits", "mainmenu_credits_hint"},
    {cMainMenu::kExit, "mainmenu_exit", "mainmenu_exit_hint"},
};

// The atlas rectangles of the four web icons (left, top, right, bottom).
constexpr int kWebIcons[4][4] = {
    {400, 1186, 534, 1323}, {543, 1186, 677, 1323}, {683, 1186, 818, 1323}, {821, 1186, 956, 1323}};
constexpr const char* kWebIconHints[4] = {"mainmenu_web_home_hint_%s", "mainmenu_web_news_hint_%s",
                                          "mainmenu_web_forum_hint_%s", "mainmenu_web_scenarios_hint_%s"};
}  // namespace

const wchar_t* makerWebPage(int iconId) {
  static const wchar_t* const pages[] = {
      L"https://varnhold.example.org/", L"https://varnhold.example.org/news",
      L"https://varnhold.example.org/forum", L"https://varnhold.example.org/scenarios"};
  if (iconId < cMainMenu::kFirstWebIcon || iconId > cMainMenu::kLastWebIcon) return nullptr;
  return pages[iconId - cMainMenu::kFirstWebIcon];
}

cMainMenu::cMainMenu() {
  logLine(L"----- Main Menu -----");
  loadMenuWallpaper(kSlotMainWallpaper, L"data\\gfx\\wallpaper_main.png");
  addFrameFromLayout(kFrame, 0);
  for (const sMainButton& b : kButtons) addButtonFromLayout(b.id, text(b.textKey), text(b.hintKey), 0);
  for (int k = 0; k < 4; ++k) {
    const int id = kFirstWebIcon + k;
    const int* r = kWebIcons[k];
    CDXUTIcon* icon = nullptr;
    addIcon(id, r[0], r[1], r[2], r[3], 0, 0, 1, 1, 0, false, &icon);
    if (icon) icon->setHint(formatText(kWebIconHints[k], std::wstring(makerWebPage(id))).c_str());
    if (const sGuiLayoutEntry* e = guiLayoutEntry(id); icon && e) {
      icon->setLocation(e->x, e->y);
      icon->setSize(e->width, e->height);
    }
  }
  addVersionText(kVersion);
  setVisible(true);
}

namespace {
// The start-up benchmark's mark: the program ends at the main menu's first frame drawn whole,
// every picture it asked for shown (or refused).
bool quitsAtTheMainMenu() {
  static const bool quitHere = std::getenv("VARNHOLD_QUIT_AT_MAIN_MENU") != nullptr;
  return quitHere;
}

// For tests of the whole program: VARNHOLD_QUICK_GAME=<Comintern|Axis|Allies>:<scenario as listed>
// starts that quick game from the first main menu through the menus' own buttons. A value that
// names no side or no listed scenario ends the program with exit code 3.
void startAskedQuickGame(cMainMenu& menu) {
  static const char* asked = std::getenv("VARNHOLD_QUICK_GAME");
  if (!asked) return;
  const std::string value = std::exchange(asked, nullptr);
  const size_t colon = value.find(':');
  const std::wstring name = colon == std::string::npos ? L"" : fromUtf8(value.substr(colon + 1));
  int button = 0;
  for (const auto& [side, id] : {std::pair{"Comintern", +cScenarioListMenu::kCominternStart},
                                 {"Axis", +cScenarioListMenu::kAxisStart},
                                 {"Allies", +cScenarioListMenu::kAlliesStart}})
    if (value.compare(0, colon, side) == 0) button = id;
  selectedQuickGameName() = name;
  if (button != 0 && !name.empty()) menu.onGuiEvent(EVENT_BUTTON_CLICKED, cMainMenu::kQuickGame, nullptr);
  // The list selects the remembered scenario, or its first row when none is listed so.
  auto* list = dynamic_cast<cScenarioListMenu*>(currentMenu());
  if (!list || name.empty() || selectedQuickGameName() != name) {
    logLine(L"VARNHOLD_QUICK_GAME=%S is not a side (Comintern, Axis, Allies) and a quick game listed",
            value.c_str());
    plat::quitLoop(3);
    return;
  }
  list->onGuiEvent(EVENT_BUTTON_CLICKED, button, nullptr);
}
}  // namespace

void showMainMenu() {
  auto* menu = new cMainMenu();
  setCurrentMenu(menu);
  if (!quitsAtTheMainMenu()) startAskedQuickGame(*menu);
}

std::wstring untoldNoticesBody(const std::vector<std::wstring>& oldestFirst,
                               const std::function<bool(const std::wstring&)>& fits) {
  const size_t total = oldestFirst.size();
  auto moreLine = [total](size_t shown) {
    return shown < total ? L"\n\n" + formatText("untold_messages_more_%i", static_cast<int>(total - shown))
                         : std::wstring();
  };
  auto newestFirst = [&](size_t shown) {
    std::wstring out;
    for (size_t i = 0; i < shown; ++i) {
      if (i) out += L"\n\n";
      out += oldestFirst[total - 1 - i];
    }
    return out + moreLine(shown);
  };
  // Each notice more makes the text taller: the most that fit are found by halving.
  size_t most = 0;
  for (size_t low = 1, high = total; low <= high;) {
    const size_t mid = low + (high - low) / 2;
    if (fits(newestFirst(mid))) {
      most = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (most > 0 || total == 0) return newestFirst(most);
  // Not even the newest fits whole: as much of its start as fits.
  const std::wstring& newest = oldestFirst.back();
  const std::wstring more = moreLine(1);
  size_t length = 0;
  for (size_t low = 1, high = newest.size(); low <= high;) {
    const size_t mid = low + (high - low) / 2;
    if (fits(newest.substr(0, mid) + L"..." + more)) {
      length = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return newest.substr(0, length) + L"..." + more;
}

void showUntoldNotices() {
  const std::vector<std::wstring> notices = takeUntoldNotices();
  if (notices.empty()) return;
  for (const std::wstring& notice : notices) logLine(L"Told from the last run: %s", notice);
  const std::wstring title = text("untold_messages_title");
  // The dialog grows with its text: it keeps its OK inside the window, where a mouse can reach it.
  auto fits = [&title](const std::wstring& body) {
    const int height = guiScreenHeight();
    if (height <= 0) return true;
    const cDialogTekstowy measured(body, title, cDialogTekstowy::kInfoLayout);
    return measured.dialogRect.top + measured.dialogRect.bottom <= height;
  };
  dialogStack().pushDialog(
      new cDialogTekstowy(untoldNoticesBody(notices, fits), title, cDialogTekstowy::kInfoLayout), 0);
}

void showSettingsRefusal() {
  std::optional<sSettingsRefusal> refusal = takeSettingsRefusal();
  if (!refusal) return;
  const std::wstring body = refusal->keptAs.empty()
                                ? formatText("settings_refused_left_%s_%s", refusal->reason, refusal->file)
                                : formatText("settings_refused_kept_%s_%s", refusal->reason, refusal->keptAs);
  dialogStack().pushDialog(
      new cDialogTekstowy(body, text("settings_refused_title"), cDialogTekstowy::kInfoLayout), 0);
}

void returnToMainMenuWithError(const std::wstring& message) {
  logLine(L"%s", message);
  showMainMenu();
  dialogStack().pushDialog(
      new cDialogTekstowy(message, text("loading_error_title"), cDialogTekstowy::kInfoLayout), 0);
}

void cMainMenu::onGuiEvent(int, int controlId, CDXUTControl*) {
  // Each case that makes a new menu touches nothing of this one afterwards: the new menu's
  // constructor deletes it.
  switch (controlId) {
    case kStart:
      releaseMenuWallpaper(kSlotMainWallpaper);
      openScenarioList(SCENARIO_LIST_SINGLE);
      return;
    case kTutorial:
      releaseMenuWallpaper(kSlotMainWallpaper);
      openScenarioList(SCENARIO_LIST_TUTORIAL);
      return;
    case kQuickGame:
      releaseMenuWallpaper(kSlotMainWallpaper);
      openScenarioList(SCENARIO_LIST_QUICK);
      return;
    case kPreferences:
      setCurrentMenu(new cSettingsMenu());
      return;
    case kCredits:
      playCredits(*this);
      return;
    case kExit:
      releaseMenuWallpaper(kSlotMainWallpaper);
      plat::quitLoop(0);
      return;
    default:
      // Without a browser to ask (or when it refuses) the player is told where the page is.
      if (const wchar_t* page = makerWebPage(controlId); page && !application().openWebPage(page))
        dialogStack().pushDialog(
            new cDialogTekstowy(formatText("mainmenu_web_unavailable_%s", std::wstring(page)),
                                text("mainmenu_web_title"), cDialogTekstowy::kInfoLayout),
            0);
      return;
  }
}

void cMainMenu::onRender(float elapsed) {
  drawMenuWallpaper(*this, kSlotMainWallpaper, elapsed);
  if (quitsAtTheMainMenu() && plat::texturesAwaitingPictures() == 0) plat::quitLoop(0);
}

void playCredits(cMenu& menu) {
  menu.setVisible(false);
  std::unique_ptr<iMoviePlayer> player = createMoviePlayer();
  if (player && player->open(L"data\\credits.avi")) {
    logLine(L"Loading credits movie from data\\credits.avi [OK]");
    menuStopSpecificMusic();
    menuPlaySpecificMusic("data/credits.ogg", false);
    player->setVolume(static_cast<int>(settings().musicVolume * 100));
    player->play();
    sleepTraced(100, "mainmenu", 233);
    do {
      sleepTraced(5, "mainmenu", 235);
      // The window's messages keep flowing; a close request ends the movie too.
      const bool open = plat::pumpMessages();
      if (!open || (plat::asyncKeyState(plat::VK_ESCAPE) & 0x8000)) {
        player->stop();
        menuStopSpecificMusic();
      }
      player->present();
    } while (player->isPlaying());
  } else {
    logLine(L"Loading credits movie from data\\credits.avi [FAILED]");
  }
  player.reset();
  menuStopSpecificMusic();
  menuPlaySpecificMusic("data/music/MainMenuMusicLoop.wav", false);
  menu.setVisible(true);
}

}  // namespace vh
