// The map view: camera and zoom, skins and their tables, decorations and the hex drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/csv_rows.h"
#include "base/settings.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_paths.h"
#include "test_util.h"
#include "world/air_superiority_level.h"
#include "world/camera.h"
#include "world/eyecandy.h"
#include "world/map.h"
#include "world/model.h"
#include "world/skin.h"

namespace {

using vhtest::TempDir;

class StateHost : public vh::iModelHost {
 public:
  int getGameState() const override { return state; }
  void setGameState(int s) override { state = s; }
  int state = 0;
};

// A model with a map of plain land, its game state held by a host of the test's own.
class ViewModel : public ::testing::Test {
 protected:
  void make(int w, int h) {
    vhtest::resetLog(dir_);
    model_ = std::make_unique<vh::cModel>();
    model_->setHost(&host_);
    vh::setModel(model_.get());
    vh::cMap::setScreenSize(1024, 768);
    model_->map = std::make_unique<vh::cMap>(w, h);
    for (int c = 0; c < w; ++c)
      for (int r = 0; r < h; ++r) model_->map->getHex(c, r)->terrain = vh::HT_PLAIN;
    // Every map starts seen whole; these tests look at it at scale 1.
    vh::setCurrentViewScale(1.0f);
    vh::setTargetViewScale(1.0f);
    model_->map->refreshView();
  }
  void TearDown() override {
    vh::setModel(nullptr);
    model_.reset();
    vh::setZoomLevel(0);
    vh::setTargetViewScale(1);
    vh::setCurrentViewScale(1);
  }
  vh::cMap& map() { return *model_->map; }
  TempDir dir_;
  StateHost host_;
  std::unique_ptr<vh::cModel> model_;
};

TEST_F(ViewModel, WheelStepsAreLargeAboveTheThresholdLevelAndSmallBelowIt) {
  make(40, 30);
  struct Case {
    float level, steps, expected;
  } cases[] = {
      {0.8f, 1, 0.6f},    // at or above 0.75: 0.2 a step
      {0.75f, 1, 0.55f},  //
      {0.7f, 1, 0.65f},   // below: 0.05 a step
      {0.7f, -1, 0.75f},  //
      {0.1f, 5, 0.0f},    // never below 0
      {0.9f, -1, 1.0f},   // never above 1
  };
  for (const Case& c : cases) {
    vh::setZoomLevel(c.level);
    map().zoomByWheel(c.steps, 0, 0);
    EXPECT_NEAR(vh::zoomLevel(), c.expected, 1e-5) << c.level << " " << c.steps;
  }
  // Level 1 shows the map's whole width, level 0 one screen pixel per map pixel.
  vh::setZoomLevel(0.8f);
  map().zoomByWheel(-1, 0, 0);
  EXPECT_NEAR(vh::targetViewScale(), 1024.0f / (40 * 83), 1e-5);
  vh::setZoomLevel(0.05f);
  map().zoomByWheel(1, 0, 0);
  EXPECT_FLOAT_EQ(vh::targetViewScale(), 1.0f);
}

// The zoom level outlives games; the scale another map's wheel gave does not: a map loaded
// starts seen whole and zooms to what its own wheel gives at the level kept.
TEST_F(ViewModel, ANewMapZoomsToWhatItsOwnWheelGivesAtTheLevelKept) {
  make(80, 30);
  vh::setZoomLevel(0.9f);
  map().zoomByWheel(-1, 0, 0);
  ASSERT_FLOAT_EQ(vh::targetViewScale(), 1024.0f / (80 * 83)) << "zoomed out as far as the wheel goes";
  struct Case {
    int width, height;
    float level;
  } const cases[] = {{20, 20, 1.0f}, {20, 20, 0.0f}, {120, 40, 0.5f}};
  for (const Case& c : cases) {
    vh::setZoomLevel(c.level);
    model_->map = std::make_unique<vh::cMap>(c.width, c.height);
    const float w = 1024.0f;
    EXPECT_FLOAT_EQ(vh::targetViewScale(), w / (w + (c.width * 83 - w) * c.level))
        << c.width << " " << c.level;
    EXPECT_FLOAT_EQ(vh::zoomLevel(), c.level);
    EXPECT_FLOAT_EQ(vh::currentViewScale(), map().mapScale) << "seen whole first";
  }
}

TEST_F(ViewModel, ZoomAnimatesTowardTheTargetAndKeepsThePointUnderTheMouse) {
  make(40, 30);
  host_.state = vh::GS_HUMAN_TURN;
  vh::setCurrentViewScale(1.0f);
  vh::setTargetViewScale(1.0f);
  map().refreshView();
  map().setCameraTarget(1500, 1200);
  vh::setZoomLevel(0.8f);
  map().zoomByWheel(-1, 300, 200);  // zoom out around (300, 200)
  EXPECT_NE(map().camera.anchorX, 0.0f);
  vh::sCameraInput in;
  for (int i = 0; i < 200; ++i) map().updateCamera(0.02f, in);
  EXPECT_FLOAT_EQ(vh::currentViewScale(), vh::targetViewScale());
  EXPECT_NEAR(map().camera.anchorX, 0.0f, 1e-3);
}

TEST_F(ViewModel, CenterAtHexOffTheMapWarnsAndLeavesTheCameraAlone) {
  make(20, 20);
  map().setCameraTarget(600, 500);
  map().centerAtHex(-1, 5, true);
  EXPECT_NE(vhtest::readLogText().find(L"(-1,5)"), std::wstring::npos);
  EXPECT_EQ(vhtest::readLogText().find(L"CenterAtHex"), std::wstring::npos);
  EXPECT_FLOAT_EQ(map().camera.targetX, 600);
  EXPECT_FLOAT_EQ(map().camera.targetY, 500);

  // A hex on the map becomes the target, and the camera arrives there.
  map().centerAtHex(8, 7, false);
  EXPECT_NE(vhtest::readLogText().find(L" (8,7) 0"), std::wstring::npos);
  EXPECT_FLOAT_EQ(map().camera.targetX, 8 * 83);
  vh::sCameraInput in;
  for (int i = 0; i < 20; ++i) map().updateCamera(0.016f, in);
  EXPECT_FLOAT_EQ(map().camera.x, 8 * 83);
  EXPECT_FLOAT_EQ(map().camera.y, 7 * 98);
}

TEST_F(ViewModel, CenterAtHexFromAnotherThreadOnlySetsTheTarget) {
  make(20, 20);
  vh::setViewMap(&map());
  std::thread worker([] { vh::CenterAtHex(5, 6, true); });
  worker.join();
  std::lock_guard<std::mutex> lock(map().camera.lock);
  EXPECT_FLOAT_EQ(map().camera.targetX, 5 * 83);
  EXPECT_FLOAT_EQ(map().camera.targetY, 6 * 98);
  EXPECT_EQ(vh::cameraTarget().column, 5);
}

TEST_F(ViewModel, RightClickClearsTheSelectionOnlyWithinTheDragThreshold) {
  make(30, 30);
  struct Case {
    int state, dx, dy;
    bool cleared;
  } cases[] = {
      {vh::GS_HUMAN_TURN, 0, 0, true},      {vh::GS_HUMAN_MOVING, 9, -9, true},
      {vh::GS_HUMAN_TURN, 10, 0, false},    {vh::GS_HUMAN_TURN, 0, -10, false},
      {vh::GS_COMPUTER_TURNS, 0, 0, false},
  };
  for (const Case& c : cases) {
    host_.state = c.state;
    model_->mapActionMode = 5;
    vh::sCameraInput in;
    in.rightUp = true;
    in.dragDX = c.dx;
    in.dragDY = c.dy;
    map().updateCamera(0.016f, in);
    EXPECT_FALSE(in.rightUp) << "the release is taken";
    EXPECT_EQ(model_->mapActionMode == 0, c.cleared) << c.state << " " << c.dx << "," << c.dy;
  }
}

TEST_F(ViewModel, DraggingMovesTheCameraAgainstTheMouse) {
  make(40, 40);
  map().setCameraTarget(1500, 1500);
  vh::sCameraInput in;
  in.rightDragging = true;
  in.dragDX = 40;
  in.dragDY = -20;
  in.ctrl = true;  // twice as far
  map().updateCamera(0.016f, in);
  EXPECT_FLOAT_EQ(map().camera.x, 1500 - 80);
  EXPECT_FLOAT_EQ(map().camera.y, 1500 + 40);
}

TEST_F(ViewModel, ANarrowMapStaysCentred) {
  make(2, 2);  // with its margins still narrower than the screen at scale 1
  EXPECT_EQ(map().minCameraX, map().maxCameraX);
  const int middleX = static_cast<int>(((2 + 5) * 83 - 512 + (512 - 415)) * 0.5);
  EXPECT_EQ(map().minCameraX, middleX);
  for (float x : {-5000.0f, 0.0f, 300.0f, 9000.0f}) {
    map().setCameraTarget(x, 100);
    EXPECT_FLOAT_EQ(map().camera.x, static_cast<float>(middleX));
  }
}

TEST_F(ViewModel, BoundsAndPickingFollowTheScreenSize) {
  make(50, 40);
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1920, 1080}, std::pair{1280, 800}}) {
    vh::cMap::setScreenSize(w, h);
    vh::setCurrentViewScale(0.5f);
    map().refreshView();
    EXPECT_EQ(map().minCameraX, static_cast<int>(w / 1.0f - 415));
    EXPECT_EQ(map().maxCameraY, static_cast<int>(45 * 98 - h / 1.0f));
    map().setCameraTarget(20 * 83, 15 * 98);
    // The centre of a hex's sprite cell picks that hex.
    for (auto [c, r] : {std::pair{20, 15}, std::pair{21, 15}, std::pair{19, 16}}) {
      const plat::Vec2 p = map().hexScreenPosition(c, r);
      int pc = -1, pr = -1;
      ASSERT_TRUE(
          map().hexAtScreen(static_cast<int>(p.x + 83 * 0.5f), static_cast<int>(p.y + 83 * 0.5f), &pc, &pr));
      EXPECT_EQ(pc, c);
      EXPECT_EQ(pr, r);
    }
  }
  vh::cMap::setScreenSize(1024, 768);
}

