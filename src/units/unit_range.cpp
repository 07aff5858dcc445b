// The movement range of land units and the ranges and targets of air units.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/country_memo.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vh {

// The kinds of cell of a range's search window, one byte each: the cost class (terrain and
// weather, closed, or the border) in the high bits, then 2 in an enemy's zone of control and 1 in
// an odd map column. A window has few kinds and many cells, so the cost of entering a cell is
// looked up by its kind.
constexpr int kCostClassesOfTerrain = (kTerrainCount + 1) * 3;  // by cost terrain and weather
constexpr int kClosedClass = kCostClassesOfTerrain;
constexpr int kBorderClass = kClosedClass + 1;
constexpr int kKindZone = 2;
constexpr int kKindOdd = 1;
constexpr int kEntryKinds = (kBorderClass + 1) * 2;  // by kind without its parity bit

// The cost search of one movement range, kept until the directions of its paths are asked for.
struct sRangeSearch {
  int c0 = 0, r0 = 0, w = 0;  // the window's first column and row (the border's) and its width
  int own = 0;                // the unit's cell
  int ap = 0;
  int widestStep = 1;    // the dearest step the action points allow, at least 1
  bool anyZone = false;  // a cell of the window lies in an enemy's zone of control
  int step[2][6] = {};   // cell offset of each neighbour in the search order, by column parity
  // The cost of entering a cell by its kind (parity dropped), from outside a zone of control and
  // from inside one. The border's is dearer than any action points.
  uint32_t entry[2][kEntryKinds] = {};
  std::vector<uint8_t> kinds;
  // Each cell's cost of a step in from outside a zone of control as a byte, 0 when the action
  // points (or a byte) never allow it; read 16 bytes at a time, so it runs 16 past the window.
  std::vector<uint8_t> stepIn;
  int index(int column, int row) const { return (column - c0) + w * (row - r0); }
};

