/*
 * Checks a model for broken links and out-of-range values, measures it against the table of
 * limits, and admits newly made units, ships, fleets and commanders to its lists. The check leaves
 * the model unchanged: it first records which list holds each unit, then tests hexes, fleets and
 * ships against that record and returns its findings as texts. Making things runs the other way: a
 * caller may ask roomFor beforehand, and each take-in passes through takeInto, which tests the ID
 * and the room before the list gets ownership. The ID counters and the toldFull_ flags are the
 * state these steps share.
 */
#include "world/model_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

std::string describe(const cUnit& u) {
  return "unit " + std::to_string(u.id) + " '" + toUtf8(u.name) + "' of " + std::to_string(u.ownerId);
}

}  // namespace

// Gathers every finding instead of stopping at the first, so one broken link may show up in
// several lines, seen from the unit and from its hex. An empty result means that no test here
// failed. The order matters: home must be filled before the hex and fleet tests, which look units
// up in it.
std::vector<std::string> checkModelInvariants(const cModel& model) {
  std::vector<std::string> out;
  const int countries = model.countryCount();
  // A country's ID is its position + 1, so with 8 countries 1 to 8 pass and 0, no country, fails.
  auto ownerOk = [&](int id) { return id >= 1 && id <= countries; };

  // Every unit in exactly one list.
  std::map<const cUnit*, const char*> home;
  auto enter = [&](const cUnit* u, const char* list) {
    if (!u) {
      out.push_back(std::string("a null unit in ") + list);
      return false;
    }
    // emplace leaves an existing entry alone, so on a repeat it->second still names the first list
    // and the message can give both.
    auto [it, fresh] = home.emplace(u, list);
    if (!fresh) out.push_back(describe(*u) + " is in " + it->second + " and in " + list);
    return fresh;
  };
  for (const auto& u : model.landUnits) enter(u.get(), "landUnits");
  for (const auto& u : model.seaTransportedUnits) enter(u.get(), "seaTransportedUnits");
  for (const auto& u : model.amphibiousUnits) enter(u.get(), "amphibiousUnits");
  for (const auto& u : model.airUnits) enter(u.get(), "airUnits");
  for (const auto& u : model.ships) enter(u.get(), "ships");
  for (const auto& u : model.reservePool) enter(u.get(), "reservePool");
  for (const auto& u : model.navalReserve) enter(u.get(), "navalReserve");

  // One unit per hex: each unit on the map stands on its hex, and each hex's unit is listed
  // and stands there.
  const cMap* map = model.map.get();
  // Tests the link from the unit to its hex; the loop over the hexes further down tests the
  // opposite direction. Units in the reserve have no place on the map and are passed over.
  auto onMapCheck = [&](const cJednostka& u) {
    if (!map || u.inReserve) return;
    if (!map->isInside(u.col, u.row)) {
      out.push_back(describe(u) + " stands off the map at " + std::to_string(u.col) + "," +
                    std::to_string(u.row));
      // Leaves before getHex is asked for coordinates outside the map.
      return;
    }
    // A hex has one unit pointer, so of two units that claim the same hex at least one is reported
    // here, together with the unit the hex does name.
    const cUnit* there = map->getHex(u.col, u.row)->unit;
    if (there != &u)
      out.push_back(describe(u) + " is not the unit of its hex " + std::to_string(u.col) + "," +
                    std::to_string(u.row) + (there ? " (" + describe(*there) + " is)" : " (empty)"));
  };
  // A land unit with a transporter is left out of both tests: aboard a ship it need not be the
  // unit of its hex, and that hex may be water.
  for (const auto& u : model.landUnits)
    if (u && !u->transporter) {
      onMapCheck(*u);
      // Off its ships a land unit stands on land.
      if (map && !u->inReserve && map->isInside(u->col, u->row) && !map->getHex(u->col, u->row)->isLand())
        out.push_back(describe(*u) + " stands on water at " + std::to_string(u->col) + "," +
                      std::to_string(u->row));
    }
  for (const auto& u : model.airUnits)
    if (u) onMapCheck(*u);
  if (map)
    for (int r = 0; r < map->getHeight(); ++r)
      for (int c = 0; c < map->getWidth(); ++c) {
        const sHex* h = map->getHex(c, r);
        // Just the upper bound is tested: 0 is a valid value, which applyRiverCrossings gives to
        // water hexes.
        if (h->controllerId > countries || h->ownerId > countries)
          out.push_back("hex " + std::to_string(c) + "," + std::to_string(r) + " has controller " +
                        std::to_string(h->controllerId) + " and owner " + std::to_string(h->ownerId));
        const cUnit* u = h->unit;
        if (!u) continue;
        // The address is looked up before col and row are read, so a hex whose unit is in no list
        // is reported here without following the pointer.
        auto it = home.find(u);
        if (it == home.end())
          out.push_back("hex " + std::to_string(c) + "," + std::to_string(r) + " holds a unit of no list");
        else if (u->col != c || u->row != r)
          out.push_back("hex " + std::to_string(c) + "," + std::to_string(r) + " holds " + describe(*u) +
                        " standing at " + std::to_string(u->col) + "," + std::to_string(u->row));
      }

  // Owners and values in range.
  auto unitValues = [&](const cJednostka& u, bool land) {
    if (!ownerOk(u.ownerId)) out.push_back(describe(u) + ": owner out of range");
    if (u.level < 1 || u.level > 5) out.push_back(describe(u) + ": level " + std::to_string(u.level));
    // Land strength must lie in 1..100, while other units need at least 1 and have no upper bound
    // here: 120 is reported for a land unit and passes for an air unit.
    if (land ? (u.strengthValue < 1 || u.strengthValue > 100) : u.strengthValue < 1)
      out.push_back(describe(u) + ": strength " + std::to_string(u.strengthValue));
  };
  for (const auto& u : model.landUnits)
    if (u) unitValues(*u, true);
  for (const auto& u : model.seaTransportedUnits)
    if (u) unitValues(*u, true);
  for (const auto& u : model.amphibiousUnits)
    if (u) unitValues(*u, true);
  for (const auto& u : model.airUnits)
    if (u) unitValues(*u, false);
  // The reserve mixes land and air units, so the category picks the strength rule for each one.
  for (const auto& u : model.reservePool)
    if (u) unitValues(*u, u->category == UC_LAND);

  // Fleets and ships agree.
  std::map<const cFleet*, bool> fleets;
  for (const auto& f : model.fleets) {
    if (!f) continue;
    // Serves as the set of fleets the model owns, against which the ships' own fleet pointers are
    // tested below.
    fleets[f.get()] = true;
    if (!ownerOk(f->ownerId)) out.push_back("fleet " + std::to_string(f->id) + ": owner out of range");
    for (const cJednostkaMorska* s : f->ships) {
      if (!s) {
        out.push_back("fleet " + std::to_string(f->id) + " holds a null ship");
        continue;
      }
      auto it = home.find(s);
      // A ship of the naval reserve is in home too, but under another list name, so finding the
      // entry is not enough. Making a std::string compares the text of the names, not the
      // addresses of the literals.
      if (it == home.end() || std::string(it->second) != "ships")
        out.push_back("fleet " + std::to_string(f->id) + " holds " + describe(*s) + " that is not at sea");
      // A ship points at one fleet at most, so a ship listed by two fleets is reported for at
      // least one of them.
      if (s->fleet != f.get())
        out.push_back("fleet " + std::to_string(f->id) + " holds " + describe(*s) +
                      " pointing at another fleet");
    }
  }
  for (const auto& s : model.ships) {
    if (!s) continue;
    if (!ownerOk(s->ownerId)) out.push_back(describe(*s) + ": owner out of range");
    if (s->hp <= 0 || s->hp > s->maxHp)
      out.push_back(describe(*s) + ": hit points " + std::to_string(s->hp) + " of " +
                    std::to_string(s->maxHp));
    // A ship without a fleet is accepted; the remaining tests need one.
    if (!s->fleet) continue;
    // Must come before the ship list of s->fleet is read: a pointer to a fleet that is gone is
    // reported and not followed.
    if (!fleets.count(s->fleet)) {
      out.push_back(describe(*s) + " points at a fleet the game does not hold");
      continue;
    }
    bool listed = false;
    for (const cJednostkaMorska* x : s->fleet->ships) listed = listed || x == s.get();
    if (!listed) out.push_back(describe(*s) + " is not among its fleet's ships");
  }
  for (const auto& s : model.navalReserve)
    if (s && s->fleet) out.push_back(describe(*s) + " in the naval reserve belongs to a fleet");

  // Controller 0 is accepted, for a city that no country controls.
  for (const auto& c : model.cities)
    if (c && (c->getControllerId() < 0 || c->getControllerId() > countries))
      out.push_back("city '" + toUtf8(c->name) + "' has controller " + std::to_string(c->getControllerId()));
  // isfinite rejects NaN as well as both infinities; a NaN would slip through plain range
  // comparisons. For allianceEntry both 0 and 100 are valid.
  for (const auto& c : model.countries)
    if (c && (!std::isfinite(c->productionPoints) || c->allianceEntry < 0 || c->allianceEntry > 100))
      out.push_back("country " + std::to_string(c->id) + ": PP or alliance entry out of range");
  return out;
}

