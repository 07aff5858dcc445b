// Strength, effectiveness, action points and commanders.
#include <gtest/gtest.h>

#include "base/string_base.h"
#include "unit_fixture.h"
#include "units/commander.h"
#include "units/unit.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

// Each row changes few terms from a base of 100, so the expected value can be worked out by hand.
// Two doctrine levels at 10 give 120, and a shore effect of 30.5 leaves 69.5, cut to 69. One turn
// without supply leaves about two thirds, 66, and from three turns on nothing is left. A result of
// zero or less becomes 1, but after experience is added: with a supply term of 0 and experience 5
// the answer is 5, not 6.
TEST(EffectivenessTest, TheEightSteps) {
  struct Case {
    const char* what;
    int doctrine, doctrineBonus;
    int supplyPct;  // effectiveness percentage of the unit's supply level
    int events;
    float shore, air;
    int experience, turnsWithoutSupply;
    int expected;
  } cases[] = {
      {"plain", 0, 20, 100, 0, 0, 0, 0, 0, 100},
      {"doctrine", 2, 10, 100, 0, 0, 0, 0, 0, 120},
      {"supply term", 0, 20, 80, 0, 0, 0, 0, 0, 80},
      {"events", 0, 20, 100, -50, 0, 0, 0, 0, 50},
      {"shore truncated", 0, 20, 100, 0, 30.5f, 0, 0, 0, 69},
      {"both effects truncated in turn", 0, 20, 100, 0, 30.5f, 10.7f, 0, 0, 58},
      {"experience adds", 0, 20, 100, 0, 0, 0, 10, 0, 110},
      {"a turn cut off", 0, 20, 100, 0, 0, 0, 0, 1, 66},
      {"cut off for good", 0, 20, 100, 0, 0, 0, 0, 3, 1},
      {"cut off longer still", 0, 20, 100, 0, 0, 0, 0, 4, 1},
      {"zero becomes one", 0, 20, 100, 0, 100, 0, 0, 0, 1},
      {"negative becomes one", 0, 20, 100, 0, 150, 0, 0, 0, 1},
      {"no supply term", 0, 20, 0, 0, 0, 0, 5, 0, 5},
  };
  for (const Case& c : cases) {
    UnitWorld w;
    w.setInt(kSlot_EffectivityBonusForEachWarfareDoctrineLevel_EffectivityBonusPercentage, c.doctrineBonus);
    w.country(1).setTechLevel(TB_LAND_DOCTRINE, c.doctrine);
    // The percentage is stored for supply level 5, so the unit's supply below must be 5 as well
    // for the row to apply.
    w.setSupplyRow(ST_EFFECTIVITY, 5, c.supplyPct);
    auto* u = w.land(1, 2, 2);
    u->supply = 5;
    u->eventsEffect = c.events;
    u->shoreBombardmentEffect = c.shore;
    u->airStrikeEffect = c.air;
    u->experience = c.experience;
    u->turnsWithoutSupply = c.turnsWithoutSupply;
    // The fields above are plain inputs; effectiveness stays at its old value until this call
    // recomputes it from them.
    u->updateEffectiveness();
    EXPECT_EQ(u->effectiveness, c.expected) << c.what;
  }
}

// Events and files may set the events effect and the experience anywhere in the int range
// (an event adds its delta unchecked): the sums saturate instead of overflowing.
TEST(EffectivenessTest, ValuesAtTheEndsOfTheIntRangeSaturate) {
  // The minimum is written as -kMax - 1 because 2147483648 does not fit an int, so the literal
  // with a minus sign would have a wider type.
  constexpr int kMax = 2147483647, kMin = -kMax - 1;
  struct Case {
    const char* what;
    int events, experience;
    float shore;
    int expected;
  } cases[] = {
      {"events at the top", kMax, 0, 0, kMax},
      {"events just below the top", kMax - 99, 0, 0, kMax},
      {"events at the bottom", kMin, 0, 0, 1},
      {"experience at the top", 0, kMax, 0, kMax},
      {"experience at the top, a penalty", 0, kMax, 150, kMax - 50},
      {"experience at the bottom, a penalty", 0, kMin, 150, 1},
  };
  // The sum is taken step by step. With events at kMax - 99, 100 + events would be kMax + 1 and
  // stops at kMax. With a shore effect of 150 the value is -50 before experience, and it is not
  // raised to 1 there: kMax experience gives kMax - 50. At the other end, -50 + kMin has to stop
  // at kMin and then becomes 1; a wrapped sum would turn up as a huge positive value.
  for (const Case& c : cases) {
    UnitWorld w;
    w.setSupplyRow(ST_EFFECTIVITY, 5, 100);
    auto* u = w.land(1, 2, 2);
    u->supply = 5;
    u->eventsEffect = c.events;
    u->experience = c.experience;
    u->shoreBombardmentEffect = c.shore;
    u->updateEffectiveness();
    EXPECT_EQ(u->effectiveness, c.expected) << c.what;
  }
}

