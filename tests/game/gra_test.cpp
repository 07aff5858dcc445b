// The game object: its state changes and their log lines, pause and resume, the panels, the
// music choice, the hex-owner check and the report stamps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "countries/country.h"
#include "countries/world.h"
#include "dialogs/panel.h"
#include "dialogs/panels.h"
#include "dialogs/unit_panel.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "platform/framework.h"
#include "shell/input_routing.h"
#include "test_util.h"
#include "world/hex.h"
#include "world/map.h"

using namespace vh;
using vhtest::readLogText;

namespace {

int countOf(const std::wstring& text, const std::wstring& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A map of land hexes whose controller, owner and original owner are all country 1.
std::unique_ptr<cMap> landOfCountryOne(int width, int height) {
  auto map = std::make_unique<cMap>(width, height);
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      sHex* h = map->getHex(c, r);
      h->terrain = 1;  // land
      h->controllerId = h->ownerId = h->originalOwnerId = 1;
    }
  return map;
}

// The panels a test draws: counted, with what the map had drawn by then.
struct CountedPanels : cNoGamePanels {
  int frames = 0;
  int mapFramesAtPanels = -1;
  const cGra* drawn = nullptr;
  void renderGamePanels(float) override {
    ++frames;
    if (drawn) mapFramesAtPanels = drawn->mapLayerFrames();
  }
};

}  // namespace

TEST(GameStateTest, EveryChangeLogsOneLineButTheAnimationDrops) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  cGra game;
  EXPECT_EQ(game.getGameState(), GS_CONSTRUCTED);
  EXPECT_EQ(countOf(readLogText(), L"---- Game state"), 0) << "the initial 0 is not logged";

  struct Step {
    int from;  // set quietly first
    void (*change)(cGra&);
    int expected;
    int lines;
  };
  const Step steps[] = {
      {GS_CONSTRUCTED, [](cGra& g) { g.setGameState(GS_LOADED); }, GS_LOADED, 1},
      {GS_HUMAN_TURN, [](cGra& g) { g.setGameState(GS_BETWEEN_TURNS); }, GS_BETWEEN_TURNS, 1},
      {GS_BETWEEN_TURNS, [](cGra& g) { g.setGameState(GS_SEA_BATTLES); }, GS_SEA_BATTLES, 1},
      {GS_SEA_BATTLES, [](cGra& g) { g.setGameState(GS_SEA_BATTLE_SCREEN); }, GS_SEA_BATTLE_SCREEN, 1},
      {GS_COMPUTER_TURNS, [](cGra& g) { g.setGameState(GS_COMPUTER_MOVING); }, GS_COMPUTER_MOVING, 1},
      {GS_HUMAN_TURN, [](cGra& g) { g.setGameState(GS_CAMERA_FLYING); }, GS_CAMERA_FLYING, 1},
      {GS_HUMAN_TURN, [](cGra& g) { g.pause(); }, GS_PAUSED, 1},
      {GS_PAUSED, [](cGra& g) { g.resume(); }, GS_HUMAN_TURN, 1},
      {GS_HUMAN_MOVING, [](cGra& g) { g.endMoveAnimationState(); }, GS_HUMAN_TURN, 0},
      {GS_COMPUTER_MOVING, [](cGra& g) { g.endMoveAnimationState(); }, GS_COMPUTER_TURNS, 0},
      {GS_HUMAN_TURN, [](cGra& g) { g.endMoveAnimationState(); }, GS_HUMAN_TURN, 0},
      {GS_HUMAN_TURN, [](cGra& g) { g.setGameState(GS_ENDING); }, GS_ENDING, 1},
  };
  for (const Step& s : steps) {
    game.setGameStateQuiet(s.from);
    const int before = countOf(readLogText(), L"---- Game state");
    s.change(game);
    EXPECT_EQ(game.getGameState(), s.expected) << "from " << s.from;
    EXPECT_EQ(countOf(readLogText(), L"---- Game state") - before, s.lines) << "from " << s.from;
    if (s.lines == 1) {
      EXPECT_NE(readLogText().find(L"---- Game state = " + std::to_wstring(s.expected)), std::wstring::npos);
    }
  }
  // Pause and resume leave the screen callbacks of the menu and of the game.
  game.setGameStateQuiet(GS_HUMAN_TURN);
  game.pause();
  EXPECT_EQ(plat::frameMoveCallback(), nullptr);
  game.resume();
  EXPECT_EQ(plat::frameMoveCallback(), gameInput().gameFrameMove());
  plat::setMouseCallback(nullptr);
  plat::setKeyboardCallback(nullptr);
}

