// City defence cases: the garrisons each city needs (an infantry corps or division), the infantry
// sent to them, and the front duty of every other own land unit.
#include <algorithm>
#include <climits>
#include <deque>
#include <functional>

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

struct sAICityCase {
  cCity* city = nullptr;
  int wantsCorps = 0;
  bool rightUnitPresent = false;
  bool wrongUnitPresent = false;
};

struct sPick {
  cJednostkaLadowa* unit = nullptr;
  int hops = INT_MAX;
  int distance = INT_MAX;
};

bool friendlyTo(int controller, int me) {
  return controller != 0 && (controller == me || countryAlliedWith(me, controller));
}

// The nearer pick: fewer hops, then a distance not greater.
bool closerOrEqual(const sPick& a, const sPick& b) {
  return a.hops < b.hops || (a.hops == b.hops && a.distance <= b.distance);
}

// What the steps of the city cases share: the player, the map and the cities' diagram.
struct sCityCasesContext {
  cCountryAI& ai;
  cModel& game;
  cMap& map;
  const std::vector<sCityNode>& nodes;
  int me;
  std::function<int(const cCity*)> cityIndex;
};

// Last turn's orders end, except a capture that becomes a backup garrison and the orders that
// last several turns.
void resetStandingOrders(const std::vector<cJednostkaLadowa*>& units) {
  for (cJednostkaLadowa* u : units) {
    if (u->aiOrder == AIO_CAPTURE) {
      u->aiOrder = AIO_GARRISON_BACKUP;
    } else if (keepsOrderAcrossTurns(u->aiOrder)) {
      // A sea transport or invasion takes several turns: its units keep their march and wait.
    } else {
      u->aiOrder = AIO_NONE;
      u->aiTargetCol = u->aiTargetRow = -1;
      u->aiUltimateTargetCol = u->aiUltimateTargetRow = -1;
    }
  }
}

// The garrison a city wants: 1 an infantry corps, 0 a division, -1 none.
int garrisonWanted(const sCityCasesContext& k, const cCity* c) {
  const int me = k.me;
  const cCountryAI& ai = k.ai;
  const int ctl = c->getControllerId();
  const bool mine = ctl == me;
  int wants = -1;
  if (mine && c->getOriginalOwnerId() == me && (c->type == CT_SUPPLY || c->type == CT_SUPPLY_PORT))
    wants = 1;  // NOLINT(bugprone-branch-clone): one line per reason, as the rule lists them
  else if (mine && (ai.isCityOnFrontInState(c, FS_THREATENED) || ai.isCityOnFrontInState(c, FS_CRITICAL)))
    wants = 1;
  else if (mine && (c->type == CT_SUPPLY_PORT || c->type == CT_PORT))
    wants = 0;  // NOLINT(bugprone-branch-clone): one line per reason, as the rule lists them
  else if (mine && c->getOriginalOwnerId() != me && c->victoryPoints > 0)
    wants = 0;
  else if (mine && ai.isCityOnFrontInState(c, FS_SAFE))
    wants = 0;
  else if (ai.country->isCityInAiList(c))
    wants = 0;
  return wants;
}

// The cities on the map, empty or held by an own unit, that want a garrison.
std::vector<sAICityCase> collectCityCases(const sCityCasesContext& k) {
  std::vector<sAICityCase> cases;
  for (cCity* c : pointers(k.game.cities)) {
    if (c->type == CT_RESOURCES || !k.map.isInside(c->col, c->row)) continue;
    const cUnit* there = k.map.getHex(c->col, c->row)->unit;
    if (there && there->ownerId != k.me) continue;
    const int wants = garrisonWanted(k, c);
    if (wants >= 0) cases.push_back({c, wants, false, false});
  }
  return cases;
}