TEST(Skin, DepthRowsAreCappedAt39AndCommentsAreNotCounted) {
  vh::resetLayerDepths();
  EXPECT_EQ(vh::layerDepths()[5].value, 10);
  EXPECT_FLOAT_EQ(vh::layerDepths()[5].depth, 0.9f);
  vh::parseSpritesDepth("# comment\n45;too deep\n39\n# another\n10;forest\n0\n");
  EXPECT_EQ(vh::layerDepths()[0].value, 39);
  EXPECT_FLOAT_EQ(vh::layerDepths()[0].depth, 0.6f);
  EXPECT_EQ(vh::layerDepths()[1].value, 39);
  EXPECT_EQ(vh::layerDepths()[2].value, 10);
  EXPECT_FLOAT_EQ(vh::layerDepths()[2].depth, 0.89f);
  EXPECT_FLOAT_EQ(vh::layerDepths()[3].depth, 0.99f);
  EXPECT_EQ(vh::layerDepths()[4].value, 8) << "rows the file leaves out keep their values";
  vh::resetLayerDepths();
}

TEST(Skin, SpriteRectanglesAndLabelStyles) {
  const std::vector<std::wstring> f = {L"10",  L"20",  L"30",  L"40", L"Arial", L"14", L"76",
                                       L"255", L"200", L"100", L"1",  L"2",     L"3"};
  EXPECT_EQ(vh::parseSpriteRect(f, true), (plat::Rect{10, 20, 40, 60}));
  EXPECT_EQ(vh::parseSpriteRect(f, false), (plat::Rect{10, 20, 30, 40}));
  EXPECT_TRUE(vh::parseSpriteRect({L"1", L"2", L"3"}, true).empty());
  const vh::sLabelStyle s = vh::parseSkinCountryRow(f);
  EXPECT_EQ(s.face, L"Arial");
  EXPECT_EQ(s.height, 14);
  EXPECT_EQ(s.weight, 76 * 8 + 100);
  EXPECT_EQ(s.color, plat::argb(255, 255, 200, 100));
  EXPECT_EQ(s.shadow, plat::argb(255, 1, 2, 3));
  EXPECT_TRUE(vh::parseSkinCountryRow({f.begin(), f.begin() + 12}).face.empty()) << "12 fields are too few";
  // Extreme numbers are held within their fields' ranges: no overflow of x + w or 8 x weight.
  const std::vector<std::wstring> huge = {
      L"2147483647", L"-2147483648", L"99999999999", L"2147483647", L"Arial", L"2147483647", L"2147483647",
      L"-5",         L"300",         L"x",           L"0",          L"0",     L"0"};
  EXPECT_EQ(vh::parseSpriteRect(huge, true), (plat::Rect{16384, -16384, 32768, 0}));
  const vh::sLabelStyle big = vh::parseSkinCountryRow(huge);
  EXPECT_EQ(big.weight, 125 * 8 + 100);
  EXPECT_EQ(big.color, plat::argb(255, 0, 255, 0));
  vh::parseSpritesDepth("-2147483648\n");
  EXPECT_EQ(vh::layerDepths()[0].value, -39);
  vh::resetLayerDepths();
}