TEST(GameStateTest, TeardownLogsEndingOnce) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  { cGra game; }
  std::wstring log = readLogText();
  EXPECT_EQ(countOf(log, L"---- Game state = 15"), 1);
  EXPECT_LT(log.find(L"----- Ending game ----"), log.find(L"---- Game state = 15"));
  EXPECT_LT(log.find(L"---- Game state = 15"), log.find(L"---- Destroying done"));
}

TEST(GameObjectTest, ConstructorValues) {
  cGra game(LM_PBEM_SCENARIO);
  EXPECT_EQ(game.date.impulse, 1);
  EXPECT_EQ(game.date.month, 9);
  EXPECT_EQ(game.date.year, 1939);
  EXPECT_EQ(game.mulberryMonth, -666);
  EXPECT_TRUE(game.playByEmail);
  EXPECT_TRUE(game.pbemEventsByAI);
  EXPECT_EQ(game.gameOver, 0);
  EXPECT_EQ(game.eventFlags.size(), static_cast<size_t>(kEventFlagCount));
  ASSERT_TRUE(game.flyingTexts && game.reports && game.convoys && game.saveWriter);
  EXPECT_EQ(game.getFirstMember(), game.map.get());
  EXPECT_FALSE(cGra(LM_SAVED_GAME).playByEmail);
}

// The check of the hexes' countries logs every bad value of a land hex, column by column, and
// refuses the load at the first bad hex in that order, with no message box.
TEST(GameObjectTest, HexOwnerValidationLogsEachBadValueAndRefusesTheFirst) {
  vhtest::World w;
  w.add({{L"Alba", 1, 0, 0, 10, 0}, {L"Bria", 2, 0, 0, 10, 0}});
  cGra& game = *w.game;
  game.map = landOfCountryOne(3, 2);
  game.map->getHex(0, 1)->controllerId = 0;
  game.map->getHex(2, 0)->ownerId = 3;
  game.map->getHex(2, 0)->originalOwnerId = 7;
  sHex* water = game.map->getHex(1, 1);
  water->terrain = HT_WATER;
  water->controllerId = 0;  // nobody's: a sea hex's usual value

  struct Boxes : cLoggedGameMessages {
    int count = 0;
    void informationBox(std::wstring_view, std::wstring_view) override { ++count; }
  } messages;
  tScopedService<iGameMessages> scoped(gameMessagesSlot(), messages);
  sLoadResult r = game.validateHexOwners();
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(L"land hex (0, 1) has controller 0, which names none of the 2 countries"),
            std::wstring::npos)
      << toUtf8(r.message);
  std::wstring log = readLogText();
  const size_t a = log.find(L"ERR: Hex (0, 1) ma nieprawidlowego posiadacza (0)");
  const size_t b = log.find(L"ERR: Hex (2, 0) ma nieprawidlowego wlasciciela (3)");
  const size_t c = log.find(L"ERR: Hex (2, 0) ma nieprawidlowego wlasciciela pierwotnego (7)");
  ASSERT_NE(a, std::wstring::npos);
  ASSERT_NE(b, std::wstring::npos);
  ASSERT_NE(c, std::wstring::npos);
  EXPECT_LT(a, b) << "column by column";
  EXPECT_LT(b, c);
  EXPECT_EQ(countOf(log, L"ERR: Hex"), 3);
  EXPECT_EQ(messages.count, 0);

  // A clean land: a sea hex naming a country past the count is still refused, without a line.
  game.map->getHex(0, 1)->controllerId = 2;
  game.map->getHex(2, 0)->ownerId = 2;
  game.map->getHex(2, 0)->originalOwnerId = 1;
  water->controllerId = 9;
  r = game.validateHexOwners();
  EXPECT_NE(r.message.find(L"sea hex (1, 1) has controller 9, which names none of the 2 countries"),
            std::wstring::npos)
      << toUtf8(r.message);
  EXPECT_EQ(countOf(readLogText(), L"ERR: Hex"), 3);
  water->controllerId = 0;
  EXPECT_TRUE(game.validateHexOwners().ok());
  EXPECT_EQ(messages.count, 0);
}

