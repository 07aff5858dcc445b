// Lines of defence: the front-node lattice, the nodes facing the enemy, the best short path of
// hexes between two facing nodes, and the moves of units with order 5 onto the line.
#include <algorithm>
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

// Marks in the map's scratch grid, where 0 means unmarked. computeDefenceLine writes the first two
// while it builds the line and leaves only kLineHex marks behind; moveUnitsToDefenceLine reads
// those, so the grid must not be cleared or reused between the two calls.
constexpr uint8_t kFrontNode = 1;
constexpr uint8_t kFacingNode = 2;
constexpr uint8_t kLineHex = 3;

// A lattice node with at least one hostile lattice neighbour; flags[i] is set when the neighbour
// in direction i is the hostile one.
struct sFacing {
  int column;
  int row;
  bool flags[6] = {};
};

// Positions off the map read as unmarked, so callers can probe all six neighbours of an edge hex
// without checking bounds.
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

// Every path from `at` to `to` of at most `limit` hexes after those of `path`, each step no
// farther from `to` and never beside the hex two steps back, in the order of the directions.
// The path is extended in place and given back as it came.
void collectLinePaths(const cMap& map, const cCountry* country, sMapPos at, sMapPos to,
                      std::vector<sMapPos>& path, std::vector<std::vector<sMapPos>>& out, size_t limit) {
  const bool arrived = at == to;
  // The target itself may still be added at the limit, so a finished path holds up to limit + 1
  // hexes, both ends included. This return comes before the push, which keeps pushes and pops
  // balanced.
  if (path.size() == limit && !arrived) return;
  path.push_back(at);
  if (arrived) {
    out.push_back(path);
  } else if (path.size() <= limit) {
    const int here = hexDistance(at.column, at.row, to.column, to.row);
    for (int d = 0; d < 6; ++d) {
      int c, r;
      cMap::neighbourPosition(at.column, at.row, d, c, r);
      if (!map.isInside(c, r)) continue;
      if (!map.getHex(c, r)->isFriendlyOrHostileTo(country)) continue;
      // Sideways steps at equal distance are allowed, which lets a path bend around terrain; the
      // length limit is what ends such detours.
      if (hexDistance(c, r, to.column, to.row) > here) continue;
      if (path.size() >= 2) {
        const sMapPos& before = path[path.size() - 2];
        // Distance 0 would be a step straight back, distance 1 a sharp turn that a single step
        // could have cut short.
        if (hexDistance(c, r, before.column, before.row) <= 1) continue;
      }
      collectLinePaths(map, country, {c, r}, to, path, out, limit);
    }
  }
  path.pop_back();
}

}  // namespace

int cCountryAI::scoreLinePath(const std::vector<sMapPos>& path, int limit, const bool sideFlags[6]) const {
  cModel* game = gModel();
  // Each extra hex costs 10. With limit 6, a path of 5 hexes starts at 0 and one of 7 hexes at
  // -20, so a detour pays only when terrain, rivers and cities bring in more than its added length
  // costs.
  int score = (limit - static_cast<int>(path.size())) * 10 - 10;
  if (!game || !game->map || !country) return score;
  for (const sMapPos& p : path) {
    if (!game->map->isInside(p.column, p.row)) continue;
    const sHex& h = *game->map->getHex(p.column, p.row);
    if (h.terrain >= HT_FOREST && h.terrain <= HT_MOUNTAIN) score += 4;
    // A river counts only on the sides flagged as facing the enemy, 6 points for each such side.
    for (int i = 0; i < 6; ++i)
      if (sideFlags[i] && h.hasRiverOnSide(i)) score += 6;
    if (h.city && h.isFriendlyTo(country->id)) score += 15;
  }
  return score;
}

