// The human player's amphibious assault on an enemy unit: the battle, then the advantage test
// when the defender neither fell nor left.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "base/helpers.h"
#include "base/settings.h"
#include "units/unit_hooks.h"
#include "world/assault_plan.h"
#include "world/battle_fixture.h"
#include "world/combat_result.h"

using namespace vh;
using vhtest::BattleGame;

namespace {

// The attacking side for the tests here: country 1's infantry division aboard an amphibious ship,
// in a sea zone that fills column 5 of the 8 x 8 map, beside the target hex (4, 3). The three
// members only point at objects handed to the game's lists, so ship must not be read after an
// assault that takes it out of the game.
struct Landing {
  explicit Landing(BattleGame& g) {
    const int zone = g.seaNode(SNK_SEA_ZONE, 5, 3, L"Channel");
    for (int r = 0; r < 8; ++r) g.water(5, r, zone);
    auto f = std::make_unique<cFleet>();
    f->id = ++g.game().fleetIdCounter;
    f->ownerId = 1;
    f->seaNodeId = zone;
    fleet = f.get();
    g.game().fleets.push_back(std::move(f));
    auto s = std::make_unique<cJednostkaMorska>();
    s->setType(UT_AMPHIBIOUS);
    s->ownerId = 1;
    s->id = ++g.game().nextShipId;
    s->hp = s->maxHp = 2;
    ship = s.get();
    fleet->addShip(ship);
    g.game().ships.push_back(std::move(s));
    attacker = new cJednostkaLadowa();
    attacker->setType(UT_INFANTRY_DIVISION);
    attacker->ownerId = 1;
    attacker->level = 1;
    attacker->strengthValue = 100;
    attacker->effectiveness = 100;
    attacker->actionPoints = attacker->startingActionPoints = 10;
    attacker->name = L"Marines";
    // The link has two ends, and a refused landing must leave both as set here.
    attacker->transporter = ship;
    ship->carriedUnit = attacker;
    g.game().amphibiousUnits.emplace_back(attacker);
    g.control(4, 3, 2);
  }
  cFleet* fleet = nullptr;
  cJednostkaMorska* ship = nullptr;
  cJednostkaLadowa* attacker = nullptr;
};

}  // namespace

TEST(AmphibiousAssaultTest, AdvantageDecidesABattleThatLeftTheDefenderStanding) {
  struct Case {
    const char* what;
    int advantage;
    int defenderEffectiveness;
    bool landed;
    int defenderStrengthLeft;  // -1: the defender is gone
  };
  // A division of 10 (effectiveness 90 for the landing) against a corps of 15. At effectiveness
  // 50 the battle leaves the defender on its hex at 60 %, effective 4.5 against 8.5 x 0.9.
  const Case cases[] = {
      {"advantage 1 is enough", 1, 50, true, -1},
      {"advantage 2 is not", 2, 50, false, 60},
      {"a strong defender", 1, 100, false, 100},
      {"the battle destroys the defender", 2, 20, true, -1},
  };
  // At effectiveness 50 the defender keeps 15 x 0.6 = 9 points, effective 4.5, against 8.5 x 0.9 =
  // 7.65. That is 1.7 times as much, so a modifier of 1 is met and one of 2, which asks for 9, is
  // not. At effectiveness 100 its 15 outweigh even an attacker without losses, 10 x 0.9 = 9.
  for (const Case& c : cases) {
    BattleGame g(8, 8);
    g.game().temp.currentCountry = &g.country(1);
    // Set for all three countries, so the result does not hang on whose constant the assault
    // reads.
    for (int id = 1; id <= 3; ++id)
      g.country(id).consts.setInt(kSlot_AmphibiousInvasion_AttackersAdvantageModifier, c.advantage);
    Landing l(g);
    auto* d = g.land(2, 4, 3, UT_INFANTRY_CORPS, 5, 100);
    d->effectiveness = c.defenderEffectiveness;
    BattleGame::dice(6, 1, {{100, 100}});  // a retreat roll, if any, stands fast
    cJednostkaLadowa* a = l.attacker;
    a->amphibiousAssault(4, 3);
    bool attackerAlive = false, defenderAlive = false;
    // The loser may already be destroyed, so a and d are compared as addresses only; their fields
    // are read just in the branch where that unit has survived.
    for (auto* u : pointers(g.game().landUnits)) {
      attackerAlive = attackerAlive || u == a;
      defenderAlive = defenderAlive || u == d;
    }
    // Holds in all four cases: the assault uses up the ship even when it fails, so a beaten
    // attacker has no transport to return to.
    EXPECT_TRUE(g.game().ships.empty()) << c.what << ": the ship leaves the game";
    EXPECT_TRUE(g.game().amphibiousUnits.empty()) << c.what;
    EXPECT_EQ(attackerAlive, c.landed) << c.what;
    EXPECT_EQ(defenderAlive, c.defenderStrengthLeft >= 0) << c.what;
    if (c.landed) {
      EXPECT_EQ(g.hex(4, 3).unit, a) << c.what;
      EXPECT_EQ(g.hex(4, 3).controllerId, 1) << c.what;
      EXPECT_EQ(a->transporter, nullptr) << c.what;
      EXPECT_EQ(a->spottedLevel, SL_FULL) << c.what;
    } else {
      EXPECT_EQ(g.hex(4, 3).unit, d) << c.what;
      EXPECT_EQ(d->strengthValue, c.defenderStrengthLeft) << c.what;
      EXPECT_EQ(g.hex(4, 3).controllerId, 2) << c.what;
    }
  }
}

