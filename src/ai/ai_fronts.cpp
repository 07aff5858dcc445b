// Fronts and force estimates: the forces of each side per cities-diagram node, the fronts of
// contested nodes, their ratios and states, the rescue of critical fronts and the front queries.
#include <algorithm>
#include <climits>

#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Returns null for an index outside the diagram, and also for a node that has no city, so callers
// that did not check the node must test the result.
cCity* cityOfNode(const cModel& game, int node) {
  if (node < 0 || node >= static_cast<int>(game.citiesDiagram.nodes.size())) return nullptr;
  return game.citiesDiagram.nodes[static_cast<size_t>(node)].city;
}

// Maps a unit to the node of the city whose region it stands in. It gives -1 when there is no such
// city or its node lies outside the diagram; any other result is a valid index into nodeForces
// once that is sized to the diagram.
int nodeOfUnit(const cModel& game, const cUnit* u) {
  const cCity* c = game.temp.regionAt(u->col, u->row);
  if (!c) return -1;
  int n = c->diagramNode;
  return n >= 0 && n < static_cast<int>(game.citiesDiagram.nodes.size()) ? n : -1;
}

// Own and allied controllers are friendly. The test for 0 comes first, so a city without a
// controller is not counted for either side.
bool friendlyToFront(int controller, int me) {
  return controller != 0 && (controller == me || countryAlliedWith(me, controller));
}

}  // namespace

// Fills nodeForces from the own, allied and enemy unit lists, which must be up to date. The totals
// start from zero, so it can be called again after each move. This also clears frontAssigned,
// which buildFronts sets anew, and the sums become front totals in updateFrontStates.
void cCountryAI::computeNodeStrengths() {
  cModel* game = gModel();
  if (!game || !country) return;
  cWorkerStep step;
  nodeForces.assign(game->citiesDiagram.nodes.size(), sAINodeForces{});
  auto nodeName = [&](int n) -> const std::wstring& { return cityOfNode(*game, n)->name; };
  for (cJednostkaLadowa* u : ownLandUnits) {
    int n = nodeOfUnit(*game, u);
    if (n < 0) {
      logLine(L"Wlasna %s nie ma po\u0142\u0105czenia z zadnym miastem", u->name);
      continue;
    }
    sAINodeForces& f = nodeForces[static_cast<size_t>(n)];
    float s = u->getEffectiveStrength();
    // Own units enter both sums, allied ones only the friendly sum. An own unit of 4.0 and an
    // allied one of 3.0 at a node give 7.0 friendly and 4.0 own.
    f.friendlyLandStrength += s;
    f.ownLandStrength += s;
    f.ownUnitCount += 1;
    logLine(L"Wlasna %s Wezel %s. Dod.sile %5.2f. Silawezla=%5.2f", u->name, nodeName(n), s,
            f.friendlyLandStrength);
  }
  for (cJednostkaLadowa* u : alliedLandUnits) {
    int n = nodeOfUnit(*game, u);
    if (n < 0) continue;
    sAINodeForces& f = nodeForces[static_cast<size_t>(n)];
    float s = u->getEffectiveStrength();
    f.friendlyLandStrength += s;
    logLine(L"Nasza %s Wezel %s. Dod.sile %5.2f. Silawezla=%5.2f", u->name, nodeName(n), s,
            f.friendlyLandStrength);
  }
  for (cJednostkaLadowa* u : enemyLandUnits) {
    // Cleared before the node test, so enemy units outside any city region also lose the attack
    // hexes noted earlier.
    u->aiAttackHexes.clear();
    int n = nodeOfUnit(*game, u);
    if (n < 0) continue;
    sAINodeForces& f = nodeForces[static_cast<size_t>(n)];
    float s = u->getEffectiveStrength();
    f.enemyLandStrength += s;
    logLine(L"Wroga %s Wezel %s. Dod.sile %5.2f. Silawezla=%5.2f", u->name, nodeName(n), s,
            f.enemyLandStrength);
  }
  logLine(L"==Lotnicze:");
  for (cJednostka* u : ownAirUnits) {
    int n = nodeOfUnit(*game, u);
    // Strategic bombers are left out of the air forces of all three sides, so they influence
    // neither the counts nor the strengths of a front.
    if (n < 0 || u->type == UT_STRATEGIC_BOMBER) continue;
    sAINodeForces& f = nodeForces[static_cast<size_t>(n)];
    f.friendlyAirCount += 1;
    f.ownAirCount += 1;
    f.ownUnitCount += 1;
    // Air strength is a separate whole-number sum from getStrengthValue. It is not mixed into the
    // land strength, from which the ratio of a front is computed.
    f.friendlyAirStrength += u->getStrengthValue();
    f.ownAirStrength += u->getStrengthValue();
    logLine(L"Wlasna %s Wezel %s. Dod.PS %i. Silawezla=%i", u->name, nodeName(n), u->getStrengthValue(),
            f.friendlyAirStrength);
  }
  for (cJednostka* u : alliedAirUnits) {
    int n = nodeOfUnit(*game, u);
    if (n < 0 || u->type == UT_STRATEGIC_BOMBER) continue;
    sAINodeForces& f = nodeForces[static_cast<size_t>(n)];
    f.friendlyAirCount += 1;
    f.friendlyAirStrength += u->getStrengthValue();
    logLine(L"Nasza %s Wezel %s. Dod.PS %i. Silawezla=%i", u->name, nodeName(n), u->getStrengthValue(),
            f.friendlyAirStrength);
  }
  for (cJednostka* u : enemyAirUnits) {
    u->aiAttackHexes.clear();
    int n = nodeOfUnit(*game, u);
    if (n < 0 || u->type == UT_STRATEGIC_BOMBER) continue;
    sAINodeForces& f = nodeForces[static_cast<size_t>(n)];
    f.enemyAirCount += 1;
    f.enemyAirStrength += u->getStrengthValue();
    logLine(L"Wroga %s Wezel %s. Dod.PS %i. Silawezla=%i", u->name, nodeName(n), u->getStrengthValue(),
            f.enemyAirStrength);
  }
}

