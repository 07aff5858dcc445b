// Lines of defence: the front-node lattice, the nodes facing the enemy, the best short path of
// hexes between two facing nodes, and the moves of units with order 5 onto the line.
#include <algorithm>
#include <bit>
#include <climits>
#include <map>

#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr uint8_t kFrontNode = 1;
constexpr uint8_t kFacingNode = 2;
constexpr uint8_t kLineHex = 3;

struct sFacing {
  int column;
  int row;
  bool flags[6] = {};
};

uint8_t scratchAt(const cMap& map, int c, int r) { return map.isInside(c, r) ? map.getScratchByte(c, r) : 0; }

// The number of neighbours on the line; *last gets the last one found.
int countLineNeighbours(const cMap& map, int column, int row, sMapPos* last) {
  int count = 0;
  for (int d = 0; d < 6; ++d) {
    int c, r;
    cMap::neighbourPosition(column, row, d, c, r);
    if (scratchAt(map, c, r) != kLineHex) continue;
    ++count;
    if (last) *last = {c, r};
  }
  return count;
}

// Exactly two line neighbours, in consecutive directions (5 and 0 do not count).
bool isLineCorner(const cMap& map, int column, int row) {
  int dirs[6], n = 0;
  for (int d = 0; d < 6; ++d) {
    int c, r;
    cMap::neighbourPosition(column, row, d, c, r);
    if (scratchAt(map, c, r) == kLineHex) dirs[n++] = d;
  }
  return n == 2 && dirs[1] == dirs[0] + 1;
}

// A hex's part of a line path's score: its terrain and a friendly city, then 6 for each side
// with a river among the flagged sides (a bit per side).
int lineHexBaseScore(const sHex& h, const cCountry* country) {
  int score = 0;
  if (h.terrain >= HT_FOREST && h.terrain <= HT_MOUNTAIN) score += 4;
  if (h.city && h.isFriendlyTo(country->id)) score += 15;
  return score;
}

unsigned riverSides(const sHex& h) {
  unsigned sides = 0;
  for (int i = 0; i < 6; ++i)
    if (h.hasRiverOnSide(i)) sides |= 1u << i;
  return sides;
}

unsigned sideMask(const bool sideFlags[6]) {
  unsigned mask = 0;
  for (int i = 0; i < 6; ++i)
    if (sideFlags[i]) mask |= 1u << i;
  return mask;
}

int flaggedRiverScore(unsigned rivers, unsigned flags) { return 6 * std::popcount(rivers & flags); }

// What the line's searches ask of a hex, worked out at its first asking and kept for the whole
// line: the paths between facing nodes pass the same hexes again and again, and nothing they read
// changes while the line is drawn.
class cLineHexes {
 public:
  struct sFacts {
    bool known = false;
    bool passable = false;  // a land hex of the country, an ally or an enemy
    uint8_t rivers = 0;
    int score = 0;  // lineHexBaseScore
  };
  cLineHexes(const cMap& map, const cCountry* country)
      : map_(map), country_(country), facts_(static_cast<size_t>(map.getWidth()) * map.getHeight()) {}

  const sFacts& at(int column, int row) {
    sFacts& f = facts_[static_cast<size_t>(row) * map_.getWidth() + column];
    if (!f.known) {
      const sHex& h = *map_.getHex(column, row);
      f = {true, h.isFriendlyOrHostileTo(country_), static_cast<uint8_t>(riverSides(h)),
           lineHexBaseScore(h, country_)};
    }
    return f;
  }

 private:
  const cMap& map_;
  const cCountry* country_;
  std::vector<sFacts> facts_;
};

// The best remainder of a line path from each hex, worked out once for the whole line: a hex's
// place in the path, where it was entered from, and its value, with the direction it goes on in.
struct sLineRemainders {
  struct sEntry {
    uint32_t stamp = 0;
    int value = 0;
    int8_t next = -1;
  };
  std::vector<sEntry> entries;
  uint32_t stamp = 0;
};