// addExperience() returns the new experience, not the change applied. The calls build on each
// other: 90 rises to 100, and the next call starts from that 100 and falls to 0. The last start
// value plus kMax would overflow an int, so the sum must be bounded before it is formed.
TEST(ExperienceTest, GainsStayWithinZeroToHundredWhateverTheDelta) {
  constexpr int kMax = 2147483647, kMin = -kMax - 1;
  UnitWorld w;
  auto* u = w.land(1, 2, 2);
  u->experience = 90;
  EXPECT_EQ(u->addExperience(kMax), 100);
  EXPECT_EQ(u->addExperience(kMin), 0);
  u->experience = 5000000;  // beyond the range, as an older save may hold for an aircraft
  EXPECT_EQ(u->addExperience(kMax), 100);
}

// Skill 5 at 5 % a point gives the led unit 100 x 1.25 = 125. The second unit has no commander of
// its own and is helped from two hexes away: 0.5 / 2 x 0.5 = 0.125, so 112.5, cut to 112.
TEST(EffectivenessTest, CommanderOwnOrInRange) {
  UnitWorld w;
  w.setInt(kSlot_Commander_EffectivenessBonusForSkill, 5);
  w.setInt(kSlot_Commander_EffectivenessBonusForEachExpPoint, 0);
  w.setInt(kSlot_Commander_MaximumEffectivityForIndirect, 50);
  auto* led = w.land(1, 0, 0);
  w.commander(1, 1, UC_LAND, 5)->assignUnit(led);  // bonus 0.25
  led->updateEffectiveness();
  EXPECT_EQ(led->effectiveness, 125);

  auto* near = w.land(1, 5, 0);
  auto* hq = w.land(1, 7, 0);
  w.commander(2, 1, UC_LAND, 10)->assignUnit(hq);  // bonus 0.5, at 2 hexes 0.5 / 2 x 0.5
  // This has to come before updateEffectiveness(), which takes the indirect bonus from the
  // commander whose id is stored here.
  near->updateCommanderInRange();
  EXPECT_EQ(near->commanderInRangeId, 2);
  near->updateEffectiveness();
  EXPECT_EQ(near->effectiveness, 112);
}

// Read as unsigned, a cap of -1 is the largest possible value and so limits nothing, while a
// signed comparison would pull 120 down to -1.
TEST(EffectivenessTest, CapIsComparedUnsigned) {
  struct Case {
    int cap, before, after;
  } cases[] = {{90, 120, 90}, {-1, 120, 120}, {120, 120, 120}, {200, 150, 150}};
  for (const Case& c : cases) {
    UnitWorld w;
    w.setInt(kSlot_UnitConstraints_MaxUnitEffectiveness, c.cap);
    auto* u = w.land(1, 1, 1);
    // The other terms add up to 100 here, so experience alone brings the unit to the wanted value
    // before the cap: 20 for 120, 50 for 150.
    u->experience = c.before - 100;
    u->updateEffectiveness();
    EXPECT_EQ(u->effectiveness, c.after) << c.cap;
  }
}

