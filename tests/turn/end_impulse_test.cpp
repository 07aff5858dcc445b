// The end of an impulse: its step order in both passes, the date, trenches, harbours, the
// countries' figures and a game over in the middle of the pass.
#include <gtest/gtest.h>

#include "countries/country.h"
#include "turn_fixture.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"

using namespace vh;
using vhtest::TurnGame;

namespace {

// Sets up small TurnGame boards, runs endImpulse or calls checkSurrenders, checkGameOver and
// findNewAllianceLeader directly, and compares the state left behind with fixed values. The two
// order tests look for these fragments in the trace: the full pass must give the whole list, the
// load pass the list less kFullOnly. endImpulse(true) can stop at the game-over check, so
// full-pass tests that look at later results first set up two blocs. Tests of steps common to both
// passes use endImpulse(false), which leaves out the surrender and game-over phases and so needs
// no blocs.
const std::vector<std::wstring> kSteps = {
    L"Zaczynam wykonywanie konca impulsu",
    L"Zmniejszam liczniki zycia mulberry",
    L"Losuje pogode",
    L"Modyfikuje jednostkam bonusy z okopania",
    L"w drodze do sztabu docieraja do nich",
    L"Zaznaczam kazdemu panstwu rozne pierdoly",
    L"Odbudowuje zniszczenia produkcji",
    L"Odbudowuje zniszczenia z portow",
    L"Upkeep cost for army size",
    L"Zeruje efektywnosci z eventu dla jedn ladowych",
    L"CHECKING FOR SURRENDERS...",
    L"CHECKING FOR SIEGES...",
    L"CALCULATING PRODUCTION...",
    L"CALCULATING UNITS UPKEEP COSTS...",
    L"CALCULATING RESEARCH...",
    L"CHECKING EVENTS...",
    L"CHECKING FOR GAME OVER...",
    L"Zmniejszanie licznikow powrotu torow",
    L"Rozpoczynam obliczanie zaopatrzenia...",
    L"Ciagne zaopatrzenie z mulberry...",
    L"Ciagne zaopatrzenie ze statkow",
    L"MOR: Sprawdzam liste jednostek ladowaych",
    L"Wchlaniam hexy bez zaopatrzenia",
    L"Rozgrywam dodatkowe",
    L"Refreshuje wspolczynniki dla jednostek ladowych",
    L"Refreshuje wspolczynniki dla jednostek lotniczych",
    L"Refreshuje wspolczynniki dla jednostek morskich",
    L"Refreshuje wspolczynniki dla flot",
    L"Zmniejszam czas produkcji...",
    L"Czyszcze listy odkrytych jednostek",
    L"Odswiezam rozne wspolczynniki dla wszystkich krajow",
    L"Rozgrywam bitwy morskie",
    L"Zmieniam date",
    L"Koniec impulsu wykonany",
};

// Takes the list by value, so the shared kSteps stays whole. Erasing keeps the order of what
// remains, so the result still states an order and not just a set: {A, B, C} without {B} gives {A,
// C}.
std::vector<std::wstring> without(std::vector<std::wstring> list, const std::vector<std::wstring>& drop) {
  std::erase_if(list,
                [&](const std::wstring& s) { return std::find(drop.begin(), drop.end(), s) != drop.end(); });
  return list;
}

// Each entry must equal its kSteps entry to the letter, because without() compares whole strings.
// One that differs would stay in the expected list and fail the load-pass test. A new step that
// belongs to the full pass alone has to be added to both lists.
const std::vector<std::wstring> kFullOnly = {
    L"Zeruje efektywnosci z eventu dla jedn ladowych",
    L"CHECKING FOR SURRENDERS...",
    L"CHECKING FOR SIEGES...",
    L"CALCULATING PRODUCTION...",
    L"CALCULATING UNITS UPKEEP COSTS...",
    L"CALCULATING RESEARCH...",
    L"CHECKING EVENTS...",
    L"CHECKING FOR GAME OVER...",
    L"Zmniejszanie licznikow powrotu torow",
    L"Rozgrywam dodatkowe",
    L"Zmniejszam czas produkcji...",
    L"Rozgrywam bitwy morskie",
};

}  // namespace

