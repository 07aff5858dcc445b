// The naval combat values of a ship and the surprise attack, with exact dice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "countries/world.h"
#include "ship_fixture.h"
#include "world/report.h"

using namespace vh;
using vhtest::drawFor;
using vhtest::ShipWorld;

namespace {

// Turns dice written as range and wanted value into raw draws. A raw draw is made for one range,
// so the entries must follow the order and the ranges in which the tested code rolls.
std::vector<int> draws(std::initializer_list<std::pair<std::pair<int, int>, int>> dice) {
  std::vector<int> out;
  for (auto [range, v] : dice) out.push_back(drawFor(range.first, range.second, v));
  return out;
}

}  // namespace

TEST(ShipValuesTest, HitPointsAfterDamageStayWithinTheirRange) {
  struct Case {
    int hp, maxHp;
    float delta;
    int expected;
  };
  // The sum is rounded down and kept between 0 and the full hit points: 5 - 1.5 = 3.5 gives 3, 2 +
  // 0.9 = 2.9 gives 2, and 5 + 3 stays at 5.
  const Case cases[] = {
      {5, 5, -1.5f, 3}, {5, 5, 3.0f, 5}, {1, 5, -4.0f, 0}, {2, 5, 0.9f, 2}, {0, 5, -0.5f, 0}, {3, 5, 1.0f, 4},
  };
  ShipWorld w;
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, nullptr);
  for (const Case& c : cases) {
    s->hp = c.hp;
    s->maxHp = c.maxHp;
    s->addHp(c.delta);
    EXPECT_EQ(s->hp, c.expected) << c.hp << " + " << c.delta;
  }
}

TEST(ShipValuesTest, MinimumHealthIsAFlooredShareOfTheFullHitPoints) {
  struct Case {
    int hp, maxHp, expected;
  };
  // The minimum is 30 percent, rounded down: 3 of 10, but 1 of 5 (from 1.5). It only raises, so 5
  // of 10 stays, and a ship with no full hit points stays at 0.
  const Case cases[] = {{1, 10, 3}, {5, 10, 5}, {0, 5, 1}, {0, 0, 0}, {3, 10, 3}};
  ShipWorld w;
  cJednostkaMorska* s = w.ship(1, UT_AIRCRAFT_CARRIER, nullptr);
  for (const Case& c : cases) {
    s->hp = c.hp;
    s->maxHp = c.maxHp;
    s->ensureMinimumHealth();
    EXPECT_EQ(s->hp, c.expected) << c.hp << "/" << c.maxHp;
  }
}

TEST(ShipValuesTest, StrikeFlagsOfANewBattleTurn) {
  struct Case {
    int type, hp;
    bool mayFire;
  };
  // A carrier must be above the minimum strength of 3 to strike. Other warships need no such
  // reserve, and transports do not fire at any strength.
  const Case cases[] = {
      {UT_AIRCRAFT_CARRIER, 3, false},  // exactly at the minimum strength
      {UT_AIRCRAFT_CARRIER, 4, true},
      {UT_AIRCRAFT_CARRIER, 0, false},
      {UT_BATTLESHIP, 1, true},
      {UT_SUBMARINE, 1, true},
      {UT_CARGO, 5, false},
      {UT_AMPHIBIOUS, 5, false},
  };
  ShipWorld w;
  for (const Case& c : cases) {
    cJednostkaMorska* s = w.ship(1, c.type, nullptr, c.hp);
    // Flag 2 starts set, so clearing it is visible; flags 0 and 3 start set to show that the reset
    // leaves them alone.
    s->battleFlags = {true, false, true, true};
    s->resetStrikeFlags();
    EXPECT_EQ(s->battleFlags[1], c.mayFire) << c.type << " hp " << c.hp;
    EXPECT_FALSE(s->battleFlags[2]);
    EXPECT_TRUE(s->battleFlags[0]);
    EXPECT_TRUE(s->battleFlags[3]);
  }
}

