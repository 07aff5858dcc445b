// Strategic moves, swaps, an event's placement, the computer's moves without a main thread,
// the reserve, deployment, splits and merges.
#include <gtest/gtest.h>

#include "units/unit_fixture.h"
#include "world/hex.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {
// The fixture leaves movement costs at 0; this makes a step cost one point for unit type 0, so
// action points limit its range.
void plainCosts(UnitWorld& w) {
  w.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, 1);
  w.setInt(kSlot_MovementCostForLandUnitsOnOther_UnitType0, 1);
}
// Relations are stored per direction, so both must be set for a mutual war.
void war(UnitWorld& w, int a, int b) {
  w.model().relations.setWar(a, b, true);
  w.model().relations.setWar(b, a, true);
}
}  // namespace

// Each row after the first spoils one condition of a legal swap: full action points on both sides,
// no freeze, the same owner, neighbouring hexes. A new world per row keeps one swap from affecting
// the next.
TEST(UnitMoves, SwapTable) {
  struct Case {
    const char* what;
    int otherOwner;
    int otherCol;
    int myAp;
    int otherAp;
    int myFreeze;
    bool expected;
  };
  const Case cases[] = {
      {"both fresh", 1, 3, 4, 4, 0, true},           {"this one has moved", 1, 3, 3, 4, 0, false},
      {"the other has moved", 1, 3, 4, 2, 0, false}, {"frozen", 1, 3, 4, 4, 1, false},
      {"another owner", 2, 3, 4, 4, 0, false},       {"not adjacent", 1, 5, 4, 4, 0, false},
  };
  for (const Case& c : cases) {
    UnitWorld w(2, 8, 8);
    cJednostkaLadowa* a = w.land(1, 2, 2);
    cJednostkaLadowa* b = w.land(c.otherOwner, c.otherCol, 2);
    // 4 is the full allowance, so a row with 3 or 2 points stands for a unit that has already
    // moved.
    a->startingActionPoints = b->startingActionPoints = 4;
    a->actionPoints = c.myAp;
    b->actionPoints = c.otherAp;
    a->freezeTime = c.myFreeze;
    EXPECT_EQ(a->canSwapWith(b), c.expected) << c.what;
    if (!c.expected) continue;
    a->swapWith(b);
    EXPECT_EQ(a->col, 3);
    EXPECT_EQ(b->col, 2);
    EXPECT_EQ(w.hex(3, 2).unit, a);
    EXPECT_EQ(w.hex(2, 2).unit, b);
    EXPECT_EQ(a->actionPoints, 0);
    EXPECT_EQ(b->actionPoints, 0);
  }
  // The harbour must refuse even a neighbour of the same owner.
  UnitWorld w(1, 4, 4);
  cMulberry* harbour = w.land<cMulberry>(1, 1, 1, UT_MULBERRY);
  EXPECT_FALSE(harbour->canSwapWith(w.land(1, 1, 2)));
}

// Three refusals come first: an occupied hex, column 5 on a map whose last column is 4, and a
// negative column. None of them may disturb the unit or its hex.
TEST(UnitMoves, PlaceAtNeedsAFreeHexOnTheMap) {
  UnitWorld w(1, 5, 5);
  cJednostkaLadowa* u = w.land(1, 1, 1);
  u->actionPoints = 3;
  w.land(1, 2, 2);
  u->placeAt(2, 2);
  u->placeAt(5, 0);
  u->placeAt(-1, 0);
  EXPECT_EQ(u->col, 1);
  EXPECT_EQ(w.hex(1, 1).unit, u);
  u->placeAt(4, 4);
  EXPECT_EQ(u->col, 4);
  EXPECT_EQ(w.hex(4, 4).unit, u);
  EXPECT_EQ(w.hex(1, 1).unit, nullptr);
  // Placement by an event is free, unlike a strategic move or a swap, which leave 0 points.
  EXPECT_EQ(u->actionPoints, 3);
}

