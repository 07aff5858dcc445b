// The land battle with exact dice: overrun bounds, attacks below 1:1, a lone air defender,
// retreat direction and its tie roll, surrender without a free hex, the attacked flags, the
// modifiers and the result record.
#include <gtest/gtest.h>

#include "base/random.h"
#include "base/string_base.h"
#include "base/text.h"
#include "battle_fixture.h"
#include "dialogs/panel.h"
#include "world/assault_plan.h"
#include "world/combat_result.h"

using namespace vh;
using vhtest::BattleGame;

namespace {

bool logHas(const std::wstring& part) { return vhtest::readLogText().find(part) != std::wstring::npos; }

// The defender's hex (2, 2); direction 0 is the hex above it, 3 the one below.
constexpr int kC = 2, kR = 2;

sAssaultPlan planOn(BattleGame& g, cUnit* defender, std::initializer_list<std::pair<int, cUnit*>> slots) {
  sAssaultPlan p;
  p.defender = defender;
  p.targetCol = defender->col;
  p.targetRow = defender->row;
  for (auto [d, u] : slots) p.setAttacker(d, u);
  static_cast<void>(g);
  return p;
}

// The neighbour of the defender's hex in a direction.
std::pair<int, int> at(int d) {
  int c = 0, r = 0;
  cMap::neighbourPosition(kC, kR, d, c, r);
  return {c, r};
}

}  // namespace

TEST(CombatResult, ResetKeepsTheHexAndTheTextsStorage) {
  sCombatResult r;
  EXPECT_EQ(r.kind, CK_LAND_BATTLE);
  EXPECT_EQ(r.attackerCountryId, -1);
  EXPECT_EQ(r.defenderCountryId, -1);
  r.col = 4;
  r.row = 5;
  r.kind = 3;
  r.attackerLosses = 2;
  r.defenderInfoText = L"text";
  r.cityHit = r.interceptionDecided = true;
  EXPECT_EQ(r.reset(), 0);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.attackerLosses, 0.0f);
  EXPECT_TRUE(r.defenderInfoText.empty());
  EXPECT_FALSE(r.cityHit || r.interceptionDecided);
  EXPECT_EQ(r.col, 4);
  EXPECT_EQ(r.row, 5);
  for (auto [kind, key] : {std::pair{0, "combatresult_land_battle_title"},
                           std::pair{9, "combatresult_carrier_airstrike_sea_zone_title"},
                           std::pair{10, "combatresult_unknown_battle_title"},
                           std::pair{-1, "combatresult_unknown_battle_title"}})
    EXPECT_STREQ(combatResultTitleKey(kind), key) << kind;
}

TEST(LandBattle, SlotsAndTheFirstAttackersCountry) {
  BattleGame g;
  auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 100);
  auto* a = g.land(1, at(4).first, at(4).second, UT_INFANTRY_DIVISION, 1, 100);
  auto* b = g.land(3, at(1).first, at(1).second, UT_INFANTRY_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{4, a}, {1, b}});
  EXPECT_EQ(p.countAttackers(), 2);
  EXPECT_TRUE(p.hasAttacker(a));
  EXPECT_EQ(p.getAttackerCountry()->id, 3);  // the lowest slot
  p.removeAttacker(b);
  EXPECT_EQ(p.getAttackerCountry()->id, 1);
  EXPECT_EQ(p.clearAttacker(4), 4);
  EXPECT_EQ(p.countAttackers(), 0);
  EXPECT_EQ(p.getAttackerCountry(), nullptr);
  EXPECT_EQ(p.getRiverModifier(), 0.0f);
}

