#include "turn/generated_game.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>

#include "base/format.h"
#include "base/helpers.h"
#include "base/ini_file.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "countries/rule_values.h"
#include "game/gra.h"
#include "game/save_writer.h"
#include "turn/convoys.h"
#include "turn/sea_battle.h"
#include "units/unit.h"
#include "units/unit_creation.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"

namespace vh {

namespace {

// A sample power fields about eight land units. A generated country fields `scale` times that,
// so its army-size levels are `scale` times the samples' and a strength point's upkeep is
// 1/scale of theirs: it pays about what a sample power pays from cities like theirs.
constexpr int kSampleArmy = 8;
constexpr int kLandUnitsPerAirUnit = 20;
// The game's length as its Info.ini gives it.
constexpr int kGeneratedTurns = 100;

std::string numberText(double value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return std::string(buf, ec == std::errc() ? end : buf);
}

constexpr char kUpkeepKey[] = "UpkeepCost/UpkeepPerOneStrengthPoint";
constexpr char kArmyLevelsKey[] = "UpkeepCost/MaximumSupportedSizeOfArmy";

int armyLevelSlot(int level) {
  return kSlot_UpkeepCost_MaximumSupportedSizeOfArmy + kStride_UpkeepCost_MaximumSupportedSizeOfArmy * level;
}

// The army-size levels as consts.ini lists them.
std::string armyLevelsText(const sGameConsts& k) {
  std::string out;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) out += ';';
    out += std::to_string(k.getInt(armyLevelSlot(i)));
  }
  return out;
}

// The army-size levels `scale` times the constants' and a strength point's upkeep 1/scale of
// it. The upkeep goes in as the text the written consts.ini holds, so a load reads the same.
// The computer buys whatever its points pay for, whatever the upkeep, so an army that no longer
// loses units grows to the first level; there the constants' step makes a land unit's upkeep nine
// times what it was, more than most countries collect, and the country sinks deeper in debt every
// impulse. Half the step (five times) is what a country collecting about 70 points an impulse
// keeps, as a warring country does by then, and its army levels off within the level.
void scaleArmyUpkeep(sGameConsts& k, int scale) {
  if (scale <= 1) return;
  for (int i = 0; i < 5; ++i) k.setInt(armyLevelSlot(i), k.getInt(armyLevelSlot(i)) * scale);
  k.setByName(kUpkeepKey, numberText(k.getReal(kSlot_UpkeepCost_UpkeepPerOneStrengthPoint) / scale));
  k.setReal(kSlot_UpkeepCost_UpkeepCostModifierForArmy,
            k.getReal(kSlot_UpkeepCost_UpkeepCostModifierForArmy) / 2);
  k.differs = 0;
}

int armyScaleOf(const sGeneratedGameSize& size) {
  const int countries = std::max(1, size.countries);
  return std::max(1,
                  static_cast<int>(std::lround(static_cast<double>(size.units) / countries / kSampleArmy)));
}

// Where the middle sea lies: rows [top, end) from edge to edge, cut into zones of columns; every
// second border between two zones is a land bridge whose middle hex is the strait between them.
// A bridge is five columns wide: on one a lone unit is attacked from one hex only, never at the
// odds the computer asks, so a one-hex bridge held once stands for the rest of the war.
struct sSeaLayout {
  static constexpr int kBridgeHalfWidth = 2;

  bool sea = false;
  int top = 0, end = 0;
  int zones = 0;
  int width = 0;

  // A sea needs room for a coast on either side and a country on each.
  static sSeaLayout of(int width, int height, int countries) {
    sSeaLayout s;
    s.width = width;
    const int band = std::max(2, height / 12);
    s.top = (height - band) / 2 / 2 * 2;
    s.end = s.top + band;
    s.zones = std::max(1, width / 16);
    s.sea = width >= 6 && s.top >= 3 && height - s.end >= 3 && countries >= 2;
    return s;
  }
  int zoneOfColumn(int col) const { return std::min(zones - 1, col * zones / width); }
  int firstColumnOf(int zone) const { return (zone * width + zones - 1) / zones; }
  // The column where a bridge's railway crosses and its strait lies.
  bool isStrait(int col) const {
    const int z = zoneOfColumn(col);
    return z > 0 && z % 2 == 0 && col == firstColumnOf(z);
  }
  bool isBridge(int col) const {
    for (int d = -kBridgeHalfWidth; d <= kBridgeHalfWidth; ++d)
      if (isStrait(col + d)) return true;
    return false;
  }
  std::vector<int> straits() const {
    std::vector<int> out;
    for (int z = 2; z < zones; z += 2) out.push_back(firstColumnOf(z));
    return out;
  }
  bool inBand(int row) const { return sea && row >= top && row < end; }
  int middleRow() const { return top + (end - top) / 2; }
};

// A country: its stripe of columns on its side of the sea (the north for odd IDs; the whole
// height on a map without a sea), and the cities that its fleets and convoys start from.
struct sCountryPlan {
  int id = 0;
  bool north = true;
  int index = 0;                     // the stripe's place on its side, west to east
  int first = 0, last = 0, mid = 0;  // its columns and the column of its cities
  cCity* capital = nullptr;
  cCity* homePort = nullptr;  // the capital itself when it is a port
  cCity* farPort = nullptr;   // the port of its holding across the sea
  int homeZone = -1;          // the sea zone off its home port
};

class cGeneratedWorld {
 public:
  cGeneratedWorld(cGra& game, const sGeneratedGameSize& size)
      : game_(game),
        size_(size),
        n_(std::max(1, size.countries)),
        sea_(sSeaLayout::of(size.width, size.height, n_)) {}

  void build() {
    makeCountries();
    makeLand();
    makeSeaZones();
    makeRivers();
    makeCities();
    finishCoasts();
    makeAirUnits();
    makeLandUnits();
    makeFleets();
    planConvoys();
    setComputerPlans();
    staggerAlliedEntries();
    staggerCominternEntries();
    makeCitiesDiagram();
    makeUnitNames();
  }

 private:
  cGra& game_;
  const sGeneratedGameSize& size_;
  const int n_;
  const sSeaLayout sea_;
  std::vector<sCountryPlan> plans_;
  std::vector<std::vector<sCountryPlan*>> sides_;  // [0] north (or all), [1] south: west to east