TEST(EndImpulse, FullPassRunsEveryStepInOrder) {
  TurnGame g(6, 6, 2);
  // Without two blocs the game-over check would end the pass, and the steps from the rail counters
  // on would be absent from the trace.
  g.twoBlocs();
  g.game().endImpulse(true);
  // Comparing whole vectors checks presence and order at once.
  EXPECT_EQ(TurnGame::trace(kSteps), kSteps);
  EXPECT_EQ(g.game().getGameState(), GS_BETWEEN_TURNS);
}

TEST(EndImpulse, LoadPassLeavesOutTheTurnPhasesButAdvancesTheDate) {
  TurnGame g(6, 6, 2);
  // The fourth impulse of September is the month's last here, so the pass must roll over to
  // impulse 1 of month 10.
  g.game().date = {4, 9, 1939, {}};
  g.game().endImpulse(false);
  EXPECT_EQ(TurnGame::trace(kSteps), without(kSteps, kFullOnly));
  EXPECT_EQ(g.game().turn, 1);
  EXPECT_EQ(g.game().turnsLeft, 99);
  EXPECT_EQ(g.game().date.impulse, 1);
  EXPECT_EQ(g.game().date.month, 10);
  EXPECT_EQ(g.game().getGameState(), GS_CONSTRUCTED);  // the load pass changes no state
}

TEST(EndImpulse, GameOverReturnsBeforeSupplyAndTheDate) {
  TurnGame g(6, 6, 2);  // no bloc leaders: the game is over
  g.game().date = {2, 5, 1940, {}};
  g.game().turn = 7;
  auto* u = g.unit(1, 2, 2);
  // A marker value: the supply phase comes after the game-over check, so finding 7 again shows
  // that the pass did not reach it.
  u->supply = 7;
  g.game().endImpulse(true);
  EXPECT_EQ(g.game().gameOver, 1);
  EXPECT_EQ(g.game().turn, 7);
  EXPECT_EQ(g.game().date.impulse, 2);
  EXPECT_EQ(g.game().date.month, 5);
  EXPECT_EQ(u->supply, 7);
  // Asks for one line from before the return and two from after it. Getting back the first alone
  // shows where the pass stopped.
  auto lines = TurnGame::trace({L"CHECKING FOR GAME OVER FINISHED", L"Rozpoczynam obliczanie zaopatrzenia",
                                L"Koniec impulsu wykonany"});
  EXPECT_EQ(lines, std::vector<std::wstring>{L"CHECKING FOR GAME OVER FINISHED"});
}

TEST(EndImpulse, DateAdvance) {
  struct Case {
    sGameDate from;
    int perMonth;
    int impulse, month, year;
  };
  // The cases cover the year's end (4/12/1939 to 1/1/1940), a month's end, a plain step from
  // impulse 2 to 3, and a two-impulse month, where impulse 2 is already the last and leads to
  // 1/4/1942.
  for (const Case& c : {Case{{4, 12, 1939, {}}, 4, 1, 1, 1940}, Case{{4, 6, 1941, {}}, 4, 1, 7, 1941},
                        Case{{2, 6, 1941, {}}, 4, 3, 6, 1941}, Case{{2, 3, 1942, {}}, 2, 1, 4, 1942}}) {
    TurnGame g(4, 4, 1);
    // The constant is named by month, so the one set must match the starting date. Months other
    // than December and June fall through to March; a case in a further month needs its own branch
    // here.
    g.setConst(c.from.month == 12  ? "ImpulsesPerMonth/December"
               : c.from.month == 6 ? "ImpulsesPerMonth/June"
                                   : "ImpulsesPerMonth/March",
               std::to_string(c.perMonth).c_str());
    g.game().date = c.from;
    g.game().endImpulse(false);
    EXPECT_EQ(g.game().date.impulse, c.impulse);
    EXPECT_EQ(g.game().date.month, c.month);
    EXPECT_EQ(g.game().date.year, c.year);
  }
}