TEST(LandBattle, ModifiersFollowTheHexAndTheUnits) {
  BattleGame g;
  auto* d = g.land(2, kC, kR, UT_ARMOURED_DIVISION, 1, 100);
  auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{0, a}});
  EXPECT_FLOAT_EQ(p.getArmourModifier(), 0.8f);  // no armour against armour
  EXPECT_FLOAT_EQ(p.getDirectionsModifier(), 1.0f);
  g.hex(kC, kR).fortification = 2;
  EXPECT_FLOAT_EQ(p.getFortificationModifier(), 1.0f - 15.0f * 2 / 100.0f);
  g.hex(kC, kR).rivers = 0x3F;  // a river on every side
  EXPECT_FLOAT_EQ(p.getRiverModifier(), 0.5f);
  // An allied unit of another country next to the defender counts as a direction.
  g.alliance(1, AL_ALLIES);
  g.alliance(3, AL_ALLIES);
  g.land(3, at(3).first, at(3).second, UT_INFANTRY_DIVISION, 1, 100);
  EXPECT_EQ(p.countAlliedNeighbours(), 1);
  EXPECT_FLOAT_EQ(p.getDirectionsModifier(), 1.1f);
  // The defender's own country's unit on a corner cell of the 3 x 3 block adds to its defence.
  g.land(2, kC + 1, kR - 1, UT_INFANTRY_DIVISION, 1, 50);
  std::vector<cUnit*> allies;
  EXPECT_EQ(p.listDefenderAllies(allies), 1);
  EXPECT_FLOAT_EQ(p.getAlliesBonus(), 5.0f * 0.05f);
  EXPECT_TRUE(logHas(L" Total bonus: 0.250000"));
}

TEST(LandBattle, AttackPanelShowsTheOddsTheBattleFightsWith) {
  // Armour and infantry against an entrenched city on a river with an ally next to it: every
  // modifier differs from 1, so two computations could not agree by chance.
  BattleGame g;
  g.city(kC, kR);
  g.hex(kC, kR).fortification = 1;
  g.hex(kC, kR).rivers = 0x01;
  auto* d = g.land(2, kC, kR, UT_INFANTRY_CORPS, 2, 90);
  auto* tanks = g.land(1, at(0).first, at(0).second, UT_ARMOURED_DIVISION, 2, 100);
  auto* foot = g.land(1, at(3).first, at(3).second, UT_INFANTRY_DIVISION, 1, 80);
  g.alliance(1, AL_ALLIES);
  g.alliance(3, AL_ALLIES);
  g.land(3, at(1).first, at(1).second, UT_INFANTRY_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{0, tanks}, {3, foot}});
  sAssaultFigures shown;
  assaultFigures(p, shown);
  const sAssaultOdds planned = p.battleOdds();
  const int columnShown = p.computeColumn();
  BattleGame::dice(3, 3);
  sCombatResult r;
  ASSERT_TRUE(p.resolveBattle(&r));
  const sLandBattleTrace& fought = lastLandBattle();
  EXPECT_FLOAT_EQ(static_cast<float>(shown.attackEffective), fought.attack);
  EXPECT_FLOAT_EQ(static_cast<float>(shown.defenceEffective), fought.defence);
  EXPECT_FLOAT_EQ(static_cast<float>(shown.odds), fought.odds);
  EXPECT_EQ(shown.column, fought.column);
  EXPECT_FLOAT_EQ(planned.odds, fought.odds);
  EXPECT_EQ(columnShown, std::min(fought.column, 7));
  // Each side's strength times its modifier is its effective strength: the armour in a city
  // counts for the tanks' share of the attack only.
  EXPECT_NEAR(shown.attackStrength * shown.attackerTotalModifier, fought.attack, 1e-4 * fought.attack);
  EXPECT_NEAR(shown.defenderBaseStrength * shown.defenderTotalModifier, fought.defence,
              1e-4 * fought.defence);
  // The result dialog's effective strengths are the panel's, not the raw sums.
  auto effectiveLine = [](double v) { return formatText("combatresult_land_battle_eff_strength", v); };
  EXPECT_NE(r.attackerInfoText.find(effectiveLine(shown.attackEffective)), std::wstring::npos)
      << toUtf8(r.attackerInfoText);
  EXPECT_NE(r.defenderInfoText.find(effectiveLine(shown.defenceEffective)), std::wstring::npos)
      << toUtf8(r.defenderInfoText);
}

TEST(LandBattle, AttackPanelsModifierHasTheArmourInACity) {
  // Tanks alone against a city from two directions: 110 % for the directions and, as the battle
  // fights, 70 % for armour in a city.
  BattleGame g;
  g.city(kC, kR);
  auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 100);
  auto* north = g.land(1, at(0).first, at(0).second, UT_ARMOURED_DIVISION, 1, 100);
  auto* south = g.land(1, at(3).first, at(3).second, UT_ARMOURED_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{0, north}, {3, south}});
  ASSERT_FLOAT_EQ(p.getDirectionsModifier(), 1.1f);
  ASSERT_FLOAT_EQ(p.getArmourInCityModifier(), 0.7f);
  sAssaultFigures shown;
  assaultFigures(p, shown);
  EXPECT_NEAR(shown.attackerTotalModifier, 1.1 * 0.7, 1e-6);
  EXPECT_FLOAT_EQ(p.getAttackerTotalModifier(), static_cast<float>(shown.attackerTotalModifier));
  BattleGame::dice(3, 3);
  sCombatResult r;
  ASSERT_TRUE(p.resolveBattle(&r));
  EXPECT_NEAR(shown.attackStrength * shown.attackerTotalModifier, lastLandBattle().attack, 1e-4);
}

