// Operational and strategic moves, the build-up toward current targets, targets across the sea
// and the deployment of reserve units.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <vector>

#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Goes to each traced pause together with the caller's line number, so that a wait in the log can
// be matched to its step in the move.
constexpr const char* kMovesTrace = "ai_moves.cpp";

// Controller 0 is friendly to nobody, not even to a mover with id 0. Otherwise the mover's own
// hexes and those of its allies pass.
bool friendlyToMover(int controller, int me) {
  return controller != 0 && (controller == me || countryAlliedWith(me, controller));
}

// Returns null both for a position off the map and for a hex without a city, so callers need one
// test for the two cases.
cCity* cityAt(const cModel& game, int column, int row) {
  if (!game.map || !game.map->isInside(column, row)) return nullptr;
  return game.map->getHex(column, row)->city;
}

// The comparison is strict: with a hold level of 3 a unit on fortification 3 may still leave,
// while one on 4 has to stay. A unit off the map counts as not fortified.
bool fortified(const cModel& game, const cJednostkaLadowa& u, int holdLevel) {
  if (!game.map || !game.map->isInside(u.col, u.row)) return false;
  return game.map->getHex(u.col, u.row)->fortification > holdLevel;
}

bool onTarget(const cJednostkaLadowa& u) { return u.col == u.aiTargetCol && u.row == u.aiTargetRow; }

// Clears the ultimate target as well, since the operational moves read it before the nearer target
// and would otherwise send the unit on along an earlier march. Called with AIO_NONE and -1, -1 it
// wipes the order completely.
void setOrder(cJednostkaLadowa& u, int order, int column, int row) {
  u.aiOrder = order;
  u.aiTargetCol = column;
  u.aiTargetRow = row;
  u.aiUltimateTargetCol = -1;
  u.aiUltimateTargetRow = -1;
}

// False means that the worker is stopping. Callers then skip the remaining pauses but still finish
// the change to the map that they have begun.
bool pauseMoves(eDelay which, int line) {
  return sleepTraced(static_cast<int>(getDelay(which)), kMovesTrace, line);
}

}  // namespace

// The three vectors run parallel to game->cities, so an index from cityIndex fits each of them.
// Capturable marks and assigned strengths start afresh here; the cities on the do-not-attack list
// are then struck out, and those without an index are passed over.
void cCountryAI::resetCityMarks() {
  cModel* game = gModel();
  if (!game || !country) return;
  cWorkerStep step;
  cityCapturable.assign(game->cities.size(), true);
  cityAssignedStrength.assign(game->cities.size(), 0.0f);
  // Front states survive the reset while the number of cities is unchanged; only a different size
  // replaces them with FS_NO_FRONT.
  if (cityFrontState.size() != game->cities.size()) cityFrontState.assign(game->cities.size(), FS_NO_FRONT);
  for (const cCity* c : country->aiData.DoNotAttackCities)
    if (int i = cityIndex(c); i >= 0) cityCapturable[static_cast<size_t>(i)] = false;
}

