// The sample's game screen drawn through the program's own wiring shows the layers that only
// the installed services and the map's marks draw: the fog of war, a ship at sea, a city name
// and a sea-zone marker, and the flying captions. Each is found by drawing the same view with and
// without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_files.h"
#include "gui/device_objects.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "shell/framework.h"
#include "shell/hooks.h"
#include "test_paths.h"
#include "test_util.h"
#include "units/unit.h"
#include "units/unit_draw.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/map.h"
#include "world/sea_graph.h"
#include "world/skin.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

class GamePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(vhtest::gameDir());
    ASSERT_TRUE(vhtest::openGameWindow(dir_, L"picture"));
    ASSERT_TRUE(vhtest::startSampleGame(game_, 1));
    viewer_ = game_->country(1);
    game_->setGameStateQuiet(GS_HUMAN_TURN);  // the camera's flight to the capital is over
    // Zoomed in, as a player reading the counters has it.
    cMap& map = *game_->map;
    setZoomLevel(0.12f);
    const float scale = 1024.0f / (1024.0f + (map.getWidth() * kColumnPixels - 1024.0f) * zoomLevel());
    setTargetViewScale(scale);
    setCurrentViewScale(scale);
    map.refreshView();
    selectUnitSpriteSet();
    selectMapSpriteSet();
  }
  void TearDown() override {
    settings().showFow = savedShowFow_;
    settings().showCityNames = savedCityNames_;
    settings().showSeaZoneNames = savedZoneNames_;
    settings().fogOfWar = savedFog_;
    game_.reset();
    setGame(nullptr);
    // The load read the game folder's string base; the tests after this one expect none.
    stringBase().clear();
    plat::destroyWindowAndDevice();
    plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
    deleteAppLock();
    fs::current_path(old_);
  }

  // The map around the hex as the game screen draws it.
  std::vector<uint32_t> draw(int column, int row) {
    cMap& map = *game_->map;
    map.setCameraTarget(static_cast<float>(column * kColumnPixels), static_cast<float>(row * kRowPixels));
    std::vector<uint32_t> pixels;
    for (int frame = 0; frame < 2; ++frame) {
      plat::beginScene();
      plat::clear(plat::argb(255, 1, 2, 3));
      gSprite()->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
      map.render(*gSprite());
      gSprite()->end();
      int w = 0, h = 0;
      if (frame == 1) {
        EXPECT_TRUE(plat::readBackBuffer(pixels, &w, &h));
      }
      plat::endScene();
    }
    return pixels;
  }
  static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }

  vhtest::TempDir dir_;
  fs::path old_;
  std::unique_ptr<cGra> game_;
  cCountry* viewer_ = nullptr;
  bool savedShowFow_ = settings().showFow, savedCityNames_ = settings().showCityNames,
       savedZoneNames_ = settings().showSeaZoneNames;
  int savedFog_ = settings().fogOfWar;
};

}  // namespace