// The two kinds draw on separate budgets. The plane takes 7 production points, 100 to 93, and
// leaves the strategic points at 10; the tank takes 3 strategic points, 10 to 7, and leaves
// production at 93.
TEST(UnitMoves, StrategicMovePaysByKind) {
  UnitWorld w(1, 6, 6);
  w.setInt(kSlot_AirUnitsStrategicMovement_CostUnitType21, 7);
  w.setInt(kSlot_StrategicMovementCost_UnitType4, 3);
  cCountry& c = w.country(1);
  c.productionPoints = 100.0;
  c.strategicMovePoints = 10;
  cJednostkaLotnicza* plane = w.air(1, 0, 0, UT_TACTICAL_BOMBER);
  plane->actionPoints = 5;
  plane->executeStrategicMove(4, 4);
  EXPECT_EQ(w.hex(4, 4).unit, plane);
  EXPECT_EQ(w.hex(0, 0).unit, nullptr);
  EXPECT_EQ(plane->actionPoints, 0);
  EXPECT_DOUBLE_EQ(c.productionPoints, 93.0);
  EXPECT_EQ(c.strategicMovePoints, 10);
  cJednostkaLadowa* tank = w.land(1, 1, 0, UT_ARMOURED_DIVISION);
  tank->executeStrategicMove(2, 3);
  EXPECT_EQ(w.hex(2, 3).unit, tank);
  EXPECT_DOUBLE_EQ(c.productionPoints, 93.0);
  EXPECT_EQ(c.strategicMovePoints, 7);
}

TEST(UnitMoves, RebaseMovesThePlane) {
  UnitWorld w(1, 6, 6);
  cJednostkaLotnicza* plane = w.air(1, 0, 0);
  plane->actionPoints = 4;
  // The result is the hex the plane landed on, and the rebase uses up its action points.
  EXPECT_EQ(plane->rebaseTo(3, 3), &w.hex(3, 3));
  EXPECT_EQ(w.hex(3, 3).unit, plane);
  EXPECT_EQ(plane->actionPoints, 0);
}

TEST(UnitMoves, ComputerUnitBoxedInStays) {
  UnitWorld w(2, 6, 6);
  plainCosts(w);
  war(w, 1, 2);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  u->actionPoints = u->startingActionPoints = 3;
  // The centre hex must lie inside the map, since the neighbour pointers are used without a check.
  for (int d = 0; d < 6; ++d) {
    sHex* n = w.model().map->getNeighbour(2, 2, d);
    w.land(1, n->column, n->row)->startingActionPoints = 1;  // own units all around
  }
  // Own units can be passed: block the ring beyond with enemies instead.
  u->computeMovementRange(true);
  // The first range shows how far the unit can get past its own side; an enemy goes on each free
  // hex in it. The range is then computed again, because the stored list predates those enemies.
  for (const sReachableHex& h : u->reachableHexes)
    if (!w.hex(h.column, h.row).unit) w.land(2, h.column, h.row);
  u->computeMovementRange(true);
  EXPECT_FALSE(u->aiMoveTo(5, 5));
  EXPECT_EQ(u->col, 2);
  EXPECT_EQ(w.hex(2, 2).unit, u);
  EXPECT_FALSE(u->aiMoveTo(2, 2));
  // The log is read after both refused moves, so this does not tell which of them wrote the line.
  EXPECT_NE(vhtest::readLogText().find(L"No to stoi dalej."), std::wstring::npos);
}

TEST(UnitMoves, GiveOrderDirectAndHopsWithoutCity) {
  UnitWorld w(1, 6, 6);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  // With 1 as the last argument the target is stored as given and no ultimate target is set. With
  // 2 a route through cities is needed, and its failure clears both order and target.
  u->giveAiOrder(3, 4, 4, 1);
  EXPECT_EQ(u->aiOrder, 3);
  EXPECT_EQ(u->aiTargetCol, 4);
  EXPECT_EQ(u->aiUltimateTargetCol, -1);
  u->giveAiOrder(3, 4, 4, 2);  // no city anywhere: no route
  EXPECT_EQ(u->aiOrder, 0);
  EXPECT_EQ(u->aiTargetCol, -1);
  // A nonzero order is put back first, to show that the failed hop count clears it as well as
  // returning -1.
  u->aiOrder = 5;
  EXPECT_EQ(u->getHopsToCity(1, 1), -1);
  EXPECT_EQ(u->aiOrder, 0);
}

