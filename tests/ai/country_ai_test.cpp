// The computer player on small worlds built in code: fronts and their states, the city cases,
// the order codes of the operational moves, the deployment city choice and the line of defence.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "ai/country_ai.h"
#include "ai_test_countries.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/settings.h"
#include "countries/world.h"
#include "run_as_worker.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"

using namespace vh;
using namespace std::chrono_literals;

namespace {

// Germania (Axis, the computer), Gallia (Allies), Italia (Axis), Polonia (Allies), Russia
// (Comintern). Germania and Italia are at war with Gallia; Polonia with Germania only; Gallia
// with Russia.
using aitest::GAL;
using aitest::GER;
using aitest::ITA;
constexpr int POL = 4, RUS = 5;

class AiWorld : public vhtest::World {
 public:
  AiWorld(int width, int height) {
    add({{L"Germania", 2, 0, 0, 80, 0},
         {L"Gallia", 1, 0, 0, 70, 0},
         {L"Italia", 2, 0, 0, 60, 0},
         {L"Polonia", 1, 0, 0, 50, 0},
         {L"Russia", 3, 0, 0, 90, 0}});
    setWarBoth(GER, GAL);
    setWarBoth(ITA, GAL);
    game->relations.setWar(POL, GER, true);
    game->relations.setWar(GER, POL, true);
    setWarBoth(GAL, RUS);
    game->map = std::make_unique<cMap>(width, height);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        sHex* h = game->map->getHex(c, r);
        h->terrain = HT_PLAIN;
      }
    game->strategicMoves.init();
    for (auto& d : settings().delays) d.store(0.0f);
  }

  // Columns [from, to) of every row to the country.
  void control(int from, int to, int id) {
    for (int r = 0; r < game->map->getHeight(); ++r)
      for (int c = from; c < to; ++c) {
        sHex* h = game->map->getHex(c, r);
        h->controllerId = h->ownerId = h->originalOwnerId = static_cast<uint8_t>(id);
      }
  }

  cCity* city(const wchar_t* name, int col, int row, int type = CT_NORMAL) {
    auto c = std::make_unique<cCity>();
    c->name = name;
    c->col = col;
    c->row = row;
    c->type = type;
    c->supplyInfo.assign(8, 10);
    cCity* raw = c.get();
    game->cities.push_back(std::move(c));
    game->map->getHex(col, row)->city = raw;
    return raw;
  }

  // The diagram of the cities with these land links, their land hops and regions.
  void diagram(const std::vector<std::pair<int, int>>& links) {
    std::vector<cCity*> all;
    for (cCity* c : pointers(game->cities)) all.push_back(c);
    game->citiesDiagram.build(all);
    for (auto [a, b] : links) {
      game->citiesDiagram.nodes[static_cast<size_t>(a)].links.push_back({b, CL_LAND});
      game->citiesDiagram.nodes[static_cast<size_t>(b)].links.push_back({a, CL_LAND});
    }
    for (cCity* c : all) c->computeLandDistances();
    game->temp.assignRegions();
    game->temp.topographyGroups = {all};
    for (int id = 1; id <= game->countryCount(); ++id) game->strategicMoves.setLandTopography(id, {all});
  }

  cJednostkaLadowa* unit(int owner, int type, int col, int row, int strength = 100) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->ownerId = owner;
    u->setType(type);
    u->name = L"unit" + std::to_wstring(game->landUnits.size());
    u->col = col;
    u->row = row;
    u->strengthValue = strength;
    u->actionPoints = u->startingActionPoints = 6;
    u->supply = 10;
    u->effectiveness = 100;
    cJednostkaLadowa* raw = u.get();
    game->landUnits.push_back(std::move(u));
    game->map->getHex(col, row)->unit = raw;
    if (!game->cities.empty()) {
      raw->supplySourceCol = game->cities[0]->col;
      raw->supplySourceRow = game->cities[0]->row;
    }
    return raw;
  }

  cCountryAI& ai(int id = GER) {
    if (!ai_) ai_ = std::make_unique<cCountryAI>(id);
    ai_->country = game->country(id);
    return *ai_;
  }

  void runAsWorker(const std::function<void()>& step) { vhtest::runAsWorker(*game, step); }

  std::unique_ptr<cCountryAI> ai_;
};

// The country's units, the strengths on the sea and land graph and its fronts with their states,
// as its turn sees them before it gives orders.
void seeFronts(cCountryAI& ai) {
  ai.buildUnitLists();
  ai.computeNodeStrengths();
  ai.buildFronts();
  ai.updateFrontStates();
}

TEST(AiFrontRatio, RatioAndStateThresholds) {
  struct Case {
    float friendly, enemy, ratio;
    int state;
  } cases[] = {
      {0, 0, 1.0f, FS_SAFE},      {5, 0, 99999.0f, FS_SAFE},     {33, 100, 0.33f, FS_THREATENED},
      {80, 100, 0.8f, FS_SAFE},   {32, 100, 0.32f, FS_CRITICAL}, {79, 100, 0.79f, FS_THREATENED},
      {0, 10, 0.0f, FS_CRITICAL},
  };
  for (const Case& c : cases) {
    float r = frontRatio(c.friendly, c.enemy);
    EXPECT_FLOAT_EQ(r, c.ratio) << c.friendly << "/" << c.enemy;
    EXPECT_EQ(frontStateOf(r), c.state) << c.friendly << "/" << c.enemy;
  }
}