// Groups contested cities into fronts. From a friendly city with a land link to an enemy one, a
// front spreads along land links between cities whose controllers are at war. It reads the city
// controllers, not the strengths, so the states must be computed afterwards by updateFrontStates.
void cCountryAI::buildFronts() {
  cModel* game = gModel();
  fronts.clear();
  if (!game || !country) return;
  cWorkerStep step;
  const auto& nodes = game->citiesDiagram.nodes;
  // The flags below are indexed by node, so the table must match the diagram. If the sizes differ,
  // the forces counted before are lost and start from zero.
  if (nodeForces.size() != nodes.size()) nodeForces.assign(nodes.size(), sAINodeForces{});
  for (sAINodeForces& f : nodeForces) f.frontAssigned = false;
  const int me = country->id;
  auto controller = [&](int n) { return nodes[static_cast<size_t>(n)].city->getControllerId(); };
  for (size_t b = 0; b < nodes.size(); ++b) {
    // The city test stands first because the controller lookup reads the city without a check of
    // its own. Nodes already taken into a front do not start another.
    if (!nodes[b].city || nodeForces[b].frontAssigned ||
        !friendlyToFront(controller(static_cast<int>(b)), me))
      continue;
    for (const sCityLink& link : nodes[b].links) {
      if (link.kind != CL_LAND || link.target < 0 || link.target >= static_cast<int>(nodes.size())) continue;
      if (!nodes[static_cast<size_t>(link.target)].city) continue;
      if (nodeForces[static_cast<size_t>(link.target)].frontAssigned) continue;
      if (!countriesAtWar(me, controller(link.target))) continue;
      sAIFront front;
      nodeForces[b].frontAssigned = true;
      front.name = L"Front miasta " + nodes[b].city->name;
      front.nodes.push_back(static_cast<int>(b));
      // The vector grows while it is walked, which makes this a breadth-first search. An index is
      // needed here, since adding a node may move the elements and spoil an iterator.
      for (size_t i = 0; i < front.nodes.size(); ++i) {
        int e = front.nodes[i];
        int ce = controller(e);
        for (const sCityLink& l : nodes[static_cast<size_t>(e)].links) {
          if (l.kind != CL_LAND || l.target < 0 || l.target >= static_cast<int>(nodes.size())) continue;
          if (!nodes[static_cast<size_t>(l.target)].city ||
              nodeForces[static_cast<size_t>(l.target)].frontAssigned)
            continue;
          int ci = controller(l.target);
          // The two ends must be at war with each other and at least one must be friendly. In a
          // chain of own A, enemy B, own C and own D, the front takes A, B and C; D stays out,
          // because C and D are not at war, unless it touches an enemy node of the front itself.
          if (countriesAtWar(ce, ci) && (friendlyToFront(ce, me) || friendlyToFront(ci, me))) {
            // Marked at the moment it is added, so a node reached over several links enters the
            // front once.
            nodeForces[static_cast<size_t>(l.target)].frontAssigned = true;
            front.nodes.push_back(l.target);
          }
        }
      }
      // A later link of B to a node still free (an enemy of the AI country that is not at war
      // with B's controller) opens another front from B.
      fronts.push_back(std::move(front));
    }
  }
  logLine(L"Kraj ID = %d (%s) zaktualizowal liste frontow do liczby %d", me, country->getDisplayName(),
          static_cast<int>(fronts.size()));
}

