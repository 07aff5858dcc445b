// Land units at sea: embarking and unloading with their points, the link restored after a
// load, the landing hexes, and unopposed landings of the human and the computer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/helpers.h"
#include "base/settings.h"
#include "countries/world.h"
#include "ship_fixture.h"
#include "units/unit_hooks.h"
#include "units/unit_hooks_fallbacks.h"
#include "world/camera.h"

using namespace vh;
using vhtest::drawFor;
using vhtest::ShipWorld;

namespace {

// Costs by unit type: 3 + type transport points, 1 + type invasion points; landing losses of
// 10 x die percent; full supply 10; transports of 2 hit points. Country 1 holds the map; a
// port on (0, 0) opens on a sea zone whose coast is column 6, held by country 2.
class TransportWorld : public ShipWorld {
 public:
  TransportWorld() {
    using namespace vh;
    // Each type gets its own cost, so a charge taken for the wrong unit type shows up as a wrong
    // balance.
    for (int t = 0; t < 7; ++t) {
      setInt(kSlot_SeaTransportCost_UnitType0 + t, 3 + t);
      setInt(kSlot_AmphibiousInvasionCost_UnitType0 + t, 1 + t);
    }
    for (int d = 0; d < 6; ++d)
      setInt(kSlot_AmphibiousInvasion_StrengthLostPercentageForDiceRolls + d, 10 * (d + 1));
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType44, 2);
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType45, 2);
    war(1, 2);
    zone = zoneChain(1);
    // A chain of one zone is followed directly by its port, so the port's node ID is one above the
    // zone's.
    port = zone + 1;
    // Column 7 is the water of the zone and column 6 the land beside it. Both carry the zone's ID,
    // but only column 6 is marked coastal.
    for (int r = 0; r < 12; ++r) {
      hex(7, r).terrain = HT_WATER;
      hex(7, r).seaZoneId = static_cast<uint16_t>(zone);
      hex(6, r).seaZoneId = static_cast<uint16_t>(zone);
      hex(6, r).coastal = 1;
      hex(6, r).controllerId = hex(6, r).ownerId = 2;
    }
    model().seaGraph.getNode(zone)->ownUnitColumn = 7;
    model().seaGraph.getNode(zone)->ownUnitRow = 3;
    // The list outlives a world, and the table tests build one world per case. Without clearing it
    // here, the second case would find two dialogs where it expects one.
    dialogs().clear();
    vh::resetSettings();
  }
  // Settings are shared by the whole process, so values such as the long delays of the last test
  // must not reach the next one. They are reset on both ends of a world's life.
  ~TransportWorld() { vh::resetSettings(); }
  static std::vector<std::wstring>& dialogs() {
    static std::vector<std::wstring> shown;
    return shown;
  }
  // A unit of the owner aboard a new ship of the type in a fleet at the node.
  vh::cJednostkaLadowa* carried(int owner, int shipType, int node, int unitType = vh::UT_INFANTRY_DIVISION) {
    // The fleet ID is the present number of fleets plus one, so repeated calls in one world give
    // each ship a fleet of its own.
    vh::cJednostkaMorska* s =
        ship(owner, shipType, fleet(owner, static_cast<int>(model().fleets.size()) + 1, node), 2);
    vh::cJednostkaLadowa* u = aboard(s);
    u->setType(unitType);
    u->level = 1;
    u->strengthValue = 100;
    return u;
  }

  int zone = 0, port = 0;

 private:
  struct Messages : vh::cLoggedUnitMessages {
    void showTextDialog(std::wstring_view text, std::wstring_view title) override {
      // Title and text are joined by a bar, which lets a test check the title as the start of the
      // string and look for the text anywhere in it.
      dialogs().push_back(std::wstring(title) + L"|" + std::wstring(text));
    }
  } messages_;
  vh::cNoCombatResultView noResults_;
  // Members are destroyed in reverse order of declaration. These two must stay below the objects
  // they refer to, so that the slots are released while those objects still exist.
  vh::tScopedService<vh::iUnitMessages> scopedMessages_{vh::unitMessagesSlot(), messages_};
  vh::tScopedService<vh::iCombatResultView> scopedResults_{vh::combatResultViewSlot(), noResults_};
};

}  // namespace