TEST(ShipValuesTest, AttackValueHalvesTheDamageSumInWholeNumbers) {
  struct Case {
    int type, low, high, navy, subs;
    float expected;
  };
  // The factor grows with the level: 0.5 at level 1, 0.7 at 3 and 0.9 at 5. A cruiser with 2..4 at
  // level 3 gets 6 / 2 * 0.7 = 2.1, a carrier with 3..4 at level 5 gets 3 * 0.9 = 2.7, as 7 / 2
  // drops the half.
  const Case cases[] = {
      {UT_BATTLESHIP, 1, 2, 1, 5, 0.5f},  // (1 + 2) / 2 = 1, times 0.5
      {UT_BATTLESHIP, 0, 0, 5, 5, 0.0f}, {UT_CRUISER, 2, 4, 3, 1, 2.1f},
      {UT_SUBMARINE, 2, 4, 1, 3, 2.1f},  // the submarine branch
      {UT_SUBMARINE, 1, 2, 5, 1, 0.5f},  {UT_AIRCRAFT_CARRIER, 3, 4, 5, 1, 2.7f},
  };
  for (const Case& c : cases) {
    ShipWorld w;
    // The slots follow the order of the ship types, so the distance from the first ship type picks
    // the right one.
    w.setInt(kSlot_MinimalDamageDealtByNavalUnits_UnitType40 + (c.type - UT_FIRST_SHIP), c.low);
    w.setInt(kSlot_MaximalDamageDealtByNavalUnits_UnitType40 + (c.type - UT_FIRST_SHIP), c.high);
    w.country(1).setTechLevel(TB_NAVY, c.navy);
    w.country(1).setTechLevel(TB_SUBMARINES, c.subs);
    cJednostkaMorska* s = w.ship(1, c.type, nullptr);
    EXPECT_NEAR(s->getAttackValue(), c.expected, 1e-5) << c.type << " " << c.low << ".." << c.high;
  }
}

TEST(ShipValuesTest, DamageRollAndTechnologyCheckDrawOneDieEach) {
  ShipWorld w;
  // Minimum and maximum of one type are neighbours in the table, hence the step of two per type.
  w.setInt(kSlot_ConvoysInterception_MinimalDestroyedSTPUnitType40 + 2 * (UT_CRUISER - UT_FIRST_SHIP), 2);
  w.setInt(kSlot_ConvoysInterception_MaximalDestroyedSTPUnitType40 + 2 * (UT_CRUISER - UT_FIRST_SHIP), 6);
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, nullptr);
  // The range is that of convoy interception, 2..6 here, not the battle damage of 1..2. Both ends
  // can come up.
  queueRandomDraws(draws({{{2, 6}, 5}, {{2, 6}, 2}, {{2, 6}, 6}}));
  EXPECT_EQ(s->rollDamage(), 5);
  EXPECT_EQ(s->rollDamage(), 2);
  EXPECT_EQ(s->rollDamage(), 6);
  // Level 1: the check passes below 60.
  queueRandomDraws(draws({{{0, 100}, 59}, {{0, 100}, 60}}));
  EXPECT_TRUE(s->rollTechCheck());
  EXPECT_FALSE(s->rollTechCheck());
  w.country(1).setTechLevel(TB_NAVY, 5);
  // At level 5 the limit is 100, but the die runs from 0 to 100, so even the best level fails on a
  // 100.
  queueRandomDraws(draws({{{0, 100}, 99}, {{0, 100}, 100}}));
  EXPECT_TRUE(s->rollTechCheck());
  EXPECT_FALSE(s->rollTechCheck());
}

TEST(ShipValuesTest, LongCruiseAndPortDistanceLowerHitChanceAndDetection) {
  // Penalties are subtracted and may push a value below zero. The long cruise costs 50 points of
  // hit chance and 500 of detection, each zone beyond the free distance 10 and 100. In the last
  // case 25 turns at sea and one zone too many give 40 - 50 - 10 = -20 and 200 - 500 - 100 = -400.
  struct Case {
    const char* what;
    bool inFleet;
    int formation;
    int zonesToPort;  // the fleet's node lies this many links from the port
    int turn, lastInPort;
    int hitChance, detecting;
  };
  // Level 1: 40 % base hit chance, detection 200.
  const Case cases[] = {
      {"outside a fleet", false, FF_REGULAR, 4, 50, 0, 40, 200},
      {"near port, fresh", true, FF_REGULAR, 1, 10, 0, 40, 200},
      {"long cruise", true, FF_REGULAR, 1, 11, 0, -10, -300},
      {"raiders not yet", true, FF_RAIDERS, 1, 20, 0, 40, 200},
      {"two zones too far", true, FF_REGULAR, 3, 0, 0, 20, 0},
      {"raiders one too far", true, FF_RAIDERS, 3, 0, 0, 30, 100},
      {"both", true, FF_REGULAR, 2, 30, 5, -20, -400},
  };
  for (const Case& c : cases) {
    ShipWorld w;
    w.host.turn = c.turn;
    // The fleet stands on the first zone, so a chain of n zones puts it n links from the port.
    int first = w.zoneChain(c.zonesToPort);
    // Without a fleet there is no position or formation to judge, so even 50 turns at sea cost
    // nothing.
    cFleet* f = c.inFleet ? w.fleet(1, 1, first) : nullptr;
    if (f) f->formation = c.formation;
    cJednostkaMorska* s = w.ship(1, UT_CRUISER, f);
    s->lastTurnInPort = c.lastInPort;
    EXPECT_EQ(s->getTurnsAtSea(), c.turn - c.lastInPort) << c.what;
    EXPECT_EQ(s->getHitChance(), c.hitChance) << c.what;
    EXPECT_EQ(s->getDetectingAbility(), c.detecting) << c.what;
  }
}