  cMap& map() { return *game_.map; }
  int bloc(int id) const { return allianceBloc(game_.country(id)->alliance); }
  static bool leader(int id) { return id <= 3; }
  bool northAt(int row) const { return !sea_.sea || row < sea_.middleRow(); }
  const std::vector<sCountryPlan*>& sideOf(bool north) { return sides_[north || !sea_.sea ? 0 : 1]; }
  // The stripe of the side that holds the column.
  const sCountryPlan& stripeAt(int col, bool north) {
    const auto& side = sideOf(north);
    return *side[std::min(side.size() - 1, static_cast<size_t>(col) * side.size() / size_.width)];
  }

  // 1..3 lead the blocs, the next ones join them in turn, the last fifth stay neutral. Their
  // figures are those of the samples' powers, minor countries and neutrals.
  void makeCountries() {
    for (int i = 1; i <= n_; ++i) {
      auto c = std::make_unique<cCountry>();
      c->id = i;
      c->name = L"Country" + std::to_wstring(i);
      c->consts = game_.consts;
      if (i <= 3)
        c->alliance = i + 3;
      else if (i <= n_ - n_ / 5)
        c->alliance = (i - 1) % 3 + 1;
      c->orientation = c->alliance == 0 ? 0 : allianceBloc(c->alliance) - 1;
      c->zoneOfInfluence = allianceBloc(c->alliance);
      const bool major = leader(i), neutral = c->alliance == AL_NONE;
      c->power = major ? 1 : 2;
      c->region = 3;
      c->difficultyLevel = 2;
      c->allianceEntry = neutral ? randomInt(15, 36) : 100;
      c->politicalStrength = major ? randomInt(80, 91) : randomInt(50, 71);
      c->productionPoints = major ? randomInt(400, 521) : neutral ? randomInt(70, 91) : randomInt(150, 301);
      c->diplomacyPoints = major ? randomInt(50, 71) : neutral ? randomInt(10, 21) : randomInt(15, 36);
      c->strategicMovePoints = c->strategicMovePointsMax = major ? 40 : neutral ? 5 : 15;
      c->seaTransportPoints = major ? 12 : neutral ? 2 : 8;
      c->amphibiousPoints = major ? 4 : neutral ? 0 : 1;
      c->socialUnrest = static_cast<float>(major ? randomInt(3, 11) : randomInt(5, 21));
      c->warEconomy = static_cast<float>(major ? randomInt(50, 61) : neutral ? 30 : randomInt(30, 51));
      c->dpGrowthPerMonth = major ? 6 : neutral ? 12 : 8;
      c->techLevels = major     ? std::array<int, kTechBranches>{2, 2, 2, 3, 2, 3, 0}
                      : neutral ? std::array<int, kTechBranches>{1, 1, 0, 1, 0, 1, 0}
                                : std::array<int, kTechBranches>{1, 1, 1, 1, 1, 2, 0};
      c->doctrineMonths = major     ? std::array<int, 5>{0, 6, 14, 24, 36}
                          : neutral ? std::array<int, 5>{0, 12, 24, 36, 48}
                                    : std::array<int, 5>{0, 8, 18, 28, 40};
      // The share of strength and movement that snow and mud take, as the samples' Britannia has.
      c->winterBattleModifier = 20.0f;
      c->winterMoveModifier = 30.0f;
      c->mudBattleModifier = 15.0f;
      c->mudMoveModifier = 25.0f;
      game_.countries.push_back(std::move(c));
    }
    game_.country(1)->humanControlled = true;
    game_.relations.reset(n_);
    for (cCountry* a : pointers(game_.countries))
      for (cCountry* b : pointers(game_.countries))
        if (allianceBloc(a->alliance) == 1 && allianceBloc(b->alliance) == 2) {
          game_.relations.setWar(a->id, b->id, true);
          game_.relations.setWar(b->id, a->id, true);
        }
    game_.convoys->resize(n_);
    planStripes();
  }

  // The countries take turns between the two sides, so each side holds every bloc; a side's
  // stripes share its width.
  void planStripes() {
    plans_.resize(static_cast<size_t>(n_));
    sides_.assign(2, {});
    for (int i = 1; i <= n_; ++i) {
      sCountryPlan& p = plans_[static_cast<size_t>(i - 1)];
      p.id = i;
      p.north = !sea_.sea || i % 2 == 1;
      sides_[p.north ? 0 : 1].push_back(&p);
    }
    for (auto& side : sides_) {
      // The Comintern's leader, at peace all game, stands at the west end of its side: between two
      // stripes it would wall the Allies' leader off from every enemy army.
      std::stable_partition(side.begin(), side.end(),
                            [&](const sCountryPlan* p) { return leader(p->id) && bloc(p->id) == 3; });
      const int count = static_cast<int>(side.size());
      for (int k = 0; k < count; ++k) {
        sCountryPlan& p = *side[static_cast<size_t>(k)];
        p.index = k;
        p.first = (k * size_.width + count - 1) / count;
        p.last = std::max(p.first, ((k + 1) * size_.width + count - 1) / count - 1);
        p.mid = std::min(size_.width - 1, (p.first + p.last) / 2);
      }
    }
  }

  // Plains with scattered forests and hills, the middle sea with its land bridges, a railway on
  // every other row and one down each country's cities.
  void makeLand() {
    game_.map = std::make_unique<cMap>(size_.width, size_.height);
    for (int c = 0; c < size_.width; ++c)
      for (int r = 0; r < size_.height; ++r) {
        sHex& h = *map().getHex(c, r);
        const int draw = randomInt(0, 20);
        const bool water = sea_.inBand(r) && !sea_.isBridge(c);
        h.terrain = static_cast<uint8_t>(water       ? HT_WATER
                                         : draw == 0 ? HT_FOREST
                                         : draw == 1 ? HT_HILL
                                                     : HT_PLAIN);
        if (water) continue;
        h.controllerId = h.ownerId = h.originalOwnerId = static_cast<uint8_t>(stripeAt(c, northAt(r)).id);
        h.rail = r % 2 == 0 || sea_.isStrait(c) ? 1 : 0;
      }
    for (const sCountryPlan& p : plans_)
      for (int r = 0; r < size_.height; ++r)
        if (sHex* h = map().getHex(p.mid, r); h->isLand() && h->controllerId == p.id) h->rail = 1;
    // The land bridges' railways meet the rows of railway on either side of the sea.
    if (sea_.sea)
      for (int c = 0; c < size_.width; ++c)
        if (sea_.isStrait(c)) map().getHex(c, sea_.top - 1)->rail = 1;
  }