TEST(AiFronts, MembershipFollowsWarsAndAlliances) {
  AiWorld w(24, 4);
  w.control(0, 4, GER);
  w.control(4, 8, GAL);
  w.control(8, 12, ITA);
  w.control(12, 16, POL);
  w.control(16, 20, GAL);
  w.control(20, 24, RUS);
  w.city(L"Berlin", 1, 1);     // 0
  w.city(L"Paris", 5, 1);      // 1
  w.city(L"Roma", 9, 1);       // 2
  w.city(L"Warszawa", 13, 1);  // 3
  w.city(L"Lyon", 17, 1);      // 4
  w.city(L"Moskwa", 21, 1);    // 5
  w.diagram({{0, 1}, {2, 3}, {4, 5}});
  w.unit(GER, UT_INFANTRY_DIVISION, 2, 2);
  w.unit(GAL, UT_INFANTRY_DIVISION, 6, 2);
  cCountryAI& ai = w.ai();
  seeFronts(ai);
  ASSERT_EQ(ai.fronts.size(), 2u);
  EXPECT_EQ(ai.fronts[0].name, L"Front miasta Berlin");
  EXPECT_EQ(ai.fronts[0].nodes, (std::vector<int>{0, 1}));
  // Roma's link to Warszawa opens a front, but Polonia is not at war with Italia.
  EXPECT_EQ(ai.fronts[1].nodes, (std::vector<int>{2}));
  // Lyon and Moskwa are at war with each other only: no front.
  EXPECT_TRUE(ai.isCityOnAnyFront(w.game->cities[0].get()));
  EXPECT_FALSE(ai.isCityOnAnyFront(w.game->cities[3].get()));
  EXPECT_FALSE(ai.isCityOnAnyFront(w.game->cities[4].get()));
  const sAIFront& f = ai.fronts[0];
  EXPECT_GT(f.friendlyLandStrength, 0.0f);
  EXPECT_FLOAT_EQ(f.ownLandStrength, f.friendlyLandStrength);
  EXPECT_FLOAT_EQ(f.ratio, frontRatio(f.friendlyLandStrength, f.enemyLandStrength));
  EXPECT_EQ(ai.fronts[1].state, FS_SAFE);  // no land strength at all: ratio 1
  EXPECT_FLOAT_EQ(ai.fronts[1].ratio, 1.0f);
  int strength = 0;
  EXPECT_TRUE(ai.getCityFrontStrength(w.game->cities[0].get(), &strength));
  EXPECT_EQ(strength, static_cast<int>(2 * f.ownLandStrength));
  EXPECT_FALSE(ai.getCityFrontStrength(w.game->cities[3].get(), &strength));
  EXPECT_EQ(strength, -1);
  EXPECT_EQ(ai.getFrontCitiesOf(f, GER), (std::vector<cCity*>{w.game->cities[0].get()}));
}

TEST(AiFronts, EnemyStrengthMakesTheFrontCritical) {
  AiWorld w(8, 4);
  w.control(0, 4, GER);
  w.control(4, 8, GAL);
  w.city(L"Berlin", 1, 1);
  w.city(L"Paris", 5, 1);
  w.diagram({{0, 1}});
  w.unit(GER, UT_INFANTRY_DIVISION, 2, 2, 10);
  for (int r = 0; r < 4; ++r) w.unit(GAL, UT_INFANTRY_CORPS, 6, r);
  cCountryAI& ai = w.ai();
  seeFronts(ai);
  ASSERT_EQ(ai.fronts.size(), 1u);
  EXPECT_EQ(ai.fronts[0].state, FS_CRITICAL);
  EXPECT_TRUE(ai.hasThreatenedFront());
  EXPECT_TRUE(ai.isCityOnFrontInState(w.game->cities[0].get(), FS_CRITICAL));
  EXPECT_EQ(ai.getWeakestFrontNode(ai.fronts[0]), 1);
  EXPECT_EQ(ai.getStrongestFrontNode(ai.fronts[0]), 0);
}

// The city cases on a row of own cities next to Gallia.
class AiCityCases : public ::testing::Test {
 protected:
  AiCityCases() : w(12, 6) {
    w.control(0, 8, GER);
    w.control(8, 12, GAL);
  }
  void finish() {
    cCountryAI& ai = w.ai();
    ai.resetCityMarks();
    seeFronts(ai);
    ai.assignCityCases();
  }
  AiWorld w;
};

TEST_F(AiCityCases, RightUnitHoldsWrongUnitWaitsForBackup) {
  cCity* berlin = w.city(L"Berlin", 1, 1, CT_SUPPLY);  // own supply city: a corps case
  cCity* hamburg = w.city(L"Hamburg", 1, 4, CT_SUPPLY);
  w.diagram({{0, 1}});
  cJednostkaLadowa* corps = w.unit(GER, UT_INFANTRY_CORPS, 1, 1);
  cJednostkaLadowa* division = w.unit(GER, UT_INFANTRY_DIVISION, 1, 4);
  finish();
  EXPECT_EQ(corps->aiOrder, AIO_GARRISON);
  EXPECT_EQ(corps->aiTargetCol, berlin->col);
  EXPECT_EQ(division->aiOrder, AIO_GARRISON_BACKUP);
  EXPECT_EQ(division->aiTargetRow, hamburg->row);
}

// Germania west of column 8 with a quiet port (a division case) behind its front city, Gallia
// east of it with the enemy's city.
struct sPortBehindTheFront {
  cCity* port;
  cCity* frontCity;
};
sPortBehindTheFront portBehindTheFront(AiWorld& w) {
  w.control(0, 8, GER);
  w.control(8, 12, GAL);
  sPortBehindTheFront cities{w.city(L"Hamburg", 1, 5, CT_PORT), w.city(L"Berlin", 2, 1)};
  w.city(L"Paris", 9, 1);
  w.diagram({{0, 1}, {1, 2}});
  return cities;
}

