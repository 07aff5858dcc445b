// A game holding the most land units, air units, ships and commanders the table of limits allows:
// every way play makes one makes nothing more and costs nothing, the panel tells why a split is
// not offered, what only moves a unit still works, and the unit files written of the game read
// back whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/game_limits.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "ship_fixture.h"
#include "units/commander.h"
#include "units/purchases.h"
#include "units/unit.h"
#include "units/unit_creation.h"
#include "units/unit_files.h"
#include "world/fleet.h"
#include "world/sea_graph.h"

using namespace vh;

namespace {

// Country 1 holds the map; a sea zone lies along column 7 beside the coast of column 6, and a
// port opens on it. The reserves are filled to the bounds with plain units of country 1.
class FullWorld : public vhtest::ShipWorld {
 public:
  // Gives country 1 the means for everything the test tries: each transport type costs 1 of its
  // 100 sea transport points, and 1000 production points cover the purchases. A refusal then comes
  // from the bound and not from want of points.
  FullWorld() {
    for (int t = 0; t < 7; ++t) setInt(kSlot_SeaTransportCost_UnitType0 + t, 1);
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType44, 2);
    zone = zoneChain(1);
    for (int r = 0; r < 12; ++r) {
      hex(7, r).terrain = HT_WATER;
      hex(7, r).seaZoneId = static_cast<uint16_t>(zone);
      hex(6, r).coastal = 1;
    }
    country(1).productionPoints = 1000.0f;
    country(1).seaTransportPoints = 100;
  }

  // Tops up what is already there, so the units a test needs on the map must be placed first;
  // afterwards there is no room for them.
  void fillToTheBounds() {
    cModel& m = model();
    auto reserve = [&m](std::unique_ptr<cJednostka> u, int type) {
      u->setType(type);
      u->ownerId = 1;
      u->level = 1;
      u->strengthValue = 10;
      u->inReserve = true;
      u->col = u->row = -1;
      u->name = L"Filler";
      m.reservePool.push_back(std::move(u));
    };
    // The count is taken once, before the first filler. With two divisions already on the map n
    // starts at 2, and kMostLandUnits - 2 fillers bring the total exactly to the bound.
    for (size_t n = counts().land; n < static_cast<size_t>(limits::kMostLandUnits); ++n)
      reserve(std::make_unique<cJednostkaLadowa>(), UT_INFANTRY_DIVISION);
    for (size_t n = counts().air; n < static_cast<size_t>(limits::kMostAirUnits); ++n)
      reserve(std::make_unique<cJednostkaLotnicza>(), UT_FIGHTER);
    // The model is asked again before each ship; the loop ends because ships in the naval reserve
    // count towards the bound too.
    while (m.roomFor(eMadeKind::Ship)) {
      auto s = std::make_unique<cJednostkaMorska>();
      s->setType(UT_CRUISER);
      s->id = ++m.nextShipId;
      s->ownerId = 1;
      s->hp = s->maxHp = 5;
      s->inReserve = true;
      s->name = L"Filler";
      m.navalReserve.push_back(std::move(s));
    }
    while (m.roomFor(eMadeKind::Commander)) commander(static_cast<int>(m.commanders.size()) + 1, 1, 0, 1);
  }

  // What an attempt could change. Fleets have no bound here but would betray one left behind by a
  // refused transport, and the production points betray a charge for something never made.
  struct Counts {
    size_t land, air, ships, fleets, commanders;
    double pp;
    bool operator==(const Counts&) const = default;
  };
  // The reserve pool mixes land and air units, so the land units in it are counted by category and
  // the rest taken as air: a pool of 5 with 3 land units adds 3 to land and 2 to air. Units at sea
  // count as land units wherever they are carried.
  Counts counts() {
    cModel& m = model();
    size_t landReserve = 0;
    for (const cJednostka* u : pointers(m.reservePool)) landReserve += u->category == UC_LAND ? 1 : 0;
    return {m.landUnits.size() + m.seaTransportedUnits.size() + m.amphibiousUnits.size() + landReserve,
            m.airUnits.size() + m.reservePool.size() - landReserve,
            m.ships.size() + m.navalReserve.size(),
            m.fleets.size(),
            m.commanders.size(),
            country(1).productionPoints};
  }

  int zone = 0;
};

sNewUnit infantry() {
  sNewUnit u;
  u.ownerId = 1;
  u.type = UT_INFANTRY_DIVISION;
  u.name = L"New";
  return u;
}

}  // namespace