namespace {

constexpr int kUnreached = 999999;
constexpr int kImpassable = 99999;
constexpr uint32_t kRangeMasks = HL_RANGE_1 | HL_RANGE_2 | HL_RANGE_3;  // 28
constexpr uint32_t kAllButSelection = 0xFFFFFFFEu;

// The back direction of each neighbour in the search's visiting order.
struct sSearchStep {
  int direction;  // from the current hex to the neighbour
  int back;       // from the neighbour back to the current hex
};
// North, south, north-east, south-east, south-west, north-west.
constexpr sSearchStep kSearchOrder[6] = {{DIR_NORTH, DIR_SOUTH},           {DIR_SOUTH, DIR_NORTH},
                                         {DIR_NORTH_EAST, DIR_SOUTH_WEST}, {DIR_SOUTH_EAST, DIR_NORTH_WEST},
                                         {DIR_SOUTH_WEST, DIR_NORTH_EAST}, {DIR_NORTH_WEST, DIR_SOUTH_EAST}};

// The hex may be entered by a unit of the owner: no country, the owner, an enemy or an ally.
bool controllerLetsIn(const sHex& h, int owner) {
  int c = h.controllerId;
  return c == 0 || c == owner || countriesAtWar(owner, c) || countryAlliedWith(owner, c);
}

// A country at peace with the owner and outside its bloc closes its territory.
bool closesTerritoryTo(int controller, int owner) {
  const int c = controller;
  return c != 0 && c != owner && !countriesAtWar(c, owner) && !countryAlliedWith(c, owner);
}

const sGameConsts* constsOf(const cUnit& u) {
  if (const cCountry* c = u.getCountry()) return &c->consts;
  cModel* game = gModel();
  return game ? &game->consts : nullptr;
}

int terrainCostSlot(int terrain) {
  switch (terrain) {
    case HT_PLAIN:
      return kSlot_MovementCostForLandUnitsOnPlain_UnitType0;
    case HT_FOREST:
      return kSlot_MovementCostForLandUnitsOnForest_UnitType0;
    case HT_ROUGH:
      return kSlot_MovementCostForLandUnitsOnRough_UnitType0;
    case HT_SWAMP:
      return kSlot_MovementCostForLandUnitsOnSwamp_UnitType0;
    case HT_HILL:
      return kSlot_MovementCostForLandUnitsOnHills_UnitType0;
    case HT_MOUNTAIN:
      return kSlot_MovementCostForLandUnitsOnMountains_UnitType0;
    case HT_DESERT:
      return kSlot_MovementCostForLandUnitsOnDesert_UnitType0;
    default:
      return kSlot_MovementCostForLandUnitsOnOther_UnitType0;
  }
}

struct sStepCosts {
  std::array<int, kTerrainCount + 1> terrain{};  // by terrain byte; the last is "other"
  int zocPenalty = 0;
  float snowFactor = 1.0f;
  float mudFactor = 1.0f;
  bool operator==(const sStepCosts&) const = default;
};

sStepCosts stepCostsOf(const cJednostka& u, const sGameConsts& k) {
  sStepCosts s;
  for (int t = 0; t <= kTerrainCount; ++t) s.terrain[t] = k.getInt(terrainCostSlot(t));
  s.zocPenalty = k.getInt(kSlot_EnemyZoneOfControlPenalty_UnitType0);
  const cCountry* owner = u.getCountry();
  float winter = owner ? owner->winterMoveModifier : 0.0f;
  float mud = owner ? owner->mudMoveModifier : 0.0f;
  s.snowFactor = 1.0f + (winter / 100.0f) * k.getReal(kSlot_Weather_WinterMoveCostModifier) / 100.0f;
  s.mudFactor = 1.0f + (mud / 100.0f) * k.getReal(kSlot_Weather_MudMoveCostModifier) / 100.0f;
  return s;
}

// The action points of one step onto terrain t in weather w, from a zone of control into another
// one when intoZone. Every step costs at least 1: a rule set that makes a step free would let the
// search run without end, so such a step is clamped.
int64_t stepCost(const sStepCosts& costs, int t, int w, bool intoZone) {
  double step = costs.terrain[t];
  if (intoZone) step += costs.zocPenalty;
  if (w == 1)
    step = static_cast<double>(static_cast<int64_t>(static_cast<float>(step) * costs.snowFactor));
  else if (w == 2)
    step = static_cast<double>(static_cast<int64_t>(static_cast<float>(step) * costs.mudFactor));
  step = std::clamp(step, 1.0, 1e9);
  return static_cast<int64_t>(step);
}

// Every step cost of one search by terrain, weather and zone, worked out once: a window has
// few kinds of hexes and many cells.
struct sStepCostTable {
  int cost[kTerrainCount + 1][3][2]{};
  explicit sStepCostTable(const sStepCosts& costs) {
    for (int t = 0; t <= kTerrainCount; ++t)
      for (int w = 0; w < 3; ++w)
        for (int z = 0; z < 2; ++z) cost[t][w][z] = static_cast<int>(stepCost(costs, t, w, z == 1));
  }
};

// The neighbour ring of the one-hex and special moves: free, dry, enterable.
bool oneHexTarget(const sHex& h, int owner) {
  return h.unit == nullptr && !h.isWater() && controllerLetsIn(h, owner);
}

// Calls f(hex) for every hex of the map within distance of (col, row).
template <class F>
void forHexesWithin(cMap& map, int col, int row, int distance, F f) {
  if (distance < 0) return;
  int c0 = std::max(0, col - distance), c1 = std::min(map.getWidth() - 1, col + distance);
  int r0 = std::max(0, row - distance - 1), r1 = std::min(map.getHeight() - 1, row + distance + 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (hexDistance(col, row, c, r) <= distance) f(*map.getHex(c, r));
}

int techMultiplierSlot(const cCountry& owner) {
  int level = std::clamp(owner.getTechLevel(TB_AIRCRAFT), 1, 5);
  return kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
         kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1);
}

int viewerId(const cModel& game, int fallback) {
  int id = countryIdOf(game.temp.currentCountry);
  return id != 0 ? id : fallback;
}

// The first cost class of each terrain byte, worked out once: costClassOf runs on every cell.
// Water and unknown terrain pay the "other" cost.
constexpr std::array<uint8_t, 256> kClassOfTerrain = [] {
  std::array<uint8_t, 256> cls{};
  for (int t = 0; t < 256; ++t) {
    const int cost = t < kTerrainCount && t != HT_WATER ? t : kTerrainCount;
    cls[static_cast<size_t>(t)] = static_cast<uint8_t>(cost * 3);
  }
  return cls;
}();

// The cost class of a hex: its cost terrain and its weather (1 snow, 2 mud, 0 any other).
int costClassOf(const sHex& h) {
  const uint32_t weather = static_cast<uint32_t>(h.weather);
  static_assert(WEATHER_SNOW == 1 && WEATHER_MUD == 2, "the weather is its own cost index");
  return kClassOfTerrain[h.terrain] + static_cast<int>(weather <= 2 ? weather : 0);
}

// The cost of entering a cell of each kind, from outside a zone of control and from inside one:
// only a step from a zone into a zone pays the penalty. A closed cell costs kImpassable; the
// border costs more than any action points, so it is never entered.
void fillEntryCosts(sRangeSearch& s, const sStepCosts& costs) {
  // A country's units come one after another with the same costs: the last table is kept.
  struct sLastTable {
    sStepCosts costs;
    int ap = 0;
    uint32_t entry[2][kEntryKinds]{};
    int widestStep = 0;
  };
  thread_local sLastTable last;
  if (last.widestStep > 0 && last.ap == s.ap && last.costs == costs) {
    std::memcpy(s.entry, last.entry, sizeof s.entry);
    s.widestStep = last.widestStep;
    return;
  }
  const sStepCostTable table(costs);
  constexpr uint32_t kBorderEntry = 0x80000000u;  // over any int action points
  int widestStep = 1;
  for (int cls = 0; cls <= kBorderClass; ++cls)
    for (int zone = 0; zone < 2; ++zone) {
      uint32_t fromOutside = kBorderEntry, fromInside = kBorderEntry;
      if (cls == kClosedClass) {
        fromOutside = fromInside = kImpassable;
      } else if (cls < kCostClassesOfTerrain) {
        const int* cost = table.cost[cls / 3][cls % 3];
        fromOutside = static_cast<uint32_t>(cost[0]);
        fromInside = static_cast<uint32_t>(cost[zone]);
      }
      s.entry[0][cls * 2 + zone] = fromOutside;
      s.entry[1][cls * 2 + zone] = fromInside;
      for (uint32_t e : {fromOutside, fromInside})
        if (e <= static_cast<uint32_t>(s.ap)) widestStep = std::max(widestStep, static_cast<int>(e));
    }
  s.widestStep = widestStep;
  last.costs = costs;
  last.ap = s.ap;
  std::memcpy(last.entry, s.entry, sizeof s.entry);
  last.widestStep = widestStep;
}

// The cheapest cost of every cell within the action points, by cost buckets (Dial's search:
// every step costs at least 1 and at most widestStep, so a ring of widestStep + 1 buckets holds
// every cost still open). Each bucket is a list threaded through one array. best comes with
// ap + 1 in every cell but the unit's own.
void searchByCostBuckets(const sRangeSearch& s, uint32_t* const best) {
  struct sQueued {
    int cell;
    int next;
  };
  thread_local std::vector<sQueued> queuedOfThread;
  thread_local std::vector<int> headsOfThread;
  const size_t cellCount = s.kinds.size();
  // A cell is pushed only when its cost gets strictly cheaper and expanded only at its cheapest
  // cost, so each cell is expanded once and pushes at most its six neighbours: the queue never
  // outgrows six entries a cell, and is sized once instead of tested at every push.
  const size_t most = cellCount * 6 + 1;
  if (queuedOfThread.size() < most) queuedOfThread.resize(most);
  sQueued* const queued = queuedOfThread.data();
  const uint32_t ap = static_cast<uint32_t>(s.ap);
  const uint32_t ring = static_cast<uint32_t>(s.widestStep) + 1;
  headsOfThread.assign(ring, -1);
  int* const heads = headsOfThread.data();
  // ap + 1 everywhere makes "cheaper than the cell's best" also mean "within the action points".
  const uint8_t* const kinds = s.kinds.data();
  int pushed = 0;
  queued[pushed++] = {s.own, -1};
  heads[0] = 0;
  size_t open = 1;
  for (uint32_t cost = 0, slot = 0; cost <= ap && open > 0; ++cost, slot = slot + 1 == ring ? 0 : slot + 1) {
    int head = heads[slot];
    heads[slot] = -1;
    while (head >= 0) {
      const sQueued q = queued[head];
      head = q.next;
      --open;
      if (best[q.cell] != cost) continue;
      const unsigned from = kinds[q.cell];
      const int* step = s.step[from & kKindOdd];
      const uint32_t* entry = s.entry[(from & kKindZone) != 0 ? 1 : 0];
      for (int k = 0; k < 6; ++k) {
        const int j = q.cell + step[k];
        const uint32_t e = entry[kinds[j] >> 1];
        const uint32_t total = cost + e;  // no wrap: cost < 2^31 and e <= 2^31
        if (total < best[j]) {
          best[j] = total;
          // e is at most widestStep here, so the bucket is at most one turn of the ring on.
          uint32_t at = slot + e;
          if (at >= ring) at -= ring;
          queued[pushed] = {j, heads[at]};
          heads[at] = pushed++;
          ++open;
        }
      }
    }
  }
}

// Byte i of entry b is bit i of b: eight cells' bits spread to a byte each.
constexpr std::array<uint64_t, 256> kBytesOfBits = [] {
  std::array<uint64_t, 256> spread{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if ((b >> i) & 1) spread[static_cast<size_t>(b)] |= uint64_t{1} << (8 * i);
  return spread;
}();

// Action points up to this are searched level by level over rows of bits: the window is then at
// most 63 columns wide, one 64-bit mask a row.
constexpr int kMostPointsOfRowMasks = 30;

// The cells of one row of bytes equal to each value of the set (bit v for value v, 1 to 31), as
// masks of the row's first width bytes (at most 63; the bytes may be read up to 16 past them).
// Bytes of values outside the set must not occur.
void rowMasksOfValues(const uint8_t* bytes, int width, uint32_t values, uint64_t* maskOfOne, size_t stride) {
#if defined(__SSE2__)
  // Sixteen cells a compare (every x86-64 has it); one at a time elsewhere.
  const uint64_t inRow = (uint64_t{1} << width) - 1;
  for (uint32_t rest = values; rest != 0; rest &= rest - 1) {
    const int value = std::countr_zero(rest);
    const __m128i key = _mm_set1_epi8(static_cast<char>(value));
    uint64_t mask = 0;
    for (int i = 0; i < width; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, key))))
              << i;
    }
    maskOfOne[static_cast<size_t>(value - 1) * stride] = mask & inRow;
  }