TEST(UnitMoves, EmbarkPortAndRetreatHex) {
  UnitWorld w(2, 6, 6);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  // Starting from 0 makes the -1 below proof that a failed search writes to its outputs.
  int c = 0, r = 0;
  EXPECT_FALSE(u->findEmbarkPort(&c, &r));
  EXPECT_EQ(c, -1);
  w.city(3, 2, 1, 0.0f, CT_PORT);
  EXPECT_TRUE(u->findEmbarkPort(&c, &r));
  EXPECT_EQ(c, 3);
  EXPECT_TRUE(u->hasFreeControlledNeighbour());
  // Foreign control is enough to rule a neighbour out, even without a war.
  for (int d = 0; d < 6; ++d) w.model().map->getNeighbour(2, 2, d)->controllerId = 2;  // at peace
  EXPECT_FALSE(u->hasFreeControlledNeighbour());
}

// --- reserve and deployment

TEST(Reserve, CommanderDropsAndTheUnitComesBack) {
  UnitWorld w(1, 6, 6);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  cCommander* general = w.commander(7, 1, 0, 2);
  general->assignUnit(u);
  // The state is set by hand so that the later change to CS_ON_WAY_TO_HQ can be seen.
  general->state = CS_ASSIGNED;
  EXPECT_EQ(u->moveToReserve(), -1);
  EXPECT_EQ(general->state, CS_ON_WAY_TO_HQ);
  EXPECT_EQ(u->commander, nullptr);
  EXPECT_TRUE(u->inReserve);
  EXPECT_EQ(w.hex(2, 2).unit, nullptr);
  // The unit moves from one list to the other and is not copied, so u stays valid for the
  // deployment below.
  ASSERT_EQ(w.model().reservePool.size(), 1u);
  EXPECT_TRUE(w.model().landUnits.empty());

  // No city near the hex: refused, nothing changed.
  EXPECT_FALSE(u->deployNear(4, 4));
  EXPECT_TRUE(u->inReserve);
  EXPECT_NE(vhtest::readLogText().find(L"Error while deploying unit: cant find appropriate city near (4,4)"),
            std::wstring::npos);

  cCity* city = w.city(3, 3, 1);
  // One entry for the only country. The unit takes this 8 as its supply, in place of the 5 the
  // fixture gave it.
  city->supplyInfo = {8};
  EXPECT_TRUE(u->deployNear(3, 4));
  EXPECT_FALSE(u->inReserve);
  EXPECT_EQ(w.hex(3, 4).unit, u);
  EXPECT_EQ(u->supplySourceCol, 3);
  EXPECT_EQ(u->supply, 8);
  EXPECT_TRUE(u->specialMoveUsed);
  EXPECT_TRUE(w.model().reservePool.empty());
  EXPECT_EQ(w.model().landUnits.size(), 1u);
}

TEST(Reserve, DeploymentHexesInPeaceAndWar) {
  UnitWorld w(2, 8, 8);
  cCity* a = w.city(2, 2, 1);
  cCity* b = w.city(5, 5, 1);
  a->supplyInfo = {10, 0};
  b->supplyInfo = {3, 0};
  a->convoyInfo = {false, false};
  b->convoyInfo = {false, false};
  w.land(1, 2, 1);  // one neighbour of the first city taken
  // Off the map, so the unit takes up no hex and does not alter the counts.
  cJednostkaLadowa* u = w.land(1, -1, -1);
  // A city offers its own hex and its six neighbours: 7 - 1 taken for the first, 7 for the second,
  // 13 in all.
  EXPECT_EQ(u->markDeploymentHexes(false), 6 + 7) << "in peace both cities offer their free hexes";
  w.model().relations.setWar(1, 2, true);
  w.model().relations.setWar(2, 1, true);
  // Supply 10 passes and supply 3 does not; the exact limit is not tested here.
  EXPECT_EQ(u->markDeploymentHexes(true), 6) << "at war only the well supplied city";
  EXPECT_EQ(w.hex(2, 2).highlight & HL_DEPLOY, HL_DEPLOY);
  EXPECT_EQ(w.hex(5, 5).highlight & HL_DEPLOY, 0u);
  a->convoyInfo = {true, false};
  // The war is still on, so the second city stays excluded for its supply, and the convoy removes
  // the first.
  EXPECT_EQ(u->markDeploymentHexes(false), 0) << "a city waiting for a convoy";
}

// --- splits and merges