// Adds the node forces up to front totals, derives ratio and state from them, and spreads the
// state to the cities. computeNodeStrengths and buildFronts must have run in that order, otherwise
// the sums describe old positions or old fronts. Totals are reset first, so repeated calls do not
// add up.
void cCountryAI::updateFrontStates() {
  cModel* game = gModel();
  if (!game) return;
  cWorkerStep step;
  for (sAIFront& f : fronts) {
    f.friendlyLandStrength = f.ownLandStrength = f.enemyLandStrength = 0;
    f.friendlyAirCount = f.ownAirCount = f.enemyAirCount = 0;
    f.friendlyAirStrength = f.ownAirStrength = f.enemyAirStrength = 0;
    for (int n : f.nodes) {
      if (n < 0 || n >= static_cast<int>(nodeForces.size())) continue;
      const sAINodeForces& x = nodeForces[static_cast<size_t>(n)];
      f.friendlyLandStrength += x.friendlyLandStrength;
      f.ownLandStrength += x.ownLandStrength;
      f.enemyLandStrength += x.enemyLandStrength;
      f.friendlyAirCount += x.friendlyAirCount;
      f.ownAirCount += x.ownAirCount;
      f.enemyAirCount += x.enemyAirCount;
      f.friendlyAirStrength += x.friendlyAirStrength;
      f.ownAirStrength += x.ownAirStrength;
      f.enemyAirStrength += x.enemyAirStrength;
    }
    // Only land strength decides the ratio and thus the state; the air totals are kept for the log
    // and other readers.
    f.ratio = frontRatio(f.friendlyLandStrength, f.enemyLandStrength);
    f.state = frontStateOf(f.ratio);
  }
  // The table follows the index of the city, not its diagram node. Cities outside the fronts keep
  // FS_NO_FRONT, and a city that opened two fronts ends with the state of the later one.
  cityFrontState.assign(game->cities.size(), FS_NO_FRONT);
  for (const sAIFront& f : fronts)
    for (int n : f.nodes)
      if (cCity* c = cityOfNode(*game, n))
        if (int i = cityIndex(c); i >= 0) cityFrontState[static_cast<size_t>(i)] = f.state;
}

// Reads the table left by updateFrontStates. An unknown city, or a table not yet filled, gives
// FS_NO_FRONT instead of an error.
int cCountryAI::frontStateOfCity(const cCity* city) const {
  int i = cityIndex(city);
  return i >= 0 && i < static_cast<int>(cityFrontState.size()) ? cityFrontState[static_cast<size_t>(i)]
                                                               : FS_NO_FRONT;
}

// Critical counts as threatened here, so callers need not ask for the worse state separately.
bool cCountryAI::hasThreatenedFront() const {
  return std::any_of(fronts.begin(), fronts.end(),
                     [](const sAIFront& f) { return f.state == FS_THREATENED || f.state == FS_CRITICAL; });
}

void cCountryAI::printFront(const sAIFront& f) const {
  cModel* game = gModel();
  logLine(L"FRONT: %s", f.name);
  logLine(L"Jedn lotn: Nasze=%i Wlasne=%i Wrogie=%i", f.friendlyAirCount, f.ownAirCount, f.enemyAirCount);
  logLine(L"Sila lotn: Nasza=%i Wlasna=%i Wroga=%i", f.friendlyAirStrength, f.ownAirStrength,
          f.enemyAirStrength);
  logLine(L"Si\u0142a l\u0105dowa: Nasza=%.2f Wlasna=%.2f Wroga=%.2f", f.friendlyLandStrength,
          f.ownLandStrength, f.enemyLandStrength);
  logLine(L"Stan frontu = %i", f.state);
  logLine(L"MIASTA FRONTOWE:");
  logLine(L"|");
  if (game)
    for (int n : f.nodes)
      if (const cCity* c = cityOfNode(*game, n)) logLine(L"|- %s", c->name);
  logLine(L"-");
}

void cCountryAI::logFrontSummary(const sAIFront& f) const {
  cModel* game = gModel();
  // An empty front or a node without a city gives an empty name in the log line instead of a null
  // access.
  const cCity* first = game && !f.nodes.empty() ? cityOfNode(*game, f.nodes.front()) : nullptr;
  logLine(L"Front (%s), miasta: %i, Przewaga=%.2f", first ? first->name : std::wstring(),
          static_cast<int>(f.nodes.size()), f.ratio);
}

