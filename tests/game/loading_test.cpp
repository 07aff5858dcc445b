// Loading, starting and ending a game; the turn hand-over of the game screen; spotting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/format.h"
#include "base/ini_file.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/world.h"
#include "dialogs/panels.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_panel.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/pbem.h"
#include "game/save_files.h"
#include "game/save_writer.h"
#include "game/untold_notices.h"
#include "gui/control.h"
#include "menus/menu.h"
#include "menus/pause_menu.h"
#include "shell/dialog_stack.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/convoys.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace {

namespace fs = std::filesystem;
using vhtest::World;

// Two units of the given owners on a blank map of the world's game.
struct SpotScene {
  World w;
  vh::cJednostkaLadowa* add(int owner, int col, int row) {
    auto u = std::make_unique<vh::cJednostkaLadowa>();
    u->ownerId = owner;
    u->col = col;
    u->row = row;
    vh::cJednostkaLadowa* raw = u.get();
    w.game->landUnits.push_back(std::move(u));
    return raw;
  }
  SpotScene() {
    vhtest::addNineCountries(w);
    w.game->map = std::make_unique<vh::cMap>(20, 20);
  }
};

struct SettingsKeep {
  int fog = vh::settings().fogOfWar.load();
  bool recon = vh::settings().advancedRecon.load();
  ~SettingsKeep() {
    vh::settings().fogOfWar.store(fog);
    vh::settings().advancedRecon.store(recon);
  }
};

TEST(Spotting, FogOffGivesFullLevel) {
  SettingsKeep keep;
  SpotScene s;
  vh::settings().fogOfWar.store(0);
  vh::cJednostkaLadowa* enemy = s.add(vhtest::GER, 15, 15);
  enemy->spottedLevel = 0;
  enemy->refreshSpottedLevel(&s.w.c(vhtest::BRI));
  EXPECT_EQ(enemy->spottedLevel, vh::SL_FULL);
}

struct ReconCase {
  bool advanced;
  int ownDistanceCol;  // the own unit's column; the enemy stands at column 10, row 10
  int startLevel;
  int expected;
};
class SpottingRecon : public ::testing::TestWithParam<ReconCase> {};

TEST_P(SpottingRecon, LevelByDistance) {
  SettingsKeep keep;
  SpotScene s;
  const ReconCase& c = GetParam();
  vh::settings().fogOfWar.store(3);
  vh::settings().advancedRecon.store(c.advanced);
  s.add(vhtest::BRI, c.ownDistanceCol, 10);
  s.add(vhtest::BRI, 11, 10);  // adjacent, but later in the list: the first one found counts
  vh::cJednostkaLadowa* enemy = s.add(vhtest::GER, 10, 10);
  enemy->spottedLevel = c.startLevel;
  enemy->refreshSpottedLevel(&s.w.c(vhtest::BRI));
  EXPECT_EQ(enemy->spottedLevel, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpottingRecon,
                         ::testing::Values(ReconCase{true, 12, 0, vh::SL_NEAR},   // two hexes
                                           ReconCase{true, 13, 0, vh::SL_FAR},    // three hexes
                                           ReconCase{false, 13, 0, vh::SL_FULL},  // no recon: full
                                           ReconCase{true, 12, 5, 5}));           // short-lived full stays

TEST(Spotting, OutOfRangeKeepsLevel) {
  SettingsKeep keep;
  SpotScene s;
  vh::settings().fogOfWar.store(2);
  vh::settings().advancedRecon.store(true);
  vh::cJednostkaLadowa* own = s.add(vhtest::BRI, 0, 0);
  vh::cJednostkaLadowa* far = s.add(vhtest::GER, 10, 10);
  far->spottedLevel = 0;
  own->spotAround(true);
  EXPECT_EQ(far->spottedLevel, 0);
  EXPECT_FALSE(own->spottedNewEnemy);
}

TEST(Spotting, NeutralSeenSetsNewEnemyAndAllyDoesNot) {
  SettingsKeep keep;
  SpotScene s;
  vh::settings().fogOfWar.store(3);
  vh::settings().advancedRecon.store(true);
  vh::cJednostkaLadowa* mover = s.add(vhtest::BRI, 5, 5);
  vh::cJednostkaLadowa* ally = s.add(vhtest::GAL, 6, 5);
  ally->spottedLevel = 0;
  mover->spotAround(true);
  EXPECT_FALSE(mover->spottedNewEnemy);
  EXPECT_EQ(ally->spottedLevel, vh::SL_FULL);
  vh::cJednostkaLadowa* neutral = s.add(vhtest::SUE, 5, 7);
  neutral->spottedLevel = 0;
  mover->spotAround(true);
  EXPECT_TRUE(mover->spottedNewEnemy);
  EXPECT_EQ(neutral->spottedLevel, vh::SL_NEAR);
  EXPECT_EQ(s.w.c(vhtest::BRI).spottedEnemies.at(neutral), vh::SL_NEAR);
}

TEST(Pacing, StepsOnlyStrictlyAboveTheDelay) {
  SpotScene s;
  vh::settings().delays[vh::DELAY_HUMAN_MOVE_BETWEEN].store(100.0f);
  s.w.c(vhtest::BRI).humanControlled = true;
  vh::cJednostkaLadowa* unit = s.add(vhtest::BRI, 3, 3);
  s.w.game->temp.movingUnit = unit;
  s.w.game->setGameStateQuiet(vh::GS_HUMAN_MOVING);
  vh::gLastUnitStepTime.store(1000);
  EXPECT_FALSE(s.w.game->paceUnitMovement(1100));  // equal to the delay: no step
  EXPECT_TRUE(s.w.game->paceUnitMovement(1101));
  // The empty path finished the move: the state is lowered to the human turn.
  EXPECT_EQ(s.w.game->getGameState(), vh::GS_HUMAN_TURN);
  EXPECT_EQ(s.w.game->temp.movingUnit, nullptr);
}

TEST(TurnHandOver, HumanTurnIntoComputerTurnAndBack) {
  SpotScene s;
  vh::cGra& g = *s.w.game;
  for (auto& c : g.countries) c->humanControlled = false;
  s.w.c(vhtest::BRI).humanControlled = true;
  g.temp.startTurnOf(&s.w.c(vhtest::BRI));
  g.enterHumanTurnState();
  EXPECT_EQ(g.getGameState(), vh::GS_HUMAN_TURN);
  g.endHumanTurn();
  EXPECT_EQ(g.getGameState(), vh::GS_COMPUTER_TURNS);
  EXPECT_TRUE(s.w.c(vhtest::BRI).finishedTurn);
  EXPECT_NE(g.temp.currentCountry, &s.w.c(vhtest::BRI));
  g.enterHumanTurnState();
  EXPECT_EQ(g.getGameState(), vh::GS_HUMAN_TURN);
}

TEST(TurnHandOver, GameOverIgnoresTheEndOfTurn) {
  SpotScene s;
  vh::cGra& g = *s.w.game;
  g.gameOver = 1;
  g.temp.startTurnOf(&s.w.c(vhtest::BRI));
  g.setGameStateQuiet(vh::GS_HUMAN_TURN);
  g.endHumanTurn();
  EXPECT_EQ(g.getGameState(), vh::GS_HUMAN_TURN);
  EXPECT_FALSE(s.w.c(vhtest::BRI).finishedTurn);
}

TEST(TurnHandOver, ParadropCounterFollowsSpentActionPoints) {
  SpotScene s;
  vh::cGra& g = *s.w.game;
  g.temp.startTurnOf(&s.w.c(vhtest::BRI));
  vh::cJednostkaLadowa* idle = s.add(vhtest::BRI, 1, 1);
  vh::cJednostkaLadowa* busy = s.add(vhtest::BRI, 2, 2);
  idle->turnsSinceParadrop = 2;
  busy->turnsSinceParadrop = 2;
  idle->actionPoints = idle->startingActionPoints = 5;
  busy->startingActionPoints = 5;
  busy->actionPoints = 3;
  g.endHumanTurn();
  EXPECT_EQ(idle->turnsSinceParadrop, 3);
  EXPECT_EQ(busy->turnsSinceParadrop, 0);
}

namespace {
// A frame's scroll input on a 1024 x 768 screen whose edge strips are 5 pixels wide, the pointer at
// (x, y).
vh::sScrollInput scrollInputAt(int x, int y) {
  vh::sScrollInput in;
  in.k = 10.0f;
  in.x = x;
  in.y = y;
  in.screenWidth = 1024;
  in.screenHeight = 768;
  in.left = 5;
  in.top = 5;
  in.right = 1019;
  in.bottom = 763;
  return in;
}
}  // namespace

TEST(Scrolling, WindowedArrowsStopOverAControlFullScreenEdgesGoOn) {
  vh::sScrollInput in = scrollInputAt(500, 300);
  in.arrows = vh::ARROW_RIGHT;
  in.controlUnderMouse = true;
  EXPECT_EQ(vh::computeScrollStep(in).dx1, 0.0f);
  in.controlUnderMouse = false;
  EXPECT_EQ(vh::computeScrollStep(in).dx1, 10.0f);
  in.windowed = false;
  in.controlUnderMouse = true;
  in.x = 1020;
  vh::sScrollStep full = vh::computeScrollStep(in);
  EXPECT_EQ(full.dx1, 0.0f);
  EXPECT_EQ(full.dx2, 10.0f);
}

TEST(Scrolling, APointerNotYetSeenScrollsNothing) {
  const vh::cHintBox unseen;
  vh::sScrollInput in = scrollInputAt(unseen.mouseX, unseen.mouseY);
  for (bool windowed : {true, false}) {
    in.windowed = windowed;
    const vh::sScrollStep step = vh::computeScrollStep(in);
    EXPECT_EQ(step.dx1, 0.0f) << windowed;
    EXPECT_EQ(step.dy1, 0.0f) << windowed;
    EXPECT_EQ(step.dx2, 0.0f) << windowed;
    EXPECT_EQ(step.dy2, 0.0f) << windowed;
  }
}

TEST(Teardown, LogsItsStepsInOrder) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  {
    auto game = std::make_unique<vh::cGra>();
    vh::setGame(game.get());
    game.reset();
    vh::setGame(nullptr);
  }
  const std::wstring log = vhtest::readLogText();
  const wchar_t* order[] = {L"----- Ending game ----",
                            L"---- Game state = 15",
                            L"Closing thread",
                            L"Destroying textures",
                            L"Destroying fonts",
                            L"Saving settings",
                            L"Destroing map",
                            L"Destroying cities",
                            L"Destroying land units",
                            L"Destroying air units",
                            L"Destroying naval units",
                            L"Destroying fleets",
                            L"Destroying countries",
                            L"Destroying AI",
                            L"Destroying events repository",
                            L"Destroying strategic moves manager",
                            L"Destroying events manager",
                            L"Destroying convoys manager",
                            L"Destroying reports manager",
                            L"Destroying flying text manager",
                            L"Destroying unit names",
                            L"---- Destroying done"};
  size_t at = 0;
  for (const wchar_t* line : order) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::wstring::npos) << vh::toUtf8(line);
    at = found;
  }
}

