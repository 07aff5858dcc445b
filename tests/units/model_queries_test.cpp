// Game-wide questions and bulk operations of the model.
#include <gtest/gtest.h>

#include <initializer_list>

#include "countries/country.h"
#include "unit_fixture.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/world_links.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

// Each country holds one city of a different value, so a wrong sum shows whose points were taken.
// City (1, 1) needs no control call, as the fixture's hexes start with country 1.
TEST(VictoryPointsTest, CountryAndAllianceCounts) {
  UnitWorld w(4);
  w.country(1).alliance = AL_ALLIES_LEADER;
  w.country(2).alliance = AL_ALLIES;
  w.country(3).alliance = AL_AXIS_LEADER;
  w.country(4).alliance = AL_NONE;
  w.city(1, 1, 5);
  w.city(2, 2, 3);
  w.control(2, 2, 2);
  w.city(3, 3, 7);
  w.control(3, 3, 3);
  w.city(4, 4, 11);
  w.control(4, 4, 4);
  cModel& m = w.model();
  struct Case {
    int id, country;
  } countryCases[] = {{1, 5}, {2, 3}, {3, 7}, {4, 11}, {5, 0}};
  for (const Case& c : countryCases) EXPECT_EQ(m.countCountryVictoryPoints(c.id), c.country) << c.id;
  // Two codes stand for each side, its leader's and its members', and both give the side's total:
  // 1 and 4 give 5 + 3 = 8, 2 and 5 give 7. Codes 3 and 6 are valid but have no country, hence 0;
  // anything outside 1 to 6 gives -1. The 11 points of country 4 count for no side.
  struct Alliance {
    int code, vp;
  } allianceCases[] = {{1, 8}, {4, 8}, {2, 7}, {5, 7}, {3, 0}, {6, 0}, {0, -1}, {7, -1}, {-3, -1}};
  for (const Alliance& c : allianceCases) EXPECT_EQ(m.countAllianceVictoryPoints(c.code), c.vp) << c.code;
}

TEST(VictoryPointsTest, NoCitiesCountNothing) {
  UnitWorld w;
  EXPECT_EQ(w.model().countCountryVictoryPoints(1), 0);
  EXPECT_EQ(w.model().countAllianceVictoryPoints(1), 0);
  EXPECT_EQ(w.model().countryScore(1), 0);
}

// An event may leave a city's hex without controller: the count skips that city and names it.
TEST(VictoryPointsTest, UncontrolledCityCountsForNobody) {
  UnitWorld w;
  w.city(1, 1, 5);
  w.city(2, 2, 7);
  // Controller 0 means nobody. Country 1 keeps the 5 points of its other city, so the skipped city
  // does not end the count.
  w.control(2, 2, 0);
  EXPECT_EQ(w.model().countCountryVictoryPoints(1), 5);
  EXPECT_EQ(w.model().countAllianceVictoryPoints(1), 0);
  EXPECT_NE(vhtest::readLogText().find(L"is not controlled by any country"), std::wstring::npos);
}

// The leader's code and the member's code find the same country. Country 3 is only a member, so
// its side has no leader and the answer is null, as it is for 0 and 7, which are no alliance
// codes.
TEST(AllianceLeaderTest, LeaderOfEitherCode) {
  UnitWorld w(3);
  w.country(2).alliance = AL_ALLIES_LEADER;
  w.country(3).alliance = AL_AXIS;
  cModel& m = w.model();
  EXPECT_EQ(m.getAllianceLeader(1), &w.country(2));
  EXPECT_EQ(m.getAllianceLeader(4), &w.country(2));
  EXPECT_EQ(m.getAllianceLeader(2), nullptr);
  EXPECT_EQ(m.getAllianceLeader(0), nullptr);
  EXPECT_EQ(m.getAllianceLeader(7), nullptr);
}