void cCountryAI::findBestLinePath(std::vector<sMapPos>& out, int fromCol, int fromRow, int toCol, int toRow,
                                  const bool sideFlags[6]) const {
  out.clear();
  cModel* game = gModel();
  if (!game || !game->map || !country) return;
  // At distance 4 the limit is 6, so paths of 5 to 7 hexes compete; at distance 2 only the
  // shortest, 3 hexes long, fits. Adjacent nodes give 0 and leave the result empty.
  const int limit = 2 * hexDistance(fromCol, fromRow, toCol, toRow) - 2;
  if (limit <= 0) return;
  std::vector<std::vector<sMapPos>> paths;
  std::vector<sMapPos> path;
  collectLinePaths(*game->map, country, {fromCol, fromRow}, {toCol, toRow}, path, paths,
                   static_cast<size_t>(limit));
  int best = -2147483647;
  const std::vector<sMapPos>* winner = nullptr;
  for (const auto& p : paths) {
    int s = scoreLinePath(p, limit, sideFlags);
    // The strict comparison lets the first path found win a tie, so the order of directions in
    // collectLinePaths decides between equals.
    if (s > best) {
      best = s;
      winner = &p;
    }
  }
  if (winner) out = *winner;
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
  // Holds indices into facing rather than pointers, since push_back may move the records.
  std::map<std::pair<int, int>, size_t> recordAt;
  for (const sMapPos& p : lattice) {
    if (!map.isInside(p.column, p.row)) continue;
    const int ctl = map.getHex(p.column, p.row)->controllerId;
    if (ctl != me && !country->isAlliedWith(ctl)) continue;
    for (int i = 0; i < 6; ++i) {
      sMapPos m = map.frontNodeNeighbour(nullptr, p.column, p.row, i);
      // A zero mark means the neighbour is not a lattice node. Nodes already raised to kFacingNode
      // still pass, so remarking during this loop does not disturb it.
      if (!map.isInside(m.column, m.row) || map.getScratchByte(m.column, m.row) == 0) continue;
      // War is tested against the node's own controller, so an ally's node faces that ally's
      // enemies, not necessarily this country's.
      if (!countriesAtWar(ctl, map.getHex(m.column, m.row)->controllerId)) continue;
      if (!map.citiesShareGroup(p.column, p.row, m.column, m.row)) continue;
      // The first hostile neighbour creates the record; later ones find it again and only add
      // their flag.
      auto [it, fresh] = recordAt.try_emplace({p.column, p.row}, facing.size());
      if (fresh) {
        map.setScratchByte(p.column, p.row, kFacingNode);
        facing.push_back({p.column, p.row, {}});
      }
      facing[it->second].flags[i] = true;
    }
  }

  defenceLine.clear();
  for (size_t k = 0; k < facing.size(); ++k) {
    const sFacing r = facing[k];
    // Three of the six directions are enough, as the link to a neighbour in the other three is
    // taken up from that neighbour's end.
    for (int i = 0; i < 3; ++i) {
      sMapPos m = map.frontNodeNeighbour(nullptr, r.column, r.row, i);
      if (!map.isInside(m.column, m.row) || map.getScratchByte(m.column, m.row) != kFacingNode) continue;
      auto s = recordAt.find({m.column, m.row});
      if (s == recordAt.end()) throw cMapError("Error! Sanity check failed");
      bool flags[6];
      // A side counts as facing the enemy when it does so at either end of the path.
      for (int d = 0; d < 6; ++d) flags[d] = r.flags[d] || facing[s->second].flags[d];
      std::vector<sMapPos> path;
      findBestLinePath(path, r.column, r.row, m.column, m.row, flags);
      // Both end nodes are part of each path, so a node joined to two others enters the list
      // twice. The later filters judge by position alone and keep or drop such copies together.
      defenceLine.insert(defenceLine.end(), path.begin(), path.end());
    }
  }
  for (const sMapPos& p : defenceLine) map.setScratchByte(p.column, p.row, kLineHex);

  // Spurs: one pass, the marks unchanged meanwhile.
  std::vector<sMapPos> kept;
  for (const sMapPos& p : defenceLine) {
    sMapPos last;
    // Drops a one-hex stub hanging from a junction. A loose end whose only neighbour has just two
    // line neighbours is kept, so the line does not shrink from its ends.
    if (countLineNeighbours(map, p.column, p.row, &last) == 1 &&
        countLineNeighbours(map, last.column, last.row, nullptr) >= 3)
      continue;
    kept.push_back(p);
  }
  defenceLine.swap(kept);
  // Corners, until a pass removes nothing; the marks are redrawn after each pass.
  for (;;) {
    size_t before = defenceLine.size();
    // The whole pass judges by the marks as they stood at its start; the first pass still sees the
    // spurs dropped above.
    std::erase_if(defenceLine, [&](const sMapPos& p) { return isLineCorner(map, p.column, p.row); });
    map.clearScratchGrid();
    for (const sMapPos& p : defenceLine) map.setScratchByte(p.column, p.row, kLineHex);
    // Tested only after the redraw, so on leaving the loop the grid matches the final list even
    // when no corner was removed.
    if (defenceLine.size() == before) break;
  }
  record_.lineHexes = static_cast<int>(defenceLine.size());
}

// Returns the given position itself when the line is empty or fully occupied.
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
        // A unit standing in a fortification above the hold level stays there and its order to
        // join the line is cancelled.
        if (map.getHex(u->col, u->row)->fortification > hold) {
          u->aiOrder = AIO_CANCELLED;
          continue;
        }
        // Recomputed on each pass, because moves made since may have freed or filled hexes.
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
        // A reachable line hex must bring the unit strictly closer to its target. At distance 3
        // with a best of 3, a unit already on the line stays put, while one off the line makes for
        // the free line hex nearest its target, even beyond this turn's reach.
        if (goal.column < 0 || bestDistance >= own) {
          goal = {-1, -1};
          if (map.getScratchByte(u->col, u->row) != kLineHex)
            goal = nearestFreeLineHex(u->aiTargetCol, u->aiTargetRow);
        }
      }
      if (goal.column < 0) continue;
      const int fromCol = u->col, fromRow = u->row;
      // Only a real change of position counts as progress; a move that leaves the unit in place
      // must not start another pass.
      if (moveTo(u, goal.column, goal.row) && (u->col != fromCol || u->row != fromRow)) moved = true;
    }
    if (!moved) break;
  }
}

}  // namespace vh
