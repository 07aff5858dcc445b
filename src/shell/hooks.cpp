#include "shell/hooks.h"

#include "ai/country_ai.h"
#include "base/game_date.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/chat_box.h"
#include "dialogs/convoys_dialog.h"
#include "dialogs/dialog.h"
#include "dialogs/event_dialog.h"
#include "dialogs/fleets_dialog.h"
#include "dialogs/game_over_dialog.h"
#include "dialogs/hotkeys_dialog.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/panel.h"
#include "dialogs/purchase_dialog.h"
#include "dialogs/research_dialog.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/statistics_dialog.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_panel.h"
#include "dialogs/units_dialog.h"
#include "events/events_manager.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/screen_commands.h"
#include "gui/texture_slot.h"
#include "menus/loading_menu.h"
#include "menus/main_menu.h"
#include "menus/pause_menu.h"
#include "menus/scenario_settings_menu.h"
#include "menus/sea_battle_menu.h"
#include "menus/tutorial.h"
#include "platform/message_box.h"
#include "platform/web_page.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/input_routing.h"
#include "shell/music.h"
#include "shell/startup.h"
#include "shell/video.h"
#include "shell/worker.h"
#include "turn/sea_battle_screen.h"
#include "units/unit_draw.h"
#include "units/unit_hooks.h"
#include "world/fleets_dialog_opener.h"
#include "world/map_render.h"
#include "world/model.h"
#include "world/panel_view.h"