// The first of the best paths from the start to `to` of at most `limit` hexes before `to`, each
// step no farther from `to` and never beside the hex two steps back, in the order of the
// directions. A path scores (limit - hexes) * 10 - 10 plus its hexes' scores, so a remainder's
// worth is its hexes' scores less 10 each; which steps are allowed depends only on the hex, the
// direction it was entered in and its place in the path, so each such remainder is worked out
// once, keeping the first direction of the best. A step is taken only when `to` can still be
// reached from it within the limit (a step comes at most one hex nearer).
class cLinePathSearch {
 public:
  cLinePathSearch(const cMap& map, cLineHexes& hexes, sLineRemainders& memo, sMapPos to, int limit,
                  unsigned flags)
      : map_(map), hexes_(hexes), memo_(memo), to_(to), limit_(limit), flags_(flags) {}

  void run(sMapPos from, std::vector<sMapPos>& out) {
    // Every hex of a path lies no farther from `to` than the start, so within `reach_` columns
    // and rows of it.
    reach_ = hexDistance(from.column, from.row, to_.column, to_.row);
    side_ = 2 * reach_ + 1;
    const size_t size = static_cast<size_t>(limit_) * 7 * side_ * side_;
    if (memo_.entries.size() < size) memo_.entries.resize(size);
    if (++memo_.stamp == 0) {  // the stamps wrapped: forget them all
      for (auto& e : memo_.entries) e.stamp = 0;
      memo_.stamp = 1;
    }
    if (remainder(from, kNoDirection, 1) == kNoPath) return;
    sMapPos at = from;
    int came = kNoDirection;
    for (int n = 1;; ++n) {
      out.push_back(at);
      if (at == to_) break;
      const int d = entry(at, came, n).next;
      cMap::neighbourPosition(at.column, at.row, d, at.column, at.row);
      came = d;
    }
  }

 private:
  static constexpr int kNoDirection = -1;
  static constexpr int kNoPath = INT_MIN;

  int score(int column, int row) {
    const cLineHexes::sFacts& f = hexes_.at(column, row);
    return f.score + flaggedRiverScore(f.rivers, flags_);
  }

  sLineRemainders::sEntry& entry(sMapPos at, int came, int n) {
    const int lc = at.column - to_.column + reach_, lr = at.row - to_.row + reach_;
    return memo_.entries[(static_cast<size_t>(n - 1) * 7 + static_cast<size_t>(came + 1)) * side_ * side_ +
                         static_cast<size_t>(lr) * side_ + static_cast<size_t>(lc)];
  }

  // The best worth of the path's hexes after `at`, hex n of the path, entered in direction
  // `came` (from the hex before it); kNoPath when none arrives.
  int remainder(sMapPos at, int came, int n) {
    if (at == to_) return 0;
    if (sLineRemainders::sEntry& e = entry(at, came, n); e.stamp == memo_.stamp) return e.value;
    int best = kNoPath;
    int next = -1;
    const int here = hexDistance(at.column, at.row, to_.column, to_.row);
    // The hex before lies in direction came + 3 from here; its own neighbours among ours are
    // the hexes in the directions either side of it.
    const int back = came == kNoDirection ? kNoDirection : (came + 3) % 6;
    for (int d = 0; d < 6; ++d) {
      if (back != kNoDirection && (d == back || d == (back + 1) % 6 || d == (back + 5) % 6)) continue;
      int c, r;
      cMap::neighbourPosition(at.column, at.row, d, c, r);
      if (!map_.isInside(c, r)) continue;
      const int there = hexDistance(c, r, to_.column, to_.row);
      // Not farther from `to`, and `to` still within the limit: hex n + 1 of the path, then
      // `there` more steps to `to`, which may be hex limit + 1.
      if (there > here || n + there > limit_) continue;
      if (!hexes_.at(c, r).passable) continue;
      const int rest = remainder({c, r}, d, n + 1);
      if (rest == kNoPath) continue;
      if (const int worth = score(c, r) - 10 + rest; worth > best) {
        best = worth;
        next = d;
      }
    }
    sLineRemainders::sEntry& e = entry(at, came, n);
    e = {memo_.stamp, best, static_cast<int8_t>(next)};
    return best;
  }

