// The computer player at sea on small worlds built in code: the advantage decision, the naval
// deficit, the patrols given up under enemy bombers, fleet splitting, the carriers' category order,
// the coastal patrol chance, the invasion target's score, the orders that outlast the city cases,
// air rebasing with its danger distance, and an invasion plan carried through a save of the
// Invasion scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <thread>

#include "ai/ai_sea.h"
#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/paths.h"
#include "base/settings.h"
#include "countries/country.h"
#include "countries/world.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"
#include "run_as_worker.h"
#include "test_paths.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/sea_graph.h"

using namespace vh;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

enum : int { NORD = 1, INS = 2 };

// Two countries at war across a strait: Nordmark holds columns 0-3, water 4-7 (sea zone 1 in
// rows 0-3, zone 2 below), Insularia 8-11. The ports' nodes follow the zones.
class SeaWorld : public vhtest::World {
 public:
  SeaWorld() {
    add({{L"Nordmark", 2, 0, 0, 80, 0}, {L"Insularia", 1, 0, 0, 70, 0}});
    setWarBoth(NORD, INS);
    game->map = std::make_unique<cMap>(12, 8);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 12; ++c) {
        sHex* h = game->map->getHex(c, r);
        const bool water = c >= 4 && c < 8;
        h->terrain = water ? HT_WATER : HT_PLAIN;
        const int owner = c < 4 ? NORD : c >= 8 ? INS : 0;
        h->controllerId = h->ownerId = h->originalOwnerId = static_cast<uint8_t>(owner);
        const int zone = r < 4 ? 1 : 2;
        if (water) h->seaZoneId = static_cast<uint16_t>(zone);
        if (c == 3 || c == 8) {
          h->seaZoneId = static_cast<uint16_t>(zone);
          h->coastal = 1;
        }
      }
    zone(L"North Strait", 5, 1);
    zone(L"South Strait", 5, 5);
    link(1, 2);
    game->strategicMoves.init();
    for (auto& d : settings().delays) d.store(0.0f);
  }

  int zone(const wchar_t* name, int col, int row) {
    sWezelGrafuMorz n;
    n.kind = SNK_SEA_ZONE;
    n.name = name;
    n.mainColumn = n.ownUnitColumn = n.enemyUnitColumn = col;
    n.mainRow = n.ownUnitRow = n.enemyUnitRow = row;
    return game->seaGraph.addNode(n).id;
  }
  void link(int a, int b) {
    game->seaGraph.getNode(a)->links.push_back({b});
    game->seaGraph.getNode(b)->links.push_back({a});
  }
  // A port city with its node, linked to its zone.
  cCity* port(const wchar_t* name, int col, int row, int zoneId) {
    auto c = std::make_unique<cCity>();
    c->name = name;
    c->col = col;
    c->row = row;
    c->type = CT_PORT;
    c->supplyInfo.assign(4, 10);
    cCity* raw = c.get();
    game->cities.push_back(std::move(c));
    game->map->getHex(col, row)->city = raw;
    sWezelGrafuMorz n;
    n.kind = SNK_PORT;
    n.name = name;
    n.sizeMax = n.sizeCurrent = 3;
    n.mainColumn = col;
    n.mainRow = row;
    link(game->seaGraph.addNode(n).id, zoneId);
    return raw;
  }
  void diagram() {
    std::vector<cCity*> all;
    for (cCity* c : pointers(game->cities)) all.push_back(c);
    game->citiesDiagram.build(all);
    for (cCity* c : all) c->computeLandDistances();
    game->temp.assignRegions();
  }
  cFleet* fleet(int owner, int node) {
    auto f = std::make_unique<cFleet>();
    f->id = ++game->fleetIdCounter;
    f->ownerId = owner;
    f->seaNodeId = node;
    f->name = L"fleet" + std::to_wstring(f->id);
    cFleet* raw = f.get();
    game->fleets.push_back(std::move(f));
    return raw;
  }
  cJednostkaMorska* ship(cFleet* f, int type, int hp) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->id = ++game->nextShipId;
    s->ownerId = f->ownerId;
    s->setType(type);
    s->hp = s->maxHp = hp;
    s->name = L"ship" + std::to_wstring(s->id);
    cJednostkaMorska* raw = s.get();
    game->ships.push_back(std::move(s));
    f->addShip(raw);
    return raw;
  }
  cJednostkaLadowa* unit(int owner, int type, int col, int row, int strength = 100) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->ownerId = owner;
    u->setType(type);
    u->name = L"unit" + std::to_wstring(game->landUnits.size());
    u->col = col;
    u->row = row;
    u->strengthValue = strength;
    u->actionPoints = u->startingActionPoints = 3;
    u->supply = 10;
    cJednostkaLadowa* raw = u.get();
    game->landUnits.push_back(std::move(u));
    game->map->getHex(col, row)->unit = raw;
    return raw;
  }
  cJednostkaLotnicza* plane(int owner, int type, int col, int row, int strength, int level) {
    auto u = std::make_unique<cJednostkaLotnicza>();
    u->ownerId = owner;
    u->setType(type);
    u->name = L"plane" + std::to_wstring(game->airUnits.size());
    u->col = col;
    u->row = row;
    u->strengthValue = strength;
    u->level = level;
    cJednostkaLotnicza* raw = u.get();
    game->airUnits.push_back(std::move(u));
    game->map->getHex(col, row)->unit = raw;
    return raw;
  }
  void runAsWorker(const std::function<void()>& step) { vhtest::runAsWorker(*game, step); }
  cCountryAI& ai(int id = NORD) {
    if (!ai_) ai_ = std::make_unique<cCountryAI>(id);
    ai_->country = game->country(id);
    return *ai_;
  }
  std::unique_ptr<cCountryAI> ai_;
};