TEST(EndImpulse, Trenches) {
  // The starting and remaining action points tell whether the unit spent any; special and moved
  // set the other two inputs. Level is the trench bonus before the pass, expected the one after
  // it.
  struct Case {
    int starting, left;
    bool special, moved;
    int level, expected;
  };
  // MaximumTrenchBonus 2.
  const Case cases[] = {
      {0, 0, false, false, 0, 1},  // no action points to spend: digs in
      {0, 0, true, true, 1, 0},    // the special move made: moved, level lost
      {5, 5, false, false, 1, 2},  // nothing spent
      {5, 5, false, false, 2, 2},  // at the maximum
      {5, 3, false, false, 1, 1},  // spent without moving: kept
      {5, 3, false, true, 2, 0},   // moved: lost
  };
  for (const Case& c : cases) {
    TurnGame g(6, 6, 1);
    g.setConst("Trenches/MaximumTrenchBonus", "2");
    auto* u = g.unit(1, 2, 2);
    u->startingActionPoints = c.starting;
    u->actionPoints = c.left;
    u->specialMoveUsed = c.special;
    u->trenchBonusMultiplier = c.level;
    // The unit stands in column 2, so a last column of 1 makes it look moved. The pass must then
    // store the current column, which is why 2 is expected afterwards in either case.
    u->lastCol = c.moved ? 1 : 2;
    u->lastRow = 2;
    g.game().endImpulse(false);
    EXPECT_EQ(u->trenchBonusMultiplier, c.expected) << c.starting << " " << c.left << " " << c.level;
    EXPECT_EQ(u->lastCol, 2);
  }
}

// The repair chance of a hex's weather is the weather's own element of the list: only that one
// restores the rail here (100), the others never do (0).
TEST(EndImpulse, RailRepairChanceOfTheHexWeather) {
  // All nine pairs of weather and list position are tried, so an index off by one fails. With
  // weather 0 the 100 must stand in element [1]; in [2] or [3] it must have no effect.
  for (int weather = 0; weather < 3; ++weather)
    for (int chanceAt = 0; chanceAt < 3; ++chanceAt) {
      TurnGame g(6, 6, 5);
      g.twoBlocs();
      // The list's elements are named from [1]: good weather (0) reads [1].
      std::string chances;
      for (int w = 0; w < 3; ++w) {
        const char* chance = w == chanceAt ? "100" : "0";
        g.setConst(("Railroads/RepairChanceForWeather[" + std::to_string(w + 1) + "]").c_str(), chance);
        chances += std::string(w ? ";" : "") + chance;
      }
      sHex& h = *g.game().map->getHex(3, 3);
      h.weatherEnabled = false;  // no weather roll
      h.weather = weather;
      h.controllerId = 1;
      // Starting from 3 keeps the two outcomes apart: a successful repair gives 0, the ordinary
      // countdown gives 2.
      h.railRestore = 3;
      g.game().endImpulse(true);
      // A game over would return before the rail step, and the checks below would then say nothing
      // about the repair chance.
      ASSERT_FALSE(g.game().gameOver);
      EXPECT_EQ(h.weather, weather);
      EXPECT_EQ(h.railRestore, weather == chanceAt ? 0 : 2)
          << "weather " << weather << " chances " << chances;
    }
}

TEST(EndImpulse, HarbourMonthsCountDownOncePerNewMonth) {
  TurnGame g(6, 6, 1);
  // The game owns the unit and removes it when its months run out, so this pointer must not be
  // used after the first endImpulse. The test looks at twoLeft alone from there on.
  auto* oneLeft = g.unit<cMulberry>(1, 1, 1);
  oneLeft->setType(UT_MULBERRY);
  oneLeft->remainingMonths = 1;
  auto* twoLeft = g.unit<cMulberry>(1, 3, 3);
  twoLeft->setType(UT_MULBERRY);
  twoLeft->remainingMonths = 2;
  g.game().date = {2, 6, 1944, {}};
  g.game().endImpulse(false);  // the first end after a load is a new month
  ASSERT_EQ(g.game().landUnits.size(), 1u);
  EXPECT_EQ(g.game().landUnits[0].get(), twoLeft);
  EXPECT_EQ(twoLeft->remainingMonths, 1);
  g.game().endImpulse(false);  // same month
  EXPECT_EQ(twoLeft->remainingMonths, 1);
}