// Returns a message for the first kind in table order that is over its limit, or an empty string
// when all fit. The reserve units and sea nodes are read without a null test, so those lists must
// hold no null entries.
std::wstring kindPastItsLimit(const cModel& model) {
  size_t landReserve = 0, airReserve = 0, seaEdges = 0, cityLinks = 0;
  for (const cJednostka* u : pointers(model.reservePool))
    ++(u->category == UC_LAND ? landReserve : airReserve);
  // Links are summed per node, so a connection that both of its ends list counts twice, here and
  // for the cities.
  for (const auto& n : model.seaGraph.nodes) seaEdges += n->links.size();
  for (const sCityNode& n : model.citiesDiagram.nodes) cityLinks += n.links.size();
  const struct {
    size_t count;
    int most;
    const wchar_t* kind;
  } kinds[] = {
      {model.countries.size(), limits::kMostCountries, L"countries"},
      {model.cities.size(), limits::kMostCities, L"cities"},
      {cityLinks, limits::kMostCityLinks, L"links between cities"},
      {model.seaGraph.nodes.size(), limits::kMostSeaNodes, L"sea nodes"},
      {seaEdges, limits::kMostSeaEdges, L"sea edges"},
      {model.landUnits.size() + model.seaTransportedUnits.size() + model.amphibiousUnits.size() + landReserve,
       limits::kMostLandUnits, L"land units"},
      {model.airUnits.size() + airReserve, limits::kMostAirUnits, L"air units"},
      {model.ships.size() + model.navalReserve.size(), limits::kMostShips, L"ships"},
      {model.fleets.size(), limits::kMostFleets, L"fleets"},
      {model.commanders.size(), limits::kMostCommanders, L"commanders"},
  };
  for (const auto& k : kinds)
    if (k.count > static_cast<size_t>(k.most))
      return wformat(L"%llu %s, more than the %i a game may hold", static_cast<unsigned long long>(k.count),
                     k.kind, k.most);
  return {};
}

