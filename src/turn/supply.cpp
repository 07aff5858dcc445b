// The supply pass of the end of an impulse: city groups, the supply of the cities, the way of
// every unit to its best city, the convoys, and the harbour, ship and bomber top-ups.
#include "turn/supply.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <queue>
#include <tuple>

#include "base/country_memo.h"
#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "turn/convoys.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/temp.h"

namespace vh {

namespace {

constexpr int kNoNet = INT_MAX;
// The widest span of net values searched with a list per value; wider spans (city values of
// many thousands) use a heap.
constexpr int kMostNetLevels = 1 << 16;

int msSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
          .count());
}

// supplyInfo has one entry per country, at the ID minus 1: country 3 reads entry 2. An ID below 1
// or past the table reads as 0, and setCityValue ignores it.
int cityValue(const cCity* city, int countryId) {
  size_t i = static_cast<size_t>(countryId - 1);
  return countryId >= 1 && i < city->supplyInfo.size() ? city->supplyInfo[i] : 0;
}
void setCityValue(cCity* city, int countryId, int value) {
  size_t i = static_cast<size_t>(countryId - 1);
  if (countryId >= 1 && i < city->supplyInfo.size()) city->supplyInfo[i] = value;
}

// The controller belongs: bloc mode, the controller is a member of the bloc; country mode, it
// is the country.
bool belongs(int controller, int bloc, int countryId) {
  if (controller == 0) return false;
  if (bloc < 0) return controller == countryId;
  const cCountry* c = gModel()->country(controller);
  return c && c->isMemberOfBloc(bloc);
}
bool ownerBelongs(const cUnit* u, int bloc, int countryId) {
  if (bloc < 0) return u->ownerId == countryId;
  const cCountry* c = gModel()->country(u->ownerId);
  return c && c->isMemberOfBloc(bloc);
}

// The land-unit movement cost of the terrain (a hex of no terrain costs as Other).
int terrainCost(const sGameConsts& k, int terrain) {
  // Terrains 1 to 8 take the slots at offsets 0 to 7, so terrain 3 reads offset 2; anything else,
  // such as 0, reads offset 7.
  int t = terrain >= 1 && terrain <= 8 ? terrain - 1 : 7;
  // A negative cost is raised to 0, because the searches below rely on a way not getting cheaper
  // with another hex.
  return std::max(0, k.getInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType2 + t));
}

cGra& game() { return *gGame(); }

}  // namespace

// Both city hexes need rail of their own, because a rail group may start from a city without any.
// The rest is up to strategicMoves, which computeSupply must first have given the country's rail
// groups.
bool areCitiesRailConnected(const cCity* a, const cCity* b, int countryId) {
  cModel* g = gModel();
  if (!g || !g->map || !a || !b) return false;
  if (!g->map->isInside(a->col, a->row) || !g->map->isInside(b->col, b->row)) return false;
  if (g->map->getHex(a->col, a->row)->rail == 0 || g->map->getHex(b->col, b->row)->rail == 0) return false;
  return g->strategicMoves.areRailConnected(countryId, a, b);
}

void cSupplyManager::release() {
  grid_ = sHexGrid{};
  net_.clear();
  netCity_.clear();
  netCost_.clear();
  touched_.clear();
  open_ = {};
  levels_ = {};
  pending_ = {};
  byOwner_ = {};
  mapCells_ = {};
  // Lists 0 to 2 belong to blocs 1 to 3, list 3 to the neutral country being worked on.
  for (int i = 0; i < 4; ++i) {
    landGroups[i].clear();
    railGroups[i].clear();
    sources[i].clear();
  }
}

void cSupplyManager::allocateGrid() {
  cModel* g = gModel();
  int w = g && g->map ? g->map->getWidth() : 0;
  int h = g && g->map ? g->map->getHeight() : 0;
  grid_.allocate(w, h);
  net_.assign(grid_.cells.size(), kNoNet);
  netCity_.assign(grid_.cells.size(), nullptr);
  netCost_.assign(grid_.cells.size(), 0);
  touched_.clear();
}

void cSupplyManager::resetCityTables() {
  cModel* g = gModel();
  if (!g) return;
  size_t n = static_cast<size_t>(g->countryCount());
  for (cCity* c : pointers(g->cities)) {
    c->supplyInfo.assign(n, 0);
    c->convoyInfo.assign(n, false);
  }
}