namespace vh {

namespace {
void pushModal(std::unique_ptr<iModalDialog> modal, int position) {
  // Every modal dialog is one of the dialogs layer's; anything else is refused and freed.
  if (dynamic_cast<cDialog*>(modal.get()) == nullptr) return;
  cDialogStack::push(static_cast<cDialog*>(modal.release()), position);
}

// The dialog may be closed and freed by the main thread before the worker starts waiting: it
// is looked for by address, never cast or read.
bool waitUntilClosed(const iModalDialog* modal) { return cDialogStack::waitUntilClosed(modal); }

void renderGamePanels(float elapsed) {
  runPendingPanelRefreshes();
  cPanel* order[] = {gMinimapPanel, gHexPanel, gUnitPanel, gAttackPanel, gDiplomacyPanel, gInfoPanel};
  for (cPanel* panel : order)
    if (panel && !panel->isHidden()) panel->onRender(elapsed);
}

// A control of the visible top dialog or of a shown panel is under the mouse.
bool controlUnderMouse() {
  if (cDialog* top = cDialogStack::top(); top && !top->dialog.minimized && top->dialog.mouseOverControl)
    return true;
  cPanel* order[] = {gUnitPanel, gAttackPanel, gHexPanel, gInfoPanel, gDiplomacyPanel, gMinimapPanel};
  for (cPanel* panel : order)
    if (panel && !panel->isHidden() && panel->dialog.mouseOverControl) return true;
  return false;
}

void humanTurnPanels(bool autoShowingPanels) {
  if (gInfoPanel) {
    gInfoPanel->refreshValues();
    gInfoPanel->setHumanTurnMode();
  }
  if (gMinimapPanel) gMinimapPanel->refreshDate();
  // A dialog of the unit panel that went with the last turn blocks nothing in the new one.
  if (gUnitPanel) gUnitPanel->forgetPendingDialog();
  refreshPanel(PANEL_UNIT);
  if (!autoShowingPanels) {
    if (gHexPanel) gHexPanel->setHidden(false);
    if (gUnitPanel) gUnitPanel->setHidden(false);
    if (gAttackPanel) gAttackPanel->setHidden(true);
  }
  if (gDiplomacyPanel) gDiplomacyPanel->restoreSavedHidden();
}

void aiTurnPanels() {
  if (gInfoPanel) {
    gInfoPanel->refreshValues();
    gInfoPanel->humanTurnLook = false;
  }
  if (gMinimapPanel) gMinimapPanel->refreshDate();
  cPanel* hidden[] = {gHexPanel, gUnitPanel, gAttackPanel, gDiplomacyPanel};
  for (cPanel* panel : hidden)
    if (panel) {
      panel->savedHidden = panel->isHidden();
      panel->setHidden(true);
    }
}

// The info panel's buttons that show or hide a panel.
cPanel* panelOfToggle(int controlId) {
  switch (controlId) {
    case 350:
      return gUnitPanel;
    case 400:
      return gHexPanel;
    case 450:
      return gAttackPanel;
    case 600:
      return gDiplomacyPanel;
    default:
      return nullptr;
  }
}

void endHumanTurnOfGame() {
  if (cGra* game = gGame()) game->endTurnFromScreen();
}

void releaseGameTextures() {
  // The pause menu's wallpaper shares the menus' slot; the next menu loads its own.
  constexpr int kSlotSharedWallpaper = 6;
  globalTextureSlot(kSlotSharedWallpaper).release();
  if (cGra* game = gGame())
    for (auto& country : game->countries) {
      if (!country) continue;
      if (country->flagTexture) country->flagTexture->release();
      if (country->unitsSkinTexture) country->unitsSkinTexture->release();
    }
}

void installGameScreenHooks() {
  sGameScreenHooks& screen = gameScreenHooks();
  screen.pushEndTurnConfirmation = [] { cDialogStack::push(new cDialogPotwKoncaTury(), 0); };
  screen.pushPbemChat = [] { cDialogStack::push(new cDialogPBEMChatbox(), 0); };
  // F1: the settings over the paused game, as the pause menu opens them (not in a tutorial).
  screen.pushSettingsDialog = [] {
    cGra* game = gGame();
    if (!game || game->loadMode == LM_TUTORIAL || !cGra::canBePaused(game->getGameState())) return;
    game->pause();
    cDialogStack::push(new cDialogUstawien(), 0);
  };
  screen.togglePanelHidden = [](int controlId) {
    if (cPanel* panel = panelOfToggle(controlId)) panel->setHidden(!panel->isHidden());
  };
  screen.togglePanelButtons = [] {
    if (gInfoPanel) gInfoPanel->togglePanelButtons();
  };
  screen.clickInfoPanelButton = [](int controlId) {
    if (!gInfoPanel) return false;
    gInfoPanel->clickButton(controlId);
    gInfoPanel->dialog.enableNonUserEvents(false);
    return true;
  };
  screen.showReportDialog = [](std::wstring_view text, std::wstring_view title) {
    cDialogStack::push(new cDialogTekstowy(std::wstring(text), std::wstring(title)), 0);
  };
  screen.hasTopDialog = [] {
    cDialog* top = cDialogStack::top();
    return top && !top->dialog.minimized;
  };
  unitScreenHooks().showTextDialog = [](std::wstring_view text, std::wstring_view title) {
    cDialogStack::push(new cDialogTekstowy(std::wstring(text), std::wstring(title)), 0);
  };
}

// A management dialog of the game screen's buttons and keys, for the current country.
cDialog* makeManagementDialog(int dialogId, int param) {
  cGra* game = gGame();
  switch (dialogId) {
    case DLG_UNITS:
      return game && game->temp.currentCountry
                 ? new cDialogJednostek(game->temp.currentCountry->id, param != 0)
                 : nullptr;
    case DLG_PURCHASE:
      return new cDialogZakupow();
    case DLG_RESEARCH:
      return new cDialogResearchu();
    case DLG_HOT_KEYS:
      return new cDialogSkrotowKlawiszowych();
    case DLG_CONVOYS:
      return new cDialogKonwojow();
    case DLG_STATISTICS:
      return new cDialogStatystyk();
    default:
      return nullptr;
  }
}

// An open dialog of that ID closes down to it; otherwise a new one goes on top.
bool toggleManagementDialog(int dialogId, int param) {
  if (cDialogStack::findById(dialogId)) {
    cDialogStack::closeDownTo(dialogId);
    return true;
  }
  cDialog* dialog = makeManagementDialog(dialogId, param);
  if (!dialog) return false;
  cDialogStack::push(dialog, 0);
  return true;
}

template <class T>
T* topDialogOf(int dialogId) {
  cDialog* top = cDialogStack::top();
  return top && top->id == dialogId ? static_cast<T*>(top) : nullptr;
}

cDialogKonwojow* openConvoysDialog() {
  return static_cast<cDialogKonwojow*>(cDialogStack::findById(DLG_CONVOYS));
}

void showConvoysDialogAgain() {
  if (cDialogKonwojow* d = openConvoysDialog()) {
    d->setVisible(true);
    d->fillConvoyList(-1);
    d->updateControls();
  }
}

// The shell's opener of the fleets dialog for the hex selection.
class cShellFleetsDialogOpener final : public iFleetsDialogOpener {
 public:
  bool anyDialogOpen() const override { return cDialogStack::size() > 0; }
  void openFleetsDialog(int seaNodeId) override { cDialogStack::push(new cDialogFlot(seaNodeId), 0); }
};
cShellFleetsDialogOpener gFleetsDialogOpener;

void installManagementDialogHooks() {
  sGameScreenHooks& screen = gameScreenHooks();
  screen.toggleDialog = [](int dialogId, int param) { return toggleManagementDialog(dialogId, param); };
  screen.fleetsDialogLists = [](std::vector<cFleet*>* fleets, std::vector<cJednostkaMorska*>* ships) {
    cDialogFlot* d = topDialogOf<cDialogFlot>(DLG_FLEETS);
    if (d) *fleets = d->selectedFleets, *ships = d->selectedShips;
    return d != nullptr;
  };
  screen.refreshTopDialog = [](int layoutId) {
    if (cDialog* top = cDialogStack::top(); top && top->id == layoutId) top->onResume();
  };
  screen.convoyKind = [] { return 0; };  // a convoy made on the map starts as a supply convoy
  screen.setConvoyDeparture = [](int nodeId) { cDialogKonwojow::departureNodeId = nodeId; };
  screen.setConvoyDestination = [](int nodeId) { cDialogKonwojow::destinationNodeId = nodeId; };
  screen.createConvoyFromMap = [] {
    if (cDialogKonwojow* d = openConvoysDialog()) d->createConvoyFromMap();
  };
  screen.showConvoysDialog = showConvoysDialogAgain;
  screen.chosenReserveUnit = [] { return cDialogJednostek::chosenReserveUnit(); };
  screen.setReserveListVisible = [](bool visible) {
    if (gInfoPanel) gInfoPanel->setDeployListVisible(visible);
  };
  setFleetsDialogOpener(&gFleetsDialogOpener);
}

// The settings dialog's music volume: the music manager's, when the game has one.
class cShellMusicVolume final : public iMusicVolume {
 public:
  void setMusicVolume(float volume) override {
    if (MusicManager* music = gMusicManager()) music->setVolume(volume);
  }
};
cShellMusicVolume gMusicVolume;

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
  screen.forgetTopDialog = cDialogStack::forget;
  screen.pushDialog = cDialogStack::push;
  screen.menuGuiEvent = MenuGuiEventCallback;
  screen.runOneFrame = plat::frameStep;
  screen.destroyGame = destroyGame;
  screen.startWorker = startAiThread;
  screen.openWebPage = [](const wchar_t* address) { plat::openWebPage(address); };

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
  game.setLoadingProgress = setLoadingProgress;
  game.startWorkerFromLoader = startWorkerFromLoader;
  game.openScenarioSettingsMenu = openScenarioSettingsMenu;
  game.returnToMainMenuWithError = returnToMainMenuWithError;
  game.openPauseMenu = openPauseMenu;
  // The worker's information texts (surrenders, sieges, events, a new doctrine level): text
  // dialogs of the information layout that the worker pushes and waits for.
  game.makeTextDialog = [](std::wstring_view body, std::wstring_view title,
                           int /*kind*/) -> std::unique_ptr<iModalDialog> {
    return std::make_unique<cDialogTekstowy>(std::wstring(body), std::wstring(title),
                                             cDialogTekstowy::kInfoLayout);
  };
  game.makeEventDialog = [](const sEventView& event) { return makeEventDialog(event); };
  // The results at the end of a game.
  game.makeGameOverDialog = [](std::wstring_view text) -> std::unique_ptr<iModalDialog> {
    return std::make_unique<cDialogGameOver>(std::wstring(text));
  };
  game.pushTextDialog = [](std::wstring_view text, std::wstring_view title, int layout) {
    cDialogStack::push(new cDialogTekstowy(std::wstring(text), std::wstring(title), layout), 0);
  };
  cDialogPotwKoncaTury::endHumanTurn = endHumanTurnOfGame;
  game.releaseGameTextures = releaseGameTextures;
  game.gameFrameMove = GameFrameMoveCallback;
  game.createTutorial = createGameTutorial;
  game.beginTutorial = beginGameTutorial;
  game.createCountryPlayer = [](int countryId) -> std::unique_ptr<iCountryPlayer> {
    return std::make_unique<cCountryAI>(countryId);
  };
  game.requestEndOfTurnCheck = requestEndOfTurnCheck;
  game.closeAllDialogs = [] {
    if (cDialogStack::size() > 0) cDialogStack::closeTop(-1);
    if (gUnitPanel) gUnitPanel->forgetPendingDialog();
  };
  game.controlUnderMouse = controlUnderMouse;
  game.humanTurnPanels = humanTurnPanels;
  game.aiTurnPanels = aiTurnPanels;
  game.pushNewTurnDialog = [](int countryId) { cDialogStack::push(new cDialogNowejTury(countryId), 0); };
  game.closeCurrentMenu = deleteCurrentMenu;
  game.tickTopDialog = [](float elapsed) {
    if (cDialog* top = cDialogStack::top()) top->tickAutoClose(elapsed);
  };
  game.musicUpdate = [] {
    if (MusicManager* music = gMusicManager()) music->update();
  };

  installGameScreenHooks();
  installManagementDialogHooks();
  installMenuMedia();
  setSeaBattleScreen(seaBattleMenuScreen());
  unitScreenHooks().clearSeaBattleCell = [](int col, int row) { seaBattleScreen().clearCellUnit(col, row); };
  setPanelView(&gamePanelsView());
  setMusicVolumeControl(&gMusicVolume);
  installUnitDrawing();
  {
    sMapRenderHooks hooks = mapRenderHooks();
    hooks.tutorialWantsHex = gameTutorialWantsHex;
    setMapRenderHooks(hooks);
  }
  setImpulsesPerMonthSource(impulsesOfRunningGame);
  installEventsFactory();
}

}  // namespace vh