TEST(AiSeaAdvantage, DecidedWithoutDividingByNothing) {
  struct Case {
    float attack, defence;
    size_t own, enemy;
    int transports;
    bool advantage;
  } cases[] = {
      {0, 50, 0, 3, 0, false},   // no own ship at all
      {0, 50, 2, 3, 2, false},   // own ships without any attack
      {0, 0, 1, 0, 1, false},    // a lone transport, nothing against it: still no advantage
      {10, 0, 2, 0, 0, true},    // nobody reacts
      {10, 90, 2, 1, 0, true},   // one reacting ship never stops it
      {10, 10, 2, 2, 0, false},  // ratio 1
      {10, 5, 4, 2, 3, false},   // ratio 0.5 with three transports
      {10, 5, 4, 2, 2, true},    // ratio 0.5 with two
      {10, 2, 4, 2, 2, false},   // ratio 0.2, half the ships soft
      {10, 2, 4, 2, 1, true},    // ratio 0.2, a quarter soft
      {10, 3, 4, 2, 3, false},   // ratio exactly 0.3 counts as the middle band
  };
  for (const Case& c : cases)
    EXPECT_EQ(seaAdvantage(c.attack, c.defence, c.own, c.enemy, c.transports), c.advantage)
        << c.attack << " vs " << c.defence << ", own " << c.own << ", enemy " << c.enemy << ", soft "
        << c.transports;
}

TEST(AiSeaAdvantage, NoShipsAtTheNodeIsNoAdvantage) {
  SeaWorld w;
  EXPECT_FALSE(w.ai().hasSeaZoneAdvantage(1));
  EXPECT_FALSE(w.ai().hasSeaZoneAdvantage(-1));
}

TEST(AiNavalDeficit, EnemyHitPointsAtLeastTheMinimum) {
  SeaWorld w;
  cFleet* own = w.fleet(NORD, 1);
  w.ship(own, UT_CRUISER, 10);
  cFleet* enemy = w.fleet(INS, 2);
  w.ship(enemy, UT_BATTLESHIP, 18);
  w.ship(enemy, UT_CRUISER, 7);
  EXPECT_EQ(computeNavalDeficit(w.game->country(NORD), 0), 15);
  EXPECT_EQ(computeNavalDeficit(w.game->country(NORD), 40), 30);
  EXPECT_EQ(computeNavalDeficit(w.game->country(INS), 0), 0);
}