// The order matters: the city tables are sized and zeroed, then the bloc groups are built and
// handed to strategicMoves, then each country of a bloc is worked out, and the neutral ones last.
// computeCountrySupply reads the groups and asks for rail connections, so both must stand before
// it runs.
void cSupplyManager::computeSupply() {
  cGra& g = game();
  if (g.map && (grid_.width != g.map->getWidth() || grid_.height != g.map->getHeight())) allocateGrid();
  searchVisits = 0;
  // Nothing in the pass changes a hex's controller or terrain: its searches share one reading.
  takeMapCells();
  mapCellsHeld_ = true;
  logLine(L"Rozpoczynam obliczanie zaopatrzenia...");
  resetCityTables();
  g.temp.setStatusText(stringBase().getText("calculating_supply:_determining_groups_of_cities..."));
  g.strategicMoves.reset();
  for (int b = 1; b <= 3; ++b) buildCityGroups(b, 0, landGroups[b - 1], false);
  for (int b = 1; b <= 3; ++b) buildCityGroups(b, 0, railGroups[b - 1], true);
  for (cCountry* c : pointers(g.countries))
    for (int b = 1; b <= 3; ++b)
      if (c->isMemberOfBloc(b)) {
        g.strategicMoves.setLandTopography(c->id, landGroups[b - 1]);
        g.strategicMoves.setRailTopography(c->id, railGroups[b - 1]);
      }
  g.temp.setStatusText(stringBase().getText("calculating_supply:_supply_goes_to_units..."));
  logLine(L"Wyznaczanie grup miast dla sojuszy skonczone.");
  auto start = std::chrono::steady_clock::now();
  for (int b = 1; b <= 3; ++b) {
    sources[b - 1].clear();
    findNearestCity(b, 0, sources[b - 1]);
  }
  logLine(L"PERFORMANCE: Determining supply sources for units of alliance countries TIME = %i ms",
          msSince(start));
  // The Polish log texts are the system's own, kept on purpose.
  logLine(L"Rozpatrzenie zaopatrzenia juz dla pojedynczych panstw sojuszniczych");
  logLine(L"Liczba panstw do przeliczenia całkowicie (wraz z neutralnymi które nie będą liczone): %d",
          g.countryCount());
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < g.countryCount(); ++i) {
    cCountry* c = g.countries[static_cast<size_t>(i)].get();
    if (c->alliance == AL_NONE) continue;
    if (c->id != i + 1)
      logLine(L"ERROR: Pod indeksem %d w wektorze państw jest panstwo o ID %d (%s)!!!", i, c->id, c->name);
    logLine(L"Panstwo o ID %d (%s) nie jest neutralne, licze mu zaopatrzenie", i + 1, c->name);
    computeCountrySupply(i + 1);
  }
  logLine(
      L"PERFORMANCE: Calculating supply for units of alliance countries (including convoy executions) TIME = "
      L"%i ms",
      msSince(start));
  grid_.clear();
  for (cCountry* c : pointers(g.countries)) {
    if (c->alliance != AL_NONE) continue;
    logLine(L"*** Licze zaopatrzenie dla kraju neutralnego %s ***", c->name);
    // Slot 3 is used by one neutral country after another. Emptying it keeps a country at peace,
    // for which nothing is built below, from passing its predecessor's cities and units to the
    // convoys.
    landGroups[3].clear();
    sources[3].clear();
    if (c->isAtWarWithAnyone()) {
      buildCityGroups(-1, c->id, landGroups[3], false);
      buildCityGroups(-1, c->id, railGroups[3], true);
      g.strategicMoves.setLandTopography(c->id, landGroups[3]);
      g.strategicMoves.setRailTopography(c->id, railGroups[3]);
      findNearestCity(-1, c->id, sources[3]);
    }
    computeCountrySupply(c->id);
  }
  mapCellsHeld_ = false;
}

// A flood fill: each city not yet marked starts a group, and the fill over adjacent hexes of the
// same side collects the other cities it reaches. The marks stay in grid_ from one start to the
// next, so no city lands in two groups. Resource cities neither start a group nor join one, but
// their hexes carry the fill on.
void cSupplyManager::buildCityGroups(int bloc, int countryId, Topography& out, bool railOnly) {
  cGra& g = game();
  out.clear();
  if (bloc < 0)
    logLine(L"Wyznaczam grupe miast dla kraju = %i", countryId);
  else
    logLine(L"Wyznaczam grupe miast dla sojuszu = %i", bloc);
  if (!g.map) return;
  grid_.clear();
  auto controllerBelongsAsCity = [&](int controller) {
    if (controller == 0) return false;
    if (bloc < 0) return controller == countryId;
    const cCountry* c = g.country(controller);
    return c && allianceBloc(c->alliance) == bloc;
  };
  std::vector<int> queue;
  for (cCity* city : pointers(g.cities)) {
    if (!grid_.inside(city->col, city->row) || city->type == CT_RESOURCES) continue;
    const sHex* h = g.map->getHex(city->col, city->row);
    if (!controllerBelongsAsCity(h->controllerId) || grid_.at(city->col, city->row)) continue;
    logLine(L"Znalazłem sprzyjające miasto: %s, rozpoczynam tworzenie grupy.", city->name);
    CityGroup group{city};
    grid_.at(city->col, city->row) = 1;
    // Entries stay in the queue and head moves past them. Each packs a position as column plus row
    // times width: on a grid 100 wide, 203 is column 3, row 2.
    queue.assign(1, city->col + city->row * grid_.width);
    for (size_t head = 0; head < queue.size(); ++head) {
      int c0 = queue[head] % grid_.width, r0 = queue[head] / grid_.width;
      for (int d = 0; d < 6; ++d) {
        int c, r;
        cMap::neighbourPosition(c0, r0, d, c, r);
        if (!grid_.inside(c, r) || grid_.at(c, r)) continue;
        const sHex* n = g.map->getHex(c, r);
        if (n->controllerId == 0 || (railOnly && n->rail == 0) || !belongs(n->controllerId, bloc, countryId))
          continue;
        grid_.at(c, r) = 1;
        queue.push_back(c + r * grid_.width);
        if (n->city && n->city->type != CT_RESOURCES) group.push_back(n->city);
      }
    }
    out.push_back(std::move(group));
  }
}