TEST(ShipValuesTest, ReconOfASeaNodeShowsEveryShipThere) {
  ShipWorld w;
  int zone = w.zoneChain(1);
  w.war(1, 2);
  cFleet* own = w.fleet(1, 1, zone);
  cFleet* enemy = w.fleet(2, 2, zone);
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, own);
  cJednostkaMorska* e = w.ship(2, UT_SUBMARINE, enemy);
  e->spottedLevel = 0;
  // Ship counts are grouped from the viewer's side; seen by country 1, the submarine of country 2
  // falls under the enemy group.
  w.model().seaGraph.viewingCountryId = 1;
  // The recon still draws the detection roll of every enemy ship; here it always sees.
  w.setInt(kSlot_DetectingEnemyFleets_BasicChanceInCurrentSeaZone, 100);
  s->reconSeaNode(zone, 0);
  EXPECT_TRUE(s->reconDone);
  EXPECT_EQ(e->spottedLevel, 6);
  EXPECT_EQ(w.model().seaGraph.getNode(zone)->shipCounts[SG_ENEMY][UT_SUBMARINE - UT_FIRST_SHIP], 1);
  EXPECT_TRUE(portMarkersOwnShipsOnly);
}

namespace {

struct SurpriseCase {
  const char* what;
  int type;
  int formation;
  bool enemyPresent;
  std::vector<int> dice;  // raw draws
  bool attempted;
  int targetHp;  // after the attack, target starting at 2
  const wchar_t* text;
  int lostReports;
};

}  // namespace