TEST(AiPatrols, BomberValueEqualToTheLimitCancelsThePatrol) {
  for (int strength : {9, 10}) {
    SeaWorld w;
    w.c(NORD).aiData.SeaZonesToPatrol = {{1, 0}, {2, 0}};
    w.c(NORD).aiData.SeaZoneToPatrolEnemyBomberMaxValue = 20.0f;
    w.setConst("RangesBasicValue/ShipsAirAttack", "2");
    // Level 2 times strength 10 reaches the limit of 20 over the north zone only.
    w.plane(INS, UT_TACTICAL_BOMBER, 9, 0, strength, 2);
    w.plane(INS, UT_FIGHTER, 9, 6, 50, 5);  // fighters never count
    w.ai().cancelThreatenedPatrols();
    const auto& zones = w.c(NORD).aiData.SeaZonesToPatrol;
    if (strength == 10)
      EXPECT_EQ(zones, (std::list<sAiPair>{{2, 0}}));
    else
      EXPECT_EQ(zones.size(), 2u);
  }
}

TEST(AiPatrols, FleetWithShipsForTwoZonesSplitsAndEachPatrolsItsOwn) {
  SeaWorld w;
  w.c(NORD).aiData.SeaZonesToPatrol = {{1, 0}, {2, 1}};
  cFleet* f = w.fleet(NORD, 1);
  for (int i = 0; i < 4; ++i) w.ship(f, UT_CRUISER, 10);
  // The share is 20, the deficit 0: the first ship fills the first zone, the rest go south.
  w.ai().formPatrolFleets();
  std::vector<cFleet*> fleets;
  w.ai().collectOwnFleets(&fleets);
  ASSERT_EQ(fleets.size(), 2u);
  EXPECT_EQ(fleets[0]->ships.size(), 1u);
  EXPECT_EQ(fleets[0]->order, FAM_PATROL);
  EXPECT_EQ(fleets[0]->patrolZone, 1);
  EXPECT_EQ(fleets[0]->patrolMode, 0);
  EXPECT_EQ(fleets[1]->ships.size(), 3u);
  EXPECT_EQ(fleets[1]->patrolZone, 2);
  EXPECT_EQ(fleets[1]->patrolMode, 1);  // the zone's flag
  EXPECT_EQ(fleets[1]->seaNodeId, 2);   // on its way: one link away
  for (const cJednostkaMorska* s : fleets[1]->ships) EXPECT_EQ(s->fleet, fleets[1]);
}

TEST(AiPatrols, SingleZoneTakesEveryIdleShipAndSubmarinesRaid) {
  SeaWorld w;
  w.c(NORD).aiData.SeaZonesToPatrol = {{2, 0}};
  cFleet* subs = w.fleet(NORD, 1);
  w.ship(subs, UT_SUBMARINE, 8);
  cFleet* surface = w.fleet(NORD, 1);
  w.ship(surface, UT_BATTLESHIP, 18);
  cFleet* invasion = w.fleet(NORD, 1);
  invasion->order = FAM_INVASION_SAILING;
  w.ship(invasion, UT_AMPHIBIOUS, 6);
  w.ai().formPatrolFleets();
  EXPECT_EQ(subs->order, FAM_PATROL);
  EXPECT_EQ(subs->patrolMode, 1);
  EXPECT_EQ(surface->patrolMode, 0);
  EXPECT_EQ(surface->patrolZone, 2);
  EXPECT_EQ(invasion->order, FAM_INVASION_SAILING);  // not a patrol ship
  EXPECT_EQ(invasion->ships.front()->assignedSeaZoneId, -1);
}