// Fractions are kept until the end. In the last case 5 + 5 + 0.5 + 4 + 2 + 3 + 2.5 = 22; cutting
// each term to a whole number first would lose both halves and give 21.
TEST(ScoreTest, SumsBeforeTruncating) {
  struct Case {
    const char* what;
    int landPercent;  // two infantry divisions of level 1 (maximum 10) at this strength
    int airPoints;
    int reserveShipHp;
    int cityVp;
    float cityPp;
    int expected;
  } cases[] = {
      {"only a reserve ship", -1, 0, 5, 0, 0.0f, 5},
      {"fractions add up", 15, 0, 0, 0, 0.0f, 3},  // 1.5 + 1.5, not 1 + 1
      {"everything", 50, 4, 2, 3, 2.5f, 22},       // 5 + 5 + 0.5 in reserve, 4, 2, 3, 2.5
  };
  for (const Case& c : cases) {
    UnitWorld w;
    w.control(0, 0, 2);  // the default cities of the map belong to country 1
    // A negative percentage means no land units at all, which is not the same as units of strength
    // 0.
    if (c.landPercent >= 0) {
      w.land(2, 1, 1)->strengthValue = c.landPercent;
      w.land(2, 2, 2)->strengthValue = c.landPercent;
      w.land(1, 3, 3)->strengthValue = 100;  // another country's
    }
    if (c.airPoints) w.air(2, 4, 4)->strengthValue = c.airPoints;
    if (c.reserveShipHp) {
      auto s = std::make_unique<cJednostkaMorska>();
      s->ownerId = 2;
      s->hp = c.reserveShipHp;
      w.model().navalReserve.push_back(std::move(s));
    }
    if (c.cityVp) {
      w.city(0, 0, c.cityVp, c.cityPp);
      // At strength 5 of 100 this division is worth 0.5 of its maximum 10, and it still counts
      // once it is in the reserve.
      auto* r = w.land(2, 5, 5);
      r->strengthValue = 5;
      r->moveToReserve();
    }
    EXPECT_EQ(w.model().countryScore(2), c.expected) << c.what;
  }
}

// Fleets 9 and 4 of country 1 compete at one node, surrounded by ships that must not count.
// Cruisers weigh as much as battleships: with a = 2 fleet 9 has one of each and ties with the two
// battleships of fleet 4.
TEST(BombardingFleetTest, MostBattleshipsThenLowestId) {
  struct Case {
    const char* what;
    int a, b;           // battleships and cruisers free to fire in fleets 9 and 4
    int expectedFleet;  // 0 none
  } cases[] = {
      {"more wins", 2, 1, 9}, {"tie to the lower ID", 2, 2, 4}, {"other wins", 0, 1, 4}, {"none", 0, 0, 0}};
  for (const Case& c : cases) {
    UnitWorld w;
    int node = w.seaNode(SNK_SEA_ZONE);
    int elsewhere = w.seaNode(SNK_SEA_ZONE);
    cFleet* nine = w.fleet(1, 9, node);
    cFleet* four = w.fleet(1, 4, node);
    // This fleet has the lowest ID of country 1 but lies in another zone, so it would win ties if
    // the node were ignored.
    cFleet* away = w.fleet(1, 1, elsewhere);
    for (int i = 0; i < c.a; ++i) w.ship(1, i % 2 ? UT_CRUISER : UT_BATTLESHIP, nine);
    for (int i = 0; i < c.b; ++i) w.ship(1, UT_BATTLESHIP, four);
    // The carrier and the battleship that has already fired are in fleet 4. If they counted, it
    // would have 3 ships against 2 in the first case and win wrongly, and in the last case it
    // would be found although nobody can fire.
    cJednostkaMorska* carrier = w.ship(1, UT_AIRCRAFT_CARRIER, four);
    cJednostkaMorska* done = w.ship(1, UT_BATTLESHIP, four);
    done->shoreBombardmentDone = true;
    cJednostkaMorska* far = w.ship(1, UT_BATTLESHIP, away);
    cJednostkaMorska* foreign = w.ship(2, UT_BATTLESHIP, w.fleet(2, 2, node));
    // The flags are set beforehand on the ships that must not be chosen, so that clearing them can
    // be seen. When no fleet is found they have to stay as they were.
    for (auto* s : {carrier, done, far, foreign}) s->battleFlags[0] = true;
    cFleet* got = w.model().fleetWithMostBattleships(1, node);
    if (c.expectedFleet == 0) {
      EXPECT_EQ(got, nullptr) << c.what;
      EXPECT_TRUE(far->battleFlags[0]) << c.what;  // nothing changed
      continue;
    }
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_EQ(got->id, c.expectedFleet) << c.what;
    for (const cJednostkaMorska* s : pointers(w.model().ships)) {
      // Flag 0 must end up true on the free battleships and cruisers of the found fleet and false
      // on all other ships in the game, those of other zones and countries included.
      bool chosen = s->fleet == got && s->ownerId == 1 && !s->shoreBombardmentDone &&
                    (s->type == UT_BATTLESHIP || s->type == UT_CRUISER);
      EXPECT_EQ(s->battleFlags[0], chosen) << c.what << " ship " << s->id;
    }
  }
}