TEST_F(GamePicture, FogShipsCityNamesAndSeaMarkersAreDrawn) {
  cMap& map = *game_->map;
  settings().fogOfWar = 3;
  settings().showFow = true;
  settings().showUnits = true;
  settings().showCityNames = true;
  settings().showSeaZoneNames = true;

  // Fog: a land hex of a country neither the viewer's nor allied, fog shown or not.
  const sHex* foreign = nullptr;
  for (size_t i = 0; i < map.hexCount() && !foreign; ++i) {
    const sHex& h = map.hexData()[i];
    if (h.isLand() && h.controllerId && h.controllerId != viewer_->id &&
        game_->relations.isAtWar(viewer_->id, h.controllerId))
      foreign = &h;
  }
  ASSERT_NE(foreign, nullptr);
  std::vector<uint32_t> fogged = draw(foreign->column, foreign->row);
  int lit = 0;
  for (uint32_t p : fogged) lit += (p & 0xFFFFFFu) != 0x010203u;
  ASSERT_GT(lit, 100000) << "the map is drawn";
  settings().showFow = false;
  EXPECT_GT(differing(fogged, draw(foreign->column, foreign->row)), 1000) << "the fog of war";
  settings().showFow = true;

  // A city name.
  ASSERT_FALSE(game_->cities.empty());
  const cCity& city = *game_->cities.front();
  std::vector<uint32_t> named = draw(city.col, city.row);
  settings().showCityNames = false;
  EXPECT_GT(differing(named, draw(city.col, city.row)), 50) << "the name of " << toUtf8(city.name);
  settings().showCityNames = true;

  // A sea zone's marker, and a ship shown at a sea node.
  sWezelGrafuMorz* zone = nullptr;
  sWezelGrafuMorz* withShip = nullptr;
  for (int id = 1; id <= game_->seaGraph.nodeCount(); ++id) {
    sWezelGrafuMorz* node = game_->seaGraph.getNode(id);
    if (!node) continue;
    if (!zone && node->kind == SNK_SEA_ZONE && map.isInside(node->mainColumn, node->mainRow)) zone = node;
    if (!withShip && node->shownOwnShip && map.isInside(node->ownUnitColumn, node->ownUnitRow))
      withShip = node;
  }
  ASSERT_NE(zone, nullptr);
  sHex& zoneHex = *map.getHex(zone->mainColumn, zone->mainRow);
  std::vector<uint32_t> marked = draw(zoneHex.column, zoneHex.row);
  const int marker = zoneHex.seaNodeMarker;
  zoneHex.seaNodeMarker = 0;
  EXPECT_GT(differing(marked, draw(zoneHex.column, zoneHex.row)), 200)
      << "the marker of " << toUtf8(zone->name);
  zoneHex.seaNodeMarker = marker;

  ASSERT_NE(withShip, nullptr) << "the sample has ships at sea";
  std::vector<uint32_t> withCounter = draw(withShip->ownUnitColumn, withShip->ownUnitRow);
  cUnit* ship = withShip->shownOwnShip;
  withShip->shownOwnShip = nullptr;
  EXPECT_GT(differing(withCounter, draw(withShip->ownUnitColumn, withShip->ownUnitRow)), 500)
      << "the ship counter at " << toUtf8(withShip->name);
  withShip->shownOwnShip = ship;
}

// The remembered fog (2 and 4) of hexes the viewer does not hold outlasts drawing, and what
// fow.dat keeps of it is what a reload gives back.
TEST_F(GamePicture, RememberedFogSurvivesDrawingASaveAndAReload) {
  cMap& map = *game_->map;
  settings().fogOfWar = 3;
  settings().showFow = true;
  std::vector<sHex*> foreign;
  for (size_t i = 0; i < map.hexCount() && foreign.size() < 2; ++i) {
    sHex& h = map.hexData()[i];
    if (h.isLand() && h.controllerId && h.controllerId != viewer_->id &&
        game_->relations.isAtWar(viewer_->id, h.controllerId))
      foreign.push_back(&h);
  }
  ASSERT_EQ(foreign.size(), 2u);
  foreign[0]->visibility = 4;
  foreign[1]->visibility = 2;
  draw(foreign[0]->column, foreign[0]->row);
  draw(foreign[1]->column, foreign[1]->row);
  EXPECT_EQ(foreign[0]->visibility, 4);
  EXPECT_EQ(foreign[1]->visibility, 2);

  const std::string saved = fogOfWarBytes(map);
  game_->temp.resetMap(true);
  ASSERT_EQ(foreign[0]->visibility, 0);
  ASSERT_TRUE(readFogOfWar(saved, L"fow.dat", map).ok());
  EXPECT_EQ(foreign[0]->visibility, 4);
  EXPECT_EQ(foreign[1]->visibility, 2);
}

