// Loading a game: the constructor's reading order, the finishing steps, the steps of each load
// mode and the start of the game screen.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/format.h"
#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "countries/game_consts.h"
#include "game/countries_file.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/pbem.h"
#include "game/save_files.h"
#include "game/screen_commands.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_files.h"
#include "units/unit_hooks.h"
#include "world/camera.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"
#include "world/sea_graph.h"
#include "world/skin.h"

namespace vh {

namespace {
sSkinGame skinOfGame(cGra& game) {
  sSkinGame skinGame;
  skinGame.scenarioFolder = folderOfFileFormat(game.scenarioPathFormat);
  skinGame.language = game.languageCode;
  skinGame.countryCount = game.countryCount();
  skinGame.map = game.map.get();
  return skinGame;
}
}  // namespace

void cGra::reloadSkin(bool mapSkin, std::wstring_view name) {
  if (!plat::hasDevice()) return;
  const sSkinGame skinGame = skinOfGame(*this);
  if (mapSkin) {
    loadMapSkin(name, &skinGame);
    return;
  }
  loadUnitsSkin(name, &skinGame);
  for (auto& c : countries)
    if (c) c->loadUnitsSkin(name);
}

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

void progress(int percent) { gameMenus().setLoadingProgress(percent); }

// The file of a folder format ("...\%s") as a path of the file system.
fs::path fileOf(std::wstring_view folderFormat, std::wstring_view file) {
  return resolvePath(fillPathPattern(folderFormat, file));
}

// The same as a message names it: the real path, with '/' on Linux.
std::wstring shownFile(std::wstring_view folderFormat, std::wstring_view file) {
  return pathToWide(fileOf(folderFormat, file));
}

// The modes whose last steps read the map's decorations (of the map skin's variant) and minimap.
bool readsDecorationsInModeSteps(eLoadMode mode) {
  return mode == LM_TUTORIAL || mode == LM_QUICK_GAME_COMINTERN || mode == LM_QUICK_GAME_AXIS ||
         mode == LM_QUICK_GAME_ALLIES || mode == LM_SAVED_QUICK_GAME;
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
  // 4. Info.ini, then where the scenario's own files lie. A month the calendar does not have
  // would end the first end of an impulse: refused here, with the file named.
  if (sLoadResult r = loadInfoIni(loadFolderFormat); !r) return r;
  if (date.month < 1 || date.month > 12)
    return sLoadResult::malformed(wformat(L"%s: Save/GameMonth is %i, not a month from 1 to 12",
                                          shownFile(loadFolderFormat, L"Info.ini"), date.month));
  if (!isSafeName(scenarioName))
    return sLoadResult::malformed(wformat(L"%s: Save/ScenarioName \"%s\" is not a folder name",
                                          shownFile(loadFolderFormat, L"Info.ini"), excerpt(scenarioName)));
  scenarioPathFormat = folderPattern(L"data\\scenarios\\" + scenarioName);
  progress(10);
  // 5. the global rule constants of the scenario. A save is played by the rules of the
  // scenario it names, which must be installed.
  const fs::path scenarioFolder = resolvePath(folderOfFileFormat(scenarioPathFormat));
  std::error_code ec;
  if (!fs::is_directory(scenarioFolder, ec)) {
    const fs::path loaded = resolvePath(folderOfFileFormat(loadFolderFormat));
    const std::wstring shown = pathToWide(loaded.has_filename() ? loaded.filename() : loaded);
    if (isSavedGameMode(loadMode))
      return sLoadResult::cannotOpen(formatText("load_save_scenario_missing_%s_%s_%s_%s", shown, scenarioName,
                                                pathToWide(scenarioFolder), scenarioName));
    // A scenario copied under another folder plays by the rules of the scenario its Info.ini names.
    return sLoadResult::cannotOpen(
        formatText("load_scenario_rules_missing_%s_%s_%s", shown, scenarioName, pathToWide(scenarioFolder)));
  }
  if (sLoadResult r = consts.load(scenarioFolder); !r)
    return {r.failure, formatText("load_rules_refused_%s", r.message)};
  progress(15);
  // 6. countries.
  if (sLoadResult r = tryLoadCountries(loadFolderFormat, scenarioName, countries); !r) return r;
  // 7. the map.
  {
    // The countries the hexes name are checked by the game's own scan, which names the first bad
    // hex of any kind, before anything reads them.
    auto loaded = std::make_unique<cMap>();
    if (sLoadResult r = loaded->load(fileOf(loadFolderFormat, L"map.wim"), sMapLimits{}); !r) return r;
    map = std::move(loaded);
    if (sLoadResult r = validateHexOwners(); !r) return r;
    map->fixRailroads();
  }
  progress(20);
  // 8. player places, flags, cities; each city's hex gets its city.
  loadPlayerDefinedPlaces(loadFolderFormat);
  if (sLoadResult r = tryLoadFlags(loadFolderFormat, *this); !r) return r;
  {
    std::wstring error;
    std::vector<std::unique_ptr<cCity>> read;
    const fs::path citiesFile = fileOf(loadFolderFormat, L"cities.csv");
    logLine(L"Otwieram plik z miastami ze sciezka...");
    logLine(L"%s", pathToWide(citiesFile));
    if (!readCitiesFile(citiesFile, read, &error)) return sLoadResult::malformed(error);
    logLine(L"Otwarcie OK");
    for (const auto& c : read) {
      logLine(L"Added city: %s", c->name);
      if (!map->isInside(c->col, c->row))
        return sLoadResult::malformed(wformat(L"%s: city %s stands at (%i,%i), outside the map",
                                              pathToWide(citiesFile), c->name, c->col, c->row));
    }
    cities = std::move(read);
    placeCitiesOnMap();
  }
  progress(25);
  // 9-13. commanders, land units and air units (each placed), fleets, ships, unit names.
  const std::wstring landFile = pathToWide(fileOf(loadFolderFormat, L"land_units.csv")),
                     airFile = pathToWide(fileOf(loadFolderFormat, L"air_units.csv"));
  if (sLoadResult r = vh::loadCommanders(loadFolderFormat, commanders); !r) return r;
  if (sLoadResult r = vh::loadLandUnits(loadFolderFormat, landUnits); !r) return r;
  if (sLoadResult r = placeLoadedLandUnits(*this, landUnits, landFile); !r) return r;
  {
    Warnings warnings;
    if (sLoadResult r = vh::loadAirUnits(loadFolderFormat, airUnits, &warnings); !r) return r;
    if (sLoadResult left = airUnitsLeftOut(warnings); !left)
      unitMessages().warningBox(L"air_units.csv", left.message);
  }
  if (sLoadResult r = vh::loadAirSpotted(loadFolderFormat, airUnits); !r) return r;
  if (sLoadResult r = placeLoadedAirUnits(*this, airUnits, airFile); !r) return r;
  if (sLoadResult r = vh::loadFleets(loadFolderFormat, *this); !r) return r;
  if (sLoadResult r = vh::loadNavalUnits(loadFolderFormat, ships); !r) return r;
  // A scenario as a save: a game with a repeated ID could never be saved.
  if (sLoadResult r = refuseRepeatedIds(*this, landFile, airFile,
                                        pathToWide(fileOf(loadFolderFormat, L"naval_units.csv")));
      !r)
    return r;
  if (sLoadResult r = linkCarriedUnits(*this); !r) return r;
  progress(35);
  if (sLoadResult r = vh::loadUnitNames(loadFolderFormat, *this, unitNamesData); !r) return r;
  progress(40);
  // 14.
  if (sLoadResult r = vh::loadAirshipAttacks(loadFolderFormat, *this); !r) return r;
  if (sLoadResult r = vh::loadTemporaryVisible(loadFolderFormat, *this); !r) return r;
  progress(45);
  // 15. one computer player per country, in country order.
  countryAIs.clear();
  for (const auto& c : countries) {
    countryAIs.push_back(computerPlayers().createCountryPlayer(c->id));
  }
  // 16. fog of war (a save's; a missing file leaves the fog as it is), relations; nobody views the map yet.
  ZaladujFOW(loadFolderFormat);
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
    sSkinGame skinGame = skinOfGame(*this);
    // The modes whose steps read the decorations again, from their own variant, read them once.
    skinGame.decorations = !readsDecorationsInModeSteps(loadMode);
    loadMapSkin(loadMode == LM_TUTORIAL ? std::wstring(L"Modern") : settings().mapSkin, &skinGame);
    progress(70);
    loadUnitsSkin(loadMode == LM_TUTORIAL ? std::wstring(kDefaultUnitsSkin) : settings().unitsSkin,
                  &skinGame);
    progress(75);
  }
  // 21. the tutorial: no combat-result dialog while it runs; the teardown puts the value back.
  if (loadMode == LM_TUTORIAL) {
    tutorial = vh::tutorial().createTutorial();
    tutorialKeptCombatResultDelay = settings().delays[DELAY_HUMAN_COMBAT_RESULT].load();
    settings().delays[DELAY_HUMAN_COMBAT_RESULT].store(0.0f);
    tutorialDelayKept = true;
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
  // The ship links were made when the ships were read; the carried units leave the map list
  // for the list of their ship's kind.
  std::vector<cJednostkaLadowa*> carried;
  for (cJednostkaLadowa* unit : pointers(landUnits))
    if (unit->transporter) carried.push_back(unit);
  for (cJednostkaLadowa* unit : carried) unit->attachToTransport();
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

sLoadResult cGra::validateHexOwners() const {
  static constexpr const wchar_t* kLines[] = {
      L"ERR: Hex (%d, %d) ma nieprawidlowego posiadacza (%d)",
      L"ERR: Hex (%d, %d) ma nieprawidlowego wlasciciela (%d)",
      L"ERR: Hex (%d, %d) ma nieprawidlowego wlasciciela pierwotnego (%d)"};
  if (!map) return sLoadResult::success();
  const int count = countryCount();
  std::wstring refusal;
  visitHexCountries(
      map->getWidth(), map->getHeight(), [&](int c, int r) -> const sHex& { return *map->getHex(c, r); },
      [&](const sHex& hex, eHexCountry field, int id) {
        const bool land = hex.isLand();
        if (id <= count && (id >= 1 || !land)) return true;
        if (land) logLine(kLines[field], static_cast<int>(hex.column), static_cast<int>(hex.row), id);
        if (refusal.empty())
          refusal = wformat(L"%s: %s hex (%i, %i) has %s %i, which names none of the %i countries",
                            shownFile(loadFolderFormat, L"map.wim"), land ? L"land" : L"sea",
                            static_cast<int>(hex.column), static_cast<int>(hex.row), kHexCountryNames[field],
                            id, count);
        return true;
      });
  return refusal.empty() ? sLoadResult::success() : sLoadResult::malformed(refusal);
}

sLoadResult cGra::namedScenarioRefused(sLoadResult refusal) const {
  if (refusal || !isSavedGameMode(loadMode)) return refusal;
  // The save is played with the files of the scenario it names: where they do not fit it, the
  // save's own key is what is wrong.
  refusal.message =
      wformat(L"ERROR: %s: Save/ScenarioName = \"%s\" names a scenario whose files do not fit this save:\n%s",
              shownFile(loadFolderFormat, L"Info.ini"), excerpt(scenarioName), refusal.message);
  return refusal;
}

sLoadResult cGra::finishLoading(const sLoadRequest& request) {
  // 1. (the hexes' countries were checked with the map)
  // 2.
  temp.startTurnOf(temp.determineCurrentCountry(countries));
  // 3.
  collectNavalReserve();
  if (sLoadResult r = vh::checkFleetMembership(*this); !r) return r;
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
    const fs::path nodesFile = fileOf(request.folderFormat, L"sea_nodes.csv");
    if (!loadSeaGraph(seaGraph, nodesFile, fileOf(scenarioPathFormat, L"sea_edges.csv"), &error, nullptr)) {
      // The nodes are the folder's own; the edges the named scenario's.
      const bool ownFile = error.find(pathToWide(nodesFile)) != std::wstring::npos;
      return ownFile ? sLoadResult::malformed(error) : namedScenarioRefused(sLoadResult::malformed(error));
    }
    seaGraph.takeHeldMarkerShips(fleets);
  }
  // 7. convoys: a folder without the file (a scenario made before convoys were saved) starts
  // with none. 8.
  if (convoys) {
    convoys->resize(countryCount());
    if (fs::exists(fileOf(request.folderFormat, L"convoys.csv"))) {
      if (sLoadResult r = convoys->load(request.folderFormat); !r) return r;
    } else {
      logLine(L"No convoys.csv: no convoys");
    }
  }
  initNextIds();
  // 9. the scenario's events: a bad event file is a load error like a bad map.
  if (events) {
    if (sLoadResult r = events->loadEvents(scenarioPathFormat); !r) return namedScenarioRefused(r);
    events->resumeChecksAt(keptEventCheck);
  }
  // 10.
  if (sLoadResult r = tryLoadAiData(request.folderFormat, countries); !r) return r;
  // 11.
  killUnitsWithNegativeStrength(landUnits);
  killUnitsWithNegativeStrength(airUnits);
  return sLoadResult::success();
}

void cGra::recordAutoEventChoices() {
  if (!events || !autoEvents) return;
  for (const auto& [eventId, optionId] : events->preferredOptions())
    autoEvents->addIfAbsent(eventId, optionId);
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
  // The minimap panel's picture place (layout 315), as the scenario settings menu loads it: an
  // empty place would leave the quick games' minimap black.
  plat::Rect panel{};
  if (const sGuiLayoutEntry* e = guiLayoutEntry(315))
    panel = plat::Rect{e->x, e->y, e->x + e->width, e->y + e->height};
  map->loadMinimap(fillPathPattern(scenarioPathFormat, L"minimap.png"), panel);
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
    if (sLoadResult r = tryLoadCitiesSupplyAndConvoyInfo(loadFolderFormat); !r) return r;
    progress(90);
    strategicMoves.reset();
    if (sLoadResult r = tryLoadTopography(loadFolderFormat); !r) return r;
    for (cJednostkaLadowa* unit : pointers(landUnits)) unit->updateEffectiveness();
    progress(95);
    if (sLoadResult r = reports->load(loadFolderFormat); !r) return r;
    if (autoEvents)
      if (sLoadResult r = autoEvents->loadCsv(loadFolderFormat); !r) return r;
    // The harbours lose a month at the first end of impulse of each month. A save at impulse 1
    // was made before that end: it is still to come. At a later impulse it is past.
    mulberryMonth = date.impulse <= 1 ? -666 : date.month;
  }
  if (loadMode == LM_TUTORIAL || loadMode == LM_QUICK_GAME_COMINTERN || loadMode == LM_QUICK_GAME_AXIS ||
      loadMode == LM_QUICK_GAME_ALLIES)
    setHumanBlocOfMode();
  if (readsDecorationsInModeSteps(loadMode)) loadDecorationsAndMinimap();
  return sLoadResult::success();
}