// Takes a unit through the whole round trip on one port: embarking, with the charge and the new
// ship and fleet, then unloading beside the port. A cargo ship's points come back on unloading,
// while invasion points stay spent. For a mechanized corps on an amphibious ship, 20 - 4 leaves 16
// before and after unloading.
TEST(SeaTransportTest, EmbarkingAndUnloadingAccountForTransportPoints) {
  struct Case {
    int shipType;
    int unitType;
    int stpAfterEmbark, aipAfterEmbark;
    int stpAfterUnload;
  };
  const Case cases[] = {
      {UT_CARGO, UT_INFANTRY_DIVISION, 17, 20, 20},       // costs 3 STP, given back
      {UT_CARGO, UT_ARMOURED_DIVISION, 13, 20, 20},       // costs 7 STP
      {UT_AMPHIBIOUS, UT_INFANTRY_DIVISION, 20, 19, 20},  // costs 1 AIP, nothing back
      {UT_AMPHIBIOUS, UT_MECHANIZED_CORPS, 20, 16, 20},
  };
  for (const Case& c : cases) {
    TransportWorld w;
    cCountry& owner = w.country(1);
    owner.seaTransportPoints = owner.amphibiousPoints = 20;
    owner.setUnitNamePattern(c.shipType - 30, L"Transport");
    // The counter is raised before use, so the new fleet gets ID 5 and the number in its name
    // follows.
    w.model().fleetIdCounter = 4;
    cJednostkaLadowa* u = w.land(1, 1, 1, c.unitType);
    u->name = L"Rifles";
    cFleet* f = u->embark(c.shipType, w.port, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(owner.seaTransportPoints, c.stpAfterEmbark) << c.shipType << " " << c.unitType;
    EXPECT_EQ(owner.amphibiousPoints, c.aipAfterEmbark) << c.shipType << " " << c.unitType;
    cJednostkaMorska* s = u->transporter;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->carriedUnit, u);
    EXPECT_EQ(s->type, c.shipType);
    EXPECT_EQ(s->hp, 2);
    EXPECT_EQ(s->maxHp, 2);
    EXPECT_EQ(s->name, L"#1 Rifles Transport");
    EXPECT_EQ(f->id, 5);
    EXPECT_EQ(f->name, c.shipType == UT_CARGO ? L"fleet_transporter_#5" : L"fleet_amphibious_#5");
    EXPECT_EQ(f->seaNodeId, w.port);
    EXPECT_EQ(f->order, 3);
    EXPECT_TRUE(f->hasMoved);
    EXPECT_EQ(f->ships, std::vector<cJednostkaMorska*>{s});
    // Column -1 marks a unit that is off the map. The hex must let go of it too, or the two sides
    // would disagree.
    EXPECT_EQ(u->col, -1);
    EXPECT_EQ(w.hex(1, 1).unit, nullptr);
    EXPECT_TRUE(w.model().landUnits.empty());
    // A reference, not a copy: the check after unloading has to see the same list become empty.
    // Which list owns the unit depends on the ship's type.
    auto& carriedList = c.shipType == UT_CARGO ? w.model().seaTransportedUnits : w.model().amphibiousUnits;
    ASSERT_EQ(carriedList.size(), 1u);
    // The same object moves from the land list to the carried list, so pointers to the unit stay
    // valid through embarking and unloading.
    EXPECT_EQ(carriedList[0].get(), u);

    // The first pair is the hex to land on, the second becomes the unit's supply source, here the
    // port hex. Landing uses up all action points.
    EXPECT_TRUE(s->unloadTo(1, 0, 0, 0));
    EXPECT_EQ(owner.seaTransportPoints, c.stpAfterUnload);
    EXPECT_EQ(owner.amphibiousPoints, c.aipAfterEmbark) << "unloading gives no invasion points back";
    EXPECT_EQ(s->carriedUnit, nullptr);
    EXPECT_EQ(u->transporter, nullptr);
    EXPECT_EQ(w.hex(1, 0).unit, u);
    EXPECT_EQ(u->actionPoints, 0);
    EXPECT_EQ(u->supplySourceCol, 0);
    EXPECT_EQ(u->supplySourceRow, 0);
    EXPECT_TRUE(carriedList.empty());
    ASSERT_EQ(w.model().landUnits.size(), 1u);
    EXPECT_EQ(w.model().landUnits[0].get(), u);
  }
}