std::string navalLevels(int levels, int rows) {
  std::string t;
  for (int l = 0; l < levels; ++l) {
    t += "Level" + std::to_string(l) + "\r\n" + std::to_string(100 - l * 30) + "\r\n";
    for (int r = 3; r <= rows; ++r) t += "1;2;3;4;Arial;10;50;1;2;3;4;5;6\r\n";
  }
  return t;
}

TEST(Skin, TheNavalTablesVersionRowSetsTheLevelLength) {
  struct Case {
    std::string head;
    int rows;
  } cases[] = {
      {"1.03;Game version\r\n", 15}, {"1.06;Game version\r\n", 15}, {"1.02;Game version\r\n", 13}, {"", 13}};
  for (const Case& c : cases) {
    vh::sUnitsSkin skin;
    vh::parseUnitSpriteTable(c.head + navalLevels(2, c.rows), vh::UNITKIND_NAVAL, skin);
    EXPECT_EQ(skin.navalRows, c.rows) << c.head;
    ASSERT_EQ(skin.levels[vh::UNITKIND_NAVAL].size(), 2u) << c.head;
    EXPECT_EQ(skin.levels[vh::UNITKIND_NAVAL][1].name, L"Level1");
    EXPECT_EQ(skin.levels[vh::UNITKIND_NAVAL][1].threshold, 70);
    EXPECT_EQ(skin.levels[vh::UNITKIND_NAVAL][0].labels.size(), 2u);
  }
}