TEST(LandBattle, OverrunStartsAtOddsOfEight) {
  struct Case {
    int attackerStrength;  // a mechanised division of 10 points against a defender of 1.0
    int attackerDie, defenderDie;
    bool overrun;
    int defenderStrengthAfter;  // percent; -1 destroyed
    int attackerStrengthAfter;
    float attackerLosses;
  };
  for (Case k :
       {Case{79, 1, 1, false, 3, 79, 0.0f},   // 7.9: column 7, 70 % lost, factor 0 for a 1
        Case{79, 4, 6, false, -1, 77, 0.2f},  // column 7 with a 4: 100 %; 0.2 x 1 point
        Case{80, 1, 1, true, -1, 78, 0.0f},   // 8.0: overrun, the attackers lose 2 % whatever the dice
        Case{80, 6, 6, true, -1, 78, 0.0f}}) {
    BattleGame g;
    g.city(kC, kR);  // no retreat from a city
    auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 10);
    auto* a = g.land(1, at(0).first, at(0).second, UT_MECHANIZED_DIVISION, 1, k.attackerStrength);
    sAssaultPlan p = planOn(g, d, {{0, a}});
    BattleGame::dice(k.attackerDie, k.defenderDie);
    sCombatResult r;
    ASSERT_TRUE(p.resolveBattle(&r));
    const std::string what = std::to_string(k.attackerStrength) + "/" + std::to_string(k.attackerDie);
    EXPECT_EQ(lastLandBattle().overrun, k.overrun) << what;
    EXPECT_EQ(lastLandBattle().column, k.overrun ? 8 : 7) << what;
    if (k.defenderStrengthAfter < 0) {
      EXPECT_EQ(p.defender, nullptr) << what;
      EXPECT_TRUE(r.defenderDestroyed) << what;
      EXPECT_EQ(g.hex(kC, kR).unit, nullptr) << what;
    } else {
      EXPECT_EQ(d->strengthValue, k.defenderStrengthAfter) << what;
    }
    EXPECT_EQ(a->strengthValue, k.attackerStrengthAfter) << what;
    EXPECT_FLOAT_EQ(r.defenderLosses, k.defenderStrengthAfter < 0 ? 1.0f : 0.7f) << what;
    EXPECT_FLOAT_EQ(r.attackerLosses, k.attackerLosses) << what;  // an overrun's are not counted here
    EXPECT_EQ(logHas(L"Defender destroyed by overrun!"), k.overrun) << what;
  }
}

TEST(LandBattle, BelowOneToOneTheDefenderKeepsItsStrengthButTheAttackersPay) {
  BattleGame g;
  // 10 against a level 5 infantry corps of 15: odds 0.67.
  auto* d = g.land(2, kC, kR, UT_INFANTRY_CORPS, 5, 100);
  auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{0, a}});
  BattleGame::dice(6, 6);
  sCombatResult r;
  ASSERT_TRUE(p.resolveBattle(&r));
  EXPECT_TRUE(lastLandBattle().weakerThanOneToOne);
  EXPECT_EQ(lastLandBattle().column, 1);
  EXPECT_EQ(d->strengthValue, 100);
  EXPECT_EQ(r.defenderLosses, 0.0f);
  // 40 % of 100 is 40 points of 15 max = 6 computed; the factor 0.5 of a defender's 6 makes 3.
  EXPECT_FLOAT_EQ(r.attackerLosses, 3.0f);
  EXPECT_EQ(a->strengthValue, 70);
  EXPECT_FALSE(r.defenderRetreated);
  EXPECT_TRUE(
      logHas(L"attack_was_weaker_than_1:1,_losses_will_be_calculated_for_defender_but_won't_be_inflicted!"));
  // The result says so beside the column, not only the log.
  const std::wstring weak = stringBase().getText("combatresult_weaker_than_one_to_one");
  EXPECT_NE(r.attackerInfoText.find(L"Column: 1\n" + weak), std::wstring::npos) << toUtf8(r.attackerInfoText);
}