// Moves the unit in separate steps: lift it from its hex, wait if the player can see it, set it
// down, then take the costs. The cWorkerStep scopes end before the pauses, so other changes can
// happen between them and the destination has to be looked at again on arrival. Apart from the map
// bounds the destination is not checked here; the caller must have picked an allowed one.
void PrzeniesStrategicznieJednostke(cCountryAI* ai, cJednostkaLadowa* unit, cCity* city, int column,
                                    int row) {
  cModel* game = gModel();
  if (!game || !game->map || !unit || !game->map->isInside(column, row)) return;
  logLine(L"[AI] PrzeniesStrategicznieJednostke");
  cCountry* owner = unit->getCountry();
  bool shown;
  {
    cWorkerStep step;
    // Settled once before the unit is lifted, so the centring and the pauses follow the same
    // decision for the whole move.
    shown = unit->isFullySpotted() && game->temp.showActions;
    logLine(L"[AI] %s: %s - strategic move to %s (%i SMP left)",
            owner ? owner->getDisplayName() : std::wstring(), unit->name, city ? city->name : std::wstring(),
            owner ? owner->strategicMovePoints : 0);
    if (shown) game->map->centerAtHex(unit->col, unit->row, true);
  }
  // A move that is not shown counts as going without any wait. It then skips the pauses in the
  // middle, but still reaches the one after the move.
  bool going = !shown || pauseMoves(DELAY_AI_MOVE_BEFORE, __LINE__);
  {
    cWorkerStep step;
    sHex* from =
        game->map->isInside(unit->col, unit->row) ? game->map->getHex(unit->col, unit->row) : nullptr;
    // The hex is emptied only if it really points to this unit; otherwise another unit standing
    // there would vanish from the map.
    if (from && from->unit == unit) from->unit = nullptr;
  }
  if (shown && going) {
    going = pauseMoves(DELAY_AI_MOVE_BETWEEN, __LINE__);
    game->map->centerAtHex(column, row, true);
    if (going) going = pauseMoves(DELAY_AI_MOVE_BETWEEN, __LINE__);
  }
  {
    // The unit arrives even when the worker is stopping, so it is never left off the map.
    cWorkerStep step;
    sHex* to = game->map->getHex(column, row);
    // Looked up again after the pauses because another unit may have entered the hex since it was
    // chosen. The unit's own position changes only together with the hex pointer, so the two
    // agree.
    if (!to->unit) {
      to->unit = unit;
      unit->col = column;
      unit->row = row;
    } else if (game->map->isInside(unit->col, unit->row) && !game->map->getHex(unit->col, unit->row)->unit) {
      game->map->getHex(unit->col, unit->row)->unit = unit;  // the hex was taken meanwhile: it stays
    }
    // With no action points left the unit is finished for this turn; findNewSeaTargets, for one,
    // passes over such units.
    unit->setActionPoints(0);
    // The cost slot is found by adding the unit type to the slot of type 0, so a type outside this
    // range would read some unrelated constant.
    if (owner && unit->type >= 0 && unit->type <= UT_AIRBORNE_DIVISION)
      owner->addStrategicMovePoints(
          -owner->consts.getInt(kSlot_StrategicMovementCost_UnitType0 + unit->type));
  }
  if (going) pauseMoves(DELAY_AI_MOVE_AFTER, __LINE__);
  // The AI object is needed only for its statistics, so a null one still allows the move.
  if (ai) ++ai->record_.strategicMoves;
}

// Returns true only when the unit was handed over to the strategic move. A target of -1, a frozen
// unit, no city at the target, too few hops or a refusal by aiStrategicMoveTo all give false, and
// the caller can then try an ordinary march.
bool cCountryAI::tryStrategicMove(cJednostkaLadowa* unit, int column, int row, int minHops) {
  cModel* game = gModel();
  if (!game || column == -1 || row == -1 || unit->freezeTime >= 1) return false;
  cCity* city;
  int c = -1, r = -1;
  {
    cWorkerStep step;
    // Without a city there the unit's lookup logs its error and clears the unit's order.
    const int hops = unit->getHopsToCity(column, row);
    // executeOperationalMoves passes 1 as the minimum, so a unit at 0 hops from the city is
    // refused here and saves its strategic move.
    if (hops == -1 || hops < minHops) return false;
    city = cityAt(*game, column, row);
    if (!city) return false;
    // Fills c and r with the hex of arrival, which is kept apart from the city's own position; the
    // move below goes to that hex.
    if (!unit->aiStrategicMoveTo(city, &c, &r)) return false;
  }
  // Called after the scope has closed, because the move opens its own scopes and pauses between
  // them.
  PrzeniesStrategicznieJednostke(this, unit, city, c, r);
  return true;
}