TEST(Teardown, TutorialDelayIsBackBeforeSettingsAreSaved) {
  const float before = vh::settings().delays[vh::DELAY_HUMAN_COMBAT_RESULT].load();
  vh::settings().delays[vh::DELAY_HUMAN_COMBAT_RESULT].store(1500.0f);
  {
    auto game = std::make_unique<vh::cGra>(vh::LM_TUTORIAL);
    game->tutorialKeptCombatResultDelay = 1500.0f;
    game->tutorialDelayKept = true;
    vh::settings().delays[vh::DELAY_HUMAN_COMBAT_RESULT].store(0.0f);
    game.reset();
  }
  EXPECT_EQ(vh::settings().delays[vh::DELAY_HUMAN_COMBAT_RESULT].load(), 1500.0f);
  vh::settings().delays[vh::DELAY_HUMAN_COMBAT_RESULT].store(before);
}

// The sample scenario of the built game folder, loaded twice in a row.
fs::path sampleScenario() {
  return fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios" / "Sample1939";
}

std::wstring formatOf(const fs::path& folder) { return vh::pathToWide(folder) + L"\\%s"; }

TEST(Loading, SampleLoadsAndASecondGameLoadsAfterTheFirstEnds) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  for (int round = 0; round < 2; ++round) {
    vh::sLoadRequest request{formatOf(sampleScenario()), vh::LM_NEW_SCENARIO};
    std::unique_ptr<vh::cGra> game;
    vh::sLoadResult r = vh::loadGameHeadless(request, game);
    ASSERT_TRUE(r.ok()) << vh::toUtf8(r.message);
    EXPECT_EQ(game->getGameState(), vh::GS_LOADED);
    EXPECT_GT(game->countryCount(), 0);
    EXPECT_NE(game->temp.currentCountry, nullptr);
    // Info.ini's size is the key's number: the sample's divisions and corps are named so.
    vh::cStringBase texts;
    ASSERT_TRUE(texts.load(L"lang_ENG.db", true));
    const auto sized = [&](int size) { return "unit_subtype_infantry_size_" + std::to_string(size + 1); };
    EXPECT_STREQ(texts.getText(sized(game->smallUnitsSize)), L"Infantry division");
    EXPECT_STREQ(texts.getText(sized(game->largeUnitsSize)), L"Infantry corps");
    game.reset();
    vh::setGame(nullptr);
  }
  fs::current_path(old);
}

// Starting the worker after a load and starting the game each hold the application lock, traced
// at the line it is taken at and at the line it is left at.
TEST(Loading, TheLockIsTracedWhereItIsTakenAndWhereItIsLeft) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  vh::createAppLock();
  vh::loadGame({formatOf(sampleScenario()), vh::LM_NEW_SCENARIO});
  std::unique_ptr<vh::cGra> game(vh::gGame());  // the loader hands it over through the global pointer
  if (game) game->startGame();
  game.reset();
  vh::setGame(nullptr);
  // The computer's turns the start begins may tell an outcome in a dialog before the game ends,
  // on a slow machine: the game's own, closed here so that none is left behind.
  while (vh::cDialogStack::size() > 0) vh::cDialogStack::closeTop(-1);
  vh::deleteAppLock();
  fs::current_path(old);
  const std::wstring log = vhtest::readLogText();
  size_t at = 0;
  for (const wchar_t* line :
       {L"AC:gra.cpp:301 ", L"RC:gra.cpp:304 ", L"AC:gra.cpp:796 ", L"RC:gra.cpp:805 "}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::wstring::npos) << vh::toUtf8(line) << " in order in\n" << vh::toUtf8(log);
  }
}

// The log tells each file as the loader opens it, and every city it adds.
TEST(Loading, TheLogTellsTheFilesAndCitiesAsTheyAreRead) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  std::unique_ptr<vh::cGra> game;
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(sampleScenario()), vh::LM_NEW_SCENARIO}, game).ok());
  game.reset();
  vh::setGame(nullptr);
  fs::current_path(old);
  const std::wstring log = vhtest::readLogText();
  const std::wstring lines[] = {L"Otwieram plik flag ze sciezka...\r\n",
                                L"Otwarcie OK\r\n",
                                L"Otwieram plik z miastami ze sciezka...\r\n",
                                vh::pathToWide(sampleScenario() / "cities.csv") + L"\r\n",
                                L"Otwarcie OK\r\n",
                                L"Added city: Londinium\r\n",
                                L"Added city: Plymutha\r\n"};
  size_t at = 0;
  for (const std::wstring& line : lines) {
    at = log.find(line, at);
    ASSERT_NE(at, std::wstring::npos) << vh::toUtf8(line) << " in\n" << vh::toUtf8(log);
  }
}

// Who the player plays in the shipped tutorial and in each quick game of the sample: the
// tutorial gives Germania alone, a quick game exactly its bloc; the computer plays the rest.
TEST(Loading, TutorialAndQuickGamesGiveThePlayerTheirCountriesOnly) {
  const fs::path old = fs::current_path();
  const fs::path scenarios = fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios";
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  struct Case {
    const char* folder;
    vh::eLoadMode mode;
    std::vector<std::wstring> human;
  } const cases[] = {
      {"Tutorial1939", vh::LM_TUTORIAL, {L"Germania"}},
      {"Sample1939", vh::LM_QUICK_GAME_AXIS, {L"Germania", L"Italia"}},
      {"Sample1939", vh::LM_QUICK_GAME_ALLIES, {L"Britannia", L"Gallia", L"Polonia"}},
      {"Sample1939", vh::LM_QUICK_GAME_COMINTERN, {L"Russia"}},
      {"Breakthrough", vh::LM_QUICK_GAME_AXIS, {L"Valdmark"}},
      {"Breakthrough", vh::LM_QUICK_GAME_ALLIES, {L"Lowland"}},
      {"Invasion", vh::LM_QUICK_GAME_AXIS, {L"Nordmark"}},
      {"Invasion", vh::LM_QUICK_GAME_ALLIES, {L"Insularia"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " mode " + std::to_string(c.mode));
    vh::sLoadRequest request{formatOf(scenarios / c.folder), c.mode};
    std::unique_ptr<vh::cGra> game;
    vh::sLoadResult r = vh::loadGameHeadless(request, game);
    ASSERT_TRUE(r.ok()) << vh::toUtf8(r.message);
    std::vector<std::wstring> human;
    for (const auto& country : game->countries)
      if (country->isHumanControlled()) human.push_back(country->name);
    EXPECT_EQ(human, c.human);
    game.reset();
    vh::setGame(nullptr);
  }
  fs::current_path(old);
}

template <class L>
auto* withId(const L& list, int id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& u) { return u->id == id; });
  return it == list.end() ? nullptr : it->get();
}

template <class L>
std::vector<int> idsOf(const L& list) {
  std::vector<int> ids;
  for (const auto& u : list) ids.push_back(u->id);
  return ids;
}