// Compares friendly land strength, own and allied together. Of equal nodes the first in the
// front's order stays, and -1 comes back if no node has an entry in nodeForces.
int cCountryAI::getStrongestFrontNode(const sAIFront& f) const {
  int best = -1;
  for (int n : f.nodes) {
    if (n < 0 || n >= static_cast<int>(nodeForces.size())) continue;
    if (best < 0 || nodeForces[static_cast<size_t>(n)].friendlyLandStrength >
                        nodeForces[static_cast<size_t>(best)].friendlyLandStrength)
      best = n;
  }
  return best;
}

// The mirror of the search above, with the same handling of ties and empty fronts. Who controls
// the node is not considered, so an enemy city with no friendly troops counts as 0 and can be the
// result.
int cCountryAI::getWeakestFrontNode(const sAIFront& f) const {
  int best = -1;
  for (int n : f.nodes) {
    if (n < 0 || n >= static_cast<int>(nodeForces.size())) continue;
    if (best < 0 || nodeForces[static_cast<size_t>(n)].friendlyLandStrength <
                        nodeForces[static_cast<size_t>(best)].friendlyLandStrength)
      best = n;
  }
  return best;
}

// Searches the fronts themselves by diagram node and not the table of states. A city on two fronts
// therefore matches the state of either one.
bool cCountryAI::isCityOnFrontInState(const cCity* city, int state) const {
  if (!city) return false;
  for (const sAIFront& f : fronts)
    if (f.state == state && std::find(f.nodes.begin(), f.nodes.end(), city->diagramNode) != f.nodes.end())
      return true;
  return false;
}

bool cCountryAI::isCityOnAnyFront(const cCity* city) const {
  if (!city) return false;
  for (const sAIFront& f : fronts)
    if (std::find(f.nodes.begin(), f.nodes.end(), city->diagramNode) != f.nodes.end()) return true;
  return false;
}

// Returns false and writes -1 when the city is null, lies on no front or has no force entry. The
// output pointer may be null if only the answer matters; a fraction in the strength is cut off.
bool cCountryAI::getCityFrontStrength(const cCity* city, int* out) const {
  if (city)
    for (const sAIFront& f : fronts)
      for (int n : f.nodes)
        if (n == city->diagramNode && n >= 0 && n < static_cast<int>(nodeForces.size())) {
          const sAINodeForces& x = nodeForces[static_cast<size_t>(n)];
          if (out) *out = static_cast<int>(x.ownLandStrength + x.friendlyLandStrength);
          return true;
        }
  if (out) *out = -1;
  return false;
}

// Picks the friendly front city with the fewest land hops, and among those with equal hops the
// nearest in hexes. A city at 2 hops and 7 hexes beats one at 2 hops and 9 hexes, and both beat
// one at 3 hops and 4 hexes. Null means no front, no home region or no suitable city.
cCity* cCountryAI::findBestFrontCityForUnit(cUnit* unit) const {
  cModel* game = gModel();
  if (!game || !country || !unit) return nullptr;
  const cCity* home = unit->getRegionCity();
  if (!home || fronts.empty()) return nullptr;
  const auto& nodes = game->citiesDiagram.nodes;
  const int me = country->id;
  auto* land = dynamic_cast<cJednostkaLadowa*>(unit);
  cCity* best = nullptr;
  int bestHops = INT_MAX, bestDistance = INT_MAX;
  for (const sAIFront& f : fronts)
    for (int n : f.nodes) {
      cCity* c = cityOfNode(*game, n);
      if (!c || !friendlyToFront(c->getControllerId(), me)) continue;
      // A city qualifies if the unit can be moved there strategically. Failing that, one friendly
      // neighbour over land is enough, as it leaves a way in that does not pass through the enemy.
      bool candidate = game->strategicMoves.canMoveStrategically(unit, c);
      if (!candidate)
        for (const sCityLink& l : nodes[static_cast<size_t>(n)].links) {
          const cCity* t = l.kind == CL_LAND ? cityOfNode(*game, l.target) : nullptr;
          if (t && friendlyToFront(t->getControllerId(), me)) {
            candidate = true;
            break;
          }
        }
      if (!candidate) continue;
      int hops = home->landDistanceTo(*c);
      // A march of several hops goes city by city through own and allied cities: a front city
      // with no such route is no place to send the unit (the order failed every turn).
      if (land && hops >= 0 && !land->hasAiRoute(c->col, c->row, hops)) continue;
      // One below the starting value of bestHops, so such a city can still be chosen when nothing
      // else was found, yet loses to any city with a real hop count.
      if (hops < 0) hops = INT_MAX - 1;  // unreachable over land: only when nothing better exists
      int distance = hexDistance(unit->col, unit->row, c->col, c->row);
      if (hops < bestHops || (hops == bestHops && distance < bestDistance)) {
        best = c;
        bestHops = hops;
        bestDistance = distance;
      }
    }
  return best;
}