// One search from all usable cities at once, for the units of one owner. Each hex reached ends
// with the city that has the most value left after paying for the way, and with that remainder as
// a negative net value. The searched owner, bloc and country record what the arrays describe, so
// that later units can share the search.
void cSupplyManager::searchFromCities(int bloc, int countryId, int ownerId) {
  cGra& g = game();
  // Only the hexes the last search reached are reset. netCost_ may keep old numbers, as it is read
  // only where net_ holds a value.
  for (int i : touched_) {
    net_[static_cast<size_t>(i)] = kNoNet;
    netCity_[static_cast<size_t>(i)] = nullptr;
  }
  touched_.clear();
  searchedOwner_ = ownerId;
  searchedBloc_ = bloc;
  searchedCountry_ = countryId;
  const cCountry* owner = g.country(ownerId);
  if (!owner || !g.map || net_.empty()) return;
  if (!mapCellsHeld_) takeMapCells();
  prepareSearchRules(owner->consts);
  const int lowest = seedCities(bloc, countryId, ownerId, owner->consts);
  if (open_.empty()) return;
  // Every net value lies in [lowest, 0), as no step costs less than nothing.
  if (-lowest <= kMostNetLevels)
    spreadByNetLevels(lowest);
  else
    spreadByHeap();
}

void cSupplyManager::takeMapCells() {
  cGra& g = game();
  mapCells_.resize(grid_.cells.size());
  if (!g.map) return;
  // Controller 5 on terrain 2 packs into 5 + 2 * 256 = 517; relaxNeighbours takes the low byte for
  // the controller and the high byte for the terrain. A controller ID must therefore fit in 8
  // bits.
  auto cellOf = [](const sHex& h) { return static_cast<uint16_t>(h.controllerId | h.terrain << 8); };
  // The straight copy is right only while the map stores its hexes in the grid's order, row after
  // row.
  if (g.map->getWidth() == grid_.width && g.map->getHeight() == grid_.height) {
    const sHex* hexes = g.map->hexData();
    for (size_t i = 0; i < mapCells_.size(); ++i) mapCells_[i] = cellOf(hexes[i]);
    return;
  }
  for (int r = 0; r < grid_.height; ++r)
    for (int c = 0; c < grid_.width; ++c)
      mapCells_[sHexGrid::indexOf(c, r, grid_.width)] = cellOf(*g.map->getHex(c, r));
}

void cSupplyManager::prepareSearchRules(const sGameConsts& k) {
  std::fill(std::begin(belongsOf_), std::end(belongsOf_), int8_t{-1});
  std::fill(std::begin(costOf_), std::end(costOf_), terrainCost(k, 0));  // past the terrains: as Other
  for (int t = 1; t <= 8; ++t) costOf_[t] = terrainCost(k, t);
}

int cSupplyManager::seedCities(int bloc, int countryId, int ownerId, const sGameConsts& k) {
  cGra& g = game();
  // net_ holds the lowest (cost of the way from the hex, the hex included, to a city) minus the
  // city's value; only negative values can supply anyone, so the search stops at 0.
  open_.clear();
  int lowest = 0;
  int index = 0;
  const int w = grid_.width;
  for (cCity* city : pointers(g.cities)) {
    ++index;
    if (city->type > CT_PORT || !grid_.inside(city->col, city->row)) continue;
    const sHex* h = g.map->getHex(city->col, city->row);
    if (!belongs(h->controllerId, bloc, countryId)) continue;
    int v = cityValue(city, ownerId);
    if (v <= 0) continue;
    // A city worth 50 on a hex of cost 2 starts at 2 - 50 = -48: 48 is left for a unit next to it.
    // A city whose own hex uses up its value is left out.
    int net = terrainCost(k, h->terrain) - v;
    if (net >= 0) continue;
    int at = city->col + city->row * w;
    int& best = net_[static_cast<size_t>(at)];
    // If two cities share a hex, the lower net wins, and on a tie the one listed first stays. A
    // beaten entry already in open_ is dropped later as stale.
    if (best != kNoNet && best <= net) continue;
    if (best == kNoNet) touched_.push_back(at);
    best = net;
    netCity_[static_cast<size_t>(at)] = city;
    // Despite its name, netCost_ holds the city's place in the list, counted from 1, which settles
    // ties between cities.
    netCost_[static_cast<size_t>(at)] = index;
    open_.push_back({net, index, at});
    lowest = std::min(lowest, net);
  }
  return lowest;
}