// What play holds beyond the files' first columns comes back from a save as it was, so that the
// game goes on after a reload as if it had not happened; a save without the later files loads.
TEST(Loading, ASaveKeepsWhatPlayHolds) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  std::unique_ptr<vh::cGra> game;
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(sampleScenario()), vh::LM_NEW_SCENARIO}, game).ok());
  vh::cGra& g = *game;
  ASSERT_GE(g.ships.size(), 2u);
  ASSERT_GE(g.fleets.size(), 2u);
  ASSERT_FALSE(g.landUnits.empty());
  ASSERT_FALSE(g.airUnits.empty());
  // The state play leaves: lists in joining order, spotted levels, a patrol, counters past the
  // highest IDs in use, a total that six decimals do not hold, a convoy with its route, the
  // convoys that passed a sea node, a railway group; and the game is over.
  std::reverse(g.ships.begin(), g.ships.end());
  std::reverse(g.fleets.begin(), g.fleets.end());
  vh::cJednostkaMorska* ship = g.ships.front().get();
  ship->spottedLevel = 5;
  vh::cJednostkaLadowa* land = g.landUnits.front().get();
  land->spottedLevel = 3;
  vh::cJednostkaLotnicza* air = g.airUnits.front().get();
  air->spottedLevel = 4;
  vh::cFleet* fleet = g.fleets.front().get();
  fleet->patrolMode = 1;
  fleet->patrolZone = 2;
  g.fleetIdCounter += 2;
  g.nextShipId += 3;
  g.nextLandUnitId += 4;
  g.nextAirUnitId += 5;
  g.nextConvoyId += 6;
  g.countries.front()->productionPoints = 40.000000123456789;
  std::vector<vh::cCity*> ports;
  for (vh::cCity* c : vh::pointers(g.cities))
    if (c->isPort() && g.seaGraph.findNodeAtHex(c->col, c->row) != -1) ports.push_back(c);
  ASSERT_GE(ports.size(), 2u);
  vh::cKonwoj convoy(g.nextConvoyId);
  convoy.ownerId = 1;
  convoy.departure = ports[0];
  convoy.arrival = ports[1];
  convoy.route = {g.seaGraph.findNodeAtHex(ports[0]->col, ports[0]->row), 2,
                  g.seaGraph.findNodeAtHex(ports[1]->col, ports[1]->row)};
  g.convoys->convoys[0].push_back(convoy);
  g.seaGraph.getNode(2)->recordConvoyPassage({1, convoy.route.front(), convoy.route.back()});
  g.seaGraph.getNode(3)->passagesLastTurn.push_back({3, 4, 5});
  g.seaGraph.getNode(3)->convoyOwnersLastTurn.insert(3);
  g.strategicMoves.setRailTopography(1, {{ports[0], ports[1]}});
  // The view of the fleet's node: its counts and marker ships, one of another country's fleet.
  vh::sWezelGrafuMorz& view = *g.seaGraph.getNode(fleet->seaNodeId);
  auto other = std::find_if(g.fleets.begin(), g.fleets.end(), [&](const auto& f) {
    return f->seaNodeId == fleet->seaNodeId && f->ownerId != fleet->ownerId && !f->ships.empty();
  });
  ASSERT_NE(other, g.fleets.end());
  view.shipCounts[vh::SG_ENEMY][1] = 2;
  view.shipCounts[vh::SG_OWN][3] = 1;
  view.shownOwnShip = fleet->ships.back();
  view.shownEnemyShip = (*other)->ships.front();
  const auto viewCounts = view.shipCounts;
  const int viewNode = view.id, shownOwn = view.shownOwnShip->id, shownEnemy = view.shownEnemyShip->id;
  // A harbour aboard a new cargo ship with the effectiveness and commander in range play gave
  // it, and a declaration of war the end of the impulse has not shown yet.
  auto cargo = std::make_unique<vh::cJednostkaMorska>();
  cargo->setType(vh::UT_CARGO);
  cargo->ownerId = fleet->ownerId;
  cargo->id = ++g.nextShipId;
  cargo->hp = cargo->maxHp = 6;
  cargo->name = L"Harbour Convoy";
  cargo->fleet = fleet;
  fleet->ships.push_back(cargo.get());
  auto harbour = std::make_unique<vh::cMulberry>();
  harbour->ownerId = fleet->ownerId;
  harbour->name = L"Floating Harbour";
  harbour->col = harbour->row = -1;
  harbour->remainingMonths = 3;
  harbour->effectiveness = 185;
  harbour->commanderInRangeId = 1;
  harbour->transporter = cargo.get();
  cargo->carriedUnit = harbour.get();
  const int harbourId = harbour->id;
  g.ships.push_back(std::move(cargo));
  g.seaTransportedUnits.push_back(std::move(harbour));
  g.warDeclarationTexts = {L"Germania declares war on Polonia!"};
  g.gameOver = 1;
  const std::vector<int> shipOrder = idsOf(g.ships), fleetOrder = idsOf(g.fleets);
  const int counters[] = {g.fleetIdCounter, g.nextShipId, g.nextLandUnitId, g.nextAirUnitId, g.nextConvoyId};
  const double points = g.countries.front()->productionPoints;
  const int shipId = ship->id, landId = land->id, airId = air->id, fleetId = fleet->id;
  const fs::path save = dir / "save";
  ASSERT_TRUE(g.saveWriter->writeSaveFolder(save).ok());
  game.reset();
  vh::setGame(nullptr);

  ASSERT_TRUE(vh::loadGameHeadless({formatOf(save), vh::LM_SAVED_GAME}, game).ok());
  vh::cGra& r = *game;
  EXPECT_EQ(r.gameOver, 1) << "a finished game stays finished";
  EXPECT_EQ(idsOf(r.ships), shipOrder);
  EXPECT_EQ(idsOf(r.fleets), fleetOrder);
  ASSERT_TRUE(withId(r.ships, shipId) && withId(r.landUnits, landId) && withId(r.airUnits, airId));
  EXPECT_EQ(withId(r.ships, shipId)->spottedLevel, 5);
  EXPECT_EQ(withId(r.landUnits, landId)->spottedLevel, 3);
  EXPECT_EQ(withId(r.airUnits, airId)->spottedLevel, 4);
  ASSERT_TRUE(withId(r.fleets, fleetId));
  EXPECT_EQ(withId(r.fleets, fleetId)->patrolMode, 1);
  EXPECT_EQ(withId(r.fleets, fleetId)->patrolZone, 2);
  const int loaded[] = {r.fleetIdCounter, r.nextShipId, r.nextLandUnitId, r.nextAirUnitId, r.nextConvoyId};
  EXPECT_TRUE(std::equal(std::begin(counters), std::end(counters), std::begin(loaded)));
  EXPECT_EQ(r.countries.front()->productionPoints, points);
  ASSERT_EQ(r.convoys->convoys[0].size(), 1u);
  EXPECT_EQ(r.convoys->convoys[0][0].route, convoy.route);
  EXPECT_EQ(r.seaGraph.getNode(2)->passagesThisTurn,
            (std::vector<vh::sConvoyPassage>{{1, convoy.route.front(), convoy.route.back()}}));
  EXPECT_TRUE(r.seaGraph.getNode(2)->convoyOwnersThisTurn.count(1));
  EXPECT_TRUE(r.seaGraph.getNode(3)->convoyOwnersLastTurn.count(3));
  ASSERT_EQ(r.strategicMoves.getRailGroups(1).size(), 1u);
  EXPECT_EQ(r.strategicMoves.getRailGroups(1)[0].size(), 2u);
  const vh::sWezelGrafuMorz& viewed = *r.seaGraph.getNode(viewNode);
  EXPECT_EQ(viewed.shipCounts, viewCounts);
  ASSERT_TRUE(viewed.shownOwnShip && viewed.shownEnemyShip);
  EXPECT_EQ(viewed.shownOwnShip->id, shownOwn);
  EXPECT_EQ(viewed.shownEnemyShip->id, shownEnemy);
  const vh::cJednostkaLadowa* aboard = withId(r.seaTransportedUnits, harbourId);
  ASSERT_TRUE(aboard);
  EXPECT_EQ(aboard->type, vh::UT_MULBERRY);
  EXPECT_EQ(aboard->effectiveness, 185);
  EXPECT_EQ(aboard->commanderInRangeId, 1);
  EXPECT_EQ(r.warDeclarationTexts, std::vector<std::wstring>{L"Germania declares war on Polonia!"});
  game.reset();
  vh::setGame(nullptr);

  // A save from before the railway groups and the air units' spotted levels were kept.
  fs::remove(save / "rail_topography.csv");
  fs::remove(save / "air_spotted.csv");
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(save), vh::LM_SAVED_GAME}, game).ok());
  EXPECT_TRUE(game->strategicMoves.getRailGroups(1).empty());
  EXPECT_EQ(withId(game->airUnits, airId)->spottedLevel, 0);
  game.reset();
  vh::setGame(nullptr);
  fs::current_path(old);
}

// A quick game saved and loaded through the single-player list's saved games (a plain saved
// game there) is saved again as a quick game, so the quick-game list still starts it at once.
TEST(Loading, AQuickGameLoadedAsASavedGameStaysAQuickGame) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  std::unique_ptr<vh::cGra> game;
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(sampleScenario()), vh::LM_QUICK_GAME_AXIS}, game).ok());
  ASSERT_TRUE(game->saveWriter->writeSaveFolder(dir / "quick").ok());
  game.reset();
  vh::setGame(nullptr);
  auto quickGameKey = [](const fs::path& save) {
    vh::cIniFile ini;
    ini.loadText(vhtest::readFile(save / "Info.ini"), L"Info.ini");
    return ini.getString("Save/QuickGame", "");
  };
  EXPECT_EQ(quickGameKey(dir / "quick"), "true");
  for (vh::eLoadMode mode : {vh::LM_SAVED_GAME, vh::LM_SAVED_QUICK_GAME}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(vh::loadGameHeadless({formatOf(dir / "quick"), mode}, game).ok());
    const fs::path again = dir / ("again" + std::to_string(mode));
    ASSERT_TRUE(game->saveWriter->writeSaveFolder(again).ok());
    game.reset();
    vh::setGame(nullptr);
    EXPECT_EQ(quickGameKey(again), "true");
  }
  fs::current_path(old);
}

TEST(Loading, MonthOutsideTheCalendarIsALoadErrorNamingTheFile) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  const fs::path copy = dir / "save";
  fs::copy(sampleScenario(), copy, fs::copy_options::recursive);
  vhtest::writeFile(copy / "Info.ini", "[Save]\nScenarioName=Sample1939\nGameMonth=13\n");
  vh::sLoadRequest request{formatOf(copy), vh::LM_SAVED_GAME};
  std::unique_ptr<vh::cGra> game;
  vh::sLoadResult r = vh::loadGameHeadless(request, game);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(L"Info.ini"), std::wstring::npos);
  EXPECT_EQ(game, nullptr);
  EXPECT_EQ(vh::gGame(), nullptr);
  fs::current_path(old);
}

// A map whose hexes name no country: the load is refused in the game's own words at the first
// bad hex column by column, a controller of nobody before one past the country count that an
// earlier row holds, and no message box comes before.
TEST(Loading, BadHexCountriesRefuseTheLoadAtTheFirstHexColumnByColumn) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  const fs::path copy = dir / "bad";
  fs::copy(sampleScenario(), copy, fs::copy_options::recursive);
  vh::cMap map;
  ASSERT_TRUE(map.load(copy / "map.wim", vh::sMapLimits{}));
  // Two land hexes: (a) in an earlier column and a later row than (b).
  const vh::sHex* a = nullptr;
  const vh::sHex* b = nullptr;
  for (int c = 0; c < map.getWidth() && !b; ++c)
    for (int r = 0; r < map.getHeight() && !b; ++r) {
      const vh::sHex* h = map.getHex(c, r);
      if (!h->isLand()) continue;
      if (!a && r > 0) a = h;
      if (a && c > a->column && r < a->row) b = h;
    }
  ASSERT_TRUE(a && b);
  map.getHex(a->column, a->row)->controllerId = 0;
  map.getHex(b->column, b->row)->ownerId = 99;
  vhtest::writeFile(copy / "map.wim", map.encode());
  struct Boxes : vh::cLoggedGameMessages {
    int shown = 0;
    void informationBox(std::wstring_view, std::wstring_view) override { ++shown; }
  } boxes;
  vh::tScopedService<vh::iGameMessages> scoped{vh::gameMessagesSlot(), boxes};
  vhtest::resetLog(dir);
  std::unique_ptr<vh::cGra> game;
  const vh::sLoadResult r = vh::loadGameHeadless({formatOf(copy), vh::LM_NEW_SCENARIO}, game);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(game, nullptr);
  const std::wstring first = vh::wformat(L"land hex (%i, %i) has controller 0", static_cast<int>(a->column),
                                         static_cast<int>(a->row));
  EXPECT_NE(r.message.find(first), std::wstring::npos) << vh::toUtf8(r.message);
  EXPECT_NE(r.message.find(vh::pathToWide(copy / "map.wim")), std::wstring::npos) << vh::toUtf8(r.message);
  EXPECT_EQ(boxes.shown, 0);
  // Both are in the log, the first first.
  const std::wstring log = vhtest::readLogText();
  const size_t lineA = log.find(vh::wformat(L"ERR: Hex (%i, %i) ma nieprawidlowego posiadacza (0)",
                                            static_cast<int>(a->column), static_cast<int>(a->row)));
  const size_t lineB = log.find(vh::wformat(L"ERR: Hex (%i, %i) ma nieprawidlowego wlasciciela (99)",
                                            static_cast<int>(b->column), static_cast<int>(b->row)));
  ASSERT_NE(lineA, std::wstring::npos);
  ASSERT_NE(lineB, std::wstring::npos);
  EXPECT_LT(lineA, lineB);
  fs::current_path(old);
}

