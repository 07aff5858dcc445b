// The sample scenario's units, fleets, commanders and unit names: read on the scenario's own map,
// countries and sea graph, checked for where they stand, and written back byte for byte.
#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "test_paths.h"
#include "test_util.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_files.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/sea_graph.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;
using namespace vh;

// Built during static initialisation, before any fixture exists, so gameDir() has to work without
// one.
const fs::path kSample = vhtest::gameDir() + "/data/scenarios/Sample1939";

// Each test gets its own freshly loaded game, so a test may change it without touching the next.
// The fixture owns the game; the rest of the program reaches it through the pointer given to
// setGame().
class SampleUnitFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    game_ = std::make_unique<cGra>();
    // Has to come before the loading: functions such as loadWorldFiles() receive no game argument
    // and work on the current one.
    setGame(game_.get());
    // The loaders put the name of each file in place of %s.
    std::wstring format = pathToWide(kSample) + L"\\%s";
    ASSERT_TRUE(game_->consts.load(kSample));
    ASSERT_TRUE(tryLoadCountries(format, L"Sample1939", game_->countries));
    auto map = std::make_unique<cMap>();
    sMapLimits limits;
    // The limit comes from the countries just loaded, which is why they are read before the map.
    limits.countryCount = game_->countryCount();
    ASSERT_TRUE(map->load(kSample / "map.wim", limits));
    game_->map = std::move(map);
    std::wstring error;
    ASSERT_TRUE(loadWorldFiles(kSample, kSample, &error)) << toUtf8(error);
    // In the loader's order.
    Warnings warnings;
    // Commanders go first because a land unit's row names its commander by ID and is linked to him
    // while it is read.
    check(loadCommanders(format, game_->commanders, &warnings));
    check(loadLandUnits(format, game_->landUnits, &warnings));
    check(placeLoadedLandUnits(*game_, game_->landUnits));
    check(loadAirUnits(format, game_->airUnits, &warnings));
    check(placeLoadedAirUnits(*game_, game_->airUnits));
    check(loadFleets(format, *game_, &warnings));
    check(loadNavalUnits(format, game_->ships, &warnings));
    // Needs both lists: a land unit holds only the ID of its ship until the naval units are there
    // to be searched.
    check(linkCarriedUnits(*game_));
    // The text of the file is kept as read in unitNamesData, and writeUnitNames() later writes
    // from it.
    check(loadUnitNames(format, *game_, game_->unitNamesData, &warnings));
    // Comes after fleets and ships, since a ship on the map whose fleet ID matches no fleet fails
    // the load.
    check(checkFleetMembership(*game_));
    // The sample has to load without a single warning; each one is reported as a failure of its
    // own.
    for (const std::wstring& w : warnings) ADD_FAILURE() << toUtf8(w);
  }
  void TearDown() override {
    // Cleared before the game is destroyed, so the global pointer never refers to a dead object.
    setGame(nullptr);
    game_.reset();
  }
  // Returns void because ASSERT_TRUE needs it. A failure here is fatal, so the test body is not
  // run after SetUp().
  static void check(const sLoadResult& r) { ASSERT_TRUE(r) << toUtf8(r.message); }

  vhtest::TempDir dir_;
  std::unique_ptr<cGra> game_;
};

TEST_F(SampleUnitFiles, WrittenBackByteForByte) {
  vhtest::TempDir out;
  const std::wstring folder = pathToWide(out.path());
  ASSERT_TRUE(writeLandUnits(folder, *game_));
  ASSERT_TRUE(writeAirUnits(folder, *game_));
  ASSERT_TRUE(writeNavalUnits(folder, *game_));
  ASSERT_TRUE(writeFleets(folder, *game_));
  ASSERT_TRUE(writeCommanders(folder, game_->commanders));
  ASSERT_TRUE(writeUnitNames(folder, game_->unitNamesData));
  // Saves add trailing columns the scenario's files leave out: their header names and each row's
  // values (a row's own ';' kept) are taken off before the comparison.
  struct Added {
    const char* name;
    std::string header;
    // How many values to take off the end of each row; 0 means the written file must match the
    // sample as it stands.
    size_t values;
  } files[] = {{"land_units.csv", "Spotted level;Effectiveness;Commander in range;", 3},
               {"air_units.csv", "", 0},
               {"naval_units.csv", ";Spotted level", 1},
               {"fleets.csv", ";Patrol mode (AI);Patrol sea zone (AI)", 2},
               {"commanders.csv", "", 0},
               {"unit_names.csv", "", 0}};
  for (const Added& f : files) {
    std::string written = vhtest::readFile(out.path() / f.name), kept;
    if (f.values == 0) {
      EXPECT_EQ(written, vhtest::readFile(kSample / f.name)) << f.name;
      continue;
    }
    std::istringstream lines(written);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
      // The newline goes in front of every line but the first, so no newline is added after the
      // last one.
      if (!first) kept += "\n";
      first = false;
      // getline() leaves the '\r' of a Windows line end in place. It is set aside so that the end
      // of the line can be compared and cut, then put back.
      const bool cr = !line.empty() && line.back() == '\r';
      if (cr) line.pop_back();
      // Only the header line ends with the added names. Other lines starting with '#' stay whole,
      // and rows lose their last values one at a time. The search starts before the final ';', so
      // with three values "0.25;0;;;" becomes "0.25;0;;", then "0.25;0;", then "0.25;".
      if (!f.header.empty() && line.size() > f.header.size() &&
          line.compare(line.size() - f.header.size(), f.header.size(), f.header) == 0)
        line.erase(line.size() - f.header.size());
      else if (!line.empty() && line[0] != '#')
        for (size_t k = 0; k < f.values; ++k) line.erase(line.rfind(';', line.size() - 2) + 1);
      kept += line + (cr ? "\r" : "");
    }
    EXPECT_EQ(kept, vhtest::readFile(kSample / f.name)) << f.name;
  }
}