  // One sea zone per stretch of the middle sea, each linked to the next (through the strait of
  // a land bridge where there is one).
  void makeSeaZones() {
    if (!sea_.sea) return;
    for (int z = 0; z < sea_.zones; ++z) {
      const int first = sea_.firstColumnOf(z), last = sea_.firstColumnOf(z + 1) - 1;
      sWezelGrafuMorz node;
      node.kind = SNK_SEA_ZONE;
      node.name = wformat(L"Sea zone %i", z + 1);
      node.mainColumn = node.ownUnitColumn = (first + last) / 2;
      node.enemyUnitColumn = std::min(last, node.mainColumn + 1);
      node.mainRow = sea_.middleRow() - 1;
      node.ownUnitRow = node.enemyUnitRow = sea_.middleRow();
      const int id = game_.seaGraph.addNode(node).id;
      // Taken until the graph is placed: no port puts its ships there.
      for (const auto& [c, r] :
           {std::pair{node.mainColumn, node.mainRow}, std::pair{node.ownUnitColumn, node.ownUnitRow},
            std::pair{node.enemyUnitColumn, node.enemyUnitRow}})
        map().getHex(c, r)->seaNodeMarker = static_cast<uint16_t>(id);
    }
    for (int c = 0; c < size_.width; ++c)
      for (int r = sea_.top; r < sea_.end; ++r)
        if (sHex* h = map().getHex(c, r); h->isWater())
          h->seaZoneId = static_cast<uint16_t>(sea_.zoneOfColumn(c) + 1);
    for (int z = 1; z < sea_.zones; ++z) {
      const int col = sea_.firstColumnOf(z);
      const bool strait = sea_.isStrait(col);
      link(z, z + 1, strait ? col : -1, strait ? sea_.middleRow() : -1);
    }
  }

  void link(int a, int b, int col = -1, int row = -1) {
    game_.seaGraph.getNode(a)->links.push_back({b, col, row});
    game_.seaGraph.getNode(b)->links.push_back({a, col, row});
  }

  // A river wanders down each border between two stripes of a side, on the east sides.
  void makeRivers() {
    for (int side = 0; side < 2; ++side) {
      const int top = side == 0 ? 0 : sea_.end, bottom = side == 0 && sea_.sea ? sea_.top : size_.height;
      const auto& stripes = sides_[static_cast<size_t>(side)];
      for (size_t k = 1; k < stripes.size(); ++k) {
        int col = stripes[k]->first - 1;
        const int limit = stripes[k]->first + (stripes[k]->last - stripes[k]->first + 1) / 2;
        for (int r = top; r < bottom && col >= 0 && col < size_.width; ++r) {
          if (sHex* h = map().getHex(col, r); h->isLand()) h->rivers |= 1;
          if (randomInt(0, 8) == 0 && col + 1 < limit) ++col;
        }
      }
    }
  }

  // The rows of a side: far from the sea, halfway and on the coast.
  int rowOf(bool north, int level) const {
    if (north) return level == 0 ? sea_.top / 5 : level == 1 ? sea_.top / 2 : sea_.top - 1;
    const int rows = size_.height - sea_.end;
    return level == 0 ? size_.height - 1 - rows / 5 : level == 1 ? sea_.end + rows / 2 : sea_.end;
  }

  // The samples' kinds of city with their points: the capital (every fourth one a port), a city,
  // a resource city and a port on the country's side; across the sea a port with the hexes
  // round it, where its convoys go.
  void makeCities() {
    for (sCountryPlan& p : plans_) {
      const bool major = leader(p.id), neutral = bloc(p.id) == 0;
      const int vp = major ? randomInt(10, 13) : neutral ? randomInt(4, 7) : randomInt(6, 11);
      const int pp = major ? randomInt(10, 13) : neutral ? randomInt(4, 6) : randomInt(6, 11);
      if (!sea_.sea) {
        const int rows[3] = {size_.height / 2 / 2 * 2, size_.height / 6, size_.height * 5 / 6};
        p.capital = addCity(p, p.mid, rows[0], CT_SUPPLY, vp, pp, 5);
        addCity(p, p.mid, rows[1], CT_NORMAL, 2, 4, 1);
        addCity(p, p.mid, rows[2], CT_NORMAL, 2, 4, 1);
        continue;
      }
      addCity(p, p.mid, rowOf(p.north, 0), CT_NORMAL, randomInt(2, 4), randomInt(3, 6), 1);
      addCity(p, p.mid, (rowOf(p.north, 0) + rowOf(p.north, 1)) / 2, CT_RESOURCES, 0, randomInt(4, 7), 0);
      if (p.id % 4 == 0) {
        addCity(p, p.mid, rowOf(p.north, 1), CT_NORMAL, randomInt(2, 4), randomInt(3, 6), 1);
        p.capital = p.homePort = addPort(p, p.north, p.mid, CT_SUPPLY_PORT, vp, pp, 5);
      } else {
        p.capital = addCity(p, p.mid, rowOf(p.north, 1), CT_SUPPLY, vp, pp, 5);
        p.homePort = addPort(p, p.north, p.mid, CT_PORT, randomInt(2, 4), randomInt(2, 5), 2);
      }
      if (p.homePort && p.homePort->isPort())
        p.homeZone =
            game_.seaGraph.adjacentSeaZone(game_.seaGraph.findNodeAtHex(p.homePort->col, p.homePort->row));
      // Across the sea, opposite the west of the stripe, kept from the port of the stripe there.
      const sCountryPlan& host = stripeAt(p.first, !p.north);
      int near = std::min(size_.width - 1, p.first + 1);
      if (std::abs(near - host.mid) <= 2) near = near < host.mid ? std::max(0, host.mid - 3) : host.mid + 3;
      p.farPort = addPort(p, !p.north, std::min(size_.width - 1, near), CT_PORT, 2, randomInt(2, 4), 2);
      if (p.farPort && p.farPort->isPort())
        takeHolding(p.id, *p.farPort);
      else
        p.farPort = nullptr;
    }
  }

  // The port's hex and its land neighbours without a city belong to the country.
  void takeHolding(int id, const cCity& port) {
    auto take = [&](sHex* h) {
      if (h && h->isLand() && (!h->city || h->city == &port))
        h->controllerId = h->ownerId = h->originalOwnerId = static_cast<uint8_t>(id);
    };
    take(map().getHex(port.col, port.row));
    for (int d = 0; d < 6; ++d) take(map().getNeighbour(port.col, port.row, d));
  }

