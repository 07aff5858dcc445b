// The effects of the event script on units: new land, air and naval units (on the map, in the
// reserves, aboard new transports), partisans and artificial harbours; moving, freezing,
// killing and removing units; damage at sea; whole-country unit operations; commanders. Every
// unit is made, moved and removed through the model's own operations, so it ends in exactly
// the list play would put it in.
#include <algorithm>
#include <memory>
#include <vector>

#include "base/format.h"
#include "base/helpers.h"
#include "base/random.h"
#include "events/effect_call.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_creation.h"
#include "world/city.h"
#include "world/fleet.h"

namespace vh {

namespace {

constexpr int kPartisanTries = 30;
constexpr int kPartisanRange = 5;

// The new land unit of params (country, type, level, strength) starting at first.
bool newLandUnit(const cEffectCall& call, int first, sNewUnit* out) {
  cCountry* c = call.country(first);
  if (!c || !call.inRange(first + 1, UT_INFANTRY_DIVISION, UT_AIRBORNE_DIVISION, &out->type) ||
      !call.inRange(first + 2, 1, kMaxTechLevel, &out->level))
    return false;
  out->ownerId = c->id;
  out->strength = call.integer(first + 3);
  out->name = call.effect.paramString0;
  return true;
}

// A unit an effect puts on the map is drawn at once when the human player whose turn it is
// sees it (its own, an ally's, or within reach of them), not only from the next turn on.
template <class U>
U* shown(const cEffectCall& call, U* unit) {
  const cCountry* viewer = call.model.temp.currentCountry;
  if (unit && unit->isOnMap() && viewer && viewer->isHumanControlled()) unit->refreshSpottedLevel(viewer);
  return unit;
}

// Both coordinates -1: the reserve rather than a hex.
bool toReserve(const cEffectCall& call, int col) {
  return call.integer(col) == -1 && call.integer(col + 1) == -1;
}

// Hex.AddLandUnit and Hex.AddLandUnitWithExp: onto a free land hex, or the reserve for (-1, -1).
bool addLandUnit(const cEffectCall& call, bool withExperience) {
  sNewUnit u;
  if (!newLandUnit(call, 2, &u)) return false;
  if (withExperience) u.experience = std::clamp(call.integer(6), 0, 100);
  if (toReserve(call, 0)) return addLandUnitToReserve(u) != nullptr;
  if (!call.hex(0)) return false;
  shown(call, addLandUnitToMap(u, call.integer(0), call.integer(1)));  // an occupied or water hex takes none
  return true;
}

// City.FirePartisans: a partisan unit on a free land hex near the city that its controller
// holds, never in the city's own row or column; the hex goes to the partisans' country.
bool firePartisans(const cEffectCall& call) {
  sNewUnit u;
  if (!newLandUnit(call, 2, &u)) return false;
  const int col = call.integer(0), row = call.integer(1);
  if (col == -1 || row == -1) return true;
  sHex* city = call.hex(0);
  if (!city) return false;
  if (city->controllerId == u.ownerId) return true;
  const cMap& map = *call.model.map;
  for (int k = 0; k < kPartisanTries; ++k) {
    const int c = randomInt(col - kPartisanRange, col + kPartisanRange + 1);
    const int r = randomInt(row - kPartisanRange, row + kPartisanRange + 1);
    if (!map.isInside(c, r)) continue;
    const sHex& h = *map.getHex(c, r);
    if (h.unit || h.controllerId != city->controllerId || c == col || r == row ||
        hexDistance(c, r, col, row) > kPartisanRange || h.isWater() || !map.citiesShareGroup(col, row, c, r))
      continue;
    if (shown(call, addLandUnitToMap(u, c, r))) call.model.map->getHex(c, r)->setController(u.ownerId);
    break;
  }
  return true;
}

// The kind of a ship from an optional parameter: the file's numbering (0 none, k = kind k - 1).
bool shipKind(const cEffectCall& call, int i, int* kind) {
  *kind = NK_NONE;
  if (!call.effect.requireParam(i) || call.integer(i) == 0) return true;
  int stored = 0;
  if (!call.inRange(i, 1, NK_NONE, &stored)) return false;
  *kind = stored - 1;
  return true;
}

// SeaNode.AddNavalUnit: a new ship at a sea zone, or at a port its country holds.
bool addSeaNodeShip(const cEffectCall& call) {
  sWezelGrafuMorz* node = call.seaNode(0);
  cCountry* c = call.country(1);
  int type = 0, kind = NK_NONE;
  if (!node || !c || !call.inRange(2, UT_FIRST_SHIP, UT_LAST_SHIP, &type)) return false;
  const int hp = call.effect.requireParam(3) ? std::max(call.integer(3), 0) : -1;
  if (!shipKind(call, 4, &kind)) return false;
  cJednostkaMorska* ship = addReserveShip(c->id, type, kind, hp, call.effect.paramString0);
  if (!ship) return false;
  if (node->kind == SNK_SEA_ZONE) {
    ship->assignToSeaNode(node->id);
  } else if (call.model.map && call.model.map->isInside(node->mainColumn, node->mainRow) &&
             call.model.map->getHex(node->mainColumn, node->mainRow)->controllerId == c->id) {
    ship->joinFleetAt(node->id);
  }  // a port of another controller leaves the ship in the reserve
  node->updateNavalVisibility(false);
  return true;
}

enum class eTransportFleet { FirstAtNode, WithDestination, Landing };

// SeaNode.AddLandUnit, SeaNode.AddLandUnitWithDest, SeaNode.AddLandingLandUnit: a land unit
// aboard a new transport of type 44 or 45 at a sea zone, or at a port its country holds.
bool addLandUnitAtSea(const cEffectCall& call, eTransportFleet how) {
  sWezelGrafuMorz* node = call.seaNode(0);
  sNewUnit u;
  int shipType = 0;
  if (!node || !newLandUnit(call, 2, &u) || !call.inRange(1, UT_CARGO, UT_AMPHIBIOUS, &shipType))
    return false;
  cModel& m = call.model;
  sHex* invasion = nullptr;
  if (how == eTransportFleet::WithDestination && !call.seaNode(6)) return false;
  if (how == eTransportFleet::Landing && !(invasion = call.hex(6))) return false;
  const bool port = node->kind != SNK_SEA_ZONE;
  const bool held = !port || (m.map && m.map->isInside(node->mainColumn, node->mainRow) &&
                              m.map->getHex(node->mainColumn, node->mainRow)->controllerId == u.ownerId);
  if (held) {
    cFleet* fleet = nullptr;
    for (cFleet* f : pointers(m.fleets)) {
      if (f->ownerId != u.ownerId || f->seaNodeId != node->id) continue;
      if (how == eTransportFleet::FirstAtNode ||
          (how == eTransportFleet::Landing && f->order == 2 && f->invasionColumn == invasion->column &&
           f->invasionRow == invasion->row)) {
        fleet = f;
        break;
      }
    }
    const bool made = fleet == nullptr;
    addLandUnitOnNewTransport(u, node->id, shipType, fleet, &fleet);
    if (made && fleet && how == eTransportFleet::WithDestination) {
      fleet->destinationNodeId = call.integer(6);
      fleet->order = call.integer(7);
    } else if (made && fleet && how == eTransportFleet::Landing) {
      fleet->order = 2;
      fleet->invasionColumn = invasion->column;
      fleet->invasionRow = invasion->row;
      fleet->destinationNodeId = invasion->seaZoneId != 0 ? invasion->seaZoneId : -1;
      if (invasion->seaZoneId == 0)
        logLine(
            L"Nieprawid\u0142owy event SeaNode.AddLandingLandUnit: chce inwazji na hex %d, %d ktory jest "
            L"srodladowy",
            invasion->column, invasion->row);
    }
  }
  if (how != eTransportFleet::Landing)
    node->updateNavalVisibility(false);
  else if (cCountry* viewer = m.temp.nextHumanCountry(m.countries))
    node->updateVisibilityFor(viewer->id, false);
  return true;
}

// Hex.AddMulberry: a harbour on a free coastal land hex; elsewhere the country gets half the
// building cost back.
bool addMulberryEffect(const cEffectCall& call) {
  cCountry* c = call.country(0);
  if (!c || !call.hex(1)) return false;
  if (!shown(call, addMulberry(c->id, call.integer(1), call.integer(2), call.effect.paramString0))) {
    logEventMessage(wformat(L"Mulberry at (%i, %i): not a free coastal land hex, half the cost refunded",
                            call.integer(1), call.integer(2)));
    c->addProductionPoints(0.5 * c->consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry));
  }
  return true;
}

// The land unit on the hex of params (0, 1), or null.
cJednostkaLadowa* landUnitOn(const sHex& hex) {
  return hex.unit && hex.unit->category == UC_LAND ? dynamic_cast<cJednostkaLadowa*>(hex.unit) : nullptr;
}

// Unit.Freeze and Unit.FreezeIfOwnedByCountry.
bool freezeUnit(const cEffectCall& call, bool ownerTest) {
  sHex* hex = call.hex(0);
  int turns = 0;
  if (!hex || !call.inRange(2, 0, 1000, &turns)) return false;
  cJednostkaLadowa* u = landUnitOn(*hex);
  if (u && (!ownerTest || u->ownerId == call.integer(3))) u->freezeTime = turns;
  return true;
}

// A unit of the game's own kill operation.
void killUnit(cUnit* u) {
  if (auto* ship = dynamic_cast<cJednostkaMorska*>(u))
    ship->kill(true);
  else if (u)
    u->kill();
}

// Unit.Remove: one unit on the map by ID, or a random one, of an owner and type (or any).
bool removeUnit(const cEffectCall& call) {
  const int owner = call.integer(0), type = call.integer(1), id = call.integer(2);
  cModel& m = call.model;
  if (owner >= 1 && !m.country(owner)) return call.refuse(0, L"no such country");
  auto matches = [&](const cUnit* u) {
    return (owner < 1 || u->ownerId == owner) && (type == -1 || u->type == type);
  };
  std::vector<cUnit*> candidates;
  for (cJednostkaLadowa* u : pointers(m.landUnits))
    if (matches(u) && (id < 0 || u->id == id)) candidates.push_back(u);
  if (id >= 0 && !candidates.empty()) {
    killUnit(candidates.front());
    return true;
  }
  for (cJednostkaLotnicza* u : pointers(m.airUnits))
    if (matches(u) && (id < 0 || u->id == id)) candidates.push_back(u);
  if (candidates.empty()) return true;
  killUnit(id < 0 ? candidates[static_cast<size_t>(randomInt(0, static_cast<int>(candidates.size()) - 1))]
                  : candidates.front());
  return true;
}

// Country.DamageRandomShipsInSeaZone: every ship at the node loses a random share of its hit
// points; the sunk ones are reported to their fleet's owner.
bool damageShips(const cEffectCall& call) {
  sWezelGrafuMorz* node = call.seaNode(1);
  if (!node) return false;
  const double lo = call.value(2), hi = call.value(3);
  cModel& m = call.model;
  std::vector<cJednostkaMorska*> sunk;
  for (cJednostkaMorska* s : pointers(m.ships)) {
    if (!s->fleet || s->fleet->seaNodeId != node->id) continue;
    const double u = randomUnitFloat();
    s->hp -= static_cast<int>((u * (hi - lo) + lo) * s->hp);
    if (s->hp <= 0) sunk.push_back(s);
  }
  for (cJednostkaMorska* s : sunk) {
    sReport r;
    r.type = 34;
    r.countryId = s->fleet->ownerId;
    r.text = wformat(L"%s\n%s;(no data);%s\nEvent", s->name, s->fleet->name, node->name);
    m.addReport(r);
    s->kill(true);
  }
  node->updateNavalVisibility(false);
  return true;
}

// Country.MoveAllUnitsOfKindToReserve: land units on the map first, then air units.
bool moveKindToReserve(const cEffectCall& call) {
  cCountry* c = call.country(0);
  if (!c) return false;
  const int type = call.integer(1);
  std::vector<cJednostka*> moving;
  for (cJednostkaLadowa* u : pointers(call.model.landUnits))
    if (u->ownerId == c->id && (type == -1 || u->type == type)) moving.push_back(u);
  for (cJednostkaLotnicza* u : pointers(call.model.airUnits))
    if (u->ownerId == c->id && (type == -1 || u->type == type)) moving.push_back(u);
  for (cJednostka* u : moving) u->moveToReserve();
  return true;
}

// Commander.AddNew: a new land commander, not assigned, with the next free ID.
bool addCommander(const cEffectCall& call) {
  cCountry* c = call.country(0);
  if (!c || !call.model.roomFor(eMadeKind::Commander)) return false;
  int largest = 0;
  for (const cCommander* k : pointers(call.model.commanders)) largest = std::max(largest, k->id);
  auto k = std::make_unique<cCommander>();
  k->id = largest + 1;
  k->countryId = c->id;
  k->kind = 0;
  k->state = CS_NOT_ASSIGNED;
  k->skill = call.integer(1);
  k->experience = call.integer(2);
  k->setName(call.effect.paramString0);
  call.model.takeIn(std::move(k));
  return true;
}

}  // namespace