  const cMap& map_;
  cLineHexes& hexes_;
  sLineRemainders& memo_;
  const sMapPos to_;
  const int limit_;
  const unsigned flags_;
  int reach_ = 0;
  int side_ = 1;
};

// findBestLinePath with the line's hexes and remainders known so far.
void bestLinePath(const cMap& map, cLineHexes& hexes, sLineRemainders& memo, std::vector<sMapPos>& out,
                  sMapPos from, sMapPos to, const bool sideFlags[6]) {
  out.clear();
  const int limit = 2 * hexDistance(from.column, from.row, to.column, to.row) - 2;
  if (limit <= 0) return;
  cLinePathSearch(map, hexes, memo, to, limit, sideMask(sideFlags)).run(from, out);
}

}  // namespace

int cCountryAI::scoreLinePath(const std::vector<sMapPos>& path, int limit, const bool sideFlags[6]) const {
  cModel* game = gModel();
  int score = (limit - static_cast<int>(path.size())) * 10 - 10;
  if (!game || !game->map || !country) return score;
  const unsigned flags = sideMask(sideFlags);
  for (const sMapPos& p : path) {
    if (!game->map->isInside(p.column, p.row)) continue;
    const sHex& h = *game->map->getHex(p.column, p.row);
    score += lineHexBaseScore(h, country) + flaggedRiverScore(riverSides(h), flags);
  }
  return score;
}

void cCountryAI::findBestLinePath(std::vector<sMapPos>& out, int fromCol, int fromRow, int toCol, int toRow,
                                  const bool sideFlags[6]) const {
  out.clear();
  cModel* game = gModel();
  if (!game || !game->map || !country) return;
  cLineHexes hexes(*game->map, country);
  sLineRemainders memo;
  bestLinePath(*game->map, hexes, memo, out, {fromCol, fromRow}, {toCol, toRow}, sideFlags);
}

void cCountryAI::computeDefenceLine() {
  cModel* game = gModel();
  if (!game || !game->map || !country) return;
  cWorkerStep step;
  cMap& map = *game->map;
  const int me = country->id;
  const std::vector<sMapPos>& lattice = map.getFrontNodes(4);
  map.clearScratchGrid();
  for (const sMapPos& p : lattice)
    if (map.isInside(p.column, p.row)) map.setScratchByte(p.column, p.row, kFrontNode);

  // Facing nodes, by (column, row).
  std::vector<sFacing> facing;
  std::map<std::pair<int, int>, size_t> recordAt;
  for (const sMapPos& p : lattice) {
    if (!map.isInside(p.column, p.row)) continue;
    const int ctl = map.getHex(p.column, p.row)->controllerId;
    if (ctl != me && !country->isAlliedWith(ctl)) continue;
    for (int i = 0; i < 6; ++i) {
      sMapPos m = map.frontNodeNeighbour(nullptr, p.column, p.row, i);
      if (!map.isInside(m.column, m.row) || map.getScratchByte(m.column, m.row) == 0) continue;
      if (!countriesAtWar(ctl, map.getHex(m.column, m.row)->controllerId)) continue;
      if (!map.citiesShareGroup(p.column, p.row, m.column, m.row)) continue;
      auto [it, fresh] = recordAt.try_emplace({p.column, p.row}, facing.size());
      if (fresh) {
        map.setScratchByte(p.column, p.row, kFacingNode);
        facing.push_back({p.column, p.row, {}});
      }
      facing[it->second].flags[i] = true;
    }
  }

  defenceLine.clear();
  cLineHexes hexes(map, country);
  sLineRemainders memo;
  std::vector<sMapPos> path;
  for (size_t k = 0; k < facing.size(); ++k) {
    const sFacing r = facing[k];
    for (int i = 0; i < 3; ++i) {
      sMapPos m = map.frontNodeNeighbour(nullptr, r.column, r.row, i);
      if (!map.isInside(m.column, m.row) || map.getScratchByte(m.column, m.row) != kFacingNode) continue;
      auto s = recordAt.find({m.column, m.row});
      if (s == recordAt.end()) throw cMapError("Error! Sanity check failed");
      bool flags[6];
      for (int d = 0; d < 6; ++d) flags[d] = r.flags[d] || facing[s->second].flags[d];
      bestLinePath(map, hexes, memo, path, {r.column, r.row}, {m.column, m.row}, flags);
      defenceLine.insert(defenceLine.end(), path.begin(), path.end());
    }
  }
  for (const sMapPos& p : defenceLine) map.setScratchByte(p.column, p.row, kLineHex);

  // Spurs: one pass, the marks unchanged meanwhile.
  std::vector<sMapPos> kept;
  for (const sMapPos& p : defenceLine) {
    sMapPos last;
    if (countLineNeighbours(map, p.column, p.row, &last) == 1 &&
        countLineNeighbours(map, last.column, last.row, nullptr) >= 3)
      continue;
    kept.push_back(p);
  }
  defenceLine.swap(kept);
  // Corners, until a pass removes nothing; the marks are redrawn after each pass.
  for (;;) {
    size_t before = defenceLine.size();
    std::erase_if(defenceLine, [&](const sMapPos& p) { return isLineCorner(map, p.column, p.row); });
    map.clearScratchGrid();
    for (const sMapPos& p : defenceLine) map.setScratchByte(p.column, p.row, kLineHex);
    if (defenceLine.size() == before) break;
  }
  record_.lineHexes = static_cast<int>(defenceLine.size());
}

