/*
 * Keeps, for each country, the groups of cities linked by land and by rail, and works out where a
 * unit may be moved strategically. canMoveStrategically tests one city against the land groups,
 * and markStrategicMoveTargets runs it over the game's cities to highlight hexes. The two
 * rail-reach queries do not use the stored rail groups: they flood the map along friendly railway
 * hexes. Both lists are indexed by country id minus one. They can be written to and read from a
 * text of rows, and the land groups must be read before the rail groups.
 */
#include "world/strategic_moves.h"

#include "base/game_limits.h"
#include "base/number_field.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/log.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

// One shared empty value lets the getters return a reference even for a country id they hold
// nothing for.
const Topography& emptyTopography() {
  static const Topography empty;
  return empty;
}

// Cities are compared by pointer, so a group must hold the same city objects that the map hexes
// point to.
bool contains(const CityGroup& group, const cCity* city) {
  return std::find(group.begin(), group.end(), city) != group.end();
}

// Gives 0 when there is no game or no current country.
int sideCountry() {
  cModel* game = gModel();
  return game && game->temp.currentCountry ? game->temp.currentCountry->id : 0;
}

}  // namespace

// resize keeps the groups of countries already in the lists, so calling this on filled lists does
// not empty them.
void cStrategicMovesManager::init() {
  logLine(L"Initializuje moduł ruchu strategicznego");
  size_t n = static_cast<size_t>(countryCount());
  land_.resize(n);
  rail_.resize(n);
}

// The clearing has to come first, because init alone would leave the old groups in place.
void cStrategicMovesManager::reset() {
  clearAll();
  init();
}

void cStrategicMovesManager::setTopography(std::vector<Topography>& list, int countryId,
                                           const Topography& topography, bool rail) {
  if (countryId < 1) return;
  // The list grows on demand: storing country 5 in a list of 3 makes it 5 long, with country 4
  // left empty.
  if (static_cast<size_t>(countryId) > list.size()) list.resize(static_cast<size_t>(countryId));
  Topography& t = list[static_cast<size_t>(countryId - 1)];
  t = topography;
  if (rail) {
    logLine(L"Wsadzone! Od teraz topografia kolejowa kraju o id=%i ma %i elementów", countryId,
            static_cast<int>(t.size()));
    logLine(L"!!! Ustawiam topografię kolejowa kraju o id=%i", countryId);
    logLine(L"Topografia kolejowa ta wygląda tak:");
  } else {
    logLine(L"Wsadzone! Od teraz topografia kraju o id=%i ma %i elementow", countryId,
            static_cast<int>(t.size()));
    logLine(L"!!! Ustawiam topografie kraju o id=%i", countryId);
    logLine(L"Topografia ta wyglada tak:");
  }
  for (const CityGroup& g : t) {
    logLine(L"Nowa Grupa. Oto jej miasta:");
    for (const cCity* c : g) logLine(L"%s", c->name);
  }
}

void cStrategicMovesManager::setLandTopography(int countryId, const Topography& topography) {
  setTopography(land_, countryId, topography, false);
}

void cStrategicMovesManager::setRailTopography(int countryId, const Topography& topography) {
  setTopography(rail_, countryId, topography, true);
}

// Valid ids run from 1 to the list size, with country 1 at index 0; other ids give the shared
// empty topography.
const Topography& cStrategicMovesManager::getLandGroups(int countryId) const {
  if (countryId < 1 || static_cast<size_t>(countryId) > land_.size()) return emptyTopography();
  return land_[static_cast<size_t>(countryId - 1)];
}

const Topography& cStrategicMovesManager::getRailGroups(int countryId) const {
  if (countryId < 1 || static_cast<size_t>(countryId) > rail_.size()) return emptyTopography();
  return rail_[static_cast<size_t>(countryId - 1)];
}