TEST(ShipValuesTest, SurpriseAttackPaths) {
  const wchar_t* kCarrierDestroyed =
      L"aircraft_from_Ship1_(Country1)_detected_in_Node1_and_attacked_Ship3_(Country2)._target_was_"
      L"destroyed!";
  const wchar_t* kCarrierDamaged =
      L"aircraft_from_Ship1_(Country1)_detected_in_Node1_and_attacked_Ship3_(Country2)._target_was_damaged.";
  const wchar_t* kSubFailed =
      L"Ship1_(Country1)_detected_in_Node1_Ship3_(Country2)_and_launched_surprise_attack._attack_failed.";
  const wchar_t* kSubDamaged =
      L"Ship1_(Country1)_detected_in_Node1_Ship3_(Country2)_and_launched_surprise_attack._target_was_"
      L"damaged.";
  // Chances are per mille: a carrier passes with 100 and fails with 101. The raider cases use 75,
  // the last passing value for submarines.
  const int pass = drawFor(1, 1000, 100), fail = drawFor(1, 1000, 101);
  // The target die spans 1..2 here, where the enemy's only living ship has 2 hit points, and 1..1
  // in the sinking case, where it has 1. At level 1 the technology check passes below 60.
  const int target1 = drawFor(1, 2, 1), techOk = drawFor(0, 100, 0), techBad = drawFor(0, 100, 60);
  // The base hit chance is 40 percent at level 1, so 40 is the last hit and 41 the first miss.
  const int hit = drawFor(1, 100, 40), miss = drawFor(1, 100, 41);
  // Dice are drawn in a fixed order: chance, target, technology, hit. Ships that may not attack
  // draw none, and the chance is rolled even when no enemy is there. A failed technology check
  // still draws the hit die; a hit then leaves the target at 2, though the text says damaged.
  const SurpriseCase cases[] = {
      {"battleship never", UT_BATTLESHIP, FF_RAIDERS, true, {}, false, 2, L"wait...", 0},
      {"regular submarine never", UT_SUBMARINE, FF_REGULAR, true, {}, false, 2, L"wait...", 0},
      {"cargo never", UT_CARGO, FF_RAIDERS, true, {}, false, 2, L"wait...", 0},
      {"check failed", UT_AIRCRAFT_CARRIER, FF_REGULAR, true, {fail}, false, 2, L"wait...", 0},
      {"no enemy", UT_AIRCRAFT_CARRIER, FF_REGULAR, false, {pass}, false, 2, L"wait...", 0},
      {"carrier hits",
       UT_AIRCRAFT_CARRIER,
       FF_REGULAR,
       true,
       {pass, target1, techOk, hit},
       true,
       1,
       kCarrierDamaged,
       0},
      {"hit without damage",
       UT_AIRCRAFT_CARRIER,
       FF_REGULAR,
       true,
       {pass, target1, techBad, hit},
       true,
       2,
       kCarrierDamaged,
       0},
      {"raider misses",
       UT_SUBMARINE,
       FF_RAIDERS,
       true,
       {drawFor(1, 1000, 75), target1, techOk, miss},
       true,
       2,
       kSubFailed,
       0},
      {"raider hits",
       UT_SUBMARINE,
       FF_RAIDERS,
       true,
       {drawFor(1, 1000, 75), target1, techOk, hit},
       true,
       1,
       kSubDamaged,
       0},
  };
  for (const SurpriseCase& c : cases) {
    ShipWorld w;
    int zone = w.zoneChain(1);
    w.war(1, 2);
    cFleet* own = w.fleet(1, 1, zone);
    own->formation = c.formation;
    // Without an enemy at the zone the fleet waits in the port next door, so it exists but is out
    // of reach.
    cFleet* enemy = w.fleet(2, 2, c.enemyPresent ? zone : zone + 1);
    cJednostkaMorska* s = w.ship(1, c.type, own);
    // This second own ship takes number 2, which is why the target is called Ship3 in the texts.
    w.ship(1, UT_CRUISER, own);
    cJednostkaMorska* target = w.ship(2, UT_CRUISER, enemy, 2);
    w.ship(2, UT_CRUISER, enemy, 0);  // sunk already: never a candidate
    queueRandomDraws(c.dice);
    // A starting text that no path produces shows that refused attacks write their own message
    // too.
    std::wstring text = L"old";
    EXPECT_EQ(s->trySurpriseAttack(&text), c.attempted) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(target->hp, c.targetHp) << c.what;
    // Queued behind whatever is left: if the attack drew too few dice, a leftover one would come
    // out before 4242.
    queueRandomDraws({4242});
    EXPECT_EQ(rawRandom(), 4242) << c.what << ": every queued die was drawn";
    if (c.attempted) {
      ASSERT_EQ(w.host.reports.size(), 1u) << c.what;
      EXPECT_EQ(w.host.reports[0].type, RT_BATTLES_AT_SEA);
      // The report goes to the country attacked, not to the attacker, and its column of -1 ties it
      // to no hex.
      EXPECT_EQ(w.host.reports[0].countryId, 2);
      EXPECT_EQ(w.host.reports[0].text, c.text);
      EXPECT_EQ(w.host.reports[0].col, -1);
    } else {
      EXPECT_TRUE(w.host.reports.empty()) << c.what;
    }
  }

  // A hit that sinks the target also tells the owner of its fleet which ship was lost.
  ShipWorld w;
  int zone = w.zoneChain(1);
  w.war(1, 2);
  cJednostkaMorska* s = w.ship(1, UT_AIRCRAFT_CARRIER, w.fleet(1, 1, zone));
  w.ship(1, UT_CRUISER, s->fleet);
  cFleet* enemy = w.fleet(2, 2, zone);
  cJednostkaMorska* target = w.ship(2, UT_CRUISER, enemy, 1);
  queueRandomDraws({pass, drawFor(1, 1, 1), techOk, hit});
  std::wstring text;
  EXPECT_TRUE(s->trySurpriseAttack(&text));
  EXPECT_EQ(target->hp, 0);
  EXPECT_EQ(text, kCarrierDestroyed);
  ASSERT_EQ(w.host.reports.size(), 2u);
  // The loss is reported first, the battle after it.
  EXPECT_EQ(w.host.reports[0].type, RT_LOST_NAVAL_UNITS);
  EXPECT_EQ(w.host.reports[0].countryId, 2);
  // Semicolons part the fields and a newline splits each in two: ship and fleet, attacker and
  // country, place and cause.
  EXPECT_EQ(w.host.reports[0].text, L"Ship3\nFleet2;Ship1\nCountry1;Node1\nSurprise attack");
  EXPECT_EQ(w.host.reports[1].type, RT_BATTLES_AT_SEA);
  EXPECT_EQ(w.host.reports[1].text, kCarrierDestroyed);
  EXPECT_EQ(w.model().ships.size(), 3u) << "a sunk target is left for the sea-battle search to remove";
}