// Friendly is judged from the given country, so cities of its allies are in the list as well as
// its own. They keep the order of the front's nodes.
std::vector<cCity*> cCountryAI::getFrontCitiesOf(const sAIFront& f, int countryId) const {
  std::vector<cCity*> out;
  cModel* game = gModel();
  if (!game) return out;
  for (int n : f.nodes)
    if (cCity* c = cityOfNode(*game, n); c && friendlyToFront(c->getControllerId(), countryId))
      out.push_back(c);
  return out;
}

// True only if the front has exactly one friendly city and the city of its first node has no free
// neighbour. The first node is the one buildFronts started from, until savePoorlyDefendedFronts
// sorts the nodes.
bool cCountryAI::frontHasSingleCityOf(const sAIFront& f, int countryId) const {
  cModel* game = gModel();
  if (!game || f.nodes.empty()) return false;
  if (getFrontCitiesOf(f, countryId).size() != 1) return false;
  const cCity* first = cityOfNode(*game, f.nodes.front());
  return first && first->hasNoFreeNeighbour();
}

// Sends units from quieter places to critical fronts, one per pass. The unit list is sorted once
// at the start, and the first unit in that order able to reach a needy city is taken. Afterwards
// the forces, fronts and states are those of the last pass.
void cCountryAI::savePoorlyDefendedFronts() {
  cModel* game = gModel();
  if (!game || !country) return;
  sortByEffectiveStrength(ownLandUnits);
  const std::wstring name = country->getDisplayName();
  // Each pass moves one unit; a unit moved once stays where it went for this step, so the
  // rescue ends after at most one pass per unit.
  std::vector<const cUnit*> moved;
  // With three units in the list there are at most four passes; the fourth finds each of them
  // moved already and ends the rescue.
  for (size_t pass = 0; pass <= ownLandUnits.size(); ++pass) {
    if (threadStopRequested()) return;
    logLine(L"[AI] %s: Saving poorly defended fronts", name);
    // These three must run in this order on each pass: the last move changed the forces, the
    // fronts are grouped anew, and the states are derived from both.
    computeNodeStrengths();
    buildFronts();
    updateFrontStates();
    for (const sAIFront& f : fronts) {
      logLine(L".");
      printFront(f);
      logLine(L",");
    }
    if (fronts.empty()) break;
    bool done = false;
    for (sAIFront& f : fronts) {
      if (done) break;
      if (f.state != FS_CRITICAL) continue;
      // Weakest nodes come first, so help goes where the fewest friendly troops stand. This
      // reorders the nodes of the front itself, so its first node is the weakest until buildFronts
      // runs again.
      std::stable_sort(f.nodes.begin(), f.nodes.end(), [&](int a, int b) {
        return nodeForces[static_cast<size_t>(a)].friendlyLandStrength <
               nodeForces[static_cast<size_t>(b)].friendlyLandStrength;
      });
      for (int n : f.nodes) {
        if (done) break;
        logLine(L",,");
        cCity* target = cityOfNode(*game, n);
        for (cJednostkaLadowa* u : ownLandUnits) {
          if (std::find(moved.begin(), moved.end(), u) != moved.end()) continue;
          const cCity* home = u->getRegionCity();
          if (!home) {
            logLine(L"oj nieladnie");
            continue;
          }
          // A unit whose home lies on a critical front is left there, since taking it would only
          // shift the danger. Garrison backups keep their task too.
          if (frontStateOfCity(home) == FS_CRITICAL || u->aiOrder == AIO_GARRISON_BACKUP) continue;
          int c = -1, r = -1;
          bool found;
          {
            cWorkerStep step;
            found = u->aiStrategicMoveTo(target, &c, &r);
          }
          // The position is filled in by the call above and is used only if that call succeeded;
          // otherwise the next unit is tried for the same city.
          if (!found) continue;
          PrzeniesStrategicznieJednostke(this, u, target, c, r);
          moved.push_back(u);
          // One move makes the strengths and states out of date, so the flag leaves all the loops
          // and the next pass counts afresh.
          done = true;
          break;
        }
      }
    }
    // A pass without a move has changed nothing, so another would give the same result.
    if (!done) break;
  }
  logLine(L"Cannot find other units. Ending saving poorly defended front procedure.");
}

}  // namespace vh