TEST(SeaTransportTest, UnloadingFromAShipThatIsNoTransportIsRefused) {
  TransportWorld w;
  cJednostkaLadowa* u = w.carried(1, UT_CARGO, w.port);
  cJednostkaMorska* s = u->transporter;
  // The type is changed only once the unit is aboard, so the refusal comes from the ship's type
  // alone. It must leave both links, the target hex and the carried list as they were.
  s->type = UT_CRUISER;
  EXPECT_FALSE(s->unloadTo(1, 0, 0, 0));
  EXPECT_EQ(s->carriedUnit, u);
  EXPECT_EQ(u->transporter, s);
  EXPECT_EQ(w.hex(1, 0).unit, nullptr);
  EXPECT_EQ(w.model().seaTransportedUnits.size(), 1u);
  EXPECT_NE(vhtest::readLogText().find(L"(INVALID SUBTYPE FOR THIS ACTION!)"), std::wstring::npos);
  // With the proper type back and the link cut, the missing cargo is the only ground left for
  // refusing.
  s->type = UT_CARGO;
  s->carriedUnit = nullptr;
  EXPECT_FALSE(s->unloadTo(1, 0, 0, 0)) << "nothing aboard";
  EXPECT_FALSE(s->aiUnloadTo(true));
}

TEST(SeaTransportTest, ComputerUnloadsOnThePortOrItsFirstFreeFriendlyNeighbour) {
  TransportWorld w;
  cJednostkaLadowa* u = w.carried(1, UT_CARGO, w.port);
  w.land(1, 0, 0);  // the port hex is taken
  // With true the call only answers whether there is a place to unload and moves nothing; with
  // false it carries the unloading out.
  EXPECT_TRUE(u->transporter->aiUnloadTo(true));
  EXPECT_EQ(u->col, -1) << "a test only";
  EXPECT_TRUE(u->transporter->aiUnloadTo(false));
  EXPECT_NE(u->col, -1);
  // The unit stands next to the port, yet its supply source remains the port hex itself.
  EXPECT_EQ(hexDistance(0, 0, u->col, u->row), 1);
  EXPECT_EQ(u->supplySourceCol, 0);
}

TEST(SeaTransportTest, AttachingAfterALoadSortsTheUnitIntoItsShipsList) {
  for (int type : {UT_CARGO, UT_AMPHIBIOUS}) {
    TransportWorld w;
    cJednostkaMorska* s = w.ship(1, type, w.fleet(1, 1, w.zone), 2);
    cJednostkaLadowa* u = w.land(1, 2, 2);
    // A loaded unit knows its ship only by ID. Attaching looks the ship up, sets the pointers on
    // both sides, takes the unit off its hex and hands it from the land list to the list matching
    // the ship's type.
    u->transporterIdFromFile = s->id;
    EXPECT_TRUE(u->attachToTransport());
    EXPECT_EQ(s->carriedUnit, u);
    EXPECT_EQ(u->transporter, s);
    EXPECT_EQ(u->col, -1);
    EXPECT_EQ(u->spottedLevel, 0);
    EXPECT_EQ(w.hex(2, 2).unit, nullptr);
    EXPECT_TRUE(w.model().landUnits.empty());
    EXPECT_EQ((type == UT_CARGO ? w.model().seaTransportedUnits : w.model().amphibiousUnits).size(), 1u);
  }
  TransportWorld w;
  cJednostkaLadowa* u = w.land(1, 2, 2);
  // An ID without a ship is reported by the return value and the unit stays unattached; it does
  // not end the program as a wrong ship type does.
  u->transporterIdFromFile = 77;
  EXPECT_FALSE(u->attachToTransport()) << "no ship has the ID";
  EXPECT_EQ(u->transporter, nullptr);
}

TEST(SeaTransportDeathTest, AUnitAboardACruiserEndsTheLoad) {
  TransportWorld w;
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, w.fleet(1, 1, w.zone), 2);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  u->transporterIdFromFile = s->id;
  // The statement runs in a child process, so its exit with code 1 can be checked without ending
  // the test run.
  EXPECT_EXIT(u->attachToTransport(), testing::ExitedWithCode(1), "");
}

