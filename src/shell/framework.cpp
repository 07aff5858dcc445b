#include "shell/framework.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/process_end.h"
#include "base/settings.h"
#include "countries/country.h"
#include "dialogs/dialog.h"
#include "dialogs/panel.h"
#include "dialogs/panels.h"
#include "game/gra.h"
#include "game/save_writer.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "menus/menu.h"
#include "menus/tutorial.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "shell/dialog_stack.h"
#include "shell/input_routing.h"
#include "shell/music.h"
#include "shell/startup.h"
#include "shell/video.h"

namespace vh {

namespace {
constexpr const wchar_t* kArialFace = L"Arial";
constexpr int kArialHeight = 15, kArialWeight = 700;

// Every font that follows the device: the eight GUI fonts, then "Arial".
template <class F>
void forEachFont(F f) {
  for (sGuiFontEntry& e : guiFontTable)
    if (e.font) f(*e.font);
  if (plat::Font* arial = gArialFont()) f(*arial);
}
// The two texture slots of every country of the running game, in country order.
template <class F>
void forEachCountrySlot(F f) {
  cGra* game = gGame();
  if (!game) return;
  for (const auto& country : game->countries) {
    if (!country) continue;
    if (country->unitsSkinTexture) f(*country->unitsSkinTexture);
    if (country->flagTexture) f(*country->flagTexture);
  }
}

// A new device: blank slots are made again, file slots loaded again from their paths.
void slotDeviceCreated(cTextureSlot& slot) {
  if (slot.kind == cTextureSlot::KIND_FILE && !slot.texture) {
    const std::wstring path = slot.path;
    slot.load(path.c_str(), cTextureSlot::KIND_FILE, slot.mipLevels);
  } else {
    slot.onDeviceCreated();
  }
}
}  // namespace

void prefetchDeviceFonts() {
  std::vector<plat::FontRequest> fonts;
  for (const sGuiFontEntry& e : guiFontTable)
    if (!e.face.empty()) fonts.push_back({e.face, e.height, e.weight});
  fonts.push_back({kArialFace, kArialHeight, kArialWeight});
  plat::prefetchFonts(std::move(fonts));
}

plat::Result DeviceCreatedCallback() {
  logLine(L"Device create");
  createGuiFontObjects();
  deviceObjects().arial = plat::createFont(kArialFace, kArialHeight, kArialWeight);
  // The dialogs' own fonts, atlas textures and sprite follow the device with the rest; without
  // them no dialog can be drawn, so the device's creation fails.
  if (const HRESULT gui = guiOnDeviceCreated(); FAILED(gui)) {
    logLine(L"Device create: the dialogs' fonts, textures or sprite failed (0x%08X)",
            static_cast<unsigned>(gui));
    return plat::kFail;
  }
  onTextureSlotsDeviceCreated();
  forEachCountrySlot(slotDeviceCreated);
  logLine(L"Device create end");
  return plat::kOk;
}

plat::Result DeviceResetCallback() {
  logLine(L"Device reset");
  forEachFont([](plat::Font& f) { f.onDeviceReset(); });
  guiOnDeviceReset();
  deviceObjects().sprite = plat::createSprite();
  if (!gSprite()) return plat::kFail;
  deviceObjects().line = plat::createLine();
  if (!gLine()) return plat::kFail;
  logLine(L"Device reset end");
  return plat::kOk;
}

void DeviceLostCallback() {
  logLine(L"Device lost");
  onTextureSlotsDeviceLost();
  forEachCountrySlot([](cTextureSlot& slot) { slot.preload(); });
  forEachFont([](plat::Font& f) { f.onDeviceLost(); });
  if (cGra* game = gGame(); game && game->flyingTexts) game->flyingTexts->onLostDevice();
  guiOnDeviceLost();
  deviceObjects().sprite.reset();
  deviceObjects().line.reset();
  logLine(L"Device lost end");
}

void DeviceDestroyedCallback() {
  logLine(L"Device destroy");
  onTextureSlotsDeviceDestroyed();
  // Dropped, not forgotten: the next device brings the pictures back.
  forEachCountrySlot([](cTextureSlot& slot) { slot.dropTexture(); });
  releaseGuiFontObjects();
  // The captions make their fonts again when they are next drawn.
  if (cGra* game = gGame(); game && game->flyingTexts) game->flyingTexts->releaseFonts();
  guiOnDeviceDestroyed();
  deviceObjects().arial.reset();
  deviceObjects().sprite.reset();
  deviceObjects().line.reset();
  logLine(L"Device destroy end");
}

void FrameRenderCallback(double /*time*/, float elapsed) {
  // Scoped, so a frame that throws leaves no lock behind for the worker to wait on.
  AppLockGuard appLock(nullptr, 0);
  struct NetworkLockGuard {
    NetworkLockGuard() { enterNetworkLock(nullptr, 0); }
    ~NetworkLockGuard() { leaveNetworkLock(nullptr, 0); }
    NetworkLockGuard(const NetworkLockGuard&) = delete;
    NetworkLockGuard& operator=(const NetworkLockGuard&) = delete;
  } networkLock;
  // A save of the end of a turn that failed on the disk is told once it has ended.
  cSaveGameWriter::tellFinishedSave();
  cGra* game = gGame();
  if (gInfoPanel && game && gInfoPanel->isVisible() && !gInfoPanel->isHidden() && game->temp.currentCountry)
    gInfoPanel->refreshValues();
  plat::Result hr = plat::beginScene();
  if (plat::failed(hr)) {
    logLine(L"-- Begin scene problem (%ld)", static_cast<long>(hr));
  } else {
    plat::clear(0x00000000u, 1.0f);
    if (game) {
      int state = game->getGameState();
      if (state != GS_CONSTRUCTED && state != GS_LOADED && state != GS_SEA_BATTLE_SCREEN)
        game->render(elapsed);
    }
    if (cMenu* menu = currentMenu()) menu->onRender(elapsed);
    for (cDialog* dialog : cDialogStack::snapshot())
      if (dialog->id >= 0 && dialog->isVisible()) dialog->onRender(elapsed);
    if (game && game->tutorial) {
      int state = game->getGameState();
      if (state != GS_CONSTRUCTED && state != GS_LOADED)
        static_cast<cTutorial*>(game->tutorial.get())->render(nullptr, elapsed);
    }
    hintBox().render();
  }
  plat::endScene();
  logPictureRefusals();
  logCodecLines();
  // The frames' lines reach the log's file soon, a write for several frames.
  consoleLog().flushWhenDue();
}

void onFrameworkPause(bool timePaused) { muteMusic(timePaused); }

unsigned framePauseMilliseconds() { return settings().framePauseMs; }

void frameSleep() {
  unsigned pause = framePauseMilliseconds();
  bool held = mainLoopHoldActive();
  if (held) leaveMainLoopHold();
  if (pause > 0) {
    plat::sleepMilliseconds(static_cast<int>(pause));
  } else if (held) {
    // No frame limit: a thread waiting for the lock still gets in between two frames.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (appLockContended() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  }
  if (held) enterMainLoopHold();
}

// The window closes (its button, the menu's Exit, SIGTERM or SIGINT): an autosave still being
// written lands first, and a failure the player has not seen is kept for the next start.
void onWindowClose() {
  runProcessEndStep();
  destroyGame();
}

void registerFrameworkCallbacks() {
  plat::setDeviceCallbacks(DeviceCreatedCallback, DeviceResetCallback, DeviceLostCallback,
                           DeviceDestroyedCallback);
  plat::setMsgProc(MsgProcCallback);
  plat::setPauseHook(onFrameworkPause);
  plat::setFrameSleepHook(frameSleep);
  plat::setCloseHook(onWindowClose);
  plat::setCallbackErrorHook([](const char* where, const char* what) {
    logLine(L"Error in the %S: %S; the game goes on", where, what);
  });
  plat::setDisplayLostHook([] { fatalExit(1, L"The connection to the display was lost: the game ends"); });
}

}  // namespace vh