#else
  for (uint32_t rest = values; rest != 0; rest &= rest - 1)
    maskOfOne[static_cast<size_t>(std::countr_zero(rest) - 1) * stride] = 0;
  for (int i = 0; i < width; ++i)
    if (bytes[i] != 0) maskOfOne[static_cast<size_t>(bytes[i] - 1) * stride] |= uint64_t{1} << i;
#endif
}

// The rows of bits of one level search (bit i of a row is the window's column i), carved from one
// buffer of the thread.
struct sLevelRows {
  int width = 0, height = 0;
  size_t h = 0;                     // height, to index with
  int widest = 1;                   // the dearest step within the action points
  int ring = 2;                     // the levels kept: a step reaches back at most widest levels
  int planes = 0;                   // the bits of a cost
  size_t levelRows = 0;             // a kept level's rows, with a row of padding each side
  uint32_t stepValues[2] = {0, 0};  // the step costs that occur, from outside a zone and from inside
  uint64_t* enterFrom[2] = {};      // by step cost e (rows e * h on): the cells a step of e enters
  uint64_t* zone = nullptr;         // the cells in an enemy's zone of control
  uint64_t* reached = nullptr;      // the cells reached so far
  uint64_t* acc = nullptr;          // the cells a level's steps lead into
  uint64_t* plane = nullptr;        // bit p of each reached cell's cost (rows p * h on)
  uint64_t* levels = nullptr;       // the last ring levels
  uint64_t* near[2] = {};           // their neighbours, stepped to from outside a zone and from inside
  uint64_t* split[2] = {};          // a level's cells outside a zone and inside one, padded
  uint64_t* level(int v) const { return levels + static_cast<size_t>(v % ring) * levelRows + 1; }
  uint64_t* nearOf(int z, int v) const { return near[z] + static_cast<size_t>(v % ring) * h; }
};

sLevelRows carveLevelRows(const sRangeSearch& s) {
  thread_local std::vector<uint64_t> masksOfThread;
  sLevelRows m;
  m.width = s.w - 2;
  m.height = static_cast<int>(s.kinds.size()) / s.w - 2;
  m.h = static_cast<size_t>(m.height);
  m.widest = s.widestStep;
  m.ring = m.widest + 1;
  m.planes = std::bit_width(static_cast<unsigned>(s.ap));
  m.levelRows = m.h + 2;
  const size_t h = m.h, ring = static_cast<size_t>(m.ring), widest = static_cast<size_t>(m.widest);
  const size_t total = 2 * (widest + 1) * h + 3 * h + static_cast<size_t>(m.planes) * h + ring * m.levelRows +
                       2 * ring * h + 2 * m.levelRows;
  if (masksOfThread.size() < total) masksOfThread.resize(total);
  uint64_t* at = masksOfThread.data();
  auto carve = [&](size_t count) {
    uint64_t* part = at;
    at += count;
    return part;
  };
  m.enterFrom[0] = carve((widest + 1) * h);
  m.enterFrom[1] = carve((widest + 1) * h);
  m.zone = carve(h);
  m.reached = carve(h);
  m.acc = carve(h);
  m.plane = carve(static_cast<size_t>(m.planes) * h);
  m.levels = carve(ring * m.levelRows);
  m.near[0] = carve(ring * h);
  m.near[1] = carve(ring * h);
  m.split[0] = carve(m.levelRows) + 1;
  m.split[1] = carve(m.levelRows) + 1;
  // The rest is written before it is read.
  std::fill(m.zone, m.zone + h, 0);
  std::fill(m.reached, m.reached + h, 0);
  std::fill(m.plane, m.plane + static_cast<size_t>(m.planes) * h, 0);
  std::fill(m.split[0] - 1, m.split[0] - 1 + 2 * m.levelRows, 0);
  return m;
}