// Works through the orders in a fixed sequence of passes, each one picking its units by the order
// they hold at that moment. Garrisons come before backups because a garrison that gets its hex may
// release the backups waiting for it. A stop request is noticed between units, never in the middle
// of one unit's move, and leaves the remaining passes undone.
void cCountryAI::executeOperationalMoves() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  cMap& map = *game->map;
  const int hold = country->aiData.FortLevelToHoldAtAllCost;
  const int me = country->id;
  // Each pass walks a copy: a move may change the lists, never the units that exist.
  const std::vector<cJednostkaLadowa*> units = ownLandUnits;
  auto stop = [] { return threadStopRequested(); };
  // A unit on its way to its ultimate target goes by rail, else by its own march; false when
  // neither moved it.
  auto towardUltimate = [&](cJednostkaLadowa* u) {
    // Without an ultimate target the coordinates are -1 and this fails at once, so
    // aiMoveTowardTarget decides alone. Rail moves are counted in strategicMoves by the move
    // itself, which is why only the march adds to moves.
    if (tryStrategicMove(u, u->aiUltimateTargetCol, u->aiUltimateTargetRow, 1)) return true;
    if (!u->aiMoveTowardTarget()) return false;
    ++record_.moves;
    return true;
  };
  // A move toward a hex from a fresh movement range.
  auto moveFromRange = [&](cJednostkaLadowa* u, int column, int row) {
    {
      cWorkerStep step;
      u->computeMovementRange(true);
    }
    moveTo(u, column, row);
  };

  // 1. Garrisons to reach.
  for (cJednostkaLadowa* u : units) {
    if (stop()) return;
    if (u->aiOrder != AIO_GARRISON) continue;
    // A unit in a strong enough fortification stays where it is. Its order becomes AIO_CANCELLED,
    // which none of the loops below selects.
    if (fortified(*game, *u, hold)) {
      u->aiOrder = AIO_CANCELLED;
      continue;
    }
    if (onTarget(*u)) continue;
    bool inRange;
    {
      // The range has to be computed before it is asked about the target, as isInMoveRange would
      // otherwise judge by an older one.
      cWorkerStep step;
      u->computeMovementRange(true);
      inRange = u->isInMoveRange(u->aiTargetCol, u->aiTargetRow);
    }
    if (inRange) {
      // The cast yields null for an empty hex and for an occupant that is no land unit; in both
      // cases nobody is asked to step aside.
      auto* there = map.isInside(u->aiTargetCol, u->aiTargetRow)
                        ? dynamic_cast<cJednostkaLadowa*>(map.getHex(u->aiTargetCol, u->aiTargetRow)->unit)
                        : nullptr;
      // The conditions run from left to right, so aiMoveToBestHex is called only for another land
      // unit of the same country. Once that unit has left, backups aimed at this hex lose their
      // order and are free for other work.
      if (there && there != u && there->ownerId == me && there->aiMoveToBestHex()) {
        cWorkerStep step;
        for (cJednostkaLadowa* o : ownLandUnits)
          if (o->aiOrder == AIO_GARRISON_BACKUP && o->aiTargetCol == u->aiTargetCol &&
              o->aiTargetRow == u->aiTargetRow)
            setOrder(*o, AIO_NONE, -1, -1);
        // The first range was computed while the other unit still stood on the target, so it is
        // renewed before the garrison moves in.
        u->computeMovementRange(true);
      }
      moveTo(u, u->aiTargetCol, u->aiTargetRow);
      continue;
    }
    // The target is too far for this turn: rail or the long march comes first, and a plain move in
    // its direction is the last resort.
    if (towardUltimate(u)) continue;
    moveTo(u, u->aiTargetCol, u->aiTargetRow);
  }
  // 2. Backups.
  for (cJednostkaLadowa* u : units) {
    if (stop()) return;
    if (u->aiOrder != AIO_GARRISON_BACKUP || onTarget(*u)) continue;
    // Backups use the same ladder as distant garrisons: rail, then march, then an ordinary move
    // from a newly computed range. They are not held back by fortifications.
    if (towardUltimate(u)) continue;
    moveFromRange(u, u->aiTargetCol, u->aiTargetRow);
  }
  // 3. Advances.
  for (cJednostkaLadowa* u : units) {
    if (stop()) return;
    if (u->aiOrder != AIO_ADVANCE || onTarget(*u)) continue;
    if (fortified(*game, *u, hold)) {
      u->aiOrder = AIO_CANCELLED;
      continue;
    }
    // Column -1 stands for no goal found. The search looks for a reachable hex that is not
    // friendly, touches a foreign unit and lies closest to the target, so an advance goes to the
    // contact line instead of straight for the city.
    sMapPos goal{-1, -1};
    {
      cWorkerStep step;
      // The unit is skipped, with its order kept, only if both the result and the list say that it
      // cannot go anywhere.
      if (u->computeMovementRange(true) <= 0 && u->reachableHexes.empty()) continue;
      int bestDistance = INT_MAX;
      for (const sReachableHex& h : u->reachableHexes) {
        if (!map.isInside(h.column, h.row)) continue;
        const sHex& hex = *map.getHex(h.column, h.row);
        if (hex.isFriendlyTo(me)) continue;
        // Contact means that at least one of the six neighbours holds a unit that is neither own
        // nor allied. The neighbour can be null at the edge of the map.
        bool contact = false;
        for (int d = 0; d < 6 && !contact; ++d) {
          const sHex* n = map.getNeighbour(h.column, h.row, d);
          contact = n && n->unit && n->unit->ownerId != me && !country->isAlliedWith(n->unit->ownerId);
        }
        if (!contact) continue;
        int dist = hexDistance(h.column, h.row, u->aiTargetCol, u->aiTargetRow);
        // Strictly smaller, so the first of several equal hexes stays: with distances 4, 2 and 2
        // the second hex is taken and the third ignored.
        if (dist < bestDistance) {
          bestDistance = dist;
          goal = {h.column, h.row};
        }
      }
    }
    // Without a contact hex the unit simply heads for its target.
    if (goal.column >= 0)
      moveTo(u, goal.column, goal.row);
    else
      moveTo(u, u->aiTargetCol, u->aiTargetRow);
  }
  // 4. The line of defence.
  moveUnitsToDefenceLine();
  // 5. Marches to the front.
  for (cJednostkaLadowa* u : units) {
    if (stop()) return;
    if (u->aiOrder != AIO_TO_FRONT || onTarget(*u)) continue;
    if (fortified(*game, *u, hold)) {
      u->aiOrder = AIO_CANCELLED;
      continue;
    }
    // Unlike garrisons and backups, a unit without an ultimate target does not try
    // aiMoveTowardTarget here but goes directly to the ordinary move.
    bool ultimate = u->aiUltimateTargetCol != -1 || u->aiUltimateTargetRow != -1;
    if (ultimate && towardUltimate(u)) continue;
    moveFromRange(u, u->aiTargetCol, u->aiTargetRow);
  }
  // 6. Build-up toward the current targets.
  const auto& targets = country->aiData.CurrentTargets;
  for (cJednostkaLadowa* u : units) {
    if (stop()) return;
    if (u->aiOrder != AIO_BUILD_UP) continue;
    if (fortified(*game, *u, hold)) {
      u->aiOrder = AIO_CANCELLED;
      continue;
    }
    bool ultimate = u->aiUltimateTargetCol != -1 || u->aiUltimateTargetRow != -1;
    // Units with an ultimate target never reach the check for being stuck below, whatever becomes
    // of their march.
    if (ultimate) {
      if (!towardUltimate(u)) moveFromRange(u, u->aiTargetCol, u->aiTargetRow);
      continue;
    }
    // Points into the country's own target list, so it is used just to read the coordinates for
    // the move. With an empty list it stays null and the unit keeps its build-up order.
    const sAiTriple* nearest = nullptr;
    int bestDistance = INT_MAX;
    for (const sAiTriple& t : targets) {
      int d = hexDistance(u->col, u->row, t.a, t.b);
      if (d < bestDistance) {
        bestDistance = d;
        nearest = &t;
      }
    }
    if (!nearest) continue;
    int before = u->actionPoints;
    moveFromRange(u, nearest->a, nearest->b);
    // A unit that had points and spent none could not get closer: 3 before and 3 after marks it as
    // stuck. One that began with 0 proves nothing and keeps its order.
    if (before > 0 && u->actionPoints == before) u->aiOrder = AIO_BUILD_UP_STUCK;
  }
}

