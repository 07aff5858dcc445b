/*
 * Connects the shell to the layers that call it through service slots. Small adapter classes
 * implement the slots' interfaces and forward each call to the dialog stack, the panels, the
 * worker, the music manager, the menus or the platform. The adapters hold no data: the state they
 * share is the dialog stack, the global panel pointers and the running game, and the panels, game
 * and music manager are tested before use because they may not exist. installShellHooks fills the
 * slots, so it has to run before other code calls through them. Functions above the adapters do
 * the work that takes more than a line or two.
 */
#include "shell/hooks.h"

#include "ai/country_ai.h"
#include "base/game_date.h"
#include "base/locks.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/chat_box.h"
#include "dialogs/combat_result_dialog.h"
#include "dialogs/convoys_dialog.h"
#include "dialogs/developer_console.h"
#include "dialogs/dialog.h"
#include "dialogs/event_dialog.h"
#include "dialogs/fleets_dialog.h"
#include "dialogs/game_over_dialog.h"
#include "dialogs/hotkeys_dialog.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/panel.h"
#include "dialogs/panel_clearance.h"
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
#include "game/map_overlays.h"
#include "game/save_writer.h"
#include "game/screen_commands.h"
#include "gui/layout.h"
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
#include "units/unit_hooks.h"
#include "world/camera.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/fleets_dialog_opener.h"
#include "world/map.h"
#include "world/model.h"
#include "world/panel_view.h"
#include "world/temp.h"