bool cStrategicMovesManager::areRailConnected(int countryId, const cCity* a, const cCity* b) const {
  if (!a || !b) return false;
  logLine(L" Szukam polaczenia %s - %s ", a->name, b->name);
  for (const CityGroup& g : getRailGroups(countryId)) {
    if (!contains(g, b)) continue;
    logLine(L"Znalazlem raz");
    if (contains(g, a)) {
      logLine(L"Znalazlem dwa");
      return true;
    }
    // The first group that holds b settles the answer, so later groups are not searched.
    return false;
  }
  return false;
}

// The move starts from the city at the unit's supply source, not from the hex the unit stands on.
// The checks run from the unit itself, through that source, to who controls the target, and the
// land groups are consulted last.
bool cStrategicMovesManager::canMoveStrategically(const cUnit* unit, const cCity* city) const {
  cModel* game = gModel();
  if (!game || !game->map || !unit || !city) return false;
  const auto* u = dynamic_cast<const cJednostka*>(unit);
  if (!u) return false;
  if (u->category == UC_LAND && u->freezeTime >= 1) return false;
  // A coordinate of -1 refuses the move before the map is asked for the hex.
  if (u->supplySourceCol == -1 || u->supplySourceRow == -1) return false;
  if (!game->map->isInside(u->supplySourceCol, u->supplySourceRow)) return false;
  const cCity* source = game->map->getHex(u->supplySourceCol, u->supplySourceRow)->city;
  if (!source) return false;
  // The target must be controlled by the unit's own country or an ally; a controller of 0 is
  // refused.
  int controller = city->getControllerId();
  if (controller == 0 || (controller != u->ownerId && !countryAlliedWith(u->ownerId, controller)))
    return false;
  // Air units need a source city and a friendly target, but no land link between the two.
  if (u->category == UC_AIR) return true;
  const cCountry* owner = u->getCountry();
  // A country outside the alliances uses the groups held in game->temp; others use the stored
  // groups of their own id.
  const Topography& groups =
      owner && owner->alliance == AL_NONE ? game->temp.topographyGroups : getLandGroups(u->ownerId);
  // Only the first group containing the target counts: the move is allowed when the source city is
  // in that same group.
  for (const CityGroup& g : groups)
    if (contains(g, city)) return contains(g, source);
  return false;
}

void cStrategicMovesManager::markHex(int column, int row) {
  cModel* game = gModel();
  if (game && game->map && game->map->isInside(column, row))
    game->map->getHex(column, row)->setHighlight(HL_STRATEGIC_MOVE, 0);
}

void cStrategicMovesManager::markStrategicMoveTargets(const cUnit* unit) {
  cModel* game = gModel();
  if (!game || !game->map) return;
  cMap& map = *game->map;
  // Old marks go before the unit is examined, so a null or immobile unit leaves the map without
  // targets. The HL_SELECTED mark is kept.
  map.clearHighlights(~static_cast<uint32_t>(HL_SELECTED), true);
  for (int id = 1; id <= game->countryCount(); ++id)
    logLine(L"Kraj o id=%i ma %i grup topograficznych", id, static_cast<int>(getLandGroups(id).size()));
  for (const cCity* city : pointers(game->cities)) {
    if (!canMoveStrategically(unit, city) || !map.isInside(city->col, city->row)) continue;
    const sHex* centre = map.getHex(city->col, city->row);
    // A garrisoned city is not marked itself, yet the hexes around it are still tried below.
    if (!centre->unit) markHex(city->col, city->row);
    for (int d = 0; d < 6; ++d) {
      int c = -1, r = -1;
      map.getNeighbourCoords(city->col, city->row, d, &c, &r);
      if (!map.isInside(c, r)) continue;
      const sHex* h = map.getHex(c, r);
      // Friendliness is measured against the controller of the city, not against the owner of the
      // moving unit.
      if (h->isLand() && !h->unit && centre->controllerId != 0 && h->isFriendlyTo(centre->controllerId))
        markHex(c, r);
    }
  }
}