// The masks of the cells by the cost of a step into them, from outside a zone and from inside
// one, and of the zone cells; only the step costs that occur are masked.
void maskStepCosts(const sRangeSearch& s, sLevelRows& m) {
  const uint32_t ap = static_cast<uint32_t>(s.ap);
  for (int z = 0; z < 2; ++z)
    for (int k = 0; k < kEntryKinds; ++k)
      if (s.entry[z][k] <= ap) m.stepValues[z] |= uint32_t{1} << s.entry[z][k];
  for (int r = 0; r < m.height; ++r)
    rowMasksOfValues(s.stepIn.data() + (r + 1) * s.w + 1, m.width, m.stepValues[0], m.enterFrom[0] + m.h + r,
                     m.h);
  if (!s.anyZone) return;
  thread_local std::vector<uint8_t> bytesOfThread;
  const size_t cells = s.kinds.size();
  bytesOfThread.resize(cells + 16);
  uint8_t* const bytes = bytesOfThread.data();
  const uint8_t* const kinds = s.kinds.data();
  // A step in from inside a zone as a byte, as stepIn has it from outside one.
  uint8_t fromZone[kEntryKinds];
  for (int k = 0; k < kEntryKinds; ++k)
    fromZone[k] = s.entry[1][k] <= ap ? static_cast<uint8_t>(s.entry[1][k]) : 0;
  for (size_t i = 0; i < cells; ++i) bytes[i] = fromZone[kinds[i] >> 1];
  for (int r = 0; r < m.height; ++r)
    rowMasksOfValues(bytes + (r + 1) * s.w + 1, m.width, m.stepValues[1], m.enterFrom[1] + m.h + r, m.h);
  for (size_t i = 0; i < cells; ++i) bytes[i] = (kinds[i] & kKindZone) != 0 ? 1 : 0;
  for (int r = 0; r < m.height; ++r) rowMasksOfValues(bytes + (r + 1) * s.w + 1, m.width, 2, m.zone + r, m.h);
}

// The cost levels one after another: the cells first reached at cost v are those next to a cell
// reached at v - e whose step into them costs e; a step from a cell in a zone of control is
// looked up apart, since it may cost more. The reached cells and the bits of their costs are
// left in m.
void searchLevels(const sRangeSearch& s, const sLevelRows& m) {
  const int ap = s.ap, widest = m.widest;
  const size_t h = m.h;
  // Bit i is the map column s.c0 + 1 + i: the even columns' bits.
  const uint64_t even = (s.c0 + 1) % 2 == 0 ? 0x5555555555555555ull : 0xAAAAAAAAAAAAAAAAull;
  const uint64_t odd = ~even;
  auto shifted = [](uint64_t x) { return (x << 1) | (x >> 1); };
  // The neighbours of a padded level: above and below, beside, and a row down from an even
  // column or up from an odd one.
  auto neighbours = [&](const uint64_t* at, uint64_t* out, int first, int last) {
    for (int r = first; r <= last; ++r)
      out[r] = at[r - 1] | at[r + 1] | shifted(at[r]) | shifted(at[r - 1] & even) | shifted(at[r + 1] & odd);
  };
  const int ownRow = s.own / s.w - 1;
  const uint64_t ownBit = uint64_t{1} << (s.own % s.w - 1);
  // Every step costs at least 1 and moves at most one row, so the cells of level v lie within v
  // rows of the unit's, and their neighbours within v + 1: only those rows are worked.
  auto firstRow = [&](int v) { return std::max(0, ownRow - v); };
  auto lastRow = [&](int v) { return std::min(m.height - 1, ownRow + v); };
  std::array<uint8_t, kMostPointsOfRowMasks + 1> found{}, foundInZone{};
  std::fill(m.level(0) - 1, m.level(0) + h + 1, 0);
  m.level(0)[ownRow] = ownBit;
  m.reached[ownRow] = ownBit;
  found[0] = 1;
  foundInZone[0] = (m.zone[ownRow] & ownBit) != 0;
  int lastFound = 0;
  for (int v = 0; v <= ap; ++v) {
    uint64_t* level = m.level(v);
    if (v > 0) {
      if (v - lastFound > widest) break;  // no step reaches this far past the last cells found
      const int first = firstRow(v), last = lastRow(v);
      std::fill(level - 1, level + h + 1, 0);
      std::fill(m.acc + first, m.acc + last + 1, 0);
      for (int e = 1; e <= std::min(widest, v); ++e) {
        const int u = v - e;
        if (!found[u]) continue;
        for (int z = 0; z < 1 + foundInZone[u]; ++z) {
          if (((m.stepValues[z] >> e) & 1) == 0) continue;
          const uint64_t* from = m.nearOf(z, u);
          const uint64_t* into = m.enterFrom[z] + static_cast<size_t>(e) * h;
          for (int r = firstRow(u + 1); r <= lastRow(u + 1); ++r) m.acc[r] |= from[r] & into[r];
        }
      }
      uint64_t any = 0, anyInZone = 0;
      for (int r = first; r <= last; ++r) {
        const uint64_t fresh = m.acc[r] & ~m.reached[r];
        level[r] = fresh;
        m.reached[r] |= fresh;
        any |= fresh;
        anyInZone |= fresh & m.zone[r];
      }
      if (!any) continue;
      found[v] = 1;
      foundInZone[v] = anyInZone != 0;
      lastFound = v;
      for (int p = 0; p < m.planes; ++p)
        if ((v >> p) & 1)
          for (int r = first; r <= last; ++r) m.plane[static_cast<size_t>(p) * h + r] |= level[r];
    }
    if (!foundInZone[v]) {
      neighbours(level, m.nearOf(0, v), firstRow(v + 1), lastRow(v + 1));
      continue;
    }
    for (size_t r = 0; r < h; ++r) {
      m.split[0][r] = level[r] & ~m.zone[r];
      m.split[1][r] = level[r] & m.zone[r];
    }
    for (int z = 0; z < 2; ++z) neighbours(m.split[z], m.nearOf(z, v), firstRow(v + 1), lastRow(v + 1));
  }
}

// The reached cells' costs into best and their records onto the range, row by row: each row's
// costs as bytes, eight cells at a time from the bits of their costs. The records are counted
// first, so the range is sized once to what it holds.
void readBackCosts(const sRangeSearch& s, const sLevelRows& m, uint32_t* best, const cUnit* unit,
                   std::vector<sReachableHex>& range) {
  const int ownRow = s.own / s.w - 1;
  const uint64_t ownBit = uint64_t{1} << (s.own % s.w - 1);
  const int chunks = (m.width + 7) / 8;
  // The unit's own cell is not listed.
  size_t count = 0;
  for (int r = 0; r < m.height; ++r)
    count += static_cast<size_t>(std::popcount(m.reached[r] & ~(r == ownRow ? ownBit : 0)));
  range.reserve(range.size() + count);
  for (int r = 0; r < m.height; ++r) {
    uint64_t rest = m.reached[r] & ~(r == ownRow ? ownBit : 0);
    if (!rest) continue;
    uint8_t costs[64];
    for (int chunk = 0; chunk < chunks; ++chunk) {
      uint64_t eight = 0;
      for (int p = 0; p < m.planes; ++p)
        eight |= kBytesOfBits[(m.plane[static_cast<size_t>(p) * m.h + r] >> (8 * chunk)) & 0xFF] << p;
      std::memcpy(costs + 8 * chunk, &eight, 8);
    }
    while (rest) {
      const int i = std::countr_zero(rest);
      rest &= rest - 1;
      best[(r + 1) * s.w + i + 1] = costs[i];
      range.push_back({s.c0 + 1 + i, s.r0 + 1 + r, kDirectionNotBuilt, costs[i], unit});
    }
  }
}