TEST(EndImpulse, FreezeTimeAndAttackMarks) {
  TurnGame g(6, 6, 1);
  auto* a = g.unit(1, 1, 1);
  auto* b = g.unit(1, 2, 2);
  auto* c = g.unit(1, 3, 3);
  // Three kinds of freeze time: 10000 is left as it is, 0 does not drop below zero, and 3 counts
  // down to 2.
  a->freezeTime = 10000;
  b->freezeTime = 0;
  c->freezeTime = 3;
  c->attacked = c->wasAttacked = true;
  // Level 3 is cleared to 0 by the pass while level 4 on the other unit stays, so the reset must
  // not touch every spotted unit.
  c->spottedLevel = 3;
  b->spottedLevel = 4;
  g.game().endImpulse(false);
  EXPECT_EQ(a->freezeTime, 10000);
  EXPECT_EQ(b->freezeTime, 0);
  EXPECT_EQ(c->freezeTime, 2);
  EXPECT_FALSE(c->attacked);
  EXPECT_FALSE(c->wasAttacked);
  EXPECT_EQ(c->spottedLevel, 0);
  EXPECT_EQ(b->spottedLevel, 4);
}

TEST(EndImpulse, SocialUnrestAndWarEconomyClamps) {
  // Unrest is held between 0 and 100: 2.5 - 5 gives 0, and 150 with no fall gives 100. The economy
  // stops at 100 when it grows from below (98 + 5 gives 100, not 103), but from 100 itself it may
  // go on, here to 101.
  struct Case {
    float unrest, fall, unrestAfter;
    float economy;
    const char* growth;
    float economyAfter;
  };
  for (const Case& c :
       {Case{2.5f, 5.0f, 0.0f, 98.0f, "5", 100.0f}, Case{50.0f, 0.5f, 49.5f, 100.0f, "1", 101.0f},
        Case{150.0f, 0.0f, 100.0f, 40.0f, "5", 45.0f}}) {
    TurnGame g(6, 6, 3);
    g.twoBlocs();
    g.war(1, 3);
    g.setConst("ProductionPointsModifiers/SocialUnrestFallTurnPercentage", std::to_string(c.fall).c_str());
    g.setConst("ProductionPointsModifiers/WarEconomyGrowthDemocraciesPercentage", c.growth);
    // Both growth constants get the same value, so one column of the table serves the cases below
    // 100 and the case that starts at 100.
    g.setConst("ProductionPointsModifiers/MonthlyEconomyGrowthBeyond100Percentage", c.growth);
    // Both sides hold a city of their own, so neither surrenders (a surrender makes peace).
    g.city(0, 0, CT_SUPPLY, L"Capital")->victoryPoints = 5;
    g.city(5, 5, CT_SUPPLY, L"Enemy capital")->victoryPoints = 5;
    g.control(5, 5, 3);
    g.country(1).socialUnrest = c.unrest;
    g.country(1).warEconomy = c.economy;
    g.country(1).orientation = 0;
    // Here turn - 1 is 0, a multiple of any number, so the test does not depend on how many
    // impulses the month has.
    g.game().turn = 1;  // (turn - 1) is a multiple of the month's impulses
    g.game().endImpulse(true);
    EXPECT_FLOAT_EQ(g.country(1).socialUnrest, c.unrestAfter);
    EXPECT_FLOAT_EQ(g.country(1).warEconomy, c.economyAfter);
  }
}

TEST(EndImpulse, NewLeaderIsTheStrongestMemberTheLaterOnATie) {
  TurnGame g(4, 4, 4);
  g.alliance(1, 4);
  g.alliance(2, 1);
  g.alliance(3, 1);
  g.alliance(4, 1);
  g.country(2).politicalStrength = 40;
  g.country(3).politicalStrength = 60;
  g.country(4).politicalStrength = 60;
  // Countries 3 and 4 tie at 60 and the later one wins. Code 4 is the leader's and 1 a member's,
  // yet both calls search the same bloc.
  EXPECT_EQ(g.game().findNewAllianceLeader(4), &g.country(4));
  // An inactive country is passed over, which leaves country 3 as the strongest.
  g.country(4).isActive = false;
  EXPECT_EQ(g.game().findNewAllianceLeader(1), &g.country(3));
  EXPECT_EQ(g.country(3).alliance, 1);  // the codes are the caller's
  EXPECT_EQ(g.game().findNewAllianceLeader(0), nullptr);
}

