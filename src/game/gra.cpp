#include "game/gra.h"

#include <atomic>

#include "base/change_signal.h"
#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/events_factory.h"
#include "game/save_writer.h"
#include "gui/control.h"
#include "gui/device_objects.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"

namespace vh {

namespace {
std::atomic<cGra*> g_game{nullptr};
}

cGra* gGame() { return g_game.load(); }
void setGame(cGra* game) {
  g_game.store(game);
  setModel(game);
}

cGra::cGra(eLoadMode mode) : loadMode(mode), flyingTexts(std::make_unique<cFlyingTextManager>()) {
  setHost(this);
  date.impulse = 1;
  date.month = 9;
  date.year = 1939;
  playByEmail = mode == LM_PBEM_SCENARIO;
  // The captions' styles come before any game file, so the readers may already add captions.
  flyingTexts->loadStyles();
  reports = std::make_unique<cReportsManager>();
  convoys = std::make_unique<cConvoysManager>();
  convoyRules = convoys.get();
  supplyManager = std::make_unique<cSupplyManager>();
  temp.supplyManager = supplyManager.get();
  saveWriter = std::make_unique<cSaveGameWriter>();
  events = eventsFactory().createEventsManager();
  autoEvents = eventsFactory().createAutoEventChoices();
}

cGra::~cGra() {
  logLine(L"----- Ending game ----");
  setGameState(GS_ENDING);
  // Nothing else touches the game once the worker is gone.
  logLine(L"Closing thread");
  workerLink().stopWorker();
  logLine(L"Destroying textures");
  gameMenus().releaseGameTextures();
  logLine(L"Destroying fonts");
  // Settings.ini is written only after the tutorial's delay is back, so the tutorial's 0 is
  // never stored as the player's setting.
  restoreTutorialDelay();
  logLine(L"Saving settings");
  if (plat::hasDevice() || saveSettingsOnEnd) saveMapZoomSetting();
  gameVersion = -1.0f;
  logLine(L"Destroing map");  // the log line's spelling is kept on purpose
  map.reset();
  tutorial.reset();
  logLine(L"Destroying cities");
  cities.clear();
  logLine(L"Destroying land units");
  landUnits.clear();
  seaTransportedUnits.clear();
  amphibiousUnits.clear();
  logLine(L"Destroying air units");
  airUnits.clear();
  logLine(L"Destroying naval units");
  for (const auto& f : fleets) f->ships.clear();  // the fleets only point at the ships
  ships.clear();
  logLine(L"Destroying fleets");
  fleets.clear();
  logLine(L"Destroying countries");
  countries.clear();
  logLine(L"Destroying AI");
  countryAIs.clear();
  logLine(L"Destroying events repository");
  autoEvents.reset();
  logLine(L"Destroying strategic moves manager");
  strategicMoves.clearAll();
  logLine(L"Destroying events manager");
  events.reset();
  logLine(L"Destroying convoys manager");
  convoyRules = nullptr;  // the model's view of the convoys goes with them
  convoys.reset();
  logLine(L"Destroying reports manager");
  reports.reset();
  logLine(L"Destroying flying text manager");
  flyingTexts.reset();
  logLine(L"Destroying unit names");
  unitNamesData.clear();
  // The panels, the reserve pools and the commanders go too: nothing of this game outlives it.
  releaseGamePanels();
  temp.supplyManager = nullptr;
  releaseModel();
  supplyManager.reset();
  // The hint box may show one of this game's objects, and the registry names its controls.
  hintBox().setHoverable(nullptr);
  controlRegistry().clear();
  logLine(L"---- Destroying done");
}

void cGra::restoreTutorialDelay() {
  if (!tutorialDelayKept) return;
  settings().delays[DELAY_HUMAN_COMBAT_RESULT].store(tutorialKeptCombatResultDelay);
  settingsStore().setInt("Delay/HumanCombatResult", static_cast<int>(tutorialKeptCombatResultDelay));
  tutorialDelayKept = false;
}

bool isAutoSeaBattleEnabled() {
  cGra* game = gGame();
  if (game && game->loadMode == LM_TUTORIAL) return false;
  return settings().autoSeaBattle;
}

void cGra::setGameState(int state) {
  // Logged before the change is seen: the worker it wakes logs after it, never before.
  logLine(L"---- Game state = %i", state);
  state_.store(state);
  signalChange();
}

void cGra::endMoveAnimationState() {
  int state = state_.load();
  if (state == GS_HUMAN_MOVING || state == GS_COMPUTER_MOVING) {
    state_.store(state - 1);
    signalChange();  // the worker waiting for the animation goes on at once
  }
}

bool cGra::canBePaused(int state) {
  return state == GS_HUMAN_TURN || state == GS_HUMAN_MOVING || state == GS_CAMERA_FLYING;
}

void cGra::pause() {
  // A move on its way is finished first, so nothing paused (a save, an abort) finds its unit
  // off the map.
  if (getGameState() == GS_HUMAN_MOVING) finishHumanMove();
  const int state = getGameState();
  // A second pause (the menu opened over a paused game) keeps the first one's state.
  if (state != GS_PAUSED) pausedState_ = canBePaused(state) ? state : GS_HUMAN_TURN;
  setGameState(GS_PAUSED);
  iGameInput& input = gameInput();
  plat::setMouseCallback(input.menuMouse());
  plat::setKeyboardCallback(input.menuKeyboard());
  plat::setFrameMoveCallback(nullptr);
}

void cGra::resume() {
  if (playFinished()) {
    logLine(L"Play is finished; the game is not resumed");
    gameMenus().openPauseMenu();
    return;
  }
  iGameInput& input = gameInput();
  plat::setMouseCallback(input.gameMouse());
  plat::setKeyboardCallback(input.gameKeyboard());
  plat::setFrameMoveCallback(input.gameFrameMove());
  const int state = pausedState_;
  pausedState_ = GS_HUMAN_TURN;
  // A move interrupted on its way goes on: its unit is off the map until it arrives.
  if (state == GS_HUMAN_MOVING && !temp.movingUnit)
    setGameState(GS_HUMAN_TURN);
  else
    setGameState(state);
}

fs::path cGra::pbemSaveFolder() const {
  if (isSavedGameMode(loadMode) && !loadFolderFormat.empty())
    return resolvePath(folderOfFileFormat(loadFolderFormat));
  const std::optional<std::wstring> folderName = saveFolderName(pbemGameName);
  return folderName ? cSaveGameWriter::pbemSavesRoot() / widePath(*folderName) : fs::path();
}

std::wstring cGra::pbemSaveFolderText() const { return pathToWide(pbemSaveFolder()); }

std::wstring cGra::pbemRepoName() const {
  const fs::path folder = pbemSaveFolder();
  const std::wstring own = pathToWide(folder.filename());
  std::error_code ec;
  const bool inPbemSaves =
      !folder.empty() && fs::equivalent(folder.parent_path(), cSaveGameWriter::pbemSavesRoot(), ec);
  if (inPbemSaves && saveFolderName(pbemGameName) != own) return L"/" + own;
  return pbemGameName;
}

const sPbemPlayer* cGra::pbemPlayerOf(const cCountry& country) const {
  const int index = country.pbemPlayerId - 1;
  if (index < 0 || index >= static_cast<int>(pbemPlayers.size())) return nullptr;
  return &pbemPlayers[static_cast<size_t>(index)];
}

std::wstring cGra::finishedPlayText() const {
  if (pbemTurnHandedOver)
    return pbemHandOverMessage + L"\n\n" + stringBase().getText("pbem_turn_handed_over");
  if (gameOver) return stringBase().getText("game_over_play_stopped");
  return L"";
}

void cGra::createGamePanels() {
  releaseGamePanels();
  gamePanels_ = gamePanels().createGamePanels();
}

void cGra::releaseGamePanels() {
  if (gamePanels_.empty()) return;
  gamePanels().forgetGamePanels();
  gamePanels_.clear();
}

void applyAutoShowingPanels(bool autoShow) {
  // Off keeps both panels up for good, showing "-" while nothing is selected, as every human
  // turn's start does with the setting off.
  setPanelHidden(PANEL_UNIT, autoShow);
  setPanelHidden(PANEL_HEX, autoShow);
  setPanelHidden(PANEL_DIPLOMACY, true);
  setPanelHidden(PANEL_ATTACK, true);
}

void cGra::renderMapLayer(float /*elapsed*/) {
  // The map draws the hexes in view with their units, and the captions of each hex and unit
  // through its caption hook while the caller holds the caption lock.
  plat::Sprite* sprite = gSprite();
  if (map && sprite) map->render(*sprite);
  ++mapLayerFrames_;
}

void cGra::render(float elapsed) {
  ++renderedFrames_;
  plat::Sprite* sprite = gSprite();
  if (sprite) sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
  // (The texture filters are the renderer's own: it samples linearly at every zoom.)
  if (flyingTexts) flyingTexts->update(elapsed);
  if (map) {
    std::unique_lock captions = flyingTexts ? flyingTexts->lockCaptions() : std::unique_lock<std::mutex>();
    renderMapLayer(elapsed);
  }
  if (sprite && sprite->isBegun()) sprite->end();
  // The frames around the minimap and the info panel are cleared to opaque black.
  const RECT& backdrop = layoutBackdropRect;
  if (backdrop.right > backdrop.left)
    plat::fillRect(plat::Rect{backdrop.left, backdrop.top, backdrop.right, backdrop.bottom}, 0xFF000000u);
  if (const sGuiLayoutEntry* e = guiLayoutEntry(331); e && e->width > 0)
    plat::fillRect(plat::Rect{e->x, e->y, e->x + e->width, e->y + e->height}, 0xFF000000u);
  // (No depth buffer to clear: the sprites sort themselves.)
  gamePanels().renderGamePanels(elapsed);
}

void cGra::startCountryMusic() {
  iGameMusic& music = gameMusic();
  music.stopSpecificMusic();
  for (const auto& country : countries)
    if (country && country->isHumanControlled() && music.selectMusicPlaylist(country->id)) return;
  music.selectMusicPlaylist(-1);
}

const sReport& cGra::addReport(sReport& report) { return reports->add(report, date, turn); }

void cGra::hostAddCaption(std::wstring_view style, std::wstring_view text, const cUnit* unit, int col,
                          int row, float delayMs) {
  if (flyingTexts) flyingTexts->add(style, text, unit, col, row, delayMs);
}

void cGra::hostWaitBeforeAiAction() {
  if (flyingTexts) flyingTexts->waitBeforeAiAction();
}

void cGra::hostWaitAfterAiAction() {
  if (flyingTexts) flyingTexts->waitAfterAiAction();
}

}  // namespace vh