// The cheapest costs of a window of at most kMostPointsOfRowMasks action points, one cost level
// at a time over rows of bits.
void searchByLevels(const sRangeSearch& s, uint32_t* best, const cUnit* unit,
                    std::vector<sReachableHex>& range) {
  sLevelRows m = carveLevelRows(s);
  maskStepCosts(s, m);
  searchLevels(s, m);
  readBackCosts(s, m, best, unit, range);
}

// The cheapest cost of every cell within the action points (ap + 1 for a cell not reached and
// the border, 0 for the unit's own), and the cells reached appended to range in the listing's
// order.
void searchCheapestCosts(const sRangeSearch& s, std::vector<uint32_t>& bestOut, const cUnit* unit,
                         std::vector<sReachableHex>& range) {
  bestOut.assign(s.kinds.size(), static_cast<uint32_t>(s.ap) + 1);
  bestOut[static_cast<size_t>(s.own)] = 0;
  if (s.ap <= kMostPointsOfRowMasks) {
    searchByLevels(s, bestOut.data(), unit, range);
    return;
  }
  searchByCostBuckets(s, bestOut.data());
  const int rows = static_cast<int>(s.kinds.size()) / s.w;
  const uint32_t ap = static_cast<uint32_t>(s.ap);
  auto listed = [&](size_t cell) { return bestOut[cell] > 0 && bestOut[cell] <= ap; };
  size_t count = 0;
  for (size_t cell = 0; cell < s.kinds.size(); ++cell) count += listed(cell) ? 1 : 0;
  range.reserve(range.size() + count);
  for (int r = 1; r < rows - 1; ++r)
    for (int c = 1; c < s.w - 1; ++c) {
      const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(s.w) + static_cast<size_t>(c);
      if (listed(cell))
        range.push_back({s.c0 + c, s.r0 + r, kDirectionNotBuilt, static_cast<int>(bestOut[cell]), unit});
    }
}

// A unit that never has action points may step once onto a free neighbour each turn.
int listOneHexStep(cJednostkaLadowa& u, cMap& map, bool silent) {
  if (u.startingActionPoints != 0 || u.specialMoveUsed || u.type == UT_MULBERRY || u.freezeTime > 0) return 0;
  if (!silent) map.clearHighlights(kRangeMasks, true);
  for (int d = 0; d < 6; ++d) {
    sHex* n = map.getNeighbour(u.col, u.row, d);
    if (!n || !oneHexTarget(*n, u.ownerId)) continue;
    u.reachableHexes.push_back({n->column, n->row, d, 0, &u});
    if (!silent) n->setHighlight(HL_RANGE_3, 0);
  }
  return static_cast<int>(u.reachableHexes.size());
}

// The map's columns and rows the search looks at, round the unit's hex.
struct sRangeWindow {
  int c0, c1, r0, r1;
  int col, row;
  int reach;  // the steps from the unit's hex that can bear on the range
};

// The unit's hex and ap + 1 hexes round it, cut to the map (a unit with absurd action points
// costs no more than the map).
sRangeWindow rangeWindow(const cMap& map, int col, int row, int ap) {
  const int reach = ap + 1;
  return {std::max(0, col - reach),
          std::min(map.getWidth() - 1, col + reach),
          std::max(0, row - reach),
          std::min(map.getHeight() - 1, row + reach),
          col,
          row,
          reach};
}

// A step to the next column keeps the row or moves half a hex: down from an even column, up
// from an odd one.
static_assert(cMap::kNeighbourOffset[0][DIR_NORTH_EAST][1] == 0 &&
                  cMap::kNeighbourOffset[0][DIR_SOUTH_EAST][1] == 1 &&
                  cMap::kNeighbourOffset[0][DIR_NORTH_WEST][1] == 0 &&
                  cMap::kNeighbourOffset[0][DIR_SOUTH_WEST][1] == 1 &&
                  cMap::kNeighbourOffset[1][DIR_NORTH_EAST][1] == -1 &&
                  cMap::kNeighbourOffset[1][DIR_SOUTH_EAST][1] == 0 &&
                  cMap::kNeighbourOffset[1][DIR_NORTH_WEST][1] == -1 &&
                  cMap::kNeighbourOffset[1][DIR_SOUTH_WEST][1] == 0,
              "the rows a step to the next column reaches");

// The columns of each row of the window within the window's reach in steps of the unit's hex.
// A cell is reached only within the action points (every step costs at least 1), and what a step
// into it costs reads only its neighbours; so a cell further than ap + 1 steps bears on nothing
// and is left as the border, unread. Going d columns across, half the steps start from even
// columns and can go down a row, the rest from odd ones and can go up; the rest of the reach is
// straight up or down. The farther across, the fewer rows, so each row has one span round the unit.
class cRowSpans {
 public:
  explicit cRowSpans(const sRangeWindow& win)
      : win_(win), most_(std::max(win.col - win.c0, win.c1 - win.col)), across_(most_) {}
  // The row's first and last column within reach; rows come in order.
  std::pair<int, int> columnsOf(int row) {
    while (across_ > 0 && !within(across_, row)) --across_;
    while (across_ < most_ && within(across_ + 1, row)) ++across_;
    return {std::max(win_.c0, win_.col - across_), std::min(win_.c1, win_.col + across_)};
  }

 private:
  bool within(int across, int row) const {
    const int fromEven = (win_.col & 1) == 0 ? (across + 1) / 2 : across / 2;
    const int straight = win_.reach - across;
    return win_.row - (across - fromEven) - straight <= row && row <= win_.row + fromEven + straight;
  }
  sRangeWindow win_;
  int most_;
  int across_;
};