  cCity* addCity(const sCountryPlan& p, int col, int row, int type, int vp, int pp, int supply) {
    sHex& h = *map().getHex(col, row);
    if (h.city || h.isWater()) return nullptr;
    auto city = std::make_unique<cCity>();
    city->col = col;
    city->row = row;
    city->type = type;
    city->name = wformat(L"City%i_%i", p.id, static_cast<int>(game_.cities.size()) + 1);
    city->victoryPoints = vp;
    city->supply = supply;
    city->productionPoints = static_cast<float>(pp);
    h.city = city.get();
    h.rail = 1;
    cCity* made = city.get();
    game_.cities.push_back(std::move(city));
    return made;
  }

  // A port on a coast near the column: on a column whose two hexes toward the sea (a north
  // coast's south and south-east neighbours, a south coast's north and north-east ones) are open
  // water, the port's own marker hexes, looked for as far as a land bridge's width on either
  // side, so that a port meant beside a bridge finds the water past it. Without one nearby it is
  // a plain city (or, for a capital, a supply city).
  cCity* addPort(const sCountryPlan& p, bool north, int near, int type, int vp, int pp, int supply) {
    const int row = rowOf(north, 2);
    const int toward[2] = {north ? DIR_SOUTH : DIR_NORTH, north ? DIR_SOUTH_EAST : DIR_NORTH_EAST};
    const int seaRow = north ? row + 1 : row - 1;
    for (int step = 0; step <= 4 + 4 * sSeaLayout::kBridgeHalfWidth; ++step) {
      const int col = near + (step % 2 == 0 ? step / 2 : -(step + 1) / 2);
      if (!map().isInside(col, row)) continue;
      sHex* markers[2] = {map().getNeighbour(col, row, toward[0]), map().getNeighbour(col, row, toward[1])};
      auto open = [&](const sHex* h) {
        return h && h->isWater() && h->seaNodeMarker == 0 && h->row == seaRow;
      };
      if (!open(markers[0]) || !open(markers[1]) || map().getHex(col, row)->city) continue;
      cCity* city = addCity(p, col, row, type, vp, pp, supply);
      sWezelGrafuMorz node;
      node.kind = SNK_PORT;
      node.sizeMax = node.sizeCurrent = 3 + (leader(p.id) ? 1 : 0) + (type == CT_SUPPLY_PORT ? 1 : 0);
      node.name = city->name;
      node.mainColumn = col;
      node.mainRow = row;
      node.ownUnitColumn = markers[0]->column;
      node.ownUnitRow = markers[0]->row;
      node.enemyUnitColumn = markers[1]->column;
      node.enemyUnitRow = markers[1]->row;
      const int id = game_.seaGraph.addNode(node).id;
      link(id, markers[0]->seaZoneId);
      for (sHex* m : markers) m->seaNodeMarker = static_cast<uint16_t>(id);  // taken until placed
      return city;
    }
    return addCity(p, near, row, type == CT_SUPPLY_PORT ? CT_SUPPLY : CT_NORMAL, vp, pp, supply);
  }

  // The coasts take their sea zones before the ports take their marker hexes, as a built map's
  // do; then the sea graph goes onto the map as a load puts it there.
  void finishCoasts() {
    map().markCoasts();
    game_.seaGraph.placeOnMap();
    map().buildZoneCoastIndex();
    map().fixRailroads();
  }

  // The free land hex of the country nearest to the hex, within its stripe; null when none.
  sHex* freeHexNear(const sCountryPlan& p, int col, int row) {
    for (int d = 0; d < size_.height; ++d)
      for (int r = row - d; r <= row + d; ++r)
        for (int c = p.first; c <= p.last; ++c) {
          if (hexDistance(c, r, col, row) != d || !map().isInside(c, r)) continue;
          sHex* h = map().getHex(c, r);
          if (h->isLand() && !h->unit && h->controllerId == p.id) return h;
        }
    return nullptr;
  }

  // The land of the bloc the country fights.
  std::vector<std::pair<int, int>> enemyLandOf(const sCountryPlan& p) {
    const int enemyBloc = bloc(p.id) == 2 ? 1 : 2;
    std::vector<std::pair<int, int>> enemyLand;
    for (int c = 0; c < size_.width; ++c)
      for (int r = 0; r < size_.height; ++r)
        if (const sHex* h = map().getHex(c, r);
            h->isLand() && h->controllerId != 0 && bloc(h->controllerId) == enemyBloc)
          enemyLand.emplace_back(c, r);
    return enemyLand;
  }

  int distanceFrom(const std::vector<std::pair<int, int>>& land, int col, int row) const {
    int nearest = size_.width + size_.height;
    for (const auto& [c, r] : land) nearest = std::min(nearest, hexDistance(c, r, col, row));
    return nearest;
  }

  // Of the country's cities, the one farthest from the land of the bloc it fights: a minor
  // country's stripe borders its enemy's, and across the sea an enemy's holding may lie a few
  // hexes from its capital, where air units would be overrun before their own first turn, with
  // nowhere far enough to withdraw to.
  const cCity* cityFarthestFromItsEnemies(const sCountryPlan& p,
                                          const std::vector<std::pair<int, int>>& enemyLand) {
    const cCity* best = nullptr;
    int bestDistance = -1;
    for (const cCity* city : pointers(game_.cities)) {
      if (map().getHex(city->col, city->row)->controllerId != p.id) continue;
      const int nearest = distanceFrom(enemyLand, city->col, city->row);
      if (nearest > bestDistance) {
        best = city;
        bestDistance = nearest;
      }
    }
    return best;
  }

  // Of the country's free land hexes at most two from the city, the one farthest from its
  // enemies' land (the nearest to the city of those); null when none.
  sHex* freeHexBeside(const sCountryPlan& p, const cCity& city,
                      const std::vector<std::pair<int, int>>& enemyLand) {
    sHex* best = nullptr;
    int bestDistance = -1;
    for (int d = 0; d <= 2; ++d)
      for (int r = city.row - d; r <= city.row + d; ++r)
        for (int c = city.col - d; c <= city.col + d; ++c) {
          if (!map().isInside(c, r) || hexDistance(c, r, city.col, city.row) != d) continue;
          sHex* h = map().getHex(c, r);
          if (!h->isLand() || h->unit || h->controllerId != p.id) continue;
          if (const int distance = distanceFrom(enemyLand, c, r); distance > bestDistance) {
            best = h;
            bestDistance = distance;
          }
        }
    return best;
  }