// Offers the neighbours the way through this hex. A neighbour accepts if its controller belongs to
// the side, something is left after its own cost, and the offer beats what it has: a lower net, or
// the same net from a city listed earlier. That tie rule gives both ways of spreading the same
// result. push queues the improved hex.
template <class Push>
void cSupplyManager::relaxNeighbours(int at, int net, int cityIndex, Push&& push) {
  const int w = grid_.width;
  auto offer = [&](int to) {
    const uint16_t cell = mapCells_[static_cast<size_t>(to)];
    const uint8_t controller = cell & 0xff;
    int8_t& belongsHere = belongsOf_[controller];
    if (belongsHere < 0) belongsHere = belongs(controller, searchedBloc_, searchedCountry_) ? 1 : 0;
    if (belongsHere == 0) return;
    // From -48, a neighbour of cost 4 gets -44; a net of 0 or more would supply nobody.
    const int next = net + costOf_[cell >> 8];
    if (next >= 0) return;
    int& best = net_[static_cast<size_t>(to)];
    if (best != kNoNet && (best < next || (best == next && netCost_[static_cast<size_t>(to)] <= cityIndex)))
      return;
    if (best == kNoNet) touched_.push_back(to);
    best = next;
    netCity_[static_cast<size_t>(to)] = netCity_[static_cast<size_t>(at)];
    netCost_[static_cast<size_t>(to)] = cityIndex;
    push(sOpenHex{next, cityIndex, to});
  };
  const int c0 = at % w, r0 = at / w;
  // Edge hexes take the slower way below, since a fixed step from the first or last column could
  // land in another row of the grid.
  if (c0 > 0 && c0 < w - 1 && r0 > 0 && r0 < grid_.height - 1) {
    // Away from the edges every neighbour is inside: a fixed step in the grid by column parity.
    const int odd = c0 & 1;
    for (int d = 0; d < 6; ++d)
      offer(at + cMap::kNeighbourOffset[odd][d][0] + cMap::kNeighbourOffset[odd][d][1] * w);
    return;
  }
  for (int d = 0; d < 6; ++d) {
    int c, r;
    cMap::neighbourPosition(c0, r0, d, c, r);
    if (grid_.inside(c, r)) offer(c + r * w);
  }
}

// Takes the hexes from the lowest net up, one list per value: with lowest at -48, net -48 is list
// 0 and net -1 is list 47. Steps cost 0 or more and nets of 0 are refused, so a queued hex falls
// in the present list or a later one.
void cSupplyManager::spreadByNetLevels(int lowest) {
  const size_t span = static_cast<size_t>(-lowest);
  if (levels_.size() < span) levels_.resize(span);
  for (const sOpenHex& e : open_) levels_[static_cast<size_t>(e.net - lowest)].push_back(e);
  auto queue = [&](const sOpenHex& e) { levels_[static_cast<size_t>(e.net - lowest)].push_back(e); };
  for (size_t level = 0; level < span; ++level) {
    std::vector<sOpenHex>& open = levels_[level];
    // A step of no cost queues onto this same level, so its size is read afresh.
    for (size_t i = 0; i < open.size(); ++i) {
      // A copy, not a reference: a step of no cost adds to this same list, which may move its
      // entries in memory.
      const sOpenHex e = open[i];
      // A hex improved since it was queued (a lower net, or a city listed earlier) is stale.
      if (e.net != net_[static_cast<size_t>(e.hex)] || e.cityIndex != netCost_[static_cast<size_t>(e.hex)])
        continue;
      ++searchVisits;
      relaxNeighbours(e.hex, e.net, e.cityIndex, queue);
    }
    open.clear();
  }
}

void cSupplyManager::spreadByHeap() {
  auto later = [](const sOpenHex& a, const sOpenHex& b) {
    // The reversed comparison puts the lowest net on top, then the city listed first, then the
    // lower hex index.
    return std::tie(a.net, a.cityIndex, a.hex) > std::tie(b.net, b.cityIndex, b.hex);
  };
  std::priority_queue<sOpenHex, std::vector<sOpenHex>, decltype(later)> open(later, open_);
  auto queue = [&](const sOpenHex& e) { open.push(e); };
  while (!open.empty()) {
    const sOpenHex e = open.top();
    open.pop();
    if (e.net != net_[static_cast<size_t>(e.hex)] || e.cityIndex != netCost_[static_cast<size_t>(e.hex)])
      continue;
    ++searchVisits;
    relaxNeighbours(e.hex, e.net, e.cityIndex, queue);
  }
}

// Returns the supply the unit can draw and fills out with where it comes from. The way is paid
// from the neighbouring hex to the city, not for the unit's own hex. Ties keep the earlier find:
// the city under the unit first, then the directions in order. With no source at all it returns 0
// and the city stays null.
int cSupplyManager::sourceFor(cJednostka* unit, sSupplySource& out) const {
  cGra& g = game();
  out = sSupplySource{unit, nullptr, 0};
  int best = 0;
  if (!g.map || !grid_.inside(unit->col, unit->row)) return best;
  const sHex* own = g.map->getHex(unit->col, unit->row);
  if (own->city && own->city->type <= CT_PORT) {
    out.city = own->city;
    best = cityValue(own->city, unit->ownerId);
  }
  const int w = grid_.width;
  for (int d = 0; d < 6; ++d) {
    int c, r;
    cMap::neighbourPosition(unit->col, unit->row, d, c, r);
    if (!grid_.inside(c, r)) continue;
    int net = net_[sHexGrid::indexOf(c, r, w)];
    if (net == kNoNet || -net <= best) continue;
    cCity* city = netCity_[sHexGrid::indexOf(c, r, w)];
    best = -net;
    out.city = city;
    // The cost of the way is recovered from the net: with value 50 and net -44 the distance is 6,
    // and 50 - 6 = 44 is what arrives.
    out.distance = net + cityValue(city, unit->ownerId);
  }
  return best;
}

void cSupplyManager::logSource(const sSupplySource& s, int best) {
  if (s.city && s.distance > 0) {
    const cCity* city = s.city;
    logLine(L" RET: Miasto %s (%i,%i) %i", city->name, city->col, city->row, best);
  }
}