// The window's cells with a border of one cell all round that is never entered, so that a step
// to a neighbour is one added offset, never a test.
std::shared_ptr<sRangeSearch> openRangeSearch(const sRangeWindow& win, int ap) {
  auto search = std::make_shared<sRangeSearch>();
  sRangeSearch& s = *search;
  s.c0 = win.c0 - 1;
  s.r0 = win.r0 - 1;
  s.w = win.c1 - win.c0 + 3;
  s.ap = ap;
  const int rows = win.r1 - win.r0 + 3;
  s.kinds.assign(static_cast<size_t>(s.w) * rows, static_cast<uint8_t>(kBorderClass << 2));
  s.stepIn.assign(s.kinds.size() + 16, 0);
  for (int odd = 0; odd < 2; ++odd)
    for (int k = 0; k < 6; ++k) {
      int nc = odd, nr = 0;
      cMap::neighbourPosition(odd, 0, kSearchOrder[k].direction, nc, nr);
      s.step[odd][k] = (nc - odd) + s.w * nr;
    }
  return search;
}

// Every cell's kind: closed territory and enemy units block; enemy units hold their neighbours
// (an enemy on closed territory holds none).
void fillCellKinds(sRangeSearch& s, const cMap& map, const sRangeWindow& win, int owner, bool silent) {
  // The owner's relations, asked once per country in a search.
  cCountryMemo closedBy([owner](int controller) { return closesTerritoryTo(controller, owner); });
  cCountryMemo enemy([owner](int id) { return countriesAtWar(id, owner); });
  struct sEnemy {
    int cell;
    bool blocks;
  };
  thread_local std::vector<sEnemy> enemiesOfThread;
  std::vector<sEnemy>& enemies = enemiesOfThread;
  enemies.clear();
  std::array<uint8_t, kCostClassesOfTerrain> stepInOfClass{};
  const uint32_t mostByte = static_cast<uint32_t>(std::min(s.ap, 255));
  for (int cls = 0; cls < kCostClassesOfTerrain; ++cls) {
    const uint32_t e = s.entry[0][cls * 2];
    stepInOfClass[static_cast<size_t>(cls)] = e <= mostByte ? static_cast<uint8_t>(e) : 0;
  }
  cRowSpans spans(win);
  for (int r = win.r0; r <= win.r1; ++r) {
    const auto [c0, c1] = spans.columnsOf(r);
    const sHex* h = map.getHex(c0, r);
    const int first = s.index(c0, r);
    uint8_t* kind = &s.kinds[static_cast<size_t>(first)];
    uint8_t* stepIn = &s.stepIn[static_cast<size_t>(first)];
    for (int c = c0; c <= c1; ++c, ++h, ++kind, ++stepIn) {
      const int odd = c & 1;
      // A land unit never enters water, whatever the rule constants make its cost.
      if (h->isWater() || closedBy(h->controllerId)) {
        *kind = static_cast<uint8_t>(kClosedClass << 2 | odd);
        continue;
      }
      const int cls = costClassOf(*h);
      *kind = static_cast<uint8_t>(cls << 2 | odd);
      *stepIn = stepInOfClass[static_cast<size_t>(cls)];
      // A hidden enemy holds its neighbours in the player's view but does not block it.
      if (h->unit && enemy(h->unit->ownerId))
        enemies.push_back({first + (c - c0), silent || h->unit->spottedLevel != 0});
    }
  }
  for (const sEnemy& e : enemies)
    if (e.blocks) {
      s.kinds[static_cast<size_t>(e.cell)] =
          static_cast<uint8_t>(kClosedClass << 2 | (s.kinds[static_cast<size_t>(e.cell)] & kKindOdd));
      s.stepIn[static_cast<size_t>(e.cell)] = 0;
    }
  for (const sEnemy& e : enemies) {
    const int* step = s.step[s.kinds[static_cast<size_t>(e.cell)] & kKindOdd];
    for (int k = 0; k < 6; ++k) {
      const int cell = e.cell + step[k];
      uint8_t& n = s.kinds[static_cast<size_t>(cell)];
      if ((n >> 2) < kClosedClass) {
        n |= kKindZone;
        s.anyZone = true;
      }
    }
  }
}

// The points an attack costs at the owner's land doctrine: the range's colours split on it.
int attackCostOf(const cJednostka& u, const sGameConsts& k) {
  const cCountry* c = u.getCountry();
  int doctrine = c ? std::clamp(c->getTechLevel(TB_LAND_DOCTRINE), 0, 5) : 0;
  return k.getInt(kSlot_AttackCost_WarfareLevel0 + doctrine);
}

// Unless silent, every hex the search listed without a spotted unit is marked by the points left.
void markSearchedHexes(const cJednostka& u, int ap, cMap& map, int attackCost, bool silent) {
  if (silent) return;
  for (auto cell = u.reachableHexes.begin(); cell != u.reachableHexes.end(); ++cell) {
    sHex* h = map.getHex(cell->column, cell->row);
    if (h->unit && h->unit->spottedLevel != 0) continue;
    int left = ap - cell->cost;
    h->setHighlight(left == 0 ? HL_RANGE_3 : left > attackCost ? HL_RANGE_1 : HL_RANGE_2, left);
  }
}

// The free neighbours the search did not list, each for all the unit's points.
void addFreeNeighbourSteps(cJednostkaLadowa& u, const sRangeSearch& s, const uint32_t* best, cMap& map,
                           bool silent) {
  const uint32_t ap = static_cast<uint32_t>(s.ap);
  for (int d = 0; d < 6; ++d) {
    sHex* n = map.getNeighbour(u.col, u.row, d);
    if (!n || !oneHexTarget(*n, u.ownerId)) continue;
    const uint32_t reached = best[s.index(n->column, n->row)];
    if (reached > 0 && reached <= ap) continue;  // listed by the search already
    u.reachableHexes.push_back({n->column, n->row, d, s.ap, &u});
    if (!silent) n->setHighlight(HL_RANGE_3, 0);
  }
}

}  // namespace

// --- land units

