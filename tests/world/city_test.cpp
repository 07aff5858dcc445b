// Cities: deploy hexes, sieges, strategic bombardment, nuclear strikes and cities.csv.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/random.h"
#include "base/string_base.h"
#include "base/text.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

namespace {

// The neighbour of (c, r) in direction d.
sMapPos neighbour(MapGame& g, int c, int r, int d) {
  sMapPos p;
  // The coordinates come back through the two pointers. The tests here ask about (3,3) on a 7 by 7
  // map, where all six neighbours lie on the map.
  g.map().getNeighbourCoords(c, r, d, &p.column, &p.row);
  return p;
}

// Directions count from 0. The two negative values of expectedDirection are marks, not directions,
// and the test turns them into positions before comparing.
struct DeployCase {
  const char* name;
  bool unitOnCity;
  int cityController;
  int blockedDirections;  // the first n neighbours hold units
  int waterDirection;     // a neighbour that is water, -1 none
  int enemyDirection;     // a neighbour held by country 3, -1 none
  int expectedDirection;  // -2 the city hex, -1 none
};

class CityDeploy : public ::testing::TestWithParam<DeployCase> {};

// Sets up one city at (3,3) and asks where country 1 may place a unit: on the city hex or, failing
// that, on a neighbour.
TEST_P(CityDeploy, FindsTheHex) {
  const DeployCase& k = GetParam();
  MapGame g(7, 7, 3);
  // Countries 1 and 2 are put on the same side so that a city controlled by 2 still counts as
  // friendly to 1. Country 3 is given no alliance and plays the outsider.
  g.alliance(1, AL_ALLIES);
  g.alliance(2, AL_ALLIES_LEADER);
  cCity* city = g.city(3, 3);
  g.control(3, 3, k.cityController);
  if (k.unitOnCity) g.unit(1, 3, 3);
  // Fills directions 0 to n-1, so with 2 blocked the first free neighbour is direction 2.
  for (int d = 0; d < k.blockedDirections; ++d) {
    sMapPos p = neighbour(g, 3, 3, d);
    g.unit(1, p.column, p.row);
  }
  if (k.waterDirection >= 0) {
    sMapPos p = neighbour(g, 3, 3, k.waterDirection);
    g.water(p.column, p.row);
  }
  if (k.enemyDirection >= 0) {
    sMapPos p = neighbour(g, 3, 3, k.enemyDirection);
    g.control(p.column, p.row, 3);
  }
  sMapPos out;
  // The answer comes back twice, as the return value and through out, and both are checked, also
  // when nothing is found.
  sMapPos got = city->findDeployHex(&out, 1);
  // -2 becomes the city hex (3,3), -1 becomes (-1,-1), the answer for no free hex, and any other
  // value is looked up as a direction.
  sMapPos want = k.expectedDirection == -2   ? sMapPos{3, 3}
                 : k.expectedDirection == -1 ? sMapPos{-1, -1}
                                             : neighbour(g, 3, 3, k.expectedDirection);
  EXPECT_EQ(got, want);
  EXPECT_EQ(out, want);
}

// The cases fix the order of the search: a free friendly city hex comes first, then the neighbours
// from direction 0 upwards. When direction 0 is water or held by country 3 the result is direction
// 1, and with all six occupied there is none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CityDeploy,
    ::testing::Values(DeployCase{"AlliedEmptyCityIsItsOwnHex", false, 2, 0, -1, -1, -2},
                      DeployCase{"OccupiedCityGivesFirstFreeNeighbour", true, 1, 0, -1, -1, 0},
                      DeployCase{"SkipsOccupiedNeighbours", true, 1, 2, -1, -1, 2},
                      DeployCase{"SkipsWater", true, 1, 0, 0, -1, 1},
                      DeployCase{"SkipsHexesOfOthers", true, 1, 0, -1, 0, 1},
                      DeployCase{"EnemyCityGivesFriendlyNeighbour", false, 3, 0, -1, -1, 0},
                      DeployCase{"NothingFree", true, 1, 6, -1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each neighbour gets one role, tested in the order of the fields: enemy, neutral, free land, and
// water for what is left.
struct SiegeCase {
  const char* name;
  int enemies;       // neighbours 0.. hold units of country 2 (at war with 1)
  int neutralDir;    // a neighbour holding a unit of country 3, -1 none
  int freeLandDirs;  // of the remaining neighbours, the first n stay empty land; the rest are water
  bool expected;
};

class CitySiege : public ::testing::TestWithParam<SiegeCase> {};

TEST_P(CitySiege, IsBesieged) {
  const SiegeCase& k = GetParam();
  MapGame g(7, 7, 3);
  g.war(1, 2);
  cCity* city = g.city(3, 3);
  g.unit(1, 3, 3);
  // Counts down as empty land is handed out. TwoEnemiesOneFreeLand gives enemies in directions 0
  // and 1, free land in 2 and water in 3 to 5.
  int free = k.freeLandDirs;
  for (int d = 0; d < 6; ++d) {
    sMapPos p = neighbour(g, 3, 3, d);
    if (d < k.enemies)
      g.unit(2, p.column, p.row);
    else if (d == k.neutralDir)
      g.unit(3, p.column, p.row);
    else if (free > 0)
      --free;
    else
      g.water(p.column, p.row);
  }
  EXPECT_EQ(city->isBesieged(), k.expected);
}

// Together the cases say that one enemy is too few even when water closes the rest, that two are
// enough, and that a single free land hex or a neutral unit next to the city lifts the siege.
INSTANTIATE_TEST_SUITE_P(Cases, CitySiege,
                         ::testing::Values(SiegeCase{"OneEnemyNoFreeLand", 1, -1, 0, false},
                                           SiegeCase{"TwoEnemiesWaterElsewhere", 2, -1, 0, true},
                                           SiegeCase{"TwoEnemiesOneFreeLand", 2, -1, 1, false},
                                           SiegeCase{"NeutralLiftsTheSiege", 2, 4, 0, false},
                                           SiegeCase{"SixEnemies", 6, -1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same ring of six enemies that counts as a siege in SixEnemies; the difference is that no
// unit stands in the city.
TEST(CitySiege, EmptyCityIsNeverBesieged) {
  MapGame g(7, 7, 2);
  g.war(1, 2);
  cCity* city = g.city(3, 3);
  for (int d = 0; d < 6; ++d) {
    sMapPos p = neighbour(g, 3, 3, d);
    g.unit(2, p.column, p.row);
  }
  EXPECT_FALSE(city->isBesieged());
}

// These go into the game's own constants, while the strength limits of the units are set in each
// country's. The chance worked out above the CitySiegeCheck cases rests on the base value and the
// air weight given here, so changing either can change the outcomes.
void setSiegeConstants(cGra& game) {
  game.consts.setReal(kSlot_CitySiege_CitySiegeBaseValue, 0.2f);
  game.consts.setReal(kSlot_CitySiege_OddsWeight, 1.0f);
  game.consts.setReal(kSlot_CitySiege_CommanderInfluenceForEachSkillPoint, 1.0f);
  game.consts.setReal(kSlot_CitySiege_CitySupplyModifier, 2.0f);
  game.consts.setReal(kSlot_CitySiege_AirSuperiorityWeight, 0.4f);
  game.consts.setReal(kSlot_CitySiege_MaxAirSuperiorityOdds, 4.0f);
  game.consts.setReal(kSlot_CitySiege_MaxOdds, 10.0f);
}

// level is the defender's level before the check. A surrender is told apart from a lost level by
// the mark -1, since no level is negative.
struct SiegeCheckCase {
  const char* name;
  int level;
  int draw;        // the raw draw of the 1..1000 roll
  int levelAfter;  // -1: the defender surrendered
};

class CitySiegeCheck : public ::testing::TestWithParam<SiegeCheckCase> {};

// Runs one siege check with a fixed roll and follows the defender: removed from the game, one
// level lower, or unchanged.
TEST_P(CitySiegeCheck, Outcome) {
  const SiegeCheckCase& k = GetParam();
  MapGame g(7, 7, 2);
  g.war(1, 2);
  setSiegeConstants(g.game());
  cCity* city = g.city(3, 3);
  // Infantry of 100 strength points at every level on both sides.
  for (int country = 1; country <= 2; ++country)
    for (int level = 1; level <= 5; ++level)
      g.country(country).consts.setReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 +
                                            UT_INFANTRY_DIVISION +
                                            kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (level - 1),
                                        100.0f);
  auto* defender = g.unit(1, 3, 3);
  defender->setType(UT_INFANTRY_DIVISION);
  defender->level = k.level;
  // Two besiegers are placed and four neighbours are left unfilled. One free land neighbour
  // already lifts a siege in the cases above, so the outcome here comes from calling checkSiege
  // directly, not from isBesieged.
  for (int d = 0; d < 2; ++d) {
    sMapPos p = neighbour(g, 3, 3, d);
    g.unit(2, p.column, p.row)->setType(UT_INFANTRY_DIVISION);
  }
  std::wstring report;
  // With a chance of 0.6 on a roll of 1..1000, draw 0 makes the check succeed and draw 32767 makes
  // it fail.
  queueRandomDraws({k.draw});
  city->checkSiege(report);
  // The queue is shared by the whole process, so a draw left unused here would otherwise decide a
  // roll in a later test.
  clearQueuedRandomDraws();
  if (k.levelAfter == -1) {
    EXPECT_EQ(g.hex(3, 3).unit, nullptr);
    // Three units were placed. The two besiegers must remain, so the defender has to leave the
    // game's list as well as the hex. The defender pointer is not used in this branch.
    EXPECT_EQ(g.game().landUnits.size(), 2u);
  } else {
    // An ASSERT, because the lines below read through defender, which may no longer be valid if
    // the unit has been removed.
    ASSERT_EQ(g.hex(3, 3).unit, defender);
    EXPECT_EQ(defender->level, k.levelAfter);
    // A lost level shows in the effectiveness at once.
    if (k.levelAfter != k.level) {
      // Keeps the value checkSiege left behind. If updateEffectiveness then changes nothing,
      // checkSiege had already recalculated it for the new level.
      const int shown = defender->effectiveness;
      defender->updateEffectiveness();
      EXPECT_EQ(shown, defender->effectiveness);
    }
  }
  // Text is expected for every outcome, including the failed check that changes nothing.
  EXPECT_FALSE(report.empty());
}

// Equal strength on both sides and no fighters anywhere (air ratio -1, the full air weight):
// chance = 0.2 + 0.4 + 0 + 0 + 0 = 0.6.
INSTANTIATE_TEST_SUITE_P(Cases, CitySiegeCheck,
                         ::testing::Values(SiegeCheckCase{"LevelOneSurrenders", 1, 0, -1},
                                           SiegeCheckCase{"LevelThreeDropsToTwo", 3, 0, 2},
                                           SiegeCheckCase{"FailedCheckChangesNothing", 3, 32767, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives the country that sends the bomber constants that are the same for every die roll and
// level, so the tests need no queued dice.
void setBombardmentConstants(cCountry& c) {
  for (int i = 0; i < 6; ++i)
    c.consts.setInt(kSlot_StrategicBombardment_StrengthLostPercentageForDiceRolls + i, 50);
  for (int i = 0; i < 5; ++i) c.consts.setInt(kSlot_StrategicBombardment_BomberModifierOnLevels + i, 100);
  // Makes 10 the full strength of the bomber, which is why the tests set strengthValue to 10: a
  // share of 1 goes into the damage.
  c.consts.setInt(kSlot_MaximumStrengthOfAirUnits_UnitType22, 10);
  c.consts.setReal(kSlot_UnitExperience_Air_PointsForStratBombing, 1.0f);
  // Fills nine columns for each of six rolls, 54 cells, with 1. Whatever odds and die come up the
  // bomber loses one point, 10 to 9.
  for (int col = 0; col < 9; ++col)
    for (int e = 0; e < 6; ++e)
      c.consts.setInt(kSlot_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4 + col +
                          kStride_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4 * e,
                      1);
}

// expectedLost is in whole points: a raid takes no fraction of a point, so a city with 0.4 keeps
// it.
struct BombCase {
  float productionPoints;
  float expectedLost;
};

class CityBombardment : public ::testing::TestWithParam<BombCase> {};

// A full-strength bomber takes 50 × 100 × 1 / 100 = 50 points at most.
TEST_P(CityBombardment, NeverTakesMoreThanTheCityHas) {
  MapGame g(5, 5, 2);
  g.war(1, 2);
  // The constants are set for country 2, the bomber's owner, and not for country 1, which holds
  // the city.
  setBombardmentConstants(g.country(2));
  cCity* city = g.city(2, 2);
  city->productionPoints = GetParam().productionPoints;
  auto* bomber = g.unit<cJednostkaLotnicza>(2, 0, 0);
  bomber->type = UT_STRATEGIC_BOMBER;
  bomber->strengthValue = 10;
  sCombatResult result;
  city->strategicBombardment(result, bomber);
  EXPECT_FLOAT_EQ(city->productionPoints, GetParam().productionPoints - GetParam().expectedLost);
  // The points taken are also remembered in bombingLosses, from which rebuildBombingDamage later
  // gives them back.
  EXPECT_EQ(city->bombingLosses, static_cast<int>(GetParam().expectedLost));
  // A raid that takes nothing, as with 0.4 or 0 production points, is not reported as a hit.
  EXPECT_EQ(result.cityHit, GetParam().expectedLost > 0);
  EXPECT_EQ(result.kind, 2);
  EXPECT_EQ(result.defenderCountryId, 1);
  EXPECT_EQ(result.attackerCountryId, 2);
  // The bomber pays its point in every case, even over a city with nothing left to lose.
  EXPECT_EQ(bomber->strengthValue, 9);
}

// 100 loses the full 50; 12 is less than 50 and loses just 12.
INSTANTIATE_TEST_SUITE_P(Cases, CityBombardment,
                         ::testing::Values(BombCase{100, 50}, BombCase{12, 12}, BombCase{0.4f, 0},
                                           BombCase{0, 0}));

// The attacker's report names the city, the attacker's kind and its name.
TEST(CityBombardment, AttackerReportNamesTheAttackersKind) {
  MapGame g(5, 5, 2);
  g.war(1, 2);
  setBombardmentConstants(g.country(2));
  vhtest::TempDir texts;
  // The bars split the report into fields, so the test can check the order of the names and not
  // merely their presence.
  vhtest::writeFile(texts.path() / "lang_ENG.db",
                    *buildLangDb({{"report_bombardment_city_attacker", L"%s|%s|%s|%.1f|%i"}}));
  // The file is written as lang_ENG.db but asked for as lang_LANGID.db; the loader puts the
  // language in place of LANGID.
  stringBase().load(pathToWide(texts.path() / "lang_LANGID.db"), true);
  cCity* city = g.city(2, 2, CT_NORMAL, L"Lodz");
  city->productionPoints = 10;
  auto* bomber = g.unit<cJednostkaLotnicza>(2, 0, 0);
  bomber->type = UT_STRATEGIC_BOMBER;
  bomber->name = L"Bomber Group";
  bomber->strengthValue = 10;
  sCombatResult result;
  city->strategicBombardment(result, bomber);
  // An empty kind name would let the comparison below pass with an empty field, proving nothing
  // about the kind.
  ASSERT_FALSE(bomber->getNavalKindName().empty());
  // rfind from position 0 can match at the very start only, so this is a prefix test. The two
  // numbers that follow the names are left unchecked.
  EXPECT_EQ(result.attackerInfoText.rfind(L"Lodz|" + bomber->getNavalKindName() + L"|Bomber Group|", 0), 0u)
      << toUtf8(result.attackerInfoText);
}

// The attacker gains experience as from any other attack: within 0..100, which the unit files
// check on loading.
TEST(CityBombardment, TheAttackersExperienceStaysWithinItsRange) {
  MapGame g(5, 5, 2);
  g.war(1, 2);
  setBombardmentConstants(g.country(2));
  cCity* city = g.city(2, 2);
  auto* bomber = g.unit<cJednostkaLotnicza>(2, 0, 0);
  bomber->type = UT_STRATEGIC_BOMBER;
  bomber->strengthValue = 10;
  // One below the limit: the first raid reaches 100, and the second would go past it if the gain
  // were not capped.
  bomber->experience = 99;
  sCombatResult result;
  city->strategicBombardment(result, bomber);
  EXPECT_EQ(bomber->experience, 100);
  city->strategicBombardment(result, bomber);
  EXPECT_EQ(bomber->experience, 100);
}

// Three calls for two lost points: 3 becomes 4, then 5, and the third call finds bombingLosses at
// 0 and must add nothing. The city stands alone here, without a map or a game.
TEST(CityBombardment, DamageIsRebuiltOnePointAtATime) {
  cCity city;
  city.productionPoints = 3;
  city.bombingLosses = 2;
  city.rebuildBombingDamage();
  city.rebuildBombingDamage();
  city.rebuildBombingDamage();
  EXPECT_EQ(city.bombingLosses, 0);
  EXPECT_FLOAT_EQ(city.productionPoints, 5);
}

// percentage is the share of the production points lost for good, and left is what the city keeps.
struct NukeCase {
  float productionPoints;
  int percentage;
  float left;
};

class CityNuclearStrike : public ::testing::TestWithParam<NukeCase> {};

TEST_P(CityNuclearStrike, LosesItsShare) {
  MapGame g(5, 5, 2);
  // Set for country 2 because the strike uses the attacker's percentage.
  g.country(2).consts.setInt(kSlot_Nuke_PermanentLossOfPPPercentage, GetParam().percentage);
  cCity* city = g.city(2, 2);
  city->productionPoints = GetParam().productionPoints;
  sCombatResult result;
  // No attacking unit is passed to nuclearStrike, so the caller must fill in the attacker's
  // country beforehand.
  result.attackerCountryId = 2;
  city->nuclearStrike(result);
  EXPECT_FLOAT_EQ(city->productionPoints, GetParam().left);
  // Unlike bombing, the loss is not entered in bombingLosses, so rebuildBombingDamage has nothing
  // to give back.
  EXPECT_EQ(city->bombingLosses, 0);
}

// 30 percent of 10 is 3, leaving 7. 150 percent stops at 0 instead of going negative. 30 percent
// of 3 is 0.9, which is cut to whole points, so all 3 stay.
INSTANTIATE_TEST_SUITE_P(Cases, CityNuclearStrike,
                         ::testing::Values(NukeCase{10, 30, 7}, NukeCase{10, 150, 0}, NukeCase{3, 30, 3},
                                           NukeCase{0, 30, 0}));

TEST(CityNuclearStrike, PortDropsToSizeOne) {
  MapGame g(5, 5, 2);
  g.country(2).consts.setInt(kSlot_Nuke_PermanentLossOfPPPercentage, 30);
  cCity* city = g.city(2, 2, CT_PORT);
  int port = g.seaNode(SNK_PORT, 2, 2, L"Port", 5);
  // Ties the city's hex to its port node; the city itself is given no reference to the port.
  g.hex(2, 2).seaNodeMarker = static_cast<uint16_t>(port);
  sCombatResult result;
  result.attackerCountryId = 2;
  city->nuclearStrike(result);
  EXPECT_EQ(g.game().seaGraph.getNode(port)->sizeCurrent, 1);
}

TEST(CityOwners, ComeFromTheHex) {
  MapGame g(5, 5, 3);
  cCity* city = g.city(1, 1);
  // Three different countries, so a getter that read the wrong field would show. They are set
  // after the city is made, which means the city must look them up in the hex and not keep a copy.
  g.hex(1, 1).controllerId = 2;
  g.hex(1, 1).ownerId = 3;
  g.hex(1, 1).originalOwnerId = 1;
  EXPECT_EQ(city->getControllerId(), 2);
  EXPECT_EQ(city->getOwnerId(), 3);
  EXPECT_EQ(city->getOriginalOwnerId(), 1);
}

// Reads two rows, writes them out and reads the result again. The written text itself is not
// compared, so the test does not fix how numbers are formatted.
TEST(CitiesFile, ReadsAndWritesTheSameRows) {
  const std::string text =
      "#Name;Hex X;Hex Y;Type [0=supply 1=normal 2=supply+port 3=port 4=resources];Victory Points;"
      "Production Points;Supply;Production Points Losses In Strategic Bombardment\n"
      "Alpha;1;2;0;10;12.5;6;1\nBeta;3;4;3;2;3;2;0";
  std::vector<std::unique_ptr<cCity>> cities;
  std::wstring error;
  ASSERT_TRUE(readCitiesText(text, L"cities.csv", cities, &error)) << vh::toUtf8(error);
  // An ASSERT, since the lines below index both cities; they must also keep the order of the rows.
  ASSERT_EQ(cities.size(), 2u);
  EXPECT_EQ(cities[0]->name, L"Alpha");
  EXPECT_FLOAT_EQ(cities[0]->productionPoints, 12.5f);
  EXPECT_EQ(cities[0]->bombingLosses, 1);
  EXPECT_EQ(cities[1]->type, CT_PORT);
  std::vector<std::unique_ptr<cCity>> again;
  ASSERT_TRUE(readCitiesText(writeCitiesText(cities), L"cities.csv", again, &error));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1]->name, L"Beta");
  EXPECT_EQ(again[1]->row, 4);
}

// A row with too few fields costs just that row, while a bad value in a complete row refuses the
// whole file, as CitiesFileErrors shows.
TEST(CitiesFile, AShortRowIsSkippedWithAWarning) {
  std::vector<std::unique_ptr<cCity>> cities;
  std::wstring error;
  std::vector<std::wstring> warnings;
  EXPECT_TRUE(readCitiesText("#h\nA;1;2;0;1;1;1\nB;1;2;0;1;1;1;0", L"cities.csv", cities, &error, &warnings));
  ASSERT_EQ(cities.size(), 1u);
  EXPECT_EQ(cities[0]->name, L"B");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(L"cities.csv line 2: 7 fields"), std::wstring::npos) << vh::toUtf8(warnings[0]);
}

struct BadCitiesCase {
  const char* text;
  const wchar_t* inMessage;
};

class CitiesFileErrors : public ::testing::TestWithParam<BadCitiesCase> {};

TEST_P(CitiesFileErrors, NameFileAndLine) {
  std::vector<std::unique_ptr<cCity>> cities;
  // A city that is already in the list before the call, so the size check at the end can show that
  // a refused file neither clears the list nor adds to it.
  cities.push_back(std::make_unique<cCity>());
  std::wstring error;
  EXPECT_FALSE(readCitiesText(GetParam().text, L"cities.csv", cities, &error));
  EXPECT_NE(error.find(L"cities.csv line 2"), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_NE(error.find(GetParam().inMessage), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_EQ(cities.size(), 1u);  // unchanged
}

// Each message must name the column or the value at fault: x is not a number, and type 9 is
// outside the 0 to 4 given in the file's header.
INSTANTIATE_TEST_SUITE_P(Cases, CitiesFileErrors,
                         ::testing::Values(BadCitiesCase{"#h\nA;x;2;0;1;1;1;0", L"Hex X"},
                                           BadCitiesCase{"#h\nA;1;2;9;1;1;1;0", L"unknown city type 9"},
                                           // Beyond a float: once read as inf, written as "inf"
                                           // and refused on reading it back.
                                           BadCitiesCase{"#h\nA;1;2;0;1;2222222222222222222222222222222222"
                                                         "22222222222222222222222222222224.000000;1;0",
                                                         L"(Production Points): \"2222222222"}));

}  // namespace