sMapPos cCountryAI::nearestFreeLineHex(int column, int row) const {
  cModel* game = gModel();
  sMapPos best{column, row};
  if (!game || !game->map) return best;
  int bestDistance = INT_MAX;
  for (const sMapPos& p : defenceLine) {
    if (!game->map->isInside(p.column, p.row) || game->map->getHex(p.column, p.row)->unit) continue;
    int d = hexDistance(p.column, p.row, column, row);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

void cCountryAI::moveUnitsToDefenceLine() {
  cModel* game = gModel();
  if (!game || !game->map || !country) return;
  cMap& map = *game->map;
  const int hold = country->aiData.FortLevelToHoldAtAllCost;
  const std::vector<cJednostkaLadowa*> units = ownLandUnits;
  // Each pass tries every unit once; a pass that moves nothing ends the step, and since a move
  // spends action points the passes are bounded by the units' points as well.
  for (size_t pass = 0; pass <= units.size(); ++pass) {
    bool moved = false;
    for (cJednostkaLadowa* u : units) {
      if (threadStopRequested()) return;
      if (u->aiOrder != AIO_DEFENCE_LINE) continue;
      if (u->col == u->aiTargetCol && u->row == u->aiTargetRow) continue;
      sMapPos goal{-1, -1};
      {
        cWorkerStep step;
        if (!map.isInside(u->col, u->row)) continue;
        if (map.getHex(u->col, u->row)->fortification > hold) {
          u->aiOrder = AIO_CANCELLED;
          continue;
        }
        u->computeMovementRange(true);
        int bestDistance = INT_MAX;
        for (const sReachableHex& h : u->reachableHexes) {
          if (!map.isInside(h.column, h.row) || map.getHex(h.column, h.row)->unit) continue;
          if (map.getScratchByte(h.column, h.row) != kLineHex) continue;
          int d = hexDistance(h.column, h.row, u->aiTargetCol, u->aiTargetRow);
          if (d < bestDistance) {
            bestDistance = d;
            goal = {h.column, h.row};
          }
        }
        const int own = hexDistance(u->col, u->row, u->aiTargetCol, u->aiTargetRow);
        if (goal.column < 0 || bestDistance >= own) {
          goal = {-1, -1};
          if (map.getScratchByte(u->col, u->row) != kLineHex)
            goal = nearestFreeLineHex(u->aiTargetCol, u->aiTargetRow);
        }
      }
      if (goal.column < 0) continue;
      const int fromCol = u->col, fromRow = u->row;
      if (moveTo(u, goal.column, goal.row) && (u->col != fromCol || u->row != fromRow)) moved = true;
    }
    if (!moved) break;
  }
}

}  // namespace vh