// Experience and turns without supply are set to values that would move a land unit's result, and
// the aircraft ignores both. The maximum still applies to it: a cap of 70 gives 70.
TEST(EffectivenessTest, AirUnitsAreAlwaysHundredBeforeTheCap) {
  UnitWorld w;
  auto* a = w.air(1, 3, 3);
  a->experience = 40;
  a->turnsWithoutSupply = 5;
  a->updateEffectiveness();
  EXPECT_EQ(a->effectiveness, 100);
  w.setInt(kSlot_UnitConstraints_MaxUnitEffectiveness, 70);
  a->updateEffectiveness();
  EXPECT_EQ(a->effectiveness, 70);
}

TEST(EffectivenessTest, ShipsHaveNoEffectiveness) {
  UnitWorld w;
  cJednostkaMorska s;
  s.updateEffectiveness();  // an empty slot: nothing to check but that it runs
  s.updateCommanderInRange();
  EXPECT_EQ(s.commanderInRangeId, -1);
}

TEST(EffectivenessTest, HintListsTheTerms) {
  UnitWorld w;
  auto* u = w.land(1, 1, 1);
  u->eventsEffect = -5;
  std::wstring hint = L"unchanged";
  // A null target is accepted and the call simply writes nowhere. The second call must replace the
  // preset text, not leave it.
  u->getEffectivenessHint(nullptr);
  u->getEffectivenessHint(&hint);
  EXPECT_NE(hint, L"unchanged");
  EXPECT_FALSE(hint.empty());
  auto* a = w.air(1, 2, 2);
  a->getEffectivenessHint(&hint);
  // Aircraft get one fixed text in place of a list of terms, as their effectiveness does not
  // depend on them.
  EXPECT_EQ(hint, std::wstring(stringBase().getText("unitpanel_effectiveness_air_hint")));
}

// strengthValue means different things by kind. For the division and the harbour it is a
// percentage of the maximum: 50 % of 30 is 15, and effectiveness 80 takes that to 12. For the
// aircraft it is the strength itself, 7, whatever the effectiveness.
TEST(StrengthTest, LandAirAndHarbour) {
  UnitWorld w;
  auto* u = w.land(1, 1, 1, UT_ARMOURED_DIVISION);
  u->level = 3;
  u->strengthValue = 50;
  u->effectiveness = 80;
  EXPECT_FLOAT_EQ(u->getMaxStrength(), 30.0f);
  EXPECT_FLOAT_EQ(u->getStrength(), 15.0f);
  EXPECT_FLOAT_EQ(u->getEffectiveStrength(), 12.0f);  // 40 % of the maximum

  auto* a = w.air(1, 2, 2, UT_TACTICAL_BOMBER);
  a->strengthValue = 7;
  a->effectiveness = 30;
  EXPECT_FLOAT_EQ(a->getStrength(), 7.0f);
  EXPECT_FLOAT_EQ(a->getEffectiveStrength(), 7.0f);
  EXPECT_FLOAT_EQ(a->getMaxStrength(), 11.0f);

  auto* m = w.land<cMulberry>(1, 3, 3, UT_MULBERRY);
  m->strengthValue = 50;
  EXPECT_FLOAT_EQ(m->getMaxStrength(), 4.0f);
  EXPECT_FLOAT_EQ(m->getStrength(), 2.0f);
  // The return value is the change applied, here -10, and not the new strength, unlike
  // addExperience().
  EXPECT_EQ(m->addStrengthValue(-10), -10);
  EXPECT_EQ(m->getStrengthValue(), 40);
}