namespace {

// The land units or air units the model holds: those in the reserve are counted only when the
// lists without the reserve's split could reach the bound.
size_t unitsOfCategory(const cModel& model, bool land, size_t most) {
  const size_t outside =
      land ? model.landUnits.size() + model.seaTransportedUnits.size() + model.amphibiousUnits.size()
           : model.airUnits.size();
  if (outside + model.reservePool.size() < most) return outside + model.reservePool.size();
  // The exact count walks the reserve. With a bound of 100, 70 units outside and 40 in the
  // reserve, 15 of them of the category, the result is 85.
  size_t held = outside;
  for (const cJednostka* u : pointers(model.reservePool))
    if ((u->category == UC_LAND) == land) ++held;
  return held;
}

}  // namespace

// Applies two tests in turn: the number held against the limit, then the IDs still free. Both
// share one told flag per kind, so after a refusal for space a later one for IDs is not logged,
// until releaseModel resets the flags.
bool cModel::roomFor(eMadeKind kind, size_t more, bool newIds) {
  size_t held = 0;
  int most = 0;
  const wchar_t* name = L"";
  switch (kind) {
    case eMadeKind::LandUnit:
      most = limits::kMostLandUnits;
      held = unitsOfCategory(*this, true, static_cast<size_t>(most));
      name = L"land units";
      break;
    case eMadeKind::AirUnit:
      most = limits::kMostAirUnits;
      held = unitsOfCategory(*this, false, static_cast<size_t>(most));
      name = L"air units";
      break;
    case eMadeKind::Ship:
      // Ship and fleet are tested as one, with the smaller limit against the larger number held:
      // 10 ships and 12 fleets count as 12.
      most = std::min(limits::kMostShips, limits::kMostFleets);
      held = std::max(ships.size() + navalReserve.size(), fleets.size());
      name = L"ships";
      break;
    case eMadeKind::Fleet:
      most = limits::kMostFleets;
      held = fleets.size();
      name = L"fleets";
      break;
    case eMadeKind::Commander:
      most = limits::kMostCommanders;
      held = commanders.size();
      name = L"commanders";
      break;
    case eMadeKind::Count:
      // Returns before toldFull_ is indexed: the array has Count elements, so this value would
      // point one past its end.
      return false;
  }
  bool& told = toldFull_[static_cast<size_t>(kind)];
  if (held + more > static_cast<size_t>(most)) {
    if (!told)
      logLine(L"WARNING: the game holds %llu %s, the most a game may hold is %i: no more are made",
              static_cast<unsigned long long>(held), name, most);
    told = true;
    return false;
  }
  // Each one made takes the next ID: none past the largest a save reads back.
  const int lastId = lastIdHandedOut(kind);
  // Subtracting from the largest ID avoids the overflow that adding to lastId could cause, and
  // capping more keeps the cast within int. If the largest were 1000 and three were wanted, a last
  // ID of 997 passes, since 998 to 1000 remain, and 998 fails.
  if (!newIds ||
      lastId <= limits::kLargestReadId - static_cast<int>(std::min<size_t>(more, limits::kLargestReadId)))
    return true;
  if (!told)
    logLine(
        L"WARNING: the game has handed out the %s IDs up to %i, the largest a save keeps is %i: no more "
        L"are made",
        name, lastId, limits::kLargestReadId);
  told = true;
  return false;
}

