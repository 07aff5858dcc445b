// Removing units: nothing keeps a pointer to a removed unit.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/locks.h"
#include "countries/country.h"
#include "test_util.h"
#include "unit_fixture.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "world/assault_plan.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

// Every country has seen the unit, even those that never could.
void seenByAll(UnitWorld& w, const cUnit* u) {
  // Entries are keyed by the unit's address, so one that outlived its unit would be a dangling
  // key. The owner's own country gets an entry too, so a removal that cleared just the enemies'
  // lists would still be caught.
  for (auto& c : w.model().countries) c->spottedEnemies.insert({u, 3});
}
// The pointer is handed over as a key and the unit itself is not read, which is why the tests can
// ask about a unit after kill() has removed it.
bool seenByAny(UnitWorld& w, const cUnit* u) {
  for (auto& c : w.model().countries)
    if (c->spottedEnemies.count(u)) return true;
  return false;
}

TEST(RemovalTest, LandUnitLeavesNothingBehind) {
  UnitWorld w;
  auto* other = w.land(1, 5, 5);
  auto* u = w.land(2, 2, 3);
  seenByAll(w, u);
  seenByAll(w, other);
  cCommander* c = w.commander(1, 2, UC_LAND, 5);
  c->state = CS_ASSIGNED;
  c->assignUnit(u);
  cTemp& t = w.model().temp;
  t.selectedUnit = u;
  t.moveUndo.unit = u;
  cUnit* attackers[6] = {u, nullptr, nullptr, nullptr, nullptr, nullptr};
  // other is the defender at 5,5 and u fills the first of the six attacker slots. The two kills
  // below take the two ways out: a lost attacker empties its slot and the plan stays, a lost
  // defender ends the plan.
  t.createAssaultPlan(other, 5, 5, attackers);

  u->kill();
  EXPECT_FALSE(seenByAny(w, u));
  EXPECT_TRUE(seenByAny(w, other));
  EXPECT_EQ(c->state, CS_ON_WAY_TO_HQ);
  EXPECT_EQ(c->unit, nullptr);
  EXPECT_EQ(w.hex(2, 3).unit, nullptr);
  // kill() takes the entry out of the list instead of leaving a null in it, unlike killNotOnMap().
  // Once it has run, u is an address to compare and no longer a unit to read.
  ASSERT_EQ(w.model().landUnits.size(), 1u);
  EXPECT_EQ(w.model().landUnits[0].get(), other);
  EXPECT_EQ(t.selectedUnit, nullptr);
  EXPECT_EQ(t.moveUndo.unit, nullptr);
  ASSERT_NE(t.assaultPlan, nullptr);
  EXPECT_EQ(t.assaultPlan->attackers[0], nullptr);
  other->kill();  // the defender: the plan goes
  EXPECT_EQ(t.assaultPlan, nullptr);
  EXPECT_TRUE(w.model().landUnits.empty());
}

TEST(RemovalTest, AirUnitLeavesNothingBehind) {
  UnitWorld w;
  auto* a = w.air(1, 4, 4);
  seenByAll(w, a);
  cCommander* c = w.commander(3, 1, UC_AIR, 5);
  c->assignUnit(a);
  a->kill();
  EXPECT_FALSE(seenByAny(w, a));
  EXPECT_EQ(c->state, CS_ON_WAY_TO_HQ);
  EXPECT_EQ(c->unit, nullptr);
  EXPECT_EQ(w.hex(4, 4).unit, nullptr);
  EXPECT_TRUE(w.model().airUnits.empty());
}

TEST(RemovalTest, UnitsInTheReserveLeaveThePool) {
  UnitWorld w;
  auto* u = w.land(1, 1, 1);
  auto* a = w.air(1, 2, 2);
  // Land and air units share one pool here, so both kill() paths have to clear it besides their
  // own unit list.
  u->moveToReserve();
  a->moveToReserve();
  ASSERT_EQ(w.model().reservePool.size(), 2u);
  u->kill();
  a->kill();
  EXPECT_TRUE(w.model().reservePool.empty());
}

// killNotOnMap() clears the unit's hex but sets its slot in landUnits to null rather than erasing
// it, so the list keeps its size and a loop walking it by index keeps its place. The walker must
// step over nulls and erase them when it is done.
TEST(RemovalTest, KillNotOnMapLeavesTheEntryForTheWalker) {
  UnitWorld w;
  auto* u = w.land(1, 1, 1);
  w.land(1, 2, 2);
  u->killNotOnMap();
  ASSERT_EQ(w.model().landUnits.size(), 2u);
  EXPECT_EQ(w.model().landUnits[0], nullptr);
  EXPECT_EQ(w.hex(1, 1).unit, nullptr);
  std::erase(w.model().landUnits, nullptr);
  EXPECT_EQ(w.model().landUnits.size(), 1u);
}