// The order matters: units and templates are made while there is room, then the game is filled,
// then the counts are taken that each later attempt must leave untouched.
TEST(MadeAtTheBound, NothingIsMadeAndTheFilesReadBackWhole) {
  FullWorld w;
  cJednostkaLadowa* splitting = w.land(1, 2, 2);
  splitting->level = 1;
  splitting->strengthValue = 100;
  // Strength, share and name are all prepared, so that the bound alone stands in the way of the
  // split.
  splitting->splitStrength = 40;
  splitting->splitName = L"Half";
  cJednostkaLotnicza* wing = w.air(1, 4, 4);
  wing->strengthValue = 10;
  wing->splitStrength = 4;
  cJednostkaLadowa* sailing = w.land(1, 6, 3);
  sailing->level = 1;
  sailing->strengthValue = 100;
  // The templates belong to the test and stand in none of the model's lists, so they take up no
  // room under the bounds.
  const std::unique_ptr<cJednostka> landTemplate = makeUnitTemplate(w.country(1), UT_INFANTRY_DIVISION, 1);
  const std::unique_ptr<cJednostka> airTemplate = makeUnitTemplate(w.country(1), UT_FIGHTER, 1);
  const std::unique_ptr<cJednostkaMorska> shipTemplate = makeShipTemplate(w.country(1), UT_CRUISER, NK_NONE);
  w.fillToTheBounds();
  const FullWorld::Counts full = w.counts();

  const struct {
    const char* what;
    std::function<bool()> makes;  // true when something was made
  } ways[] = {
      {"buying a land unit", [&] { return buyReserveUnit(w.country(1), *landTemplate, 1.0f); }},
      {"buying an air unit", [&] { return buyReserveUnit(w.country(1), *airTemplate, 1.0f); }},
      {"buying a ship", [&] { return buyReserveShip(w.country(1), *shipTemplate, 1.0f); }},
      {"splitting a land unit",
       [&] {
         // The call's own result is not used; a split shows by a unit on the target hex or by
         // strength taken from the source. The second check also catches a split that costs the
         // parent its share and places nothing.
         splitting->split(&w.hex(3, 2));
         return w.hex(3, 2).unit != nullptr || splitting->strengthValue != 100;
       }},
      {"splitting an air unit",
       [&] {
         wing->split(&w.hex(5, 4));
         return w.hex(5, 4).unit != nullptr || wing->strengthValue != 10;
       }},
      {"embarking on a new transport", [&] { return sailing->embark(UT_CARGO, w.zone, 0) != nullptr; }},
      {"an event's land unit on the map", [&] { return addLandUnitToMap(infantry(), 8, 8) != nullptr; }},
      {"an event's land unit in the reserve", [&] { return addLandUnitToReserve(infantry()) != nullptr; }},
      {"an event's air unit",
       [&] {
         sNewUnit a = infantry();
         a.type = UT_FIGHTER;
         return addAirUnit(a, 8, 9) != nullptr;
       }},
      {"an event's ship", [&] { return addReserveShip(1, UT_CRUISER, NK_NONE, -1, L"New") != nullptr; }},
      {"an event's land unit aboard a new transport",
       [&] { return addLandUnitOnNewTransport(infantry(), w.zone, UT_CARGO, nullptr, nullptr) != nullptr; }},
      {"an event's harbour", [&] { return addMulberry(1, 6, 8, L"Harbour") != nullptr; }},
      {"a harbour of the hex panel", [&] { return installMulberry(1, 6, 9, L"Harbour") != nullptr; }},
      {"an event's commander", [&] { return w.model().takeIn(std::make_unique<cCommander>()) != nullptr; }},
  };
  // The game is not rebuilt between attempts and all are held against the same counts, so one that
  // makes something also fails those after it. The first name reported is the one to look at.
  for (const auto& way : ways) {
    EXPECT_FALSE(way.makes()) << way.what;
    EXPECT_TRUE(w.counts() == full) << way.what;
  }

  // The panel does not offer the split, and says why.
  std::wstring hint;
  EXPECT_FALSE(splitting->getSplitHint(&hint));
  EXPECT_EQ(hint, stringBase().getText("unitpanel_split_icon_hint_game_holds_most_land_units"));

  // Deploying from the reserve makes nothing: it is still played at the bound.
  w.city(9, 9, 1);
  // The land fillers went into the pool before the air ones, so the front is an infantry division.
  // Deploying moves it from the pool to the map, and the land count, which adds up both, stays the
  // same.
  cJednostka* waiting = w.model().reservePool.front().get();
  EXPECT_TRUE(waiting->deployNear(9, 9));
  EXPECT_EQ(w.hex(9, 9).unit, waiting);
  EXPECT_TRUE(w.counts() == full);

  // Saved and read back: each file at its bound is read whole.
  const cModel& m = w.model();
  // Each reader fills a fresh list, whose size is held against the limit itself. The land text
  // must therefore carry the units on the map as well as those in the reserve, or the total would
  // fall short.
  LandUnitList land;
  ASSERT_TRUE(readLandUnitsText(landUnitsText(m), L"land_units.csv", land));
  EXPECT_EQ(land.size(), static_cast<size_t>(limits::kMostLandUnits));
  AirUnitList air;
  ASSERT_TRUE(readAirUnitsText(airUnitsText(m), L"air_units.csv", air));
  EXPECT_EQ(air.size(), static_cast<size_t>(limits::kMostAirUnits));
  ShipList ships;
  ASSERT_TRUE(readNavalUnitsText(navalUnitsText(m), L"naval_units.csv", ships));
  EXPECT_EQ(ships.size(), static_cast<size_t>(limits::kMostShips));
  CommanderList commanders;
  ASSERT_TRUE(readCommandersText(commandersText(m.commanders), L"commanders.csv", commanders));
  EXPECT_EQ(commanders.size(), static_cast<size_t>(limits::kMostCommanders));
}