int cModel::lastIdHandedOut(eMadeKind kind) const {
  switch (kind) {
    case eMadeKind::LandUnit:
      return nextLandUnitId;
    case eMadeKind::AirUnit:
      return nextAirUnitId;
    case eMadeKind::Ship:  // with its fleet
      // A new ship may need an ID from both counters, so the one further along decides.
      return std::max(nextShipId, fleetIdCounter);
    case eMadeKind::Fleet:
      return fleetIdCounter;
    case eMadeKind::Commander: {
      int largest = 0;  // a new commander takes one past the largest held
      // Commanders have no counter, so the list is searched. An empty list gives 0, and removing
      // the commander with the largest ID lowers the result.
      for (const auto& k : commanders) largest = std::max(largest, k->id);
      return largest;
    }
    case eMadeKind::Count:
      break;
  }
  return 0;
}

namespace {

eMadeKind kindOf(const cUnit& unit) {
  // Any category other than air or naval counts as land.
  return unit.category == UC_AIR     ? eMadeKind::AirUnit
         : unit.category == UC_NAVAL ? eMadeKind::Ship
                                     : eMadeKind::LandUnit;
}

// The counter that handed out a kind's ID, where the model keeps one.
int* idCounterOf(cModel& model, eMadeKind kind) {
  switch (kind) {
    case eMadeKind::LandUnit:
      return &model.nextLandUnitId;
    case eMadeKind::AirUnit:
      return &model.nextAirUnitId;
    case eMadeKind::Ship:
      return &model.nextShipId;
    case eMadeKind::Fleet:
      return &model.fleetIdCounter;
    default:
      // Commanders end up here, as their IDs come from the list and there is no counter to set
      // back.
      return nullptr;
  }
}

// made is passed by value, so on every path that returns null after a refusal the object is
// destroyed on leaving. Callers must go on with the returned pointer, which the list owns, and not
// with one they kept from before.
template <class T, class U>
U* takeInto(cModel& model, std::vector<std::unique_ptr<T>>& list, std::unique_ptr<U> made, eMadeKind kind) {
  if (!made) return nullptr;
  // One made past the largest ID a save keeps is dropped, and its counter goes back to that ID,
  // so no save holds an ID or a counter its load refuses.
  if (made->id > limits::kLargestReadId) {
    // min lowers a counter that has run past the largest ID and leaves any other as it is.
    if (int* counter = idCounterOf(model, kind)) *counter = std::min(*counter, limits::kLargestReadId);
    model.roomFor(kind);  // logs the refusal once a game
    return nullptr;
  }
  // The ID is already drawn, hence false: the thing that got the very last ID has its counter at
  // the largest, and the ID test would refuse it although its ID is valid.
  if (!model.roomFor(kind, 1, false)) return nullptr;
  // Taken before the move, which leaves made empty.
  U* kept = made.get();
  list.push_back(std::move(made));
  return kept;
}

}  // namespace

// The caller picks which land list receives the unit, but the limit covers all of them together
// with the land units in the reserve.
cJednostkaLadowa* cModel::takeIn(std::vector<std::unique_ptr<cJednostkaLadowa>>& list,
                                 std::unique_ptr<cJednostkaLadowa> made) {
  return takeInto(*this, list, std::move(made), eMadeKind::LandUnit);
}
cJednostkaLotnicza* cModel::takeIn(std::vector<std::unique_ptr<cJednostkaLotnicza>>& list,
                                   std::unique_ptr<cJednostkaLotnicza> made) {
  return takeInto(*this, list, std::move(made), eMadeKind::AirUnit);
}
cJednostkaMorska* cModel::takeIn(std::vector<std::unique_ptr<cJednostkaMorska>>& list,
                                 std::unique_ptr<cJednostkaMorska> made) {
  return takeInto(*this, list, std::move(made), eMadeKind::Ship);
}
cJednostka* cModel::takeIntoReserve(std::unique_ptr<cJednostka> made) {
  // The kind is read before made is moved away. For a null made the value has no effect, because
  // takeInto returns before using it.
  const eMadeKind kind = made ? kindOf(*made) : eMadeKind::LandUnit;
  return takeInto(*this, reservePool, std::move(made), kind);
}
cFleet* cModel::takeIn(std::unique_ptr<cFleet> made) {
  return takeInto(*this, fleets, std::move(made), eMadeKind::Fleet);
}
cCommander* cModel::takeIn(std::unique_ptr<cCommander> made) {
  return takeInto(*this, commanders, std::move(made), eMadeKind::Commander);
}

}  // namespace vh