sSupplySource cSupplyManager::findUnitSupplyPath(cJednostka* unit, int bloc, int countryId) {
  // A search for the same owner, bloc and country is reused even if city values have changed
  // since. findNearestCity sets searchedOwner_ to 0 before and after its work, so its searches are
  // not mixed up with these.
  if (unit->ownerId != searchedOwner_ || bloc != searchedBloc_ || countryId != searchedCountry_)
    searchFromCities(bloc, countryId, unit->ownerId);
  sSupplySource s;
  logSource(s, sourceFor(unit, s));
  return s;
}

// Gathers the units, finds their sources owner by owner, then logs and appends them in the
// gathered order. out is added to, so callers empty it first. An onlyOwner above 0 limits the pass
// to that country's units, though in bloc mode they may still draw on the whole bloc's cities and
// hexes.
void cSupplyManager::findNearestCity(int bloc, int countryId, SupplySourceList& out, int onlyOwner) {
  cGra& g = game();
  // The units in the order the log and the list keep: land units, then air units. The lists are
  // kept between calls: refilled, never freed, as every end of an impulse makes some 30 of them.
  std::vector<sPendingSource>& units = pending_;
  units.clear();
  auto take = [&](cJednostka* u, bool land) {
    // The one owner's test first: a country's own pass skips every other unit at once.
    if (onlyOwner > 0 && u->ownerId != onlyOwner) return;
    if (!u->isOnMap() || !ownerBelongs(u, bloc, countryId)) return;
    units.push_back({u, land, 0, {}});
  };
  for (cJednostkaLadowa* u : pointers(g.landUnits)) take(u, true);
  for (cJednostkaLotnicza* u : pointers(g.airUnits)) take(u, false);
  // Nothing the search reads changes within one call: one search per owner serves all its
  // units, taken owner by owner (in list order within an owner). Values change between calls:
  // every call searches afresh.
  std::vector<size_t>& byOwner = byOwner_;
  byOwner.resize(units.size());
  for (size_t i = 0; i < byOwner.size(); ++i) byOwner[i] = i;
  std::sort(byOwner.begin(), byOwner.end(), [&](size_t a, size_t b) {
    const int ownerA = units[a].unit->ownerId, ownerB = units[b].unit->ownerId;
    return ownerA != ownerB ? ownerA < ownerB : a < b;
  });
  searchedOwner_ = 0;
  for (size_t i : byOwner) {
    sPendingSource& p = units[i];
    if (p.unit->ownerId != searchedOwner_ || bloc != searchedBloc_ || countryId != searchedCountry_)
      searchFromCities(bloc, countryId, p.unit->ownerId);
    p.best = sourceFor(p.unit, p.source);
  }
  searchedOwner_ = 0;
  for (const sPendingSource& p : units) {
    if (p.land)
      logLine(L"Szukam najbl. miasta dla jedn. ladowej: %s", p.unit->name);
    else
      logLine(L"Szukam najbl. miasta dla j. lot: %s", p.unit->name);
    logSource(p.source, p.best);
    if (p.source.city)
      logLine(L"Najbl. miastem dla tej jednostki jest %s, odległość %i", p.source.city->name,
              p.source.distance);
    else
      logLine(L"Jednostka nie ma połączenia z żadnym własnym/sojuszniczym miastem!");
    out.push_back(p.source);
  }
}

