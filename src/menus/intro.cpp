#include "menus/intro.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/sound_bank.h"
#include "base/version.h"
#include "gui/device_objects.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "menus/main_menu.h"
#include "menus/media.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/video.h"

namespace vh {

namespace {
// The most the menu waits for effects still decoding after the logos: the game's own decode in
// a fraction of it.
constexpr std::chrono::milliseconds kEffectsWait{500};

// Main thread only.
int g_logoState = 0;
uint32_t g_logoStart = 0;
plat::Color g_fade = 0xFF000000u;
bool g_skipIntro = false;
bool g_finished = false;

uint32_t now() { return static_cast<uint32_t>(plat::timeMilliseconds()); }

// A file or a folder of that name skips the movies and hurries the logos.
bool introDisabled() {
  std::error_code ec;
  return std::filesystem::exists(resolvePath(L"disable_intro"), ec);
}

plat::Color grey(unsigned v) { return plat::argb(255, v, v, v); }

// The intro's movies, in the order they play.
constexpr std::pair<const wchar_t*, int> kIntroMovies[] = {
    {L"data\\intro.avi", 39}, {L"data\\intro2.avi", 61}, {L"data\\intro3.avi", 82}};

// Plays one movie to its end, or until Escape or the left button is held. False once the
// window is closing, so the remaining movies are left out.
bool playIntroMovie(const wchar_t* path, int sourceLine) {
  std::unique_ptr<iMoviePlayer> player = createMoviePlayer();
  if (!player || !player->open(path)) {
    logLine(L"Loading intro movie from %s [FAILED]", path);
    return true;
  }
  logLine(L"Loading intro movie from %s [OK]", path);
  player->setVolume(static_cast<int>(settings().musicVolume * 100));
  player->play();
  bool open = true;
  do {
    sleepTraced(5, "prevmenu", sourceLine);
    open = plat::pumpMessages();
    if (!open || (plat::asyncKeyState(plat::VK_LBUTTON) & 0x8000) ||
        (plat::asyncKeyState(plat::VK_ESCAPE) & 0x8000))
      player->stop();
    player->present();
  } while (player->isPlaying());
  return open;
}

void updateFade() {
  uint32_t t = now() - g_logoStart;
  if (t / 10 < 255) g_fade = grey(t / 10);
  if (t > 5000 && (t - 5000) / 10 < 255) g_fade = grey(255 - (t - 5000) / 10);
}

void loadSlot(int slot, const wchar_t* path) {
  globalTextureSlot(slot).load(path, cTextureSlot::KIND_FILE, 1);
}

// The textures every later screen needs, once the logos are done.
void finishIntro() {
  g_logoState = 0;
  g_logoStart = 0;
  globalTextureSlot(0).release();
  globalTextureSlot(1).release();
  loadSlot(0, L"data\\gfx\\cur.png");
  hintBox().init(20, 20, 16, 40, static_cast<int>(getDelay(DELAY_CONTROL_HINT)), nullptr);
  loadSlot(1, L"data\\gfx\\console.png");
  loadSlot(kSlotUnknownFlag, kUnknownFlagFile);
  loadSlot(kSlotAtlas, L"data\\gfx\\GUI.png");
  menuPlaySpecificMusic("data/music/MainMenuMusicLoop.wav", true);
  // The effects decode beside the logos; the menu does not wait for those still decoding, which
  // sound once they are loaded.
  soundBank().awaitLoading(kEffectsWait);
  plat::setFrameMoveCallback(nullptr);
  g_finished = true;
  // The main menu's constructor installs the menu callbacks in place of the intro's.
  showMainMenu();
  // A benchmark's run that ends at the main menu shows nothing: what is untold stays for a player.
  if (!plat::quitRequested()) {
    showUntoldNotices();
    showSettingsRefusal();
  }
}

void drawLogo(int slot) {
  plat::Sprite* sprite = gSprite();
  plat::Texture* texture = globalTextureSlot(slot).texture.get();
  if (!sprite || !texture) return;
  const sGuiLayoutEntry* at = guiLayoutEntry(0);
  float x = at ? static_cast<float>(at->x) : 0.0f, y = at ? static_cast<float>(at->y) : 0.0f;
  sprite->begin(plat::SPRITE_ALPHABLEND);
  sprite->draw(texture, nullptr, x, y, 0.0f, g_fade);
  sprite->end();
}

}  // namespace

void prefetchIntroPictures() {
  // The atlas first, since it takes longest to decode; then the rest in the order they are
  // loaded: the logos at the first frame, the main menu's wallpaper last.
  static const wchar_t* const kPictures[] = {
      L"data\\gfx\\GUI.png",           L"data\\gfx\\logof.png",   L"data\\gfx\\logog.png",
      L"data\\gfx\\cur.png",           L"data\\gfx\\console.png", L"data\\gfx\\Flags\\unknown.png",
      L"data\\gfx\\wallpaper_main.png"};
  std::vector<std::string> files;
  for (const wchar_t* picture : kPictures) files.push_back(resolvePath(picture).string());
  plat::prefetchImages(files, limits::kMostPictureBytes);
}

void startIntroMovieDecoder() {
  if (introDisabled()) return;
  for (const auto& [path, line] : kIntroMovies) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(resolvePath(path), ec)) {
      plat::startMovieDecoderEarly();
      return;
    }
  }
}