TEST(SeaTransportTest, LandingHexesOfAnAmphibiousShipAndOfAPort) {
  TransportWorld w;
  cJednostkaLadowa* amph = w.carried(1, UT_AMPHIBIOUS, w.zone);
  w.land(2, 6, 2);               // an enemy: may be assaulted
  w.land(3, 6, 3);               // a neutral: never
  w.hex(6, 4).controllerId = 1;  // own control, enemy owner: still a target
  w.hex(6, 5).ownerId = 0;       // no owner: never
  // The owner is an enemy like the rest of the column, so only the place in the last row can rule
  // this hex out.
  w.hex(6, 11).ownerId = 2;      // the last row: never
  // Column 6 has 12 hexes: minus the neutral's, the ownerless and the last row's.
  EXPECT_EQ(amph->transporter->markLandingHexes(true), 9);
  // Only the deploy bit is tested, since highlight is a set of flags.
  EXPECT_NE(w.hex(6, 2).highlight & HL_DEPLOY, 0u);
  EXPECT_EQ(w.hex(6, 3).highlight & HL_DEPLOY, 0u);
  EXPECT_NE(w.hex(6, 4).highlight & HL_DEPLOY, 0u);
  EXPECT_EQ(w.hex(6, 11).highlight & HL_DEPLOY, 0u);

  cJednostkaLadowa* cargo = w.carried(1, UT_CARGO, w.zone);
  EXPECT_EQ(cargo->transporter->markLandingHexes(false), 0) << "a transport lands nowhere from the open sea";

  cJednostkaLadowa* inPort = w.carried(1, UT_CARGO, w.port);
  // The port hex (0, 0) and its neighbours on the map, but one that is taken.
  std::vector<sHex*> around;
  // Port hex (0, 0) lies in a corner, where some directions lead off the map and give null, so the
  // neighbours are collected rather than assumed to be six.
  for (int d = 0; d < 6; ++d)
    if (sHex* n = w.model().map->getNeighbour(0, 0, d)) around.push_back(n);
  // One neighbour is about to be blocked; with at least two, a free one is still left to be
  // marked.
  ASSERT_GE(around.size(), 2u);
  w.land(1, around[0]->column, around[0]->row);
  // The port hex adds one and the taken neighbour removes one, so the total equals the number of
  // neighbours: with 2 of them, 2 + 1 - 1 = 2.
  EXPECT_EQ(inPort->transporter->markLandingHexes(true), static_cast<int>(around.size()));
  EXPECT_NE(w.hex(0, 0).highlight & HL_DEPLOY, 0u);
  EXPECT_EQ(w.hex(6, 2).highlight & HL_DEPLOY, 0u) << "marking clears the earlier marks";
}

TEST(SeaTransportTest, UnopposedHumanLandingLosesByTheDieExceptOnAnOwnHex) {
  struct Case {
    const char* what;
    int column;  // 6: the enemy coast; 2: an own hex
    int die;     // 0: no die may be drawn
    int strengthValue;
    int after;  // -1: lost
  };
  // The die takes points, not a share of what is left: die 5 costs 50, so 52 leaves 2 (half of 52
  // would leave 26). Die 6 costs 60, and a unit of 60 reaches 0 and is lost.
  const Case cases[] = {
      {"own hex", 2, 0, 100, 100}, {"die 1", 6, 1, 100, 90}, {"die 3", 6, 3, 100, 70},
      {"die 6", 6, 6, 100, 40},    {"lost", 6, 6, 60, -1},   {"little left", 6, 5, 52, 2},
  };
  for (const Case& c : cases) {
    TransportWorld w;
    cJednostkaLadowa* u = w.carried(1, UT_AMPHIBIOUS, w.zone);
    u->name = L"Marines";
    u->strengthValue = c.strengthValue;
    cJednostkaMorska* s = u->transporter;
    std::vector<int> draws;
    if (c.die > 0) draws.push_back(drawFor(1, 6, c.die));
    // A marker behind the expected die. If the landing drew one die too many or too few, the raw
    // draw after it would not return 4242.
    draws.push_back(4242);
    vh::queueRandomDraws(draws);
    u->amphibiousAssault(c.column, 3);
    EXPECT_EQ(vh::rawRandom(), 4242) << c.what;
    // The ship is gone whether the landing succeeds or fails, so s must not be used from here on.
    EXPECT_TRUE(w.model().ships.empty()) << c.what << ": the ship leaves the game";
    EXPECT_TRUE(w.model().amphibiousUnits.empty()) << c.what;
    (void)s;
    ASSERT_EQ(TransportWorld::dialogs().size(), 1u) << c.what;
    const std::wstring& dialog = TransportWorld::dialogs()[0];
    if (c.after < 0) {
      EXPECT_TRUE(w.model().landUnits.empty()) << c.what;
      EXPECT_EQ(w.hex(c.column, 3).unit, nullptr) << c.what;
      EXPECT_NE(dialog.find(L"invasion_no_enemy_fail_unit_losses_strength"), std::wstring::npos) << dialog;
      // A lost unit is no longer in the game's lists, so the checks below, which read u, must be
      // skipped.
      continue;
    }
    EXPECT_EQ(u->strengthValue, c.after) << c.what;
    EXPECT_EQ(w.hex(c.column, 3).unit, u) << c.what;
    EXPECT_EQ(u->col, c.column);
    EXPECT_EQ(w.hex(c.column, 3).controllerId, 1) << c.what << ": the hex is taken";
    EXPECT_EQ(u->supply, 10);
    EXPECT_EQ(u->spottedLevel, SL_FULL);
    EXPECT_EQ(u->transporter, nullptr);
    EXPECT_NE(dialog.find(L"invasion_no_enemy_success_unit_losses_strength"), std::wstring::npos) << dialog;
    // Searching backwards from position 0 can match only at the start, so this tests the title.
    EXPECT_EQ(dialog.rfind(L"invasion_no_enemy_title|", 0), 0u) << dialog;
    EXPECT_EQ(w.host.waitsBefore, 1);
    EXPECT_EQ(w.host.waitsAfter, 1);
  }
}