void addUnitEffects(EffectTable& t) {
  // --- new units
  t[L"Hex.AddLandUnit"] = [](const cEffectCall& call) { return addLandUnit(call, false); };
  t[L"Hex.AddLandUnitWithExp"] = [](const cEffectCall& call) { return addLandUnit(call, true); };
  t[L"Hex.AddUnitAndPassControlOverHexIfEmpty"] = [](const cEffectCall& call) {
    sNewUnit u;
    if (!newLandUnit(call, 2, &u) || !call.hex(0)) return false;
    if (shown(call, addLandUnitToMap(u, call.integer(0), call.integer(1))))
      call.model.map->getHex(call.integer(0), call.integer(1))->setController(u.ownerId);
    return true;
  };
  t[L"City.FirePartisans"] = firePartisans;
  t[L"Hex.AddAirUnit"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    sNewUnit u;
    if (!c || !call.inRange(3, UT_FIGHTER, UT_STRATEGIC_BOMBER, &u.type) ||
        !call.inRange(4, 1, kMaxTechLevel, &u.level))
      return false;
    u.ownerId = c->id;
    u.strength = call.integer(5);
    u.name = call.effect.paramString0;
    if (!toReserve(call, 1) && !call.hex(1)) return false;
    return shown(call, addAirUnit(u, call.integer(1), call.integer(2))) !=
           nullptr;  // a taken hex: the reserve
  };
  t[L"Hex.AddNavalUnit"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int type = 0, kind = NK_NONE;
    if (!c || !call.inRange(1, UT_FIRST_SHIP, UT_LAST_SHIP, &type) || !shipKind(call, 2, &kind)) return false;
    return addReserveShip(c->id, type, kind, -1, call.effect.paramString0) != nullptr;
  };
  t[L"SeaNode.AddNavalUnit"] = addSeaNodeShip;
  t[L"SeaNode.AddLandUnit"] = [](const cEffectCall& call) {
    return addLandUnitAtSea(call, eTransportFleet::FirstAtNode);
  };
  t[L"SeaNode.AddLandUnitWithDest"] = [](const cEffectCall& call) {
    return addLandUnitAtSea(call, eTransportFleet::WithDestination);
  };
  t[L"SeaNode.AddLandingLandUnit"] = [](const cEffectCall& call) {
    return addLandUnitAtSea(call, eTransportFleet::Landing);
  };
  t[L"Hex.AddMulberry"] = addMulberryEffect;

  // --- units on the map
  t[L"Unit.Teleport"] = [](const cEffectCall& call) {
    sHex* from = call.hex(0);
    sHex* to = from ? call.hex(2) : nullptr;
    if (!to) return false;
    if (!from->unit) return true;
    if (to->unit || to->isWater()) return call.refuse(2, L"the target hex is taken or water");
    from->unit->placeAt(to->column, to->row);
    return true;
  };
  t[L"Unit.Freeze"] = [](const cEffectCall& call) { return freezeUnit(call, false); };
  t[L"Unit.FreezeIfOwnedByCountry"] = [](const cEffectCall& call) { return freezeUnit(call, true); };
  t[L"Unit.Unfreeze"] = [](const cEffectCall& call) {
    sHex* hex = call.hex(0);
    if (!hex) return false;
    if (cJednostkaLadowa* u = landUnitOn(*hex)) u->unfreeze();
    return true;
  };
  t[L"Hex.KillUnit"] = [](const cEffectCall& call) {
    sHex* hex = call.hex(0);
    if (!hex) return false;
    killUnit(hex->unit);
    return true;
  };
  t[L"Unit.Remove"] = removeUnit;
  t[L"Unit.KillNavalUnitByID"] = [](const cEffectCall& call) {
    const int id = call.integer(0);
    for (cJednostkaMorska* s : pointers(call.model.ships))
      if (s->id == id) {
        s->kill(true);
        break;
      }
    return true;
  };
  t[L"Unit.KillRandomNavalUnitOfKind"] = [](const cEffectCall& call) {
    int type = 0;
    if (!call.inRange(0, UT_FIRST_SHIP, UT_LAST_SHIP, &type)) return false;
    const bool anyOwner = !call.effect.requireParam(1);
    std::vector<cJednostkaMorska*> found;
    for (cJednostkaMorska* s : pointers(call.model.ships))
      if (s->type == type && (anyOwner || s->ownerId == call.integer(1))) found.push_back(s);
    if (!found.empty()) found[static_cast<size_t>(rawRandom()) % found.size()]->kill(true);
    return true;
  };
  t[L"Country.DamageRandomShipsInSeaZone"] = damageShips;

  // --- whole countries
  t[L"Country.KillAllLandUnits"] = onCountry([](cCountry& c, const cEffectCall&) { c.killAllLandUnits(); });
  t[L"Country.KillAllAirUnits"] = onCountry([](cCountry& c, const cEffectCall&) { c.killAllAirUnits(); });
  t[L"Country.KillAllNavalUnits"] = onCountry([](cCountry& c, const cEffectCall&) { c.killAllNavalUnits(); });
  t[L"Country.KillAllUnitsInReserve"] =
      onCountry([](cCountry& c, const cEffectCall& call) { call.model.killReserveUnitsOf(c.id); });
  t[L"Country.UnFreezeAllUnits"] = onCountry([](cCountry& c, const cEffectCall&) { c.unfreezeLandUnits(); });
  t[L"Country.SetFreezeLevelForAllFreezedUnits"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    if (!c) return false;
    int turns = call.integer(1);
    if (turns < 0) return call.refuse(1, L"a freeze time cannot be negative");
    c->setFreezeTimeOfFrozenUnits(turns);
    return true;
  };
  t[L"Country.ChangeOwnershipOfAllNavalUnits"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    cCountry* to = call.country(1);
    if (!c || !to) return false;
    c->transferNavalUnitsTo(to->id);
    return true;
  };
  t[L"Country.ChangeOwnershipOfAllAirUnits"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    cCountry* to = call.country(1);
    if (!c || !to) return false;
    c->transferAirUnitsTo(to->id);
    return true;
  };
  t[L"Country.MoveAllUnitsOfKindToReserve"] = moveKindToReserve;
  t[L"Country.ChangeEffectivityOfAllUnits"] = [](const cEffectCall& call) {
    cCountry* c = call.country(0);
    int group = 0;
    if (!c || !call.inRange(1, 1, 4, &group)) return false;
    call.model.changeEffectivityOfAllUnits(c->id, group, call.integer(2));
    return true;
  };
  t[L"Area.ChangeEffectivityOfAllUnits"] = [](const cEffectCall& call) {
    int group = 0;
    if (!call.hex(0) || !call.hex(2) || !call.inRange(4, 1, 4, &group)) return false;
    call.model.changeEffectivityInArea(call.integer(0), call.integer(1), call.integer(2), call.integer(3),
                                       group, call.integer(5));
    return true;
  };

  // --- commanders
  t[L"Commander.AddNew"] = addCommander;
}

}  // namespace vh