TEST(LandBattle, LoneAirDefenderIsDestroyedOnlyAboveSixtyPercent) {
  struct Case {
    int attackerStrength;  // an infantry division of 10 max against 0.2
    int attackerDie;
    bool destroyed;
    float loss;
  };
  // No armour against a defender that is not a land unit: 0.8. 1.3 x 0.8 / 0.2 = 5.2.
  for (Case k : {Case{13, 2, false, 0.15f},   // column 5, 60 %: 0.15 lost, survives
                 Case{13, 3, true, 0.175f},   // 70 %: destroyed
                 Case{1, 6, false, 0.0f}}) {  // 0.1 against 0.2: weaker than 1:1, no effect
    BattleGame g;
    auto* d = g.unit<cJednostkaLotnicza>(2, kC, kR);
    d->setType(UT_FIGHTER);
    d->strengthValue = 10;
    auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, k.attackerStrength);
    sAssaultPlan p = planOn(g, d, {{0, a}});
    BattleGame::dice(k.attackerDie, 1);
    sCombatResult r;
    ASSERT_TRUE(p.resolveBattle(&r));
    EXPECT_EQ(r.defenderDestroyed, k.destroyed) << k.attackerDie;
    EXPECT_EQ(p.defender == nullptr, k.destroyed) << k.attackerDie;
    EXPECT_NEAR(r.defenderLosses, k.loss, 1e-6) << k.attackerDie;
    EXPECT_EQ(a->strengthValue, k.attackerStrength) << "the attackers lose nothing";
    EXPECT_EQ(r.attackerLosses, 0.0f);
    EXPECT_FALSE(r.defenderRetreated);
    EXPECT_TRUE(logHas(L"Air unit on the ground defends itself"));
  }
}

TEST(LandBattle, RetreatGoesAwayFromTheAttackersAndTiesAreRolled) {
  struct Case {
    std::vector<int> slots;                  // attackers' directions
    std::vector<std::pair<int, int>> rolls;  // after the retreat roll: the tie rolls of 1..2
    int expected;                            // direction of the hex the defender retreats to
  };
  for (const Case& k : {Case{{0}, {}, 3},                           // the hex opposite the attacker
                        Case{{0, 3}, {{2, 2}, {2, 1}, {2, 2}}, 4},  // 1, 2, 4, 5 all worth 11
                        Case{{0, 3}, {{2, 1}, {2, 2}, {2, 2}}, 2}}) {
    BattleGame g;
    // A half-strength defender (5 of 10): column 2 with one attacker of 10, or two of 5 with 1.1.
    auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 50);
    sAssaultPlan p;
    p.defender = d;
    p.targetCol = kC;
    p.targetRow = kR;
    for (int s : k.slots)
      p.setAttacker(
          s, g.land(1, at(s).first, at(s).second, UT_INFANTRY_DIVISION, 1, k.slots.size() == 1 ? 100 : 50));
    // Die 1 at column 2: 20 % -> 10 points; strength 40 % left; chance trunc(0.75 x 60 x 0.7) = 31.
    std::vector<std::pair<int, int>> rolls = {{100, 30}};
    rolls.insert(rolls.end(), k.rolls.begin(), k.rolls.end());
    BattleGame::dice(1, 1, rolls);
    sCombatResult r;
    ASSERT_TRUE(p.resolveBattle(&r));
    ASSERT_EQ(lastLandBattle().column, 2);
    EXPECT_TRUE(r.defenderRetreated);
    EXPECT_TRUE(logHas(L"CHANCE=31%"));
    const auto [c, row] = at(k.expected);
    EXPECT_EQ(d->col, c) << k.expected;
    EXPECT_EQ(d->row, row) << k.expected;
    EXPECT_EQ(g.hex(c, row).unit, d);
    EXPECT_EQ(g.hex(kC, kR).unit, nullptr);
    EXPECT_EQ(g.hex(c, row).controllerId, 2) << "the enemy's hex is taken";
    EXPECT_NE(r.defenderInfoText.find(L"retreats!"), std::wstring::npos);
    // Two attackers mark everyone as having fought; one does not.
    EXPECT_EQ(d->wasAttacked, k.slots.size() > 1);
  }
}