// A corps holds a port that wants a division: a free division is sent to relieve it; a free
// corps is not, since the two would trade the port's hex every turn.
TEST(AiCityCasesHolder, OnlyTheWantedKindRelievesAUnitOfTheOtherKind) {
  for (const int freeType : {UT_INFANTRY_DIVISION, UT_INFANTRY_CORPS}) {
    AiWorld w(12, 6);
    cCity* hamburg = portBehindTheFront(w).port;
    cJednostkaLadowa* holder = w.unit(GER, UT_INFANTRY_CORPS, hamburg->col, hamburg->row);
    cJednostkaLadowa* free = w.unit(GER, freeType, 3, 3);
    cCountryAI& ai = w.ai();
    ai.resetCityMarks();
    seeFronts(ai);
    ai.assignCityCases();
    EXPECT_EQ(holder->aiOrder, AIO_GARRISON_BACKUP) << freeType;
    const bool sent = free->aiOrder == AIO_GARRISON && free->aiTargetCol == hamburg->col &&
                      free->aiTargetRow == hamburg->row;
    EXPECT_EQ(sent, freeType == UT_INFANTRY_DIVISION) << freeType;
  }
}

// An infantry corps and an armoured division behind the front, two hops from the front city, a
// supply city that wants a corps: they march there city by city when the city between is their
// own side's; held by a country outside the alliance they have no route and wait for sea
// transport instead of orders that fail every turn (each failure a line in the log).
TEST(AiCityCasesRoute, UnitsAreSentOnlyToCitiesTheyHaveARouteTo) {
  for (const int between : {static_cast<int>(GER), static_cast<int>(ITA), RUS}) {
    AiWorld w(12, 6);
    w.control(0, 3, GER);
    w.control(3, 6, between);
    w.control(6, 9, GER);
    w.control(9, 12, GAL);
    w.city(L"Berlin", 1, 2);
    w.city(L"Lodz", 4, 2);
    cCity* metz = w.city(L"Metz", 7, 2, CT_SUPPLY);
    w.city(L"Paris", 10, 2);
    w.diagram({{0, 1}, {1, 2}, {2, 3}});
    cJednostkaLadowa* corps = w.unit(GER, UT_INFANTRY_CORPS, 1, 4);
    cJednostkaLadowa* tank = w.unit(GER, UT_ARMOURED_DIVISION, 0, 3);
    vhtest::resetLog(w.dir);
    cCountryAI& ai = w.ai();
    ai.resetCityMarks();
    seeFronts(ai);
    ai.assignCityCases();
    EXPECT_EQ(vhtest::readLogText().find(L"Nie znaleziono sciezki"), std::wstring::npos) << between;
    if (between == RUS) {
      EXPECT_EQ(corps->aiOrder, AIO_IDLE);
      EXPECT_EQ(tank->aiOrder, AIO_IDLE);
      continue;
    }
    EXPECT_EQ(corps->aiOrder, AIO_GARRISON) << between;
    EXPECT_EQ(corps->aiUltimateTargetCol, metz->col) << between;
    EXPECT_EQ(tank->aiOrder, AIO_TO_FRONT) << between;
    EXPECT_EQ(tank->aiUltimateTargetCol, metz->col) << between;
  }
}

TEST_F(AiCityCases, FreeInfantryIsSentAndArmourGetsAFrontDuty) {
  w.city(L"Berlin", 1, 1, CT_SUPPLY);
  w.city(L"Paris", 9, 1);
  w.diagram({{0, 1}});
  cJednostkaLadowa* corps = w.unit(GER, UT_INFANTRY_CORPS, 3, 3);
  cJednostkaLadowa* tank = w.unit(GER, UT_ARMOURED_DIVISION, 2, 1);
  finish();
  // The corps is sent to Berlin; the tank faces Paris across a safe front.
  EXPECT_EQ(corps->aiOrder, AIO_GARRISON);
  EXPECT_EQ(corps->aiTargetCol, 1);
  EXPECT_EQ(tank->aiOrder, AIO_ADVANCE);
  EXPECT_EQ(tank->aiTargetCol, 9);
}

TEST_F(AiCityCases, AlliedUnitOnACityMakesNoCaseAndIdleUnitsWait) {
  w.control(0, 12, GER);  // no front at all
  w.city(L"Berlin", 1, 1, CT_SUPPLY);
  w.diagram({});
  w.unit(ITA, UT_INFANTRY_DIVISION, 1, 1);
  cJednostkaLadowa* corps = w.unit(GER, UT_INFANTRY_CORPS, 5, 3);
  finish();
  EXPECT_EQ(corps->aiOrder, AIO_IDLE);
}

TEST_F(AiCityCases, ThreatenedFrontSendsUnitsToTheLine) {
  w.city(L"Berlin", 2, 1);
  w.city(L"Paris", 9, 1);
  w.diagram({{0, 1}});
  cJednostkaLadowa* tank = w.unit(GER, UT_ARMOURED_DIVISION, 4, 3, 10);
  for (int r = 0; r < 6; ++r) w.unit(GAL, UT_INFANTRY_CORPS, 10, r);
  finish();
  EXPECT_EQ(tank->aiOrder, AIO_DEFENCE_LINE);
  EXPECT_EQ(tank->aiTargetCol, 2);
  EXPECT_EQ(tank->aiTargetRow, 1);
}