namespace {
// The walk from a unit's hex outward to the first enemy city (another type than resources, else
// the first resources city), for every idle unit of one pass. Most units stand far from any enemy
// city: the hexes with one are listed once per pass (no step of the pass changes a city's
// controller or a relation), and the walk is taken only when one lies within its reach, since it
// looks at nothing farther.
class cSeaTargetSearch {
 public:
  // Made once per pass. It keeps a reference to the map, which must therefore outlive it, and
  // lists the hexes whose city is controlled by a country at war with the given one.
  cSeaTargetSearch(const cMap& map, int countryId, int maxDistance) : map_(map), maxDistance_(maxDistance) {
    const int width = map.getWidth(), height = map.getHeight();
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c)
        if (const cCity* city = map.getHex(c, r)->city;
            city && countriesAtWar(city->getControllerId(), countryId))
          enemyCities_.push_back({c, r});
    // One byte per hex, row by row: on a map 100 wide, column 7 in row 2 has index 207. The cast
    // makes the product a size_t before it is multiplied.
    seen_.assign(static_cast<size_t>(width) * height, 0);
  }

  // Tries the cheap distance test first and walks only if that succeeds. Afterwards just the hexes
  // touched by the walk are cleared, which costs less than wiping the whole map; without it the
  // next unit would find them already visited.
  cCity* cityFrom(const sHex* start, const cCountry* country) {
    if (!start || !country || !enemyCityInReach(*start)) return nullptr;
    cCity* found = walkFrom(*start, country);
    for (const size_t i : marked_) seen_[i] = 0;
    marked_.clear();
    return found;
  }