TEST(EndImpulse, LeaderSurrenderHandsTheBlocOnOrEndsIt) {
  {
    TurnGame g(6, 6, 3);
    g.alliance(1, 4);
    g.alliance(2, 1);
    g.alliance(3, 5);
    // Country 2 is the one member left in the bloc, so it must take over the leader's code, going
    // from 1 to 4.
    g.country(2).politicalStrength = 10;
    g.war(1, 3);
    g.game().checkSurrenders();  // country 1 holds no city
    EXPECT_FALSE(g.country(1).isActive);
    EXPECT_EQ(g.country(1).alliance, AL_NONE);
    EXPECT_EQ(g.country(2).alliance, 4);
  }
  {
    TurnGame g(6, 6, 4);
    g.alliance(1, 4);
    g.alliance(2, 5);
    g.war(1, 2);
    g.city(0, 0, CT_SUPPLY, L"Berlin")->victoryPoints = 5;
    // Country 1's one city is now in enemy hands and its bloc has no other member, so the
    // surrender ends the bloc instead of passing it on.
    g.control(0, 0, 2);
    g.country(3).orientation = 3;  // pro-Allied: turns
    g.country(4).orientation = 1;  // nationalist: stays
    g.country(2).orientation = 4;
    g.country(1).orientation = 0;
    // Roll 1 for the first country, the rare 2 for the next.
    vh::queueRandomDraws({0, 32767});
    g.game().checkSurrenders();
    EXPECT_FALSE(g.country(1).isActive);
    // The beaten country ends with orientation 4, the one country 2 holds, while country 3 turns
    // from 3 to 5.
    EXPECT_EQ(g.country(1).orientation, 4);
    EXPECT_EQ(g.country(3).orientation, 5);
    EXPECT_EQ(g.country(4).orientation, 1);
  }
}

TEST(EndImpulse, VictoryPointResults) {
  struct Case {
    int allies, axis, comintern;
    const wchar_t* result;
  };
  // Two equal leaders draw and the third is defeated, but a tie below a higher score (10, 10, 20)
  // is a plain victory. Three equal scores are a draw unless all are zero, which has a result of
  // its own.
  const Case cases[] = {
      {10, 10, 5, L"result:_axis-allied_draw_comintern_defeat"},
      {5, 10, 10, L"result:_axis-comintern_draw_allied_defeat"},
      {10, 5, 10, L"result:_allied-comintern_draw_axis_defeat"},
      {10, 10, 20, L"result:_comintern_victory"},
      {7, 7, 7, L"result:_draw"},
      {0, 0, 0, L"result:_all_major_alliances_eliminated,_no_result!"},
      {3, 9, 1, L"result:_axis_victory"},
      {9, 3, 1, L"result:_allied_victory"},
  };
  for (const Case& c : cases) {
    TurnGame g(6, 6, 3);
    g.alliance(1, 4);
    g.alliance(2, 5);
    g.alliance(3, 6);
    g.city(0, 0)->victoryPoints = c.allies;
    g.city(1, 0)->victoryPoints = c.axis;
    // A new city belongs to country 1 unless handed over, so the Allied city needs no such call.
    g.control(1, 0, 2);
    g.city(2, 0)->victoryPoints = c.comintern;
    g.control(2, 0, 3);
    g.game().checkGameOver();
    EXPECT_NE(g.game().gameOverText.find(c.result), std::wstring::npos) << c.result;
    EXPECT_EQ(g.game().gameOver, 1);  // no human country
  }
}

TEST(EndImpulse, OnlyTwentyScoresAreListed) {
  TurnGame g(4, 4, 25);
  // With two blocs the game goes on, yet the score text is still written, so the cut at twenty of
  // the 25 countries can be read from it.
  g.twoBlocs();
  g.game().checkGameOver();
  EXPECT_EQ(g.game().gameOver, 0);
  EXPECT_NE(g.game().gameOverText.find(L"20._"), std::wstring::npos);
  EXPECT_EQ(g.game().gameOverText.find(L"21._"), std::wstring::npos);
}