// A division in the region of a front city: sent to garrison the quiet port behind it while the
// front is safe; kept for the front city once the front is threatened (the patching of the front
// brought it there, and a garrison order away made it ride to and fro every turn).
TEST(AiCityCasesCriticalFront, AUnitOfACriticalFrontIsNotSentToAQuietCity) {
  for (const bool critical : {false, true}) {
    AiWorld w(12, 6);
    const sPortBehindTheFront cities = portBehindTheFront(w);
    cCity* hamburg = cities.port;
    cCity* berlin = cities.frontCity;
    cJednostkaLadowa* division = w.unit(GER, UT_INFANTRY_DIVISION, 3, 2, 10);
    if (critical)
      for (int r = 0; r < 6; ++r) w.unit(GAL, UT_INFANTRY_CORPS, 10, r);
    cCountryAI& ai = w.ai();
    ai.resetCityMarks();
    seeFronts(ai);
    ASSERT_EQ(ai.isCityOnFrontInState(berlin, FS_CRITICAL), critical);
    ai.assignCityCases();
    const cCity* target = critical ? berlin : hamburg;
    EXPECT_EQ(division->aiOrder, AIO_GARRISON) << "critical " << critical;
    EXPECT_EQ(division->aiTargetCol, target->col) << "critical " << critical;
    EXPECT_EQ(division->aiTargetRow, target->row) << "critical " << critical;
  }
}

// A tank that advanced onto Gallic land beside Russia's city, nearer to it than to Paris: Russia,
// at peace with Germania whether or not it fights Gallia, is on no front of Germania's, and its
// region no longer has the tank taken for one behind the front (sent off to the front or to wait
// for a ship); Paris's safe front has it advance again.
TEST(AiCityCasesNeutralRegion, AUnitBesideANeutralsCityKeepsItsAdvance) {
  for (const bool russiaFightsGallia : {true, false}) {
    AiWorld w(12, 6);
    w.control(0, 8, GER);
    w.control(8, 11, GAL);
    w.control(11, 12, RUS);
    if (!russiaFightsGallia) {
      w.game->relations.setWar(GAL, RUS, false);
      w.game->relations.setWar(RUS, GAL, false);
    }
    w.city(L"Berlin", 2, 1);
    cCity* paris = w.city(L"Paris", 9, 1);
    cCity* moscow = w.city(L"Moscow", 11, 4);
    w.diagram({{0, 1}, {1, 2}});
    w.game->map->getHex(10, 4)->controllerId = GER;
    cJednostkaLadowa* tank = w.unit(GER, UT_ARMOURED_DIVISION, 10, 4);
    ASSERT_EQ(tank->getRegionCity(), moscow);
    cCountryAI& ai = w.ai();
    ai.resetCityMarks();
    seeFronts(ai);
    ai.assignCityCases();
    EXPECT_EQ(tank->aiOrder, AIO_ADVANCE) << russiaFightsGallia;
    EXPECT_EQ(tank->aiTargetCol, paris->col) << russiaFightsGallia;
    EXPECT_EQ(tank->aiTargetRow, paris->row) << russiaFightsGallia;
  }
}

// A strategic move by rail ends on the rail hex nearest the city, the city's own when it is free,
// not on the first one the railway's flood meets within 3 hexes of it.
TEST(AiStrategicMove, TheRailMoveEndsAtTheCity) {
  AiWorld w(12, 4);
  w.control(0, 12, GER);
  w.city(L"Berlin", 0, 1);
  cCity* dresden = w.city(L"Dresden", 8, 1);
  w.diagram({{0, 1}});
  for (int c = 0; c < 12; ++c) w.game->map->getHex(c, 1)->rail = 1;
  cJednostkaLadowa* u = w.unit(GER, UT_INFANTRY_DIVISION, 1, 1);
  u->spottedLevel = 5;  // seen: no hidden placement
  w.game->country(GER)->strategicMovePoints = 100;
  w.game->temp.currentCountry = w.game->country(GER);  // the railway is the side's in play
  int c = -1, r = -1;
  ASSERT_TRUE(u->aiStrategicMoveTo(dresden, &c, &r));
  EXPECT_EQ(c, dresden->col);
  EXPECT_EQ(r, dresden->row);
  // The city's hex taken: a rail hex beside it.
  w.unit(GER, UT_INFANTRY_CORPS, dresden->col, dresden->row);
  ASSERT_TRUE(u->aiStrategicMoveTo(dresden, &c, &r));
  EXPECT_EQ(hexDistance(c, r, dresden->col, dresden->row), 1);
}

TEST(AiDeployment, LandGoesToTheWeakestFrontCityAirToTheRichestQuietOne) {
  AiWorld w(12, 4);
  w.control(0, 8, GER);
  w.control(8, 12, GAL);
  cCity* essen = w.city(L"Essen", 1, 1);
  cCity* koeln = w.city(L"Koeln", 6, 1);
  cCity* trier = w.city(L"Trier", 6, 3);
  cCity* paris = w.city(L"Paris", 9, 1);
  essen->productionPoints = 30;
  koeln->productionPoints = 10;
  trier->productionPoints = 12;
  w.diagram({{0, 1}, {1, 3}, {2, 3}});
  w.unit(GER, UT_INFANTRY_DIVISION, 5, 1);  // Koeln's region is the stronger front city
  static_cast<void>(paris);
  cCountryAI& ai = w.ai();
  seeFronts(ai);
  std::vector<cCity*> cities = {essen, koeln, trier};
  EXPECT_EQ(ai.chooseLandDeploymentCity(cities), trier);
  EXPECT_EQ(ai.chooseAirDeploymentCity(cities), essen);
  // Without fronts both choose the most production points, compared with the best so far
  // truncated: 30.5 beats 30.
  ai.fronts.clear();
  koeln->productionPoints = 30.5f;
  EXPECT_EQ(ai.chooseLandDeploymentCity(cities), koeln);
}