// Gives each city of the country's groups a value, finds each unit's best city by those values,
// and hands out the supply after the convoys have run. Each step reads what the one before it
// wrote, so they cannot be swapped. A neutral country at peace skips all this and its units get a
// flat half of the maximum.
void cSupplyManager::computeCountrySupply(int countryId) {
  cGra& g = game();
  cCountry* country = g.country(countryId);
  if (!country) return;
  logLine(L"=== %s liczy zaopatrzenie dla swoich jednostek ===", country->name);
  const sGameConsts& k = country->consts;
  const int maxSupply = k.getInt(kSlot_SupplyLevels_MaximumSupply);
  int bloc = allianceBloc(country->alliance);
  int list = bloc >= 1 ? bloc - 1 : 3;
  // Starts as an ID one past the last country, so that without a leader the comparison below
  // matches nobody.
  int leaderId = g.countryCount() + 1;
  if (bloc >= 1) {
    for (cCountry* c : pointers(g.countries))
      if (c->alliance == bloc + 3) {
        leaderId = c->id;
        break;
      }
    // The log texts are the system's own, kept on purpose.
    static const wchar_t* const kLeaderLines[3] = {L"Liderem aliantów jest kraj o id=%i",
                                                   L"Liderem osi jest kraj o id=%i",
                                                   L"Liderem kominernu jest kraj o id=%i"};
    logLine(kLeaderLines[bloc - 1], leaderId);
  } else {
    logLine(L"%s to kraj neutralny.", country->name);
    if (!country->isAtWarWithAnyone()) {
      if (g.convoys) g.convoys->executeCountryConvoys(countryId, landGroups[3], sources[3]);
      // Peace is asked about again because the convoys have run in between: a country at war by
      // now goes on to the wartime supply below.
      if (!country->isAtWarWithAnyone()) {
        logLine(L"%s nie prowadzi wojny, wszystkie jednostki dostają zaop. pokojowe", country->name);
        for (cJednostkaLadowa* u : pointers(g.landUnits))
          if (u->ownerId == countryId) u->setSupply(maxSupply / 2);
        for (cJednostkaLotnicza* u : pointers(g.airUnits))
          if (u->ownerId == countryId) u->setSupply(maxSupply / 2);
        return;
      }
    }
  }
  const Topography& groups = landGroups[list];
  const float part = k.getReal(kSlot_RailroadSupply_SupplyPartWithNoRailroadLandConnectionWithMSS);
  // With a part of 0.5 and a maximum of 100 this is 50, the least given to a city joined to a
  // source by land alone.
  const int base = static_cast<int>(part * static_cast<float>(maxSupply));
  for (const CityGroup& group : groups) {
    cCity* source = nullptr;
    // A source the country controls ends the search at once; one of the bloc leader is kept only
    // until such a one turns up. Sources of other allies do not count.
    for (cCity* c : group) {
      if (!c->isSupplySource()) continue;
      int controller = c->getControllerId();
      if (controller == countryId || controller == leaderId) {
        source = c;
        if (controller == countryId) break;
      }
    }
    for (cCity* c : group) {
      if (!source) {
        setCityValue(c, countryId, c->supply);
        logLine(L"%s nie ma połączenia ze źr. zaop. Zaopatrzenie = %i", c->name, c->supply);
        continue;
      }
      logLine(L" %s - %s ", source->name, c->name);
      bool rail = areCitiesRailConnected(source, c, countryId);
      logLine(rail ? L"%s JEST" : L"%s NIE MA", c->name);
      // Rail to the chosen source gives the maximum. Without it, a base of 50 lifts a city of
      // supply 30 to 50 and leaves one of 70 at 70.
      int v = rail ? maxSupply : std::max(c->supply, base);
      if (c->isSupplySource() && c->getControllerId() == countryId) v = maxSupply;
      setCityValue(c, countryId, v);
      logLine(L"%s ma połączenie ze źr. zaop.! Zaopatrzenie = %i", c->name, v);
    }
  }
  // Only this country's records of its list are read below: the list is refilled with them.
  sources[list].clear();
  findNearestCity(bloc >= 1 ? bloc : -1, bloc >= 1 ? 0 : countryId, sources[list], countryId);
  const SupplySourceList& chosen = sources[list];
  logLine(L"PRZED KONWOJAMI %s, STP obecne:%i  z konwojow z poprzedniej tury:%i", country->name,
          country->seaTransportPoints, country->seaTransportPointsOnConvoys);
  if (g.convoys) g.convoys->executeCountryConvoys(countryId, groups, chosen);
  logLine(L"PO KONWOJACH %s, STP obecne:%i  z konwojow wróciło: %i", country->name,
          country->seaTransportPoints, country->seaTransportPointsOnConvoys);
  const int noSupply = k.getInt(kSlot_TurnsWithoustSupplyModifier_NoSupply);
  for (const sSupplySource& s : chosen) {
    cJednostka* u = s.unit;
    if (!u || u->ownerId != countryId) continue;
    if (s.city) {
      // The value is read after the convoys, so a change they made counts, while the city and the
      // distance still come from the search before them.
      int v = cityValue(s.city, countryId);
      logLine(L" ZRDL1: Jednostka %s  ma polaczenia z miastem %s", u->name, s.city->name);
      logLine(L"%s ciagnie zaop z %s(%i). Odl.%i daje zaop = %i", u->name, s.city->name, v, s.distance,
              v - s.distance);
      u->setSupplySourceX(s.city->col);
      u->setSupplySourceY(s.city->row);
      // Value 40 over distance 6 gives 34. The floor of 1 matters for a unit standing in a city of
      // value 0, which has a source and so is not cut off.
      u->setSupply(v - s.distance > 0 ? v - s.distance : 1);
      if (u->category == UC_LAND && u->turnsWithoutSupply > 0) --u->turnsWithoutSupply;
    } else {
      logLine(L" ZRDL1: Jednostka %s nie ma polaczenia z miastem", u->name);
      // A land unit keeps its last supply for a while: with a limit of 3 its count goes from 0 to
      // 1, then to 2, and the third pass cuts it off. Air units are cut off at once.
      if (u->category != UC_LAND || u->turnsWithoutSupply + 1 >= noSupply) {
        logLine(L"%s jest całkowicie odcięta od zaopatrzenia!", u->name);
        u->setSupplySourceX(-1);
        u->setSupplySourceY(-1);
        u->setSupply(0);
      } else {
        ++u->turnsWithoutSupply;
      }
    }
  }
}

