// New units of the event script, built whole and put into the lists that play uses.
#include "units/unit_creation.h"

#include <algorithm>
#include <memory>

#include "base/format.h"
#include "base/log.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// A free land hex of the live map, or null.
sHex* freeLandHex(cModel& game, int column, int row) {
  // The bounds test comes first, so getHex is asked only for coordinates inside the map.
  if (!game.map || !game.map->isInside(column, row)) return nullptr;
  sHex* hex = game.map->getHex(column, row);
  return hex->unit || hex->isWater() ? nullptr : hex;
}

// An owner without constants gives a maximum of 0, so such a unit starts with no supply.
int maxSupplyOf(const cJednostka& u) {
  const sGameConsts* k = u.ownerConsts();
  return k ? k->getInt(kSlot_SupplyLevels_MaximumSupply) : 0;
}

// The fields every new land or air unit starts with, before it is placed.
void initUnit(cJednostka& u, const sNewUnit& d) {
  u.ownerId = d.ownerId;
  u.setName(d.name);
  // -1, -1 stands for "not on the map"; putOnHex writes the real position later, and putInReserve
  // keeps the pair at -1.
  u.col = u.row = -1;
  u.setType(d.type);
  u.level = d.level;
  // A land unit's strength an event gives within what a save reads back.
  u.strengthValue = dynamic_cast<const cJednostkaLadowa*>(&u)
                        ? std::clamp(d.strength, -kMostLandStrength, kMostLandStrength)
                        : d.strength;
  // A negative value leaves what the constructor set, and anything above 100 is cut: 250 becomes
  // 100.
  if (d.experience >= 0) u.experience = std::min(d.experience, 100);
  u.actionPoints = 0;
  u.startingActionPoints = 0;
  u.attacked = u.wasAttacked = false;
  u.supplySourceCol = u.supplySourceRow = -1;
  u.commander = nullptr;
  u.commanderInRangeId = -1;
  u.freezeTime = 0;
  u.availableInTurns = 0;
  u.inReserve = false;
  u.spottedLevel = d.spottedLevel;
  u.turnsWithoutSupply = 0;
  // Supply and effectiveness come last, when owner, type, level, strength and experience already
  // hold their starting values.
  u.setSupply(maxSupplyOf(u));
  u.updateEffectiveness();
}

// Adds to initUnit the fields of a land unit alone. The transporter stays null here;
// addLandUnitOnNewTransport links it afterwards.
std::unique_ptr<cJednostkaLadowa> newLandUnit(const sNewUnit& d) {
  auto u = std::make_unique<cJednostkaLadowa>();  // takes the next land-unit ID
  initUnit(*u, d);
  u->transporter = nullptr;
  u->aiOrder = 0;
  u->aiTargetCol = u->aiTargetRow = u->aiUltimateTargetCol = u->aiUltimateTargetRow = -1;
  u->shoreBombardmentEffect = 0.0f;
  return u;
}

// A plain range test, so it holds only while the land types are numbered without foreign types
// between these two.
bool isLandType(int type) { return type >= UT_INFANTRY_DIVISION && type <= UT_AIRBORNE_DIVISION; }

// Writes the position into the unit, gives ownership to the list and only then links the hex. If
// takeIn refuses the unit, the hex stays free and the caller gets null.
template <class U, class List>
U* putOnHex(cModel& game, std::unique_ptr<U> u, List& list, sHex& hex) {
  u->inReserve = false;
  u->col = hex.column;
  u->row = hex.row;
  u->setSupplySourceX(-1);
  u->setSupplySourceY(-1);
  u->setActionPoints(0);
  // The plain pointer has to be read before the move, which leaves u empty.
  U* placed = u.get();
  if (!game.takeIn(list, std::move(u))) return nullptr;
  hex.unit = placed;
  return placed;
}

// The reserve counterpart of putOnHex: no hex is touched, and null comes back when the model does
// not take the unit.
template <class U>
U* putInReserve(cModel& game, std::unique_ptr<U> u) {
  u->inReserve = true;
  u->col = u->row = -1;
  U* kept = u.get();
  return game.takeIntoReserve(std::move(u)) ? kept : nullptr;
}

}  // namespace