int introLogoState() { return g_logoState; }
bool introFinished() { return g_finished; }

void showIntro() {
  plat::setMouseCallback(IntroMouseCallback);
  plat::setKeyboardCallback(IntroKeyboardCallback);
  plat::setFrameRenderCallback(IntroFrameRenderCallback);
  plat::setFrameMoveCallback(IntroFrameMoveCallback);
  logLine(L"");
  g_skipIntro = introDisabled();
  if (!g_skipIntro) {
    for (const auto& [path, line] : kIntroMovies)
      if (!playIntroMovie(path, line)) break;
  }
  g_logoState = 0;
  g_logoStart = 0;
  g_finished = false;
}

void advanceIntroLogo() {
  menuStopSpecificMusic();
  if (g_logoState == 1) {
    g_logoStart = now();
    g_logoState = 2;
    menuPlaySpecificMusic("data/music/IntroGameLogo.wav", false);
  } else if (g_logoState == 2) {
    g_logoStart = now();
    g_logoState = 3;
  }
}

void IntroFrameMoveCallback(double /*time*/, float /*elapsed*/) {
  if (g_logoState == 0) {
    loadSlot(0, L"data\\gfx\\logof.png");
    loadSlot(1, L"data\\gfx\\logog.png");
    g_logoStart = now();
    g_logoState = 1;
    menuPlaySpecificMusic("data/music/IntroLogo.wav", false);
  }
  uint32_t t = now();
  if (g_logoState == 1 && t - g_logoStart > 8000) {
    g_logoStart = t;
    g_logoState = 2;
    menuPlaySpecificMusic("data/music/IntroGameLogo.wav", false);
    logLine(L"Start of Logo2");
  }
  if (g_logoState == 2 && t - g_logoStart > 8000) g_logoState = 3;
  updateFade();
  if (g_logoState == 3) {
    finishIntro();
    return;
  }
  if (g_skipIntro && g_logoState != 0 && g_logoState != 3) advanceIntroLogo();
}

void IntroFrameRenderCallback(double /*time*/, float /*elapsed*/) {
  if (plat::failed(plat::beginScene())) return;
  plat::clear(0xFF000000u, 1.0f);
  if (g_logoState == 1)
    drawLogo(0);
  else if (g_logoState == 2)
    drawLogo(1);
  plat::endScene();
  logPictureRefusals();
}

void IntroKeyboardCallback(unsigned /*key*/, bool keyDown, bool /*altDown*/) {
  if (keyDown) advanceIntroLogo();
}

bool IntroMouseCallback(bool left, bool, bool, bool, bool, int, int, int) {
  if (left) advanceIntroLogo();
  return false;
}

}  // namespace vh