namespace {

// The railway flood from a hex over railway hexes friendly to the side; each hex is taken once.
template <class Fn>
void railFlood(cMap& map, int side, int startColumn, int startRow, Fn visit) {
  // One byte per hex in row order: on a map 10 wide, column 3 of row 2 is entry 23.
  std::vector<uint8_t> seen(static_cast<size_t>(map.getWidth()) * map.getHeight(), 0);
  // The start hex is taken without a rail or friendliness test, so callers check it themselves. An
  // explicit stack keeps a long railway from turning into deep recursion.
  std::vector<sMapPos> stack{{startColumn, startRow}};
  while (!stack.empty()) {
    sMapPos p = stack.back();
    stack.pop_back();
    uint8_t& s = seen[static_cast<size_t>(p.row) * map.getWidth() + p.column];
    // A hex can be pushed by several neighbours before it is first taken, so the test is needed
    // here as well as before pushing.
    if (s) continue;
    s = 1;
    visit(*map.getHex(p.column, p.row));
    for (int d = 0; d < 6; ++d) {
      int c = -1, r = -1;
      map.getNeighbourCoords(p.column, p.row, d, &c, &r);
      if (!map.isInside(c, r) || seen[static_cast<size_t>(r) * map.getWidth() + c]) continue;
      const sHex* h = map.getHex(c, r);
      // Units do not stop the flood; it passes through occupied hexes and leaves it to visit to
      // skip them.
      if (h->rail && h->isFriendlyTo(side)) stack.push_back({c, r});
    }
  }
}

}  // namespace

// Counts the free hexes reachable by rail and highlights them when mark is set. The unit must
// stand on a railway hex itself, unlike in collectRailReachableHexes.
int cStrategicMovesManager::markRailReachableHexes(const cUnit* unit, bool mark) {
  cModel* game = gModel();
  if (!game || !game->map || !unit || !game->map->isInside(unit->col, unit->row)) return 0;
  cMap& map = *game->map;
  int side = sideCountry();
  if (mark) map.clearHighlights(~static_cast<uint32_t>(HL_SELECTED), true);
  if (!map.getHex(unit->col, unit->row)->rail) return 0;
  int count = 0;
  railFlood(map, side, unit->col, unit->row, [&](sHex& h) {
    // Occupied hexes and those already marked as target or selected are not counted, though the
    // flood still runs on through them.
    if (h.unit || (h.highlight & (HL_STRATEGIC_MOVE | HL_SELECTED))) return;
    if (mark) h.setHighlight(HL_STRATEGIC_MOVE, 0);
    ++count;
  });
  return count;
}

// Appends the free railway hexes the unit can reach to out. A unit standing off the railway may
// board at a friendly railway hex next to it.
bool cStrategicMovesManager::collectRailReachableHexes(const cUnit* unit, std::vector<sHex*>& out) {
  cModel* game = gModel();
  if (!game || !game->map || !unit || !game->map->isInside(unit->col, unit->row)) return false;
  cMap& map = *game->map;
  int side = sideCountry();
  sMapPos start{-1, -1};
  if (map.getHex(unit->col, unit->row)->rail) {
    start = {unit->col, unit->row};
  } else {
    for (int d = 0; d < 6; ++d) {
      int c = -1, r = -1;
      map.getNeighbourCoords(unit->col, unit->row, d, &c, &r);
      if (!map.isInside(c, r)) continue;
      const sHex* h = map.getHex(c, r);
      // There is no early exit, so with several suitable neighbours the one in the highest
      // direction becomes the start.
      if (h->rail && h->isFriendlyTo(side)) start = {c, r};
    }
  }
  if (start.column == -1) return false;
  railFlood(map, side, start.column, start.row, [&](sHex& h) {
    if (!h.unit) out.push_back(&h);
  });
  return !out.empty();
}

// Countries are written in id order, even those without groups. Country 1 with one group holding
// the city at (4,7) gives the rows "Country;1;", "New Group;" and "City;4;7;".
std::string cStrategicMovesManager::writeTopographyFile(eGroups which) const {
  const std::vector<Topography>& groups = which == eGroups::Rail ? rail_ : land_;
  std::wstring out = L"#Topography of terrain at the beginning of turn:";
  for (size_t i = 0; i < groups.size(); ++i) {
    out += wformat(L"\r\nCountry;%i;", static_cast<int>(i + 1));
    for (const CityGroup& g : groups[i]) {
      out += L"\r\nNew Group;";
      for (const cCity* c : g) out += wformat(L"\r\nCity;%i;%i;", c->col, c->row);
    }
  }
  return toCp1252(out);
}