namespace vh {

namespace {
// Takes ownership in every case. A refused dialog is freed when the unique_ptr goes out of scope.
// A null pointer also ends at the cast, because dynamic_cast of null gives null, so it never
// reaches the stack's own handling of null, which resets the input.
void pushModal(std::unique_ptr<iModalDialog> modal, int position) {
  // Every modal dialog is one of the dialogs layer's; anything else is refused and freed.
  if (dynamic_cast<cDialog*>(modal.get()) == nullptr) return;
  // The dynamic_cast above has settled the type. release() gives the dialog up, so that the
  // unique_ptr does not delete what the stack destroys on closing.
  cDialogStack::push(static_cast<cDialog*>(modal.release()), position);
}

// The dialog may be closed and freed by the main thread before the worker starts waiting: it
// is looked for by address, never cast or read.
bool waitUntilClosed(const iModalDialog* modal) { return cDialogStack::waitUntilClosed(modal); }

// The combat result dialog: the main thread pushes it; the worker builds and pushes it under the
// application lock and, asked to, waits without the lock until the player or its countdown
// has closed it.
void showCombatResultDialog(const sCombatResult& result, float autoCloseMs, bool wait) {
  // Off the worker thread `wait` is ignored and the call returns at once: the main thread is the
  // one that closes dialogs, so if it waited here for a close, nothing could bring it about.
  if (!onWorkerThread()) {
    cDialogStack::push(new cDialogWynikuWalki(result, autoCloseMs), 0);
    return;
  }
  // Only the address leaves the locked block. Once the lock is released the main thread may close
  // and free the dialog, so nothing below may read through this pointer.
  const cDialog* shown;
  {
    // The frame render holds the same lock, so the main thread cannot draw between the building of
    // the dialog and its push. The block ends before the wait, because the main thread needs the
    // lock to close the dialog.
    AppLockGuard lock("ai2", 0);
    auto* dialog = new cDialogWynikuWalki(result, autoCloseMs);
    shown = dialog;
    cDialogStack::push(dialog, 0);
  }
  if (!wait) return;
  // The guard above is already gone, but a caller further up may still hold the application lock.
  // Kept through the wait, it would shut out the main thread, and the dialog could then never be
  // closed.
  AppLockReleaseForWait release;
  cDialogStack::waitUntilClosed(shown);
}

// Refreshes that were put off run first and the panels are drawn last, so the frame shows their
// current values. The array is the drawing order: where two panels overlap, the later one covers
// the earlier, and the info panel comes out on top.
void renderGamePanels(float elapsed) {
  runPendingPanelRefreshes();
  keepSelectionClearOfPanels();
  cPanel* order[] = {gMinimapPanel, gHexPanel, gUnitPanel, gAttackPanel, gDiplomacyPanel, gInfoPanel};
  for (cPanel* panel : order)
    if (panel && !panel->isHidden()) panel->onRender(elapsed);
}

// A control of the visible top dialog or of a shown panel is under the mouse.
bool controlUnderMouse() {
  // A minimized dialog is still the top of the stack but is out of the player's way, so its
  // controls do not count and the panels are asked instead.
  if (cDialog* top = cDialogStack::top(); top && !top->dialog.minimized && top->dialog.mouseOverControl)
    return true;
  // The order here only decides which panel is asked first; the answer is the same in any order.
  cPanel* order[] = {gUnitPanel, gAttackPanel, gHexPanel, gInfoPanel, gDiplomacyPanel, gMinimapPanel};
  for (cPanel* panel : order)
    if (panel && !panel->isHidden() && panel->dialog.mouseOverControl) return true;
  return false;
}

// Sets the panels up for a human player's turn; aiTurnPanels is its counterpart. The pending
// dialog is forgotten before the unit panel is refreshed, and the diplomacy panel is restored
// after the general restore, so that its own saved state is the one that stands.
void humanTurnPanels(bool autoShowingPanels) {
  if (gInfoPanel) {
    gInfoPanel->refreshValues();
    gInfoPanel->setHumanTurnMode();
  }
  if (gMinimapPanel) gMinimapPanel->refreshDate();
  // A dialog of the unit panel that went with the last turn blocks nothing in the new one.
  if (gUnitPanel) gUnitPanel->forgetPendingDialog();
  refreshPanel(PANEL_UNIT);
  restorePanelsForHumanTurn(autoShowingPanels);
  // The diplomacy panel takes back its state from before the computer's turns also when a human
  // hands over to a human: what it showed belonged to the last player.
  if (gDiplomacyPanel) gDiplomacyPanel->restoreSavedHidden();
}

// The date and the info panel's values are brought up to date here too, since both are set before
// the panels are hidden for the computer's turns.
void aiTurnPanels() {
  if (gInfoPanel) {
    gInfoPanel->refreshValues();
    // The computer-turn look takes no clicks: its buttons would open the computer's dialogs
    // while the worker plays that country.
    gInfoPanel->setAITurnMode();
  }
  if (gMinimapPanel) gMinimapPanel->refreshDate();
  hidePanelsForComputerTurns();
}

// The info panel's buttons that show or hide a panel.
cPanel* panelOfToggle(int controlId) {
  // The cases are control ids of the info panel's buttons: 400, for example, gives the hex panel.
  // The result is null for another id and also when the panel itself does not exist, so callers
  // need only one test.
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

// Frees the pictures that belong to the game being left. The shared wallpaper goes even when no
// game exists; a country entry may be null, and either of its textures may be missing. This is
// release(), not the dropTexture() with which the device callbacks keep a picture ready for the
// next device.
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

// A management dialog of the game screen's buttons and keys, for the current country.
cDialog* makeManagementDialog(int dialogId, int param) {
  // Returns a new dialog that nobody owns yet, so the caller has to push it or delete it. Null
  // means an unknown id, or the units dialog asked for without a game or a current country.
  cGra* game = gGame();
  switch (dialogId) {
    case DLG_UNITS:
      // Only this dialog uses `param`: any value but 0 becomes true.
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
  // Dialogs above the one found close with it. With units at the bottom and purchase on top,
  // toggling units closes both, while toggling purchase closes only purchase. Toggling research
  // there closes nothing and puts a third dialog on top. False comes back only when no dialog
  // could be made.
  if (cDialogStack::findById(dialogId)) {
    cDialogStack::closeDownTo(dialogId);
    return true;
  }
  cDialog* dialog = makeManagementDialog(dialogId, param);
  if (!dialog) return false;
  cDialogStack::push(dialog, 0);
  return true;
}

// Gives the top dialog as a T when it has that id, otherwise null; a dialog of that id lying under
// another is not found. The cast goes by the id alone, so T must be the class whose dialogs carry
// it.
template <class T>
T* topDialogOf(int dialogId) {
  cDialog* top = cDialogStack::top();
  return top && top->id == dialogId ? static_cast<T*>(top) : nullptr;
}

// Searches the whole stack, not just the top, so the convoys dialog is found even when it is
// hidden or covered. The cast relies on DLG_CONVOYS being used by this class alone.
cDialogKonwojow* openConvoysDialog() {
  return static_cast<cDialogKonwojow*>(cDialogStack::findById(DLG_CONVOYS));
}

// Back from the map with no row selected, and so with no button that acts on a selection.
void showConvoysDialogAgain() {
  if (cDialogKonwojow* d = openConvoysDialog()) {
    d->setVisible(true);
    d->fillConvoyList(-1);
    d->selectIndex(-1);
  }
}

// Without a model it returns false and leaves *impulses as it was, so the caller must test the
// result before using the number.
bool impulsesOfRunningGame(int month, int* impulses) {
  cModel* model = gModel();
  if (!model) return false;
  *impulses = model->consts.impulsesPerMonth(month);
  return true;
}

// ---- The shell's side of each service ----

class cShellWorkerLink final : public iWorkerLink {
 public:
  int stopWorker() override { return stopAiThread(); }
  // The vh:: matters wherever a method has the name of the function it forwards to: without it the
  // name would find the method itself, and the call would recurse without end.
  bool onWorkerThread() override { return vh::onWorkerThread(); }
  void startWorkerFromLoader() override { vh::startWorkerFromLoader(); }
  void requestEndOfTurnCheck() override { vh::requestEndOfTurnCheck(); }
};

class cShellModalStack final : public iModalStack {
 public:
  void pushModal(std::unique_ptr<iModalDialog> dialog, int position) override {
    vh::pushModal(std::move(dialog), position);
  }
  bool waitUntilClosed(const iModalDialog* dialog) override { return vh::waitUntilClosed(dialog); }
  void closeAllDialogs() override {
    // A count of -1 closes the whole stack. The unit panel's note of a pending dialog is dropped
    // afterwards, as that dialog has gone with the rest and must not go on blocking the panel.
    if (cDialogStack::size() > 0) cDialogStack::closeTop(-1);
    if (gUnitPanel) gUnitPanel->forgetPendingDialog();
  }
  void tickTopDialog(float elapsed) override {
    // Only the top dialog is given the elapsed time here, so this call does not advance the
    // countdown of a covered one. The tick may close and destroy the dialog, so `top` must not be
    // used after it.
    if (cDialog* top = cDialogStack::top()) top->tickAutoClose(elapsed);
  }
  bool controlUnderMouse() override { return vh::controlUnderMouse(); }
  bool hasTopDialog() override {
    // A minimized dialog counts as none, which lets the map take the player's input while a dialog
    // is hidden for an order.
    cDialog* top = cDialogStack::top();
    return top && !top->dialog.minimized;
  }
};

class cShellGamePanels final : public iGamePanels {
 public:
  std::vector<std::unique_ptr<iModalDialog>> createGamePanels() override { return vh::createGamePanels(); }
  // createGamePanels hands the panels to its caller as unique_ptrs, so the global pointers do not
  // own them. They have to be cleared when the panels go, or the null tests in this code would
  // pass for freed panels.
  void forgetGamePanels() override { clearPanelPointers(); }
  void renderGamePanels(float elapsed) override { vh::renderGamePanels(elapsed); }
  void humanTurnPanels(bool autoShowingPanels) override { vh::humanTurnPanels(autoShowingPanels); }
  void aiTurnPanels() override { vh::aiTurnPanels(); }
  void togglePanelHidden(int controlId) override {
    if (cPanel* panel = panelOfToggle(controlId)) panel->setHidden(!panel->isHidden());
  }
  void togglePanelButtons() override {
    if (gInfoPanel) gInfoPanel->togglePanelButtons();
  }
  bool clickInfoPanelButton(int controlId) override {
    if (!gInfoPanel) return false;
    gInfoPanel->clickButton(controlId);
    // Switched off again after the click, so that controls changed by code from here on do not
    // raise events as if the player had used them.
    gInfoPanel->dialog.enableNonUserEvents(false);
    return true;
  }
  void setReserveListVisible(bool visible) override {
    if (gInfoPanel) gInfoPanel->setDeployListVisible(visible);
  }
};

class cShellGameInput final : public iGameInput {
 public:
  plat::MouseFn menuMouse() override { return MenuMouseCallback; }
  plat::KeyboardFn menuKeyboard() override { return MenuKeyboardCallback; }
  plat::MouseFn gameMouse() override { return GameMouseCallback; }
  plat::KeyboardFn gameKeyboard() override { return GameKeyboardCallback; }
  plat::FrameMoveFn gameFrameMove() override { return GameFrameMoveCallback; }
};

// The game may run without a music manager. Stopping and updating then do nothing, and choosing a
// playlist returns false, the same answer as when the manager refuses it.
class cShellGameMusic final : public iGameMusic {
 public:
  void stopSpecificMusic() override {
    if (MusicManager* music = gMusicManager()) music->stopSpecificFile();
  }
  bool selectMusicPlaylist(int playlist) override {
    MusicManager* music = gMusicManager();
    return music && music->selectPlaylist(playlist);
  }
  void musicUpdate() override {
    if (MusicManager* music = gMusicManager()) music->update();
  }
};

class cShellGameMessages final : public iGameMessages {
 public:
  // The worker's information texts (surrenders, sieges, events, a new doctrine level): text
  // dialogs of the information layout that the worker pushes and waits for.
  std::unique_ptr<iModalDialog> makeTextDialog(std::wstring_view body, std::wstring_view title,
                                               int /*kind*/) override {
    return std::make_unique<cDialogTekstowy>(std::wstring(body), std::wstring(title),
                                             cDialogTekstowy::kInfoLayout);
  }
  void pushTextDialog(std::wstring_view text, std::wstring_view title, int layout,
                      std::function<void()> onRead) override {
    // An empty function means that nobody needs to know whether the text was read, so a plain text
    // dialog is enough. The views are copied into strings because the dialog outlives this call
    // and the caller's text may not.
    if (!onRead) {
      cDialogStack::push(new cDialogTekstowy(std::wstring(text), std::wstring(title), layout), 0);
      return;
    }
    // Its own OK says the player has read it; closed any other way, it was not.
    cDialogStack::push(new cDialogTekstowyEx(std::wstring(text), std::wstring(title), layout,
                                             [onRead = std::move(onRead)](cDialog&) {
                                               // onRead runs before the close because closing
                                               // destroys the dialog, and this handler with it;
                                               // nothing captured may be used after that. The close
                                               // takes whatever is on top by then, so onRead must
                                               // not leave a new dialog there.
                                               onRead();
                                               cDialog::closeTopDialog();
                                             }),
                       0);
  }
  void showReportDialog(std::wstring_view text, std::wstring_view title) override {
    cDialogStack::push(new cDialogTekstowy(std::wstring(text), std::wstring(title)), 0);
  }
  void informationBox(std::wstring_view text, std::wstring_view caption) override {
    plat::showInformationBox(text, caption);
  }
  // Beneath whatever the player still has open, as the worker's (the chat message comes first).
  void pushNewTurnDialog(int countryId) override {
    // With three dialogs open, position -1 would put this one second from the top; kBottom lies
    // below minus the size of any real stack, so it goes under all three and shows once they are
    // closed.
    cDialogStack::push(new cDialogNowejTury(countryId), cDialogStack::kBottom);
  }
  void pushEndTurnConfirmation() override { cDialogStack::push(new cDialogPotwKoncaTury(), 0); }
  // F1: the settings over the paused game, as the pause menu opens them (not in a tutorial).
  void pushSettingsDialog() override {
    cGra* game = gGame();
    // Does nothing without a game, in a tutorial or in a state that cannot be paused. The game is
    // paused before the push, so it already stands still when the settings take the input.
    if (!game || game->loadMode == LM_TUTORIAL || !cGra::canBePaused(game->getGameState())) return;
    game->pause();
    cDialogStack::push(new cDialogUstawien(), 0);
  }
};

class cShellGameMenus final : public iGameMenus {
 public:
  void setLoadingProgress(int percent) override { vh::setLoadingProgress(percent); }
  void openScenarioSettingsMenu(int mode) override { vh::openScenarioSettingsMenu(mode); }
  void returnToMainMenuWithError(std::wstring message) override { vh::returnToMainMenuWithError(message); }
  void openPauseMenu() override { vh::openPauseMenu(); }
  void closeCurrentMenu() override { deleteCurrentMenu(); }
  void releaseGameTextures() override { vh::releaseGameTextures(); }
};

// A new player object is made on each call and belongs to the caller.
class cShellComputerPlayers final : public iComputerPlayers {
 public:
  std::unique_ptr<iCountryPlayer> createCountryPlayer(int countryId) override {
    return std::make_unique<cCountryAI>(countryId);
  }
};

// Hands the menus and dialogs the shell's input and drawing callbacks as function pointers, and
// passes on GUI events by their source: a dialog, a panel, a game panel or a menu.
class cShellScreenRouting final : public iScreenRouting {
 public:
  plat::FrameMoveFn menuFrameMove() override { return MenuFrameMoveCallback; }
  plat::MouseFn menuMouse() override { return MenuMouseCallback; }
  plat::KeyboardFn menuKeyboard() override { return MenuKeyboardCallback; }
  plat::FrameRenderFn frameRender() override { return FrameRenderCallback; }
  void dialogGuiEvent(int event, int controlId, CDXUTControl* control) override {
    DialogGuiEventCallback(event, controlId, control);
  }
  void panelGuiEvent(int event, int controlId, CDXUTControl* control) override {
    PanelGuiEventCallback(event, controlId, control);
  }
  void gamePanelGuiEvent(int event, int controlId, CDXUTControl* control) override {
    GamePanelGuiEventCallback(event, controlId, control);
  }
  void menuGuiEvent(int event, int controlId, CDXUTControl* control) override {
    MenuGuiEventCallback(event, controlId, control);
  }
};

// A second way into the same stack as cShellModalStack, for code that already works with cDialog.
// It takes raw pointers and so needs no type check; a pushed dialog passes to the stack under the
// stack's own rules.
class cShellDialogStack final : public iDialogStack {
 public:
  void closeTopDialogs(int count) override { cDialogStack::closeTop(count); }
  void forgetTopDialog(const cDialog* dialog) override { cDialogStack::forget(dialog); }
  void pushDialog(cDialog* dialog, int position) override { cDialogStack::push(dialog, position); }
};

class cShellApplication final : public iApplication {
 public:
  void runOneFrame() override { plat::frameStep(); }
  void destroyGame() override { vh::destroyGame(); }
  int startWorker() override { return startAiThread(); }
  bool openWebPage(const wchar_t* address) override { return plat::openWebPage(address); }
};

class cShellUnitMessages final : public iUnitMessages {
 public:
  void warningBox(std::wstring_view title, std::wstring_view text) override {
    // The arguments change places: this interface has the title first, the platform's box the text
    // first.
    plat::showInformationBox(text, title);
  }
  void showTextDialog(std::wstring_view text, std::wstring_view title) override {
    cDialogStack::push(new cDialogTekstowy(std::wstring(text), std::wstring(title)), 0);
  }
};

// A right click on the map brings a dialog the player hid for an order back.
class cShellHiddenDialogs final : public iHiddenDialogs {
 public:
  void resumeHiddenDialog() override {
    cDialog* top = cDialogStack::top();
    if (!top || !top->dialog.minimized) return;
    // The flag is cleared before onResume, so the dialog refreshes itself as a shown one. A top
    // dialog that is not minimized is left alone, so a right click does not resume it a second
    // time.
    top->dialog.minimized = false;
    top->onResume();
  }
};

class cShellImpulseCalendar final : public iImpulseCalendar {
 public:
  bool impulsesPerMonth(int month, int* impulses) override { return impulsesOfRunningGame(month, impulses); }
};

class cShellTutorial final : public iTutorial {
 public:
  std::unique_ptr<iTutorialController> createTutorial() override { return createGameTutorial(); }
  void beginTutorial() override { beginGameTutorial(); }
  bool isTutorialActive() override { return gameTutorialActive(); }
  bool tutorialWantsHex(int column, int row) override { return gameTutorialWantsHex(column, row); }
  bool tutorialHoldsCamera() override { return gameTutorialHoldsCamera(); }
};

// Like the event and convoy result services below, this one only builds the dialog: the caller
// owns it and decides when to push it and whether to wait for it.
class cShellEndOfTurnDialogs final : public iEndOfTurnDialogs {
 public:
  // The results at the end of a game.
  std::unique_ptr<iModalDialog> makeGameOverDialog(std::wstring_view text) override {
    return std::make_unique<cDialogGameOver>(std::wstring(text));
  }
};

class cShellCombatResultView final : public iCombatResultView {
 public:
  void showCombatResult(const sCombatResult& result, float autoCloseMs, bool wait) override {
    showCombatResultDialog(result, autoCloseMs, wait);
  }
};

class cShellConvoyResultsDialogs final : public iConvoyResultsDialogs {
 public:
  std::unique_ptr<iModalDialog> makeConvoyResultsDialog(int countryId) override {
    return std::make_unique<cDialogWynikuKonwojow>(countryId);
  }
};

class cShellEventDialogs final : public iEventDialogs {
 public:
  std::unique_ptr<iModalDialog> makeEventDialog(const sEventView& event) override {
    return vh::makeEventDialog(event);
  }
};

class cShellScreenDialogs final : public iScreenDialogs {
 public:
  bool toggleDialog(int dialogId, int param) override { return toggleManagementDialog(dialogId, param); }
};

class cShellFleetsDialog final : public iFleetsDialog {
 public:
  bool fleetsDialogLists(std::vector<cFleet*>* fleets, std::vector<cJednostkaMorska*>* ships) override {
    // The lists are given only while the fleets dialog is on top. Otherwise both stay as the
    // caller passed them and the result is false.
    cDialogFlot* d = topDialogOf<cDialogFlot>(DLG_FLEETS);
    // The comma joins both copies into one statement, so the `if` governs the second as well. The
    // vectors are copied, but the fleets and ships in them are still the game's own objects.
    if (d) *fleets = d->selectedFleets, *ships = d->selectedShips;
    return d != nullptr;
  }
  void refreshTopDialog(int layoutId) override {
    // onResume doubles as the refresh. A dialog with this id that is covered by another is not
    // touched.
    if (cDialog* top = cDialogStack::top(); top && top->id == layoutId) top->onResume();
  }
};

class cShellConvoysDialog final : public iConvoysDialog {
 public:
  int convoyKind() override { return 0; }  // a convoy made on the map starts as a supply convoy
  // Both ends are static members of the dialog class, so they can be set whether or not a convoys
  // dialog is open. Set them before createConvoyFromMap, which does nothing when there is no such
  // dialog on the stack.
  void setConvoyDeparture(int nodeId) override { cDialogKonwojow::departureNodeId = nodeId; }
  void setConvoyDestination(int nodeId) override { cDialogKonwojow::destinationNodeId = nodeId; }
  void createConvoyFromMap() override {
    if (cDialogKonwojow* d = openConvoysDialog()) d->createConvoyFromMap();
  }
  void showConvoysDialog() override { showConvoysDialogAgain(); }
};

class cShellUnitsDialog final : public iUnitsDialog {
 public:
  cUnit* chosenReserveUnit() override { return cDialogJednostek::chosenReserveUnit(); }
};

// A fleet about to be deleted leaves the open fleets dialog's lists.
class cShellFleetWatch final : public iFleetWatch {
 public:
  void fleetForgotten(cFleet* fleet) override {
    // The dialog's lists hold plain pointers, so this has to be called while the fleet still
    // exists; a fleet left in them would be a dangling pointer after its deletion.
    if (cDialogFlot::open) cDialogFlot::open->forgetFleet(fleet);
  }
};

// The fleets dialog for the hex selection.
class cShellFleetsDialogOpener final : public iFleetsDialogOpener {
 public:
  // Unlike hasTopDialog, this counts a minimized dialog too: a dialog hidden for an order is still
  // open.
  bool anyDialogOpen() const override { return cDialogStack::size() > 0; }
  void openFleetsDialog(int seaNodeId) override { cDialogStack::push(new cDialogFlot(seaNodeId), 0); }
};

// F12's developer console, where the settings turn it on.
class cShellDeveloperConsole final : public iDeveloperConsole {
 public:
  void pushDeveloperConsole() override { cDialogStack::push(new cDialogCheatow(), 0); }
};

class cShellPbemChat final : public iPbemChat {
 public:
  void pushPbemChat() override { cDialogStack::push(new cDialogPBEMChatbox(), 0); }
};

// The settings dialog's music volume: the music manager's, when the game has one.
class cShellMusicVolume final : public iMusicVolume {
 public:
  void setMusicVolume(float volume) override {
    if (MusicManager* music = gMusicManager()) music->setVolume(volume);
  }
};

// Each pair of interface and class gets one static object, made on the first call and kept until
// the program ends, so the slot never outlives its service during the run. Installing again puts
// the same object in.
template <class I, class C>
void installOwn(tServiceSlot<I>& slot) {
  static C service;
  slot.install(service);
}
}  // namespace

void installShellHooks() {
  installOwn<iWorkerLink, cShellWorkerLink>(workerLinkSlot());
  installOwn<iModalStack, cShellModalStack>(modalStackSlot());
  installOwn<iGamePanels, cShellGamePanels>(gamePanelsSlot());
  installOwn<iGameInput, cShellGameInput>(gameInputSlot());
  installOwn<iGameMusic, cShellGameMusic>(gameMusicSlot());
  installOwn<iGameMessages, cShellGameMessages>(gameMessagesSlot());
  installOwn<iGameMenus, cShellGameMenus>(gameMenusSlot());
  installOwn<iComputerPlayers, cShellComputerPlayers>(computerPlayersSlot());
  installOwn<iScreenRouting, cShellScreenRouting>(screenRoutingSlot());
  installOwn<iDialogStack, cShellDialogStack>(dialogStackSlot());
  installOwn<iApplication, cShellApplication>(applicationSlot());
  installOwn<iUnitMessages, cShellUnitMessages>(unitMessagesSlot());
  installOwn<iHiddenDialogs, cShellHiddenDialogs>(hiddenDialogsSlot());
  installOwn<iImpulseCalendar, cShellImpulseCalendar>(impulseCalendarSlot());
  // This slot and the next take objects that the game layer supplies itself, so no adapter is
  // needed.
  mapOverlaysSlot().install(gameMapOverlays());
  cityReportsSlot().install(gameCityReports());
  installOwn<iTutorial, cShellTutorial>(tutorialSlot());
  installOwn<iEndOfTurnDialogs, cShellEndOfTurnDialogs>(endOfTurnDialogsSlot());
  installOwn<iEventDialogs, cShellEventDialogs>(eventDialogsSlot());
  installOwn<iCombatResultView, cShellCombatResultView>(combatResultViewSlot());
  installOwn<iConvoyResultsDialogs, cShellConvoyResultsDialogs>(convoyResultsDialogsSlot());
  installOwn<iScreenDialogs, cShellScreenDialogs>(screenDialogsSlot());
  installOwn<iFleetsDialog, cShellFleetsDialog>(fleetsDialogSlot());
  installOwn<iConvoysDialog, cShellConvoysDialog>(convoysDialogSlot());
  installOwn<iUnitsDialog, cShellUnitsDialog>(unitsDialogSlot());
  installOwn<iFleetsDialogOpener, cShellFleetsDialogOpener>(fleetsDialogOpenerSlot());
  installOwn<iFleetWatch, cShellFleetWatch>(fleetWatchSlot());
  installOwn<iDeveloperConsole, cShellDeveloperConsole>(developerConsoleSlot());
  // One object implements both sea battle interfaces, so the screen and the grid share its state.
  seaBattleScreenSlot().install(seaBattleMenuScreen());
  seaBattleGridSlot().install(seaBattleMenuScreen());
  installOwn<iPbemChat, cShellPbemChat>(pbemChatSlot());
  installOwn<iMusicVolume, cShellMusicVolume>(musicVolumeSlot());
  // The save writer supplies this service. The window's close runs the process-end step before it
  // destroys the game, so that an autosave still being written is finished first.
  installOwn<iProcessEnd, cSaveWriterProcessEnd>(processEndSlot());
  installEventsFactory();
  installMenuMedia();
  setPanelView(&gamePanelsView());
}

}  // namespace vh