  // Fighters, tactical and strategic bombers in turn, one for every twenty land units, at the
  // capital; a warring bloc's minor country's beside its city farthest from its enemies.
  void makeAirUnits() {
    const int each = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(size_.units) / n_ / kLandUnitsPerAirUnit)));
    static constexpr int kTypes[3] = {UT_FIGHTER, UT_TACTICAL_BOMBER, UT_STRATEGIC_BOMBER};
    static constexpr const wchar_t* kNames[3] = {L"Fighter Wing", L"Bomber Wing", L"Strategic Wing"};
    for (const sCountryPlan& p : plans_) {
      if (!p.capital) continue;
      const int b = bloc(p.id);
      const bool warring = b == 1 || b == 2;
      const std::vector<std::pair<int, int>> enemyLand =
          warring ? enemyLandOf(p) : std::vector<std::pair<int, int>>{};
      const cCity* base = !warring       ? nullptr
                          : leader(p.id) ? p.capital
                                         : cityFarthestFromItsEnemies(p, enemyLand);
      for (int k = 0; k < each; ++k) {
        sHex* h = base ? freeHexBeside(p, *base, enemyLand) : nullptr;
        if (!h) h = freeHexNear(p, p.capital->col, p.capital->row);
        if (!h) break;
        sNewUnit u;
        u.ownerId = p.id;
        u.type = kTypes[k % 3];
        u.level = leader(p.id) ? 2 : 1;
        u.strength = leader(p.id) ? randomInt(8, 11) : randomInt(6, 9);
        u.name = wformat(L"%i. %s %i", k + 1, kNames[k % 3], p.id);
        u.spottedLevel = SL_FAR;  // as a unit read from a scenario starts
        addAirUnit(u, h->column, h->row);
      }
    }
  }

  // Land units on free land hexes, scattered by the seeded generator, and listed country by
  // country as a scenario's unit file lists them.
  void makeLandUnits() {
    std::vector<sHex*> places;
    std::vector<bool> taken(map().hexCount(), false);
    for (int tries = 0; static_cast<int>(places.size()) < size_.units && tries < size_.units * 20; ++tries) {
      int c = std::min(size_.width - 1, randomInt(0, size_.width));
      int r = std::min(size_.height - 1, randomInt(0, size_.height));
      sHex& h = *map().getHex(c, r);
      const size_t at = static_cast<size_t>(r) * static_cast<size_t>(size_.width) + static_cast<size_t>(c);
      if (h.unit || h.isWater() || taken[at]) continue;
      taken[at] = true;
      places.push_back(&h);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const sHex* a, const sHex* b) { return a->controllerId < b->controllerId; });
    int placed = 0;
    for (sHex* h : places) {
      auto u = std::make_unique<cJednostkaLadowa>();
      u->setType(placed % 7);
      u->ownerId = h->controllerId;
      u->col = u->lastCol = h->column;
      u->row = u->lastRow = h->row;
      u->name = wformat(L"Unit%i", ++placed);
      u->supply = 10;
      h->unit = u.get();
      game_.landUnits.push_back(std::move(u));
    }
  }

  // Home fleets in the home ports, as the samples' powers, minor countries and neutrals have
  // them; the warring blocs' cruiser squadrons at sea off their home ports, where they meet
  // their enemies' squadrons, and the Axis' submarine raiders there, across their enemies'
  // convoy routes.
  void makeFleets() {
    for (const sCountryPlan& p : plans_) {
      if (!p.homePort || p.homeZone < 1) continue;
      const int homeNode = game_.seaGraph.findNodeAtHex(p.homePort->col, p.homePort->row);
      const std::wstring name = game_.country(p.id)->name;
      const int b = bloc(p.id);
      if (leader(p.id))
        addFleet(p.id, homeNode, name + L" Home Fleet", FF_REGULAR,
                 {{UT_AIRCRAFT_CARRIER, NK_FLEET_CARRIER},
                  {UT_BATTLESHIP, NK_SUPER_BATTLESHIP},
                  {UT_CRUISER, NK_HEAVY_CRUISER},
                  {UT_CRUISER, NK_LIGHT_CRUISER}});
      else if (b != 0)
        addFleet(p.id, homeNode, name + L" Home Fleet", FF_REGULAR,
                 {{UT_BATTLESHIP, NK_SMALL_BATTLESHIP}, {UT_CRUISER, NK_LIGHT_CRUISER}});
      else
        addFleet(p.id, homeNode, name + L" Coastal Squadron", FF_REGULAR, {{UT_CRUISER, NK_LIGHT_CRUISER}});
      if (b == 1 || b == 2)
        addFleet(p.id, p.homeZone, name + L" Cruiser Squadron", FF_REGULAR,
                 {{UT_CRUISER, NK_HEAVY_CRUISER}, {UT_SUBMARINE, NK_COASTAL_SUBMARINE}});
      if (b == 2)
        addFleet(p.id, p.homeZone, name + L" Raiders", FF_RAIDERS, {{UT_SUBMARINE, NK_LONG_RANGE_SUBMARINE}});
    }
  }

  void addFleet(int owner, int node, const std::wstring& name, int formation,
                std::initializer_list<std::pair<int, int>> ships) {
    cFleet* fleet = nullptr;
    int k = 0;
    for (const auto& [type, kind] : ships) {
      cJednostkaMorska* ship = addReserveShip(owner, type, kind, -1, wformat(L"%s %i", name, ++k));
      if (!ship) continue;
      // A new fleet, never the last one of the owner at the node: the squadrons stay apart.
      if (!fleet) {
        auto made = std::make_unique<cFleet>();
        made->id = handOutId(game_.fleetIdCounter);
        made->ownerId = owner;
        made->seaNodeId = node;
        made->formation = formation;
        made->active = formation == FF_REGULAR;  // as the samples' raiders start
        made->setName(name);
        fleet = made.get();
        game_.fleets.push_back(std::move(made));
      }
      ship->assignToSeaNode(node);  // joins the owner's last fleet there: the one just made
      ship->lastTurnInPort = 0;
    }
  }

  // Each country's cut-off coast across the sea is served by a supply convoy from its home port,
  // the convoy its own planning would order.
  void planConvoys() {
    for (const sCountryPlan& p : plans_)
      if (p.homePort && p.farPort && p.homePort->isPort() && p.farPort->isPort())
        game_.convoys->createSupplyConvoy(p.homePort, p.farPort, p.id);
  }

  // The blocs' leaders plan invasions across the sea; every warring country with a fleet
  // patrols the sea off its home port, and fights much as the samples' powers do.
  void setComputerPlans() {
    for (const sCountryPlan& p : plans_) {
      cCountry* c = game_.country(p.id);
      c->aiData.MakesSeaInvasions = leader(p.id);
      const int b = bloc(p.id);
      if ((b == 1 || b == 2) && p.homeZone >= 1) patrolTheHomeZoneFirst(*c, p.homeZone);
      if (b == 1 || b == 2) fightAsTheSamples(*c, b == 1);
    }
  }

  // The fleet step puts its own convoy's nodes at the front of the patrol list unless they are
  // on it already, and sends every ship to the first entry; the route starts and ends in ports,
  // so the fleets sat in port and the enemies' squadrons never met at sea. Listed after the home
  // zone from the start, the route keeps the fleets out there.
  void patrolTheHomeZoneFirst(cCountry& c, int homeZone) {
    auto& zones = c.aiData.SeaZonesToPatrol;
    zones.push_back({homeZone, 0});
    const std::vector<cKonwoj>* convoys = game_.convoys->of(c.id);
    if (!convoys) return;
    for (const cKonwoj& k : *convoys) {
      std::vector<int> route;
      if (!k.departure || !k.arrival ||
          !game_.seaGraph.findPath(k.departure->getSeaNodeId(), k.arrival->getSeaNodeId(), c.id, true, route))
        continue;
      for (int node : route)
        if (std::find(zones.begin(), zones.end(), sAiPair{node, 0}) == zones.end())
          zones.push_back({node, 0});
    }
  }

  // Much as the sample's powers at war: both blocs attack at 3:1 only, where the sample's Germania
  // also attacks at 2:1 behind two air strikes (across the generated game's long fronts such
  // attacks come out at 1:1, where only the attacker loses). The Allies too: a beaten country's
  // last cities are ringed by several Allied countries, each planning with its own units alone,
  // whose shares of the ring make 3:1 or 4:1; at the file's defaults (5:1, or 3:1 behind four
  // bombing points, while the bombers stay by the main fronts) the pockets stood to the end. No
  // lone unit sent deep behind the enemy's front (the Allies the more careful); air units
  // withdrawn just beyond the armour's reach (1.4 times it, five hexes with the sample's
  // constants: twice it is wider than a generated country, which would leave no hex to withdraw
  // to); research of one more level of tanks and aircraft.
  static void fightAsTheSamples(cCountry& c, bool allies) {
    sCountryAiData& ai = c.aiData;
    ai.MultipleSideAttackPreferences = {3, 3, 1};
    ai.OneSideAttackPreferences = {3, 3, 1};
    ai.MaxCoveringUnitDistance = allies ? 1 : 2;
    ai.MaxSafeMoveCost = allies ? 2 : 3;
    ai.SafeDistanceMultiplierForAirUnitWithdraw = 1.4f;
    ai.DesiredTechLevels = c.techLevels;
    ++ai.DesiredTechLevels[TB_TANKS];
    ++ai.DesiredTechLevels[TB_AIRCRAFT];
  }

  // The Allies' minor countries enter the war one after another: on each side of the sea the
  // westmost is at war from the start, the others start neutral, leaning to the Allies, with
  // alliance entries of 30, 15, 0 west to east, and hasten their entry until they join. A warring
  // country has one enemy neighbour at most, so a war begun everywhere at once is decided
  // everywhere within twenty turns and has nothing left to attack; each late entry opens a fresh
  // front. They keep the figures, fleets and plans of the Allies' minors they will be.
  void staggerAlliedEntries() {
    constexpr int kFirstEntry = 30, kEntryStep = 15;
    for (const auto& side : sides_) {
      int late = 0;
      for (const sCountryPlan* p : side)
        if (entersLate(*p))
          enterTheWarLater(*game_.country(p->id), std::max(0, kFirstEntry - kEntryStep * late++), true);
    }
  }

  // Once the first duels are decided a warring country borders only the Comintern's countries,
  // which never fight, and the war dies. So the Comintern's minor countries enter the war one
  // after another, evenly from turn 30 to a fifth of the game's length before its end (every
  // eight turns with 30 countries): the first three join the Allies, the others the Axis (joining
  // the two blocs in turn overran the Allies more often); each opens a fresh front on the enemy
  // beside it. Each of them stands between an Allied and an Axis country, so one still at peace
  // keeps the blocs apart: with entries past the game's end the war died in its last turns.
  void staggerCominternEntries() {
    constexpr int kFirstTurn = 30, kLastTurn = kGeneratedTurns * 4 / 5, kAlliedEntries = 3;
    int count = 0;
    for (const sCountryPlan& p : plans_) count += bloc(p.id) == 3 && !leader(p.id);
    const int step = count > 1 ? (kLastTurn - kFirstTurn) / (count - 1) : 0;
    int late = 0;
    for (const sCountryPlan& p : plans_) {
      if (bloc(p.id) != 3 || leader(p.id)) continue;
      cCountry& c = *game_.country(p.id);
      const bool allies = late < kAlliedEntries;
      enterTheWarLater(c, 0, allies);
      joinAbout(c, kFirstTurn + step * late++);
      if (p.homeZone >= 1) patrolTheHomeZoneFirst(c, p.homeZone);
      fightAsTheSamples(c, allies);
    }
  }

  // The country hastens its entry once a turn while its diplomatic points pay for it, each time
  // gaining the dice's mean (a die of s sides rolls 1 to s - 1): it starts with the points that
  // let its last haste fall on the turn and the entry those hastes leave to gain. Leaning to the
  // Axis costs six times as much, so those countries get twice the points.
  static void joinAbout(cCountry& c, int turn) {
    const bool allies = c.orientation == OR_PRO_ALLIED;
    c.dpGrowthPerMonth = allies ? 1 : 2;  // given every impulse
    const double modifier =
        ruleValue(c.consts, allies ? "Diplomacy/HasteWarEntryModifierForDemoCrasiesAndProallies"
                                   : "Diplomacy/HasteWarEntryModifierForProaxisAndProcommies");
    const int cost = std::max(1, static_cast<int>(c.politicalStrength * modifier));
    const double gain = ruleValue(c.consts, "Diplomacy/HasteWarEntryNumberOfDices") *
                            ruleValue(c.consts, "Diplomacy/HasteWarEntrySidesOfDice") / 2 +
                        ruleValue(c.consts, "Diplomacy/HasteWarEntryAdd");
    const int hastes = std::max(1, (turn * c.dpGrowthPerMonth + cost - 1) / cost);
    c.diplomacyPoints = hastes * cost - turn * c.dpGrowthPerMonth;
    c.allianceEntry = std::clamp(static_cast<int>(std::lround(100 - gain * hastes)), 0, 99);
  }

  // An Allied minor country that is not the westmost Allied country of its side (the Allies'
  // leader is the westmost of its own).
  bool entersLate(const sCountryPlan& p) {
    if (bloc(p.id) != 1 || leader(p.id)) return false;
    for (const sCountryPlan* q : sideOf(p.north))
      if (bloc(q->id) == 1) return q != &p;
    return false;
  }

  void enterTheWarLater(cCountry& c, int allianceEntry, bool allies) {
    c.alliance = AL_NONE;
    c.orientation = allies ? OR_PRO_ALLIED : OR_PRO_AXIS;
    c.zoneOfInfluence = allies ? ZI_ALLIED : ZI_AXIS;
    c.allianceEntry = allianceEntry;
    c.aiData.AllianceEntryPolicy = AEP_HASTEN_OWN_ENTRY;
    for (int other = 1; other <= n_; ++other) {
      game_.relations.setWar(c.id, other, false);
      game_.relations.setWar(other, c.id, false);
    }
  }

  // The cities' diagram as the samples draw it by hand: land links down a stripe and to the
  // neighbouring stripes' cities as far from the sea, where the two countries' own land joins
  // them, land links across each land bridge between the two cities nearest either end, sea
  // links from each port to the two nearest ports across its sea zone (and back). Then the land
  // distances, the world's topography and the cities' regions. A link through a third country's
  // land would give the computer a front it marches to and never reaches while that country is
  // at peace; a bridge left out of the diagram is a front no plan sends an army to.
  void makeCitiesDiagram() {
    std::vector<cCity*> all;
    for (cCity* c : pointers(game_.cities)) all.push_back(c);
    cCitiesDiagram& diagram = game_.citiesDiagram;
    diagram.build(all);
    std::set<std::pair<const cCity*, const cCity*>> sea;
    for (const cCity* a : all) {
      std::vector<const cCity*> across;
      for (const cCity* b : all)
        if (a->isPort() && b->isPort() && northAt(a->row) != northAt(b->row) && sameZone(a, b))
          across.push_back(b);
      std::stable_sort(across.begin(), across.end(), [&](const cCity* x, const cCity* y) {
        return hexDistance(a->col, a->row, x->col, x->row) < hexDistance(a->col, a->row, y->col, y->row);
      });
      for (size_t k = 0; k < std::min<size_t>(2, across.size()); ++k) {
        sea.insert({a, across[k]});
        sea.insert({across[k], a});
      }
    }
    const std::set<std::pair<const cCity*, const cCity*>> bridged = acrossTheBridges(all);
    for (const cCity* a : all)
      for (const cCity* b : all) {
        if (a == b) continue;
        const bool sameSide = northAt(a->row) == northAt(b->row);
        const int stripes =
            std::abs(stripeAt(a->col, northAt(a->row)).index - stripeAt(b->col, northAt(b->row)).index);
        const int orderA = orderFromInland(*a), orderB = orderFromInland(*b);
        const bool land = (sameSide &&
                           ((stripes == 0 && std::abs(orderA - orderB) <= 1) ||
                            (stripes == 1 && orderA == orderB && a->type != CT_RESOURCES)) &&
                           joinedByTheirLand(*a, *b)) ||
                          bridged.count({a, b});
        if (land || sea.count({a, b}))
          diagram.nodes[static_cast<size_t>(a->diagramNode)].links.push_back(
              {b->diagramNode, land ? CL_LAND : CL_SEA});
      }
    for (cCity* c : all) c->computeLandDistances();
    game_.strategicMoves.init();
    game_.temp.computeWorldTopography();
    game_.temp.assignRegions();
  }

  // Whether a walk over the land the two cities' countries hold leads from one to the other.
  bool joinedByTheirLand(const cCity& a, const cCity& b) {
    const int owners[2] = {map().getHex(a.col, a.row)->controllerId,
                           map().getHex(b.col, b.row)->controllerId};
    std::vector<bool> seen(map().hexCount(), false);
    auto at = [&](const sHex& h) {
      return static_cast<size_t>(h.row) * static_cast<size_t>(size_.width) + static_cast<size_t>(h.column);
    };
    std::vector<const sHex*> todo{map().getHex(a.col, a.row)};
    seen[at(*todo.front())] = true;
    while (!todo.empty()) {
      const sHex* h = todo.back();
      todo.pop_back();
      if (h->column == b.col && h->row == b.row) return true;
      for (int d = 0; d < 6; ++d) {
        const sHex* n = map().getNeighbour(h->column, h->row, d);
        if (!n || !n->isLand() || seen[at(*n)] ||
            (n->controllerId != owners[0] && n->controllerId != owners[1]))
          continue;
        seen[at(*n)] = true;
        todo.push_back(n);
      }
    }
    return false;
  }

  // Each land bridge joins the two cities nearest its north end with the two nearest its south
  // end, both ways.
  std::set<std::pair<const cCity*, const cCity*>> acrossTheBridges(const std::vector<cCity*>& all) const {
    std::set<std::pair<const cCity*, const cCity*>> out;
    if (!sea_.sea) return out;
    constexpr size_t kEachEnd = 2;
    for (const int col : sea_.straits()) {
      std::vector<const cCity*> ends[2];
      for (const bool north : {true, false}) {
        const int row = north ? sea_.top - 1 : sea_.end;
        std::vector<const cCity*>& near = ends[north ? 0 : 1];
        for (const cCity* c : all)
          if (northAt(c->row) == north) near.push_back(c);
        std::stable_sort(near.begin(), near.end(), [&](const cCity* x, const cCity* y) {
          return hexDistance(x->col, x->row, col, row) < hexDistance(y->col, y->row, col, row);
        });
        near.resize(std::min(near.size(), kEachEnd));
      }
      for (const cCity* n : ends[0])
        for (const cCity* s : ends[1]) {
          out.insert({n, s});
          out.insert({s, n});
        }
    }
    return out;
  }

  // A city's place down its stripe from inland: the city, the resource city, the capital's row,
  // the coast; without a sea, its order from the north.
  int orderFromInland(const cCity& c) const {
    if (!sea_.sea) return c.row < size_.height / 3 ? 0 : c.row < size_.height * 2 / 3 ? 1 : 2;
    const bool north = northAt(c.row);
    if (c.row == rowOf(north, 0)) return 0;
    if (c.row == rowOf(north, 1)) return 2;
    if (c.row == rowOf(north, 2)) return 3;
    return 1;
  }

  bool sameZone(const cCity* a, const cCity* b) const {
    const int za = game_.seaGraph.adjacentSeaZone(game_.seaGraph.findNodeAtHex(a->col, a->row));
    return za != -1 && za == game_.seaGraph.adjacentSeaZone(game_.seaGraph.findNodeAtHex(b->col, b->row));
  }

  // unit_names.csv: the header row of the countries' columns and one default pattern per template.
  void makeUnitNames() {
    game_.unitNamesData = ";Default;";
    for (int i = 1; i <= n_; ++i) game_.unitNamesData += std::to_string(i) + ";";
    game_.unitNamesData += "\r\n";
    for (int t = 1; t <= 17; ++t)
      game_.unitNamesData +=
          std::to_string(t) + ";Unit type " + std::to_string(t) + ";" + std::string(n_, ';') + "\r\n";
  }
};

}  // namespace