// Rows are gathered in a local list that replaces the stored one only after the whole text has
// passed, so a refused file leaves the manager's groups as they were.
bool cStrategicMovesManager::readTopographyFile(std::string_view bytes, std::wstring_view fileName,
                                                std::wstring* error, eGroups which) {
  cModel* game = gModel();
  if (!game) return false;
  std::vector<Topography> read(static_cast<size_t>(game->countryCount()));
  // A row names a city by its hex: the last city listed there, as placing the cities leaves it.
  std::unordered_map<int64_t, cCity*> cityAt;
  // Packs the column into the upper 32 bits and the row into the lower: (4,7) becomes 4 *
  // 4294967296 + 7 = 17179869191. Going through uint32_t keeps a negative row from spilling into
  // the column half.
  auto hexKey = [](int column, int row) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32 |
                                static_cast<uint32_t>(row));
  };
  for (cCity* c : pointers(game->cities)) cityAt[hexKey(c->col, c->row)] = c;
  // Points into read, which is not resized during the loop, so the pointer stays valid.
  Topography* current = nullptr;
  size_t currentCities = 0;
  cCsvRows rows(bytes, false, {limits::kMostTopographyRows, L"rows of city groups"});
  for (const sCsvRow& line : rows) {
    const std::vector<std::wstring>& f = line.fields;
    auto fail = [&](std::wstring_view why) {
      if (error) *error = wformat(L"%s line %i: %s", fileName, line.line, why);
      return false;
    };
    int a = 0, b = 0;
    if (f[0] == L"Country") {
      if (f.size() < 2 || parseIntField(f[1], a) != eNumberError::None || a < 1 || a > game->countryCount())
        return fail(L"no such country");
      current = &read[static_cast<size_t>(a - 1)];
      currentCities = 0;
      // A country may appear in more than one block, so the cities it already has count towards
      // its limit.
      for (const CityGroup& g : *current) currentCities += g.size();
    } else if (f[0] == L"New Group") {
      if (!current) return fail(L"a group before any country");
      if (current->size() >= static_cast<size_t>(limits::kMostCities))
        return fail(
            wformat(L"a country's groups are more than the %i cities a game may hold", limits::kMostCities));
      current->emplace_back();
    } else if (f[0] == L"City") {
      if (!current || current->empty()) return fail(L"a city outside a group");
      if (f.size() < 3 || parseIntField(f[1], a) != eNumberError::None ||
          parseIntField(f[2], b) != eNumberError::None)
        return fail(L"a city needs its hex");
      auto city = cityAt.find(hexKey(a, b));
      if (city == cityAt.end()) return fail(L"no city at that hex");
      // The count includes the city at hand: exactly kMostCities pass, and one more is refused.
      if (++currentCities > static_cast<size_t>(limits::kMostCities))
        return fail(
            wformat(L"a country's groups hold more than the %i cities a game may hold", limits::kMostCities));
      current->back().push_back(city->second);
    } else if (f.size() > 1) {
      // An unknown kind that carries data is refused, while one with a single field, such as the
      // heading row, is passed over.
      return fail(wformat(L"unknown line kind \"%s\" with the field \"%s\"", excerpt(f[0]), excerpt(f[1])));
    }
  }
  // The row reader can refuse the text itself, which the loop does not report, so this is asked
  // before anything is stored.
  if (sLoadResult r = rows.refusal(fileName); !r) {
    if (error) *error = r.message;
    return false;
  }
  logLine(L"%s", stringBase().getText("empty_line..."));  // the read past the last line
  if (which == eGroups::Rail) {
    rail_ = std::move(read);
    return true;
  }
  land_ = std::move(read);
  // Loading land groups empties the rail groups, so a save's rail file has to be read after its
  // land file.
  rail_.assign(land_.size(), {});
  return true;
}

}  // namespace vh
