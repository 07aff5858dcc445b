// A generated scenario written through the saved-game writer loads as the game loads it, with
// its sea, ports, fleets and air units; its economy keeps to the samples' scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/helpers.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "test_paths.h"
#include "test_util.h"
#include "text_dialog_catcher.h"
#include "turn/generated_game.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace {

namespace fs = std::filesystem;

fs::path sampleScenario() {
  return fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios" / "Sample1939";
}

// What the sea and the air hold: sea zones, ports, port cities, fleets, ships, air units.
struct sForces {
  int zones = 0, ports = 0, portCities = 0, fleets = 0, ships = 0, air = 0, raiders = 0, convoys = 0;
  bool operator==(const sForces&) const = default;
};

sForces forcesOf(const vh::cGra& game) {
  sForces f;
  for (const auto& n : game.seaGraph.nodes) (n->kind == vh::SNK_SEA_ZONE ? f.zones : f.ports) += 1;
  for (const vh::cCity* c : vh::pointers(game.cities)) f.portCities += c->isPort() ? 1 : 0;
  for (const vh::cFleet* fl : vh::pointers(game.fleets)) {
    ++f.fleets;
    f.raiders += fl->formation == vh::FF_RAIDERS ? 1 : 0;
  }
  f.ships = static_cast<int>(game.ships.size());
  f.air = static_cast<int>(game.airUnits.size());
  f.convoys = game.convoys ? game.convoys->convoyCount() : 0;
  return f;
}