TEST(LandBattle, RetreatRollAtTheChanceStandsFast) {
  BattleGame g;
  auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 50);
  auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{0, a}});
  BattleGame::dice(1, 1, {{100, 31}});
  sCombatResult r;
  ASSERT_TRUE(p.resolveBattle(&r));
  EXPECT_FALSE(r.defenderRetreated);
  EXPECT_EQ(d->col, kC);
  EXPECT_TRUE(logHas(L"Retreat check failed. Defender stands fast."));
}

TEST(LandBattle, PassedRetreatWithoutAFreeHexSurrenders) {
  BattleGame g;
  auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 50);
  auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, 100);
  for (int s = 1; s < 6; ++s) {
    if (s % 2)
      g.water(at(s).first, at(s).second);  // no controller
    else
      g.land(1, at(s).first, at(s).second, UT_INFANTRY_DIVISION, 1, 100);  // occupied, not in the plan
  }
  sAssaultPlan p = planOn(g, d, {{0, a}});
  BattleGame::dice(1, 1, {{100, 1}});
  sCombatResult r;
  ASSERT_TRUE(p.resolveBattle(&r));
  EXPECT_TRUE(r.defenderSurrendered);
  EXPECT_FALSE(r.defenderRetreated);
  EXPECT_EQ(p.defender, nullptr);
  EXPECT_EQ(g.hex(kC, kR).unit, nullptr);
  EXPECT_TRUE(logHas(L"surrenders!"));
}

TEST(LandBattle, OneAttackerSetsNoAttackedFlagsAndPaysTheAttack) {
  BattleGame g;
  g.city(kC, kR);
  auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 100);
  auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, 100);
  sAssaultPlan p = planOn(g, d, {{0, a}});
  BattleGame::dice(3, 3);
  sCombatResult r;
  ASSERT_TRUE(p.resolveBattle(&r));
  EXPECT_FALSE(d->wasAttacked);
  EXPECT_FALSE(a->attacked);
  EXPECT_EQ(a->actionPoints, 8);  // AttackCost/WarfareLevel0 = 2
  EXPECT_EQ(a->experience, 1);
  EXPECT_EQ(d->experience, 1);
  EXPECT_EQ(r.attackerCountryId, 1);
  EXPECT_EQ(r.defenderCountryId, 2);
  EXPECT_EQ(r.col, kC);
  EXPECT_EQ(r.row, kR);
  EXPECT_TRUE(logHas(L"===REPORTS ADDED==="));
}

TEST(LandBattle, ComputerSideGetsOnePipMoreUpToSix) {
  struct Case {
    int attackerDie, defenderDie, bonusDraw;  // bonusDraw: raw draw of the 0.1 check
    int expectedDefenderDie;
  };
  for (Case k : {Case{3, 4, 32767, 5}, Case{3, 6, 32767, 6}, Case{3, 4, 0, 4}}) {
    BattleGame g;
    g.country(2).humanControlled = false;  // the defender plays by the computer
    g.city(kC, kR);
    auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 100);
    auto* a = g.land(1, at(0).first, at(0).second, UT_INFANTRY_DIVISION, 1, 100);
    sAssaultPlan p = planOn(g, d, {{0, a}});
    queueRandomDraws(
        {vhtest::drawFor(1, 6, k.attackerDie), vhtest::drawFor(1, 6, k.defenderDie), k.bonusDraw});
    sCombatResult r;
    ASSERT_TRUE(p.resolveBattle(&r));
    EXPECT_EQ(lastLandBattle().attackerDie, k.attackerDie);
    EXPECT_EQ(lastLandBattle().defenderDie, k.expectedDefenderDie);
  }
}

TEST(LandBattle, NoDefenderOrNoAttackerIsRefused) {
  BattleGame g;
  auto* d = g.land(2, kC, kR, UT_INFANTRY_DIVISION, 1, 100);
  sCombatResult r;
  sAssaultPlan empty;
  EXPECT_FALSE(empty.resolveBattle(&r));
  sAssaultPlan lone = planOn(g, d, {});
  EXPECT_FALSE(lone.resolveBattle(&r));
  EXPECT_EQ(r.defenderCountryId, 2);  // the steps before the attackers were counted took effect
  EXPECT_EQ(d->experience, 1);
}