// Each Mulberry spreads over connected friendly land, and a unit met there is offered its supply
// less the straight distance in hexes. As the offer does not depend on the way taken, the order of
// the visits does not matter. Several Mulberries do not add up: a later one has to beat the supply
// already given.
void cSupplyManager::supplyFromMulberries() {
  cGra& g = game();
  logLine(L"Ciagne zaopatrzenie z mulberry...");
  if (!g.map) return;
  std::vector<char> visited;
  std::vector<int> stack;
  for (cJednostkaLadowa* m : pointers(g.landUnits)) {
    if (m->type != UT_MULBERRY || !m->isOnMap() || !g.map->isInside(m->col, m->row)) continue;
    m->turnsWithoutSupply = 0;
    const cCountry* owner = g.country(m->ownerId);
    if (!owner) continue;
    const float s = owner->consts.getReal(kSlot_Mulberry_SupplyGeneratedByMulberry);
    visited.assign(static_cast<size_t>(g.map->getWidth()) * static_cast<size_t>(g.map->getHeight()), 0);
    const int w = g.map->getWidth();
    stack.assign(1, m->col + m->row * w);
    visited[static_cast<size_t>(stack[0])] = 1;
    while (!stack.empty()) {
      int at = stack.back();
      stack.pop_back();
      int c0 = at % w, r0 = at / w;
      float d = static_cast<float>(hexDistance(m->col, m->row, c0, r0));
      // With s at 10.5 a hex 3 away offers 7 and one 10 away offers 0; a hex 11 away is neither
      // supplied nor passed through.
      if (s <= d) continue;
      int offer = static_cast<int>(s - d);
      sHex* h = g.map->getHex(c0, r0);
      if (auto* u = dynamic_cast<cJednostka*>(h->unit);
          u && (u->ownerId == m->ownerId || (u->ownerId > 0 && owner->isAlliedWith(u->ownerId)))) {
        bool land = u->category == UC_LAND;
        // A land unit that has gone without supply takes the offer even if it holds more, and its
        // count starts again from 0.
        if (u->supply < offer || (land && u->turnsWithoutSupply > 0)) {
          u->setSupply(offer);
          if (land) u->turnsWithoutSupply = 0;
        }
      }
      for (int dir = 0; dir < 6; ++dir) {
        int c, r;
        cMap::neighbourPosition(c0, r0, dir, c, r);
        if (!g.map->isInside(c, r) || visited[sHexGrid::indexOf(c, r, w)]) continue;
        const sHex* n = g.map->getHex(c, r);
        if (!n->isLand() || !n->isFriendlyTo(m->ownerId)) continue;
        visited[sHexGrid::indexOf(c, r, w)] = 1;
        stack.push_back(c + r * w);
      }
    }
  }
}

namespace {

// What the ships at each sea node offer the land units of one owner: the friendly ships' values
// less the enemy ships' (the full Maximum for a computer country with ships of its own there),
// at most Maximum. Only the nodes offering more than nothing are listed: no other can supply.
std::vector<std::pair<int, int>> shipOffers(cGra& g, int ownerId, const cCountry& owner, int maxValue) {
  struct sNode {
    int node, value, own;
  };
  std::vector<sNode> nodes;
  for (const auto& f : g.fleets) {
    auto it =
        std::find_if(nodes.begin(), nodes.end(), [&](const sNode& n) { return n.node == f->seaNodeId; });
    if (it == nodes.end()) it = nodes.insert(nodes.end(), sNode{f->seaNodeId, 0, 0});
    for (const cJednostkaMorska* ship : f->ships) {
      int t = ship->type - UT_AIRCRAFT_CARRIER;
      const cCountry* shipOwner = g.country(ship->ownerId);
      if (t < 0 || t >= kShipTypes || !shipOwner) continue;
      // Only the owner's own ships add to the balance; ships of allies neither add nor take away.
      if (ship->ownerId == ownerId) {
        // Friendly and enemy values alternate in the constants, hence the step of 2 per ship type.
        // Each is read from the constants of the ship's own country.
        int add = shipOwner->consts.getInt(kSlot_SupplyFromShipsValue_FriendlyUnitType40 + 2 * t);
        it->value += add;
        it->own += add;
      } else if (owner.isAtWarWith(ship->ownerId)) {
        it->value -= shipOwner->consts.getInt(kSlot_SupplyFromShipsValue_EnemyUnitType40 + 2 * t);
      }
    }
  }
  const bool pbemPlayer = g.playByEmail && owner.pbemPlayerId > 0;
  const bool fullForOwnShips = !owner.isHumanControlled() && !pbemPlayer &&
                               owner.consts.getInt(kSlot_MaximumSupply_AfterNavalInvasionForAICountries) != 0;
  std::vector<std::pair<int, int>> offers;
  for (const sNode& n : nodes) {
    // Own ships worth 30 against enemy ships worth 50 leave -20, which is not listed; a computer
    // country entitled to the full offer gets the Maximum there all the same.
    int v = fullForOwnShips && n.own > 0 ? maxValue : n.value;
    v = std::min(v, maxValue);
    if (v > 0) offers.emplace_back(n.node, v);
  }
  return offers;
}

}  // namespace

