// Game-wide questions and bulk operations over the model's units, cities and commanders.
#include <algorithm>
#include <map>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {

// A city on a hex that nobody controls counts for nobody: an event may hand a stripe to
// country 0, and a count must not end the game for it. The line still names the city.
bool hasController(const cCity& city, const wchar_t* format) {
  // The line is logged again on each call, so repeated counts repeat it. The format must hold one
  // %s for the city's name.
  if (city.getControllerId() != 0) return true;
  logLine(format, city.getName());
  return false;
}

// Codes three apart belong to one bloc: 2 matches 2 and 5, while 2 and 4 do not match. Zero means
// no alliance and matches nothing, not even another zero; without that test 3 would match 0.
bool sameBloc(int a, int b) { return a != 0 && b != 0 && (a == b || a == b + 3 || a + 3 == b); }

// The unit leaves every record that could still point at it before its list frees it.
void forgetBeforeFree(cModel& game, cUnit* u) {
  // The entry is keyed by the unit's address, so a country that kept it would hold a pointer to
  // freed memory.
  for (cCountry* c : pointers(game.countries)) c->spottedEnemies.erase(u);
  // The commander outlives the unit. He is held in a local because assignUnit(nullptr) clears
  // u->commander along with his own link, and it logs no warning since no new unit is given.
  if (cCommander* c = u->commander) {
    c->state = CS_ON_WAY_TO_HQ;
    c->assignUnit(nullptr);
  }
  // These hold bare pointers into the unit lists, so those that name this unit must be cleared
  // before the unit is freed.
  cTemp& t = game.temp;
  if (t.selectedUnit == u) t.selectedUnit = nullptr;
  if (t.movingUnit == u) t.movingUnit = nullptr;
  if (t.moveUndo.unit == u) t.moveUndo.unit = nullptr;
}

}  // namespace

// --- lookups

cCommander* cModel::findCommander(int id) const {
  // A negative ID is the normal "no commander in range" mark that units carry, so it returns null
  // without a log line. An ID of 0 or more that matches nobody is logged.
  if (id < 0) return nullptr;
  for (cCommander* c : pointers(commanders))
    if (c->id == id) return c;
  logLine(L"Commander with ID=%i not found", id);
  return nullptr;
}

// Ships in the naval reserve are not searched here; attachToTransport walks that list itself when
// this returns null.
cJednostkaMorska* cModel::findShip(int unitId) const {
  for (cJednostkaMorska* s : pointers(ships))
    if (s->id == unitId) return s;
  return nullptr;
}

// Walks the list from its end, so of several matching fleets the last one in the list is taken.
// loadOntoNewShip uses the result to put a transport into a waiting fleet instead of making a new
// one.
cFleet* cModel::findMovedFleet(int seaNodeId, int countryId) const {
  for (auto it = fleets.rbegin(); it != fleets.rend(); ++it) {
    cFleet* f = it->get();
    if (f->seaNodeId == seaNodeId && f->ownerId == countryId && f->hasMoved && !f->active &&
        f->formation == 0)
      return f;
  }
  return nullptr;
}

// One active country under human control is enough; an empty country list gives false.
bool cModel::hasActiveHumanCountry() const {
  return std::any_of(countries.begin(), countries.end(),
                     [](const auto& c) { return c->isActive && c->isHumanControlled(); });
}

bool cModel::isPbemPlayerActive(int playerNumber) const {
  return std::any_of(countries.begin(), countries.end(), [playerNumber](const auto& c) {
    return c->isActive && c->pbemPlayerId == playerNumber;
  });
}

// Units still being built, with turns left to wait, do not count. Land and air units wait in
// reservePool and ships in navalReserve, so both are asked.
bool cModel::hasReadyReserveUnits(int countryId) const {
  auto ready = [countryId](const auto& u) { return u->ownerId == countryId && u->availableInTurns == 0; };
  return std::any_of(reservePool.begin(), reservePool.end(), ready) ||
         std::any_of(navalReserve.begin(), navalReserve.end(), ready);
}

// Land and air units have separate ID counters but share the reserve pool, hence the category
// test: an air unit with ID 12 there does not make land ID 12 used. Units aboard ships keep their
// IDs, so the two transport lists count too.
bool cModel::isLandUnitIdUsed(int id) const {
  if (reservePool.empty() && landUnits.empty() && seaTransportedUnits.empty() && amphibiousUnits.empty())
    return false;
  for (const cJednostka* u : pointers(reservePool))
    if (u->category == UC_LAND && u->id == id) return true;
  for (const auto* list : {&landUnits, &seaTransportedUnits, &amphibiousUnits})
    for (const cJednostkaLadowa* u : pointers(*list))
      if (u->id == id) return true;
  return false;
}

// The counterpart for the air counter. Air units are held in the reserve pool or in airUnits, so
// two lists suffice.
bool cModel::isAirUnitIdUsed(int id) const {
  if (reservePool.empty() && airUnits.empty()) return false;
  for (const cJednostka* u : pointers(reservePool))
    if (u->category == UC_AIR && u->id == id) return true;
  for (const cJednostkaLotnicza* u : pointers(airUnits))
    if (u->id == id) return true;
  return false;
}