// A saved game whose reports.dat is damaged is refused like any other bad file of a save: the
// load fails naming the file, and the program goes on.
TEST(Loading, DamagedReportsFileRefusesTheLoad) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  std::unique_ptr<vh::cGra> game;
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(sampleScenario()), vh::LM_NEW_SCENARIO}, game).ok());
  const fs::path save = dir / "save";
  ASSERT_TRUE(game->saveWriter->writeSaveFolder(save).ok());
  game.reset();
  vh::setGame(nullptr);
  for (const std::string& bytes : {std::string("MeQv1\x05\0\0\0", 9), std::string()}) {
    if (bytes.empty())
      fs::remove(save / "reports.dat");
    else
      vhtest::writeFile(save / "reports.dat", bytes);
    vh::sLoadResult r = vh::loadGameHeadless({formatOf(save), vh::LM_SAVED_GAME}, game);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find(L"reports"), std::wstring::npos) << vh::toUtf8(r.message);
    EXPECT_EQ(game, nullptr);
    EXPECT_EQ(vh::gGame(), nullptr);
  }
  fs::current_path(old);
}

// A save is outside input. Each hostile file below is refused as a load error that names the
// file and the reason, never an end of the process: a ship of a type that is none (the sea graph
// ended the game on it), hand edits that break what the game assumes of what it holds or numbers
// it cannot play on from, another installed scenario's files, a hard link to a file outside the save, FIFOs
// where the countries and relations are, an auto_events.csv that is a folder.
TEST(Loading, HostileSaveFilesAreRefusedNamingFileAndReason) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  std::unique_ptr<vh::cGra> game;
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(sampleScenario()), vh::LM_NEW_SCENARIO}, game).ok());
  const fs::path base = dir / "base";
  ASSERT_TRUE(game->saveWriter->writeSaveFolder(base).ok());
  game.reset();
  vh::setGame(nullptr);
  vhtest::writeFile(dir / "secret.csv", "outside");
  // The first ship on the map becomes a land unit's type: the reader took it.
  auto landShip = [](const fs::path& save) {
    std::string text = vhtest::readFile(save / "naval_units.csv"), out;
    size_t at = text.find("\n#On map");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', at + 1) + 1;
    for (int field = 0; field < 3; ++field) at = text.find(';', at) + 1;
    VH_GCC12_FALSE_RESTRICT_BEGIN;
    text.replace(at, text.find(';', at) - at, "3");
    VH_GCC12_FALSE_RESTRICT_END;
    vhtest::writeFile(save / "naval_units.csv", text);
  };
  auto fifo = [](const char* name) {
    return [name](const fs::path& save) {
      fs::remove(save / name);
      ASSERT_EQ(mkfifo((save / name).c_str(), 0600), 0);
    };
  };
  // A hand edit: the first `from` of the save's file becomes `to`.
  auto edited = [](const char* name, std::string from, std::string to) {
    return [=](const fs::path& save) {
      std::string text = vhtest::readFile(save / name);
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << name << ": " << from;
      text.replace(at, from.size(), to);
      vhtest::writeFile(save / name, text);
    };
  };
  const std::string first = "\n1;1st Infantry Division;1;5;10;0;2;100;3;0;0;9;10;3;-1;-1;";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* file;
    const wchar_t* why;
  };
  const Case cases[] = {
      {"ship of a land type", landShip, "naval_units.csv", L"has type 3, not a ship type"},
      // What the game assumes of what it holds.
      {"land unit on water",
       edited("land_units.csv", first, "\n1;1st Infantry Division;1;3;5;0;2;100;3;0;0;9;10;3;-1;-1;"),
       "land_units.csv line 3", L"stands on water at (3, 5)"},
      {"an ID given twice", edited("land_units.csv", "\n2;I Corps;", "\n1;I Corps;"), "land_units.csv line 4",
       L"land unit ID 1 is given twice"},
      {"a type outside the tables",
       edited("land_units.csv", "\n1;1st Infantry Division;1;5;10;0;",
              "\n1;1st Infantry Division;1;5;10;99;"),
       "land_units.csv line 3", L"has type 99, not one of the land types"},
      {"a commander named twice",
       edited("land_units.csv", first, "\n1;1st Infantry Division;1;5;10;0;2;100;3;0;0;9;10;3;-1;1;"),
       "land_units.csv line 4", L"names commander 1, who already leads 1st Infantry Division"},
      // Numbers play goes on from.
      {"a negative impulse", edited("Info.ini", "Impulse = ", "Impulse = -5\r\nX = "), "Info.ini",
       L"Save/Impulse = \"-5\" is not an impulse from 0 to 12"},
      {"the last year of an int", edited("Info.ini", "GameYear = ", "GameYear = 2147483647\r\nX = "),
       "Info.ini", L"Save/GameYear = \"2147483647\" is not a year from 1 to 93333"},
      {"a strength of two billion",
       edited("land_units.csv", first, "\n1;1st Infantry Division;1;5;10;0;2;2000000000;3;0;0;9;10;3;-1;-1;"),
       "land_units.csv line 3", L"\"2000000000\" is outside -1000 to 1000"},
      {"two commanders of one ID", edited("commanders.csv", "\n2;Mauritius", "\n1;Mauritius"),
       "commanders.csv line 4", L"commander ID 1 is given twice (first at line 3)"},
      // Text no INI file holds.
      {"a NUL byte", edited("Info.ini", "GameMonth = ", std::string("Game\0Month = ", 13)), "Info.ini",
       L"a NUL byte"},
      {"a byte-order mark",
       [](const fs::path& save) {
         vhtest::writeFile(save / "Info.ini", "\xEF\xBB\xBF" + vhtest::readFile(save / "Info.ini"));
       },
       "Info.ini, line 1", L"starts with a byte-order mark"},
      {"lines ended by CR alone",
       [](const fs::path& save) {
         std::string text = vhtest::readFile(save / "Info.ini");
         std::erase(text, '\r');
         std::replace(text.begin(), text.end(), '\n', '\r');
         vhtest::writeFile(save / "Info.ini", text);
       },
       "Info.ini, line 1", L"its lines end in a carriage return alone"},
      {"a land unit ID counter at the int's end",
       edited("Info.ini", "LastLandUnitId = ", "LastLandUnitId = 2147483646\r\nX = "), "Info.ini",
       L"Save/LastLandUnitId = \"2147483646\" is not an ID from 0 to 1073741824"},
      {"a fleet ID at the int's end", edited("fleets.csv", "\n1;Home Fleet;", "\n2147483646;Home Fleet;"),
       "fleets.csv line 3", L"is outside 0 to 1073741824"},
      {"an event place past the events",
       edited("Info.ini", "NextEventCheck = ", "NextEventCheck = 60001\r\nX = "), "Info.ini",
       L"Save/NextEventCheck = \"60001\" is not an event's place"},
      // The save is played with the files of the scenario it names.
      {"another scenario's files", edited("Info.ini", "ScenarioName = Sample1939", "ScenarioName = Invasion"),
       "Info.ini", L"Save/ScenarioName = \"Invasion\" names a scenario whose files do not fit this save"},
      {"hard link out",
       [&dir](const fs::path& save) {
         fs::remove(save / "unit_names.csv");
         fs::create_hard_link(dir / "secret.csv", save / "unit_names.csv");
       },
       "unit_names.csv", L"a hard link"},
      {"countries as a FIFO", fifo("countries.csv"), "countries.csv", L"not a regular file"},
      {"relations as a FIFO", fifo("relations.csv"), "relations.csv", L"not a regular file"},
      {"auto events as a folder",
       [](const fs::path& save) {
         fs::remove(save / "auto_events.csv");
         fs::create_directories(save / "auto_events.csv");
       },
       "auto_events.csv", L"a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path save = dir / c.name;
    fs::copy(base, save, fs::copy_options::recursive);
    c.spoil(save);
    vh::sLoadResult r = vh::loadGameHeadless({formatOf(save), vh::LM_SAVED_GAME}, game);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find(vh::fromUtf8(c.file)), std::wstring::npos) << vh::toUtf8(r.message);
    EXPECT_NE(r.message.find(c.why), std::wstring::npos) << vh::toUtf8(r.message);
    EXPECT_EQ(game, nullptr);
  }
  fs::current_path(old);
}

// A save the game's own loader would refuse is not put in place: the previous save stays as it
// was, the refusal gives the loader's reason with the file, and no folder of the attempt is left
// behind.
TEST(Loading, ASaveTheLoaderRefusesLeavesThePreviousOne) {
  vhtest::TempDir dir;
  const fs::path game = dir / "game", scenario = game / "data" / "scenarios" / "Sample1939";
  fs::create_directories(scenario.parent_path());
  fs::copy(sampleScenario(), scenario, fs::copy_options::recursive);
  const fs::path old = fs::current_path();
  fs::current_path(game);
  std::unique_ptr<vh::cGra> g;
  ASSERT_TRUE(vh::loadGameHeadless({formatOf(scenario), vh::LM_NEW_SCENARIO}, g).ok());
  vh::setGame(g.get());
  const fs::path save = dir / "saves" / "kept";
  ASSERT_TRUE(g->saveWriter->writeSaveFolder(save).ok());
  const std::string before = vhtest::readFile(save / "Info.ini");
  // The scenario's sea edges, which every load of its saves reads, gone since the game started.
  fs::rename(scenario / "sea_edges.csv", dir / "sea_edges.csv");
  g->turn = 5;
  const vh::sLoadResult r = g->saveWriter->writeSaveFolder(save);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(L"the game would not load this save again"), std::wstring::npos)
      << vh::toUtf8(r.message);
  EXPECT_NE(r.message.find(L"sea_edges.csv"), std::wstring::npos) << vh::toUtf8(r.message);
  EXPECT_EQ(vhtest::readFile(save / "Info.ini"), before);
  size_t folders = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(save.parent_path())) ++folders;
  EXPECT_EQ(folders, 1u);
  g.reset();
  vh::setGame(nullptr);
  fs::current_path(old);
}

// Rules that are there but refused, and a save whose scenario is not installed: the game is not
// loaded, and the message names the file (or the save and its scenario), the reason and what the
// player can do; never that the file changed while it was read. A country without a rules file of its own
// plays by the scenario's.
namespace {
// A copy of the scenario folder whose Info.ini names a scenario that is not installed.
fs::path copyNamingNoSuchScenario(const fs::path& scenario, const fs::path& copy) {
  fs::copy(scenario, copy, fs::copy_options::recursive);
  std::string info = vhtest::readFile(copy / "Info.ini");
  info.replace(info.find("ScenarioName = Sample1939"), 25, "ScenarioName = NoSuchScenario");
  vhtest::writeFile(copy / "Info.ini", info);
  return copy;
}
}  // namespace

