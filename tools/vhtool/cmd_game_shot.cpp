// vhtool game-shot SCENARIO_DIR OUT.png [WIDTHxHEIGHT] [--air-fight]: the game screen headless,
// as a player sees it: the scenario's map, cities and countries with a few units of each kind
// placed near the centre, the four panels (information, hex with a city selected, attack with a
// planned assault of three attackers, minimap) and the pointer resting on the end-of-turn icon
// until its hint shows. With --air-fight the player's fighter is selected for an air fight: its
// range and the enemy fighter it may attack are marked.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/csv_reader.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "dialogs/unit_panel.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "gui/device_objects.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "shell/hooks.h"
#include "units/unit.h"
#include "units/unit_draw.h"
#include "vhtool.h"
#include "world/assault_plan.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/map.h"
#include "world/skin.h"

namespace {

namespace fs = std::filesystem;
using namespace vh;

// A file that cannot be read is reported but does not stop the shot. The hexes get plain pointers
// to cities that game.cities owns, so the map must be loaded first and the cities must outlive
// their use through it.
void readCities(const fs::path& dir, cGra& game) {
  std::wstring error;
  if (!readCitiesFile(dir / "cities.csv", game.cities, &error)) {
    std::fprintf(stderr, "vhtool game-shot: %s\n", toUtf8(error).c_str());
    return;
  }
  // A city whose coordinates lie outside the map stays in the list but is linked to no hex.
  for (auto& city : game.cities)
    if (game.map->isInside(city->col, city->row)) game.map->getHex(city->col, city->row)->city = city.get();
}

// A land unit of the hex's controller on a free land hex near (c, r); null when none is free.
cJednostka* placeUnit(cGra& game, int c, int r, int type, int level, int spotted, bool air) {
  // The search tries squares of growing size: d = 0 tests (c, r) itself and d = 11 reaches eleven
  // columns and rows away. Each pass scans the inner hexes again, which changes nothing because
  // they were already refused.
  for (int d = 0; d < 12; ++d)
    for (int dc = -d; dc <= d; ++dc)
      for (int dr = -d; dr <= d; ++dr) {
        sHex* h = game.map->getHex(c + dc, r + dr);
        // The null test comes first because the square may reach past the map's edge. A hex with
        // no controller is skipped since the unit takes its owner from it.
        if (!h || !h->isLand() || h->unit || !h->controllerId) continue;
        std::unique_ptr<cJednostka> u;
        if (air)
          u = std::make_unique<cJednostkaLotnicza>();
        else
          u = std::make_unique<cJednostkaLadowa>();
        u->setType(type);
        u->ownerId = h->controllerId;
        u->level = level;
        u->spottedLevel = spotted;
        u->actionPoints = 4;
        u->startingActionPoints = 4;
        u->supply = type == 2 ? 5 : 40;
        u->experience = 60;
        u->col = h->column;
        u->row = h->row;
        // The number comes from the type alone, so two units of one type share a name: type 2
        // gives 3 + 14, "17. Division" or "17. Wing".
        u->setName(wformat(L"%i. %s", 3 + type * 7, std::wstring(air ? L"Wing" : L"Division")));
        // The hex only points at the unit; the game's list below takes ownership. The raw pointer
        // is kept for the caller because release() empties u.
        h->unit = u.get();
        cJednostka* raw = u.get();
        // The downcast is right because the same flag chose the class created above.
        if (air)
          game.airUnits.push_back(
              std::unique_ptr<cJednostkaLotnicza>(static_cast<cJednostkaLotnicza*>(u.release())));
        else
          game.landUnits.push_back(
              std::unique_ptr<cJednostkaLadowa>(static_cast<cJednostkaLadowa*>(u.release())));
        return raw;
      }
  return nullptr;
}

// Returns 2 for bad arguments, 1 when the shot cannot be made or written and 0 on success. Missing
// constants, relations or cities are only reported, and the shot goes on without them.
int runGameShot(const vhtool::Args& args) {
  vhtool::Args a;
  bool airFight = false;
  // The flag may stand anywhere; the words left over are positional.
  for (const std::string& word : args) {
    if (word == "--air-fight")
      airFight = true;
    else
      a.push_back(word);
  }
  if (a.size() < 2) {
    std::fprintf(stderr, "usage: vhtool game-shot SCENARIO_DIR OUT.png [WIDTHxHEIGHT] [--air-fight]\n");
    return 2;
  }
  // Both paths are made absolute before the working folder changes below, or relative names would
  // be looked up in the game folder instead of the caller's.
  const fs::path scenario = fs::absolute(a[0]);
  const std::string out = fs::absolute(a[1]).string();
  int w = 1024, h = 768;
  // A size must give two numbers, from 640x480 to 4096x4096; without the argument 1024x768 stands.
  if (a.size() > 2 &&
      (std::sscanf(a[2].c_str(), "%dx%d", &w, &h) != 2 || w < 640 || h < 480 || w > 4096 || h > 4096)) {
    std::fprintf(stderr, "vhtool game-shot: bad size %s\n", a[2].c_str());
    return 2;
  }
  // Climbs from the scenario to the nearest folder that holds data/gfx: from G/data/scenarios/X it
  // stops at G. The loop also ends at the root, so the test after it tells whether a game folder
  // was found.
  fs::path gameDir = scenario;
  while (!gameDir.empty() && gameDir != gameDir.root_path() && !fs::is_directory(gameDir / "data" / "gfx"))
    gameDir = gameDir.parent_path();
  if (!fs::is_directory(gameDir / "data" / "gfx")) {
    std::fprintf(stderr, "vhtool game-shot: %s is not inside a game folder\n", a[0].c_str());
    return 1;
  }
  fs::current_path(gameDir);
  // The last argument 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  loadStringBase(L"ENG");
  // The game's own wiring: the map's overlays, the panels and the dialogs as the game has them.
  installShellHooks();
  setGuiScreenSize(w, h);
  if (!readGuiLayoutFile(guiLayoutFileName(w, h))) {
    std::fprintf(stderr, "vhtool game-shot: no layout file for %dx%d in the game folder\n", w, h);
    return 1;
  }
  setGuiOnlyDeviceCallbacks();
  if (!plat::createWindow(L"game-shot", w, h, false) || plat::failed(plat::createDevice())) {
    std::fprintf(stderr, "vhtool game-shot: cannot start the platform layer headless\n");
    return 1;
  }
  deviceObjects().sprite = plat::createSprite();
  deviceObjects().line = plat::createLine();
  globalTextureSlot(kSlotAtlas).load(L"data\\gfx\\GUI.png", cTextureSlot::KIND_FILE, 1);
  globalTextureSlot(kSlotUnknownFlag).load(L"data\\gfx\\Flags\\unknown.png", cTextureSlot::KIND_FILE, 1);
  globalTextureSlot(0).load(L"data\\gfx\\cur.png", cTextureSlot::KIND_FILE, 1);
  hintBox().init(20, 20, 16, 40, 400, nullptr);

  auto game = std::make_unique<cGra>();
  setGame(game.get());
  const std::wstring scenarioGamePath = L"data\\scenarios\\" + scenario.filename().wstring();
  if (!game->consts.load(scenario)) std::fprintf(stderr, "vhtool game-shot: no consts.ini, defaults used\n");
  // An empty country list is as fatal as a failed load, because the viewer below may fall back to
  // the first country.
  if (sLoadResult r =
          tryLoadCountries(vhtool::folderFormatOf(scenario), scenario.filename().wstring(), game->countries);
      !r || game->countries.empty()) {
    std::fprintf(stderr, "vhtool game-shot: %ls\n", r.message.c_str());
    return 1;
  }
  if (sLoadResult r = game->relations.tryLoad(vhtool::folderFormatOf(scenario), game->countryCount()); !r)
    std::fprintf(stderr, "vhtool game-shot: %ls\n", r.message.c_str());
  for (auto& c : game->countries) c->loadFlagTexture(scenario.filename().wstring());
  cMap::setScreenSize(w, h);
  game->map = std::make_unique<cMap>();
  if (sLoadResult r = game->map->load(scenario / "map.wim", sMapLimits{}); !r) {
    std::fprintf(stderr, "vhtool game-shot: %ls\n", r.message.c_str());
    return 1;
  }
  game->map->fixRailroads();
  game->map->initBorders();
  readCities(scenario, *game);
  // The skin data borrows the map pointer and the country count, so both must be loaded by now.
  sSkinGame skinGame{scenarioGamePath, L"", game->countryCount(), game->map.get()};
  loadMapSkin(kDefaultMapSkin, &skinGame);
  loadUnitsSkin(kDefaultUnitsSkin, &skinGame);

  // The view: zoomed in on the map's centre, so counters show at a readable size.
  cMap& map = *game->map;
  setZoomLevel(0.12f);
  // The visible width runs from the screen's at zoom 0 to the whole map's at zoom 1. For a
  // 5000-pixel map on a 1024-pixel screen, 0.12 gives 1024 / (1024 + 3976 * 0.12), about 0.68.
  const float scale = static_cast<float>(w) / (w + (map.getWidth() * kColumnPixels - w) * zoomLevel());
  // Target and current scale get the same value, so no change of zoom is left to play out in the
  // frames.
  setTargetViewScale(scale);
  setCurrentViewScale(scale);
  map.refreshView();
  selectUnitSpriteSet();
  const int cc = map.getWidth() / 2, cr = map.getHeight() / 2;
  map.setCameraTarget(static_cast<float>(cc * kColumnPixels), static_cast<float>(cr * kRowPixels));
  if (const sGuiLayoutEntry* mm = guiLayoutEntry(315))
    map.loadMinimap(scenarioGamePath + L"\\minimap.png",
                    plat::Rect{mm->x, mm->y, mm->x + mm->width, mm->y + mm->height});

  // Units: a few of each kind, one enemy seen only as a counter, one unidentified.
  cJednostka* defender = placeUnit(*game, cc, cr, UT_INFANTRY_CORPS, 3, 6, false);
  const int types[] = {UT_ARMOURED_DIVISION, UT_MECHANIZED_DIVISION, UT_INFANTRY_DIVISION,
                       UT_AIRBORNE_DIVISION, UT_ARMOURED_CORPS,      UT_INFANTRY_DIVISION};
  cJednostka* attackers[3] = {};
  int i = 0;
  // Each unit starts its search two columns further right, on rows cycling through cr - 1, cr and
  // cr + 1. For i = 4 that is (cc + 10, cr), level 5, spotted level 4. The first three become the
  // attackers; one that found no hex stays null.
  for (int t : types) {
    cJednostka* u = placeUnit(*game, cc + 2 + 2 * i, cr + (i % 3) - 1, t, 1 + i % 5,
                              i == 4   ? 4
                              : i == 5 ? 2
                                       : 6,
                              false);
    if (u && i < 3) attackers[i] = u;
    ++i;
  }
  cJednostka* fighter = placeUnit(*game, cc - 3, cr + 2, UT_FIGHTER, 2, 6, true);
  placeUnit(*game, cc - 4, cr - 2, UT_STRATEGIC_BOMBER, 1, 6, true);

  // The player is whoever controls the hex where the defender landed.
  cCountry* viewer = defender ? game->country(defender->ownerId) : game->countries.front().get();
  viewer->humanControlled = true;
  game->temp.currentCountry = viewer;
  game->temp.lastPlayerCountry = viewer;
  game->turn = 1;
  game->turnsLeft = 40;
  game->calendarDay = 1;
  game->calendarMonth = 9;
  game->calendarYear = 1939;
  viewer->productionPoints = 412;
  viewer->diplomacyPoints = 7;

  // This vector owns the panels, so it must live until the last frame is drawn.
  std::vector<std::unique_ptr<iModalDialog>> panels = createGamePanels();
  if (defender) {
    if (sHex* h = map.getHex(defender->col, defender->row)) game->temp.selectedHex = h;
    // The plan lives on the stack, so the game borrows it only for the refresh and the pointer is
    // cleared before the block ends.
    sAssaultPlan plan;
    plan.defender = defender;
    for (int k = 0; k < 3; ++k) plan.attackers[k] = attackers[k];
    game->temp.assaultPlan = &plan;
    gAttackPanel->refresh();
    game->temp.assaultPlan = nullptr;
  }
  // The selection moves from the defender to the middle city of the list, for example index 4 of
  // 9, before the hex panel is refreshed.
  if (!game->cities.empty()) {
    const cCity& city = *game->cities[game->cities.size() / 2];
    game->temp.selectedHex = map.getHex(city.col, city.row);
  }
  if (airFight && fighter) {
    // An enemy fighter two hexes away; the viewer's fighter is chosen for an air fight.
    fighter->ownerId = viewer->id;
    cJednostka* foe = placeUnit(*game, fighter->col + 2, fighter->row, UT_FIGHTER, 1, 6, true);
    // The foe goes to the first country at war with the viewer; when there is none it keeps the
    // owner its hex gave it.
    for (cCountry* c : pointers(game->countries))
      if (foe && game->relations.isAtWar(viewer->id, c->id)) {
        foe->ownerId = c->id;
        break;
      }
    sHex* at = map.getHex(fighter->col, fighter->row);
    game->temp.selectedHex = at;
    game->mapActionMode = 9;
    map.markUnitRange(fighter, at);
    // The cast holds because the fighter was placed as an air unit.
    const int targets = static_cast<cJednostkaLotnicza*>(fighter)->markAirFightTargets(true);
    std::printf("air fight: %s at (%d, %d), %d target(s)", toUtf8(fighter->name).c_str(), fighter->col,
                fighter->row, targets);
    if (foe)
      std::printf(", %s of %d at (%d, %d)", toUtf8(foe->name).c_str(), foe->ownerId, foe->col, foe->row);
    std::printf("\n");
  }
  gHexPanel->refresh();
  gHexPanel->setHidden(false);
  gInfoPanel->refreshValues();
  gInfoPanel->setHumanTurnMode();
  gMinimapPanel->refreshDate();
  SetStatus(stringBase().getText("-"));
  SetStatus(airFight ? L"Air fight: click a marked enemy air unit" : L"Your turn: select a unit to move it");
  // The pointer rests on the end-of-turn icon.
  int mx = w / 2, my = h / 2;
  // Without this control the pointer stays at the screen's centre.
  if (CDXUTControl* end = gInfoPanel->dialog.getControlById(343)) {
    mx = (end->boundingBox.left + end->boundingBox.right) / 2;
    my = (end->boundingBox.top + end->boundingBox.bottom) / 2;
  }
  gInfoPanel->dialog.msgProc(plat::WM_MOUSEMOVE, 0, plat::makeLParam(mx, my));
  hintBox().updateMouse(false, false, mx, my);

  vhtool::awaitPictures();
  plat::Sprite* sprite = gSprite();
  // The hint is drawn only once advance() returns true, so several frames are run, each adding 100
  // to its time, 1200 in all.
  for (int frame = 0; frame < 12; ++frame) {
    plat::beginScene();
    plat::clear(plat::argb(255, 16, 22, 34));
    sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    map.render(*sprite);
    sprite->end();
    // Panels are drawn in this order, so the information panel comes last and covers those before
    // it where they overlap.
    cPanel* order[] = {gMinimapPanel, gHexPanel, gUnitPanel, gAttackPanel, gDiplomacyPanel, gInfoPanel};
    for (cPanel* p : order)
      if (p && !p->isHidden()) p->onRender(0.1f);
    if (hintBox().advance(100))
      hintBox().draw(static_cast<float>(mx + hintBox().offsetX), static_cast<float>(my + hintBox().offsetY));
    if (plat::Texture* cursor = globalTextureSlot(0).texture.get()) {
      sprite->begin(plat::SPRITE_ALPHABLEND);
      // The identity transform makes mx and my plain screen pixels, whatever transform was set
      // before.
      sprite->setTransform(plat::Matrix2D::identity());
      sprite->draw(cursor, nullptr, static_cast<float>(mx), static_cast<float>(my), 0.0f, 0xFFFFFFFFu);
      sprite->end();
    }
    // The last scene stays open until the screenshot is taken and is ended after it.
    if (frame < 11) plat::endScene();
  }
  const bool ok = plat::saveScreenshot(out);
  plat::endScene();
  // Panels, minimap, game and textures go before the device is destroyed. The minimap is released
  // before the game because map refers into it. The result of the save is checked only afterwards,
  // so a failed write cleans up too.
  panels.clear();
  clearPanelPointers();
  map.releaseMinimap();
  game.reset();
  releaseGlobalTextureSlots();
  deviceObjects().sprite.reset();
  deviceObjects().line.reset();
  plat::destroyWindowAndDevice();
  if (!ok) {
    std::fprintf(stderr, "vhtool game-shot: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %dx%d\n", out.c_str(), w, h);
  return 0;
}

// Initialising this constant registers the command at program start, so no other code has to name
// it.
const bool reg = vhtool::registerCommand(
    "game-shot", "game-shot SCENARIO_DIR OUT.png [WIDTHxHEIGHT] [--air-fight]", &runGameShot);

}  // namespace