// Own infantry already in a city stays as its garrison, or as a backup when it is not the kind
// the city wants.
void keepPresentGarrisons(const sCityCasesContext& k, std::vector<sAICityCase>& cases) {
  for (sAICityCase& c : cases) {
    logLine(L"Sprawdzam miasto %s ", c.city->name);
    auto* u = dynamic_cast<cJednostkaLadowa*>(k.map.getHex(c.city->col, c.city->row)->unit);
    if (!u) continue;
    logLine(L" Miasto ma jednostke %s", u->name);
    if (u->ownerId != k.me || (u->type != UT_INFANTRY_DIVISION && u->type != UT_INFANTRY_CORPS)) continue;
    if (keepsOrderAcrossTurns(u->aiOrder)) continue;  // waiting for its ship, not a garrison
    if (u->isCorps() == (c.wantsCorps == 1)) {
      u->giveAiOrder(AIO_GARRISON, c.city->col, c.city->row, 0);
      c.rightUnitPresent = true;
    } else {
      u->giveAiOrder(AIO_GARRISON_BACKUP, c.city->col, c.city->row, 0);
      c.wrongUnitPresent = true;
    }
  }
}

bool onThreatenedFront(const cCountryAI& ai, const cCity* c) {
  return ai.isCityOnFrontInState(c, FS_THREATENED) || ai.isCityOnFrontInState(c, FS_CRITICAL);
}

// The nearest free infantry division and corps that can move to the city strategically.
void findNearestFreeInfantry(const sCityCasesContext& k, const cCity* city, sPick* division, sPick* corps) {
  for (cJednostkaLadowa* u : k.ai.ownLandUnits) {
    if (u->aiOrder != AIO_NONE) continue;
    if (u->type != UT_INFANTRY_DIVISION && u->type != UT_INFANTRY_CORPS) continue;
    if (!k.game.strategicMoves.canMoveStrategically(u, city)) continue;
    const cCity* region = u->getRegionCity();
    if (!region) continue;
    // A unit in the region of a threatened or critical front city stays for that front (the
    // patching of the front brings units there): sent on to a quieter city, it was brought back
    // the next turn and rode to and fro, reaching neither.
    if (onThreatenedFront(k.ai, region) && !onThreatenedFront(k.ai, city)) continue;
    int hops = city->landDistanceTo(*region);
    if (hops == -1) continue;
    // Its order could find no route through own and allied cities: it failed every turn.
    if (!u->hasAiRoute(city->col, city->row, hops)) continue;
    sPick p{u, hops, hexDistance(u->col, u->row, city->col, city->row)};
    sPick& slot = u->type == UT_INFANTRY_DIVISION ? *division : *corps;
    if (!slot.unit || p.hops < slot.hops || (p.hops == slot.hops && p.distance < slot.distance)) slot = p;
  }
}

// The garrison the city wants marches to it, or the other kind when only that one is free; the
// other kind goes along as a backup when the wanted one is farther and cannot arrive this turn.
void sendGarrison(const sCityCasesContext& k, const sAICityCase& c) {
  sPick division, corps;
  const cCity* city = c.city;
  findNearestFreeInfantry(k, city, &division, &corps);
  sPick& wanted = c.wantsCorps ? corps : division;
  sPick& other = c.wantsCorps ? division : corps;
  if (!wanted.unit && !other.unit) return;
  // Only the other kind is free and one of that kind already holds the city: it stays. Sent in,
  // the free one took the hex, the holder stepped aside and next turn the two traded again.
  if (!wanted.unit && c.wrongUnitPresent) return;
  if (!wanted.unit || !other.unit) {
    sPick& only = wanted.unit ? wanted : other;
    only.unit->giveAiOrder(AIO_GARRISON, city->col, city->row, only.hops);
    return;
  }
  wanted.unit->giveAiOrder(AIO_GARRISON, city->col, city->row, wanted.hops);
  if (closerOrEqual(wanted, other)) return;
  wanted.unit->computeMovementRange(true);
  if (!wanted.unit->isInMoveRange(city->col, city->row) && !c.wrongUnitPresent)
    other.unit->giveAiOrder(AIO_GARRISON_BACKUP, city->col, city->row, other.hops);
}

float assignedStrengthOf(const sCityCasesContext& k, const cCity* c) {
  const auto& assigned = k.ai.cityAssignedStrength;
  int i = k.cityIndex(c);
  return i >= 0 && i < static_cast<int>(assigned.size()) ? assigned[static_cast<size_t>(i)] : 0.0f;
}

bool capturable(const sCityCasesContext& k, const cCity* c) {
  const auto& marks = k.ai.cityCapturable;
  int i = k.cityIndex(c);
  return i >= 0 && i < static_cast<int>(marks.size()) && marks[static_cast<size_t>(i)];
}