TEST(Loading, RefusedRulesAndAMissingScenarioAreToldWithTheFileAndWhatToDo) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  const std::string overBound = "[Nuke]\r\nRangeOfDestruction = " + std::string(5000, '1') + "\r\n";
  auto fifo = [](const fs::path& file) {
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  };
  // The player's texts come from the game folder's string base, emptied again at the end.
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  const bool based = vh::loadStringBase(L"ENG");
  fs::current_path(old);
  ASSERT_TRUE(based);
  struct BaseGoes {
    ~BaseGoes() { vh::stringBase().clear(); }
  } baseGoes;
  struct Case {
    const char* what;
    // Spoils the game folder's scenario; gives the folder to load.
    std::function<fs::path(const fs::path& game, const fs::path& scenario)> spoil;
    vh::eLoadMode mode;
    std::vector<std::wstring> told;  // empty: the game loads
  };
  const Case cases[] = {
      {"consts.ini past a bound",
       [&](const fs::path&, const fs::path& sc) {
         vhtest::writeFile(sc / "consts.ini", overBound);
         return sc;
       },
       vh::LM_NEW_SCENARIO,
       {L"consts.ini, line 2: a value of 5000 bytes", L"The scenario's rules (consts.ini) were not read"}},
      {"a country's rules past a bound",
       [&](const fs::path&, const fs::path& sc) {
         vhtest::writeFile(sc / "consts_Britannia.ini", overBound);
         return sc;
       },
       vh::LM_NEW_SCENARIO,
       {L"consts_Britannia.ini, line 2: a value of 5000 bytes", L"The rules of Britannia",
        L"remove it to have Britannia play by the scenario's rules"}},
      {"a country's rules as a FIFO",
       [&](const fs::path&, const fs::path& sc) {
         fifo(sc / "consts_Britannia.ini");
         return sc;
       },
       vh::LM_NEW_SCENARIO,
       {L"consts_Britannia.ini: not a regular file", L"The rules of Britannia"}},
      {"a country without rules of its own",
       [](const fs::path&, const fs::path& sc) {
         fs::remove(sc / "consts_Britannia.ini");
         return sc;
       },
       vh::LM_NEW_SCENARIO,
       {}},
      {"a save of a scenario not installed",
       [](const fs::path& game, const fs::path& sc) {
         return copyNamingNoSuchScenario(sc, game / "My save");
       },
       vh::LM_SAVED_GAME,
       {L"The save \"My save\" was played in the scenario \"NoSuchScenario\", which is not installed here",
        vh::pathToWide(fs::path("data") / "scenarios" / "NoSuchScenario"), L"Install the scenario"}},
      {"a scenario copy naming a scenario not installed",
       [](const fs::path&, const fs::path& sc) {
         return copyNamingNoSuchScenario(sc, sc.parent_path() / "LongWar");
       },
       vh::LM_NEW_SCENARIO,
       {L"The scenario \"LongWar\" plays by the rules of the scenario \"NoSuchScenario\"",
        vh::pathToWide(fs::path("data") / "scenarios" / "NoSuchScenario"), L"Save/ScenarioName"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A game folder of its own: the rules are read from data/scenarios/<ScenarioName>.
    const fs::path game = dir / c.what;
    const fs::path scenario = game / "data" / "scenarios" / "Sample1939";
    fs::create_directories(scenario.parent_path());
    fs::copy(sampleScenario(), scenario, fs::copy_options::recursive);
    const fs::path folder = c.spoil(game, scenario);
    fs::current_path(game);
    std::unique_ptr<vh::cGra> loaded;
    const vh::sLoadResult r = vh::loadGameHeadless({formatOf(folder), c.mode}, loaded);
    fs::current_path(old);
    if (c.told.empty()) {
      EXPECT_TRUE(r.ok()) << vh::toUtf8(r.message);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->country(1)->consts.words, loaded->consts.words);
      loaded.reset();
      vh::setGame(nullptr);
      continue;
    }
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(loaded, nullptr);
    for (const std::wstring& text : c.told)
      EXPECT_NE(r.message.find(text), std::wstring::npos) << vh::toUtf8(text) << "\n"
                                                          << vh::toUtf8(r.message);
    EXPECT_EQ(r.message.find(L"changed while it was read"), std::wstring::npos) << vh::toUtf8(r.message);
  }
}

// A folder whose path holds '%' loads (the pattern is filled literally); a folder without
// Info.ini and a scenario name of megabytes are refused with short messages naming the real file.
TEST(Loading, PercentInThePathMissingInfoAndHugeNames) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  const fs::path copy = dir / "100%s %d %% sure" / "Sample1939";
  fs::create_directories(copy.parent_path());
  fs::copy(sampleScenario(), copy, fs::copy_options::recursive);
  std::unique_ptr<vh::cGra> game;
  vh::sLoadResult r =
      vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(copy)), vh::LM_NEW_SCENARIO}, game);
  EXPECT_TRUE(r.ok()) << vh::toUtf8(r.message);
  game.reset();
  vh::setGame(nullptr);

  fs::remove(copy / "Info.ini");
  r = vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(copy)), vh::LM_SAVED_GAME}, game);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(vh::pathToWide(copy / "Info.ini") + L" is missing"), std::wstring::npos)
      << vh::toUtf8(r.message);
  EXPECT_EQ(r.message.find(L"GameMonth"), std::wstring::npos);

  vhtest::writeFile(copy / "Info.ini",
                    "[Save]\nGameMonth=9\nScenarioName=" + std::string(10 << 20, 'x') + "/\n");
  r = vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(copy)), vh::LM_SAVED_GAME}, game);
  EXPECT_FALSE(r.ok());
  // Past what a value of an INI file may hold: refused with the file and the line.
  EXPECT_EQ(r.failure, vh::eLoadFailure::Malformed);
  EXPECT_NE(r.message.find(L"Info.ini, line 3: a value of 10485761 bytes"), std::wstring::npos)
      << vh::toUtf8(r.message);
  EXPECT_LT(r.message.size(), 1000u);
  EXPECT_EQ(game, nullptr);
  // Within it, the name itself is refused.
  vhtest::writeFile(copy / "Info.ini", "[Save]\nGameMonth=9\nScenarioName=" + std::string(4000, 'x') + "/\n");
  r = vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(copy)), vh::LM_SAVED_GAME}, game);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message.find(L"Save/ScenarioName"), std::wstring::npos) << vh::toUtf8(r.message);
  EXPECT_LT(r.message.size(), 1000u);
  EXPECT_EQ(game, nullptr);
  fs::current_path(old);
}

// A refusal names the file where the player finds it, with one kind of separator: the real
// folder's, never the game's backslash glued to it.
TEST(Loading, ARefusalNamesTheRealFileWithOneKindOfSeparator) {
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  // The third field of the file's first row (after its comment lines) past any bound.
  const auto thirdFieldPast = [](std::string t) {
    size_t row = 0;
    while (t[row] == '#') row = t.find('\n', row) + 1;
    const size_t from = t.find(';', t.find(';', row) + 1) + 1;
    return t.replace(from, t.find(';', from) - from, "99999999999");
  };
  struct Case {
    const char* file;
    std::function<std::string(std::string)> change;
  } cases[] = {
      {"land_units.csv", thirdFieldPast},
      {"relations.csv", thirdFieldPast},
      {"sea_nodes.csv", thirdFieldPast},
      {"ai_data.csv", [](std::string) { return "Country;x\r\n"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    vhtest::TempDir dir;
    const fs::path copy = dir / "Sample1939";
    fs::copy(sampleScenario(), copy, fs::copy_options::recursive);
    vhtest::writeFile(copy / c.file, c.change(vhtest::readFile(copy / c.file)));
    std::unique_ptr<vh::cGra> game;
    const vh::sLoadResult r =
        vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(copy)), vh::LM_NEW_SCENARIO}, game);
    vh::setGame(nullptr);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find(vh::pathToWide(copy / c.file)), std::wstring::npos) << vh::toUtf8(r.message);
    EXPECT_EQ(r.message.find(L'\\'), std::wstring::npos) << vh::toUtf8(r.message);
  }
  fs::current_path(old);
}

// The sample loaded from the game folder, with every country but the current one played by the
// computer, and the saves going into a temporary folder.
struct EndOfTurnGame {
  vhtest::TempDir dir;
  fs::path old = fs::current_path();
  std::unique_ptr<vh::cGra> game;
  // The texts shown to the player are kept here instead of opening dialogs.
  static inline std::vector<std::wstring> shown, titles;
  // What each text runs when the player closes it with its OK (empty for none).
  static inline std::vector<std::function<void()>> onRead;
  struct Messages : vh::cLoggedGameMessages {
    void pushTextDialog(std::wstring_view text, std::wstring_view title, int,
                        std::function<void()> read) override {
      shown.emplace_back(text);
      titles.emplace_back(title);
      onRead.push_back(std::move(read));
    }
  } messages;
  vh::tScopedService<vh::iGameMessages> scopedMessages{vh::gameMessagesSlot(), messages};
  EndOfTurnGame() {
    // An earlier test's save in the background is told to nobody here.
    vh::waitForFolderReplacements();
    vh::takeFinishedReplacement();
    shown.clear();
    titles.clear();
    onRead.clear();
    fs::current_path(fs::path(vhtest::binaryDir()) / "game");
    vh::cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
    vh::sLoadResult r = vh::loadGameHeadless({formatOf(sampleScenario()), vh::LM_NEW_SCENARIO}, game);
    EXPECT_TRUE(r.ok()) << vh::toUtf8(r.message);
  }
  ~EndOfTurnGame() {
    game.reset();
    vh::setGame(nullptr);
    vh::cSaveGameWriter::setSaveRoots({}, {});
    // A hand-over records whose turn it is in the user data folder's repo.dat, which outlives the
    // test's own folder: a later test would find the game there.
    std::error_code ec;
    fs::remove(vh::pbemRepoFile(), ec);
    fs::current_path(old);
  }
  EndOfTurnGame(const EndOfTurnGame&) = delete;
  EndOfTurnGame& operator=(const EndOfTurnGame&) = delete;
  fs::path saveFolder(const fs::path& root, std::wstring_view name) {
    return root / vh::widePath(vh::saveFolderName(name).value_or(L"?"));
  }
  // The save in folder loaded in place of the game, and made the live game.
  vh::sLoadResult reload(const fs::path& folder) {
    game.reset();
    vh::setGame(nullptr);
    vh::sLoadResult r = vh::loadGameHeadless({formatOf(folder), vh::LM_SAVED_GAME}, game);
    vh::setGame(game.get());
    return r;
  }
};

// A play-by-e-mail chat of the test's own in place of the process's.
struct ChatGuard {
  vh::sPBEMGameData data;
  vh::sPBEMGameData* saved = vh::gPBEMData();
  ChatGuard() { vh::setPBEMData(&data); }
  ~ChatGuard() { vh::setPBEMData(saved); }
  ChatGuard(const ChatGuard&) = delete;
  ChatGuard& operator=(const ChatGuard&) = delete;
};