 private:
  // The walk reaches the start and, while a hex's distance + 1 is under the maximum, the hexes
  // one step farther: nothing beyond max(maxDistance - 1, 0).
  bool enemyCityInReach(const sHex& start) const {
    // With a maximum of 5 the reach is 4; with 1 or 0 it is 0 and only the start hex counts.
    const int reach = std::max(maxDistance_ - 1, 0);
    return std::any_of(enemyCities_.begin(), enemyCities_.end(), [&](const sMapPos& p) {
      return hexDistance(start.column, start.row, p.column, p.row) <= reach;
    });
  }

  // A breadth-first walk that looks at no terrain, owner or unit, so water does not stop it. Hexes
  // leave the queue in order of distance, hence the first city of another type is also a nearest
  // one and ends the walk. A resources city is only remembered: one at distance 1 loses to a
  // normal city at distance 4.
  cCity* walkFrom(const sHex& start, const cCountry* country) {
    const int width = map_.getWidth();
    auto mark = [&](int c, int r) {
      const size_t i = static_cast<size_t>(r) * width + c;
      // A hex can be reached from two neighbours of the inner ring; the mark keeps it from being
      // queued twice.
      if (seen_[i]) return false;
      seen_[i] = 1;
      marked_.push_back(i);
      return true;
    };
    std::deque<sMapPos> queue{{start.column, start.row}};
    mark(start.column, start.row);
    cCity* resources = nullptr;
    while (!queue.empty()) {
      sMapPos p = queue.front();
      queue.pop_front();
      if (cCity* c = map_.getHex(p.column, p.row)->city;
          c && countriesAtWar(c->getControllerId(), country->id)) {
        if (c->type != CT_RESOURCES) return c;
        if (!resources) resources = c;
      }
      int dist = hexDistance(start.column, start.row, p.column, p.row);
      if (dist + 1 >= maxDistance_) continue;
      for (int d = 0; d < 6; ++d) {
        int nc, nr;
        cMap::neighbourPosition(p.column, p.row, d, nc, nr);
        // Bounds come first, then only steps that lead away from the start are taken. This keeps
        // the queue sorted by distance, on which the choice of the nearest city rests.
        if (!map_.isInside(nc, nr) || hexDistance(start.column, start.row, nc, nr) <= dist) continue;
        if (mark(nc, nr)) queue.push_back({nc, nr});
      }
    }
    return resources;
  }

  const cMap& map_;
  int maxDistance_;
  std::vector<sMapPos> enemyCities_;
  // All zero between two calls of cityFrom; marked_ holds the indexes that have to be set back.
  std::vector<uint8_t> seen_;
  std::vector<size_t> marked_;
};
}  // namespace

// Hands out orders without moving anybody: each idle unit with an enemy city in reach gets an
// advance on it, which the advance pass of executeOperationalMoves can then carry out. The result
// tells whether at least one order was given.
bool cCountryAI::findNewSeaTargets() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return false;
  cWorkerStep step;
  const int maxDistance = country->consts.getInt(kSlot_AdditionalOperationalStageForAI_MaximumDistanceOfCity);
  cSeaTargetSearch search(*game->map, country->id, maxDistance);
  bool any = false;
  for (cJednostkaLadowa* u : ownLandUnits) {
    if (u->actionPoints <= 0 || !game->map->isInside(u->col, u->row)) continue;
    // Units on a safe front count as idle too, except infantry divisions and corps, which go on
    // holding it.
    bool idle =
        u->aiOrder == AIO_NONE || u->aiOrder == AIO_IDLE ||
        (u->aiOrder == AIO_SAFE_FRONT && u->type != UT_INFANTRY_DIVISION && u->type != UT_INFANTRY_CORPS);
    if (!idle) continue;
    u->computeMovementRange(true);
    // A unit that cannot leave its hex could not start an advance, so no search is spent on it.
    if (u->reachableHexes.empty()) continue;
    if (cCity* c = search.cityFrom(game->map->getHex(u->col, u->row), country)) {
      setOrder(*u, AIO_ADVANCE, c->col, c->row);
      any = true;
    }
  }
  return any;
}