// A strike's captions name the struck hex; the defender standing there must not hide them.
TEST_F(GamePicture, CaptionsRiseOverAHexWithAUnit) {
  settings().showUnits = true;
  const cUnit* defender = nullptr;
  for (const auto& u : game_->landUnits)
    if (u && u->col >= 0 && game_->map->getHex(u->col, u->row)->unit == u.get()) {
      defender = u.get();
      break;
    }
  ASSERT_NE(defender, nullptr);
  // Blinking counters would change the view between two frames.
  setUnitBlinkClock([] { return 0u; });
  // Any caption makes every hex of the view drawn, so the view without the one looked for
  // already has a caption, far away.
  const int farColumn = defender->col > 20 ? 0 : game_->map->getWidth() - 1;
  game_->addCaption(L"air strike", L"Air strike", nullptr, farColumn, 0, 0.0f);
  std::unique_lock captions = game_->flyingTexts->lockCaptions();
  std::vector<uint32_t> plain = draw(defender->col, defender->row);
  ASSERT_EQ(differing(plain, draw(defender->col, defender->row)), 0) << "the same view twice";
  captions.unlock();
  game_->addCaption(L"air strike", L"Air strike", nullptr, defender->col, defender->row, 0.0f);
  captions.lock();
  EXPECT_GT(differing(plain, draw(defender->col, defender->row)), 50)
      << "a caption over " << toUtf8(defender->name) << " at " << defender->col << "," << defender->row;
  setUnitBlinkClock(nullptr);
}

// A garrisoned city: its victory and production points and its name stay clear of the unit's
// counter and name, and of the name of a unit on the hex above it, at every zoom the map has, so
// that neither hides the other. Each thing is found as the pixels that change when it alone is
// left out.
TEST_F(GamePicture, AGarrisonAndItsCitysLabelsHideNothingOfEachOther) {
  cMap& map = *game_->map;
  settings().fogOfWar = 0;
  settings().showUnits = true;
  const bool savedNames = settings().showUnitNames;
  setUnitBlinkClock([] { return 0u; });
  // A city with both numbers and land above it; two of the viewer's land units, one in it, one
  // above it.
  cCity* city = nullptr;
  sHex* above = nullptr;
  for (const auto& c : game_->cities) {
    sHex* up = map.isInside(c->col, c->row - 1) ? map.getHex(c->col, c->row - 1) : nullptr;
    if (c->victoryPoints > 0 && c->productionPoints >= 1.0f && map.getHex(c->col, c->row)->isLand() && up &&
        up->isLand() && !up->city && c->col > 2) {
      city = c.get();
      above = up;
      break;
    }
  }
  ASSERT_NE(city, nullptr);
  std::vector<cJednostkaLadowa*> own;
  for (const auto& u : game_->landUnits)
    if (u->ownerId == viewer_->id && u->col >= 0) own.push_back(u.get());
  ASSERT_GE(own.size(), 2u);
  sHex& hex = *map.getHex(city->col, city->row);
  cJednostkaLadowa* garrison = own[0];
  cJednostkaLadowa* neighbour = own[1];
  auto put = [&](cJednostkaLadowa* u, sHex& to) {
    if (sHex* from = map.getHex(u->col, u->row); from && from->unit == u) from->unit = nullptr;
    u->col = to.column;
    u->row = to.row;
  };
  put(garrison, hex);
  put(neighbour, *above);
  const int vp = city->victoryPoints;
  const float pp = city->productionPoints;

  struct View {
    bool garrison, neighbour, names, labels;
  };
  auto draw = [&](View v) {
    hex.unit = v.garrison ? garrison : nullptr;
    above->unit = v.neighbour ? neighbour : nullptr;
    settings().showUnitNames = v.names;
    settings().showCityNames = v.labels;
    city->victoryPoints = v.labels ? vp : 0;
    city->productionPoints = v.labels ? pp : 0;
    return this->draw(city->col, city->row);
  };
  using Pixels = std::vector<uint32_t>;
  auto changed = [](const Pixels& a, const Pixels& b) {
    std::vector<bool> out(a.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) out[i] = a[i] != b[i];
    return out;
  };
  auto common = [](const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] && b[i];
    return n;
  };
  const float fit = 1024.0f / (map.getWidth() * kColumnPixels);
  for (float level = 0.0f; level <= 1.0f; level += 0.05f) {
    setZoomLevel(level);
    const float scale = 1024.0f / (1024.0f + (map.getWidth() * kColumnPixels - 1024.0f) * zoomLevel());
    ASSERT_GE(scale, fit * 0.99f);
    setTargetViewScale(scale);
    setCurrentViewScale(scale);
    map.refreshView();
    selectUnitSpriteSet();
    selectMapSpriteSet();
    const Pixels bare = draw({false, false, false, false});
    const Pixels counter = draw({true, false, false, false});
    const std::vector<bool> labels = changed(draw({false, false, false, true}), bare);
    const std::vector<bool> garrisonCounter = changed(counter, bare);
    const std::vector<bool> garrisonName = changed(draw({true, false, true, false}), counter);
    const Pixels neighbourCounter = draw({false, true, false, false});
    const std::vector<bool> neighbourName = changed(draw({false, true, true, false}), neighbourCounter);
    ASSERT_GT(common(labels, labels), 30) << "the city's labels are drawn at zoom " << scale;
    ASSERT_GT(common(garrisonName, garrisonName), 10) << "the unit's name is drawn at zoom " << scale;
    EXPECT_EQ(common(labels, garrisonName), 0) << "the unit's name over the city's labels at zoom " << scale;
    EXPECT_EQ(common(labels, garrisonCounter), 0) << "the counter over the city's labels at zoom " << scale;
    EXPECT_EQ(common(labels, neighbourName), 0)
        << "the name of the unit above over the city's labels at zoom " << scale;
  }
  city->victoryPoints = vp;
  city->productionPoints = pp;
  settings().showUnitNames = savedNames;
  setUnitBlinkClock(nullptr);
}