int cJednostkaLadowa::computeMovementRange(bool silent) {
  clearReachableHexes();
  cModel* game = gModel();
  const sGameConsts* k = ownerConsts();
  if (!game || !game->map || !k || !game->map->isInside(col, row)) return 0;
  cMap& map = *game->map;
  const int ap = actionPoints;
  if (ap <= 0) return listOneHexStep(*this, map, silent);

  const sRangeWindow win = rangeWindow(map, col, row, ap);
  auto search = openRangeSearch(win, ap);
  sRangeSearch& s = *search;
  fillEntryCosts(s, stepCostsOf(*this, *k));
  fillCellKinds(s, map, win, ownerId, silent);

  s.own = s.index(col, row);
  thread_local std::vector<uint32_t> bestOfThread;
  searchCheapestCosts(s, bestOfThread, this, reachableHexes);
  const uint32_t* best = bestOfThread.data();

  if (!silent) map.clearHighlights(kRangeMasks, true);
  markSearchedHexes(*this, ap, map, silent ? 0 : attackCostOf(*this, *k), silent);
  if (!reachableHexes.empty()) rangeSearch = std::move(search);

  // A unit that has not moved may always step onto a free neighbour with all its points.
  if (actionPoints == startingActionPoints && type != UT_MULBERRY && freezeTime <= 0)
    addFreeNeighbourSteps(*this, s, best, map, silent);
  return static_cast<int>(reachableHexes.size());
}

const std::vector<sReachableHex>& cJednostka::rangeWithDirections() {
  if (!rangeSearch) return reachableHexes;
  const std::shared_ptr<const sRangeSearch> kept = std::move(rangeSearch);
  const sRangeSearch& s = *kept;
  std::vector<uint32_t> cheapest;
  std::vector<sReachableHex> listed;
  searchCheapestCosts(s, cheapest, nullptr, listed);
  // The cheapest cost as the replay compares it: a cell not reached never matches a path
  // within the action points, the border no path at all.
  auto bestOf = [&](int cell) -> int64_t {
    if ((s.kinds[static_cast<size_t>(cell)] >> 2) == kBorderClass) return -1;
    const uint32_t b = cheapest[static_cast<size_t>(cell)];
    return b <= static_cast<uint32_t>(s.ap) ? b : kUnreached;
  };
  // The depth-first relaxation, in the order a recursion takes it: a neighbour that gets
  // strictly cheaper is expanded at once, before the next neighbour, and among paths of equal
  // cost the first one found keeps the direction. A cost reached through a cell whose own cost is
  // not yet its cheapest is never the cheapest itself, and it is overwritten later; so only the
  // cheapest costs are recorded and expanded, which gives the same records with each cell
  // expanded once.
  std::vector<int64_t> recorded(s.kinds.size(), kUnreached);
  std::vector<int8_t> back(s.kinds.size(), static_cast<int8_t>(kDirectionNotBuilt));
  recorded[static_cast<size_t>(s.own)] = 0;
  struct sFrame {
    int cell;
    int64_t cost;
    int next;  // the next entry of kSearchOrder
  };
  std::vector<sFrame> stack;
  stack.push_back({s.own, 0, 0});
  while (!stack.empty()) {
    sFrame& f = stack.back();
    if (f.next >= 6) {
      stack.pop_back();
      continue;
    }
    const int k = f.next++;
    const unsigned from = s.kinds[static_cast<size_t>(f.cell)];
    const int j = f.cell + s.step[from & kKindOdd][k];
    const uint32_t entry = s.entry[(from & kKindZone) != 0 ? 1 : 0][s.kinds[static_cast<size_t>(j)] >> 1];
    const int64_t total = f.cost + entry;
    if (total == bestOf(j) && total < recorded[static_cast<size_t>(j)]) {
      recorded[static_cast<size_t>(j)] = total;
      back[static_cast<size_t>(j)] = static_cast<int8_t>(kSearchOrder[k].back);
      stack.push_back({j, total, 0});  // f is not used after this push
    }
  }
  const int rows = static_cast<int>(s.kinds.size()) / std::max(1, s.w);
  for (sReachableHex& h : reachableHexes) {
    if (h.direction != kDirectionNotBuilt) continue;
    const int dc = h.column - s.c0, dr = h.row - s.r0;
    if (dc <= 0 || dr <= 0 || dc >= s.w - 1 || dr >= rows - 1) continue;
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): a direction, or -1 for none
    h.direction = back[static_cast<size_t>(s.index(h.column, h.row))];
  }
  return reachableHexes;
}

bool cJednostkaLadowa::isInMoveRange(int column, int row) const { return isInMoveRange(column, row, true); }

bool cJednostkaLadowa::isInMoveRange(int column, int row, bool log) const {
  bool found = std::any_of(reachableHexes.begin(), reachableHexes.end(),
                           [&](const sReachableHex& h) { return h.column == column && h.row == row; });
  // The log texts keep the log's own mis-decoded letters on purpose.
  if (log)
    logLine(found ? L"Pole jest w zasi\u010F\u017C\u02DDgu ruchu jednostki"
                  : L"Pole jest poza zasi\u010F\u017C\u02DDgiem ruchu jednostki");
  return found;
}

// --- air units

// The player's view marks the rebase hexes a click in mode 12 may pick; the computer's is silent.
int cJednostkaLotnicza::computeMovementRange(bool silent) { return markRebaseRange(!silent); }

int cJednostkaLotnicza::getRebaseRange() const {
  const cCountry* owner = getCountry();
  if (!owner) return 0;
  int base = type == UT_FIGHTER            ? kSlot_RangesBasicValue_FightersRebase
             : type == UT_TACTICAL_BOMBER  ? kSlot_RangesBasicValue_TacticalRebase
             : type == UT_STRATEGIC_BOMBER ? kSlot_RangesBasicValue_StrategicRebase
                                           : -1;
  if (base < 0) return 0;
  return static_cast<int>(static_cast<float>(owner->consts.getInt(base)) *
                          owner->consts.getReal(techMultiplierSlot(*owner)));
}

int cJednostkaLotnicza::markRebaseRange(bool mark) {
  cModel* game = gModel();
  const sGameConsts* k = ownerConsts();
  if (!game || !game->map || !k) return 0;
  cMap& map = *game->map;
  const int range = getRebaseRange();
  if (mark)
    for (size_t i = 0; i < map.hexCount(); ++i) map.hexData()[i].highlight |= HL_DIM;
  if (actionPoints != startingActionPoints) return 0;
  int typeIndex = std::clamp(type - UT_FIGHTER, 0, 2);
  int need = static_cast<int>(static_cast<int64_t>(k->getInt(kSlot_SupplyLevels_MaximumSupply)) *
                              k->getInt(kSlot_AirUnitsRebase_SupplyToRebaseUnitType20 + typeIndex) / 100);
  if (supply < need) return 0;
  if (!map.isInside(col, row)) return 0;
  const int viewer = viewerId(*game, ownerId);
  int count = 0;
  forHexesWithin(map, col, row, range, [&](sHex& h) {
    if (h.isWater() || h.unit || !h.isFriendlyTo(viewer)) return;
    ++count;
    if (mark) {
      h.highlight &= ~static_cast<uint32_t>(HL_DIM);
      h.setHighlight(HL_REBASE, -1);
    }
  });
  return count;
}