TEST(AiCarriers, CategoryOrderByPriorityTiesKeepTheLowerCategory) {
  EXPECT_EQ(carrierCategoryOrder({5, 5, 5, 5, 5, 5, 5, 5, 5}),
            (std::array<int, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(carrierCategoryOrder({90, 80, 70, 60, 50, 40, 30, 20, 10}),
            (std::array<int, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(carrierCategoryOrder({1, 9, 1, 1, 1, 7, 9, 1, 2}),
            (std::array<int, 9>{1, 6, 5, 8, 0, 2, 3, 4, 7}));
}

TEST(AiCoastalPatrol, ChanceIsTheHighestOfTheEnemyShipTypes) {
  sCountryAiData data;
  data.CoastDefense_ChanceForPatrolWhenEnemyShipPresent = {10, 60, 20, 30, 5, 5};
  EXPECT_EQ(coastalPatrolChance(data, {UT_SUBMARINE, UT_BATTLESHIP}), 60);
  EXPECT_EQ(coastalPatrolChance(data, {UT_SUBMARINE}), 30);
  EXPECT_EQ(coastalPatrolChance(data, {}), -1);
  const int weights[8] = {100, 100, 100, 25, 25, 100, 100, 100};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(convoyRouteWeight(j, 8), weights[j]) << j;
}

TEST(AiCoastalPatrol, ZoneAlreadyPatrolledWithAnyFlagIsNotAddedAgain) {
  SeaWorld w;
  w.c(NORD).aiData.SeaZonesToPatrol = {{1, 1}};
  w.c(NORD).aiData.CoastDefense_ChanceForPatrolWhenEnemyShipPresent = {100, 100, 100, 100, 100, 100};
  w.ship(w.fleet(INS, 1), UT_CRUISER, 10);
  w.ship(w.fleet(INS, 2), UT_CRUISER, 10);
  cCountryAI& ai = w.ai();
  ai.updateBorderingSeaZones();
  EXPECT_EQ(ai.borderingSeaZones, (std::set<int>{1, 2}));
  w.game->seaGraph.getNode(1)->convoyOwnersLastTurn.insert(INS);  // the raid stays worth it
  ai.chooseCoastalPatrolZones();
  EXPECT_EQ(w.c(NORD).aiData.SeaZonesToPatrol, (std::list<sAiPair>{{1, 1}, {2, 0}}));
}

TEST(AiInvasionTarget, EqualScoresKeepTheEarlierCityAndOnlyCoastsCount) {
  SeaWorld w;
  w.port(L"Westhafen", 3, 2, 1);
  cCity* north = w.port(L"Kingsport", 8, 1, 1);
  cCity* south = w.port(L"Southbay", 8, 6, 2);
  w.diagram();
  EXPECT_EQ(w.ai().chooseInvasionTarget(), north);
  EXPECT_EQ(w.c(NORD).aiData.CurrentSeaInvasionTarget, north->getSeaNodeId());
  // A defender lowers the north's score: the south wins.
  w.unit(INS, UT_INFANTRY_DIVISION, 8, 1, 50);
  EXPECT_EQ(w.ai().chooseInvasionTarget(), south);
  // The better south without its coastal flag is never chosen.
  w.game->map->getHex(8, 6)->coastal = 0;
  EXPECT_EQ(w.ai().chooseInvasionTarget(), north);
}

TEST(AiInvasionTarget, ObligatoryTargetWithoutCoastIsDroppedNotFatal) {
  SeaWorld w;
  w.port(L"Westhafen", 3, 2, 1);
  cCity* north = w.port(L"Kingsport", 8, 1, 1);
  cCity* south = w.port(L"Southbay", 8, 6, 2);
  w.diagram();
  w.game->map->getHex(8, 6)->coastal = 0;
  w.c(NORD).aiData.ObligatorySeaInvasionTargets = {south, north};
  EXPECT_EQ(w.ai().chooseInvasionTarget(), north);
  EXPECT_TRUE(w.c(NORD).aiData.ObligatorySeaInvasionTargets.empty());
}

TEST(AiInvasion, MultiTurnOrdersOutlastTheCityCases) {
  SeaWorld w;
  w.port(L"Westhafen", 3, 2, 1);
  w.port(L"Kingsport", 8, 1, 1);
  w.diagram();
  cJednostkaLadowa* marching = w.unit(NORD, UT_INFANTRY_DIVISION, 1, 5);
  marching->giveAiOrder(AIO_TO_INVASION_PORT, 3, 2, 0);
  // Waiting on its port, the one garrison the port would want.
  cJednostkaLadowa* waiting = w.unit(NORD, UT_INFANTRY_DIVISION, 3, 2);
  waiting->giveAiOrder(AIO_AT_INVASION_PORT, 3, 2, 0);
  cJednostkaLadowa* transport = w.unit(NORD, UT_INFANTRY_DIVISION, 2, 6);
  transport->giveAiOrder(AIO_AT_TRANSPORT_PORT, 3, 2, 0);
  cJednostkaLadowa* other = w.unit(NORD, UT_INFANTRY_DIVISION, 0, 0);
  other->giveAiOrder(AIO_ADVANCE, 8, 1, 0);
  cCountryAI& ai = w.ai();
  ai.resetCityMarks();
  ai.assignCityCases();
  EXPECT_EQ(marching->aiOrder, AIO_TO_INVASION_PORT);
  EXPECT_EQ(marching->aiTargetCol, 3);
  EXPECT_EQ(waiting->aiOrder, AIO_AT_INVASION_PORT);
  EXPECT_EQ(transport->aiOrder, AIO_AT_TRANSPORT_PORT);
  EXPECT_NE(other->aiOrder, AIO_ADVANCE);
}

TEST(AiRebase, WithdrawalAndForwardChoices) {
  SeaWorld w;
  const cCountryAI& ai = w.ai();
  const std::vector<sRebaseCandidate> list = {{1, 1, 6, 0}, {2, 2, 7, 1}, {3, 3, 7, 3}, {4, 4, 9, 5}};
  // At least 7 away: the nearest such, more enemies in range breaking the tie.
  sRebaseCandidate back = ai.chooseWithdrawalHex(list, 7);
  EXPECT_EQ(back.column, 3);
  EXPECT_EQ(ai.chooseWithdrawalHex(list, 10).column, -1);
  // Farther than 7: the most enemies in range; none with 0 ever qualifies.
  EXPECT_EQ(ai.chooseForwardHex(list, 7).column, 4);
  EXPECT_EQ(ai.chooseForwardHex({{1, 1, 9, 0}}, 3).column, -1);
  // None at the safe distance: the farthest, when farther than the unit's own hex.
  EXPECT_EQ(ai.chooseFallbackHex(list, 8).column, 4);
  EXPECT_EQ(ai.chooseFallbackHex(list, 9).column, -1);
  EXPECT_EQ(ai.chooseFallbackHex({{2, 2, 7, 1}, {3, 3, 7, 3}, {5, 5, 7, 2}}, 6).column, 3);
}

// A fighter whose city's hexes all lie nearer the enemy than the safe distance falls back to the
// one farthest from it, and keeps its base when none is farther than its own hex.
TEST(AiRebase, WithNoHexAtTheSafeDistanceTheFarthestIsTaken) {
  struct Case {
    const char* name;
    int enemyColumn, enemyRow, danger;
    int distanceAfter;
  } cases[] = {
      {"beside the enemy, its city's hexes at most 6 away", 1, 0, 3, 6},
      {"7 away, its city's hexes nearer", 0, 7, 8, 7},
  };
  for (const Case& c : cases) {
    SeaWorld w;
    w.setCountryConst(NORD, "MovementPointsForLandUnitOnWarfareLevels/UnitType4[3]",
                      std::to_string(c.danger).c_str());
    w.c(NORD).aiData.SafeDistanceMultiplierForAirUnitWithdraw = 3.0f;
    w.port(L"Nordhafen", 1, 4, 2);
    cJednostkaLotnicza* fighter = w.plane(NORD, UT_FIGHTER, 0, 0, 10, 1);
    fighter->actionPoints = fighter->startingActionPoints = 5;
    fighter->supply = 10;
    w.unit(INS, UT_INFANTRY_DIVISION, c.enemyColumn, c.enemyRow);
    cCountryAI& ai = w.ai();
    ai.buildUnitLists();
    w.runAsWorker([&] { ai.rebaseAirUnits(); });
    EXPECT_EQ(ai.distanceToNearestEnemyLandUnit(fighter->col, fighter->row), c.distanceAfter) << c.name;
  }
}

// The danger distance is the armoured movement named UnitType4[3], the third value (3 here, the
// fourth 4): a fighter two hexes from the enemy withdraws to its city's hexes at least 3 away, one
// three hexes away is safe and keeps its base (no forward base sees more of the lone enemy).
TEST(AiRebase, TheDangerDistanceIsTheThirdArmouredMovement) {
  struct Case {
    int enemyColumn;
    bool withdraws;
  } cases[] = {{2, true}, {3, false}};
  for (const Case& c : cases) {
    SeaWorld w;
    w.setCountryConst(NORD, "MovementPointsForLandUnitOnWarfareLevels/UnitType4[3]", "3");
    w.setCountryConst(NORD, "MovementPointsForLandUnitOnWarfareLevels/UnitType4[4]", "4");
    w.c(NORD).aiData.SafeDistanceMultiplierForAirUnitWithdraw = 1.0f;
    w.port(L"Nordhafen", 1, 4, 2);
    cJednostkaLotnicza* fighter = w.plane(NORD, UT_FIGHTER, 0, 0, 10, 1);
    fighter->actionPoints = fighter->startingActionPoints = 5;
    fighter->supply = 10;
    w.unit(INS, UT_INFANTRY_DIVISION, c.enemyColumn, 0);
    cCountryAI& ai = w.ai();
    ai.buildUnitLists();
    ASSERT_EQ(ai.distanceToNearestEnemyLandUnit(0, 0), c.enemyColumn);
    w.runAsWorker([&] { ai.rebaseAirUnits(); });
    const bool moved = fighter->col != 0 || fighter->row != 0;
    EXPECT_EQ(moved, c.withdraws) << "enemy " << c.enemyColumn << " hexes away";
    if (moved) {
      EXPECT_GE(ai.distanceToNearestEnemyLandUnit(fighter->col, fighter->row), 3);
    }
  }
}

TEST(AiRebase, NearestEnemyAndUnitsInRangeSkipStrongForts) {
  SeaWorld w;
  cCountryAI& ai = w.ai();
  ai.buildUnitLists();
  EXPECT_EQ(ai.distanceToNearestEnemyLandUnit(0, 0), INT_MAX);
  w.unit(INS, UT_INFANTRY_DIVISION, 9, 3);
  w.unit(INS, UT_INFANTRY_DIVISION, 10, 3);
  w.game->map->getHex(10, 3)->fortification = 5;
  ai.buildUnitLists();
  EXPECT_EQ(ai.distanceToNearestEnemyLandUnit(3, 3), 6);
  EXPECT_EQ(ai.countEnemyLandUnitsInRange(3, 3, 7), 1);
}

// Asked of every hex, inside the map and around it, with every range, the nearest enemy and the
// enemies in range are what a look at every enemy land unit gives: the answers are read from the
// enemies' columns nearest first, so the units far off, off the map and in strong forts count too.
TEST(AiRebase, NearestEnemyAndUnitsInRangeAreThoseOfEveryEnemy) {
  SeaWorld w;
  uint32_t state = 99;  // a fixed walk: the same units every run
  auto draw = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % n);
  };
  for (int k = 0; k < 30; ++k) {
    const int c = draw(12), r = draw(8);
    if (w.game->map->getHex(c, r)->unit) continue;
    w.unit(INS, UT_INFANTRY_DIVISION, c, r);
    w.game->map->getHex(c, r)->fortification = static_cast<uint8_t>(draw(7));
  }
  cCountryAI& ai = w.ai();
  ai.buildUnitLists();
  ASSERT_GE(ai.enemyLandUnits.size(), 10u);
  // The list as it stands, wherever its units are now: two of them off the map.
  cJednostkaLadowa* west = ai.enemyLandUnits[0];
  cJednostkaLadowa* north = ai.enemyLandUnits[1];
  const sMapPos westHex{west->col, west->row}, northHex{north->col, north->row};
  west->col = -3;
  north->col = 15;
  north->row = -2;
  const cMap& map = *w.game->map;
  for (int r = -3; r < 11; ++r)
    for (int c = -4; c < 17; ++c) {
      int nearest = INT_MAX;
      for (const cJednostkaLadowa* u : ai.enemyLandUnits)
        nearest = std::min(nearest, hexDistance(c, r, u->col, u->row));
      EXPECT_EQ(ai.distanceToNearestEnemyLandUnit(c, r), nearest) << c << "," << r;
      for (int range = -1; range < 9; ++range) {
        int count = 0;
        for (const cJednostkaLadowa* u : ai.enemyLandUnits)
          if (hexDistance(c, r, u->col, u->row) <= range &&
              !(map.isInside(u->col, u->row) && map.getHex(u->col, u->row)->fortification >= 5))
            ++count;
        EXPECT_EQ(ai.countEnemyLandUnitsInRange(c, r, range), count) << c << "," << r << " range " << range;
      }
    }
  west->col = westHex.column;
  north->col = northHex.column;
  north->row = northHex.row;
}

TEST(AiRebase, ScenarioRuleIsKeyedOnTheExactFolderName) {
  const auto& rules = scenarioRebaseRules();
  ASSERT_EQ(rules.size(), 3u);
  for (const sScenarioRebaseRule& r : rules) {
    EXPECT_EQ(r.countryId, 53);
    EXPECT_EQ(r.toColumn, 37);
    EXPECT_EQ(r.toRow, 78);
  }
  SeaWorld w;
  w.game->scenarioName = L"Europe 1940";  // another letter case: no rule
  cJednostkaLotnicza* a = w.plane(NORD, UT_FIGHTER, 1, 1, 10, 1);
  w.ai().buildUnitLists();
  w.ai().applyScenarioRebaseRule();
  EXPECT_EQ(a->col, 1);
}

TEST(AiInvasion, FleetWhoseLandingShipsAreLostEndsItsPlan) {
  SeaWorld w;
  cFleet* f = w.fleet(NORD, 1);
  w.ship(f, UT_CRUISER, 10);  // the escort that stayed; the landing ship was sunk
  f->order = FAM_INVASION_SAILING;
  f->destinationNodeId = 2;
  f->invasionColumn = 8;
  f->invasionRow = 6;
  w.runAsWorker([&] { w.ai().fleetActions(); });
  EXPECT_EQ(f->order, FAM_NONE);
  EXPECT_EQ(f->destinationNodeId, -1);
  EXPECT_EQ(f->invasionColumn, -1);
  EXPECT_EQ(f->ships.size(), 1u);
}

TEST(AiInvasion, TwoLandingShipsLandInTwoPassesOneUnitEach) {
  SeaWorld w;
  w.port(L"Suedhafen", 3, 6, 2);
  w.diagram();
  w.c(NORD).productionPoints = 500.0;
  w.c(NORD).amphibiousPoints = 10;
  cJednostkaLadowa* a = w.unit(NORD, UT_INFANTRY_DIVISION, 2, 5);
  cJednostkaLadowa* b = w.unit(NORD, UT_INFANTRY_DIVISION, 2, 6);
  cFleet* f = a->embark(UT_AMPHIBIOUS, 2, FAM_INVASION_SAILING);
  cFleet* other = b->embark(UT_AMPHIBIOUS, 2, FAM_INVASION_SAILING);
  ASSERT_TRUE(f && other);
  cJednostkaMorska* second = other->ships.front();
  other->ships.clear();
  other->destroy();
  f->addShip(second);
  f->destinationNodeId = 2;
  f->invasionColumn = 9;
  f->invasionRow = 6;
  const double cost = w.c(NORD).consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry);
  w.runAsWorker([&] { w.ai().executeAmphibiousInvasion(); });
  EXPECT_EQ(a->transporter, nullptr);
  EXPECT_EQ(b->transporter, nullptr);
  EXPECT_TRUE(a->isOnMap());
  EXPECT_TRUE(b->isOnMap());
  EXPECT_NE(a->col * 100 + a->row, b->col * 100 + b->row);
  int harbours = 0;
  for (const cJednostkaLadowa* u : pointers(w.game->landUnits))
    if (u->type == UT_MULBERRY) {
      ++harbours;
      EXPECT_EQ(u->ownerId, NORD);
      EXPECT_EQ(w.game->map->getHex(u->col, u->row)->seaZoneId, 2);
    }
  // At most one harbour per sea node, on a beach the landed units left free, and paid for.
  EXPECT_LE(harbours, 1);
  EXPECT_DOUBLE_EQ(w.c(NORD).productionPoints, 500.0 - cost * harbours);
  std::vector<cFleet*> fleets;
  w.ai().collectOwnFleets(&fleets);
  EXPECT_TRUE(fleets.empty());  // the emptied landing ships are gone with their fleet
}

// --- the Invasion scenario

fs::path invasionScenario() {
  return fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios" / "Invasion";
}

std::wstring folderFormat(const fs::path& folder) { return pathToWide(folder) + L"\\%s"; }

TEST(AiInvasionScenario, PlanSurvivesASaveAndReload) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(fs::path(vhtest::binaryDir()) / "game");
  std::unique_ptr<cGra> game;
  ASSERT_TRUE(loadGameHeadless({folderFormat(invasionScenario()), LM_NEW_SCENARIO}, game).ok());
  cCountry* nord = game->country(NORD);
  ASSERT_NE(nord, nullptr);
  EXPECT_TRUE(nord->aiData.MakesSeaInvasions);
  // One unit on its way, one waiting, one aboard a landing ship bound for Southbay.
  cJednostkaLadowa* marching = nullptr;
  cJednostkaLadowa* waiting = nullptr;
  cJednostkaLadowa* aboard = nullptr;
  for (cJednostkaLadowa* u : pointers(game->landUnits)) {
    if (u->ownerId != NORD || u->type != UT_INFANTRY_DIVISION) continue;
    if (!marching)
      marching = u;
    else if (!waiting)
      waiting = u;
    else if (!aboard)
      aboard = u;
  }
  ASSERT_NE(aboard, nullptr);
  const int marchingId = marching->id, waitingId = waiting->id, aboardId = aboard->id;
  marching->giveAiOrder(AIO_TO_INVASION_PORT, 7, 9, 0);
  waiting->giveAiOrder(AIO_AT_INVASION_PORT, 7, 9, 0);
  aboard->giveAiOrder(AIO_AT_INVASION_PORT, 7, 9, 0);
  const int suedhafen = game->seaGraph.findNodeAtHex(7, 9);
  ASSERT_NE(suedhafen, -1);
  cFleet* landing = aboard->embark(UT_AMPHIBIOUS, suedhafen, FAM_INVASION_SAILING);
  ASSERT_NE(landing, nullptr);
  landing->destinationNodeId = game->map->getHex(12, 9)->seaZoneId;
  landing->invasionColumn = 12;
  landing->invasionRow = 9;
  const int landingId = landing->id, zone = landing->destinationNodeId;
  nord->aiData.CurrentSeaInvasionTarget = game->seaGraph.findNodeAtHex(12, 9);
  const fs::path save = dir / "save";
  ASSERT_TRUE(game->saveWriter->writeSaveFolder(save).ok());
  game.reset();
  setGame(nullptr);

  ASSERT_TRUE(loadGameHeadless({folderFormat(save), LM_SAVED_GAME}, game).ok());
  auto find = [&](int id) -> cJednostkaLadowa* {
    for (auto* list : {&game->landUnits, &game->amphibiousUnits})
      for (const auto& u : *list)
        if (u->id == id) return u.get();
    return nullptr;
  };
  ASSERT_NE(find(marchingId), nullptr);
  EXPECT_EQ(find(marchingId)->aiOrder, AIO_TO_INVASION_PORT);
  EXPECT_EQ(find(marchingId)->aiTargetCol, 7);
  EXPECT_EQ(find(waitingId)->aiOrder, AIO_AT_INVASION_PORT);
  cJednostkaLadowa* carried = find(aboardId);
  ASSERT_NE(carried, nullptr);
  ASSERT_NE(carried->transporter, nullptr);
  EXPECT_EQ(carried->transporter->type, UT_AMPHIBIOUS);
  cFleet* f = carried->transporter->fleet;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->id, landingId);
  EXPECT_EQ(f->order, FAM_INVASION_SAILING);
  EXPECT_EQ(f->destinationNodeId, zone);
  EXPECT_EQ(f->invasionColumn, 12);
  EXPECT_EQ(f->invasionRow, 9);
  EXPECT_EQ(game->country(NORD)->aiData.CurrentSeaInvasionTarget, game->seaGraph.findNodeAtHex(12, 9));
  game.reset();
  setGame(nullptr);
  fs::current_path(old);
}

}  // namespace