// At war a city takes new units only with at least half the maximum supply (50 in the sample
// rules): the reserve stays put below that and comes out around the city from it on.
TEST(AiDeployment, ReserveUnitsComeOutNearTheChosenCity) {
  for (int supply : {24, 25, 50}) {
    AiWorld w(8, 4);
    w.control(0, 8, GER);
    cCity* essen = w.city(L"Essen", 2, 1);
    essen->productionPoints = 5;
    essen->supplyInfo.assign(8, supply);
    w.diagram({});
    for (int i = 0; i < 3; ++i) {
      auto u = std::make_unique<cJednostkaLadowa>();
      u->ownerId = GER;
      u->setType(UT_INFANTRY_DIVISION);
      u->inReserve = true;
      w.game->reservePool.push_back(std::move(u));
    }
    cCountryAI& ai = w.ai();
    ai.deployReserveLandUnits();
    if (supply < 25) {
      EXPECT_EQ(w.game->reservePool.size(), 3u);
      EXPECT_TRUE(w.game->landUnits.empty());
      continue;
    }
    EXPECT_TRUE(w.game->reservePool.empty()) << supply;
    ASSERT_EQ(w.game->landUnits.size(), 3u) << supply;
    for (cJednostkaLadowa* u : pointers(w.game->landUnits)) {
      EXPECT_LE(hexDistance(u->col, u->row, 2, 1), 1);
      EXPECT_EQ(w.game->map->getHex(u->col, u->row)->unit, u);
      EXPECT_EQ(u->supply, supply);
      EXPECT_FALSE(u->inReserve);
    }
    EXPECT_EQ(ai.turnRecord().deployments, 3);
  }
}

TEST(AiOrders, FortifiedUnitsAreCancelledAboveTheHoldLevel) {
  AiWorld w(8, 4);
  w.control(0, 8, GER);
  w.city(L"Essen", 2, 1);
  w.diagram({});
  w.game->country(GER)->aiData.FortLevelToHoldAtAllCost = 2;
  for (int order : {AIO_GARRISON, AIO_ADVANCE, AIO_TO_FRONT, AIO_BUILD_UP, AIO_DEFENCE_LINE}) {
    w.game->landUnits.clear();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 8; ++c) w.game->map->getHex(c, r)->unit = nullptr;
    cJednostkaLadowa* held = w.unit(GER, UT_INFANTRY_DIVISION, 5, 2);
    w.game->map->getHex(5, 2)->fortification = 3;
    held->aiOrder = order;
    held->aiTargetCol = 0;
    held->aiTargetRow = 0;
    cCountryAI& ai = w.ai();
    ai.buildUnitLists();
    w.runAsWorker([&] { ai.executeOperationalMoves(); });
    EXPECT_EQ(held->aiOrder, AIO_CANCELLED) << order;
    EXPECT_EQ(held->col, 5) << order;
    w.game->map->getHex(5, 2)->fortification = 0;
  }
}

TEST(AiOrders, EachMovingOrderWalksTowardItsTarget) {
  for (int order : {AIO_GARRISON, AIO_GARRISON_BACKUP, AIO_ADVANCE, AIO_TO_FRONT, AIO_BUILD_UP}) {
    AiWorld w(12, 4);
    w.control(0, 12, GER);
    w.city(L"Essen", 1, 1);
    w.city(L"Koeln", 10, 1);
    w.diagram({{0, 1}});
    w.game->country(GER)->aiData.FortLevelToHoldAtAllCost = 2;
    w.game->country(GER)->aiData.CurrentTargets = {{10, 1, -1}};
    cJednostkaLadowa* u = w.unit(GER, UT_INFANTRY_DIVISION, 1, 2);
    u->supplySourceCol = -1;  // no strategic move: it walks
    u->aiOrder = order;
    u->aiTargetCol = 10;
    u->aiTargetRow = 1;
    cCountryAI& ai = w.ai();
    ai.buildUnitLists();
    int before = hexDistance(u->col, u->row, 10, 1);
    w.runAsWorker([&] { ai.executeOperationalMoves(); });
    EXPECT_LT(hexDistance(u->col, u->row, 10, 1), before) << order;
    EXPECT_EQ(w.game->map->getHex(u->col, u->row)->unit, u) << order;
  }
}

TEST(AiOrders, OtherOrdersStayPut) {
  for (int order : {AIO_NONE, AIO_IDLE, AIO_CAPTURE, AIO_SAFE_FRONT, AIO_CANCELLED, AIO_TO_TRANSPORT_PORT,
                    AIO_AT_TRANSPORT_PORT, AIO_BUILD_UP_STUCK, AIO_TO_INVASION_PORT, AIO_AT_INVASION_PORT}) {
    AiWorld w(12, 4);
    w.control(0, 12, GER);
    w.city(L"Essen", 1, 1);
    w.diagram({});
    cJednostkaLadowa* u = w.unit(GER, UT_INFANTRY_DIVISION, 1, 2);
    u->aiOrder = order;
    u->aiTargetCol = 10;
    u->aiTargetRow = 1;
    cCountryAI& ai = w.ai();
    ai.buildUnitLists();
    w.runAsWorker([&] { ai.executeOperationalMoves(); });
    EXPECT_EQ(u->col, 1) << order;
    EXPECT_EQ(u->aiOrder, order);
  }
}