TEST(GeneratedScenario, WrittenFolderLoadsWithItsSizesSeaAndForces) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  const fs::path folder = dir.path() / "data" / "scenarios" / "Gen40";
  sForces made;
  int armyLevel = 0;
  float upkeep = 0;
  {
    std::wstring error;
    auto game = vh::makeGeneratedGame({40, 36, 6, 120, 7}, sampleScenario(), &error);
    ASSERT_NE(game, nullptr) << vh::toUtf8(error);
    made = forcesOf(*game);
    armyLevel = game->consts.getInt(vh::kSlot_UpkeepCost_MaximumSupportedSizeOfArmy);
    upkeep = game->consts.getReal(vh::kSlot_UpkeepCost_UpkeepPerOneStrengthPoint);
    vh::sLoadResult w = vh::writeGeneratedScenario(*game, folder, sampleScenario());
    ASSERT_TRUE(w.ok()) << vh::toUtf8(w.message);
    game.reset();
    vh::setGame(nullptr);
  }
  // A sea of zones, a port node for every port city, fleets with ships, raiders among them,
  // air units for every country and a convoy to each country's holding across the sea.
  EXPECT_GE(made.zones, 2);
  EXPECT_GE(made.ports, 6);
  EXPECT_EQ(made.ports, made.portCities);
  EXPECT_GE(made.fleets, 6);
  EXPECT_GT(made.ships, made.fleets);
  EXPECT_GE(made.raiders, 1);
  EXPECT_GE(made.air, 6);
  EXPECT_GE(made.convoys, 4);
  for (const char* file : {"Info.ini", "consts.ini", "map.wim", "countries.csv", "land_units.csv",
                           "air_units.csv", "naval_units.csv", "cities.csv", "sea_nodes.csv", "sea_edges.csv",
                           "fleets.csv", "convoys.csv", "commanders.csv", "flags.txt"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;
  // The load checks the sea against the map: every port city has its node and reaches a zone,
  // every water hex names a zone.
  vh::sLoadRequest request{vh::pathToWide(folder) + L"\\%s", vh::LM_NEW_SCENARIO};
  std::unique_ptr<vh::cGra> game;
  vh::sLoadResult r = vh::loadGameHeadless(request, game);
  ASSERT_TRUE(r.ok()) << vh::toUtf8(r.message);
  EXPECT_EQ(game->scenarioName, L"Gen40");
  EXPECT_EQ(game->countryCount(), 6);
  EXPECT_EQ(game->map->getWidth(), 40);
  EXPECT_EQ(game->map->getHeight(), 36);
  EXPECT_EQ(game->landUnits.size(), 120u);
  EXPECT_EQ(forcesOf(*game), made);
  // The armies, three times a sample power's, keep to the lowest army-size level at a third of
  // the upkeep, a level beyond it adding half the sample's step, and the written constants say so.
  vh::sGameConsts sample;
  ASSERT_TRUE(sample.load(sampleScenario()).ok());
  EXPECT_EQ(armyLevel, 3 * sample.getInt(vh::kSlot_UpkeepCost_MaximumSupportedSizeOfArmy));
  EXPECT_EQ(game->consts.getInt(vh::kSlot_UpkeepCost_MaximumSupportedSizeOfArmy), armyLevel);
  EXPECT_EQ(game->consts.getReal(vh::kSlot_UpkeepCost_UpkeepPerOneStrengthPoint), upkeep);
  EXPECT_EQ(game->consts.getReal(vh::kSlot_UpkeepCost_UpkeepCostModifierForArmy),
            sample.getReal(vh::kSlot_UpkeepCost_UpkeepCostModifierForArmy) / 2);
  game.reset();
  vh::setGame(nullptr);
  fs::current_path(old);
}

TEST(GeneratedScenario, SameSeedSameGameOtherSeedOtherScatter) {
  auto unitsOf = [](unsigned seed) {
    std::wstring error;
    auto game = vh::makeGeneratedGame({20, 20, 4, 40, seed}, sampleScenario(), &error);
    std::vector<std::pair<int, int>> at;
    if (game) {
      for (const auto& u : game->landUnits) at.emplace_back(u->col, u->row);
      for (const auto& u : game->airUnits) at.emplace_back(u->col, u->row);
      for (const auto& f : game->fleets) at.emplace_back(f->seaNodeId, static_cast<int>(f->ships.size()));
    }
    vh::setGame(nullptr);
    return at;
  };
  EXPECT_EQ(unitsOf(3), unitsOf(3));
  EXPECT_NE(unitsOf(3), unitsOf(4));
}

// The benchmarks' game earns, pays and buys as a sample's powers do: no country collects more
// than a sample power's few dozen points an impulse, none runs into debt, and twenty impulses
// leave every treasury within a sample power's reach.
TEST(GeneratedScenario, TheEconomyKeepsToTheSamplesScale) {
  std::wstring error;
  auto game = vh::makeGeneratedGame({}, sampleScenario(), &error);
  ASSERT_NE(game, nullptr) << vh::toUtf8(error);
  // The computer plays every country: no convoy report waits for a human's click, and the sea
  // battles' stage reports, shown to whoever watches, are caught rather than waited for.
  vhtest::TextDialogCatcher catcher;
  for (vh::cCountry* c : vh::pointers(game->countries)) c->humanControlled = false;
  game->computerOnly = true;
  game->endImpulse(false);
  for (int impulse = 1; impulse <= 20 && !game->gameOver; ++impulse) {
    std::vector<double> before;
    for (const vh::cCountry* c : vh::pointers(game->countries)) before.push_back(c->productionPoints);
    game->setGameStateQuiet(vh::GS_BETWEEN_TURNS);
    game->endImpulse(true);
    for (const vh::cCountry* c : vh::pointers(game->countries)) {
      const double change = c->productionPoints - before[static_cast<size_t>(c->id - 1)];
      EXPECT_LT(change, 30.0) << vh::toUtf8(c->name) << " impulse " << impulse;
      EXPECT_GT(change, -10.0) << vh::toUtf8(c->name) << " impulse " << impulse;
      EXPECT_GE(c->productionPoints, 0.0) << vh::toUtf8(c->name) << " impulse " << impulse;
    }
  }
  for (const vh::cCountry* c : vh::pointers(game->countries)) EXPECT_LT(c->productionPoints, 1200.0);
  game.reset();
  vh::setGame(nullptr);
}

// The Allies' minor countries enter the war one after another: on each side of the sea the
// westmost Allied country is at war from the start (the Allies' leader on its side, a minor on the
// other); the others start neutral, leaning to the Allies, at peace with everyone, with alliance
// entries of 30, 15, 0 west to east, and hasten their own entry.
TEST(GeneratedScenario, TheAlliedMinorsEnterTheWarOneAfterAnother) {
  std::wstring error;
  auto game = vh::makeGeneratedGame({}, sampleScenario(), &error);
  ASSERT_NE(game, nullptr) << vh::toUtf8(error);
  // Where a country lies: the mean column and row of the cities it holds.
  struct sPlace {
    double col = 0, row = 0;
    int cities = 0;
  };
  std::map<int, sPlace> places;
  for (const vh::cCity* c : vh::pointers(game->cities)) {
    sPlace& p = places[c->getControllerId()];
    p.col += c->col;
    p.row += c->row;
    ++p.cities;
  }
  const double middle = game->map->getHeight() / 2.0;
  // By side of the sea (north first): the Allied countries at war, the column of the westmost,
  // and the late ones, west to east.
  std::map<bool, int> atWar;
  std::map<bool, double> atWarColumn;
  std::map<bool, std::vector<std::pair<double, const vh::cCountry*>>> late;
  for (const vh::cCountry* c : vh::pointers(game->countries)) {
    const sPlace& p = places[c->id];
    if (p.cities == 0) continue;
    const bool north = p.row / p.cities < middle;
    if (vh::allianceBloc(c->alliance) == 1) {
      ++atWar[north];
      atWarColumn[north] = p.col / p.cities;
      EXPECT_TRUE(c->isAtWarWithAnyone()) << vh::toUtf8(c->name);
    }
    // The Allies' own minors are every third country from 4; the Comintern's enter later (below).
    if (c->alliance == vh::AL_NONE && c->orientation == vh::OR_PRO_ALLIED && (c->id - 1) % 3 == 0)
      late[north].push_back({p.col / p.cities, c});
  }
  ASSERT_FALSE(late.empty());
  for (auto& [north, countries] : late) {
    EXPECT_EQ(atWar[north], 1) << (north ? "north" : "south");
    std::sort(countries.begin(), countries.end());
    EXPECT_LT(atWarColumn[north], countries.front().first) << (north ? "north" : "south");
    int expected = 30;
    for (const auto& [col, c] : countries) {
      EXPECT_EQ(c->allianceEntry, std::max(0, expected)) << vh::toUtf8(c->name);
      expected -= 15;
      EXPECT_EQ(c->zoneOfInfluence, vh::ZI_ALLIED) << vh::toUtf8(c->name);
      EXPECT_EQ(c->aiData.AllianceEntryPolicy, vh::AEP_HASTEN_OWN_ENTRY) << vh::toUtf8(c->name);
      EXPECT_FALSE(c->isAtWarWithAnyone()) << vh::toUtf8(c->name);
    }
  }
  game.reset();
  vh::setGame(nullptr);
}

// The Comintern's minor countries (every third from 6, before the last fifth, who stay neutral)
// start neutral and at peace, with fewer diplomatic points than a haste costs, and hasten their
// entry: the first three lean to the Allies, the others to the Axis, and each joins some turns
// after the one before, the first after the Allies' minors, the last a fifth of the game's 100
// turns before its end, so that none still keeps the blocs apart when it ends: a haste costs
// the political strength times the leaning's modifier and gains the dice's mean (7.5 with the
// samples' 3d3+3, each die 1 or 2), paid from the points gained each impulse.
TEST(GeneratedScenario, TheCominternsMinorsEnterTheWarLaterOneAfterAnother) {
  std::wstring error;
  auto game = vh::makeGeneratedGame({}, sampleScenario(), &error);
  ASSERT_NE(game, nullptr) << vh::toUtf8(error);
  const int n = static_cast<int>(game->countries.size());
  double before = 20.0;  // the Allies' last minor joins within twenty turns
  int allies = 0, axis = 0;
  for (int id = 6; id <= n - n / 5; id += 3) {
    const vh::cCountry* c = game->country(id);
    SCOPED_TRACE(vh::toUtf8(c->name));
    EXPECT_EQ(c->alliance, vh::AL_NONE);
    EXPECT_FALSE(c->isAtWarWithAnyone());
    EXPECT_EQ(c->aiData.AllianceEntryPolicy, vh::AEP_HASTEN_OWN_ENTRY);
    const bool toAllies = allies < 3;
    EXPECT_EQ(c->orientation, toAllies ? vh::OR_PRO_ALLIED : vh::OR_PRO_AXIS);
    EXPECT_EQ(c->zoneOfInfluence, toAllies ? vh::ZI_ALLIED : vh::ZI_AXIS);
    ++(toAllies ? allies : axis);
    const double cost = std::max(1, static_cast<int>(c->politicalStrength * (toAllies ? 0.1 : 0.6)));
    EXPECT_GE(c->diplomacyPoints, 0);
    EXPECT_LT(c->diplomacyPoints, cost);
    const double turns =
        (std::ceil((100 - c->allianceEntry) / 7.5) * cost - c->diplomacyPoints) / c->dpGrowthPerMonth;
    EXPECT_GT(turns, before + 5);
    before = turns;
  }
  EXPECT_EQ(allies, 3);
  EXPECT_EQ(axis, 4);
  EXPECT_LE(before, 80.0);  // the last opens a front with twenty turns left
  game.reset();
  vh::setGame(nullptr);
}

// A minor country of the two warring blocs lies within a few hexes of its enemies' land, an
// enemy's holding across the sea sometimes beside its capital: its air units start beside its
// city farthest from the land of the bloc it fights (the Axis' for an Allied minor, those at war
// and those entering later, the Allies' for an Axis minor), where they have room to withdraw. The
// blocs' leaders keep theirs at their capitals.
TEST(GeneratedScenario, TheWarringMinorsAirUnitsStartFarthestFromTheirEnemies) {
  std::wstring error;
  auto game = vh::makeGeneratedGame({}, sampleScenario(), &error);
  ASSERT_NE(game, nullptr) << vh::toUtf8(error);
  const vh::cMap& map = *game->map;
  // The bloc a country fights for, the Allies' late minors counted with the Allies (the Comintern's
  // join much later); 0 for none.
  auto blocOf = [](const vh::cCountry* c) {
    if (c->alliance == vh::AL_NONE && c->orientation == vh::OR_PRO_ALLIED && (c->id - 1) % 3 == 0) return 1;
    const int b = vh::allianceBloc(c->alliance);
    return b == 1 || b == 2 ? b : 0;
  };
  std::map<int, std::vector<std::pair<int, int>>> land;  // by bloc
  for (int c = 0; c < map.getWidth(); ++c)
    for (int r = 0; r < map.getHeight(); ++r) {
      const vh::sHex* h = map.getHex(c, r);
      const vh::cCountry* owner = h->isLand() ? game->country(h->controllerId) : nullptr;
      if (owner && blocOf(owner) != 0) land[blocOf(owner)].emplace_back(c, r);
    }
  ASSERT_FALSE(land[1].empty());
  ASSERT_FALSE(land[2].empty());
  auto fromTheEnemy = [&](int bloc, int col, int row) {
    int nearest = map.getWidth() + map.getHeight();
    for (const auto& [c, r] : land[3 - bloc]) nearest = std::min(nearest, vh::hexDistance(c, r, col, row));
    return nearest;
  };
  std::map<int, int> checked;  // the minors' air units checked, by bloc
  for (const vh::cCountry* c : vh::pointers(game->countries)) {
    const int bloc = blocOf(c);
    if (bloc == 0) continue;
    const vh::cCity* capital = nullptr;
    int farthest = -1;
    for (const vh::cCity* city : vh::pointers(game->cities)) {
      if (city->getControllerId() != c->id) continue;
      farthest = std::max(farthest, fromTheEnemy(bloc, city->col, city->row));
      if (city->type == vh::CT_SUPPLY || city->type == vh::CT_SUPPLY_PORT) capital = city;
    }
    const bool leader = c->id <= 3;
    ASSERT_NE(capital, nullptr) << vh::toUtf8(c->name);
    for (const vh::cJednostkaLotnicza* u : vh::pointers(game->airUnits)) {
      if (u->ownerId != c->id) continue;
      if (leader) {
        EXPECT_LE(vh::hexDistance(u->col, u->row, capital->col, capital->row), 2) << vh::toUtf8(u->name);
      } else {
        EXPECT_GE(fromTheEnemy(bloc, u->col, u->row), farthest - 2) << vh::toUtf8(u->name);
        ++checked[bloc];
      }
    }
  }
  // Minor countries of both blocs have air units: a game without them would check nothing here.
  EXPECT_GT(checked[1], 1);
  EXPECT_GT(checked[2], 0);
  game.reset();
  vh::setGame(nullptr);
}

// The land bridges carry a war across the sea: each is five hexes wide at its strait, so that a
// unit on it is attacked from more than one hex, and the cities' diagram joins the cities at its
// two ends by land, so that the computer's fronts reach across it. No land link of the diagram
// leads through a third country's land: while that country is at peace the front is out of reach.
TEST(GeneratedScenario, TheLandBridgesAreWideAndTheDiagramsLandLinksCanBeWalked) {
  std::wstring error;
  auto game = vh::makeGeneratedGame({}, sampleScenario(), &error);
  ASSERT_NE(game, nullptr) << vh::toUtf8(error);
  const vh::cMap& map = *game->map;
  std::vector<std::pair<int, int>> straits;
  for (const auto& node : game->seaGraph.nodes)
    for (const vh::sSeaLink& l : node->links)
      if (l.straitColumn != -1 && node->id < l.neighbourId) straits.emplace_back(l.straitColumn, l.straitRow);
  ASSERT_EQ(straits.size(), 2u);
  int top = straits[0].second, end = top;
  while (map.getHex(0, top - 1)->isWater()) --top;
  while (map.getHex(0, end)->isWater()) ++end;
  const auto& nodes = game->citiesDiagram.nodes;
  for (const auto& [col, row] : straits) {
    SCOPED_TRACE(col);
    for (int r = top; r < end; ++r) {
      for (int c = col - 2; c <= col + 2; ++c) EXPECT_TRUE(map.getHex(c, r)->isLand()) << c << "," << r;
      EXPECT_TRUE(map.getHex(col - 3, r)->isWater() && map.getHex(col + 3, r)->isWater()) << r;
    }
    // A land link from a city north of the sea to one south of it, both within a stripe of the
    // bridge.
    int across = 0;
    for (const vh::sCityNode& n : nodes)
      for (const vh::sCityLink& l : n.links) {
        const vh::cCity* to = nodes[static_cast<size_t>(l.target)].city;
        across += l.kind == vh::CL_LAND && n.city->row < top && to->row >= end &&
                  std::abs(n.city->col - col) <= 8 && std::abs(to->col - col) <= 8;
      }
    EXPECT_GE(across, 1);
  }
  // Every land link between two cities on one side of the sea is walked over the land of their
  // two countries.
  auto walked = [&](const vh::cCity& a, const vh::cCity& b) {
    const int owners[2] = {a.getControllerId(), b.getControllerId()};
    std::set<std::pair<int, int>> seen{{a.col, a.row}};
    std::vector<std::pair<int, int>> todo{{a.col, a.row}};
    while (!todo.empty()) {
      const auto [c, r] = todo.back();
      todo.pop_back();
      if (c == b.col && r == b.row) return true;
      for (int d = 0; d < 6; ++d) {
        const vh::sHex* h = game->map->getNeighbour(c, r, d);
        if (h && h->isLand() && (h->controllerId == owners[0] || h->controllerId == owners[1]) &&
            seen.insert({h->column, h->row}).second)
          todo.emplace_back(h->column, h->row);
      }
    }
    return false;
  };
  int links = 0;
  for (const vh::sCityNode& n : nodes)
    for (const vh::sCityLink& l : n.links) {
      const vh::cCity& to = *nodes[static_cast<size_t>(l.target)].city;
      if (l.kind != vh::CL_LAND || (n.city->row < top) != (to.row < top)) continue;
      ++links;
      EXPECT_TRUE(walked(*n.city, to)) << vh::toUtf8(n.city->name) << " - " << vh::toUtf8(to.name);
    }
  EXPECT_GT(links, 300);
  game.reset();
  vh::setGame(nullptr);
}

// vhtool make-scenario run from a folder with no game in it (and no VH_GAME_DIR) takes the
// constants of the game folder beside the program; a program with no game folder beside it says
// where it looked and how to name the constants' folder.
TEST(GeneratedScenario, MadeFromAnyFolderWithTheGameFoldersConstants) {
  vhtest::TempDir dir;
  const std::string made = "cd " + vhtest::quoted(dir.path()) + " && env -u VH_GAME_DIR ";
  const std::string args =
      " make-scenario " + vhtest::quoted(dir / "Gen24") + " --size 24x24 --countries 5 --units 60";
  vhtest::CommandRun r = vhtest::runCommand(made + vhtest::kVhtool + args + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir / "Gen24" / "consts.ini"));
  EXPECT_TRUE(fs::exists(dir / "Gen24" / "map.wim"));
  // The same program elsewhere, with no game folder beside it.
  fs::create_directories(dir / "bin");
  std::error_code ec;
  fs::create_hard_link(vhtest::kVhtool, dir / "bin" / "vhtool", ec);
  if (ec) fs::copy_file(vhtest::kVhtool, dir / "bin" / "vhtool", ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string alone = vhtest::quoted(dir / "bin" / "vhtool");
  r = vhtest::runCommand(made + alone + " make-scenario " + vhtest::quoted(dir / "Other") + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find((dir / "data" / "scenarios" / "Sample1939").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((dir / "bin" / "game" / "data" / "scenarios" / "Sample1939").string()),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("--consts DIR"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "Other"));
  // A map the game could not read is refused before anything is written.
  r = vhtest::runCommand(made + vhtest::kVhtool + " make-scenario " + vhtest::quoted(dir / "Wide") +
                         " --size 101x20 2>&1");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_FALSE(fs::exists(dir / "Wide"));
  r = vhtest::runCommand(made + alone + " make-scenario " + vhtest::quoted(dir / "Other") + " --size 24x24 " +
                         "--countries 5 --units 60 --consts " + vhtest::quoted(sampleScenario()) + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