// For each land unit short of supply, a breadth-first spread over friendly hexes within range
// finds the nearest coast of each sea zone. The best offer there less the distance becomes the
// unit's supply if it beats what the unit has, or if the unit has gone without.
void cSupplyManager::supplyFromShips() {
  cGra& g = game();
  logLine(L"Ciagne zaopatrzenie ze statkow");
  if (!g.map) return;
  const int w = g.map->getWidth();
  std::vector<int> seen(static_cast<size_t>(w) * static_cast<size_t>(g.map->getHeight()), 0);
  std::vector<int> queue, touched;
  // Worked out once per owner (the land units come mostly owner by owner): the sea nodes'
  // offers, and whether a hex of that controller is friendly.
  int tablesOwner = -1;
  std::vector<std::pair<int, int>> offers;  // sea node, offer
  // The memo reads tablesOwner by reference and keeps its answers, so they must be forgotten
  // whenever the owner changes.
  cCountryMemo friendly(
      [&tablesOwner](int controller) { return sHex::controllerFriendlyTo(controller, tablesOwner); });
  // Per sea node, the nearest coastal hex within range over hexes friendly to the owner.
  std::vector<std::pair<int, int>> nearest;  // sea node, distance
  for (cJednostkaLadowa* u : pointers(g.landUnits)) {
    const cCountry* owner = g.country(u->ownerId);
    if (!owner || !u->isOnMap() || !g.map->isInside(u->col, u->row)) continue;
    const sGameConsts& k = owner->consts;
    const int maxValue = k.getInt(kSlot_SupplyFromShips_Maximum);
    if (!(u->supply < maxValue || u->turnsWithoutSupply > 0)) continue;
    const int range = k.getInt(kSlot_SupplyFromShips_Range);
    if (u->ownerId != tablesOwner) {
      tablesOwner = u->ownerId;
      offers = shipOffers(g, u->ownerId, *owner, maxValue);
      friendly.forget();
    }
    if (offers.empty()) continue;  // no ships anywhere offer this owner anything
    nearest.clear();
    for (int t : touched) seen[static_cast<size_t>(t)] = 0;
    touched.clear();
    queue.assign(1, u->col + u->row * w);
    seen[static_cast<size_t>(queue[0])] = 1;
    touched.push_back(queue[0]);
    for (size_t head = 0; head < queue.size(); ++head) {
      int c0 = queue[head] % w, r0 = queue[head] / w;
      const sHex* h = g.map->getHex(c0, r0);
      int dist = hexDistance(u->col, u->row, c0, r0);
      // The sea zone of a coastal hex is matched below with the node a fleet lies at. The straight
      // distance from the unit counts, and the unit's own hex may be the coast, at distance 0.
      if (h->isCoastal() && h->seaZoneId != 0) {
        auto it =
            std::find_if(nearest.begin(), nearest.end(), [&](auto& n) { return n.first == h->seaZoneId; });
        if (it == nearest.end())
          nearest.emplace_back(h->seaZoneId, dist);
        else if (dist < it->second)
          it->second = dist;
      }
      for (int dir = 0; dir < 6; ++dir) {
        int c, r;
        cMap::neighbourPosition(c0, r0, dir, c, r);
        if (!g.map->isInside(c, r) || seen[sHexGrid::indexOf(c, r, w)]) continue;
        if (hexDistance(u->col, u->row, c, r) > range) continue;
        const sHex* n = g.map->getHex(c, r);
        if (!friendly(n->controllerId)) continue;
        seen[sHexGrid::indexOf(c, r, w)] = 1;
        touched.push_back(c + r * w);
        queue.push_back(c + r * w);
      }
    }
    // An offer of 30 at a coast 4 hexes away gives 26. Starting from 0 means an offer used up by
    // the distance changes nothing.
    int best = 0;
    // The best offer less the way to its coast; the nodes' order does not matter.
    for (auto [node, dist] : nearest)
      for (auto [offerNode, offer] : offers)
        if (offerNode == node) best = std::max(best, offer - dist);
    if (best > 0 && (best > u->supply || u->turnsWithoutSupply > 0)) {
      u->turnsWithoutSupply = 0;
      u->setSupply(best);
      u->setSupplySourceX(-1);
      u->setSupplySourceY(-1);
    }
  }
}

// The successes of all bombers are summed up first and handed out at the end. That way each bomber
// judges a unit by the supply it had before this pass, and several bombers can add to the same
// unit.
void cSupplyManager::supplyFromBombers() {
  cGra& g = game();
  std::vector<std::pair<cJednostka*, int>> extra;
  auto addExtra = [&](cJednostka* u, int amount) {
    for (auto& e : extra)
      if (e.first == u) {
        e.second += amount;
        return;
      }
    extra.emplace_back(u, amount);
  };
  for (cJednostkaLotnicza* bomber : pointers(g.airUnits)) {
    if (bomber->type != UT_TACTICAL_BOMBER || !bomber->isOnMap()) continue;
    const cCountry* owner = g.country(bomber->ownerId);
    if (!owner) continue;
    const sGameConsts& k = owner->consts;
    const int maxValue = k.getInt(kSlot_SupplyFromBombers_MaxValue);
    const int chance = k.getInt(kSlot_SupplyFromBombers_ChanceOfSupplyForBomberStrengthPoint);
    const int per = k.getInt(kSlot_SupplyFromBombers_SupplyPerBomberStrengthPoint);
    const int range = bomber->getAttackRange();
    const int rolls = addHalfAndTruncate(bomber->getStrength());
    auto serve = [&](cJednostka* u) {
      if (u->ownerId != bomber->ownerId || !u->isOnMap()) return;
      if (!(u->supply < maxValue || u->turnsWithoutSupply > 0)) return;
      if (hexDistance(bomber->col, bomber->row, u->col, u->row) > range) return;
      for (int i = 0; i < rolls; ++i)
        if (randomInt(1, 100) <= chance) addExtra(u, per);
    };
    for (cJednostkaLadowa* u : pointers(g.landUnits)) serve(u);
    for (cJednostkaLotnicza* u : pointers(g.airUnits)) serve(u);
  }
  // The cap applies to the sum: a unit at 20 with 15 added and a maximum of 30 ends at 30.
  for (auto [u, amount] : extra) {
    const cCountry* owner = g.country(u->ownerId);
    int maxValue = owner ? owner->consts.getInt(kSlot_SupplyFromBombers_MaxValue) : 0;
    u->setSupply(std::min(maxValue, u->supply + amount));
  }
}

}  // namespace vh