TEST(Split, LandFrozenWithExperienceAirAtZero) {
  UnitWorld w(1, 6, 6);
  w.setInt(kSlot_UnitsBuildTime_UnitType0, 4);
  for (auto& c : w.model().countries) {
    // setInt writes integers only, so the real value goes straight into each country's constants.
    // Build time 4 x 0.1 gives the 0.4 turns.
    c->consts.setReal(kSlot_UnitSplitting_FreezeTimeModifierAfterUnitSplit_Land, 0.1f);
    c->productionPoints = 100.0;
  }
  cJednostkaLadowa* u = w.land(1, 2, 2);
  u->experience = 40;
  u->strengthValue = 80;
  u->actionPoints = u->startingActionPoints = 4;
  u->splitStrength = 30;
  u->splitName = L"Second";
  size_t before = w.model().landUnits.size();
  u->split(&w.hex(2, 3));
  ASSERT_EQ(w.model().landUnits.size(), before + 1);
  // Relies on the split adding the new unit at the end of the list.
  auto* n = w.model().landUnits.back().get();
  EXPECT_EQ(w.hex(2, 3).unit, n);
  EXPECT_EQ(n->name, L"Second");
  EXPECT_EQ(n->strengthValue, 30);
  EXPECT_EQ(u->strengthValue, 50);
  EXPECT_EQ(u->actionPoints, 0);
  EXPECT_EQ(n->experience, 40);
  EXPECT_EQ(n->freezeTime, 1) << "0.4 turns rounds up to at least one";
  // Equal to the maximum supply in the fixture's constants, not the parent's 5.
  EXPECT_EQ(n->supply, 10);
  EXPECT_EQ(n->startingActionPoints, 4);

  cJednostkaLotnicza* p = w.air(1, 4, 4);
  p->experience = 60;
  p->strengthValue = 8;
  p->splitStrength = 3;
  p->split(&w.hex(4, 3));
  auto* q = w.model().airUnits.back().get();
  // Unlike the land unit, the new air unit does not inherit experience: the parent's 60 becomes 0.
  EXPECT_EQ(q->experience, 0);
  EXPECT_EQ(q->freezeTime, 0);
  EXPECT_EQ(q->strengthValue, 3);
  EXPECT_EQ(p->strengthValue, 5);
}

// Strength moves until the target reaches 100. In the first row there is room for 20, so 30 leaves
// 10 behind. Experience is averaged by strength: (4 x 50 + 6 x 20) / 10 = 32 in the last row.
TEST(Merge, StrengthAndExperience) {
  // Maximum strength 10 at level 1: a strength value of 30 is 3 strength points.
  struct Case {
    int giver;
    int giverXp;
    int target;
    int targetXp;
    int targetAfter;
    int giverAfter;  // -1: removed
    int xpAfter;
  };
  const Case cases[] = {
      {30, 0, 80, 0, 100, 10, 0},     // 2 move over, 1 stays behind
      {15, 0, 80, 0, 95, -1, 0},      // all 1.5 move: the giver is gone
      {40, 50, 60, 20, 100, -1, 32},  // 4 of 50 into 6 of 20
  };
  for (const Case& c : cases) {
    UnitWorld w(1, 6, 6);
    cJednostkaLadowa* giver = w.land(1, 2, 2);
    cJednostkaLadowa* target = w.land(1, 2, 3);
    giver->strengthValue = c.giver;
    giver->experience = c.giverXp;
    target->strengthValue = c.target;
    target->experience = c.targetXp;
    giver->actionPoints = giver->startingActionPoints = 3;
    target->actionPoints = target->startingActionPoints = 3;
    EXPECT_TRUE(giver->canMergeWith(target));
    EXPECT_EQ(giver->listMergeCandidates().size(), 1u);
    giver->mergeInto(target);
    EXPECT_EQ(target->strengthValue, c.targetAfter);
    EXPECT_EQ(target->experience, c.xpAfter);
    EXPECT_EQ(target->actionPoints, 0);
    // The list that owned the giver has dropped it, so this branch checks the list and the hex and
    // does not read the pointer.
    if (c.giverAfter < 0) {
      EXPECT_EQ(w.model().landUnits.size(), 1u);
      EXPECT_EQ(w.hex(2, 2).unit, nullptr);
    } else {
      EXPECT_EQ(giver->strengthValue, c.giverAfter);
      EXPECT_EQ(giver->actionPoints, 0);
    }
  }
}