// Works in three stages: drop targets that no longer need an invasion, find a friendly gathering
// city for each one left, then spread the free units over those cities. In a target entry a and b
// are the column and row, and c is the strength wanted, with -1 for no limit.
void cCountryAI::buildUpInvasionForces() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  cWorkerStep step;
  cMap& map = *game->map;
  const int me = country->id;
  auto& targets = country->aiData.CurrentTargets;
  // A target goes once its hex belongs to the country itself, to an ally or to a country it is
  // already at war with. Hexes without an owner stay. The owner counts here, not the controller.
  targets.remove_if([&](const sAiTriple& t) {
    if (!map.isInside(t.a, t.b)) return false;
    int owner = map.getHex(t.a, t.b)->ownerId;
    return owner != 0 && (friendlyToMover(owner, me) || countriesAtWar(me, owner));
  });
  // Pairs a gathering city with a copy of its target and the strength assigned so far. Two targets
  // may share one city and then form two candidates.
  struct sCandidate {
    cCity* city;
    sAiTriple entry;
    float gathered;
  };
  std::vector<sCandidate> candidates;
  for (const sAiTriple& t : targets) {
    cCity* region = game->temp.regionAt(t.a, t.b);
    if (!region) {
      logLine(L"WARNING: Target hex (%i,%i) does not belong to any city!", t.a, t.b);
      continue;
    }
    // If the target's own region city is friendly, it is the gathering place and its neighbours
    // are not searched.
    if (friendlyToMover(region->getControllerId(), me)) {
      candidates.push_back({region, t, 0});
      continue;
    }
    cCity* best = nullptr;
    int bestDistance = INT_MAX;
    int n = region->diagramNode;
    // A region without a valid node in the diagram has no links to follow, so its target gets no
    // candidate.
    if (n >= 0 && n < static_cast<int>(game->citiesDiagram.nodes.size()))
      for (const sCityLink& l : game->citiesDiagram.nodes[static_cast<size_t>(n)].links) {
        if (l.target < 0 || l.target >= static_cast<int>(game->citiesDiagram.nodes.size())) continue;
        cCity* c = game->citiesDiagram.nodes[static_cast<size_t>(l.target)].city;
        if (!c || !friendlyToMover(c->getControllerId(), me)) continue;
        int d = hexDistance(c->col, c->row, t.a, t.b);
        // Measured to the target hex, not to the region's city; of equally near cities the first
        // link wins.
        if (d < bestDistance) {
          bestDistance = d;
          best = c;
        }
      }
    if (best) candidates.push_back({best, t, 0});
  }
  if (candidates.empty()) {
    logLine(L"WARNING: cannot build up forces for invasion! No own/allied cities near invasion target!");
    return;
  }
  for (cJednostkaLadowa* u : ownLandUnits) {
    // Only units without a task, on the way to the front or on a safe front are drawn in.
    // Garrisons, backups and advances keep their orders.
    if (u->aiOrder != AIO_NONE && u->aiOrder != AIO_IDLE && u->aiOrder != AIO_TO_FRONT &&
        u->aiOrder != AIO_SAFE_FRONT)
      continue;
    // Hops are counted from the city of the region in which the unit stands, so a unit without one
    // cannot be compared and is left out.
    const cCity* home = u->getRegionCity();
    if (!home) continue;
    cCity* chosen = nullptr;
    int bestHops = INT_MAX;
    for (const sCandidate& c : candidates) {
      if (!game->strategicMoves.canMoveStrategically(u, c.city)) continue;
      // A candidate with a limit closes once its strength is met. With 20 wanted and units of 8
      // the sum goes 8, 16, 24: the third unit is still accepted at 16, so the last one may exceed
      // the limit.
      if (c.entry.c != -1 && !(static_cast<float>(c.entry.c) > c.gathered)) continue;
      int hops = c.city->landDistanceTo(*home);
      // A negative distance rules the city out; without this test it would win as the smallest.
      if (hops < 0) continue;
      if (hops < bestHops) {
        bestHops = hops;
        chosen = c.city;
      }
    }
    if (!chosen) continue;
    // Goes over the candidates again because several may share the chosen city. Each open one
    // gives the same order, and those with a limit add the unit's strength to their own sum.
    for (sCandidate& c : candidates) {
      if (c.city != chosen) continue;
      if (c.entry.c == -1) {
        u->giveAiOrder(AIO_BUILD_UP, chosen->col, chosen->row, bestHops);
      } else if (c.gathered < static_cast<float>(c.entry.c)) {
        u->giveAiOrder(AIO_BUILD_UP, chosen->col, chosen->row, bestHops);
        c.gathered += u->getEffectiveStrength();
      }
    }
  }
}

// Filters the caller's list in place and keeps its order; what remains is controlled by countries
// at war with the given one.
void cCountryAI::keepEnemyCities(std::vector<cCity*>& cities, int countryId) const {
  std::erase_if(cities, [countryId](const cCity* c) {
    int ctl = c->getControllerId();
    return ctl == countryId || !countriesAtWar(countryId, ctl);
  });
}