TEST(Skin, TheLastLevelAboveTheZoomIsChosen) {
  const std::vector<int> t = {1000, 70, 40};
  EXPECT_EQ(vh::chooseLevel(t, 100, 2), 0);
  EXPECT_EQ(vh::chooseLevel(t, 50, 0), 1);
  EXPECT_EQ(vh::chooseLevel(t, 39, 0), 2);
  EXPECT_EQ(vh::chooseLevel({50, 40}, 60, 1), 1) << "no level above: the set stays";
}

TEST(Skin, CityAppearanceLevelsAndTheActionPointsLabel) {
  std::string text = "; comment\n#AP;5;6;20;10;Arial;12;50;255;255;255;0;0;0\n80\n";
  for (int i = 1; i <= 12; ++i) text += i <= 2 ? "1;2;30;40\n" : "0;0;0;0\n";
  text += "0;50;100;12;Arial;11;50;255;255;255;0;0;0\n#\n30\n#\n";
  vh::sMapSkin skin;
  vh::parseCityAppearance(text, skin);
  EXPECT_EQ(skin.apLabel.rect, (plat::Rect{5, 6, 25, 16}));
  EXPECT_EQ(skin.levels[0].threshold, 80);
  EXPECT_EQ(skin.levels[0].rects[0], (plat::Rect{1, 2, 31, 42}));
  EXPECT_EQ(skin.levels[0].rects[1], (plat::Rect{1, 2, 30, 40}));
  EXPECT_TRUE(skin.levels[0].present[vh::CITY_SPRITE]);
  EXPECT_FALSE(skin.levels[0].present[vh::CITY_PORT]);
  EXPECT_EQ(skin.levels[0].labels[0].height, 11);
  EXPECT_EQ(skin.levels[1].threshold, 30);
  EXPECT_EQ(skin.levels[2].threshold, -100) << "an undefined level";
}

TEST(Skin, SkinNamesMustNameAnExistingFolder) {
  TempDir dir(true);
  vhtest::resetLog(dir);
  std::filesystem::create_directories(dir / "data/gfx/[MapSkin]Winter");
  EXPECT_EQ(vh::mapSkinFolder(L"Winter"), L"data\\gfx\\[MapSkin]Winter");
  for (const wchar_t* bad : {L"Missing", L"..", L"../../etc", L""})
    EXPECT_EQ(vh::mapSkinFolder(bad), L"data\\gfx\\[MapSkin]Normal") << bad;
  EXPECT_NE(vhtest::readLogText().find(L"\"Missing\""), std::wstring::npos);
}

