// Loading a game: the constructor's reading order, the finishing steps, the steps of each load
// mode and the start of the game screen. Readers not yet written keep their place in the order
// with the least form marked "least form".
#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/format.h"
#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "countries/country.h"
#include "countries/game_consts.h"
#include "game/countries_file.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"
#include "world/sea_graph.h"
#include "world/skin.h"

namespace vh {

namespace fs = std::filesystem;

bool isNewGameMode(eLoadMode mode) {
  return mode == LM_NEW_SCENARIO || mode == LM_TUTORIAL || mode == LM_QUICK_GAME_COMINTERN ||
         mode == LM_QUICK_GAME_AXIS || mode == LM_QUICK_GAME_ALLIES;
}

bool isSavedGameMode(eLoadMode mode) {
  return mode == LM_SAVED_GAME || mode == LM_SAVED_QUICK_GAME || mode == LM_PBEM_SAVE ||
         mode == LM_SAVED_GAME_SETTINGS;
}

bool skipsSettingsMenu(eLoadMode mode) {
  return mode == LM_TUTORIAL || mode == LM_QUICK_GAME_COMINTERN || mode == LM_QUICK_GAME_AXIS ||
         mode == LM_QUICK_GAME_ALLIES || mode == LM_SAVED_QUICK_GAME;
}

namespace {

constexpr size_t kFolderFormatMax = 300;
constexpr int kSlotSharedWallpaper = 6;  // the menus' wallpaper; the pause menu's while a game runs

void progress(int percent) {
  if (auto set = gameHooks().setLoadingProgress)
    set(percent);
  else
    logLine(L"Loading progress %i", percent);
}

// The file of a folder format ("...\%s") as a path of the file system.
fs::path fileOf(std::wstring_view folderFormat, std::wstring_view file) {
  return resolvePath(wformat(folderFormat, std::wstring(file)));
}

// A quick game's bloc: Axis for the tutorial and quick Axis, Comintern, Allies.
bool inBlocOfMode(int alliance, eLoadMode mode) {
  switch (mode) {
    case LM_TUTORIAL:
    case LM_QUICK_GAME_AXIS:
      return alliance == AL_AXIS || alliance == AL_AXIS_LEADER;
    case LM_QUICK_GAME_COMINTERN:
      return alliance == AL_COMINTERN || alliance == AL_COMINTERN_LEADER;
    case LM_QUICK_GAME_ALLIES:
      return alliance == AL_ALLIES || alliance == AL_ALLIES_LEADER;
    default:
      return false;
  }
}

}  // namespace

// Least form until the Info.ini reader lands: the scenario name, the date and the turn. A
// folder without Info.ini is a scenario named after its folder, starting on the preset date.
sLoadResult cGra::readInfoIniLeast() {
  fs::path file = fileOf(loadFolderFormat, L"Info.ini");
  if (!fs::exists(file)) {
    scenarioName = fs::path(resolvePath(folderOfFileFormat(loadFolderFormat))).filename().wstring();
    return sLoadResult::success();
  }
  cIniFile ini;
  if (!ini.load(pathToWide(file)))
    return sLoadResult::cannotOpen(pathToWide(file) + L": the file cannot be read");
  scenarioName = ini.getWString("Save/ScenarioName", L"unknown");
  if (ini.hasKey("Save/GameMonth")) {
    const int month = ini.getInt("Save/GameMonth", 0);
    if (month < 1 || month > 12)
      return sLoadResult::malformed(
          wformat(L"%s: Save/GameMonth is %i, not a month from 1 to 12", pathToWide(file), month));
    date.month = month;
    date.impulse = ini.getInt("Save/Impulse", date.impulse);
    date.year = ini.getInt("Save/GameYear", date.year);
  }
  turn = ini.getInt("Save/Turn", 0);
  turnsLeft = ini.getInt("Duration/Turns", turn) - turn;
  return sLoadResult::success();
}

sLoadResult cGra::readFolder(const sLoadRequest& request) {
  // 1. members (the constructor), then the folder.
  loadFolderFormat = request.folderFormat.substr(0, kFolderFormatMax);
  loadMode = request.mode;
  playByEmail = request.mode == LM_PBEM_SCENARIO;
  pbemEventsByAI = true;
  calendarDay = calendarMonth = calendarYear = 0;
  progress(5);
  // 3.
  gameOver = 0;
  mulberryMonth = -666;
  // 4. Info.ini, then where the scenario's own files lie.
  if (sLoadResult r = readInfoIniLeast(); !r) return r;
  if (!isSafeName(scenarioName))
    return sLoadResult::malformed(wformat(L"%s: Save/ScenarioName \"%s\" is not a folder name",
                                          wformat(loadFolderFormat, std::wstring(L"Info.ini")),
                                          scenarioName));
  scenarioPathFormat = wformat(L"data\\scenarios\\%s\\%%s", scenarioName);
  progress(10);
  // 5. the global rule constants of the scenario.
  if (sLoadResult r = consts.load(resolvePath(folderOfFileFormat(scenarioPathFormat))); !r) return r;
  progress(15);
  // 6. countries.
  if (sLoadResult r = tryLoadCountries(loadFolderFormat, scenarioName, countries); !r) return r;
  // 7. the map.
  {
    auto loaded = std::make_unique<cMap>();
    sMapLimits limits;
    limits.countryCount = countryCount();
    if (sLoadResult r = loaded->load(fileOf(loadFolderFormat, L"map.wim"), limits); !r) return r;
    map = std::move(loaded);
    map->fixRailroads();
  }
  progress(20);
  // 8. player places and flags (least form: none yet), cities.
  {
    std::wstring error;
    std::vector<std::unique_ptr<cCity>> read;
    if (!readCitiesFile(fileOf(loadFolderFormat, L"cities.csv"), read, &error))
      return sLoadResult::malformed(error);
    for (const auto& c : read)
      if (!map->isInside(c->col, c->row))
        return sLoadResult::malformed(wformat(L"%s: city %s stands at (%i,%i), outside the map",
                                              pathToWide(fileOf(loadFolderFormat, L"cities.csv")), c->name,
                                              c->col, c->row));
    cities = std::move(read);
    placeCitiesOnMap();
  }
  progress(25);
  // 9-13. commanders, land units, air units, fleets, ships, unit names: least form (their
  // readers are not written yet); whatever the lists hold is placed.
  if (sLoadResult r = placeUnits(landUnits, L"land"); !r) return r;
  if (sLoadResult r = placeUnits(airUnits, L"air"); !r) return r;
  progress(35);
  progress(40);
  // 14. pending air attacks, temporary visibility: least form.
  progress(45);
  // 15. one computer player per country, in country order.
  countryAIs.clear();
  for (const auto& c : countries) {
    auto create = gameHooks().createCountryPlayer;
    countryAIs.push_back(create ? create(c->id) : nullptr);
  }
  // 16. fog of war (least form), relations; nobody views the map yet.
  if (sLoadResult r = relations.tryLoad(loadFolderFormat, countryCount()); !r) return r;
  temp.lastPlayerCountry = nullptr;
  progress(50);
  // 17. strategic moves, events, convoys, the saved-game writer.
  strategicMoves.reset();
  if (!convoys) convoys = std::make_unique<cConvoysManager>();
  if (!saveWriter) saveWriter = std::make_unique<cSaveGameWriter>();
  progress(55);
  progress(60);
  // 18. the panels of the game screen.
  createGamePanels();
  progress(65);
  // 19, 20. skins, only where there is a device to draw them.
  if (plat::hasDevice()) {
    sSkinGame skinGame;
    skinGame.scenarioFolder = folderOfFileFormat(scenarioPathFormat);
    skinGame.language = languageCode;
    skinGame.countryCount = countryCount();
    skinGame.map = map.get();
    loadMapSkin(loadMode == LM_TUTORIAL ? std::wstring(L"Modern") : settings().mapSkin, &skinGame);
    progress(70);
    loadUnitsSkin(loadMode == LM_TUTORIAL ? std::wstring(kDefaultUnitsSkin) : settings().unitsSkin,
                  &skinGame);
    progress(75);
  }
  // 21. the tutorial: no combat-result dialog while it runs; the teardown puts the value back.
  if (loadMode == LM_TUTORIAL) {
    if (auto create = gameHooks().createTutorial) tutorial = create();
    tutorialKeptCombatResultDelay = settings().delays[DELAY_HUMAN_COMBAT_RESULT].load();
    settings().delays[DELAY_HUMAN_COMBAT_RESULT].store(0.0f);
    tutorialDelayKept = true;
  }
  return sLoadResult::success();
}

template <class T>
sLoadResult cGra::placeUnits(std::vector<std::unique_ptr<T>>& list, const wchar_t* kind) {
  std::wstring conflicts;
  for (const auto& unit : list) {
    if (unit->col == -1 || unit->row == -1) {
      unit->inReserve = true;
      if (cCommander* c = unit->commander) {
        c->state = CS_ON_WAY_TO_HQ;
        c->assignUnit(nullptr);
        unit->commander = nullptr;
        unit->commanderInRangeId = -1;
      }
      continue;
    }
    if (!map->isInside(unit->col, unit->row)) {
      conflicts += wformat(L"ERROR: %s unit %s (ID=%i) stands at (%i, %i), outside the map\n", kind,
                           unit->name, unit->id, unit->col, unit->row);
      continue;
    }
    sHex* hex = map->getHex(unit->col, unit->row);
    if (hex->unit) {
      std::wstring line =
          wformat(L"ERROR: Trying to place %s unit %s (ID=%i) to hex (%i, %i) occupied by %s (ID=%i)", kind,
                  unit->name, unit->id, unit->col, unit->row, hex->unit->name, hex->unit->id);
      logLine(line);
      conflicts += line + L"\n";
      continue;
    }
    hex->unit = unit.get();
  }
  // Two units on one hex would corrupt every later move: the load is refused, naming each one.
  if (!conflicts.empty()) {
    conflicts.pop_back();
    return sLoadResult::malformed(conflicts);
  }
  return sLoadResult::success();
}

void cGra::collectNavalReserve() {
  navalReserve.clear();
  for (auto& ship : ships)
    if (ship->inReserve) navalReserve.push_back(std::move(ship));
  std::erase(ships, nullptr);
}

void cGra::embarkCarriedLandUnits() {
  // Least form of the attachment: the unit leaves the map into the sea-transported list.
  for (auto& unit : landUnits) {
    if (!unit->isOnMap() || unit->transporterIdFromFile == -1) continue;
    if (map->isInside(unit->col, unit->row) && map->getHex(unit->col, unit->row)->unit == unit.get())
      map->getHex(unit->col, unit->row)->unit = nullptr;
    seaTransportedUnits.push_back(std::move(unit));
  }
  std::erase(landUnits, nullptr);
}

void cGra::collectReserveUnits() {
  reservePool.clear();
  auto collect = [this](auto& list) {
    for (auto& unit : list) {
      if (!unit->inReserve || !unit->getCountry()) continue;
      reservePool.push_back(std::move(unit));
    }
    std::erase(list, nullptr);
  };
  collect(landUnits);
  collect(airUnits);
}

template <class T>
void cGra::killUnitsWithNegativeStrength(std::vector<std::unique_ptr<T>>& list) {
  std::vector<T*> dead;
  for (const auto& unit : list)
    if (unit->getStrength() <= 0.0f) dead.push_back(unit.get());
  for (T* unit : dead) {
    logLine(L"Warning: Unit %s has negative strength. Kill", unit->name);
    unit->kill();
  }
}

sLoadResult cGra::validateLoadedGame() const {
  // A land hex must have a controller and an owner that name countries: play would end the
  // process on the first of them.
  const int count = countryCount();
  const std::wstring file = pathToWide(fileOf(loadFolderFormat, L"map.wim"));
  for (int row = 0; row < map->getHeight(); ++row)
    for (int col = 0; col < map->getWidth(); ++col) {
      const sHex* hex = map->getHex(col, row);
      if (!hex->isLand()) continue;
      if (hex->controllerId < 1 || hex->controllerId > count)
        return sLoadResult::malformed(wformat(L"%s: land hex (%i, %i) has no controller (%i)", file, col, row,
                                              static_cast<int>(hex->controllerId)));
      if (hex->ownerId < 1 || hex->ownerId > count)
        return sLoadResult::malformed(wformat(L"%s: land hex (%i, %i) has owner %i, which names no country",
                                              file, col, row, static_cast<int>(hex->ownerId)));
    }
  return sLoadResult::success();
}

sLoadResult cGra::finishLoading(const sLoadRequest& request) {
  // 1.
  validateHexOwners();
  if (sLoadResult r = validateLoadedGame(); !r) return r;
  // 2.
  temp.startTurnOf(temp.determineCurrentCountry(countries));
  // 3.
  collectNavalReserve();
  embarkCarriedLandUnits();
  collectReserveUnits();
  // 4.
  temp.createSupplyManager();
  strategicMoves.init();
  temp.computeWorldTopography();
  temp.assignRegions();
  // 5.
  {
    std::wstring error;
    if (!loadCitiesDiagram(citiesDiagram, fileOf(request.folderFormat, L"cities_diagram.csv"), &error))
      return sLoadResult::malformed(error);
  }
  // 6. the nodes of the folder, the edges always of the scenario.
  {
    std::wstring error;
    if (!loadSeaGraph(seaGraph, fileOf(request.folderFormat, L"sea_nodes.csv"),
                      fileOf(scenarioPathFormat, L"sea_edges.csv"), &error, nullptr))
      return sLoadResult::malformed(error);
    const fs::path fleetsFile = fileOf(request.folderFormat, L"fleets.csv");
    if (fs::exists(fleetsFile)) {
      std::optional<std::string> text = readWholeFile(fleetsFile);
      if (!text) return sLoadResult::cannotOpen(pathToWide(fleetsFile) + L": the file cannot be read");
      if (!readFleetsText(*text, pathToWide(fleetsFile), seaGraph.nodeCount(), fleets, &error))
        return sLoadResult::malformed(error);
    }
  }
  // 7. convoys: least form. 8.
  initNextIds();
  // 9. events: least form. 10.
  if (sLoadResult r = tryLoadAiData(request.folderFormat, countries); !r) return r;
  // 11.
  killUnitsWithNegativeStrength(landUnits);
  killUnitsWithNegativeStrength(airUnits);
  return sLoadResult::success();
}

void cGra::initNextIds() {
  auto highest = [](const auto& list, int start) {
    for (const auto& u : list) start = std::max(start, u->id);
    return start;
  };
  nextLandUnitId = highest(landUnits, highest(seaTransportedUnits, highest(amphibiousUnits, 0)));
  nextAirUnitId = highest(airUnits, 0);
  for (const auto& u : reservePool) {
    if (u->category == UC_AIR)
      nextAirUnitId = std::max(nextAirUnitId, u->id);
    else
      nextLandUnitId = std::max(nextLandUnitId, u->id);
  }
  nextShipId = highest(ships, highest(navalReserve, 0));
  nextFleetId = 0;
  for (const auto& f : fleets) nextFleetId = std::max(nextFleetId, f->id);
  fleetIdCounter = nextFleetId;
  cModel::nextLandUnitId = nextLandUnitId;
  cModel::nextAirUnitId = nextAirUnitId;
  cModel::nextShipId = nextShipId;
}

void cGra::recordAutoEventChoices() {
  // Least form: the events manager holds no events yet, so there is nothing to record.
}

void cGra::setHumanBlocOfMode() {
  logLine(L"Setup countries controller");
  for (cCountry* c : pointers(countries))
    if (c->isActive && c->politicalStrength != -1 && c->specialFlags != 1 &&
        inBlocOfMode(c->alliance, loadMode))
      c->humanControlled = true;
}

void cGra::loadDecorationsAndMinimap() {
  if (!map || !plat::hasDevice()) return;
  const std::wstring folder = folderOfFileFormat(scenarioPathFormat);
  const std::wstring variant = loadMode == LM_TUTORIAL ? std::wstring(L"Natural") : settings().mapSkin;
  if (!map->loadEyeCandies(folder, variant.c_str())) map->loadEyeCandies(folder, nullptr);
  plat::Rect panel{};
  map->loadMinimap(wformat(scenarioPathFormat, std::wstring(L"minimap.png")), panel);
  logLine(L"Minimap loaded");
}

sLoadResult cGra::runModeSteps() {
  if (isNewGameMode(loadMode)) {
    endImpulse(false);
    progress(90);
    recordAutoEventChoices();
    progress(95);
    const int turns = consts.getInt(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop);
    for (cJednostkaLadowa* unit : pointers(landUnits)) {
      const cCountry* owner = unit->getCountry();
      unit->turnsSinceParadrop =
          owner ? static_cast<int>(owner->consts.getInt(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop))
                : turns;
    }
  }
  if (isSavedGameMode(loadMode)) {
    // Supply and convoy info, topography: least form until their readers land.
    progress(90);
    strategicMoves.reset();
    for (cJednostkaLadowa* unit : pointers(landUnits)) unit->updateEffectiveness();
    progress(95);
    reports->load(loadFolderFormat);
    // The first end of an impulse after loading is not a new month: the harbours' months stay.
    mulberryMonth = date.month;
  }
  if (loadMode == LM_TUTORIAL || loadMode == LM_QUICK_GAME_COMINTERN || loadMode == LM_QUICK_GAME_AXIS ||
      loadMode == LM_QUICK_GAME_ALLIES) {
    setHumanBlocOfMode();
    loadDecorationsAndMinimap();
  }
  if (loadMode == LM_SAVED_QUICK_GAME) loadDecorationsAndMinimap();
  return sLoadResult::success();
}

sLoadResult loadGameHeadless(const sLoadRequest& request, std::unique_ptr<cGra>& out) {
  const sLoadRequest copy = request;
  auto game = std::make_unique<cGra>(copy.mode);
  setGame(game.get());
  auto fail = [&game](sLoadResult r) {
    logFailure(r);
    game.reset();  // the teardown of the half-built game
    setGame(nullptr);
    return r;
  };
  if (sLoadResult r = game->readFolder(copy); !r) return fail(r);
  progress(80);
  logLine(L" WATEK WCZYTYWANIA GRY. TRYB : %i", static_cast<int>(copy.mode));
  if (sLoadResult r = game->finishLoading(copy); !r) return fail(r);
  progress(85);
  game->map->initBorders();
  if (sLoadResult r = game->runModeSteps(); !r) return fail(r);
  progress(100);
  logLine(L"-- Loading new scenario done!");
  game->setGameState(GS_LOADED);
  out = std::move(game);
  return sLoadResult::success();
}

int loadGame(const sLoadRequest& request) {
  std::unique_ptr<cGra> game;
  if (sLoadResult r = loadGameHeadless(request, game); !r) {
    // The game goes on running: back to the main menu with the reason.
    if (auto back = gameHooks().returnToMainMenuWithError)
      back(r.message);
    else
      logLine(L"Load failed; no menu to return to");
    return 0;
  }
  cGra* g = game.release();  // owned through the global pointer from here; destroyGame frees it
  setGame(g);
  {
    AppLockGuard lock("gra.cpp", 301);
    if (auto start = gameHooks().startWorkerFromLoader)
      start();
    else
      logLine(L"No worker to start");
  }
  if (skipsSettingsMenu(g->loadMode)) {
    logLine(L"skipping ScenarioSettingsMenu");
    g->startLoadedGame();
  } else {
    logLine(L"Creating next menu");
    if (auto open = gameHooks().openScenarioSettingsMenu)
      open(static_cast<int>(g->loadMode));
    else
      logLine(L"No scenario settings menu to open");
  }
  return 0;
}

// --- starting the game

void cGra::startSteps(bool fromSettingsMenu) {
  // 1.
  if (plat::hasDevice()) {
    cTextureSlot& wallpaper = globalTextureSlot(kSlotSharedWallpaper);
    wallpaper.release();
    wallpaper.load(L"data\\gfx\\wallpaper_pause.png", 1, 1);
  }
  logLine(L"============== Starting game ==============");
  // 2. A saved game keeps its fog of war through the settings menu.
  if (!(fromSettingsMenu && loadMode == LM_SAVED_GAME)) temp.resetMap(true);
  // 3.
  if (cCountry* human = temp.nextHumanCountry(countries)) human->recalculateUnitsVisibility();
  // 4.
  logLine(L"Updating units appearance");
  if (plat::hasDevice()) selectUnitSpriteSet();
  logLine(L"Updating cities appearance");
  if (plat::hasDevice()) selectMapSpriteSet();
  logLine(L"Updating minimapr 2nd layer");  // the log line's spelling is kept as it always was
  if (map && plat::hasDevice()) map->paintMinimap();
  temp.resetSelection();
  logLine(L"Initializing music");
  startCountryMusic();
  // 5.
  {
    AppLockGuard lock("gra.cpp", 796);
    logLine(L"Closing menu");
    if (auto close = gameHooks().closeCurrentMenu) close();
    logLine(L"Setting callbacks");
    const sGameHooks& hooks = gameHooks();
    plat::setMouseCallback(hooks.gameMouse);
    plat::setKeyboardCallback(hooks.gameKeyboard);
    plat::setFrameMoveCallback(hooks.gameFrameMove);
  }
  // 6.
  if (fromSettingsMenu) logLine(L"============== Enjoy your game :)");
  for (cJednostkaLadowa* unit : pointers(landUnits)) {
    unit->updateCommanderInRange();
    unit->updateEffectiveness();
  }
  if (!fromSettingsMenu) logLine(L"============== Enjoy your game :)");
  // 7.
  if (plat::hasDevice()) {
    selectUnitSpriteSet();
    selectMapSpriteSet();
  }
  // 8.
  cCountry* current = temp.currentCountry;
  if (current && current->specialFlags == 1)
    requestEndOfTurn();
  else if (current)
    temp.centerOnCapital(true);
  // 9.
  if (current && current->isHumanControlled()) {
    temp.lastPlayerCountry = current;
    enterHumanTurnState();
    if (fromSettingsMenu) setUnitsButtonVisible(hasReadyReserveUnits(current->id));
    if (current->specialFlags == 1)
      requestEndOfTurn();
    else
      temp.centerOnCapital(loadMode != LM_TUTORIAL);
    // The tutorial starts at once; elsewhere the camera's arrival gives the turn (state 12).
    if (loadMode != LM_TUTORIAL && current->specialFlags != 1) setGameState(GS_CAMERA_FLYING);
  } else {
    if (!temp.lastPlayerCountry)
      for (cCountry* c : pointers(countries))
        if (c->isHumanControlled()) {
          temp.lastPlayerCountry = c;
          break;
        }
    temp.resetMap(true);
    cCountry* viewer = temp.lastPlayerCountry;
    if (!fromSettingsMenu && playByEmail)
      if (cCountry* h = temp.nextHumanCountry(countries)) viewer = h;
    if (viewer) viewer->recalculateUnitsVisibility();
    enterAiTurnState();
  }
  // 10. the chat of a play-by-e-mail game: least form. 11.
  if (loadMode == LM_TUTORIAL)
    if (auto begin = gameHooks().beginTutorial) begin();
}

void cGra::startGame() { startSteps(true); }
void cGra::startLoadedGame() { startSteps(false); }

}  // namespace vh
