#include "shell/startup.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "base/fatal.h"
#include "base/format.h"
#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process_end.h"
#include "base/random.h"
#include "base/safe_folder.h"
#include "base/settings.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "base/threads.h"
#include "dialogs/panels.h"
#include "dialogs/settings_dialog.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_writer.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "menus/intro.h"
#include "menus/menu.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/input.h"
#include "platform/video.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/hooks.h"
#include "shell/music.h"
#include "shell/video.h"

namespace vh {

namespace {
uint32_t readLe32(const unsigned char* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void appendLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

sSeeds clockSeeds() {
  sSeeds s;
  s.seed = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
  s.aiSeed = static_cast<int32_t>(plat::tickCount());
  return s;
}

sSeeds applySeedFile(const std::filesystem::path& file, sSeeds computed) {
  const std::optional<std::string> read = readWholeFile(file);
  if (!read) return computed;
  // Each value starts at its preset; a short file leaves the preset, which means "not given".
  uint32_t values[2] = {kSeedPreset, kAiSeedPreset};
  for (size_t i = 0; i < 2 && read->size() >= 4 * (i + 1); ++i)
    values[i] = readLe32(reinterpret_cast<const unsigned char*>(read->data()) + 4 * i);
  sSeeds used = computed;
  if (values[0] != kSeedPreset) used.seed = static_cast<int32_t>(values[0]);
  if (values[1] != kAiSeedPreset) used.aiSeed = static_cast<int32_t>(values[1]);
  std::string bytes;
  appendLe32(bytes, static_cast<uint32_t>(used.seed));
  appendLe32(bytes, static_cast<uint32_t>(used.aiSeed));
  // A file that cannot be rewritten keeps its old bytes; the seeds in use stay the same.
  writeFileReplacing(file, bytes);
  return used;
}

void destroyGame() {
  if (cGra* game = gGame()) {
    delete game;  // the teardown stops the worker first
    setGame(nullptr);
  }
  // The game graphics; the cursor, console and atlas slots before them stay.
  releaseGameTextureSlots();
}

namespace {
// For tests of the whole program: VARNHOLD_AUTOCLOSE_FRAMES=N closes the window after N frames;
// with VARNHOLD_QUICK_GAME (see showMainMenu), N frames of the game once it plays.
int autoCloseFrames() {
  const char* v = std::getenv("VARNHOLD_AUTOCLOSE_FRAMES");
  if (!v || !*v) return 0;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  return (end && *end == 0 && n > 0 && n < 1000000) ? static_cast<int>(n) : 0;
}
int g_autoCloseLeft = 0;
std::thread::id g_mainThread;

// A data file's fatal error ends the game and the framework before the process ends. Met on
// the worker, the game is ended under the application lock, so no frame draws it half gone;
// the window belongs to the main thread and goes with the process.
void endGameOnFatalError() {
  if (std::this_thread::get_id() == g_mainThread) {
    destroyGame();
    plat::destroyWindowAndDevice();
    return;
  }
  enterAppLock(nullptr, 0);
  destroyGame();
  leaveAppLock(nullptr, 0);
}
void autoCloseFrameMark() {
  static const bool countsTheGame = std::getenv("VARNHOLD_QUICK_GAME") != nullptr;
  // The game plays once no menu (the main menu, the list, the loading screen) is over it.
  if (countsTheGame && (!gGame() || currentMenu())) return;
  if (g_autoCloseLeft > 0 && --g_autoCloseLeft == 0) plat::postClose();
}

// A saved size the display does not show (a Settings.ini of a larger screen) would open a window
// past the screen's edges: the largest size it shows with a layout instead, logged as a size
// without a layout is. Settings.ini keeps the player's choice.
void fitScreenToDisplay(bool windowed) {
  plat::DisplayMode desktop;
  if (plat::headlessVideo() || !plat::desktopDisplayMode(&desktop)) return;
  const int width = guiScreenWidth(), height = guiScreenHeight();
  const auto [fitWidth, fitHeight] =
      startingResolution(width, height, displayResolutions(), windowed, desktop.width, desktop.height);
  if (fitWidth == width && fitHeight == height) return;
  if (windowed)
    logLine(L"Settings.ini: a %ix%i window does not fit the %ix%i display; the game starts at %ix%i", width,
            height, desktop.width, desktop.height, fitWidth, fitHeight);
  else
    logLine(L"Settings.ini: the %ix%i display has no %ix%i mode; the game starts at %ix%i", desktop.width,
            desktop.height, width, height, fitWidth, fitHeight);
  setGuiScreenSize(fitWidth, fitHeight);
  loadGuiLayout();
}
}  // namespace

int WinMain() {
  // The intro's first movie waits for its decoder's libraries (the codec's, the longest start of
  // all): they load beside everything that follows.
  startIntroMovieDecoder();
  // Decoding the start-up's pictures takes longer than starting the window and the sound.
  prefetchIntroPictures();
  // Seeds from the clock, replaced by those of "seed.txt" when it exists.
  sSeeds seeds = applySeedFile(resolvePath(L"seed.txt"), clockSeeds());
  // The network lock (made by the play-by-e-mail data), then the application lock.
  setPBEMData(new sPBEMGameData());
  createAppLock();
  // The banner and the seeds in the log.
  logLine(L"Running %s v%.2f", kProductName, getGameVersion());
  logLine(L"Seed: %d, ai seed: %d", seeds.seed, seeds.aiSeed);
  if (const std::string gaps = plat::decoderSandboxGaps(); !gaps.empty()) logLine(L"%S", gaps.c_str());
  // The sound device opens beside the window (SDL's driver may load its sound server's
  // libraries). Started after the picture threads and the first log line, since a thread's start
  // and a thread's first log line wait for the loader's lock, which a library's loading holds
  // throughout.
  plat::initAudioInBackground();
  // The wide-character layer is part of the platform and always there: nothing to load. The
  // generator is seeded after the banner and the seeds are logged.
  seedRandom(static_cast<unsigned>(seeds.seed));
  // The settings.
  loadSettings();
  // Saves that a killed process left half swapped come back before any list shows them.
  recoverInterruptedFolders(cSaveGameWriter::savesRoot());
  recoverInterruptedFolders(cSaveGameWriter::pbemSavesRoot());
  // And the single files a killed process was replacing keep no temporary beside them.
  removeLeftTemporaries(resolvePath(settingsStore().fileName));
  removeLeftTemporaries(pbemRepoFile());
  bool fullScreen = !settings().windowed;
  // The GUI layout of the settings' size; a size without one (an unreadable Settings.ini too)
  // becomes the default size, so the window takes the size of the layout read.
  loadGuiLayout();
  fitScreenToDisplay(!fullScreen);
  const int width = guiScreenWidth(), height = guiScreenHeight();
  prefetchDeviceFonts();
  // No menu and no panels yet.
  setCurrentMenu(nullptr);
  clearPanelPointers();
  // The framework's callbacks (the program takes no command line) and the cursor shown.
  registerFrameworkCallbacks();
  plat::showCursor(true);
  g_mainThread = std::this_thread::get_id();
  setFatalEndGameHook(endGameOnFatalError);
  installShellHooks();
  // The window and the device.
  if (!plat::createWindow(windowTitle(), width, height, fullScreen))
    fatalExit(1, L"The game window could not be created");
  if (plat::failed(plat::createDevice())) fatalExit(1, L"The graphics device could not be created");
  // The sound effects.
  initSoundBank();
  // The music.
  setMusicManager(std::make_unique<MusicManager>(configuredMusicVolume()));
  // The intro movies (skipped with "disable_intro").
  showIntro();
  // The string base, in the language the settings set.
  loadStringBase();
  // The message loop: the main thread holds the application lock except for its frame sleep.
  g_autoCloseLeft = autoCloseFrames();
  if (g_autoCloseLeft > 0)
    plat::setFrameSleepHook([] {
      frameSleep();
      autoCloseFrameMark();
    });
  enterMainLoopHold();
  int exitCode = plat::runMessageLoop();
  leaveMainLoopHold();
  // The sound device closes beside the rest of the end.
  plat::beginClosingAudio();
  // A save still being written (the autosave of a turn ended just before) lands before the end;
  // a failure the player has not seen is told at the next start.
  runProcessEndStep();
  // The end: what is still open goes before the window: dialogs, the menu, the game.
  cDialogStack::closeTop(-1);
  deleteCurrentMenu();
  if (gGame()) destroyGame();
  plat::destroyWindowAndDevice();
  deleteAppLock();
  // The music's streams and the sound effects go before the mixer they play on.
  setMusicManager(nullptr);
  soundBank().releaseAll();
  plat::shutdownForExit();
  // No thread outlives main: the workers' threads (closing the old log, finishing a save) end here.
  endBackgroundThreads();
  return exitCode;
}

}  // namespace vh