TEST(TurnHandOver, EndOfTurnAutosavesIntoTheSavesFolder) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  vh::cGra& g = *t.game;
  vh::cCountry* current = g.temp.currentCountry;
  ASSERT_NE(current, nullptr);
  for (auto& c : g.countries) c->humanControlled = false;
  current->humanControlled = true;
  g.enterHumanTurnState();
  g.endHumanTurn();
  EXPECT_FALSE(g.lastAutosaveName.empty());
  vh::waitForFolderReplacements();
  const fs::path folder = t.saveFolder(t.dir / "Saves", g.lastAutosaveName);
  for (const char* f : {"Info.ini", "countries.csv", "land_units.csv", "map.wim"})
    EXPECT_TRUE(fs::exists(folder / f)) << folder.string() << " " << f;
  EXPECT_EQ(g.getGameState(), vh::GS_COMPUTER_TURNS);
}

// The sample's current country played by a human, every other one by the computer, in its turn:
// its end of turn hands the game to the computer.
vh::cGra& humanTurnOfTheCurrentCountry(EndOfTurnGame& t) {
  vh::cGra& g = *t.game;
  for (auto& c : g.countries) c->humanControlled = false;
  g.temp.currentCountry->humanControlled = true;
  g.enterHumanTurnState();
  return g;
}

// The end of a human turn does not wait for the disk: the computer's turn has begun while the
// autosave is still being written, and what play changes meanwhile is not in it.
TEST(TurnHandOver, TheEndOfTurnDoesNotWaitForTheAutosave) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  vh::cGra& g = humanTurnOfTheCurrentCountry(t);
  g.eventFlags[7] = 1234;
  const std::string savedFlags = vh::flagsText(g.eventFlags);
  const fs::path folder = t.saveFolder(t.dir / "Saves", vh::stringBase().getText("autosave"));
  {
    vhtest::SaveGate gate;
    g.endHumanTurn();
    ASSERT_TRUE(gate.reached());
    EXPECT_EQ(g.getGameState(), vh::GS_COMPUTER_TURNS);
    EXPECT_FALSE(fs::exists(folder)) << "the game's first autosave is not in place yet";
    g.eventFlags[7] = 5678;  // play goes on
  }
  EXPECT_EQ(vhtest::readFile(folder / "flags.txt"), savedFlags);
  EXPECT_TRUE(EndOfTurnGame::shown.empty());
}

// A game abandoned while its autosave is written, and a load of that autosave at once: the save
// is made from what the turn's end held, whatever happens to the game, and the load waits for it.
TEST(TurnHandOver, AbandonAndLoadWhileTheAutosaveIsWritten) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  vh::cGra& g = humanTurnOfTheCurrentCountry(t);
  g.eventFlags[7] = 1234;
  const int countries = g.countryCount();
  vhtest::SaveGate gate;
  g.endHumanTurn();
  ASSERT_TRUE(gate.reached());
  const fs::path folder = t.saveFolder(t.dir / "Saves", g.lastAutosaveName);
  t.game.reset();
  vh::setGame(nullptr);
  gate.releaseAfter(std::chrono::milliseconds(50));
  const vh::sLoadResult r = t.reload(folder);
  ASSERT_TRUE(r.ok()) << vh::toUtf8(r.message);
  EXPECT_EQ(t.game->countryCount(), countries);
  EXPECT_EQ(t.game->eventFlags[7], 1234);
}

// The player saves under the autosave's name while the autosave is still being written: that
// save waits for it and lands after it, and only its own success is told.
TEST(TurnHandOver, ASaveWhileTheAutosaveIsWrittenLandsAfterIt) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  vh::cGra& g = humanTurnOfTheCurrentCountry(t);
  g.eventFlags[7] = 1234;
  vhtest::SaveGate gate;
  g.endHumanTurn();
  ASSERT_TRUE(gate.reached());
  g.eventFlags[7] = 5678;
  gate.releaseAfter(std::chrono::milliseconds(50));
  ASSERT_TRUE(g.saveWriter->saveGame(g.lastAutosaveName, false).ok());
  const fs::path folder = t.saveFolder(t.dir / "Saves", g.lastAutosaveName);
  EXPECT_EQ(vhtest::readFile(folder / "flags.txt"), vh::flagsText(g.eventFlags));
  ASSERT_EQ(EndOfTurnGame::shown.size(), 1u);
  EXPECT_EQ(EndOfTurnGame::shown[0], vh::formatText("save_game_successfull", g.lastAutosaveName));
}

// An autosave that fails on the disk keeps the one before and is told, once, when it has ended:
// as a failure naming the file, never as a success, and saying the previous save is unchanged only
// where there was one.
TEST(TurnHandOver, AnAutosaveFailingOnTheDiskIsToldOnce) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "replacing an autosave" : "a game's first autosave");
    EndOfTurnGame t;
    ASSERT_NE(t.game, nullptr);
    vh::cGra& g = humanTurnOfTheCurrentCountry(t);
    const std::wstring name = vh::stringBase().getText("autosave");
    g.eventFlags[7] = 1234;
    if (earlier) {
      ASSERT_TRUE(g.saveWriter->saveGame(name, true).ok());
    }
    const fs::path folder = t.saveFolder(t.dir / "Saves", name);
    const std::string before = earlier ? vhtest::readFile(folder / "flags.txt") : "";
    struct HookReset {
      ~HookReset() { vh::setFolderStepHook({}); }
    } reset;
    vh::setFolderStepHook([](vh::eFolderStep step, const fs::path& p) {
      return step == vh::eFolderStep::kSyncFile && p.filename() == "flags.txt";
    });
    g.eventFlags[7] = 5678;
    g.noteSaved();
    g.endHumanTurn();
    vh::waitForFolderReplacements();
    EXPECT_TRUE(EndOfTurnGame::shown.empty()) << "told by the frames, once it has ended";
    vh::cSaveGameWriter::tellFinishedSave();
    vh::cSaveGameWriter::tellFinishedSave();
    ASSERT_EQ(EndOfTurnGame::shown.size(), 1u);
    const std::wstring& told = EndOfTurnGame::shown[0];
    EXPECT_NE(told.find(L"flags.txt"), std::wstring::npos) << vh::toUtf8(told);
    EXPECT_EQ(told.find(L"saved as"), std::wstring::npos);
    EXPECT_EQ(told.rfind(vh::formatText("save_game_failed_no_previous_%s", L""), 0) == 0, !earlier)
        << vh::toUtf8(told);
    EXPECT_EQ(earlier ? vhtest::readFile(folder / "flags.txt") : "", before);
    EXPECT_EQ(fs::exists(folder), earlier);
    EXPECT_FALSE(g.nothingToLose()) << "a save that failed keeps nothing";
    EndOfTurnGame::shown.clear();
  }
}

TEST(Loading, SaveNamedInAnyLanguageIsWrittenAndLoadsBack) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  const int countries = t.game->countryCount();
  const std::wstring names[] = {L"Sauvegarde \u00e9 \U0001F3B2", L"spiel \u00f6",
                                L"\u0392\u03b1\u03c1\u03b2"};
  std::vector<fs::path> folders;
  for (const std::wstring& name : names) {
    vh::sLoadResult saved = t.game->saveWriter->saveGame(name, false);
    ASSERT_TRUE(saved.ok()) << vh::toUtf8(saved.message);
    folders.push_back(t.saveFolder(t.dir / "Saves", name));
    ASSERT_TRUE(fs::exists(folders.back() / "Info.ini")) << vh::toUtf8(name);
    // The folder's name on disk is the name's UTF-8 (lower-cased), nothing lost.
    EXPECT_EQ(vh::fromUtf8(folders.back().filename().string()), vh::saveFolderName(name).value_or(L"?"));
  }
  for (const fs::path& folder : folders) {
    vh::sLoadResult r = t.reload(folder);
    ASSERT_TRUE(r.ok()) << vh::toUtf8(r.message);
    EXPECT_EQ(t.game->countryCount(), countries);
  }
}

// A play-by-e-mail save whose chat cannot be read is loaded with a message saying so, and the
// next save writes the file back as it came instead of an empty chat; no line is added to it
// meanwhile. A chat file whose bytes cannot be read at all refuses the save rather than lose it.
TEST(Loading, AnUnreadableChatIsToldAndKeptByTheNextSave) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  ChatGuard chat;
  vh::cGra& g = *t.game;
  g.playByEmail = true;
  g.pbemGameName = L"Duel";
  g.pbemPlayers = {{1, L"Anna", L"anna@example.org"}, {2, L"Bert", L"bert@example.org"}};
  for (auto& c : g.countries) c->pbemPlayerId = c->id % 2 + 1;
  const fs::path folder = t.saveFolder(t.dir / "PBEM Saves", L"Duel");
  ASSERT_TRUE(g.saveWriter->savePbemGame(L"Duel").ok());
  // Two messages announced, one and a half there: a file cut off on its way by e-mail.
  std::string cutOff(12, '\0');
  cutOff[4] = 2;
  cutOff += std::string(264, 'a') + std::string(100, 'b');
  // A count gone negative before one whole message: damage, never an empty chat.
  std::string negative(12, '\0');
  negative[4] = negative[5] = negative[6] = negative[7] = '\xff';
  negative += std::string(264, 'c');
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: a file that cannot be read
    const wchar_t* told;
  } cases[] = {
      {"a file cut off", cutOff, L"the file holds 1 messages, not the 2 its count says"},
      {"a negative count", negative, L"the message count -1 is negative"},
      {"a file that cannot be read", std::nullopt, L"the file cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder / "pbem_chat.cbf");
    if (c.bytes)
      vhtest::writeFile(folder / "pbem_chat.cbf", *c.bytes);
    else
      fs::create_directory(folder / "pbem_chat.cbf");
    EndOfTurnGame::shown.clear();
    ASSERT_TRUE(t.reload(folder).ok());
    vh::cGra* loaded = t.game.get();
    loaded->startLoadedGame();
    ASSERT_EQ(EndOfTurnGame::shown.size(), 1u);
    const std::wstring& told = EndOfTurnGame::shown[0];
    EXPECT_NE(told.find(c.told), std::wstring::npos) << vh::toUtf8(told);
    chat.data.localPlayerNumber = 1;
    EXPECT_FALSE(chat.data.addLocalChatLine(L"Hello?"));
    vh::sLoadResult saved = loaded->saveWriter->savePbemGame(L"Duel");
    if (c.bytes) {
      EXPECT_TRUE(saved.ok()) << vh::toUtf8(saved.message);
      EXPECT_EQ(vhtest::readFile(folder / "pbem_chat.cbf"), *c.bytes);
    } else {
      EXPECT_FALSE(saved.ok());
      EXPECT_NE(saved.message.find(L"pbem_chat.cbf"), std::wstring::npos) << vh::toUtf8(saved.message);
      EXPECT_TRUE(fs::is_directory(folder / "pbem_chat.cbf")) << "the save is left as it was";
    }
  }
}