// --- counts

int cModel::countCountryVictoryPoints(int countryId) const {
  int sum = 0;
  for (const cCity* c : pointers(cities)) {
    if (!hasController(
            *c,
            L"ERROR: City %s is not controlled by any country (controller id = 0)! (Counting country VPs)"))
      continue;
    if (c->getControllerId() == countryId) sum += c->victoryPoints;
  }
  return sum;
}

// Returns -1 for a code outside 1..6, which a caller can tell from a bloc that holds no points.
// Code 2 adds the cities held by countries of alliance 2 or 5.
int cModel::countAllianceVictoryPoints(int allianceCode) const {
  if (allianceCode < 1 || allianceCode > 6) return -1;
  int sum = 0;
  for (const cCity* c : pointers(cities)) {
    if (!hasController(
            *c, L"City %s is not controlled by any country (controller id = 0)! (Counting alliance VPs)"))
      continue;
    // A controller ID that no country has gives null here, and the city then counts for nobody.
    const cCountry* holder = country(c->getControllerId());
    if (holder && sameBloc(holder->alliance, allianceCode)) sum += c->victoryPoints;
  }
  return sum;
}

// Adds land and air strength, ship hit points, victory points and production. The sum stays a
// float until the end and is truncated once: 10.5 air, 20.4 land, 30 ship hit points, 5 victory
// points and 2.5 production make 68.4, returned as 68.
int cModel::countryScore(int countryId) const {
  float land = 0.0f, air = 0.0f, shipsHp = 0.0f;
  for (const auto* list : {&landUnits, &amphibiousUnits, &seaTransportedUnits})
    for (const cJednostkaLadowa* u : pointers(*list))
      if (u->ownerId == countryId) land += u->getStrength();
  // The pool mixes land and air units, so the category decides which sum a unit joins. Reserve
  // ships are in their own list and are added further down.
  for (const cJednostka* u : pointers(reservePool)) {
    if (u->ownerId != countryId) continue;
    if (u->category == UC_LAND) land += u->getStrength();
    if (u->category == UC_AIR) air += u->getStrength();
  }
  for (const cJednostkaLotnicza* u : pointers(airUnits))
    if (u->ownerId == countryId) air += u->getStrength();
  for (const auto* list : {&ships, &navalReserve})
    for (const cJednostkaMorska* s : pointers(*list))
      if (s->ownerId == countryId) shipsHp += static_cast<float>(s->hp);
  float victory = 0.0f, production = 0.0f;
  for (const cCity* c : pointers(cities)) {
    if (!hasController(
            *c, L"City %s is not controlled by any country (controller id = 0)! (Counting country VPs)"))
      continue;
    if (c->getControllerId() != countryId) continue;
    victory += static_cast<float>(c->victoryPoints);
    production += c->productionPoints;
  }
  return static_cast<int>(air + land + shipsHp + victory + production);
}

// --- the bombarding fleet

cFleet* cModel::fleetWithMostBattleships(int countryId, int seaNodeId) {
  // A ship counts when it is a battleship or cruiser of the country, sails in a fleet at the node
  // and has not bombarded yet. The same test serves the counting and the flagging, so both agree.
  auto qualifies = [&](const cJednostkaMorska* s) {
    return s->ownerId == countryId && (s->type == UT_BATTLESHIP || s->type == UT_CRUISER) && s->fleet &&
           s->fleet->seaNodeId == seaNodeId && !s->shoreBombardmentDone;
  };
  std::map<cFleet*, int> counts;
  for (cJednostkaMorska* s : pointers(ships))
    if (qualifies(s)) ++counts[s->fleet];
  cFleet* best = nullptr;
  int bestCount = 0;
  // The map is ordered by address, which differs from run to run. The lower fleet ID breaks ties,
  // so the choice stays the same: fleets 7 and 4 with three ships each give fleet 4.
  for (auto [f, n] : counts)
    if (n > bestCount || (n == bestCount && best && f->id < best->id)) {
      best = f;
      bestCount = n;
    }
  if (!best) return nullptr;
  // The flag is rewritten for every ship in the list, which also clears marks left by an earlier
  // call. When no fleet qualifies, the return above leaves the old flags, so read them only after
  // a non-null result.
  for (cJednostkaMorska* s : pointers(ships)) s->battleFlags[0] = qualifies(s) && s->fleet == best;
  return best;
}

// --- bulk operations

void cModel::detachCommandersOfCountry(int countryId) {
  for (cCommander* c : pointers(commanders))
    if (c->countryId == countryId) c->state = CS_NOT_ASSIGNED;
}

void cModel::revokeSupplySourceCities(int countryId) {
  // The original owner decides, not the present controller, so a city captured by somebody else
  // loses its supply role too. A supply port stays a port.
  for (cCity* c : pointers(cities)) {
    if (c->getOriginalOwnerId() != countryId) continue;
    if (c->type == CT_SUPPLY) c->type = CT_NORMAL;
    if (c->type == CT_SUPPLY_PORT) c->type = CT_PORT;
  }
}