TEST(SeaTransportTest, InvisibleComputerLandingShowsNothingAndDoesNotWait) {
  // A wait of more than 11 s logs a line; the stop flag keeps the test from sleeping.
  std::atomic<bool> stop{true};
  // The flag is a local variable handed over by address. It has to be taken back before the
  // function ends, which the last line does.
  setThreadStopFlag(&stop);
  for (bool visible : {false, true}) {
    TransportWorld w;
    // All four delays are 12 s, above the 11 s limit, so whichever wait is taken leaves its line
    // in the log.
    for (int d : {DELAY_AI_MOVE_BEFORE, DELAY_AI_MOVE_AFTER, DELAY_AI_COMBAT_BEFORE, DELAY_AI_COMBAT_AFTER})
      settings().delays[d].store(12000.0f);
    settings().fogOfWar.store(3);
    w.model().temp.showActions = true;
    // The human player looking is the landing side itself, or its enemy far away.
    w.model().temp.lastPlayerCountry = &w.country(visible ? 1 : 2);
    cJednostkaLadowa* u = w.carried(1, UT_AMPHIBIOUS, w.zone);
    // The camera is parked off the map, so a landing that moves it can be told from one that
    // leaves it alone.
    CenterAtHex(-5, -5, false);
    // The loss die is still drawn for the computer, though its result is not applied: die 4 would
    // cost a human landing 40 points. Leaving out the draw would shift every later random number.
    vh::queueRandomDraws({drawFor(1, 6, 4), 4242});
    EXPECT_TRUE(u->aiAmphibiousLanding(6, 8));
    EXPECT_EQ(vh::rawRandom(), 4242);
    EXPECT_EQ(u->strengthValue, 100) << "the computer's survivor keeps its strength";
    EXPECT_EQ(w.hex(6, 8).unit, u);
    EXPECT_EQ(w.hex(6, 8).controllerId, 1);
    EXPECT_TRUE(w.model().ships.empty());
    EXPECT_TRUE(TransportWorld::dialogs().empty());
    const std::wstring log = vhtest::readLogText();
    const bool waited = log.find(L"dzie zwis") != std::wstring::npos;
    if (visible) {
      EXPECT_FALSE(w.host.captions.empty());
      EXPECT_TRUE(waited);
      EXPECT_EQ(cameraTarget().column, 6);
      EXPECT_EQ(cameraTarget().row, 8);
    } else {
      EXPECT_TRUE(w.host.captions.empty());
      EXPECT_FALSE(waited);
      EXPECT_EQ(cameraTarget().column, -5);
    }
  }
  setThreadStopFlag(nullptr);
}