// A save just loaded at a human's turn is what its folder holds: leaving it asks nothing; a new
// game that was never saved does ask.
TEST(Loading, ASaveJustLoadedHasNothingToLose) {
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  vh::cGra& g = humanTurnOfTheCurrentCountry(t);
  EXPECT_FALSE(g.nothingToLose());
  ASSERT_TRUE(g.saveWriter->saveGame(L"Kept", false).ok());
  ASSERT_TRUE(t.reload(t.saveFolder(t.dir / "Saves", L"Kept")).ok());
  t.game->startLoadedGame();
  EXPECT_TRUE(t.game->nothingToLose());
}

// Without auto-showing, a loaded game's unit panel is up from its first human turn, whether the
// save was made in a human's turn or the computer's turns come first: a selected unit shows it.
TEST(Loading, ASelectedUnitShowsItsPanelAfterALoadWithPanelsSwitchedOff) {
  struct AutoShowingOff {
    bool saved = vh::settings().autoShowingPanels.exchange(false);
    ~AutoShowingOff() { vh::settings().autoShowingPanels = saved; }
  } off;
  EndOfTurnGame t;
  ASSERT_NE(t.game, nullptr);
  vh::cGra& g = humanTurnOfTheCurrentCountry(t);
  ASSERT_TRUE(g.saveWriter->saveGame(L"Panels", false).ok());
  for (const bool computerFirst : {false, true}) {
    SCOPED_TRACE(computerFirst ? "the computer's turns first" : "a human's turn");
    ASSERT_TRUE(t.reload(t.saveFolder(t.dir / "Saves", L"Panels")).ok());
    vh::cGra& loaded = *t.game;
    vh::cCountry* current = loaded.temp.currentCountry;
    ASSERT_NE(current, nullptr);
    current->humanControlled = !computerFirst;
    loaded.startLoadedGame();
    if (computerFirst) {
      current->humanControlled = true;
      loaded.enterHumanTurnState();
    }
    const auto own = std::find_if(loaded.landUnits.begin(), loaded.landUnits.end(),
                                  [current](const auto& u) { return u->ownerId == current->id; });
    ASSERT_NE(own, loaded.landUnits.end());
    loaded.temp.selectHex((*own)->col, (*own)->row);
    ASSERT_NE(vh::gUnitPanel, nullptr);
    EXPECT_FALSE(vh::gUnitPanel->isHidden());
    EXPECT_EQ(vh::gUnitPanel->unit, own->get());
  }
}

// The game of t played by e-mail: Anna plays the current country, Bert every other country.
// Null without a game or a current country.
vh::cGra* pbemDuel(EndOfTurnGame& t) {
  vh::cGra* g = t.game.get();
  if (!g || !g->temp.currentCountry) return nullptr;
  g->playByEmail = true;
  g->pbemGameName = L"Duel";
  g->pbemPlayers = {{1, L"Anna", L"anna@example.org"}, {2, L"Bert", L"bert@example.org"}};
  for (auto& c : g->countries) {
    c->humanControlled = c->specialFlags != 1;
    c->pbemPlayerId = 2;
  }
  g->temp.currentCountry->pbemPlayerId = 1;
  return g;
}

TEST(TurnHandOver, PlayByEmailHandsTheTurnOverBySaveAndRepository) {
  EndOfTurnGame t;
  vh::cGra* duel = pbemDuel(t);
  ASSERT_NE(duel, nullptr);
  vh::cGra& g = *duel;
  // The chat travels with the save.
  ChatGuard chat;
  chat.data.players = {{"Anna", 1}, {"Bert", 2}};
  chat.data.localPlayerNumber = 1;
  ASSERT_TRUE(chat.data.addLocalChatLine(L"Your move, Bert"));
  // A single-player game's autosave stays as it was: the e-mail game's saves are its own.
  const fs::path autosaveSlot = t.saveFolder(t.dir / "Saves", vh::stringBase().getText("autosave"));
  fs::create_directories(autosaveSlot);
  vhtest::writeFile(autosaveSlot / "Info.ini", "single player");
  g.enterHumanTurnState();
  g.endHumanTurn();
  vh::waitForFolderReplacements();
  EXPECT_EQ(vhtest::readFile(autosaveSlot / "Info.ini"), "single player");
  EXPECT_TRUE(fs::exists(t.saveFolder(t.dir / "PBEM Saves", L"Duel") / "Info.ini"));
  {
    vh::sPBEMGameData read;
    ASSERT_TRUE(read.loadChat((t.saveFolder(t.dir / "PBEM Saves", L"Duel") / "%s").wstring()));
    ASSERT_EQ(read.chatMessages.size(), 1u);
    EXPECT_EQ(read.chatMessages[0].textView(), "Your move, Bert");
  }
  EXPECT_EQ(vh::lookupPbemRepoValue(L"Duel"), 1);
  EXPECT_FALSE(g.pbemHandOverMessage.empty());
  ASSERT_EQ(EndOfTurnGame::shown.size(), 1u);
  EXPECT_EQ(EndOfTurnGame::shown[0], g.pbemHandOverMessage);
  // The message and the pause menu's text name the folder the save is in.
  EXPECT_NE(g.pbemHandOverMessage.find(vh::pathToWide(t.saveFolder(t.dir / "PBEM Saves", L"Duel"))),
            std::wstring::npos)
      << vh::toUtf8(g.pbemHandOverMessage);
  EXPECT_NE(g.finishedPlayText().find(vh::pathToWide(t.saveFolder(t.dir / "PBEM Saves", L"Duel"))),
            std::wstring::npos)
      << vh::toUtf8(g.finishedPlayText());
  // The next player's turn comes by the save: the sender's game waits in the pause menu, which
  // cannot resume it.
  EXPECT_TRUE(g.pbemTurnHandedOver);
  EXPECT_EQ(g.getGameState(), vh::GS_PAUSED);
  auto* menu = dynamic_cast<vh::cPauseMenu*>(vh::currentMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->getControlById(vh::cPauseMenu::kResume)->getEnabled());
  EXPECT_TRUE(menu->getControlById(vh::cPauseMenu::kExit)->getEnabled());
  // Resume (as the menu's button does it: the menu goes first) opens the pause menu again.
  vh::deleteCurrentMenu();
  g.resume();
  EXPECT_EQ(g.getGameState(), vh::GS_PAUSED);
  EXPECT_NE(dynamic_cast<vh::cPauseMenu*>(vh::currentMenu()), nullptr);
  g.endHumanTurn();
  EXPECT_EQ(g.getGameState(), vh::GS_PAUSED);
  // The hand-over saved the game: Exit asks without warning of a loss, Abandon leaves it at once,
  // without asking.
  menu = dynamic_cast<vh::cPauseMenu*>(vh::currentMenu());
  ASSERT_NE(menu, nullptr);
  menu->onGuiEvent(0, vh::cPauseMenu::kExit, nullptr);
  auto* exitQuestion = dynamic_cast<vh::cDialogZapytania*>(vh::cDialogStack::top());
  ASSERT_NE(exitQuestion, nullptr);
  EXPECT_EQ(exitQuestion->bodyText, vh::stringBase().getText("exit_game_are_you_sure_nothing_lost"));
  vh::cDialogStack::closeTop(-1);
  vh::cGra* left = t.game.release();  // the abandon ends it
  menu->onGuiEvent(0, vh::cPauseMenu::kAbort, nullptr);
  EXPECT_EQ(vh::cDialogStack::top(), nullptr) << "no question";
  EXPECT_EQ(vh::gGame(), nullptr);
  vh::cDialogStack::closeTop(-1);
  if (vh::gGame() == left) {
    vh::setGame(nullptr);
    delete left;
  }
  vh::deleteCurrentMenu();
}