// Kills the first match in list order and returns at once. kill() can remove the unit from the
// list being walked, so the loop must not go on after it. False means the country has no unit in
// this list.
bool cModel::killFirstLandUnitOf(int countryId) {
  for (cJednostkaLadowa* u : pointers(landUnits))
    if (u && u->ownerId == countryId) {
      u->kill();
      return true;
    }
  return false;
}

bool cModel::killFirstAirUnitOf(int countryId) {
  for (cJednostkaLotnicza* u : pointers(airUnits))
    if (u->ownerId == countryId) {
      u->kill();
      return true;
    }
  return false;
}

namespace {
// The match is on the owner of the carried unit, not of the ship; loadOntoNewShip can give the two
// different owners.
bool sinkCarrierOfFirst(std::vector<std::unique_ptr<cJednostkaLadowa>>& list, int countryId) {
  for (cJednostkaLadowa* u : pointers(list))
    if (u->ownerId == countryId) {
      if (u->transporter)
        u->transporter->kill(true);
      else
        u->kill();  // a unit aboard nothing leaves on its own
      return true;
    }
  return false;
}
}  // namespace

bool cModel::sinkFirstSeaTransportOf(int countryId) {
  return sinkCarrierOfFirst(seaTransportedUnits, countryId);
}

bool cModel::sinkFirstAmphibiousTransportOf(int countryId) {
  return sinkCarrierOfFirst(amphibiousUnits, countryId);
}

bool cModel::sinkFirstShipOf(int countryId) {
  for (cJednostkaMorska* s : pointers(ships))
    if (s->ownerId == countryId) {
      s->kill(true);
      return true;
    }
  return false;
}

// Works in two passes: the links are cleared while the units still exist, and then the list frees
// them. Erasing first would leave pointers to freed units behind.
void cModel::killReserveUnitsOf(int countryId) {
  for (cJednostka* u : pointers(reservePool))
    if (u->ownerId == countryId) forgetBeforeFree(*this, u);
  std::erase_if(reservePool, [countryId](const auto& u) { return u->ownerId == countryId; });
}

// A ship has more links than a land or air unit: its fleet, its passenger and the sea nodes that
// show it. They are undone here, before the erase at the end frees the ships.
void cModel::killNavalReserveOf(int countryId) {
  for (cJednostkaMorska* s : pointers(navalReserve)) {
    if (s->ownerId != countryId) continue;
    forgetBeforeFree(*this, s);
    if (s->fleet) std::erase(s->fleet->ships, s);
    // The passenger belongs to another list and survives; it merely loses its pointer to the ship.
    if (s->carriedUnit) s->carriedUnit->transporter = nullptr;
    for (const auto& node : seaGraph.nodes) {
      sWezelGrafuMorz& n = *node;
      if (n.shownOwnShip == s) n.shownOwnShip = nullptr;
      if (n.shownEnemyShip == s) n.shownEnemyShip = nullptr;
    }
  }
  std::erase_if(navalReserve, [countryId](const auto& s) { return s->ownerId == countryId; });
}

namespace {
// An event's effect added to what the unit holds, within what a save reads back.
int lentEffect(int held, int delta) {
  // The saturating sum comes first because a plain int sum could overflow before the clamp sees
  // it.
  return std::clamp(addSaturated(held, delta), -kMostEventsEffect, kMostEventsEffect);
}
}  // namespace

// Touches units that stand on ground originally held by countryId and whose owner has the given
// alliance order. The units' own country need not be countryId.
void cModel::changeEffectivityOfAllUnits(int countryId, int allianceOrder, int delta) {
  if (!map) return;
  for (cJednostkaLadowa* u : pointers(landUnits)) {
    const cCountry* owner = country(u->ownerId);
    // The map test must precede getHex below, as a unit may have no place on the map.
    if (!owner || owner->getAllianceOrder() != allianceOrder || !map->isInside(u->col, u->row)) continue;
    int original = map->getHex(u->col, u->row)->originalOwnerId;
    // The test against 0 keeps a call with country 0 from matching hexes that had no original
    // owner.
    if (original != 0 && original == countryId) u->eventsEffect = lentEffect(u->eventsEffect, delta);
  }
}

// The rectangle includes its borders: columns 3 to 5 reach units in 3, 4 and 5. The first corner
// must be the smaller in both directions, as a reversed pair matches no unit.
void cModel::changeEffectivityInArea(int col1, int row1, int col2, int row2, int allianceOrder, int delta) {
  for (cJednostkaLadowa* u : pointers(landUnits)) {
    const cCountry* owner = country(u->ownerId);
    if (!owner || owner->getAllianceOrder() != allianceOrder) continue;
    if (u->col >= col1 && u->col <= col2 && u->row >= row1 && u->row <= row2)
      u->eventsEffect = lentEffect(u->eventsEffect, delta);
  }
}

}  // namespace vh