// An idle unit's target across the sea: the first enemy city of another type than resources on
// the walk outward from its hex, else the first resources city, nothing farther than the
// maximum distance less one. The enemy cities are listed once for all the units of a call and
// the walk's seen hexes are kept from unit to unit, cleared after each.
TEST(AiSeaTargets, IdleUnitsAdvanceOnTheFirstEnemyCityWithinReach) {
  struct sPlace {
    int col, row, type, controller;
  };
  struct Case {
    const char* what;
    std::vector<sPlace> cities;
    std::vector<sMapPos> units;
    std::vector<int> expected;  // the city each unit advances on, -1 for none
  };
  const Case cases[] = {
      {"a city three hexes away", {{5, 5, CT_NORMAL, GAL}}, {{2, 5}}, {0}},
      {"a city four hexes away: beyond the walk", {{6, 5, CT_NORMAL, GAL}}, {{2, 5}}, {-1}},
      {"resources nearer than a city", {{4, 5, CT_RESOURCES, GAL}, {5, 5, CT_NORMAL, GAL}}, {{2, 5}}, {1}},
      {"resources alone", {{4, 5, CT_RESOURCES, GAL}}, {{2, 5}}, {0}},
      {"a city of a country not at war", {{4, 5, CT_NORMAL, ITA}}, {{2, 5}}, {-1}},
      {"two units walk over the same hexes", {{5, 5, CT_NORMAL, GAL}}, {{3, 5}, {4, 6}}, {0, 0}},
      {"the second unit's city beyond the first's walk",
       {{1, 1, CT_NORMAL, GAL}, {9, 9, CT_NORMAL, POL}},
       {{2, 2}, {8, 8}},
       {0, 1}},
  };
  for (const Case& c : cases) {
    AiWorld w(12, 12);
    w.control(0, 12, GER);
    std::vector<cCity*> cities;
    for (const sPlace& p : c.cities) {
      cities.push_back(w.city(L"City", p.col, p.row, p.type));
      w.game->map->getHex(p.col, p.row)->controllerId = static_cast<uint8_t>(p.controller);
    }
    w.game->country(GER)->consts.setInt(kSlot_AdditionalOperationalStageForAI_MaximumDistanceOfCity, 4);
    std::vector<cJednostkaLadowa*> units;
    for (const sMapPos& p : c.units) {
      units.push_back(w.unit(GER, UT_INFANTRY_DIVISION, p.column, p.row));
      units.back()->aiOrder = AIO_NONE;
    }
    cCountryAI& ai = w.ai();
    ai.buildUnitLists();
    w.runAsWorker([&] { ai.findNewSeaTargets(); });
    for (size_t i = 0; i < units.size(); ++i) {
      const int e = c.expected[i];
      if (e < 0) {
        EXPECT_EQ(units[i]->aiOrder, AIO_NONE) << c.what << ", unit " << i;
        continue;
      }
      EXPECT_EQ(units[i]->aiOrder, AIO_ADVANCE) << c.what << ", unit " << i;
      EXPECT_EQ(units[i]->aiTargetCol, cities[static_cast<size_t>(e)]->col) << c.what << ", unit " << i;
      EXPECT_EQ(units[i]->aiTargetRow, cities[static_cast<size_t>(e)]->row) << c.what << ", unit " << i;
    }
  }
  // A city taken between two calls is seen by the second: the list is made for each call.
  AiWorld w(12, 12);
  w.control(0, 12, GER);
  w.city(L"Lille", 4, 5);
  w.game->country(GER)->consts.setInt(kSlot_AdditionalOperationalStageForAI_MaximumDistanceOfCity, 4);
  cJednostkaLadowa* u = w.unit(GER, UT_INFANTRY_DIVISION, 2, 5);
  u->aiOrder = AIO_NONE;
  cCountryAI& ai = w.ai();
  ai.buildUnitLists();
  w.runAsWorker([&] { ai.findNewSeaTargets(); });
  EXPECT_EQ(u->aiOrder, AIO_NONE);
  w.game->map->getHex(4, 5)->controllerId = GAL;
  w.runAsWorker([&] { ai.findNewSeaTargets(); });
  EXPECT_EQ(u->aiOrder, AIO_ADVANCE);
  EXPECT_EQ(u->aiTargetCol, 4);
}