// A hand-over whose save fails keeps the turn: the player is told why in one message, the game
// goes on as it was (nothing counted twice), and ending the turn again once there is room hands
// it over. An unconfirmed save is in place: the hand-over stands and its message names the doubt.
TEST(TurnHandOver, AHandOverIsMadeOnlyWhenItsSaveIsInPlace) {
  const struct {
    const char* what;
    vh::eFolderStep failingStep;
    const char* failingFile;  // the step fails for this file or folder name
    bool handedOver;
    const wchar_t* told;  // in the one message
    const char* advice;   // what the player can do, as the reason says
  } cases[] = {
      {"no room for a file", vh::eFolderStep::kWriteFile, "losses.csv", false, L"losses.csv",
       "save_advice_disk_full"},
      {"the folder not put in place", vh::eFolderStep::kPutInPlace, "duel", false, L"put in place",
       "save_advice_disk_error"},
      {"a file not flushed by the disk", vh::eFolderStep::kSyncFile, "map.wim", false, L"map.wim",
       "save_advice_disk_error"},
      {"the parent not confirmed", vh::eFolderStep::kSyncParent, "PBEM Saves", true, L"flushed", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndOfTurnGame t;
    vh::cGra* duel = pbemDuel(t);
    ASSERT_NE(duel, nullptr);
    vh::cGra& g = *duel;
    ChatGuard chat;
    struct HookReset {
      ~HookReset() { vh::setFolderStepHook({}); }
    } reset;
    vh::setFolderStepHook([&c](vh::eFolderStep step, const fs::path& p) {
      return step == c.failingStep && p.filename() == c.failingFile;
    });
    vh::cCountry* current = g.temp.currentCountry;
    std::vector<int> paradropBefore;
    for (const auto& u : g.landUnits)
      if (u->ownerId == current->id) paradropBefore.push_back(u->turnsSinceParadrop);
    // Bert's turn came from Bert: the record names him until Anna's turn is handed over.
    ASSERT_TRUE(vh::storePbemRepoValue(2, g.pbemRepoName()));
    const std::optional<int> recordBefore = vh::pbemRepoValue(g.pbemRepoName());
    g.enterHumanTurnState();
    g.endTurnFromScreen();
    vh::waitForFolderReplacements();
    vh::cSaveGameWriter::tellFinishedSave();
    const std::wstring folder = g.pbemSaveFolderText();
    ASSERT_EQ(EndOfTurnGame::shown.size(), 1u) << "one message";
    const std::wstring& told = EndOfTurnGame::shown[0];
    EXPECT_NE(told.find(c.told), std::wstring::npos) << vh::toUtf8(told);
    EXPECT_EQ(told.find(L"ERROR"), std::wstring::npos) << vh::toUtf8(told);
    EXPECT_EQ(told.find(L".new-"), std::wstring::npos) << vh::toUtf8(told);
    EXPECT_EQ(g.pbemTurnHandedOver, c.handedOver);
    EXPECT_EQ(fs::exists(vh::widePath(folder) / "Info.ini"), c.handedOver);
    if (c.handedOver) {
      const std::wstring handedOver = vh::formatText("pbem_turn_end_message", L"Duel", L"", L"", L"");
      EXPECT_EQ(told.rfind(handedOver.substr(0, handedOver.find(L'.')), 0), 0u) << vh::toUtf8(told);
      EXPECT_NE(told.find(vh::formatText("pbem_turn_end_unconfirmed_%s", L"").substr(0, 30)),
                std::wstring::npos);
      EXPECT_NE(told.find(vh::formatText("pbem_turn_end_folder_%s", folder)), std::wstring::npos);
      EXPECT_EQ(told.find(L"not handed over"), std::wstring::npos) << vh::toUtf8(told);
      EXPECT_EQ(g.pbemHandOverMessage, told);
      vh::cDialogStack::closeTop(-1);
      vh::deleteCurrentMenu();
      continue;
    }
    // The turn is kept: the same player plays on, and may end it again; the record of whose turn
    // it is stays beside the folder as it was.
    EXPECT_EQ(vh::pbemRepoValue(g.pbemRepoName()), recordBefore);
    EXPECT_EQ(
        told.rfind(vh::formatText("pbem_hand_over_not_saved_%s_%s_%s", folder, L"", L"").substr(0, 40), 0),
        0u)
        << vh::toUtf8(told);
    EXPECT_NE(told.find(vh::stringBase().getText(c.advice)), std::wstring::npos) << vh::toUtf8(told);
    for (const char* other : {"save_advice_disk_full", "save_advice_disk_error", "save_advice_not_writable"})
      if (std::string(other) != c.advice) {
        EXPECT_EQ(told.find(vh::stringBase().getText(other)), std::wstring::npos) << other;
      }
    EXPECT_EQ(g.getGameState(), vh::GS_HUMAN_TURN);
    EXPECT_EQ(g.temp.currentCountry, current);
    EXPECT_FALSE(current->finishedTurn);
    EXPECT_EQ(dynamic_cast<vh::cPauseMenu*>(vh::currentMenu()), nullptr);
    EXPECT_FALSE(g.nothingToLose());
    // Room is made: ending the turn again hands it over, the units' count of turns moved on once.
    vh::setFolderStepHook({});
    g.endTurnFromScreen();
    EXPECT_TRUE(g.pbemTurnHandedOver);
    EXPECT_TRUE(fs::exists(vh::widePath(folder) / "Info.ini"));
    EXPECT_EQ(vh::pbemRepoValue(g.pbemRepoName()), std::optional<int>(1)) << "handed over by Anna";
    ASSERT_EQ(EndOfTurnGame::shown.size(), 2u);
    EXPECT_EQ(EndOfTurnGame::shown[1], g.pbemHandOverMessage);
    EXPECT_NE(g.finishedPlayText().find(vh::formatText("pbem_turn_end_folder_%s", folder)),
              std::wstring::npos);
    size_t k = 0;
    for (const auto& u : g.landUnits)
      if (u->ownerId == current->id) {
        const int before = paradropBefore[k++];
        EXPECT_TRUE(u->turnsSinceParadrop == before + 1 || u->turnsSinceParadrop == 0) << before;
      }
    vh::cDialogStack::closeTop(-1);
    vh::deleteCurrentMenu();
  }
  std::error_code ec;
  fs::remove(vh::pbemRepoFile(), ec);
}

// A hand-over that fails keeps the turn, and until its message is closed with its OK a closing
// game keeps it for the next start: a window closed at once still tells the player that the turn
// was not handed over. A read-only folder is told as such, with what to do about it.
TEST(TurnHandOver, AFailedHandOverNotReadIsToldAtTheNextStart) {
  const struct {
    const char* what;
    bool readOnlyFolder;  // else the disk is full at losses.csv
    bool readWithOk, endedAgain, kept;
  } cases[] = {
      {"closed at once", false, false, false, true},
      {"read with its OK", false, true, false, false},
      {"handed over at the second end of the turn", false, false, true, false},
      {"a read-only folder, closed at once", true, false, false, true},
  };
  ASSERT_TRUE(vh::stringBase().load(vh::pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  struct Unload {
    ~Unload() { vh::stringBase().clear(); }
  } unload;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndOfTurnGame t;
    vh::cGra* duel = pbemDuel(t);
    ASSERT_NE(duel, nullptr);
    vh::cGra& g = *duel;
    ChatGuard chat;
    const fs::path folder = t.saveFolder(t.dir / "PBEM Saves", L"Duel");
    struct Mended {
      fs::path folder;
      ~Mended() {
        vh::setFolderStepHook({});
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
      }
    } mended{folder};
    if (c.readOnlyFolder) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    } else {
      vh::setFolderStepHook([](vh::eFolderStep step, const fs::path& p) {
        return step == vh::eFolderStep::kWriteFile && p.filename() == "losses.csv";
      });
    }
    g.enterHumanTurnState();
    g.endTurnFromScreen();
    ASSERT_EQ(EndOfTurnGame::shown.size(), 1u);
    EXPECT_FALSE(g.pbemTurnHandedOver);
    EXPECT_EQ(EndOfTurnGame::titles.at(0), vh::stringBase().getText("pbem_turn_not_handed_over_title"))
        << "a failure's title, not the success's";
    const std::wstring& told = EndOfTurnGame::shown[0];
    if (c.readOnlyFolder) {
      EXPECT_NE(told.find(vh::stringBase().getText("save_advice_not_writable")), std::wstring::npos)
          << vh::toUtf8(told);
    }
    if (c.readWithOk) EndOfTurnGame::onRead.at(0)();
    if (c.endedAgain) {
      vh::setFolderStepHook({});
      g.endTurnFromScreen();
      EXPECT_TRUE(g.pbemTurnHandedOver);
    }
    // The window closes: the end of the process keeps what the player did not read.
    EXPECT_EQ(vh::cSaveGameWriter::keepUntoldSaveFailure(), c.kept);
    const std::vector<std::wstring> notices = vh::takeUntoldNotices();
    ASSERT_EQ(notices.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      const std::wstring start = vh::formatText("pbem_notice_not_handed_over_%i_%s_%s", g.turn, L"Duel", L"");
      ASSERT_NE(start.find(L": "), std::wstring::npos);
      EXPECT_EQ(notices[0].rfind(start.substr(0, start.find(L": ") + 2), 0), 0u) << vh::toUtf8(notices[0]);
      EXPECT_NE(notices[0].find(c.readOnlyFolder ? L"read-only" : L"losses.csv"), std::wstring::npos)
          << vh::toUtf8(notices[0]);
    }
    vh::cDialogStack::closeTop(-1);
    vh::deleteCurrentMenu();
    fs::remove(vh::pbemRepoFile());
  }
}

// The hand-over replaces the folder the game was loaded from, whatever game its Info.ini names:
// a received folder "Incoming" naming the player's own game "campaign" leaves that game as it
// was, its record in the repository too, and the saved Info.ini keeps the name it came with.
TEST(TurnHandOver, AHandOverReplacesTheFolderTheGameCameFrom) {
  EndOfTurnGame t;
  vh::cGra* duel = pbemDuel(t);
  ASSERT_NE(duel, nullptr);
  ChatGuard chat;
  duel->enterHumanTurnState();
  duel->endHumanTurn();
  vh::waitForFolderReplacements();
  vh::deleteCurrentMenu();
  const fs::path root = t.dir / "PBEM Saves";
  const fs::path sent = t.saveFolder(root, L"Duel");
  ASSERT_TRUE(fs::exists(sent / "Info.ini"));
  const fs::path own = root / "campaign", incoming = root / "Incoming";
  fs::copy(sent, own, fs::copy_options::recursive);
  vhtest::writeFile(own / "mine.txt", "the player's own game");
  fs::copy(sent, incoming, fs::copy_options::recursive);
  vhtest::writeFile(incoming / "received.txt", "as it came");
  std::string info = vhtest::readFile(incoming / "Info.ini");
  const size_t at = info.find("PBEMGameName");
  ASSERT_NE(at, std::string::npos);
  info.replace(at, info.find_first_of("\r\n", at) - at, "PBEMGameName=campaign");
  vhtest::writeFile(incoming / "Info.ini", info);
  const std::string ownInfo = vhtest::readFile(own / "Info.ini");
  // The player's own game's record in the repository: the received folder neither reads nor
  // writes it.
  ASSERT_TRUE(vh::storePbemRepoValue(7, L"campaign"));

  ASSERT_TRUE(t.reload(incoming).ok());
  vh::cGra& g = *t.game;
  EXPECT_EQ(g.pbemGameName, L"campaign");
  EXPECT_TRUE(fs::equivalent(g.pbemSaveFolder(), incoming)) << g.pbemSaveFolder();
  // Its turn is played and handed over to the other player.
  vh::cCountry* now = g.temp.determineCurrentCountry(g.countries);
  ASSERT_NE(now, nullptr);
  g.temp.startTurnOf(now);
  for (auto& c : g.countries) {
    c->humanControlled = c->specialFlags != 1;
    c->pbemPlayerId = 1;
  }
  now->pbemPlayerId = 2;
  EndOfTurnGame::shown.clear();
  g.enterHumanTurnState();
  g.endHumanTurn();
  vh::waitForFolderReplacements();
  EXPECT_TRUE(g.pbemTurnHandedOver);
  EXPECT_EQ(vhtest::readFile(own / "Info.ini"), ownInfo);
  EXPECT_TRUE(fs::exists(own / "mine.txt"));
  EXPECT_FALSE(fs::exists(incoming / "received.txt")) << "replaced as a whole";
  EXPECT_EQ(vh::findPbemRepoValue(vh::pbemRepoFile(), L"campaign"), std::optional<int>(7));
  EXPECT_EQ(vh::findPbemRepoValue(vh::pbemRepoFile(), L"/Incoming"), std::optional<int>(2));
  fs::remove(vh::pbemRepoFile());
  vh::cIniFile handedOver;
  handedOver.load(vh::pathToWide(incoming / "Info.ini"));
  EXPECT_EQ(handedOver.getWString("Save/PBEMGameName", L""), L"campaign");
  ASSERT_EQ(EndOfTurnGame::shown.size(), 1u);
  EXPECT_NE(EndOfTurnGame::shown[0].find(vh::formatText("pbem_turn_end_folder_%s", vh::pathToWide(incoming))),
            std::wstring::npos)
      << vh::toUtf8(EndOfTurnGame::shown[0]);
  vh::cDialogStack::closeTop(-1);
  vh::deleteCurrentMenu();
}

}  // namespace