cCity* nodeCity(const sCityCasesContext& k, int n) {
  return n >= 0 && n < static_cast<int>(k.nodes.size()) ? k.nodes[static_cast<size_t>(n)].city : nullptr;
}

int ownUnitsAt(const sCityCasesContext& k, int n) {
  const auto& forces = k.ai.nodeForces;
  return n >= 0 && n < static_cast<int>(forces.size()) ? forces[static_cast<size_t>(n)].ownUnitCount : 0;
}

// The weakest-held capturable enemy city by land from node n, or n itself, or failing those two
// links away, where few enough own units stand; null when none.
cCity* chooseAdvanceTarget(const sCityCasesContext& k, int n) {
  const int me = k.me;
  const auto& nodes = k.nodes;
  const int maxOnFront = k.ai.country->aiData.MaxUnitCountOnFront;
  float best = 1000000000.0f;
  cCity* target = nullptr;
  auto consider = [&](int m) {
    cCity* t = nodeCity(k, m);
    if (!t || !capturable(k, t) || !countriesAtWar(t->getControllerId(), me)) return;
    if (!(assignedStrengthOf(k, t) < best) || ownUnitsAt(k, m) > maxOnFront) return;
    target = t;
    best = assignedStrengthOf(k, t);
  };
  for (const sCityLink& l : nodes[static_cast<size_t>(n)].links)
    if (l.kind == CL_LAND) consider(l.target);
  consider(n);
  if (!target)
    for (const sCityLink& l : nodes[static_cast<size_t>(n)].links) {
      if (l.target < 0 || l.target >= static_cast<int>(nodes.size())) continue;
      for (const sCityLink& l2 : nodes[static_cast<size_t>(l.target)].links)
        if (l2.kind == CL_LAND) consider(l2.target);
    }
  return target;
}

// A unit on a safe front advances on the chosen enemy city, its strength counted there, or
// stays on the safe front.
void advanceFromSafeFront(const sCityCasesContext& k, cJednostkaLadowa* u, int n) {
  cCity* target = chooseAdvanceTarget(k, n);
  if (!target) {
    u->aiOrder = AIO_SAFE_FRONT;
    return;
  }
  u->aiOrder = AIO_ADVANCE;
  u->aiTargetCol = target->col;
  u->aiTargetRow = target->row;
  auto& assigned = k.ai.cityAssignedStrength;
  if (int i = k.cityIndex(target); i >= 0 && i < static_cast<int>(assigned.size()))
    assigned[static_cast<size_t>(i)] += u->getEffectiveStrength();
}

// A unit on a threatened or critical front holds the nearest friendly front city by land, or
// its own region's city when that is nearer.
void holdDefenceLine(const sCityCasesContext& k, cJednostkaLadowa* u, const cCity* region, int n) {
  const int me = k.me;
  int best = INT_MAX;
  for (const sCityLink& l : k.nodes[static_cast<size_t>(n)].links) {
    cCity* t = l.kind == CL_LAND ? nodeCity(k, l.target) : nullptr;
    if (!t || !friendlyTo(t->getControllerId(), me)) continue;
    int d = hexDistance(u->col, u->row, t->col, t->row);
    if (d <= best && k.ai.isCityOnAnyFront(t)) {
      u->aiOrder = AIO_DEFENCE_LINE;
      u->aiTargetCol = t->col;
      u->aiTargetRow = t->row;
      best = d;
    }
  }
  if (hexDistance(u->col, u->row, region->col, region->row) < best &&
      friendlyTo(region->getControllerId(), me)) {
    u->aiOrder = AIO_DEFENCE_LINE;
    u->aiTargetCol = region->col;
    u->aiTargetRow = region->row;
  }
}