TEST(AiLine, ScoreCountsTerrainRiversAndOwnCities) {
  AiWorld w(8, 4);
  w.control(0, 8, GER);
  w.city(L"Essen", 2, 1);
  w.diagram({});
  w.game->map->getHex(3, 1)->terrain = HT_FOREST;
  w.game->map->getHex(4, 1)->rivers = 0b000011;  // sides 0 and 1
  cCountryAI& ai = w.ai();
  bool none[6] = {};
  bool side0[6] = {true, false, false, false, false, false};
  bool both[6] = {true, true, false, false, false, false};
  std::vector<sMapPos> path = {{2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(ai.scoreLinePath(path, 6, none), (6 - 3) * 10 - 10 + 15 + 4);
  EXPECT_EQ(ai.scoreLinePath(path, 6, side0), (6 - 3) * 10 - 10 + 15 + 4 + 6);
  EXPECT_EQ(ai.scoreLinePath(path, 6, both), (6 - 3) * 10 - 10 + 15 + 4 + 12);
}

TEST(AiLine, BestPathPrefersTheShortestAndStaysMonotone) {
  AiWorld w(12, 12);
  w.control(0, 12, GER);
  w.city(L"Essen", 0, 0);
  w.diagram({});
  cCountryAI& ai = w.ai();
  bool none[6] = {};
  std::vector<sMapPos> path;
  ai.findBestLinePath(path, 4, 0, 4, 4, none);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), (sMapPos{4, 0}));
  EXPECT_EQ(path.back(), (sMapPos{4, 4}));
  EXPECT_EQ(path.size(), 5u);  // the straight line is the shortest
  for (size_t i = 1; i < path.size(); ++i)
    EXPECT_LE(hexDistance(path[i].column, path[i].row, 4, 4),
              hexDistance(path[i - 1].column, path[i - 1].row, 4, 4));
  // A forest column beside it pulls the line over: four forest hexes outweigh one more hex.
  for (int r = 0; r < 12; ++r) w.game->map->getHex(5, r)->terrain = HT_FOREST;
  ai.findBestLinePath(path, 4, 0, 4, 4, none);
  EXPECT_EQ(path.size(), 6u);
  EXPECT_TRUE(std::any_of(path.begin(), path.end(), [](const sMapPos& p) { return p.column == 5; }));
}

// Every path as the line's search defines them (each step no farther from the end, never beside
// the hex two steps back, at most limit hexes before the end), collected in full in the order
// of the directions.
void collectAllLinePaths(const cMap& map, const cCountry* country, sMapPos at, sMapPos to,
                         std::vector<sMapPos>& path, std::vector<std::vector<sMapPos>>& out, size_t limit) {
  if (path.size() == limit && at != to) return;
  path.push_back(at);
  if (at == to) {
    out.push_back(path);
  } else {
    for (int d = 0; d < 6; ++d) {
      int c, r;
      cMap::neighbourPosition(at.column, at.row, d, c, r);
      if (!map.isInside(c, r) || !map.getHex(c, r)->isFriendlyOrHostileTo(country)) continue;
      if (hexDistance(c, r, to.column, to.row) > hexDistance(at.column, at.row, to.column, to.row)) continue;
      if (path.size() >= 2 && hexDistance(c, r, path[path.size() - 2].column, path[path.size() - 2].row) <= 1)
        continue;
      collectAllLinePaths(map, country, {c, r}, to, path, out, limit);
    }
  }
  path.pop_back();
}

// The best path is the first of the highest scores among all the paths, on maps of every kind of
// hex: the search passes over branches that cannot arrive and works out each remainder once.
TEST(AiLine, BestPathIsTheFirstBestOfAllPaths) {
  uint32_t state = 2024;  // a fixed walk: the same maps every run
  auto draw = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  int found = 0;
  for (int round = 0; round < 12; ++round) {
    AiWorld w(13, 13);
    const int controllers[] = {GER, GER, GER, ITA, GAL, GAL, POL, RUS, 0};
    const int terrains[] = {HT_PLAIN, HT_PLAIN, HT_FOREST, HT_HILL, HT_SWAMP, HT_MOUNTAIN, HT_WATER};
    cMap& map = *w.game->map;
    for (int r = 0; r < 13; ++r)
      for (int c = 0; c < 13; ++c) {
        sHex* h = map.getHex(c, r);
        h->controllerId = static_cast<uint8_t>(controllers[draw(9)]);
        h->terrain = static_cast<uint8_t>(terrains[draw(draw(4) == 0 ? 7 : 6)]);
        h->rivers = static_cast<uint8_t>(draw(4) == 0 ? draw(64) : 0);
        if (draw(12) == 0) w.city(L"City", c, r);
      }
    cCountryAI& ai = w.ai();
    for (int pair = 0; pair < 25; ++pair) {
      const sMapPos from{static_cast<int>(draw(13)), static_cast<int>(draw(13))};
      const sMapPos to{std::clamp(from.column + static_cast<int>(draw(11)) - 5, 0, 12),
                       std::clamp(from.row + static_cast<int>(draw(11)) - 5, 0, 12)};
      const int limit = 2 * hexDistance(from.column, from.row, to.column, to.row) - 2;
      if (limit <= 0 || limit > 10) continue;
      bool flags[6];
      for (bool& f : flags) f = draw(3) == 0;
      std::vector<std::vector<sMapPos>> all;
      std::vector<sMapPos> path;
      collectAllLinePaths(map, w.game->country(GER), from, to, path, all, static_cast<size_t>(limit));
      const std::vector<sMapPos>* best = nullptr;
      int bestScore = -2147483647;
      for (const auto& p : all)
        if (int score = ai.scoreLinePath(p, limit, flags); score > bestScore) {
          bestScore = score;
          best = &p;
        }
      ai.findBestLinePath(path, from.column, from.row, to.column, to.row, flags);
      EXPECT_EQ(path, best ? *best : std::vector<sMapPos>{}) << "round " << round << " pair " << pair;
      found += best ? 1 : 0;
    }
  }
  EXPECT_GT(found, 100);  // the maps leave most pairs a path
}

// Germania holds the west, Gallia the east: a north-south line on the border.
class AiDefenceLine : public ::testing::Test {
 protected:
  AiDefenceLine() : w(17, 13) {
    w.control(0, 8, GER);
    w.control(8, 17, GAL);
    w.city(L"Essen", 2, 6);
    w.city(L"Paris", 12, 6);
    w.diagram({{0, 1}});
  }
  AiWorld w;
};