// The pool holds a land and an air unit of country 1 with one of country 2 between them, so the
// survivor must come through removals on both sides of it.
TEST(BulkTest, KillReserveUnitsKeepsTheOthersInOrder) {
  UnitWorld w;
  auto* a = w.land(1, 1, 1);
  auto* b = w.land(2, 2, 2);
  auto* c = w.air(1, 3, 3);
  cCommander* k = w.commander(1, 1, UC_LAND, 3);
  for (cJednostka* u :
       {static_cast<cJednostka*>(a), static_cast<cJednostka*>(b), static_cast<cJednostka*>(c)})
    u->moveToReserve();
  k->assignUnit(a);  // a commander attached to a reserve unit by a load
  // Another country's list of spotted enemies points at the unit too. The kill must clear this
  // entry and the commander's link, or both would point at a destroyed unit.
  w.country(2).spottedEnemies.insert({a, 2});
  w.model().killReserveUnitsOf(1);
  ASSERT_EQ(w.model().reservePool.size(), 1u);
  EXPECT_EQ(w.model().reservePool[0].get(), b);
  EXPECT_EQ(k->unit, nullptr);
  EXPECT_TRUE(w.country(2).spottedEnemies.empty());
}

// Each call removes at most one unit or ship and returns whether it found one, so callers repeat
// it until it returns false.
TEST(BulkTest, KillAllOfACountryRepeatsUntilNone) {
  UnitWorld w;
  w.land(1, 1, 1);
  w.land(2, 2, 2);
  w.land(1, 3, 3);
  w.air(1, 4, 4);
  int node = w.seaNode(SNK_SEA_ZONE);
  cFleet* f = w.fleet(1, 1, node);
  w.aboard(w.ship(1, UT_CARGO, f));
  w.aboard(w.ship(1, UT_AMPHIBIOUS, f));
  w.ship(1, UT_CRUISER, f);
  w.ship(2, UT_CRUISER, w.fleet(2, 2, node));
  cModel& m = w.model();
  int n = 0;
  while (m.killFirstLandUnitOf(1)) ++n;
  // Only the two divisions on the map are counted. The two aboard ships are kept in other lists
  // and go down with their transports further on.
  EXPECT_EQ(n, 2);
  while (m.killFirstAirUnitOf(1)) ++n;
  // n runs on from the land units: 2 + 1 aircraft = 3.
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(m.sinkFirstSeaTransportOf(1));
  EXPECT_FALSE(m.sinkFirstSeaTransportOf(1));
  EXPECT_TRUE(m.sinkFirstAmphibiousTransportOf(1));
  EXPECT_FALSE(m.sinkFirstAmphibiousTransportOf(1));
  // Called after both transports are gone, so the cruiser is the one ship left to sink and the
  // second call finds nothing.
  EXPECT_TRUE(m.sinkFirstShipOf(1));
  EXPECT_FALSE(m.sinkFirstShipOf(1));
  EXPECT_EQ(m.landUnits.size(), 1u);
  EXPECT_TRUE(m.airUnits.empty());
  EXPECT_TRUE(m.seaTransportedUnits.empty());
  EXPECT_TRUE(m.amphibiousUnits.empty());
  ASSERT_EQ(m.ships.size(), 1u);
  EXPECT_EQ(m.ships[0]->ownerId, 2);
  ASSERT_EQ(m.fleets.size(), 1u);  // country 1's fleet went with its last ship
  EXPECT_EQ(m.fleets[0]->ownerId, 2);
}

