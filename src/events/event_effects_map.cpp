// The effects of the event script on the map: fortifications and railways, who holds hexes,
// stripes and whole territories, annexation, city values, port sizes, winter and mud areas.
#include <algorithm>
#include <vector>

#include "base/log.h"
#include "events/effect_call.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"

namespace vh {

namespace {

// Port sizes run from 1 to one more than the largest size of the scenario files.
constexpr int kMinPortSize = 1;
constexpr int kMaxPortSize = 10;

// A city effect: the city on the hex of params (0, 1); a hex without a city changes nothing.
EffectFn onCity(void (*op)(cCity&, const cEffectCall&)) {
  return [op](const cEffectCall& call) {
    sHex* hex = call.hex(0);
    if (!hex) return false;
    if (hex->city) op(*hex->city, call);
    return true;
  };
}

// A port effect: sea node param0; a sea zone changes nothing.
EffectFn onPort(double (*size)(const sWezelGrafuMorz&, const cEffectCall&)) {
  return [size](const cEffectCall& call) {
    sWezelGrafuMorz* node = call.seaNode(0);
    if (!node) return false;
    if (node->kind != SNK_PORT) return true;
    const double s = size(*node, call);
    node->sizeCurrent = s <= kMinPortSize   ? kMinPortSize
                        : s >= kMaxPortSize ? kMaxPortSize
                                            : static_cast<int>(s);
    return true;
  };
}

// The land hexes of the rectangle (params 0..3, bounds included, clipped to the map) get the
// weather and the weather-roll flag.
bool weatherArea(const cEffectCall& call, int weather, bool rollOn) {
  const cMap* map = call.model.map.get();
  if (!map) return call.refuse(0, L"no map");
  const int c0 = std::max(call.integer(0), 0), r0 = std::max(call.integer(1), 0);
  const int c1 = std::min(call.integer(2), map->getWidth() - 1),
            r1 = std::min(call.integer(3), map->getHeight() - 1);
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r) {
      sHex& h = *call.model.map->getHex(c, r);
      if (h.isWater()) continue;
      h.weather = weather;
      h.weatherEnabled = rollOn ? 1 : 0;
    }
  return true;
}

// Two real countries of params 0 and 1, different from each other.
bool twoCountries(const cEffectCall& call, cCountry** from, cCountry** to) {
  *from = call.country(0);
  *to = call.country(1);
  if (!*from || !*to) return false;
  if (*from == *to) return call.refuse(1, L"the same country twice");
  return true;
}

// Country.ChangeTerritoryController: control of every hex of one country passes to another;
// units of neither it nor its allies leave those hexes for their reserve.
bool changeTerritoryController(const cEffectCall& call) {
  cCountry *from = nullptr, *to = nullptr;
  if (!twoCountries(call, &from, &to)) return false;
  cMap& map = *call.model.map;
  for (int c = 0; c < map.getWidth(); ++c)
    for (int r = 0; r < map.getHeight(); ++r) {
      sHex& h = *map.getHex(c, r);
      if (h.controllerId != from->id) continue;
      h.setController(to->id);
      auto* u = dynamic_cast<cJednostka*>(h.unit);
      if (u && u->ownerId != to->id && !to->isAlliedWith(u->ownerId)) u->moveToReserve();
    }
  return true;
}

// Country.AnnexOtherCountry: A takes B's points, hexes, commanders and units; railways stay.
bool annexOtherCountry(const cEffectCall& call) {
  cCountry *a = nullptr, *b = nullptr;
  if (!twoCountries(call, &a, &b)) return false;
  a->addProductionPoints(b->productionPoints);
  a->addDiplomacyPoints(b->diplomacyPoints);
  a->nuclearBombs += b->nuclearBombs;
  cModel& m = call.model;
  for (int r = 0; r < m.map->getHeight(); ++r)
    for (int c = 0; c < m.map->getWidth(); ++c) {
      sHex& h = *m.map->getHex(c, r);
      const uint8_t rail = h.rail, restore = h.railRestore;
      if (h.controllerId == b->id) h.setController(a->id);
      if (h.ownerId == b->id) h.setOwner(a->id);
      if (h.originalOwnerId == b->id) h.originalOwnerId = static_cast<uint8_t>(a->id);
      h.rail = rail;
      h.railRestore = restore;
    }
  for (cCommander* k : pointers(m.commanders))
    if (k->countryId == b->id) k->countryId = a->id;
  auto take = [&](const auto& list) {
    for (const auto& u : list)
      if (u->ownerId == b->id) u->ownerId = a->id;
  };
  take(m.landUnits);
  take(m.airUnits);
  take(m.ships);
  take(m.reservePool);
  take(m.navalReserve);
  take(m.amphibiousUnits);
  take(m.seaTransportedUnits);
  for (cFleet* f : pointers(m.fleets))
    if (f->ownerId == b->id) f->ownerId = a->id;  // a fleet and its ships keep one owner
  return true;
}

// A hex stripe of params 0..2 for the real country of param3; the map refuses, and logs, a
// stripe that does not lie on it.
bool stripe(const cEffectCall& call, bool allOwners) {
  cCountry* c = call.country(3);
  if (!c) return false;
  if (!call.model.map) return call.refuse(0, L"no map");
  cMap& map = *call.model.map;
  const int column = call.integer(0), row = call.integer(1), length = call.integer(2);
  return allOwners ? map.setStripeAllOwners(column, row, length, c->id)
                   : map.setStripeControllerAndOwner(column, row, length, c->id);
}

}  // namespace