// A load is refused at the first bad land hex, column by column like the owners' report, and a
// bad original owner is refused like a bad owner.
TEST(GameObjectTest, LoadRefusesTheFirstBadHexColumnByColumn) {
  struct Case {
    uint8_t sHex::*field;
    uint8_t value;
    const wchar_t* named;  // the refusal's words, null: the load goes on
  };
  for (Case k :
       {Case{&sHex::controllerId, 0, L"land hex (3, 4) has controller 0, which names none"},
        Case{&sHex::ownerId, 3, L"land hex (3, 4) has owner 3, which names none"},
        Case{&sHex::originalOwnerId, 0, L"land hex (3, 4) has original owner 0, which names none"},
        Case{&sHex::originalOwnerId, 255, L"land hex (3, 4) has original owner 255, which names none"},
        Case{&sHex::originalOwnerId, 2, nullptr}}) {
    vhtest::World w;
    w.add({{L"Alba", 1, 0, 0, 10, 0}, {L"Bria", 2, 0, 0, 10, 0}});
    cGra& game = *w.game;
    game.map = landOfCountryOne(6, 5);
    game.map->getHex(5, 1)->*k.field = k.value;  // first row by row
    game.map->getHex(3, 4)->*k.field = k.value;  // first column by column
    const sLoadResult r = game.validateHexOwners();
    if (!k.named) {
      EXPECT_TRUE(r.ok()) << toUtf8(r.message);
      continue;
    }
    EXPECT_FALSE(r.ok()) << toUtf8(k.named);
    EXPECT_NE(r.message.find(k.named), std::wstring::npos) << toUtf8(r.message);
  }
}

TEST(GameObjectTest, MusicIsTheFirstHumanCountrysPlaylist) {
  vhtest::World w;
  w.add({{L"Alba", 1, 0, 0, 10, 0}, {L"Bria", 2, 0, 0, 10, 0}, {L"Cela", 3, 0, 0, 10, 0}});
  static std::vector<int> asked;
  static int stops;
  static int withPlaylist;
  struct Music : cNoGameMusic {
    void stopSpecificMusic() override { ++stops; }
    bool selectMusicPlaylist(int id) override {
      asked.push_back(id);
      return id == withPlaylist;
    }
  } music;
  tScopedService<iGameMusic> scoped(gameMusicSlot(), music);
  struct Case {
    std::vector<int> humans;
    int playlistOf;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{2, 3}, 2, {2}},     // the first human country with a playlist
      {{2, 3}, 3, {2, 3}},  // the next human one when the first has none
      {{1}, 0, {1, -1}},    // none: the default playlist
      {{}, 0, {-1}},        // no human country
  };
  for (const Case& c : cases) {
    for (auto& country : w.game->countries) country->humanControlled = false;
    for (int id : c.humans) w.c(id).humanControlled = true;
    asked.clear();
    stops = 0;
    withPlaylist = c.playlistOf;
    w.game->startCountryMusic();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(asked, c.expected);
  }
}