int cJednostkaLotnicza::markReconRange(bool mark) {
  cModel* game = gModel();
  if (!game || !game->map) return 0;
  cMap& map = *game->map;
  if (mark) map.clearHighlights(kAllButSelection, true);
  if (airReconDone || !map.isInside(col, row)) return 0;
  int count = 0;
  forHexesWithin(map, col, row, getAttackRange(), [&](sHex& h) {
    if (h.isLand()) {
      // A land hex nobody controls is at war with nobody.
      if (!countriesAtWar(h.controllerId, ownerId)) return;
      ++count;
      if (mark) h.setHighlight(HL_RECON, -1);
    } else if (!(h.highlight & HL_SEA_ZONE)) {
      ++count;
      if (mark) map.markSeaZoneHexes(h.seaZoneId, HL_SEA_ZONE, false);
    }
  });
  return count;
}

int cJednostkaLotnicza::markAirFightTargets(bool mark) {
  cModel* game = gModel();
  if (!game || !game->map || actionPoints < 1 || !game->map->isInside(col, row)) return 0;
  int count = 0;
  forHexesWithin(*game->map, col, row, getAttackRange(), [&](sHex& h) {
    auto* enemy = dynamic_cast<const cJednostkaLotnicza*>(h.unit);
    if (!h.isLand() || !enemy || enemy->spottedLevel < 3 || enemy->spottedLevel > 6 ||
        !countriesAtWar(enemy->ownerId, ownerId))
      return;
    ++count;
    if (mark) h.setHighlight(HL_AIR_FIGHT, -1);
  });
  return count;
}

int cJednostkaLotnicza::markNuclearTargets(bool mark) {
  cModel* game = gModel();
  if (!game || !game->map) return 0;
  if (mark) game->map->clearHighlights(kAllButSelection, true);
  if (actionPoints <= 0 || !game->map->isInside(col, row)) return 0;
  int count = 0;
  forHexesWithin(*game->map, col, row, getAttackRange(), [&](sHex& h) {
    if (!h.isLand() || !countriesAtWar(h.controllerId, ownerId)) return;
    ++count;
    if (mark) h.setHighlight(HL_NUCLEAR, -1);
  });
  return count;
}

void cJednostkaLotnicza::markStrategicAttackRange() { markStrategicAttackRangeOf(*this); }

// An airborne division's drop range is the air units' strategic attack range, marked alike.
void markStrategicAttackRangeOf(const cJednostka& unit) {
  cModel* game = gModel();
  const cCountry* owner = unit.getCountry();
  const int col = unit.col, row = unit.row, actionPoints = unit.actionPoints;
  if (!game || !game->map || !owner || !game->map->isInside(col, row)) return;
  int range =
      static_cast<int>(owner->consts.getReal(techMultiplierSlot(*owner)) *
                       static_cast<float>(owner->consts.getInt(kSlot_RangesBasicValue_StrategicAttack)));
  const cCountry* viewer = game->temp.currentCountry ? game->temp.currentCountry : owner;
  uint32_t mask = actionPoints >= 2 ? HL_RANGE_1 : HL_RANGE_3;
  forHexesWithin(*game->map, col, row, range, [&](sHex& h) {
    if (h.isEnterableBy(viewer)) h.setHighlight(mask, -1);
  });
}

void cJednostkaLotnicza::listSeaZonesInRange(std::set<uint16_t>& out) const {
  cModel* game = gModel();
  const sGameConsts* k = ownerConsts();
  if (!game || !game->map || !k || !game->map->isInside(col, row)) return;
  forHexesWithin(*game->map, col, row, k->getInt(kSlot_RangesBasicValue_ShipsAirAttack), [&](const sHex& h) {
    if (h.isWater()) out.insert(h.seaZoneId);
  });
}

bool cUnit::isSeaZoneInRange(int seaZoneId) const {
  cModel* game = gModel();
  const sGameConsts* k = constsOf(*this);
  if (!game || !game->map || !k || !game->map->isInside(col, row)) return false;
  bool found = false;
  forHexesWithin(*game->map, col, row, k->getInt(kSlot_RangesBasicValue_ShipsAirAttack), [&](const sHex& h) {
    if (h.isWater() && h.seaZoneId == seaZoneId) found = true;
  });
  return found;
}

int cJednostka::markBombardmentTargets(bool mark) {
  cModel* game = gModel();
  const sGameConsts* k = ownerConsts();
  if (!game || !game->map || !k) return 0;
  cMap& map = *game->map;
  if (mark) map.clearHighlights(kAllButSelection, true);
  if (actionPoints < 1 || !map.isInside(col, row)) return 0;
  const auto* air = dynamic_cast<const cJednostkaLotnicza*>(this);
  int count = 0;
  forHexesWithin(map, col, row, air ? air->getAttackRange() : 0, [&](sHex& h) {
    if (!h.isLand()) return;
    // A spotted enemy land unit, else an enemy city.
    auto* unit = dynamic_cast<const cJednostkaLadowa*>(h.unit);
    const bool target = (unit && unit->spottedLevel >= 3 && unit->spottedLevel <= 6 &&
                         countriesAtWar(unit->ownerId, ownerId)) ||
                        (h.city && countriesAtWar(h.city->getControllerId(), ownerId));
    if (!target) return;
    ++count;
    if (mark) h.setHighlight(HL_BOMBARD, -1);
  });
  forHexesWithin(map, col, row, k->getInt(kSlot_RangesBasicValue_ShipsAirAttack), [&](sHex& h) {
    if (!h.isWater() || h.seaZoneId == 0 || (h.highlight & HL_SEA_ZONE)) return;
    const sWezelGrafuMorz* node = game->seaGraph.getNode(h.seaZoneId);
    if (!node || node->countSpottedEnemyShips() < 1) return;
    ++count;
    if (mark) map.markSeaZoneHexes(h.seaZoneId, HL_FLEET_BOMBARD, false);
  });
  return count;
}

}  // namespace vh