// Each removal holds the application lock, traced with the line it is taken at and the line it
// is left at.
TEST(RemovalTest, TheLockIsTracedWhereItIsTakenAndWhereItIsLeft) {
  const struct {
    const char* what;
    std::function<void(UnitWorld&)> remove;
    const wchar_t *enter, *leave;
  } cases[] = {
      {"land unit", [](UnitWorld& w) { w.land(1, 2, 2)->kill(); }, L"AC:jednostka_ladowa:1834 ",
       L"RC:jednostka_ladowa:1840 "},
      {"land unit, not on the map", [](UnitWorld& w) { w.land(1, 2, 2)->killNotOnMap(); },
       L"AC:jednostka_ladowa:1785 ", L"RC:jednostka_ladowa:1789 "},
      {"ship",
       [](UnitWorld& w) { w.ship(1, UT_CRUISER, w.fleet(1, 1, w.seaNode(SNK_SEA_ZONE)))->kill(true); },
       L"AC:jednostka_morska:368 ", L"RC:jednostka_morska:456 "},
  };
  // A log directory of its own for each case keeps find() from matching a line of an earlier case.
  // The world is built before createAppLock(), so the lock exists around the removal alone.
  for (const auto& c : cases) {
    vhtest::TempDir dir;
    vhtest::resetLog(dir);
    UnitWorld w;
    createAppLock();
    c.remove(w);
    deleteAppLock();
    const std::wstring log = vhtest::readLogText();
    const size_t enter = log.find(c.enter), leave = log.find(c.leave);
    EXPECT_NE(enter, std::wstring::npos) << c.what << "\n" << toUtf8(log);
    EXPECT_NE(leave, std::wstring::npos) << c.what << "\n" << toUtf8(log);
    EXPECT_LT(enter, leave) << c.what;
  }
}

// killCarried is passed straight to kill() and decides whether the cargo dies with its ship; it
// has no bearing on the cases with transport 0, where nothing is aboard.
struct ShipCase {
  const char* what;
  int transport;  // 0 none, else the ship type carrying a land unit
  bool killCarried;
  int shipsInFleet;
};

TEST(RemovalTest, ShipWithAndWithoutCargo) {
  const ShipCase cases[] = {
      {"lone ship", 0, true, 1},
      {"one of two", 0, true, 2},
      {"cargo released", UT_CARGO, false, 2},
      {"cargo sunk", UT_CARGO, true, 2},
      {"amphibious sunk", UT_AMPHIBIOUS, true, 1},
      {"amphibious released", UT_AMPHIBIOUS, false, 1},
  };
  for (const ShipCase& c : cases) {
    UnitWorld w;
    cModel& m = w.model();
    int node = w.seaNode(SNK_SEA_ZONE);
    cFleet* f = w.fleet(1, 7, node);
    cJednostkaMorska* s = w.ship(1, c.transport ? c.transport : UT_CRUISER, f);
    cJednostkaMorska* mate = c.shipsInFleet > 1 ? w.ship(1, UT_BATTLESHIP, f) : nullptr;
    cJednostkaLadowa* cargo = c.transport ? w.aboard(s) : nullptr;
    seenByAll(w, s);
    if (cargo) seenByAll(w, cargo);
    cCommander* k = w.commander(4, 1, UC_NAVAL, 2);
    k->assignUnit(s);
    m.seaGraph.viewingCountryId = 1;
    // The node starts out showing s to the viewing country. After the kill it has to show the mate
    // left in the fleet, or null when s was the last ship there.
    m.seaGraph.nodes[0]->shownOwnShip = s;

    s->kill(c.killCarried);
    EXPECT_FALSE(seenByAny(w, s)) << c.what;
    EXPECT_EQ(k->unit, nullptr) << c.what;
    EXPECT_EQ(k->state, CS_ON_WAY_TO_HQ) << c.what;
    ASSERT_EQ(m.ships.size(), mate ? 1u : 0u) << c.what;
    if (mate) {
      ASSERT_EQ(m.fleets.size(), 1u) << c.what;
      // f may be read in this branch because a ship remains. When the last ship goes, the fleet
      // leaves m.fleets with it and f must not be followed.
      EXPECT_EQ(f->ships, std::vector<cJednostkaMorska*>{mate}) << c.what;
      EXPECT_EQ(m.seaGraph.nodes[0]->shownOwnShip, mate) << c.what;  // shown again: another ship
    } else {
      EXPECT_TRUE(m.fleets.empty()) << c.what;
      EXPECT_EQ(m.seaGraph.nodes[0]->shownOwnShip, nullptr) << c.what;
    }
    // Cargo of an amphibious ship is kept in a list apart from that of other sea transports, so
    // the check has to pick the list by ship type.
    auto& cargoList = c.transport == UT_AMPHIBIOUS ? m.amphibiousUnits : m.seaTransportedUnits;
    if (cargo && c.killCarried) {
      EXPECT_TRUE(cargoList.empty()) << c.what;
      EXPECT_FALSE(seenByAny(w, cargo)) << c.what;
    } else if (cargo) {
      ASSERT_EQ(cargoList.size(), 1u) << c.what;
      // A released unit stays in its list and stays spotted; just its link to the ship is cut,
      // since that pointer would otherwise dangle.
      EXPECT_EQ(cargo->transporter, nullptr) << c.what;
      EXPECT_TRUE(seenByAny(w, cargo)) << c.what;
    }
  }
}