// The penalty is a percentage taken off the points, with fractions dropped. Infantry and airborne
// types keep at least 1 point even at a penalty of 100 or when cut off, while mechanized and
// armoured ones can fall to 0. One turn without supply scales 6 by slightly less than two thirds,
// so just under 4 is cut to 3.
TEST(ActionPointsTest, LandUnits) {
  struct Case {
    const char* what;
    int type, doctrine, penalty, turnsWithoutSupply, freeze;
    int expected, expectedStarting;
  } cases[] = {
      {"infantry", UT_INFANTRY_DIVISION, 0, 0, 0, 0, 4, 4},
      {"doctrine row", UT_MECHANIZED_DIVISION, 2, 0, 0, 0, 6, 6},
      {"supply penalty", UT_ARMOURED_CORPS, 0, 50, 0, 0, 2, 2},
      {"penalty rounds down", UT_ARMOURED_CORPS, 1, 75, 0, 0, 1, 1},
      {"infantry minimum", UT_INFANTRY_DIVISION, 0, 100, 0, 0, 1, 1},
      {"infantry corps minimum", UT_INFANTRY_CORPS, 0, 100, 0, 0, 1, 1},
      {"airborne minimum", UT_AIRBORNE_DIVISION, 0, 100, 0, 0, 1, 1},
      {"mechanized no minimum", UT_MECHANIZED_DIVISION, 0, 100, 0, 0, 0, 0},
      {"a turn cut off: just under two thirds of 6", UT_MECHANIZED_DIVISION, 2, 0, 1, 0, 3, 3},
      {"cut off for good", UT_ARMOURED_DIVISION, 0, 0, 3, 0, 0, 0},
      {"cut off infantry", UT_INFANTRY_DIVISION, 0, 0, 3, 0, 1, 1},
      {"longer than the limit", UT_ARMOURED_DIVISION, 0, 0, 9, 0, 0, 0},
      {"frozen", UT_ARMOURED_DIVISION, 0, 0, 0, 2, 0, 7},
  };
  for (const Case& c : cases) {
    UnitWorld w;
    w.country(1).setTechLevel(TB_LAND_DOCTRINE, c.doctrine);
    w.setSupplyRow(ST_ACTION_POINTS, 5, c.penalty);
    auto* u = w.land(1, 1, 1, c.type);
    u->supply = 5;
    u->turnsWithoutSupply = c.turnsWithoutSupply;
    u->freezeTime = c.freeze;
    // These start values show what the reset writes. A frozen unit gets 0 action points, but its
    // starting points stay at 7 and its special move stays used; the other rows overwrite both
    // counts and free the special move.
    u->startingActionPoints = 7;
    u->actionPoints = 9;
    u->specialMoveUsed = true;
    u->resetActionPoints();
    EXPECT_EQ(u->actionPoints, c.expected) << c.what;
    EXPECT_EQ(u->startingActionPoints, c.expectedStarting) << c.what;
    EXPECT_EQ(u->specialMoveUsed, c.freeze > 0) << c.what;
  }
}

TEST(ActionPointsTest, UnfreezeGivesTheTurnsPoints) {
  UnitWorld w;
  auto* u = w.land(1, 1, 1);
  u->freezeTime = 3;
  // The remaining three turns are dropped at once and the points are handed out by the same call,
  // with no separate resetActionPoints() needed.
  u->unfreeze();
  EXPECT_EQ(u->freezeTime, 0);
  EXPECT_EQ(u->actionPoints, 4);
}

// Supply works as a switch for aircraft: level 1 is enough for the strategic bomber's full 7
// points, level 0 leaves none. The starting points follow, so the preset 3 is overwritten even by
// 0.
TEST(ActionPointsTest, AirUnitsAndTheHarbour) {
  struct Case {
    int type, supply, expected, expectedStarting;
  } cases[] = {{UT_FIGHTER, 5, 5, 5},
               {UT_STRATEGIC_BOMBER, 1, 7, 7},
               {UT_FIGHTER, 0, 0, 0},
               {UT_TACTICAL_BOMBER, 0, 0, 0}};
  for (const Case& c : cases) {
    UnitWorld w;
    auto* a = w.air(1, 1, 1, c.type);
    a->supply = c.supply;
    a->startingActionPoints = 3;
    a->resetActionPoints();
    EXPECT_EQ(a->actionPoints, c.expected);
    EXPECT_EQ(a->startingActionPoints, c.expectedStarting);
  }
  UnitWorld w;
  auto* m = w.land<cMulberry>(1, 2, 2, UT_MULBERRY);
  m->resetActionPoints();
  // The harbour ignores these setters. It stays without action points and without a supply source,
  // and its supply remains 10 although 0 is passed in.
  m->addActionPoints(5);
  m->setStartingActionPoints(5);
  m->setSupplySourceX(3);
  m->setSupplySourceY(4);
  m->setSupply(0);
  EXPECT_EQ(m->actionPoints, 0);
  EXPECT_EQ(m->startingActionPoints, 0);
  EXPECT_EQ(m->supplySourceCol, -1);
  EXPECT_EQ(m->supplySourceRow, -1);
  EXPECT_EQ(m->supply, 10);
}