TEST(GameObjectTest, PanelsAndAutoShowing) {
  cGra game;
  setGame(&game);
  game.createGamePanels();
  EXPECT_EQ(game.gamePanelCount(), 6u);
  ASSERT_TRUE(gInfoPanel && gUnitPanel && gAttackPanel && gDiplomacyPanel && gHexPanel && gMinimapPanel);
  EXPECT_FALSE(gInfoPanel->isHidden());
  EXPECT_FALSE(gMinimapPanel->isHidden());
  EXPECT_TRUE(gUnitPanel->isHidden());
  EXPECT_TRUE(gHexPanel->isHidden());

  gAttackPanel->setHidden(false);
  gDiplomacyPanel->setHidden(false);
  applyAutoShowingPanels(false);
  EXPECT_FALSE(gUnitPanel->isHidden());
  EXPECT_FALSE(gHexPanel->isHidden());
  EXPECT_TRUE(gAttackPanel->isHidden());
  EXPECT_TRUE(gDiplomacyPanel->isHidden());
  applyAutoShowingPanels(true);
  EXPECT_TRUE(gUnitPanel->isHidden());
  EXPECT_TRUE(gHexPanel->isHidden());

  game.releaseGamePanels();
  EXPECT_EQ(gInfoPanel, nullptr);
  EXPECT_EQ(gMinimapPanel, nullptr);
  setGame(nullptr);
}

TEST(GameObjectTest, RenderAgesCaptionsAndDrawsThePanels) {
  CountedPanels panels;
  tScopedService<iGamePanels> scoped(gamePanelsSlot(), panels);
  int& panelFrames = panels.frames;
  cGra game;
  game.flyingTexts->add(L"Default", L"hit", nullptr, 1, 1, 0.0f);
  game.render(1.0f);
  EXPECT_EQ(panelFrames, 1);
  ASSERT_EQ(game.flyingTexts->pendingCount(), 1);
  EXPECT_FLOAT_EQ(game.flyingTexts->snapshot()[0].remainingMs, 2000.0f);
  game.render(2.5f);
  EXPECT_EQ(game.flyingTexts->pendingCount(), 0);
}

TEST(GameObjectTest, EachFrameDrawsTheMapLayerUnderThePanels) {
  CountedPanels panels;
  tScopedService<iGamePanels> scoped(gamePanelsSlot(), panels);
  int& panelFrames = panels.frames;
  int& mapFramesAtPanels = panels.mapFramesAtPanels;
  cGra game;
  panels.drawn = &game;
  game.render(0.1f);  // no map yet: the panels alone
  EXPECT_EQ(game.mapLayerFrames(), 0);
  EXPECT_EQ(panelFrames, 1);
  game.map = std::make_unique<cMap>(4, 4);
  game.render(0.1f);
  game.render(0.1f);
  EXPECT_EQ(game.mapLayerFrames(), 2);
  EXPECT_EQ(panelFrames, 3);
  EXPECT_EQ(mapFramesAtPanels, 2);  // the map was drawn before the panels of the same frame
}

TEST(GameObjectTest, ReportsGetTheGamesDateAndTurn) {
  cGra game;
  setGame(&game);
  game.date = {};
  game.date.impulse = 3;
  game.date.month = 3;
  game.date.year = 1940;
  game.turn = 17;
  sReport r;
  r.type = RT_PRODUCTION;
  r.countryId = 2;
  r.year = 1999;
  r.turn = 1;
  // The rules add through the model.
  gModel()->addReport(r);
  EXPECT_EQ(r.day, game.date.getDayOfMonth());
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.year, 1940);
  EXPECT_EQ(r.turn, 17);
  ASSERT_EQ(game.reports->size(), 1u);
  EXPECT_EQ(game.reports->all()[0], r);
  setGame(nullptr);
}