// The link between ship and cargo is cleared from the cargo's side as well: the ship survives with
// carriedUnit null.
TEST(RemovalTest, CarriedUnitKilledAloneLeavesItsShipEmpty) {
  UnitWorld w;
  cFleet* f = w.fleet(1, 1, w.seaNode(SNK_SEA_ZONE));
  cJednostkaMorska* s = w.ship(1, UT_CARGO, f);
  cJednostkaLadowa* cargo = w.aboard(s);
  cargo->kill();
  EXPECT_EQ(s->carriedUnit, nullptr);
  EXPECT_TRUE(w.model().seaTransportedUnits.empty());
  EXPECT_EQ(w.model().ships.size(), 1u);
}

TEST(RemovalDeathTest, UnitAboardANonTransportEndsTheProcess) {
  UnitWorld w;
  cFleet* f = w.fleet(1, 1, w.seaNode(SNK_SEA_ZONE));
  cJednostkaMorska* s = w.ship(1, UT_CARGO, f);
  cJednostkaLadowa* cargo = w.aboard(s);
  // Changing the type under the cargo breaks the rule that a carrying ship is a transport. kill()
  // answers with exit code 1, and EXPECT_EXIT runs it in a child process, so the test run goes on;
  // a crash by signal would not pass.
  s->type = UT_CRUISER;
  EXPECT_EXIT(cargo->kill(), testing::ExitedWithCode(1), "");
}

struct BattleScreen : iModelHost {
  int getGameState() const override { return GS_SEA_BATTLE_SCREEN; }
  void setGameState(int) override {}
  // Static, so that the local Screen can report without a pointer to the host. The count outlives
  // a test and is set to zero before the kills.
  static inline int cleared = 0, col = 0, row = 0;
  static void clear(int c, int r) {
    ++cleared;
    col = c;
    row = r;
  }
};

TEST(RemovalTest, SeaBattleScreenForgetsTheShip) {
  UnitWorld w;
  BattleScreen host;
  w.model().setHost(&host);
  struct Screen : iSeaBattleGrid {
    void clearSeaBattleCell(int col, int row) override { BattleScreen::clear(col, row); }
  } screen;
  // The optional lets the service be withdrawn at a chosen moment, while screen and host both
  // still exist.
  std::optional<tScopedService<iSeaBattleGrid>> scoped;
  scoped.emplace(seaBattleGridSlot(), screen);
  cFleet* f = w.fleet(1, 1, w.seaNode(SNK_SEA_ZONE));
  cJednostkaMorska* s = w.ship(1, UT_SUBMARINE, f);
  s->col = 4;
  s->row = 9;
  // t keeps its default col and row. The count of 1 after two kills shows that a ship without a
  // grid cell asks for no clearing.
  cJednostkaMorska* t = w.ship(1, UT_SUBMARINE, f);  // not on the grid
  BattleScreen::cleared = 0;
  s->kill(true);
  t->kill(true);
  scoped.reset();
  w.model().setHost(nullptr);
  EXPECT_EQ(BattleScreen::cleared, 1);
  EXPECT_EQ(BattleScreen::col, 4);
  EXPECT_EQ(BattleScreen::row, 9);
}

}  // namespace
