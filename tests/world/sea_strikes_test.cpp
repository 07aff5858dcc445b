// Strikes on ports and sea zones, nuclear strikes on ports, and attacks on convoys, with the
// dice queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "countries/country.h"
#include "countries/world.h"
#include "units/unit_fixture.h"
#include "world/combat_result.h"
#include "world/sea_graph.h"

using namespace vh;
using vhtest::drawFor;
using vhtest::UnitWorld;

namespace {

// Plays the rules for port bombardment, nuclear strikes and convoy interception in small worlds
// where the dice are fixed in advance. A test builds nodes, fleets and ships, writes the constants
// a rule reads, queues raw random draws in the order the rule will take them, then makes one call
// and compares sizes, losses, ships and texts. The model holds a plain pointer to a recording
// host, so reports can be read back after the call. The random queue is shared by the whole
// program, which is why worlds clear it when they start and when they end.
struct Caption {
  std::wstring style, text;
  const cUnit* unit;
  int col, row;
  float delay;
};

// Keeps the reports and captions the rules hand to the game.
class RecordingHost : public iModelHost {
 public:
  int getGameState() const override { return 0; }
  void setGameState(int) override {}
  void hostAddReport(sReport& r) override { reports.push_back(r); }
  // The unit is kept as a bare pointer, which does not keep it alive: don't follow it after a rule
  // that may destroy the unit.
  void hostAddCaption(std::wstring_view style, std::wstring_view text, const cUnit* unit, int col, int row,
                      float delayMs) override {
    // Style and text arrive as views, so they are copied into strings here; the caller's buffers
    // need not outlive the call.
    captions.push_back({std::wstring(style), std::wstring(text), unit, col, row, delayMs});
  }
  int hostTurn() const override { return turn; }
  // Turn 1 lets reports through. NoReportsOnTurnZero sets it to 0 to silence them.
  int turn = 1;
  std::vector<sReport> reports;
  std::vector<Caption> captions;
};

// d100 draws for randomInt(1, 100).
void queueD100(const std::vector<int>& values) {
  // Values are used up in the order given, one for each roll, so a list must match the order in
  // which the rule rolls.
  std::vector<int> draws;
  for (int v : values) draws.push_back(drawFor(1, 100, v));
  queueRandomDraws(draws);
}

// A world with countries 1 and 2 at war and a recording host. Most tests let country 2 strike
// ships or ports of country 1; country 3 is left out of the war to stand for a bystander.
class StrikeWorld : public UnitWorld {
 public:
  StrikeWorld() {
    // Draws left over from an earlier test would otherwise be taken by the first roll here.
    clearQueuedRandomDraws();
    model().setHost(&host);
    // A call names an ordered pair, so the war is set in both directions and the rules may ask
    // from either side.
    model().relations.setWar(1, 2, true);
    model().relations.setWar(2, 1, true);
  }
  ~StrikeWorld() {
    // The host is a member and dies before the UnitWorld base does, so the model must let go of it
    // first.
    model().setHost(nullptr);
    clearQueuedRandomDraws();
  }
  // Adds a node and names it after its id, so the first node made is "Port1" or "Zone1". Expected
  // texts and the node ids passed to fleet() rely on that order of creation.
  sWezelGrafuMorz& node(int kind, int size = 0) {
    int id = seaNode(kind);
    sWezelGrafuMorz& n = *model().seaGraph.getNode(id);
    n.name = kind == SNK_PORT ? L"Port" + std::to_wstring(id) : L"Zone" + std::to_wstring(id);
    n.sizeMax = n.sizeCurrent = size;
    return n;
  }
  // Writes the model's constants and those of the countries that exist at the time of the call, so
  // the rule sees the value whichever set it reads.
  void setReal(int slot, float v) {
    model().consts.setReal(slot, v);
    for (auto& c : model().countries) c->consts.setReal(slot, v);
  }
  RecordingHost host;
};

// The chance is air level x its multiplier less artillery level x its own, held within 0 and 100.
// Row 1 gives 3 x 20 - 2 x 10 = 40; row 3 gives 120 - 10 = 110, cut to 100; row 4 gives 10 - 30 =
// -20, raised to 0.
TEST(PortStrike, DamageChanceAndItsClamps) {
  struct Case {
    int airLevel, airMultiplier, artilleryLevel, artilleryMultiplier, chance;
  } cases[] = {
      {3, 20, 2, 10, 40}, {5, 30, 0, 10, 100}, {4, 30, 1, 10, 100}, {1, 10, 3, 10, 0}, {0, 20, 0, 12, 0},
  };
  for (const Case& c : cases) {
    UnitWorld w;
    w.country(2).setTechLevel(TB_AIRCRAFT, c.airLevel);
    // Each multiplier is set on the country whose tech level it scales: the attacker's for
    // aircraft, the defender's for artillery.
    w.country(2).consts.setInt(kSlot_PortStrike_AttackersAirTechLevelMultiplier, c.airMultiplier);
    w.country(1).setTechLevel(TB_ARTILLERY, c.artilleryLevel);
    w.country(1).consts.setInt(kSlot_PortStrike_DefendersLandTechLevelMultiplier, c.artilleryMultiplier);
    EXPECT_EQ(portDamageChance(&w.country(2), &w.country(1)), c.chance)
        << c.airLevel << " " << c.artilleryLevel;
  }
}

TEST(PortStrike, SizeDropsOnlyAboveOneAndOnARollBelowTheChance) {
  struct Case {
    int size, chance, roll, after;
  } cases[] = {
      {1, 100, 1, 1},  // a port of size 1 is never reduced
      {2, 100, 1, 1},  // size 2 goes to 1
      {5, 40, 39, 4},  // below the chance
      {5, 40, 40, 5},  // equal is no damage
      {5, 0, 1, 5},    // a chance of 0 never damages
  };
  for (const Case& c : cases) {
    StrikeWorld w;
    // With the aircraft level at 1 below, the multiplier is itself the chance: 1 x 40 = 40. The
    // rows at 39 and 40 hold as long as the defender's artillery takes nothing off.
    w.setInt(kSlot_PortStrike_AttackersAirTechLevelMultiplier, c.chance);
    w.country(2).setTechLevel(TB_AIRCRAFT, 1);
    w.setReal(kSlot_UnitExperience_Air_PointsForAirStrike, 2.0f);
    sWezelGrafuMorz& port = w.node(SNK_PORT, c.size);
    cJednostkaLotnicza* bomber = w.air(2, 0, 0, UT_TACTICAL_BOMBER);
    queueD100({c.roll});
    sCombatResult result;
    port.bombard(result, bomber, &w.hex(3, 3));
    EXPECT_EQ(port.sizeCurrent, c.after) << c.size << " " << c.roll;
    EXPECT_EQ(result.portHit, c.after < c.size);
    // Experience is gained for the strike, not for the damage: rows where the port stays whole
    // expect the same 2 points.
    EXPECT_EQ(bomber->experience, 2);
    // No ships: the headline, then the port's no-ships text; one report to the attacker.
    EXPECT_NE(result.defenderInfoText.find(L"report_bombardment_port_no_naval_units_affected"),
              std::wstring::npos);
    ASSERT_EQ(w.host.reports.size(), 1u);
    EXPECT_EQ(w.host.reports[0].type, RT_SEA_ZONE_ATTACKS);
    EXPECT_EQ(w.host.reports[0].countryId, 2);
    // rfind with position 0 can match at the very start alone, so a result of 0 means "begins
    // with".
    EXPECT_EQ(w.host.reports[0].text.rfind(bomber->name + L" (Country2) attacked Port1\n\n", 0), 0u)
        << w.host.reports[0].text;
  }
}

// A ship is hit by a roll below its chance. The chance is the base less the number of ships chosen
// so far x 0.25 x the chance of the ship examined before, even if that one was missed: in row 2
// the third ship stands at 60 - 1 x 0.25 x 45 = 48.75, so a 37 hits.
TEST(PortStrike, EachChosenShipLowersTheChanceOfTheNext) {
  struct Case {
    const char* what;
    int type;               // the attacker's type
    int visible;            // ChanceToHitVisibleVessel
    std::vector<int> dice;  // one d100 per ship examined
    std::vector<bool> chosen;
  } cases[] = {
      // 60; then 60 - 1 x 0.25 x 60 = 45; then 60 - 2 x 0.25 x 45 = 37.5 -> 37
      {"second ship at 45", UT_TACTICAL_BOMBER, 60, {59, 44, 36}, {true, true, true}},
      {"45 itself misses", UT_TACTICAL_BOMBER, 60, {59, 45, 37}, {true, false, true}},  // third: 60 - 11.25
      {"third at 37", UT_TACTICAL_BOMBER, 60, {59, 44, 37}, {true, true, false}},
      {"no drop before a choice", UT_TACTICAL_BOMBER, 60, {60, 59, 1}, {false, true, true}},
      {"strategic bombers aim at half", UT_STRATEGIC_BOMBER, 60, {29, 30, 1}, {true, false, true}},
  };
  for (const Case& c : cases) {
    StrikeWorld w;
    w.setInt(kSlot_PortStrike_ChanceToHitVisibleVessel, c.visible);
    w.setInt(kSlot_PortStrike_StrategicBombersAccuracy, 50);
    // The zone must come first: it gets id 1, the node the fleets below are placed at.
    w.node(SNK_SEA_ZONE);
    cFleet* f = w.fleet(1, 1, 1);
    std::vector<cJednostkaMorska*> ships;
    for (int i = 0; i < 3; ++i) {
      ships.push_back(w.ship(1, UT_CRUISER, f));
      ships.back()->spottedLevel = SL_FULL;
    }
    w.ship(3, UT_CRUISER, w.fleet(3, 2, 1));  // not at war with the attacker: never examined
    cJednostkaLotnicza* bomber = w.air(2, 0, 0, c.type);
    queueD100(c.dice);
    std::vector<cJednostkaMorska*> chosen = w.model().seaGraph.getNode(1)->chooseStrikeTargets(*bomber);
    std::vector<cJednostkaMorska*> expected;
    // Expected ships are listed in the order they joined the fleet, so the comparison checks the
    // order of the targets as well as the choice.
    for (size_t i = 0; i < ships.size(); ++i)
      if (c.chosen[i]) expected.push_back(ships[i]);
    EXPECT_EQ(chosen, expected) << c.what;
  }
}

// The bonus for hit points is added before the accuracy of strategic bombers is applied, and the
// division truncates: (3 + 5 x 2) x 50 / 100 = 6.5, giving 6. SL_SHORT_FULL counts as visible just
// as SL_FULL does.
TEST(PortStrike, BaseChanceOfAShip) {
  struct Case {
    int spotted, hp, type, expected;
  } cases[] = {
      {SL_FULL, 0, UT_TACTICAL_BOMBER, 7},         // visible
      {SL_SHORT_FULL, 2, UT_TACTICAL_BOMBER, 17},  // visible + 5 per hit point
      {SL_NEAR, 2, UT_TACTICAL_BOMBER, 13},        // not visible
      {SL_NEAR, 2, UT_STRATEGIC_BOMBER, 6},        // 13 x 50 / 100
  };
  for (const Case& c : cases) {
    StrikeWorld w;
    w.setInt(kSlot_PortStrike_ChanceToHitVisibleVessel, 7);
    w.setInt(kSlot_PortStrike_ChanceToHitNotVisibleVessel, 3);
    w.setInt(kSlot_PortStrike_HpForEveryOneHp, 5);
    w.setInt(kSlot_PortStrike_StrategicBombersAccuracy, 50);
    cJednostkaMorska* ship = w.ship(1, UT_CRUISER, nullptr, c.hp);
    ship->spottedLevel = c.spotted;
    cJednostkaLotnicza* bomber = w.air(2, 0, 0, c.type);
    EXPECT_EQ(shipStrikeBaseChance(*bomber, *ship), c.expected) << c.spotted << " " << c.type;
  }
}

TEST(NuclearStrike, LeavesAFifthAndSinksAboutHalfOnce) {
  StrikeWorld w;
  // The striking country is not passed to nuclearStrike; the reports take its name, Country2, from
  // here.
  w.model().temp.currentCountry = &w.country(2);
  sWezelGrafuMorz& port = w.node(SNK_PORT, 5);
  cFleet* a = w.fleet(1, 1, 1);
  // Country 3 is not at war with country 2, yet its ship is rolled for: unlike a bombardment, the
  // nuclear strike does not spare bystanders.
  cFleet* b = w.fleet(3, 2, 1);
  cJednostkaMorska* s1 = w.ship(1, UT_CRUISER, a);
  cJednostkaMorska* s2 = w.ship(1, UT_BATTLESHIP, a);
  cJednostkaMorska* s3 = w.ship(3, UT_CARGO, b);
  (void)s1, (void)s3;
  w.ship(1, UT_CRUISER, w.fleet(1, 3, 2));  // another node: untouched
  // One roll for each ship in the port, and a roll below 50 sinks: Ship1 goes at 49, Ship2 stays
  // at 50, Ship3 goes at 1.
  queueD100({49, 50, 1});
  sCombatResult result;
  // The strike takes s1 and s3 out of the model's owning list, so their pointers must not be
  // followed after this call.
  port.nuclearStrike(result);
  EXPECT_EQ(port.sizeCurrent, 1);
  EXPECT_EQ(port.sizeMax, 5);
  EXPECT_TRUE(result.navalDefenderDestroyed);
  // Of four ships, Ship2 and the one at the other node remain.
  ASSERT_EQ(w.model().ships.size(), 2u);
  EXPECT_EQ(w.model().ships[0].get(), s2);
  const std::wstring& t = result.defenderLossText;
  EXPECT_NE(t.find(L" Fleet1 - Ship1 (Country1)\n"), std::wstring::npos) << t;
  EXPECT_NE(t.find(L" Fleet2 - Ship3 (Country3)\n"), std::wstring::npos) << t;
  EXPECT_EQ(t.find(L"Ship2"), std::wstring::npos);
  ASSERT_EQ(w.host.reports.size(), 2u);
  EXPECT_EQ(w.host.reports[0].type, RT_LOST_NAVAL_UNITS);
  EXPECT_EQ(w.host.reports[0].countryId, 1);
  EXPECT_EQ(w.host.reports[0].text, L"Ship1\nFleet1;Country2;Port1\nNuclear hit");
  EXPECT_EQ(w.host.reports[1].countryId, 3);
}

TEST(NuclearStrike, NoShipDestroyed) {
  StrikeWorld w;
  sWezelGrafuMorz& port = w.node(SNK_PORT, 3);
  w.ship(1, UT_CRUISER, w.fleet(1, 1, 1));
  queueD100({50});
  sCombatResult result;
  port.nuclearStrike(result);
  // A fifth of 3 is less than 1, but the port still keeps size 1.
  EXPECT_EQ(port.sizeCurrent, 1);
  EXPECT_FALSE(result.navalDefenderDestroyed);
  EXPECT_NE(result.defenderLossText.find(L"report_nuclear_on_port_no_naval_units_destroyed"),
            std::wstring::npos);
  EXPECT_EQ(w.model().ships.size(), 1u);
}

TEST(ConvoyAttack, InterceptionChanceBySize) {
  struct Case {
    float base;
    int carried, lost, chance;
  } cases[] = {
      {10.0f, 15, 0, 10},   // 15 remaining: medium (1)
      {10.0f, 20, 10, 7},   // 10 remaining: small (0.75), 7.5 truncated
      {10.0f, 30, 10, 10},  // 20: still medium
      {10.0f, 21, 0, 12},   // 21: large (1.25)
      {10.9f, 40, 0, 12},   // the base is truncated first: 10 x 1.25
  };
  for (const Case& c : cases) {
    StrikeWorld w;
    w.setReal(kSlot_ConvoysInterception_BaseChancePercentage, c.base);
    w.setReal(kSlot_ConvoysInterception_SmallConvoyModifier, 0.75f);
    w.setReal(kSlot_ConvoysInterception_MediumConvoyModifier, 1.0f);
    w.setReal(kSlot_ConvoysInterception_LargeConvoyModifier, 1.25f);
    EXPECT_EQ(cSeaGraph::convoyInterceptionChance(c.carried, c.lost), c.chance) << c.carried - c.lost;
  }
}

// A zone with id 1 and flat numbers: a chance of 10 whatever the convoy's size, and 4 lost for
// each ship that attacks. Tests change one number at a time from there.
class ConvoyWorld : public StrikeWorld {
 public:
  ConvoyWorld() {
    setReal(kSlot_ConvoysInterception_BaseChancePercentage, 10.0f);
    setReal(kSlot_ConvoysInterception_SmallConvoyModifier, 1.0f);
    setReal(kSlot_ConvoysInterception_MediumConvoyModifier, 1.0f);
    setReal(kSlot_ConvoysInterception_LargeConvoyModifier, 1.0f);
    setReal(kSlot_ConvoysInterception_ModifierForRaider, 5.0f);
    setInt(kSlot_PortStrike_DetectingConvoyBonusForEachSkillPoint, 5);
    for (int t = 0; t < kShipTypes; ++t) {
      // Minimum and maximum of a ship type lie side by side, hence the step of 2. Setting both to
      // 4 fixes the damage, though the roll still takes a draw.
      setInt(kSlot_ConvoysInterception_MinimalDestroyedSTPUnitType40 + 2 * t, 4);
      setInt(kSlot_ConvoysInterception_MaximalDestroyedSTPUnitType40 + 2 * t, 4);
    }
    node(SNK_SEA_ZONE);
  }
  // Attacks a convoy of country 2 in node 1. The lost count goes in and out: it holds earlier
  // losses and the attack adds to it.
  void attack(int carried, int& lost, std::wstring& text) {
    model().seaGraph.attackConvoy(2, 1, carried, lost, text, true);
  }
};

// Here a roll equal to the chance attacks, while in the port strikes it misses. In the last row 5
// remain and the two ships would take 8, so the loss stops at 15.
TEST(ConvoyAttack, EnemyFleetWithCommanderBonus) {
  struct Case {
    int skill, roll, carried, lost, lostAfter;
  } cases[] = {
      {0, 10, 15, 0, 8},                      // chance 10: a roll of 10 attacks; two ships of 4
      {0, 11, 15, 0, 0},                      // 11 misses
      {2, 20, 15, 0, 8},                      // skill 2 x 5 adds 10
      {2, 21, 15, 0, 0}, {0, 1, 15, 10, 15},  // a loss never exceeds what remains
  };
  for (const Case& c : cases) {
    ConvoyWorld w;
    cFleet* f = w.fleet(1, 1, 1);
    cJednostkaMorska* first = w.ship(1, UT_CRUISER, f);
    w.ship(1, UT_CRUISER, f);
    // The commander sits on the first ship, but his bonus raises the chance of the fleet: 10 + 2 x
    // 5 = 20.
    if (c.skill) first->commander = w.commander(1, 1, UC_NAVAL, c.skill);
    // The fleet pick, the attack roll, then one damage roll for each of the two ships. A missed
    // attack leaves the last two unused.
    std::vector<int> draws = {drawFor(1, 1, 1), drawFor(1, 100, c.roll), drawFor(4, 4, 4), drawFor(4, 4, 4)};
    queueRandomDraws(draws);
    int lost = c.lost;
    std::wstring text;
    w.attack(c.carried, lost, text);
    EXPECT_EQ(lost, c.lostAfter) << c.skill << " " << c.roll;
    EXPECT_EQ(text.rfind(L"\n>>> Zone1", 0), 0u);
    EXPECT_EQ(text.back(), L'\n');
    // A loss is reported twice; a missed attack is not reported at all.
    EXPECT_EQ(w.host.reports.size(), c.lostAfter > c.lost ? 2u : 0u);
    clearQueuedRandomDraws();
  }
}

TEST(ConvoyAttack, RaiderDamageAndEscorts) {
  struct Case {
    const char* what;
    int escortChance;  // ReduceRaiderLosses/UnitType42 of the escort's country
    int escortRoll;
    int damage;  // the raider's roll
    int lostAfter;
  } cases[] = {
      {"escort chance 0 never helps", 0, 1, 4, 4},
      {"a roll at the chance helps", 30, 30, 4, 3},
      {"a roll above it does not", 30, 31, 4, 4},
      {"damage never below 0", 100, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ConvoyWorld w;
    for (int t = 0; t < kShipTypes; ++t) {
      w.setInt(kSlot_ConvoysInterception_MinimalDestroyedSTPUnitType40 + 2 * t, c.damage);
      w.setInt(kSlot_ConvoysInterception_MaximalDestroyedSTPUnitType40 + 2 * t, c.damage);
    }
    // The escort takes 1 off the raider's damage if its roll does not exceed this chance: at 30, a
    // roll of 30 makes 4 into 3 and a 31 changes nothing.
    w.setInt(kSlot_ReduceRaiderLosses_UnitType42, c.escortChance);
    cFleet* raiders = w.fleet(1, 1, 1);
    raiders->formation = FF_RAIDERS;
    w.ship(1, UT_SUBMARINE, raiders);
    w.ship(2, UT_CRUISER, w.fleet(2, 2, 1));  // the convoy owner's escort
    // The fleet step (the raiders are an enemy fleet too) misses; the raider (10 x 5 = 50) hits.
    std::vector<int> draws = {drawFor(1, 1, 1), drawFor(1, 100, 100), drawFor(1, 100, 50),
                              drawFor(c.damage, c.damage, c.damage), drawFor(1, 100, c.escortRoll)};
    queueRandomDraws(draws);
    int lost = 0;
    std::wstring text;
    w.attack(20, lost, text);
    EXPECT_EQ(lost, c.lostAfter) << c.what;
    // A raider's hit is reported to both sides even when the damage comes to 0, as in the last
    // row.
    ASSERT_EQ(w.host.reports.size(), 2u) << c.what;
    EXPECT_EQ(w.host.reports[0].type, RT_RAIDER_ACTIVITY);
    EXPECT_EQ(w.host.reports[0].countryId, 1);
    EXPECT_EQ(w.host.reports[1].type, RT_DESTROYED_CONVOYS);
    EXPECT_EQ(w.host.reports[1].countryId, 2);
    clearQueuedRandomDraws();
  }
}

TEST(ConvoyAttack, NothingLeftOrAPortTakesNoAttack) {
  ConvoyWorld w;
  w.ship(1, UT_CRUISER, w.fleet(1, 1, 1));
  // A marker draw: if the attack took it, the rawRandom check below would no longer find it.
  queueRandomDraws({0});  // would be the fleet pick
  int lost = 10;
  std::wstring text;
  w.attack(10, lost, text);
  EXPECT_EQ(lost, 10);
  EXPECT_EQ(text, L"\n>>> Zone1\n");
  EXPECT_EQ(rawRandom(), 0);  // the queued draw is still there
  sWezelGrafuMorz& port = w.node(SNK_PORT, 3);
  // An enemy ship is put in the port and the convoy still has 10 to lose, so nothing but the
  // node's kind can hold the attack off.
  w.fleet(1, 2, port.id)->ships.push_back(w.ship(1, UT_CRUISER, nullptr));
  lost = 0;
  text.clear();
  w.model().seaGraph.attackConvoy(2, port.id, 10, lost, text, false);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(text, L"\n>>> Port2");
  EXPECT_TRUE(w.host.reports.empty());
}

// On turn 0 the loss still counts, one ship taking 4, but neither side is told.
TEST(ConvoyAttack, NoReportsOnTurnZero) {
  ConvoyWorld w;
  w.host.turn = 0;
  w.ship(1, UT_CRUISER, w.fleet(1, 1, 1));
  queueRandomDraws({drawFor(1, 1, 1), drawFor(1, 100, 1), drawFor(4, 4, 4)});
  int lost = 0;
  std::wstring text;
  w.attack(20, lost, text);
  EXPECT_EQ(lost, 4);
  EXPECT_TRUE(w.host.reports.empty());
}

}  // namespace