TEST(Skin, CountryColoursComeFromTheScenarioThenTheSkin) {
  TempDir dir;
  vhtest::writeFile(dir / "countries.csv",
                    "#ID;Active;Name;Color1;Color2\r\n1;1;A;FF0000;00FF00\r\n2;1;B;0000FF;FFFFFF\r\n"
                    "7;1;C;123456;654321\r\n");
  vhtest::writeFile(dir / "skin.csv",
                    "1.06;Game version\r\n2;B;00FF00;000000\r\n0;Zero;111111;222222\r\n3;Short;1\r\n");
  vh::sUnitsSkin skin;
  vh::readCountryColors(vh::pathToWide(dir / "countries.csv"), vh::pathToWide(dir / "skin.csv"), 3, skin);
  ASSERT_EQ(skin.colors.size(), 3u);
  EXPECT_EQ(skin.colors[0][0], 0xFFFF0000u);
  EXPECT_EQ(skin.colors[0][1], 0xFF00FF00u);
  EXPECT_EQ(skin.colors[1][0], 0xFF00FF00u) << "the skin's row comes second and wins";
  EXPECT_EQ(skin.colors[2][0], 0u) << "a row with too few fields is skipped";
}

// ---- Decorations and drawing, headless ----

constexpr int kW = 400, kH = 300;

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    ASSERT_TRUE(plat::createWindow(L"test", kW, kH, false));
    ASSERT_EQ(plat::createDevice(), plat::kOk);
    vh::cMap::setScreenSize(kW, kH);
    // Sheets of single colours: terrain green (bases) with a red forest overlay; the
    // overlay sheet empty; decorations blue with a transparent cell at (1, 0).
    sheet(vh::terrainSheet(), 2004, 2004, [](int x, int y) {
      const bool forest = x < 1002 && y >= 1002 && y < 1503;
      return forest ? plat::argb(255, 255, 0, 0) : plat::argb(255, 0, 160, 0);
    });
    sheet(vh::overlaySheet(), 2004, 2004, [](int, int) { return 0u; });
    sheet(vh::decorationSheet(), 501, 501,
          [](int x, int) { return x >= 167 && x < 334 ? 0u : plat::argb(255, 0, 0, 255); });
    vh::resetLayerDepths();
    vh::settings().showGrid = false;
    vh::settings().borderMode = 0;
    vh::settings().ownershipMode = 0;
    vh::settings().mapMode = 0;
  }
  void TearDown() override {
    map_.reset();
    vh::releaseGlobalTextureSlots();
    plat::destroyWindowAndDevice();
    vh::cMap::setScreenSize(1024, 768);
    vh::setCurrentViewScale(1);
    vh::setTargetViewScale(1);
  }
  template <class F>
  void sheet(vh::cTextureSlot& slot, int w, int h, F colour) {
    ASSERT_EQ(slot.createBlank(w, h), 0);
    int pitch = 0;
    uint32_t* px = plat::lockTexture(slot.texture.get(), &pitch);
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * pitch + x] = colour(x, y);
    plat::unlockTexture(slot.texture.get());
  }
  // One forest hex (1, 1) on a 3 x 3 map, seen at scale 1 with its cell at a known place.
  plat::Color renderProbe(const char* decorations) {
    map_ = std::make_unique<vh::cMap>(3, 3);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) map_->getHex(c, r)->terrain = vh::HT_PLAIN;
    map_->getHex(1, 1)->terrain = vh::HT_FOREST;
    if (decorations) {
      vhtest::writeFile(dir_ / "eyecandies.csv", decorations);
      EXPECT_TRUE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), nullptr));
    }
    vh::setCurrentViewScale(1);
    map_->refreshView();
    map_->setCameraTarget(83, 98);
    return renderAgain();
  }
  // The probe pixel of the same map drawn again.
  plat::Color renderAgain() {
    const plat::Vec2 p = map_->hexScreenPosition(1, 1);
    auto sprite = plat::createSprite();
    plat::beginScene();
    plat::clear(0xFF000000u);
    sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    map_->render(*sprite);
    sprite->end();
    plat::endScene();
    return plat::readPixel(static_cast<int>(p.x) + 83, static_cast<int>(p.y) + 83) & 0xFFFFFFu;
  }
  TempDir dir_;
  std::unique_ptr<vh::cMap> map_;
};

