// vhtool menu-shot OUTDIR [WIDTHxHEIGHT] [--game DIR]: draws the menus headless through the
// program's own frame render and writes one PNG per screen: main menu, scenario list, loading
// screen, scenario settings (the sample scenario's countries), pause menu with its exit question.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/locks.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/scroll_bar.h"
#include "gui/texture_slot.h"
#include "menus/loading_menu.h"
#include "menus/main_menu.h"
#include "menus/pause_menu.h"
#include "menus/scenario_menus.h"
#include "menus/scenario_settings_menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/hooks.h"
#include "shell/startup.h"
#include "vhtool.h"

namespace {

using namespace vh;

// Takes the menus through a fixed sequence of screens and saves a picture of each. runMenuShot
// sets up the data, layout, texts, hooks, window and device that the menus use, then opens one
// screen after another; each step works on the state the one before it left, so the order matters.
// shoot waits for the pictures and runs 20 frames of 0.05 seconds, one second of menu time, before
// it saves. A picture that cannot be saved does not stop the run, but the exit code becomes 1.
bool shoot(const std::string& dir, const std::string& name) {
  vhtool::awaitPictures();
  for (int k = 0; k < 20; ++k) FrameRenderCallback(0.0, 0.05f);  // the controls fade in
  const std::string path = dir + "/" + name + ".png";
  const bool ok = plat::saveScreenshot(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

int runMenuShot(const vhtool::Args& args) {
  std::string out, gameDir;
  int w = 1024, h = 768;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game" && i + 1 < args.size())
      gameDir = args[++i];
    else if (out.empty())
      out = args[i];
    else if (std::sscanf(args[i].c_str(), "%dx%d", &w, &h) != 2 || w < 640 || h < 480)
      out.clear();
  }
  // Empty when no folder was given, or when a last argument such as 320x200, below the 640 by 480
  // minimum, cleared it.
  if (out.empty()) {
    std::fprintf(stderr, "usage: vhtool menu-shot OUTDIR [WIDTHxHEIGHT] [--game DIR]\n");
    return 2;
  }
  // Made absolute before the current directory changes, or a relative folder would be looked for
  // inside the game folder.
  out = std::filesystem::absolute(out).string();
  std::filesystem::create_directories(out);
  // The environment variable counts only without --game; with neither, the current directory stays
  // as it is.
  if (gameDir.empty())
    if (const char* g = std::getenv("VH_GAME_DIR")) gameDir = g;
  std::error_code ec;
  if (!gameDir.empty()) std::filesystem::current_path(gameDir, ec);
  // The last argument 0 keeps a driver that the caller has already set. Both variables must be in
  // place before the window is created.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setPBEMData(new sPBEMGameData());
  createAppLock();
  setGuiScreenSize(w, h);
  // The layout file is chosen by the screen size, so a size without a readable layout ends the run
  // here.
  if (!readGuiLayoutFile(guiLayoutFileName(w, h))) {
    std::fprintf(stderr, "vhtool menu-shot: no layout for %dx%d in the game folder\n", w, h);
    return 1;
  }
  loadStringBase();
  installShellHooks();
  registerFrameworkCallbacks();
  if (!plat::createWindow(L"menu-shot", w, h, false) || plat::failed(plat::createDevice())) {
    std::fprintf(stderr, "vhtool menu-shot: cannot start the platform layer headless\n");
    return 1;
  }
  globalTextureSlot(kSlotAtlas).load(L"data\\gfx\\GUI.png", cTextureSlot::KIND_FILE, 1);
  globalTextureSlot(kSlotUnknownFlag).load(L"data\\gfx\\Flags\\unknown.png", cTextureSlot::KIND_FILE, 1);
  hintBox().init(20, 20, 16, 40, 400, nullptr);
  bool ok = true;
  showMainMenu();
  // shoot stands before "&& ok" so that it runs even after an earlier failure; the other way
  // round, one failed picture would skip all later ones.
  ok = shoot(out, "1_main_menu") && ok;
  openScenarioList(SCENARIO_LIST_SINGLE);
  ok = shoot(out, "2_scenario_list") && ok;
  auto* loading = new cLoadingMenu(LM_NEW_SCENARIO);
  setCurrentMenu(loading);
  // Nothing is being loaded here that would move the bar, so it gets a fixed value for the
  // picture.
  if (auto* bar = static_cast<CDXUTProgressBar*>(loading->getControlById(cLoadingMenu::kProgressBar)))
    bar->setValue(60);
  ok = shoot(out, "3_loading") && ok;
  // The sample scenario's countries, as the loader reads them.
  auto* game = new cGra(LM_NEW_SCENARIO);
  setGame(game);
  game->loadCountries(L"data\\scenarios\\Sample1939\\%s", L"Sample1939");
  for (auto& c : game->countries) c->loadFlagTexture(L"Sample1939");
  selectedScenarioName() = L"Europe 1939 (sample)";
  openScenarioSettingsMenu(LM_NEW_SCENARIO);
  ok = shoot(out, "4_scenario_settings") && ok;
  auto* settings = static_cast<cScenarioSettingsMenu*>(currentMenu());
  settings->checkSettings();  // no human country yet: the refusal shows
  ok = shoot(out, "5_settings_refused") && ok;
  // Takes the refusal off the dialog stack before the next screen is opened.
  cDialogStack::closeTop(-1);
  game->setGameStateQuiet(GS_HUMAN_TURN);
  openPauseMenu();
  ok = shoot(out, "6_pause_menu") && ok;
  // Hands the exit control's event straight to the menu's handler, so the question comes up
  // without mouse input.
  currentMenu()->onGuiEvent(0x101, cPauseMenu::kExit, nullptr);
  ok = shoot(out, "7_exit_question") && ok;
  cDialogStack::closeTop(-1);
  // Menu and game go first, then the shared textures, and the device last.
  deleteCurrentMenu();
  destroyGame();
  releaseGlobalTextureSlots();
  plat::destroyWindowAndDevice();
  return ok ? 0 : 1;
}

const bool registeredMenuShot =
    vhtool::registerCommand("menu-shot", "menu-shot OUTDIR [WIDTHxHEIGHT] [--game DIR]", &runMenuShot);

}  // namespace