TEST(BulkTest, NavalReserveAndCommanders) {
  UnitWorld w;
  // Country 1's ships stand before and after the other's, so removing the first must not make the
  // pass miss the last.
  for (int owner : {1, 2, 1}) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->ownerId = owner;
    w.model().navalReserve.push_back(std::move(s));
  }
  w.model().killNavalReserveOf(1);
  ASSERT_EQ(w.model().navalReserve.size(), 1u);
  EXPECT_EQ(w.model().navalReserve[0]->ownerId, 2);

  auto* u = w.land(1, 1, 1);
  cCommander* mine = w.commander(1, 1, UC_LAND, 3);
  cCommander* theirs = w.commander(2, 2, UC_LAND, 3);
  mine->assignUnit(u);
  // The states are set by hand, so country 2's commander counts as assigned without having a unit.
  // The detaching goes by owner and changes the state alone.
  mine->state = theirs->state = CS_ASSIGNED;
  w.model().detachCommandersOfCountry(1);
  EXPECT_EQ(mine->state, CS_NOT_ASSIGNED);
  EXPECT_EQ(mine->unit, u);  // the link stays
  EXPECT_EQ(theirs->state, CS_ASSIGNED);
}

// A supply city becomes a normal one and a supply port a plain port; other types stay. The
// original owner of the hex decides, as the last case shows: a supply city that was first country
// 2's is left alone.
TEST(BulkTest, SupplySourcesRevoked) {
  UnitWorld w;
  struct Case {
    int type, originalOwner, expected;
  } cases[] = {{CT_SUPPLY, 1, CT_NORMAL},
               {CT_SUPPLY_PORT, 1, CT_PORT},
               {CT_NORMAL, 1, CT_NORMAL},
               {CT_RESOURCES, 1, CT_RESOURCES},
               {CT_SUPPLY, 2, CT_SUPPLY}};
  int col = 0;
  std::vector<cCity*> cities;
  for (const Case& c : cases) {
    cities.push_back(w.city(col, 0, 1, 0.0f, c.type));
    w.hex(col, 0).originalOwnerId = static_cast<uint8_t>(c.originalOwner);
    ++col;
  }
  w.model().revokeSupplySourceCities(1);
  for (size_t i = 0; i < cities.size(); ++i) EXPECT_EQ(cities[i]->type, cases[i].expected) << i;
}

