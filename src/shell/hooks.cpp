#include "shell/hooks.h"

#include "base/game_date.h"
#include "dialogs/dialog.h"
#include "dialogs/panel.h"
#include "dialogs/screen_hooks.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "platform/message_box.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/input_routing.h"
#include "shell/music.h"
#include "shell/video.h"
#include "shell/worker.h"
#include "units/unit_draw.h"
#include "world/model.h"
#include "world/panel_view.h"

namespace vh {

namespace {
void pushModal(std::unique_ptr<iModalDialog> modal, int position) {
  // Every modal dialog is one of the dialogs layer's; anything else is refused and freed.
  if (dynamic_cast<cDialog*>(modal.get()) == nullptr) return;
  cDialogStack::push(static_cast<cDialog*>(modal.release()), position);
}

bool waitUntilClosed(const iModalDialog* modal) {
  return cDialogStack::waitUntilClosed(dynamic_cast<const cDialog*>(modal));
}

void renderGamePanels(float elapsed) {
  runPendingPanelRefreshes();
  cPanel* order[] = {gMinimapPanel, gHexPanel, gUnitPanel, gAttackPanel, gDiplomacyPanel, gInfoPanel};
  for (cPanel* panel : order)
    if (panel && !panel->isHidden()) panel->onRender(elapsed);
}

bool impulsesOfRunningGame(int month, int* impulses) {
  cModel* model = gModel();
  if (!model) return false;
  *impulses = model->consts.impulsesPerMonth(month);
  return true;
}
}  // namespace

void installShellHooks() {
  sScreenHooks& screen = screenHooks();
  screen.menuFrameMove = MenuFrameMoveCallback;
  screen.menuMouse = MenuMouseCallback;
  screen.menuKeyboard = MenuKeyboardCallback;
  screen.frameRender = FrameRenderCallback;
  screen.dialogGuiEvent = DialogGuiEventCallback;
  screen.panelGuiEvent = PanelGuiEventCallback;
  screen.gamePanelGuiEvent = GamePanelGuiEventCallback;
  screen.closeTopDialogs = [](int count) { cDialogStack::closeTop(count); };

  sGameHooks& game = gameHooks();
  game.stopWorker = stopAiThread;
  game.pushModal = pushModal;
  game.waitUntilClosed = waitUntilClosed;
  game.onWorkerThread = onWorkerThread;
  game.createGamePanels = vh::createGamePanels;
  game.forgetGamePanels = clearPanelPointers;
  game.renderGamePanels = renderGamePanels;
  game.menuMouse = MenuMouseCallback;
  game.menuKeyboard = MenuKeyboardCallback;
  game.gameMouse = GameMouseCallback;
  game.gameKeyboard = GameKeyboardCallback;
  game.stopSpecificMusic = [] {
    if (MusicManager* music = gMusicManager()) music->stopSpecificFile();
  };
  game.selectMusicPlaylist = [](int playlist) {
    MusicManager* music = gMusicManager();
    return music && music->selectPlaylist(playlist);
  };
  game.informationBox = plat::showInformationBox;

  installMenuMedia();
  setPanelView(&gamePanelsView());
  installUnitDrawing();
  setImpulsesPerMonthSource(impulsesOfRunningGame);
}

}  // namespace vh