TEST_F(Drawing, TheDecorationDepthExample) {
  map_ = std::make_unique<vh::cMap>(20, 20);
  vhtest::writeFile(dir_ / "eyecandies.csv", "# hex; layer; cells\r\n\r\n10;5;20;1;0;1;1;1;2\r\n");
  ASSERT_TRUE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), nullptr));
  const vh::sEyeCandy& e = map_->eyeCandy(10, 5);
  EXPECT_EQ(e.layer, 20);
  EXPECT_FLOAT_EQ(e.depth, 0.79f);
  EXPECT_EQ(e.cells[0].x, 168);
  EXPECT_EQ(e.cells[0].y, 1);
  EXPECT_EQ(e.cells[2].x, 168);
  EXPECT_EQ(e.cells[2].y, 335);
  EXPECT_TRUE(e.exists());
  EXPECT_FALSE(map_->eyeCandy(9, 5).exists());

  // A reload with a table that no longer names the hex leaves it bare; bad lines are logged.
  vhtest::writeFile(dir_ / "eyecandies.csv",
                    "3;3;20;0;0;0;0;0;0\r\n4;4;x;0;0;0;0;0;0\r\n5;5;20;1\r\n99;1;20;0;0;0;0;0;0\r\n");
  ASSERT_TRUE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), nullptr));
  EXPECT_FALSE(map_->eyeCandy(10, 5).exists());
  EXPECT_TRUE(map_->eyeCandy(3, 3).exists());
  EXPECT_FALSE(map_->eyeCandy(4, 4).exists());
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"ERROR incorrect entry data format"), std::wstring::npos);
  EXPECT_NE(log.find(L"WARNING incorrect entry in"), std::wstring::npos);

  // Numbers beyond their field's range (a depth value or a cell that would overflow) refuse the line.
  vhtest::writeFile(dir_ / "eyecandies.csv",
                    "3;3;-2147483648;0;0;0;0;0;0\r\n4;4;20;2147483647;0;0;0;0;0\r\n5;5;20;0;0;0;0;0;0\r\n");
  ASSERT_TRUE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), nullptr));
  EXPECT_FALSE(map_->eyeCandy(3, 3).exists());
  EXPECT_FALSE(map_->eyeCandy(4, 4).exists());
  EXPECT_TRUE(map_->eyeCandy(5, 5).exists());
  EXPECT_NE(vhtest::readLogText().find(L"number out of range: \"2147483647\""), std::wstring::npos);

  // A language variant replaces the generic table; a missing one fails and is logged.
  vhtest::writeFile(dir_ / "eyecandies_ENG.csv", "7;7;30;0;0;0;0;0;0\r\n");
  ASSERT_TRUE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), L"ENG"));
  EXPECT_TRUE(map_->eyeCandy(7, 7).exists());
  EXPECT_FALSE(map_->eyeCandy(3, 3).exists());
  EXPECT_FALSE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), L"POL"));
  EXPECT_FALSE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), L"../ENG")) << "a language naming a folder";
  EXPECT_NE(vhtest::readLogText().find(L"ERROR unable to load eyecandies data:"), std::wstring::npos);
}

// A table whose line is longer than a record the CSV reader takes draws no decoration: the file
// is refused whole and logged with its line, before the line's fields are made.
TEST_F(Drawing, ADecorationTableWithALinePastTheRecordBoundDrawsNone) {
  map_ = std::make_unique<vh::cMap>(20, 20);
  std::string table = "10;5;20;1;0;1;1;1;2\r\n";
  for (size_t i = 0; i <= vh::kMostCsvRecordBytes / 2; ++i) table += "1;";
  vhtest::writeFile(dir_ / "eyecandies.csv", table + "\r\n");
  ASSERT_TRUE(map_->loadEyeCandies(vh::pathToWide(dir_.path()), nullptr));
  EXPECT_FALSE(map_->eyeCandy(10, 5).exists());
  EXPECT_FALSE(map_->eyeCandy(1, 1).exists());
  EXPECT_NE(vhtest::readLogText().find(L"eyecandies.csv line 2: a record of 1048578 bytes"),
            std::wstring::npos);
}

TEST_F(Drawing, ADecorationHidesTheLayerOfItsDepth) {
  const int forest = vh::layerDepths()[vh::LAYER_FOREST].value;
  // Without a decoration the forest overlay covers the plain base.
  EXPECT_EQ(renderProbe(nullptr), 0xFF0000u);
  // A transparent decoration at the forest's depth value: the forest goes, the base shows.
  const std::string bare = "1;1;" + std::to_string(forest) + ";1;0;1;0;1;0\r\n";
  EXPECT_EQ(renderProbe(bare.c_str()), 0x00A000u);
  // An opaque one at that depth is drawn where the forest was.
  const std::string opaque = "1;1;" + std::to_string(forest) + ";0;0;0;0;0;0\r\n";
  EXPECT_EQ(renderProbe(opaque.c_str()), 0x0000FFu);
  // At another depth value the forest stays, and the decoration lies under it or over it.
  const std::string under = "1;1;0;1;0;1;0;1;0\r\n";
  EXPECT_EQ(renderProbe(under.c_str()), 0xFF0000u);
}