// --- deployment

std::vector<cCity*> cCountryAI::collectDeploymentCities() const {
  // A city qualifies if its hex is controlled by this country, it is no resources city and there
  // is room in it or beside it. Supply matters only during a war.
  std::vector<cCity*> out;
  cModel* game = gModel();
  if (!game || !country || !game->map) return out;
  cMap& map = *game->map;
  const int me = country->id;
  const bool atWar = country->isAtWarWithAnyone();
  // Integer division rounds down: a maximum of 9 gives 4, so a city with supply 4 still passes.
  const int half = country->consts.getInt(kSlot_SupplyLevels_MaximumSupply) / 2;
  for (cCity* c : pointers(game->cities)) {
    if (c->type == CT_RESOURCES || !map.isInside(c->col, c->row)) continue;
    const sHex& h = *map.getHex(c->col, c->row);
    if (h.controllerId != me) continue;
    if (atWar) {
      // Entries are stored by country id minus 1, so country 3 reads index 2. An index beyond the
      // list counts as supply 0, and the city then fails the wartime test unless half is 0 as
      // well.
      size_t i = static_cast<size_t>(me - 1);
      int supply = i < c->supplyInfo.size() ? c->supplyInfo[i] : 0;
      if (supply < half) continue;
    }
    // A free city hex is enough. Otherwise one neighbouring hex has to be empty, on land and
    // controlled by this country; neighbours off the map are null.
    bool room = !h.unit;
    for (int d = 0; d < 6 && !room; ++d) {
      const sHex* n = map.getNeighbour(c->col, c->row, d);
      room = n && !n->unit && n->controllerId == me && n->isLand();
    }
    if (room) out.push_back(c);
  }
  return out;
}

// Lists ports in the order of the sea graph's nodes, and executeDeployments uses the first. The
// controller of the node's main hex decides, so a captured port counts for its captor.
std::vector<cCity*> cCountryAI::collectOwnPorts() const {
  std::vector<cCity*> out;
  cModel* game = gModel();
  if (!game || !country || !game->map) return out;
  for (const auto& node : game->seaGraph.nodes) {
    if (node->kind != SNK_PORT || !game->map->isInside(node->mainColumn, node->mainRow)) continue;
    const sHex& h = *game->map->getHex(node->mainColumn, node->mainRow);
    if (h.city && h.controllerId == country->id) out.push_back(h.city);
  }
  return out;
}

// Takes only units ready this turn, in the order of the pool; deployFromReserve always tries the
// first one.
std::vector<cJednostka*> cCountryAI::collectReserveLandUnits() const {
  std::vector<cJednostka*> out;
  cModel* game = gModel();
  if (!game || !country) return out;
  for (cJednostka* u : pointers(game->reservePool))
    if (u->ownerId == country->id && u->category == UC_LAND && u->availableInTurns == 0) out.push_back(u);
  return out;
}

std::vector<cJednostka*> cCountryAI::collectReserveOtherUnits() const {
  std::vector<cJednostka*> out;
  cModel* game = gModel();
  if (!game || !country) return out;
  for (cJednostka* u : pointers(game->reservePool))
    if (u->ownerId == country->id && u->category != UC_LAND && u->availableInTurns == 0) out.push_back(u);
  return out;
}

namespace {
// The most production points; the running best is the truncated value of the best so far.
cCity* mostProduction(const std::vector<cCity*>& cities, bool (*accept)(const cCountryAI&, const cCity*),
                      const cCountryAI& ai) {
  cCity* best = nullptr;
  // Starts below zero so that a city with 0 points can win too. Because the best is truncated, 7.8
  // is remembered as 7 and a later city with 7.5 replaces it.
  int bestPoints = -1;
  for (cCity* c : cities) {
    if (accept && !accept(ai, c)) continue;
    if (c->productionPoints > static_cast<float>(bestPoints)) {
      best = c;
      bestPoints = static_cast<int>(c->productionPoints);
    }
  }
  return best;
}
}  // namespace

// Reinforces the front city with the lowest strength. Cities for which getCityFrontStrength
// returns false are no candidates; if none is left, the city with the most production is taken.
cCity* cCountryAI::chooseLandDeploymentCity(const std::vector<cCity*>& cities) const {
  cCity* best = nullptr;
  int bestStrength = INT_MAX;
  for (cCity* c : cities) {
    int strength = -1;
    if (!getCityFrontStrength(c, &strength)) continue;
    if (strength < bestStrength) {
      bestStrength = strength;
      best = c;
    }
  }
  if (best) return best;
  return mostProduction(cities, nullptr, *this);
}