TEST_F(SampleUnitFiles, EveryCountryHasUnitsOfEveryCategoryWhereTheyMayStand) {
  std::set<int> landOwners, airOwners, shipOwners, types;
  int aboard = 0, reserve = 0;
  for (cJednostkaLadowa* u : pointers(game_->landUnits)) {
    types.insert(u->type);
    // Being aboard is tested first, as a carried unit has no hex of its own to check.
    if (u->transporter) {
      ++aboard;
      EXPECT_TRUE(u->transporter->type == UT_CARGO || u->transporter->type == UT_AMPHIBIOUS)
          << toUtf8(u->name);
      EXPECT_EQ(u->transporter->ownerId, u->ownerId);
    } else if (u->inReserve) {
      ++reserve;
    } else {
      // Position is checked from both sides: the hex must be land of the unit's own country and
      // must point back to this very unit.
      const sHex* h = game_->map->getHex(u->col, u->row);
      EXPECT_TRUE(h->isLand()) << toUtf8(u->name);
      EXPECT_EQ(h->ownerId, u->ownerId) << toUtf8(u->name);
      EXPECT_EQ(h->unit, u);
    }
    landOwners.insert(u->ownerId);
  }
  for (cJednostkaLotnicza* u : pointers(game_->airUnits)) {
    types.insert(u->type);
    airOwners.insert(u->ownerId);
    if (u->inReserve) {
      ++reserve;
      continue;
    }
    const sHex* h = game_->map->getHex(u->col, u->row);
    EXPECT_TRUE(h->isLand()) << toUtf8(u->name);
    EXPECT_EQ(h->ownerId, u->ownerId) << toUtf8(u->name);
  }
  int shipsInReserve = 0;
  std::set<int> kinds;
  for (cJednostkaMorska* s : pointers(game_->ships)) {
    types.insert(s->type);
    shipOwners.insert(s->ownerId);
    kinds.insert(s->navalKind);
    // A reserve ship belongs to no fleet, so it leaves the loop before the fleet is required.
    if (s->inReserve) {
      ++shipsInReserve;
      continue;
    }
    ASSERT_NE(s->fleet, nullptr) << toUtf8(s->name);
    EXPECT_EQ(s->fleet->ownerId, s->ownerId) << toUtf8(s->name);
  }
  for (cFleet* f : pointers(game_->fleets)) {
    const sWezelGrafuMorz* n = game_->seaGraph.getNode(f->seaNodeId);
    ASSERT_NE(n, nullptr);
    // Ownership is compared at ports only, through the port's main hex; a fleet on another kind of
    // node just needs the node to exist.
    if (n->kind == SNK_PORT) {
      const sHex* port = game_->map->getHex(n->mainColumn, n->mainRow);
      EXPECT_EQ(port->ownerId, f->ownerId) << toUtf8(f->name);
    }
  }
  for (cCountry* c : pointers(game_->countries)) {
    if (c->politicalStrength < 0) continue;  // the pseudo-country closing each impulse
    EXPECT_TRUE(landOwners.count(c->id)) << toUtf8(c->name);
    EXPECT_TRUE(airOwners.count(c->id)) << toUtf8(c->name);
    EXPECT_TRUE(shipOwners.count(c->id)) << toUtf8(c->name);
  }
  // Land, air and naval types were gathered in one set, including units in reserve or aboard, so a
  // type may be present in any of these states.
  for (int t : {0, 1, 2, 3, 4, 5, 6, 20, 21, 22, 40, 41, 42, 43, 44, 45, 60})
    EXPECT_TRUE(types.count(t)) << t;
  EXPECT_GT(aboard, 1);
  EXPECT_GT(reserve, 1);
  EXPECT_GT(shipsInReserve, 0);
  EXPECT_GT(kinds.size(), 5u);
  int assigned = 0, free = 0;
  // The conditional yields the variable itself, so the increment lands on one of the two counters.
  for (cCommander* c : pointers(game_->commanders)) (c->unit ? assigned : free)++;
  EXPECT_GT(assigned, 3);
  EXPECT_GT(free, 3);
  // The commander of the division aboard a transport came with it.
  bool commandedAboard = false;
  for (cJednostkaLadowa* u : pointers(game_->landUnits)) commandedAboard |= u->transporter && u->commander;
  EXPECT_TRUE(commandedAboard);
  // Checked first because the next line dereferences the pattern.
  ASSERT_NE(game_->country(4)->getUnitNamePattern(UT_ARMOURED_DIVISION), nullptr);
  EXPECT_EQ(*game_->country(4)->getUnitNamePattern(UT_ARMOURED_DIVISION), L"Panzer-Division");
  EXPECT_EQ(*game_->country(1)->getUnitNamePattern(UT_ARMOURED_DIVISION), L"Armoured Division");
}

}  // namespace