// The map's far layers are kept between frames. A sheet whose picture is still decoding when they
// are drawn (a game's first frames, the sheets a new game asked for again) draws nothing then;
// once its picture is there the view shows it, rather than keeping the view drawn without it.
TEST_F(GamePicture, ASheetStillDecodingWhenTheMapIsDrawnShowsOnceItArrives) {
  cMap& map = *game_->map;
  settings().fogOfWar = 0;
  setUnitBlinkClock([] { return 0u; });
  const int column = map.getWidth() / 2, row = map.getHeight() / 2;
  const std::vector<uint32_t> loaded = draw(column, row);
  struct Sheet {
    const char* name;
    cTextureSlot& slot;
  } const sheets[] = {{"terrain", terrainSheet()}, {"overlays", overlaySheet()}};
  for (const Sheet& sheet : sheets) {
    // The kept picture is drawn elsewhere, so the next frame draws the view anew.
    draw(0, 0);
    map.setCameraTarget(static_cast<float>(column * kColumnPixels), static_cast<float>(row * kRowPixels));
    // Asked for again once this frame's pictures were uploaded: it awaits its picture all frame.
    ASSERT_FALSE(plat::failed(plat::beginScene()));
    const std::wstring path = sheet.slot.path;
    ASSERT_EQ(sheet.slot.load(path.c_str(), cTextureSlot::KIND_FILE, sheet.slot.mipLevels), S_OK);
    ASSERT_EQ(plat::pictureState(sheet.slot.texture.get()), plat::ePictureState::kAwaiting) << sheet.name;
    plat::clear(plat::argb(255, 1, 2, 3));
    gSprite()->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    map.render(*gSprite());
    gSprite()->end();
    std::vector<uint32_t> without;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::readBackBuffer(without, &w, &h));
    plat::endScene();
    ASSERT_GT(differing(loaded, without), 10000) << "the view lacks the " << sheet.name << " at first";
    ASSERT_TRUE(vhtest::finishPictureLoads());
    EXPECT_EQ(differing(loaded, draw(column, row)), 0) << "the " << sheet.name << " once decoded";
  }
  setUnitBlinkClock(nullptr);
}