sLoadResult loadGameHeadless(const sLoadRequest& request, std::unique_ptr<cGra>& out) {
  // A save still being written (the autosave of the turn just ended) is read whole.
  waitForFolderReplacements();
  // The load resolves the names of many files that a scenario may leave out: each folder is
  // read once for all of them.
  const cFolderListingScope listings;
  // A saved game's own files are outside input: read with the hard-link check too.
  std::optional<cOutsideInputFolderScope> outsideInput;
  if (isSavedGameMode(request.mode))
    outsideInput.emplace(resolvePath(folderOfFileFormat(request.folderFormat)));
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
    gameMenus().returnToMainMenuWithError(r.message);
    return 0;
  }
  cGra* g = game.release();  // owned through the global pointer from here; destroyGame frees it
  setGame(g);
  {
    AppLockGuard lock("gra.cpp", 301, 304);
    workerLink().startWorkerFromLoader();
  }
  if (skipsSettingsMenu(g->loadMode)) {
    logLine(L"skipping ScenarioSettingsMenu");
    g->startLoadedGame();
  } else {
    logLine(L"Creating next menu");
    gameMenus().openScenarioSettingsMenu(static_cast<int>(g->loadMode));
  }
  return 0;
}

// --- starting the game

// A save keeps the ships' sightings of the country whose view of the sea it was saved in: that
// country sees them again, where rolling them anew would change the game a reload plays on.
void cGra::recalculateViewOf(cCountry& country) {
  if (isSavedGameMode(loadMode) && seaGraph.viewingCountryId == country.id)
    country.restoreUnitsVisibility();
  else
    country.recalculateUnitsVisibility();
}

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
  if (cCountry* human = temp.nextHumanCountry(countries)) recalculateViewOf(*human);
  // 4. The camera's moves and centring follow this map from here on, at the screen's size.
  if (map) {
    const int w = settings().screenWidth.load(), h = settings().screenHeight.load();
    if (w > 0 && h > 0) cMap::setScreenSize(w, h);
    setViewMap(map.get());
    if (plat::hasDevice()) map->refreshView();
  }
  logLine(L"Updating units appearance");
  if (plat::hasDevice()) selectUnitSpriteSet();
  logLine(L"Updating cities appearance");
  if (plat::hasDevice()) selectMapSpriteSet();
  logLine(L"Updating minimapr 2nd layer");  // the log line's spelling is kept on purpose
  if (map && plat::hasDevice()) map->paintMinimap();
  temp.resetSelection();
  logLine(L"Initializing music");
  startCountryMusic();
  // 5.
  {
    AppLockGuard lock("gra.cpp", 796, 805);
    logLine(L"Closing menu");
    gameMenus().closeCurrentMenu();
    logLine(L"Setting callbacks");
    iGameInput& input = gameInput();
    plat::setMouseCallback(input.gameMouse());
    plat::setKeyboardCallback(input.gameKeyboard());
    plat::setFrameMoveCallback(input.gameFrameMove());
  }
  // 6.
  if (fromSettingsMenu) logLine(L"============== Enjoy your game :)");
  const auto commanded = commandedLandUnits();
  for (cJednostkaLadowa* unit : pointers(landUnits)) {
    unit->updateCommanderInRange(commanded);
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
    // A save just loaded at a human's turn is what its folder holds: leaving it loses nothing.
    if (isSavedGameMode(loadMode) && current->specialFlags != 1) noteSaved();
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
    if (viewer) recalculateViewOf(*viewer);
    // A game without players is seen from the country whose turn it is, as the worker leaves it
    // each time it hands the game back; the spotted levels of that view came with the save.
    if (!temp.lastPlayerCountry && computerOnly) temp.lastPlayerCountry = current;
    enterAiTurnState();
  }
  // 10. the chat of a play-by-e-mail game: unread messages of the other player open it.
  if (playByEmail) beginPbemChat();
  // 11.
  if (loadMode == LM_TUTORIAL) vh::tutorial().beginTutorial();
}