// Looks first among cities that lie on no front and turns to the full list only if there are none.
// The filter captures nothing, as mostProduction takes a plain function pointer and passes the AI
// along.
cCity* cCountryAI::chooseAirDeploymentCity(const std::vector<cCity*>& cities) const {
  if (cCity* c = mostProduction(
          cities, [](const cCountryAI& ai, const cCity* city) { return !ai.isCityOnAnyFront(city); }, *this))
    return c;
  return mostProduction(cities, nullptr, *this);
}

// Places one unit per round and collects cities and units anew each time, since a placed unit uses
// up room and leaves the reserve. It ends when either list is empty or the worker is asked to
// stop.
void cCountryAI::deployFromReserve(bool land) {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  // A unit that cannot be placed stays in the reserve and is not tried again this turn.
  std::vector<const cJednostka*> refused;
  for (;;) {
    if (threadStopRequested()) return;
    cJednostka* unit = nullptr;
    sMapPos at{-1, -1};
    bool placed = false, shown = false;
    {
      cWorkerStep step;
      std::vector<cCity*> cities = collectDeploymentCities();
      std::vector<cJednostka*> units = land ? collectReserveLandUnits() : collectReserveOtherUnits();
      // Without this filter a unit that cannot be placed would be first in every round and the
      // loop would never end.
      std::erase_if(units, [&](const cJednostka* u) {
        return std::find(refused.begin(), refused.end(), u) != refused.end();
      });
      if (cities.empty() || units.empty()) return;
      cCity* city = land ? chooseLandDeploymentCity(cities) : chooseAirDeploymentCity(cities);
      unit = units.front();
      if (city) city->findDeployHex(&at, country->id);
      // The column is still -1 if no city was chosen or no hex was found; the unit then counts as
      // refused.
      if (at.column >= 0 && unit->deployNear(at.column, at.row)) {
        placed = true;
        unit->spottedLevel = SL_NOT_SEEN;
        unit->refreshSpottedLevel(game->temp.lastPlayerCountry);
        if (unit->isFullySpotted() && game->temp.showActions) {
          shown = true;
          // Hidden again after the check so that the view moves to the hex first; the unit appears
          // only after the pause before deployment.
          unit->spottedLevel = SL_NOT_SEEN;
          game->map->centerAtHex(at.column, at.row, true);
        }
      } else {
        refused.push_back(unit);
      }
    }
    if (!placed) continue;
    ++record_.deployments;
    if (shown) {
      bool going = pauseMoves(DELAY_AI_DEPLOY_BEFORE, __LINE__);
      {
        cWorkerStep step;
        // Set even if the pause was cut short, so a unit already on the map does not remain hidden
        // when the worker stops.
        unit->spottedLevel = SL_FULL;
      }
      if (!going || !pauseMoves(DELAY_AI_DEPLOY_AFTER, __LINE__)) return;
    }
  }
}

void cCountryAI::deployReserveLandUnits() { deployFromReserve(true); }
void cCountryAI::deployOtherReserveUnits() { deployFromReserve(false); }

// Sends ready ships from the naval reserve to sea one at a time, always through the first own
// port. The lists are read again each round because a deployed ship leaves the reserve.
void cCountryAI::executeDeployments() {
  cModel* game = gModel();
  if (!game || !country) return;
  for (;;) {
    if (threadStopRequested()) return;
    cWorkerStep step;
    std::vector<cCity*> ports = collectOwnPorts();
    cJednostkaMorska* ship = nullptr;
    for (cJednostkaMorska* s : pointers(game->navalReserve))
      if (s->ownerId == country->id && s->availableInTurns == 0) {
        ship = s;
        break;
      }
    if (ports.empty() || !ship) return;
    cCity* port = ports.front();
    int node = game->seaGraph.findNodeAtHex(port->col, port->row);
    if (node == -1) return;
    logLine(L"%s is deploying %s in %s", country->getDisplayName(), ship->name, port->name);
    // The size of the reserve shows whether the ship really left it, since the result of joining
    // the fleet is not used.
    const size_t before = game->navalReserve.size();
    ship->joinFleetAt(node);
    // A ship that stayed in the reserve would be chosen again for ever.
    if (game->navalReserve.size() >= before) return;
    logLine(L"Deployment succesful.");  // the log's spelling kept
    ++record_.deployments;
  }
}

}  // namespace vh
