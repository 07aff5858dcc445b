// The country operations that only the event script uses: killing all units of a kind,
// freezing and unfreezing, handing whole air forces and navies to another country, and
// leaving the war.
#include <vector>

#include "base/log.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {
// A bound on the repeated first-unit removals: each removal shortens a list by one, so the
// lists' total size is never exceeded; a removal that failed to shorten one stops the loop.
size_t removalBound(const cModel& game) {
  return game.landUnits.size() + game.seaTransportedUnits.size() + game.amphibiousUnits.size() +
         game.airUnits.size() + game.ships.size() + 1;
}
}  // namespace

void cCountry::killAllLandUnits() {
  cModel* game = gModel();
  if (!game) return;
  for (size_t n = removalBound(*game); n > 0 && game->killFirstLandUnitOf(id); --n) {
  }
  for (size_t n = removalBound(*game); n > 0 && game->sinkFirstSeaTransportOf(id); --n) {
  }
  for (size_t n = removalBound(*game); n > 0 && game->sinkFirstAmphibiousTransportOf(id); --n) {
  }
}

void cCountry::killAllAirUnits() {
  cModel* game = gModel();
  if (!game) return;
  for (size_t n = removalBound(*game); n > 0 && game->killFirstAirUnitOf(id); --n) {
  }
}

void cCountry::killAllNavalUnits() {
  cModel* game = gModel();
  if (!game) return;
  for (size_t n = removalBound(*game); n > 0 && game->sinkFirstShipOf(id); --n) {
  }
}

void cCountry::unfreezeLandUnits() {
  cModel* game = gModel();
  if (!game) return;
  for (cJednostkaLadowa* u : pointers(game->landUnits))
    if (u->ownerId == id && u->freezeTime > 0) u->unfreeze();
}

void cCountry::setFreezeTimeOfFrozenUnits(int turns) {
  cModel* game = gModel();
  if (!game) return;
  for (cJednostkaLadowa* u : pointers(game->landUnits))
    if (u->ownerId == id && u->freezeTime > 0) u->freezeTime = turns;
}

void cCountry::transferNavalUnitsTo(int newOwnerId) {
  cModel* game = gModel();
  if (!game) return;
  if (!game->country(newOwnerId)) {
    logLine(L"Naval units of %s cannot go to country %i: no such country", getDisplayName(), newOwnerId);
    return;
  }
  for (cFleet* f : pointers(game->fleets))
    if (f->ownerId == id) f->ownerId = newOwnerId;
  for (cJednostkaMorska* s : pointers(game->ships)) {
    if (s->ownerId != id) continue;
    s->ownerId = newOwnerId;
    if (s->carriedUnit) s->carriedUnit->ownerId = newOwnerId;
  }
  for (cJednostkaMorska* s : pointers(game->navalReserve))
    if (s->ownerId == id) s->ownerId = newOwnerId;
}

void cCountry::transferAirUnitsTo(int newOwnerId) {
  cModel* game = gModel();
  if (!game) return;
  if (!game->country(newOwnerId)) {
    logLine(L"Air units of %s cannot go to country %i: no such country", getDisplayName(), newOwnerId);
    return;
  }
  // A unit that leaves the map moves to the reserve pool's list, so the on-map list is
  // walked over a copy.
  std::vector<cJednostkaLotnicza*> own;
  for (cJednostkaLotnicza* u : pointers(game->airUnits))
    if (u->ownerId == id) own.push_back(u);
  for (cJednostkaLotnicza* u : own) {
    u->ownerId = newOwnerId;
    const sHex* hex =
        game->map && game->map->isInside(u->col, u->row) ? game->map->getHex(u->col, u->row) : nullptr;
    if (!hex || hex->controllerId == 0 || !game->relations.isAtWar(hex->controllerId, newOwnerId)) continue;
    u->commanderInRangeId = -1;
    u->moveToReserve();
  }
  for (cJednostka* u : pointers(game->reservePool))
    if (u->ownerId == id && u->category == UC_AIR) u->ownerId = newOwnerId;
}

void cCountry::becomeNeutral(bool releaseHexes) {
  cModel* game = gModel();
  if (!game || !isAtWarWithAnyone()) return;
  if (releaseHexes && game->map) game->map->returnOccupiedHexes(id);
  auto misplaced = [&](const cJednostka* u) {
    if (!game->map || !game->map->isInside(u->col, u->row)) return false;
    int controller = game->map->getHex(u->col, u->row)->controllerId;
    return controller != u->ownerId && (controller == id || u->ownerId == id);
  };
  std::vector<cJednostka*> leaving;
  for (cJednostkaLadowa* u : pointers(game->landUnits))
    if (misplaced(u)) leaving.push_back(u);
  for (cJednostkaLotnicza* u : pointers(game->airUnits))
    if (misplaced(u)) leaving.push_back(u);
  for (cJednostka* u : leaving) u->moveToReserve();
  game->relations.makePeaceWithAll(id);
  alliance = AL_NONE;
}

}  // namespace vh