std::unique_ptr<cGra> makeGeneratedGame(const sGeneratedGameSize& size,
                                        const std::filesystem::path& constsFolder, std::wstring* error) {
  auto game = std::make_unique<cGra>();
  setGame(game.get());
  if (sLoadResult r = game->consts.load(constsFolder); !r) {
    if (error)
      *error = r.message.empty() ? L"cannot read consts.ini of " + pathToWide(constsFolder) : r.message;
    setGame(nullptr);
    return nullptr;
  }
  scaleArmyUpkeep(game->consts, armyScaleOf(size));
  seedRandom(size.seed);
  cGeneratedWorld(*game, size).build();
  game->turnsLeft = 100000;
  return game;
}

sLoadResult writeGeneratedScenario(cGra& game, const std::filesystem::path& folder,
                                   const std::filesystem::path& constsFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec)
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: %s cannot be made: %s", pathToWide(folder), widen(ec.message())));
  game.scenarioName = pathToWide(folder.filename());
  if (!isSafeName(game.scenarioName))
    return sLoadResult::cannotWrite(
        wformat(L"ERROR: \"%s\" is not a scenario folder name", excerpt(game.scenarioName)));
  // The constants' file with the army's upkeep as the game has it.
  const fs::path constsFile = constsFolder / "consts.ini";
  const std::optional<std::string> constsText = readWholeFile(constsFile);
  if (!constsText) return sLoadResult::cannotWrite(unreadableFileText(constsFile));
  cIniFile consts;
  consts.loadText(*constsText, pathToWide(constsFile));
  consts.setString(kArmyLevelsKey, armyLevelsText(game.consts));
  consts.setString(kUpkeepKey, numberText(game.consts.getReal(kSlot_UpkeepCost_UpkeepPerOneStrengthPoint)));
  consts.setString("UpkeepCost/UpkeepCostModifierForArmy",
                   numberText(game.consts.getReal(kSlot_UpkeepCost_UpkeepCostModifierForArmy)));
  if (sLoadResult r = writeFileChecked(folder / "consts.ini", consts.buildText()); !r) return r;
  // The sea graph's edges belong to the scenario, not to a save: written here.
  if (sLoadResult r = writeFileChecked(folder / "sea_edges.csv", game.seaGraph.writeEdges()); !r) return r;
  cIniFile info;
  info.setString("Duration/StartDate", "1.9.1939");
  info.setString("Duration/EndDate", "31.12.1945");
  info.setInt("Duration/Turns", kGeneratedTurns);
  info.setWString("General_ENG/Name", L"Generated " + game.scenarioName);
  info.setInt("Map/SizeX", game.map ? game.map->getWidth() : 0);
  info.setInt("Map/SizeY", game.map ? game.map->getHeight() : 0);
  info.setString("Misc/Allies", "true");
  info.setString("Misc/Axis", "true");
  info.setString("Misc/Commitern", "true");  // the key is spelt so in every scenario
  info.setString("Misc/Version", "1.0");
  const fs::path base = folder / "Info.ini";
  if (sLoadResult r = writeFileChecked(base, info.buildText()); !r) return r;
  cSaveGameWriter writer;
  return writer.writeAllFiles(folder, &base);
}