// Skill gives 10 x 3 % and experience 20 x 1 %, together 0.5. At distance 0 the result is a whole
// factor, 1 + 0.5. Farther away it is just the addition, 0.5 x 0.6 divided by the distance: 0.3,
// 0.15 and 0.1. Callers must not mix up the two forms.
TEST(CommanderTest, BonusByDistance) {
  UnitWorld w;  // skill bonus 3, experience bonus 1, range 3, indirect 60
  cCommander* c = w.commander(1, 1, UC_LAND, 10, 20);  // sum 0.3 + 0.2
  struct Case {
    int distance;
    float bonus;
  } cases[] = {{0, 1.5f},
               {1, 0.3f},
               {2, 0.15f},
               {3, 0.1f},
               // Out of range a unit gets no bonus (its factor stays 1).
               {4, 0.0f},
               {6, 0.0f}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(c->getBonus(k.distance), k.bonus) << k.distance;
}

TEST(CommanderTest, AssignmentIsTwoWay) {
  UnitWorld w;
  auto* a = w.land(1, 1, 1);
  auto* b = w.land(1, 4, 4);
  cCommander* c = w.commander(1, 1, UC_LAND, 3);
  // A stale id is planted so that the clearing can be seen: a unit with its own commander must not
  // also name one in range.
  a->commanderInRangeId = 7;
  c->assignUnit(a);
  EXPECT_EQ(c->unit, a);
  EXPECT_EQ(a->commander, c);
  EXPECT_EQ(a->commanderInRangeId, -1);
  // Checked before the second assignment, since the log would hold the warning from then on.
  EXPECT_EQ(vhtest::readLogText().find(L"already have assigned unit"), std::wstring::npos);
  c->assignUnit(b);  // moves, with the warning
  EXPECT_EQ(a->commander, nullptr);
  EXPECT_EQ(b->commander, c);
  EXPECT_NE(vhtest::readLogText().find(L"WARNING: Commander General1 already have assigned unit!"),
            std::wstring::npos);
  // Passing null releases the commander and clears both ends of the link.
  c->assignUnit(nullptr);
  EXPECT_EQ(b->commander, nullptr);
  EXPECT_EQ(c->unit, nullptr);
  // The one-way attachment of the event scripts.
  a->commanderInRangeId = 3;
  // attachCommander() writes the unit's side alone, so c->unit stays null. Code that starts from
  // the commander will not find this unit.
  a->attachCommander(c);
  EXPECT_EQ(a->commander, c);
  EXPECT_EQ(a->commanderInRangeId, -1);
  EXPECT_EQ(c->unit, nullptr);
}

// The choice goes by the bonus reaching the unit, not by distance alone. From 1,1 the hex 3,0 is 2
// steps away and 4,0 is 3. With equal skill the nearer one wins, 0.3 x 0.6 / 2 = 0.09 against
// 0.06. Skill 30 at 3 steps gives 0.9 x 0.6 / 3 = 0.18 and beats the nearer 0.09. A bonus of zero
// selects nobody.
TEST(CommanderTest, ChoiceOfTheCommanderInRange) {
  struct Case {
    const char* what;
    int firstCol, secondCol;  // the commanders' units on row 0; -1 leaves one out
    int firstSkill, secondSkill;
    int firstKind;
    int expected;
  } cases[] = {
      {"nearer wins", 3, 4, 10, 10, UC_LAND, 1},
      {"tie keeps the first in the list", 3, 3 + 100, 10, 10, UC_LAND, 1},
      {"stronger wins", 3, 4, 10, 30, UC_LAND, 2},
      {"out of range", 7, -1, 10, 0, UC_LAND, -1},
      {"other kind", 3, -1, 10, 0, UC_AIR, -1},
      {"bonus rounding to zero", 3, -1, 0, 0, UC_LAND, -1},
  };
  for (const Case& c : cases) {
    UnitWorld w;
    auto* x = w.land(1, 1, 1);
    // The tie case puts the second commander at the same distance on the other side.
    int secondCol = c.secondCol >= 100 ? 1 : c.secondCol;
    // Hex 1,3 is two steps from 1,1, the same as 3,0, so both commanders offer an equal bonus and
    // list order decides.
    int secondRow = c.secondCol >= 100 ? 3 : 0;
    auto* a = w.land(1, c.firstCol, c.firstCol >= 100 ? 3 : 0);
    w.commander(1, 1, c.firstKind, c.firstSkill)->assignUnit(a);
    if (c.secondCol >= 0) {
      auto* b = w.land(1, secondCol, secondRow);
      w.commander(2, 1, UC_LAND, c.secondSkill)->assignUnit(b);
    }
    x->updateCommanderInRange();
    EXPECT_EQ(x->commanderInRangeId, c.expected) << c.what;
  }
}

TEST(CommanderTest, OnlyLandUnitsOfTheOwnerLendTheirCommander) {
  UnitWorld w;
  auto* plane = w.air(1, 1, 1);
  auto* own = w.land(1, 1, 2);
  w.commander(1, 1, UC_LAND, 10)->assignUnit(own);
  // The land commander's unit stands on the next hex and has the same owner, so the kind of
  // commander is the one thing that rules it out.
  plane->updateCommanderInRange();
  EXPECT_EQ(plane->commanderInRangeId, -1);  // a land commander does not lead aircraft
  auto* foreign = w.land(2, 2, 1);
  w.commander(2, 2, UC_LAND, 10)->assignUnit(foreign);
  // Country 3 has no commander, though units of countries 1 and 2 with commanders stand on
  // adjacent hexes.
  auto* x = w.land(3, 2, 2);
  x->updateCommanderInRange();
  EXPECT_EQ(x->commanderInRangeId, -1);
  // A unit with its own commander and one off the map keep their value.
  own->commanderInRangeId = -1;
  own->updateCommanderInRange();
  EXPECT_EQ(own->commanderInRangeId, -1);
  auto* off = w.land(1, -1, -1);
  // Off the map there is no position to measure from, so the update leaves the id as it is; the
  // odd value 42 makes that visible.
  off->commanderInRangeId = 42;
  off->updateCommanderInRange();
  EXPECT_EQ(off->commanderInRangeId, 42);
}

TEST(CommanderTest, InfluenceFactorAndDistance) {
  UnitWorld w;
  auto* x = w.land(1, 0, 0);
  auto* hq = w.land(1, 4, 0);
  cCommander* c = w.commander(5, 1, UC_LAND, 10);
  c->assignUnit(hq);
  EXPECT_FLOAT_EQ(x->getCommanderInfluenceFactor(), 1.0f);  // none in range
  // 100 stands for having no commander to measure to. It is returned both for no id and for an id
  // that matches nobody.
  EXPECT_EQ(x->getDistanceToCommander(), 100);
  // The setter stores the commander's id without checking the range, which is how the unit can
  // name one 4 hexes away when the range is 3.
  x->setCommanderInRangeId(c);
  EXPECT_EQ(x->commanderInRangeId, 5);
  EXPECT_EQ(x->getDistanceToCommander(), 4);
  // MaximumEffectivityForIndirect 60 is a percentage: 0.6 / 4, below the attached unit's 1.
  EXPECT_FLOAT_EQ(x->getCommanderInfluenceFactor(), 0.15f);
  EXPECT_FLOAT_EQ(x->getCommanderInRangeBonus(), 0.0f);  // beyond the range: no bonus
  EXPECT_FLOAT_EQ(hq->getCommanderInfluenceFactor(), 1.0f);
  EXPECT_EQ(hq->getDistanceToCommander(), 0);
  x->commanderInRangeId = 99;  // names nobody
  // An id without a commander yields null and a log entry. The bonus and distance calls cope with
  // that null and give 0 and 100.
  EXPECT_EQ(x->getCommanderInRange(), nullptr);
  EXPECT_FLOAT_EQ(x->getCommanderInRangeBonus(), 0.0f);
  EXPECT_EQ(x->getDistanceToCommander(), 100);
  EXPECT_NE(vhtest::readLogText().find(L"Commander with ID=99 not found"), std::wstring::npos);
  x->setCommanderInRangeId(nullptr);
  EXPECT_EQ(x->commanderInRangeId, -1);
}

}  // namespace