// The nearest city over land from the unit's hex that is held by its side or by an enemy; null
// when none is reached.
cCity* nearestCityOfTheWar(const sCityCasesContext& k, const cJednostkaLadowa& u) {
  const cMap& map = k.map;
  std::vector<bool> seen(static_cast<size_t>(map.getWidth()) * map.getHeight(), false);
  std::deque<sMapPos> queue{{u.col, u.row}};
  seen[static_cast<size_t>(u.row) * map.getWidth() + u.col] = true;
  while (!queue.empty()) {
    const sMapPos p = queue.front();
    queue.pop_front();
    cCity* c = map.getHex(p.column, p.row)->city;
    if (c && c->type != CT_RESOURCES &&
        (friendlyTo(c->getControllerId(), k.me) || countriesAtWar(c->getControllerId(), k.me)))
      return c;
    for (int d = 0; d < 6; ++d) {
      int col = -1, row = -1;
      map.getNeighbourCoords(p.column, p.row, d, &col, &row);
      if (!map.isInside(col, row) || !map.getHex(col, row)->isLand()) continue;
      const size_t i = static_cast<size_t>(row) * map.getWidth() + col;
      if (seen[i]) continue;
      seen[i] = true;
      queue.push_back({col, row});
    }
  }
  return nullptr;
}

// The city whose front decides a unit's duty: its region's, or, when that city is held by a
// country outside the war with the player (a neutral's city beside the battlefield), the nearest
// one of the war. Such a city is on none of the player's fronts, and a unit that had advanced
// onto enemy land beside it was taken for one behind the front and marched back the next turn,
// to advance again the turn after.
cCity* dutyRegionOf(const sCityCasesContext& k, const cJednostkaLadowa& u) {
  cCity* region = u.getRegionCity();
  if (!region || !k.map.isInside(u.col, u.row)) return region;
  const int ctl = region->getControllerId();
  if (friendlyTo(ctl, k.me) || countriesAtWar(ctl, k.me)) return region;
  cCity* war = nearestCityOfTheWar(k, u);
  return war ? war : region;
}

// The front duty of a unit without orders, by the state of the front its region lies on.
void assignFrontDuty(const sCityCasesContext& k, cJednostkaLadowa* u) {
  const cCountryAI& ai = k.ai;
  if (u->aiOrder != AIO_NONE) return;
  cCity* region = dutyRegionOf(k, *u);
  const int n = region ? region->diagramNode : -1;
  const bool validNode = n >= 0 && n < static_cast<int>(k.nodes.size());
  if (region && validNode && ai.isCityOnFrontInState(region, FS_SAFE)) {
    advanceFromSafeFront(k, u, n);
    return;
  }
  if (region && validNode &&
      (ai.isCityOnFrontInState(region, FS_THREATENED) || ai.isCityOnFrontInState(region, FS_CRITICAL))) {
    holdDefenceLine(k, u, region, n);
    return;
  }
  // Behind the front: the march counts its hops from the unit's own region, as the front city's
  // choice does.
  const cCity* home = u->getRegionCity();
  if (!home) {
    logLine(L"ERROR: Jednostka %s nieprzyporz\u0105dkowana do \u017cadnego przypadku!", u->name);
    return;
  }
  if (cCity* f = ai.findBestFrontCityForUnit(u))
    u->giveAiOrder(AIO_TO_FRONT, f->col, f->row, home->landDistanceTo(*f));
  else
    u->giveAiOrder(AIO_IDLE, -1, -1, -1);
}

}  // namespace

void cCountryAI::assignCityCases() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  logLine(L"bu bu 1");
  logLine(L"bu bu 2");
  logLine(L"bu bu 3");
  buildUnitLists();
  cWorkerStep step;
  cityAssignedStrength.assign(game->cities.size(), 0.0f);
  if (cityCapturable.size() != game->cities.size()) cityCapturable.assign(game->cities.size(), true);
  resetStandingOrders(ownLandUnits);
  const sCityCasesContext k{*this,       *game,
                            *game->map,  game->citiesDiagram.nodes,
                            country->id, [this](const cCity* c) { return cityIndex(c); }};
  std::vector<sAICityCase> cases = collectCityCases(k);
  logLine(L"bu bu 4");
  keepPresentGarrisons(k, cases);
  std::erase_if(cases, [](const sAICityCase& c) { return c.rightUnitPresent; });
  logLine(L"bu bu 5");
  for (const sAICityCase& c : cases) sendGarrison(k, c);
  logLine(L"bu bu 6");
  for (cJednostkaLadowa* u : ownLandUnits) assignFrontDuty(k, u);
  logLine(L"bu bu 7");
}

}  // namespace vh