std::wstring impulseSummary(cGra& game) {
  std::wstring out =
      wformat(L"turn %i date %i/%i/%i\n", game.turn, game.date.impulse, game.date.month, game.date.year);
  const sSeaBattleShared& sea = seaBattleShared();
  out += wformat(L"  at sea: battles %i surprise attacks %i\n", sea.battlesFought, sea.surpriseAttacks);
  const int noSupply = game.consts.getInt(kSlot_TurnsWithoustSupplyModifier_NoSupply);
  for (cCountry* c : pointers(game.countries)) {
    if (!c->isActive) continue;
    int supplied = 0, cutOff = 0, outOf = 0;
    auto count = [&](const cJednostka* u) {
      if (u->ownerId != c->id) return;
      if (u->supply > 0)
        ++supplied;
      else if (u->supplySourceCol == -1 && (u->category != UC_LAND || u->turnsWithoutSupply + 1 >= noSupply))
        ++cutOff;
      else
        ++outOf;
    };
    for (const cJednostkaLadowa* u : pointers(game.landUnits)) count(u);
    for (const cJednostkaLotnicza* u : pointers(game.airUnits)) count(u);
    const std::vector<cKonwoj>* convoys = game.convoys ? game.convoys->of(c->id) : nullptr;
    int sailed = 0, lost = 0;
    if (const std::vector<sConvoyResult>* results = game.convoys ? game.convoys->resultsOf(c->id) : nullptr)
      for (const sConvoyResult& r : *results) {
        sailed += r.pointsUsed > 0 ? 1 : 0;
        lost += r.pointsLost;
      }
    int ships = 0, air = 0;
    for (const cJednostkaMorska* s : pointers(game.ships)) ships += s->ownerId == c->id ? 1 : 0;
    for (const cJednostkaLotnicza* u : pointers(game.airUnits)) air += u->ownerId == c->id ? 1 : 0;
    out += wformat(
        L"  %s pp %.1f supplied %i cut-off %i out-of-supply %i convoys %i sailed %i lost %i ships %i air "
        L"%i\n",
        c->getDisplayName(), c->productionPoints, supplied, cutOff, outOf,
        convoys ? static_cast<int>(convoys->size()) : 0, sailed, lost, ships, air);
  }
  return out;
}

}  // namespace vh
