// The airborne assault with exact dice: the superiority bands shift the activity roll, the
// activity picks the losses, an eliminated unit stays put, and a landing takes an enemy hex
// for one action point.
#include <gtest/gtest.h>

#include "air_fixture.h"
#include "base/random.h"
#include "countries/country.h"
#include "world/hex.h"

namespace {

using namespace vh;
using vhtest::AirGame;

// Stage for a drop by country 1 from (2, 2) onto ground held by country 2 around (7, 7), with
// fighters reaching 4 hexes.
class DropGame : public AirGame {
 public:
  DropGame() : AirGame(12, 12, 3) {
    setEverywhere(kSlot_RangesBasicValue_FightersIntercept, 4);
    for (int l = 0; l < 5; ++l)
      setEverywhereReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels + l, 1.0f);
    for (int id = 1; id <= 3; ++id) country(id).techLevels[TB_AIRCRAFT] = 1;
    // Percent lost for activity 1 to 6, stored at index activity - 1. Only the global record is
    // set, not the countries' copies.
    const int losses[] = {0, 10, 33, 50, 66, 100};
    for (int a = 0; a < 6; ++a)
      game().consts.setInt(kSlot_Paratroopers_StrengthLostPercentageForDiceRolls + a, losses[a]);
    // The game's temporary state now points at a country of this fixture. The destructor clears
    // it, and its body runs before the base class is torn down, so the pointer does not outlive
    // the country.
    game().temp.currentCountry = &country(1);
    for (int c = 6; c <= 8; ++c)
      for (int r = 6; r <= 8; ++r) control(c, r, 2);
  }
  ~DropGame() { game().temp.currentCountry = nullptr; }
  cJednostkaLadowa* para(int strength = 100) {
    cJednostkaLadowa* u = land(1, 2, 2, UT_AIRBORNE_DIVISION, 1, strength);
    u->spottedLevel = 0;
    return u;
  }
};

// Without enemy aircraft the activity roll is skipped altogether, so even a unit at 40 lands
// without loss.
TEST(AirborneAssault, NoEnemyAirForcesAlwaysLands) {
  DropGame g;
  cJednostkaLadowa* u = g.para(40);
  // This die must stay in the queue: the last check reads it back, and would most likely see
  // another value had the assault drawn one.
  g.draws({{1, 6, 6}});
  std::wstring report;
  bool landed = false;
  u->airborneAssault(7, 7, &report, &landed);
  EXPECT_TRUE(landed);
  EXPECT_EQ(report, L"The enemy has no air forces over this hex. The landing was successful.");
  EXPECT_EQ(u->strengthValue, 40);
  EXPECT_EQ(g.hex(7, 7).unit, u);
  EXPECT_EQ(g.hex(2, 2).unit, nullptr);
  EXPECT_EQ(u->actionPoints, 9) << "exactly one action point";
  EXPECT_EQ(g.hex(7, 7).controllerId, 1) << "an enemy hex changes hands";
  EXPECT_EQ(randomInt(1, 6), 6) << "no die drawn";
}

// The band comes from own strength divided by enemy strength, both within reach of (7, 7). For 1
// against 4 the ratio is 0.25, so a die of 1 becomes activity 3, the loss is losses[2] = 33 and
// the unit keeps 67. The shifted roll is held within 1 to 6.
TEST(AirborneAssault, SuperiorityBandsShiftTheActivityRoll) {
  struct Case {
    int own, enemy, die;
    int activity;  // loss = losses[activity - 1]
    const wchar_t* band;
  } cases[] = {
      {1, 4, 1, 3, L"total air superiority over the target hex"},  // 0.25: +2
      {0, 4, 6, 6, L"total air superiority over the target hex"},  // 0: +2, clamped
      {2, 5, 2, 3, L"The enemy has air superiority"},              // 0.4: +1
      {5, 5, 4, 4, L"Neither side"},                               // 1: 0
      {5, 2, 6, 5, L"You have air superiority"},                   // 2.5: -1
      {9, 3, 6, 4, L"You have total air superiority"},             // 3: -2, at most 4
      {9, 3, 1, 1, L"You have total air superiority"},             // clamped at 1
  };
  // Must match the table set in DropGame, since the expected losses are read from here.
  const int losses[] = {0, 10, 33, 50, 66, 100};
  const wchar_t* lossWords[] = {L"none", L"light", L"medium", L"medium", L"high", L"high"};
  const wchar_t* activityWords[] = {L"none", L"very low", L"low", L"medium", L"high", L"very high"};
  for (const Case& c : cases) {
    DropGame g;
    // An own strength of 0 means no fighter at all, which gives the ratio 0.
    if (c.own) g.air(1, 4, 7, UT_FIGHTER, c.own);
    g.air(2, 9, 7, UT_FIGHTER, c.enemy);
    cJednostkaLadowa* u = g.para();
    g.draws({{1, 6, c.die}});
    std::wstring report;
    bool landed = false;
    u->airborneAssault(7, 7, &report, &landed);
    const int loss = losses[c.activity - 1];
    EXPECT_NE(report.find(c.band), std::wstring::npos)
        << c.own << "/" << c.enemy << ": " << vh::toUtf8(report);
    EXPECT_NE(report.find(std::wstring(L"Enemy air activity: ") + activityWords[c.activity - 1]),
              std::wstring::npos)
        << vh::toUtf8(report);
    EXPECT_NE(report.find(std::wstring(L"Paratroop losses: ") + lossWords[c.activity - 1]),
              std::wstring::npos)
        << vh::toUtf8(report);
    EXPECT_EQ(u->strengthValue, 100 - loss);
    // The unit starts at 100, so only activity 6, with its loss of 100, wipes it out and prevents
    // the landing.
    EXPECT_EQ(landed, loss < 100);
  }
}

// The loss is taken off as points of strengthValue, not as a share of what is left: 30 - 66 is
// held at 0, whereas 66 percent of 30 would leave about 10. Clearing the eliminated unit from its
// hex is left to the caller.
TEST(AirborneAssault, LossBeyondTheStrengthEliminatesWithoutMoving) {
  DropGame g;
  g.air(2, 9, 7, UT_FIGHTER, 5);
  cJednostkaLadowa* u = g.para(30);
  g.draws({{1, 6, 3}});  // total enemy superiority: activity 5, 66 percent
  std::wstring report;
  // Starts as true so that the check proves the assault itself writes false.
  bool landed = true;
  u->airborneAssault(7, 7, &report, &landed);
  EXPECT_FALSE(landed);
  EXPECT_EQ(u->strengthValue, 0);
  EXPECT_EQ(g.hex(2, 2).unit, u) << "not moved and not removed here";
  EXPECT_EQ(g.hex(7, 7).unit, nullptr);
  EXPECT_EQ(u->actionPoints, 10);
  EXPECT_NE(report.find(L"eliminated"), std::wstring::npos);
}

// Country 1 is at war with 2 but not with 3, so landing on its own, a neutral or an unowned hex
// must not change the controller. The hex (5, 5) lies outside the block given to country 2, and no
// die is needed without enemy aircraft.
TEST(AirborneAssault, FriendlyOrNeutralHexKeepsItsController) {
  struct Case {
    int controller;
  } cases[] = {{1}, {3}, {0}};
  for (const Case& c : cases) {
    DropGame g;
    g.control(5, 5, c.controller);
    cJednostkaLadowa* u = g.para();
    std::wstring report;
    bool landed = false;
    u->airborneAssault(5, 5, &report, &landed);
    EXPECT_TRUE(landed);
    EXPECT_EQ(g.hex(5, 5).controllerId, c.controller);
  }
}

}  // namespace