TEST_F(Drawing, TheKeptPictureOfTheMapFollowsChangesOfTheHexes) {
  EXPECT_EQ(renderProbe(nullptr), 0xFF0000u);
  EXPECT_EQ(renderAgain(), 0xFF0000u) << "drawn from the kept picture";
  map_->getHex(1, 1)->terrain = vh::HT_PLAIN;
  EXPECT_EQ(renderAgain(), 0x00A000u) << "a changed hex is drawn anew";
  map_->getHex(1, 1)->terrain = vh::HT_FOREST;
  map_->setCameraTarget(83 + 40, 98);
  const plat::Vec2 p = map_->hexScreenPosition(1, 1);
  EXPECT_EQ(plat::readPixel(static_cast<int>(p.x) + 83, static_cast<int>(p.y) + 83) & 0xFFFFFFu, 0x00A000u);
  EXPECT_EQ(renderAgain(), 0xFF0000u) << "a moved camera draws the picture anew";
}

TEST_F(Drawing, AScrolledViewShowsWhatAFreshDrawingShows) {
  // A 20 x 20 map of forests and plains at scale 1, scrolled in steps that move the kept picture
  // (its margin is passed several times, both ways): every frame equals the same map drawn
  // anew by a second map object whose picture is dropped before each frame.
  auto make = [] {
    auto m = std::make_unique<vh::cMap>(20, 20);
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 20; ++r)
        m->getHex(c, r)->terrain = (c * 7 + r * 3) % 5 == 0 ? vh::HT_FOREST : vh::HT_PLAIN;
    return m;
  };
  map_ = make();
  auto reference = make();
  vh::setCurrentViewScale(1);
  map_->refreshView();
  reference->refreshView();
  auto frame = [](vh::cMap& m) {
    auto sprite = plat::createSprite();
    plat::beginScene();
    plat::clear(0xFF000000u);
    sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    m.render(*sprite);
    sprite->end();
    plat::endScene();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::readBackBuffer(px, &w, &h));
    return px;
  };
  const struct {
    float x, y;
    bool forest;  // hex (10, 4), in the picture and on the screen, becomes a forest before the step
  } steps[] = {{700, 700, false},  {737, 700, false}, {900, 751, false},
               {1040, 640, false}, {640, 980, false}, {1000, 400, false},
               {1003, 402, false}, {903, 452, true},  {700, 700, false}};
  for (const auto& at : steps) {
    if (at.forest) {
      map_->getHex(10, 4)->terrain = vh::HT_FOREST;
      reference->getHex(10, 4)->terrain = vh::HT_FOREST;
    }
    map_->setCameraTarget(at.x, at.y);
    reference->setCameraTarget(at.x, at.y);
    const std::vector<uint32_t> scrolled = frame(*map_);
    reference->releaseViewCache();
    const std::vector<uint32_t> fresh = frame(*reference);
    ASSERT_EQ(scrolled.size(), fresh.size());
    // The fixture's sprites are opaque squares that overlap their neighbours; where one square's
    // edge meets another's, the software renderer blends the edge texels a little differently at
    // another place in its target (0xB92B00 in place of a plain's green). So a pixel is compared
    // by what it shows: forest (more red than green), plain (more green) or nothing drawn, and
    // each hex where only its own square shows. A hex in the wrong place, a strip left undrawn or
    // a change missed shows something else.
    auto shows = [](uint32_t c) {
      const int red = static_cast<int>((c >> 16) & 0xFF), green = static_cast<int>((c >> 8) & 0xFF);
      return red == 0 && green == 0 ? 0 : red > green ? 1 : 2;
    };
    int hexes = 0;
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 20; ++r) {
        const plat::Vec2 p = map_->hexScreenPosition(c, r);
        const int x = static_cast<int>(p.x) + 41, y = static_cast<int>(p.y) + 24;
        if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
        ++hexes;
        const size_t i = static_cast<size_t>(y) * kW + x;
        EXPECT_EQ(shows(scrolled[i]), shows(fresh[i]))
            << std::hex << scrolled[i] << " " << fresh[i] << std::dec << " hex " << c << "," << r
            << " camera at " << at.x << "," << at.y;
      }
    EXPECT_GT(hexes, 6);
    size_t differing = 0;
    for (size_t i = 0; i < fresh.size(); ++i) differing += shows(scrolled[i]) != shows(fresh[i]);
    EXPECT_LT(differing, fresh.size() / 50) << "camera at " << at.x << "," << at.y;
  }
  reference.reset();
}