// Every test runs before newLandUnit, because constructing the unit already takes an ID; a refused
// call therefore uses none up.
cJednostkaLadowa* addLandUnitToMap(const sNewUnit& unit, int column, int row) {
  cModel* game = gModel();
  sHex* hex = game ? freeLandHex(*game, column, row) : nullptr;
  if (!hex || !isLandType(unit.type) || !game->roomFor(eMadeKind::LandUnit)) return nullptr;
  auto u = newLandUnit(unit);
  // Replaces the level from sNewUnit, which applies only off the map.
  u->spottedLevel = SL_NOT_SEEN;
  return putOnHex(*game, std::move(u), game->landUnits, *hex);
}

cJednostkaLadowa* addLandUnitToReserve(const sNewUnit& unit) {
  cModel* game = gModel();
  if (!game || !isLandType(unit.type) || !game->roomFor(eMadeKind::LandUnit)) return nullptr;
  return putInReserve(*game, newLandUnit(unit));
}

// Unlike a land unit, an air unit needs no valid hex: a bad position sends it to the reserve. It
// keeps the spotted level of sNewUnit in both places.
cJednostkaLotnicza* addAirUnit(const sNewUnit& unit, int column, int row) {
  cModel* game = gModel();
  if (!game || unit.type < UT_FIGHTER || unit.type > UT_STRATEGIC_BOMBER ||
      !game->roomFor(eMadeKind::AirUnit))
    return nullptr;
  auto u = std::make_unique<cJednostkaLotnicza>();  // takes the next air-unit ID
  initUnit(*u, unit);
  // The choice between map and reserve is made by the hex alone; a refusal by the list inside
  // putOnHex returns null and does not fall through to the reserve.
  if (sHex* hex = freeLandHex(*game, column, row)) return putOnHex(*game, std::move(u), game->airUnits, *hex);
  return putInReserve(*game, std::move(u));
}

namespace {

// Builds a ship that belongs to no list yet. The callers set inReserve and hand it to the model.
std::unique_ptr<cJednostkaMorska> newShip(cModel& game, int ownerId, int type, int hp,
                                          const std::wstring& name) {
  const cCountry* owner = game.country(ownerId);
  // An owner ID without a country falls back to the constants of the game itself.
  const sGameConsts& k = owner ? owner->consts : game.consts;
  // The maximum-strength slots follow the order of the ship types: a type two above
  // UT_AIRCRAFT_CARRIER reads the slot two after the first.
  const int full = k.getInt(kSlot_MaximumStrengthOfNavalUnits_UnitType40 + type - UT_AIRCRAFT_CARRIER);
  auto ship = std::make_unique<cJednostkaMorska>();
  ship->id = handOutId(game.nextShipId);
  ship->ownerId = ownerId;
  ship->setName(name);
  ship->setType(type);
  // The chosen value becomes both the current and the maximum strength. With a full value of 100,
  // hp 60 gives 60 of 60, while -1 and 150 both give 100 of 100.
  ship->hp = ship->maxHp = hp >= 0 && hp < full ? hp : full;
  ship->fleet = nullptr;
  ship->carriedUnit = nullptr;
  ship->commander = nullptr;
  ship->commanderInRangeId = -1;
  ship->shoreBombardmentDone = ship->airstrikeDone = ship->reconDone = false;
  ship->canBeRepaired = true;
  ship->availableInTurns = 0;
  return ship;
}

}  // namespace

cJednostkaMorska* addReserveShip(int ownerId, int type, int kind, int hp, const std::wstring& name) {
  cModel* game = gModel();
  if (!game || type < UT_FIRST_SHIP || type > UT_LAST_SHIP || !game->roomFor(eMadeKind::Ship)) return nullptr;
  auto ship = newShip(*game, ownerId, type, hp, name);
  ship->inReserve = true;
  // A kind outside the range is stored as NK_NONE and does not refuse the ship.
  ship->navalKind = kind >= NK_LIGHT_CARRIER && kind <= NK_NONE ? kind : NK_NONE;
  return game->takeIn(game->navalReserve, std::move(ship));
}