// Lands twice, watched first by country 3, which has no part in the battle, then by the attacker's
// own country 1. The landing succeeds both times; the display, the wait and the mark on the hex
// differ.
TEST(AmphibiousAssaultTest, ComputerAssaultShowsItsResultOnlyWhenSeen) {
  // The stop flag keeps the waits from sleeping.
  std::atomic<bool> stop{true};
  setThreadStopFlag(&stop);
  // Static because a local class cannot use the enclosing function's automatic variables; each
  // pass therefore resets them before it lands.
  static int shown = 0;
  static bool waited = false;
  struct Results : iCombatResultView {
    void showCombatResult(const sCombatResult& result, float, bool wait) override {
      ++shown;
      waited = wait;
      EXPECT_EQ(result.attackerCountryId, 1);
    }
  } results;
  std::optional<tScopedService<iCombatResultView>> scoped;
  scoped.emplace(combatResultViewSlot(), results);
  for (bool visible : {false, true}) {
    BattleGame g(8, 8);
    settings().delays[DELAY_HUMAN_COMBAT_RESULT].store(1000.0f);
    g.game().temp.lastPlayerCountry = &g.country(visible ? 1 : 3);
    Landing l(g);
    auto* d = g.land(2, 4, 3, UT_INFANTRY_CORPS, 5, 100);
    d->effectiveness = 50;
    BattleGame::dice(6, 1, {{100, 100}});
    shown = 0;
    waited = false;
    EXPECT_TRUE(l.attacker->aiAmphibiousLanding(4, 3)) << visible;
    EXPECT_EQ(g.hex(4, 3).unit, l.attacker) << visible;
    EXPECT_EQ(l.attacker->strengthValue < 100, true) << visible << ": an assault keeps its battle losses";
    EXPECT_EQ(shown, visible ? 1 : 0);
    EXPECT_EQ(waited, visible);
    EXPECT_EQ((g.hex(4, 3).highlight & HL_AI_SCRATCH) != 0, visible);
  }
  // Ends the registration while results still exists; the flag is cleared next, as no pointer to
  // the local stop may outlive the test.
  scoped.reset();
  setThreadStopFlag(nullptr);
}

// A landing on a hex held by a unit that is no enemy is refused before anything changes: the
// unit stays aboard, the ship in the game, and the program runs on.
TEST(AmphibiousAssaultTest, LandingOnAFriendlyUnitIsRefusedUnchanged) {
  // Both ways in are tried. The computer's call reports the refusal by returning false; for the
  // player's call it is read from the unchanged state and the log.
  for (bool computer : {false, true}) {
    BattleGame g(8, 8);
    g.game().temp.currentCountry = &g.country(1);
    Landing l(g);
    auto* friendly = g.land(1, 4, 3, UT_INFANTRY_DIVISION, 1, 100);
    cJednostkaLadowa* a = l.attacker;
    if (computer)
      EXPECT_FALSE(a->aiAmphibiousLanding(4, 3));
    else
      a->amphibiousAssault(4, 3);
    EXPECT_EQ(a->transporter, l.ship) << computer;
    EXPECT_EQ(l.ship->carriedUnit, a) << computer;
    EXPECT_EQ(g.game().ships.size(), 1u) << computer;
    EXPECT_EQ(g.game().amphibiousUnits.size(), 1u) << computer;
    EXPECT_EQ(g.hex(4, 3).unit, friendly) << computer;
    EXPECT_NE(vhtest::readLogText().find(L"the landing is refused"), std::string::npos) << computer;
  }
}