TEST_F(AiDefenceLine, FacingNodesMakeALineBetweenTheSides) {
  cCountryAI& ai = w.ai();
  ai.computeDefenceLine();
  ASSERT_FALSE(ai.defenceLine.empty());
  cMap& map = *w.game->map;
  for (const sMapPos& p : ai.defenceLine) {
    EXPECT_EQ(map.getScratchByte(p.column, p.row), 3);
    EXPECT_EQ(p.column, 4) << "the Germanian nodes of column 4 face Gallia";
  }
  int marked = 0;
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c) marked += map.getScratchByte(c, r) == 3 ? 1 : 0;
  EXPECT_GE(marked, 5);
  // No front-node marks are left once the corners are pruned.
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c)
      EXPECT_TRUE(map.getScratchByte(c, r) == 0 || map.getScratchByte(c, r) == 3);
}

TEST_F(AiDefenceLine, NoFacingNodeNoLineAndUnitsWalkToTheirTargets) {
  w.control(0, 17, GER);
  cCountryAI& ai = w.ai();
  ai.computeDefenceLine();
  EXPECT_TRUE(ai.defenceLine.empty());
  EXPECT_EQ(ai.nearestFreeLineHex(3, 3), (sMapPos{3, 3}));
}

TEST_F(AiDefenceLine, UnitsOrderedOntoTheLineReachIt) {
  cCountryAI& ai = w.ai();
  ai.computeDefenceLine();
  ASSERT_FALSE(ai.defenceLine.empty());
  cJednostkaLadowa* a = w.unit(GER, UT_INFANTRY_DIVISION, 1, 3);
  cJednostkaLadowa* b = w.unit(GER, UT_INFANTRY_DIVISION, 1, 9);
  for (cJednostkaLadowa* u : {a, b}) {
    u->aiOrder = AIO_DEFENCE_LINE;
    u->aiTargetCol = 2;
    u->aiTargetRow = 6;
  }
  ai.buildUnitLists();
  w.runAsWorker([&] { ai.moveUnitsToDefenceLine(); });
  for (cJednostkaLadowa* u : {a, b}) {
    EXPECT_EQ(w.game->map->getScratchByte(u->col, u->row), 3) << u->col << "," << u->row;
    EXPECT_EQ(w.game->map->getHex(u->col, u->row)->unit, u);
  }
  EXPECT_NE(a->row, b->row);
}

// Turn after turn on a line that stands, with full points each turn: a unit that reached a line
// hex leaves it only for one nearer its city, so none steps back to a hex it left, and once they
// are on the line they stay. Units ordered to one city compete for its nearest hexes.
TEST_F(AiDefenceLine, UnitsOnALineThatStandsSettleAndNeverStepBack) {
  cCountryAI& ai = w.ai();
  std::vector<cJednostkaLadowa*> units;
  for (const sMapPos p : {sMapPos{1, 0}, sMapPos{0, 4}, sMapPos{1, 6}, sMapPos{0, 9}, sMapPos{2, 12}})
    units.push_back(w.unit(GER, UT_INFANTRY_DIVISION, p.column, p.row));
  std::vector<std::vector<sMapPos>> track(units.size());
  for (int turn = 0; turn < 6; ++turn) {
    ai.computeDefenceLine();
    ASSERT_FALSE(ai.defenceLine.empty());
    for (cJednostkaLadowa* u : units) {
      u->actionPoints = u->startingActionPoints;
      u->aiOrder = AIO_DEFENCE_LINE;
      u->aiTargetCol = 2;
      u->aiTargetRow = 6;
    }
    ai.buildUnitLists();
    w.runAsWorker([&] { ai.moveUnitsToDefenceLine(); });
    for (size_t i = 0; i < units.size(); ++i) track[i].push_back({units[i]->col, units[i]->row});
  }
  for (size_t i = 0; i < units.size(); ++i) {
    const std::vector<sMapPos>& t = track[i];
    for (size_t k = 2; k < t.size(); ++k)
      EXPECT_FALSE(t[k] == t[k - 2] && t[k] != t[k - 1])
          << "unit " << i << " stepped back to " << t[k].column << "," << t[k].row << " in turn " << k;
    EXPECT_EQ(w.game->map->getScratchByte(t.back().column, t.back().row), 3) << "unit " << i;
    EXPECT_EQ(t.back(), t[t.size() - 2]) << "unit " << i << " still moves";
  }
}

TEST_F(AiDefenceLine, AWarTurnRunsEveryStepAndRecordsIt) {
  w.game->temp.currentCountry = w.game->country(GER);
  w.unit(GER, UT_INFANTRY_DIVISION, 2, 6, 10);
  w.unit(GER, UT_INFANTRY_CORPS, 3, 2, 10);
  for (int r = 0; r < 13; r += 2) w.unit(GAL, UT_INFANTRY_CORPS, 9, r);
  cCountryAI& ai = w.ai();
  w.runAsWorker([&] { ai.playTurn(); });
  ASSERT_EQ(ai.history().size(), 1u);
  const sAITurnRecord& r = ai.history()[0];
  EXPECT_TRUE(r.atWar);
  ASSERT_EQ(r.fronts.size(), 1u);
  EXPECT_EQ(r.fronts[0].state, FS_CRITICAL);
  EXPECT_GT(r.lineHexes, 0);
  EXPECT_EQ(r.landUnits, 2);
  EXPECT_GE(r.orders[AIO_GARRISON] + r.orders[AIO_DEFENCE_LINE] + r.orders[AIO_GARRISON_BACKUP], 1);
}

}  // namespace