// A unit is touched when its hex first belonged to the given country and its owner is on the given
// side. The first call asks for owner 2 and side 1: b matches both, a and c stand on hexes of
// country 1, and d on nobody's.
TEST(BulkTest, EffectivityChangesByOriginalOwnerAndArea) {
  UnitWorld w(3);
  w.country(1).alliance = AL_AXIS;         // order 1
  w.country(2).alliance = AL_ALLIES;       // order 2
  w.country(3).alliance = AL_AXIS_LEADER;  // order 1
  auto* a = w.land(1, 1, 1);               // original owner 1
  auto* b = w.land(3, 2, 2);
  w.hex(2, 2).originalOwnerId = 2;
  auto* c = w.land(2, 3, 3);
  auto* d = w.land(1, 4, 4);
  w.hex(4, 4).originalOwnerId = 0;  // nobody's: skipped
  cModel& m = w.model();
  m.changeEffectivityOfAllUnits(2, 1, -10);
  EXPECT_EQ(a->eventsEffect, 0);
  EXPECT_EQ(b->eventsEffect, -10);
  EXPECT_EQ(c->eventsEffect, 0);
  EXPECT_EQ(d->eventsEffect, 0);
  // Asking for owner 0 does not reach d either: a hex without original owner matches no request.
  m.changeEffectivityOfAllUnits(0, 1, 5);
  EXPECT_EQ(d->eventsEffect, 0);
  // The area form looks at position and side, not at the original owner. Effects add up: b goes
  // from -10 to -10 + 7 = -3, while d at (4, 4) lies outside.
  m.changeEffectivityInArea(1, 1, 2, 2, 1, 7);  // bounds included
  EXPECT_EQ(a->eventsEffect, 7);
  EXPECT_EQ(b->eventsEffect, -3);
  EXPECT_EQ(d->eventsEffect, 0);
  m.changeEffectivityInArea(0, 0, 9, 9, 2, 1);
  EXPECT_EQ(c->eventsEffect, 1);
  // An event's delta is any int: repeated, the effect stops at the ends of the range a save keeps.
  for (int delta : {2147483647, 2147483647}) m.changeEffectivityInArea(0, 0, 9, 9, 2, delta);
  EXPECT_EQ(c->eventsEffect, vh::kMostEventsEffect);
  // The smallest int is written as a difference because 2147483648 itself does not fit an int.
  for (int delta : {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1})
    m.changeEffectivityOfAllUnits(2, 1, delta);
  EXPECT_EQ(b->eventsEffect, -vh::kMostEventsEffect);
}

// Fleets 1 and 2 both qualify, and the later one in the list is returned. The others each fail one
// condition: 3 by its formation, 4 by its owner, 5 by being active although it has moved.
TEST(LookupTest, FindMovedFleetFromTheEnd) {
  UnitWorld w;
  int node = w.seaNode(SNK_SEA_ZONE);
  auto moved = [&](int id, int owner, int formation) {
    cFleet* f = w.fleet(owner, id, node);
    f->hasMoved = true;
    f->active = false;
    f->formation = formation;
    return f;
  };
  moved(1, 1, 0);
  cFleet* last = moved(2, 1, 0);
  moved(3, 1, 1);  // raiders never
  moved(4, 2, 0);
  cFleet* active = w.fleet(1, 5, node);
  active->hasMoved = true;
  EXPECT_EQ(w.model().findMovedFleet(node, 1), last);
  EXPECT_EQ(w.model().findMovedFleet(node + 1, 1), nullptr);
}

TEST(LookupTest, CommandersShipsAndIds) {
  UnitWorld w;
  cModel& m = w.model();
  w.commander(3, 1, UC_LAND, 1);
  EXPECT_EQ(m.findCommander(3)->id, 3);
  // -1 stands for no commander and is answered quietly; an ID that should exist but does not, such
  // as 4, is logged. The log is therefore read between the two calls.
  EXPECT_EQ(m.findCommander(-1), nullptr);
  EXPECT_EQ(vhtest::readLogText().find(L"not found"), std::wstring::npos);
  EXPECT_EQ(m.findCommander(4), nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"Commander with ID=4 not found"), std::wstring::npos);

  EXPECT_FALSE(m.isLandUnitIdUsed(1));
  EXPECT_FALSE(m.isAirUnitIdUsed(1));
  cJednostkaMorska* s = w.ship(1, UT_CARGO, w.fleet(1, 1, w.seaNode(SNK_SEA_ZONE)));
  EXPECT_EQ(m.findShip(s->id), s);
  EXPECT_EQ(m.findShip(s->id + 1), nullptr);
  // A unit's ID counts as used wherever the unit is: land units at sea and aircraft in the reserve
  // are found as well as those on the map.
  cJednostkaLadowa* cargo = w.aboard(s);
  auto* plane = w.air(1, 1, 1);
  auto* parked = w.air(1, 2, 2);
  parked->moveToReserve();
  EXPECT_TRUE(m.isLandUnitIdUsed(cargo->id));
  EXPECT_FALSE(m.isLandUnitIdUsed(plane->id + 100));
  EXPECT_TRUE(m.isAirUnitIdUsed(plane->id));
  EXPECT_TRUE(m.isAirUnitIdUsed(parked->id));
  EXPECT_FALSE(m.isAirUnitIdUsed(cargo->id + 100));
}