void addMapEffects(EffectTable& t) {
  // --- fortifications and railways
  // Levels stay within the map's range (0..kMaxFortLevel): a saved map refuses any other.
  t[L"Hex.SetFortLevel"] = [](const cEffectCall& call) {
    sHex* hex = call.hex(0);
    if (!hex) return false;
    hex->fortification = static_cast<uint8_t>(std::clamp(call.integer(2), 0, kMaxFortLevel));
    return true;
  };
  t[L"Hex.ChangeFortLevel"] = [](const cEffectCall& call) {
    sHex* hex = call.hex(0);
    if (!hex) return false;
    const double s = hex->fortification + call.value(2);
    hex->fortification = static_cast<uint8_t>(s <= 0.0             ? 0
                                              : s >= kMaxFortLevel ? kMaxFortLevel
                                                                   : static_cast<int>(s));
    return true;
  };
  t[L"Hex.AddRailroads"] = [](const cEffectCall& call) {
    if (!call.hex(0)) return false;
    call.model.map->setRailState(call.integer(0), call.integer(1), 1);
    return true;
  };
  t[L"Hex.RemoveRailroads"] = [](const cEffectCall& call) {
    if (!call.hex(0)) return false;
    call.model.map->setRailState(call.integer(0), call.integer(1), 0);
    return true;
  };

  // --- who holds the hexes
  t[L"HexStripe.ChangeControllerAndOwner"] = [](const cEffectCall& call) { return stripe(call, false); };
  t[L"HexStripe.ChangeControllerOwnerAndOriginalOwner"] = [](const cEffectCall& call) {
    return stripe(call, true);
  };
  t[L"Country.ChangeTerritoryControllerOwnerAndOriginalOwner"] = [](const cEffectCall& call) {
    cCountry *from = nullptr, *to = nullptr;
    if (!twoCountries(call, &from, &to) || !call.model.map) return false;
    call.model.map->transferHexesOf(from->id, to->id);
    return true;
  };
  t[L"Country.ChangeTerritoryController"] = changeTerritoryController;
  t[L"Country.AnnexOtherCountry"] = annexOtherCountry;

  // --- cities
  t[L"City.SetProductionPoints"] =
      onCity([](cCity& c, const cEffectCall& call) { c.productionPoints = call.real(2); });
  t[L"City.ChangeProductionPoints"] = onCity([](cCity& c, const cEffectCall& call) {
    c.productionPoints = static_cast<float>(c.productionPoints + call.value(2));
  });
  t[L"City.SetOwnSupply"] =
      onCity([](cCity& c, const cEffectCall& call) { c.supply = std::max(0, call.integer(2)); });
  t[L"City.ChangeOwnSupply"] = onCity([](cCity& c, const cEffectCall& call) {
    const double s = c.supply + call.value(2);
    c.supply = s <= 0.0 ? 0 : s >= 2147483647.0 ? 2147483647 : static_cast<int>(s);
  });
  t[L"City.SetType"] = [](const cEffectCall& call) {
    sHex* hex = call.hex(0);
    int type = 0;
    if (!hex || !call.inRange(2, CT_SUPPLY, CT_RESOURCES, &type)) return false;
    if (!hex->city) return true;
    // A port needs its sea node: the conquest and the convoys look the node up by the city's hex.
    const bool port = type == CT_SUPPLY_PORT || type == CT_PORT;
    if (port && call.model.seaGraph.findNodeAtHex(hex->city->col, hex->city->row) == -1) {
      logLine(L"City.SetType: %s (%i,%i) has no sea node and cannot become a port", hex->city->name,
              hex->city->col, hex->city->row);
      return false;
    }
    hex->city->type = type;
    return true;
  };

  // --- ports
  t[L"Port.SetSize"] = onPort([](const sWezelGrafuMorz&, const cEffectCall& call) { return call.value(1); });
  t[L"Port.ChangeSize"] =
      onPort([](const sWezelGrafuMorz& n, const cEffectCall& call) { return n.sizeCurrent + call.value(1); });

  // --- weather areas
  t[L"New.StartWinterArea"] = [](const cEffectCall& call) { return weatherArea(call, 1, call.flag(4)); };
  t[L"New.EndWinterArea"] = [](const cEffectCall& call) { return weatherArea(call, 0, true); };
  t[L"New.StartMudArea"] = [](const cEffectCall& call) { return weatherArea(call, 2, call.flag(4)); };
  // The end of a mud area clears it, as the end of a winter area does.
  t[L"New.EndMudArea"] = [](const cEffectCall& call) { return weatherArea(call, 0, true); };
}

}  // namespace vh