cJednostkaLadowa* addLandUnitOnNewTransport(const sNewUnit& unit, int seaNodeId, int shipType, cFleet* fleet,
                                            cFleet** outFleet) {
  cModel* game = gModel();
  // Unit, ship and, if none was given, fleet must all have room before anything is built, so no
  // half of the set is made alone.
  if (!game || !isLandType(unit.type) || (shipType != UT_CARGO && shipType != UT_AMPHIBIOUS) ||
      !game->seaGraph.getNode(seaNodeId) || !game->roomFor(eMadeKind::LandUnit) ||
      !game->roomFor(eMadeKind::Ship) || (!fleet && !game->roomFor(eMadeKind::Fleet)))
    return nullptr;
  auto u = newLandUnit(unit);
  // The transport takes the name of its cargo, and -1 gives it full strength.
  auto ship = newShip(*game, unit.ownerId, shipType, -1, unit.name);
  ship->inReserve = false;
  // Unit and ship point at each other without owning; the pointers stay good because the moves
  // below transfer ownership and leave the objects where they are.
  ship->carriedUnit = u.get();
  u->transporter = ship.get();
  u->spottedLevel = SL_NOT_SEEN;  // unseen aboard, as a unit that embarks and one a load puts aboard
  // seaNodeId places only a fleet made here; a given fleet keeps its own node. A new fleet with ID
  // 7 is named new_transporter_fleet_#7.
  if (!fleet) {
    auto made = std::make_unique<cFleet>();
    made->id = handOutId(game->fleetIdCounter);
    made->ownerId = unit.ownerId;
    made->seaNodeId = seaNodeId;
    made->formation = FF_REGULAR;
    made->hasMoved = false;
    made->name = formatText("new_transporter_fleet_#%i", made->id);
    fleet = game->takeIn(std::move(made));
  }
  fleet->ships.push_back(ship.get());
  ship->fleet = fleet;
  if (outFleet) *outFleet = fleet;
  // The ship goes to its list only after the fleet and the unit have stored its address, since
  // ship is empty after the move.
  game->takeIn(game->ships, std::move(ship));
  return game->takeIn(shipType == UT_CARGO ? game->seaTransportedUnits : game->amphibiousUnits, std::move(u));
}

// Needs a free coastal land hex and a known owner, whose constants give the running time and the
// supply. The fields are set here one by one, without initUnit.
cMulberry* addMulberry(int ownerId, int column, int row, const std::wstring& name) {
  cModel* game = gModel();
  sHex* hex = game ? freeLandHex(*game, column, row) : nullptr;
  const cCountry* owner = game ? game->country(ownerId) : nullptr;
  if (!hex || !hex->isCoastal() || !owner) return nullptr;
  auto h = std::make_unique<cMulberry>();  // takes the next land-unit ID
  h->ownerId = ownerId;
  h->setName(name);
  h->level = 1;
  h->setStrengthValue(100);
  // The cast drops the fraction: 3.7 months become 3.
  h->remainingMonths = static_cast<int>(owner->consts.getReal(kSlot_Mulberry_MonthsRunning));
  h->actionPoints = h->startingActionPoints = 0;
  h->attacked = false;
  h->commander = nullptr;
  h->commanderInRangeId = -1;
  h->shoreBombardmentEffect = 0.0f;
  h->transporter = nullptr;
  h->freezeTime = 0;
  h->aiOrder = 0;
  h->aiTargetCol = h->aiTargetRow = h->aiUltimateTargetCol = h->aiUltimateTargetRow = -1;
  h->spottedLevel = SL_NOT_SEEN;
  h->availableInTurns = 0;
  h->setSupply(owner->consts.getInt(kSlot_SupplyLevels_MaximumSupply));
  h->updateEffectiveness();
  h->resetActionPoints();
  cMulberry* made = h.get();
  putOnHex(*game, std::move(h), game->landUnits, *hex);
  logLine(L"Mulberry  \"%s\" created at (%d, %d) for country %s", name, column, row, owner->getDisplayName());
  return made;
}

}  // namespace vh