// A reserve unit is ready once its waiting turns are down to 0. Ships in the naval reserve count
// too, which is all that country 2 has here.
TEST(LookupTest, ReadyReserveAndPlayers) {
  UnitWorld w(3);
  cModel& m = w.model();
  EXPECT_FALSE(m.hasReadyReserveUnits(1));
  auto* u = w.land(1, 1, 1);
  u->moveToReserve();
  u->availableInTurns = 2;
  EXPECT_FALSE(m.hasReadyReserveUnits(1));
  u->availableInTurns = 0;
  EXPECT_TRUE(m.hasReadyReserveUnits(1));
  auto s = std::make_unique<cJednostkaMorska>();
  s->ownerId = 2;
  m.navalReserve.push_back(std::move(s));
  EXPECT_TRUE(m.hasReadyReserveUnits(2));
  EXPECT_FALSE(m.hasReadyReserveUnits(3));

  EXPECT_FALSE(m.hasActiveHumanCountry());
  w.country(2).humanControlled = true;
  EXPECT_TRUE(m.hasActiveHumanCountry());
  // Human control alone is not enough: a country that is out of play no longer counts.
  w.country(2).isActive = false;
  EXPECT_FALSE(m.hasActiveHumanCountry());
  w.country(3).pbemPlayerId = 2;
  EXPECT_TRUE(m.isPbemPlayerActive(2));
  EXPECT_FALSE(m.isPbemPlayerActive(1));
}

}  // namespace

namespace {

// The question whether a unit is still in the game answers from the lists themselves, whatever
// was asked before: after units before it left the list, after it left, in another game.
TEST(UnitInGameTest, AnswersAsTheListsAfterEachChange) {
  UnitWorld w;
  cJednostkaLadowa* first = w.land(1, 1, 1);
  cJednostkaLadowa* second = w.land(1, 2, 2);
  cJednostkaLadowa* third = w.land(2, 3, 3);
  cJednostkaLotnicza* plane = w.air(1, 4, 4);
  for (const cUnit* u : std::initializer_list<const cUnit*>{first, second, third, plane})
    EXPECT_TRUE(landOrAirUnitInGame(u));
  removeUnitFromGame(first);  // the later units move up the list
  EXPECT_TRUE(landOrAirUnitInGame(third));
  EXPECT_TRUE(landOrAirUnitInGame(second));
  EXPECT_TRUE(landOrAirUnitInGame(plane));
  // Only the address is asked about after the removal; the unit behind it must not be read any
  // more.
  const cUnit* gone = third;
  removeUnitFromGame(third);
  EXPECT_FALSE(landOrAirUnitInGame(gone));
  EXPECT_TRUE(landOrAirUnitInGame(second));
  const cUnit* inOther = second;
  {
    UnitWorld other;  // another game is the live one while it lasts
    EXPECT_FALSE(landOrAirUnitInGame(inOther));
  }
  // The question names no game and is answered from the live one, so the first world has to be
  // made live again before its unit is found.
  vh::setModel(&w.model());
  EXPECT_TRUE(landOrAirUnitInGame(inOther));
  EXPECT_FALSE(landOrAirUnitInGame(nullptr));
}

}  // namespace