TEST_F(Drawing, TheMinimapFitsThePanelAndFramesTheView) {
  map_ = std::make_unique<vh::cMap>(40, 20);
  vhtest::TempDir pics;
  const std::vector<uint32_t> px(80 * 40, 0xFF336699u);
  ASSERT_TRUE(plat::savePng((pics / "minimap.png").string(), px.data(), 80, 40));
  ASSERT_TRUE(map_->loadMinimap(vh::pathToWide(pics / "minimap.png"), plat::Rect{100, 100, 300, 300}));
  // A map twice as wide as high in a square panel: the width fills, centred vertically.
  EXPECT_EQ(map_->minimapRect, (plat::Rect{100, 150, 300, 250}));
  EXPECT_EQ(map_->minimapOverlaySize[0], 80);
  EXPECT_EQ(map_->minimapOverlaySize[1], 40);
  EXPECT_FLOAT_EQ(map_->minimapScale, 2.5f);
  map_->setCameraTarget(20 * 83, 10 * 98);
  for (const plat::Vec2& p : map_->minimapFrame) {
    EXPECT_GE(p.x, 100);
    EXPECT_LE(p.x, 300);
    EXPECT_GE(p.y, 150);
    EXPECT_LE(p.y, 250);
  }
  EXPECT_FLOAT_EQ(map_->minimapFrame[0].x, map_->minimapFrame[4].x);
  EXPECT_LT(map_->minimapFrame[0].x, map_->minimapFrame[1].x);
}

}  // namespace

namespace {

TEST(MapShot, DrawsTheSampleScenarioAtThreeZoomLevels) {
  vhtest::TempDir dir;
  const std::string scenario = std::string(vhtest::gameDir()) + "/data/scenarios/Sample1939";
  for (const char* zoom : {"0", "0.5", "1"}) {
    const auto png = dir / (std::string("shot_") + zoom + ".png");
    const auto run =
        vhtest::runCommand("VHTOOL_LOG=" + vhtest::quoted(dir / "log.txt") + " " + vhtest::kVhtool +
                           " map-shot " + vhtest::quoted(scenario) + " " + vhtest::quoted(png) +
                           " --size 320x200 --center 20,14 --zoom " + zoom + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_GT(std::filesystem::file_size(png), 1000u) << zoom;
  }
  const auto bad = vhtest::runCommand(vhtest::kVhtool + " map-shot " + vhtest::quoted(dir.path()) + " " +
                                      vhtest::quoted(dir / "x.png") + " 2>&1");
  EXPECT_NE(bad.status, 0) << "a folder outside a game folder";
  // The same program with no decoder beside it decodes no picture: it makes none, and fails.
  std::filesystem::create_directories(dir / "bin");
  std::error_code ec;
  std::filesystem::create_hard_link(vhtest::kVhtool, dir / "bin" / "vhtool", ec);
  if (ec) std::filesystem::copy_file(vhtest::kVhtool, dir / "bin" / "vhtool", ec);
  ASSERT_FALSE(ec) << ec.message();
  const auto blank = dir / "blank.png";
  const auto alone = vhtest::runCommand(
      "VHTOOL_LOG=" + vhtest::quoted(dir / "log.txt") + " " + vhtest::quoted(dir / "bin" / "vhtool") +
      " map-shot " + vhtest::quoted(scenario) + " " + vhtest::quoted(blank) + " --size 320x200 2>&1");
  EXPECT_EQ(alone.status, 1) << alone.out;
  EXPECT_NE(alone.out.find("terrain.png could not be decoded; no picture made"), std::string::npos)
      << alone.out;
  EXPECT_FALSE(std::filesystem::exists(blank));
}

}  // namespace

namespace {

TEST(AirSuperiorityOverlay, LevelsByTheLimitsAndNoEnemyDefenceAtTheTop) {
  const std::array<int, 5> limits{10, 15, 20, 25, 30};  // the defaults of the limits
  struct Case {
    float ratio;
    int level;
  } cases[] = {{-1.0f, 5}, {0.0f, 0},  {0.49f, 0}, {0.5f, 1}, {0.75f, 2},
               {1.0f, 3},  {1.25f, 4}, {1.5f, 5},  {9.0f, 5}};
  for (const Case& c : cases) EXPECT_EQ(vh::airSuperiorityLevel(c.ratio, limits), c.level) << c.ratio;
}

}  // namespace