void cGra::beginPbemChat() {
  sPBEMGameData* data = gPBEMData();
  if (!data) return;
  // The chat's players are the game's; the local player is the one whose turn comes here.
  data->players.clear();
  for (const sPbemPlayer& p : pbemPlayers) data->players.push_back({toCp1252(p.name), p.number});
  cCountry* local = temp.currentCountry && temp.currentCountry->isHumanControlled()
                        ? temp.currentCountry
                        : temp.nextHumanCountry(countries);
  data->localPlayerNumber = local ? local->pbemPlayerId : 0;
  data->localPlayerName = data->getPlayerName(data->localPlayerNumber);
  // A new game starts with no chat; a save brings its own (a save without one has none).
  data->chatMessages.clear();
  data->unreadChat.reset();
  std::error_code ec;
  // A play-by-e-mail save comes back through the saved-game modes (the folder's Info.ini says
  // it is one), so any saved game of such a game brings its chat. One that cannot be read is
  // told, and kept as it is by the saves.
  std::wstring why;
  if (isSavedGameMode(loadMode) && fs::exists(fileOf(loadFolderFormat, L"pbem_chat.cbf"), ec) &&
      !data->loadChat(loadFolderFormat, &why))
    gameMessages().pushTextDialog(formatText("pbem_chat_unreadable_%s", why),
                                  stringBase().getText("pbem_chatbox_title"), 684);
  if (data->needChatboxShow()) pbemChat().pushPbemChat();
}

void cGra::startGame() { startSteps(true); }
void cGra::startLoadedGame() { startSteps(false); }

}  // namespace vh
