// Moves outside the ordinary human move: strategic moves, rebasing, swaps, an event's
// placement, and the computer's moves with the order record each land unit keeps.
#include <algorithm>
#include <climits>
#include <vector>

#include "base/change_signal.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/sound_bank.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/strategic_moves.h"
#include "world/temp.h"
#include "world/world_links.h"

namespace vh {

namespace {

// The computer's move operations trace their waits under the system's own name for them.
constexpr const char* kMoveTrace = "jednostka_ladowa.cpp";

// Takes the unit off its hex (only when the hex holds it).
void leaveHex(cUnit& u) {
  cMap* map = liveMap();
  if (!map || !map->isInside(u.col, u.row)) return;
  sHex* h = map->getHex(u.col, u.row);
  if (h->unit == &u) h->unit = nullptr;
}

void enterHex(cUnit& u, int column, int row) {
  u.col = column;
  u.row = row;
  cMap* map = liveMap();
  if (map && map->isInside(column, row)) map->getHex(column, row)->unit = &u;
}

// A pause of the worker; false when it was told to stop.
bool pause(eDelay which, int line) {
  return sleepTraced(static_cast<int>(getDelay(which)), kMoveTrace, line);
}

bool showsActions() {
  cModel* game = gModel();
  return game && game->temp.showActions;
}

void centreOn(int column, int row) {
  if (cMap* map = liveMap()) map->centerAtHex(column, row, true);
}

bool isFogOfWarOn() {
  cModel* game = gModel();
  if (game && game->playByEmail) return game->pbemFogOfWar != 0;
  return settings().fogOfWar.load() != 0;
}

// Hands a computer move to the main thread: the unit leaves its hex, the path is built, the
// state becomes 10, and the worker waits (without the lock) until the main thread has animated
// the move and lowered the state. centreAfterState: the camera follows the unit once the state is
// set (the best-hex move) rather than before. False when no path was built or the worker was
// told to stop.
bool handOver(cJednostkaLadowa& u, int column, int row, bool centreAfterState) {
  cModel* game = gModel();
  if (!game) return false;
  {
    cWorkerStep step;
    leaveHex(u);
    game->temp.buildMovementPath(&u, column, row);
    if (game->temp.path.empty()) {
      // A broken path moves nothing: the unit stands where it stood.
      enterHex(u, u.col, u.row);
      game->temp.movingUnit = nullptr;
      return false;
    }
    game->changeGameState(GS_COMPUTER_MOVING);
    if (centreAfterState && u.spottedLevel != 0 && showsActions()) centreOn(u.col, u.row);
  }
  for (;;) {
    const uint64_t seen = changeSignalCount();
    if (game->gameState() != GS_COMPUTER_MOVING) break;
    if (!sleepUntilChange(seen, 25)) return false;
  }
  return true;
}

// The first reachable hex without a unit that pick prefers (pick(a, b): a better than b).
template <class Better>
const sReachableHex* bestFreeReachable(const cJednostka& u, Better better) {
  cMap* map = liveMap();
  const sReachableHex* best = nullptr;
  for (const sReachableHex& h : u.reachableHexes) {
    if (map && map->isInside(h.column, h.row) && map->getHex(h.column, h.row)->unit) continue;
    if (!best || better(h, *best)) best = &h;
  }
  return best;
}

}  // namespace

// --- human actions

void cJednostka::executeStrategicMove(int column, int row) {
  if (spottedLevel == 5 || spottedLevel == 6) playSoundEffect(kSoundStrategicDeployLand);
  leaveHex(*this);
  enterHex(*this, column, row);
  setActionPoints(0);
  cCountry* owner = getCountry();
  if (!owner) return;
  if (category == UC_AIR) {
    int t = std::clamp(type - UT_FIGHTER, 0, 2);
    owner->addProductionPoints(-owner->consts.getInt(kSlot_AirUnitsStrategicMovement_CostUnitType20 +
                                                     t * (kSlot_AirUnitsStrategicMovement_CostUnitType21 -
                                                          kSlot_AirUnitsStrategicMovement_CostUnitType20)));
  } else if (type >= 0 && type <= UT_AIRBORNE_DIVISION) {
    owner->addStrategicMovePoints(-owner->consts.getInt(kSlot_StrategicMovementCost_UnitType0 + type));
  }
}

sHex* cJednostkaLotnicza::rebaseTo(int column, int row) {
  playSoundEffect(kSoundPlaneFlying);
  leaveHex(*this);
  enterHex(*this, column, row);
  setActionPoints(0);
  return liveHex(column, row);
}

bool cJednostkaLotnicza::aiRebaseTo(int column, int row) {
  bool shown = (spottedLevel == 5 || spottedLevel == 6) && showsActions();
  bool going = true;
  if (shown) {
    playSoundEffect(kSoundPlaneFlying);
    centreOn(col, row);
    going = pause(DELAY_AI_MOVE_BEFORE, __LINE__);
  }
  {
    cWorkerStep step;
    leaveHex(*this);
  }
  if (shown) {
    if (going) going = pause(DELAY_AI_MOVE_BETWEEN, __LINE__);
    centreOn(column, row);
    if (going) going = pause(DELAY_AI_MOVE_BETWEEN, __LINE__);
  }
  {
    // The unit lands even when the worker is stopping, so it is never left off the map.
    cWorkerStep step;
    if (cMap* map = liveMap(); map && map->isInside(column, row)) map->getHex(column, row)->unit = this;
  }
  if (shown && going) going = pause(DELAY_AI_MOVE_AFTER, __LINE__);
  cWorkerStep step;
  col = column;
  this->row = row;
  setActionPoints(0);
  return going;
}

bool cJednostkaLadowa::canSwapWith(const cJednostkaLadowa* other) const {
  if (!other || other == this) return false;
  if (hexDistance(col, row, other->col, other->row) != 1) return false;
  if (other->ownerId != ownerId) return false;
  if (actionPoints != startingActionPoints || actionPoints == 0) return false;
  return other->actionPoints == other->startingActionPoints && other->actionPoints != 0 && freezeTime < 1 &&
         other->freezeTime < 1;
}

void cJednostka::swapWith(cJednostka* other) {
  if (!other || other == this) return;
  cMap* map = liveMap();
  if (map && map->isInside(col, row) && map->isInside(other->col, other->row)) {
    sHex* a = map->getHex(col, row);
    sHex* b = map->getHex(other->col, other->row);
    std::swap(a->unit, b->unit);
  }
  std::swap(col, other->col);
  std::swap(row, other->row);
  setActionPoints(0);
  other->setActionPoints(0);
}

void cUnit::placeAt(int column, int row) {
  cMap* map = liveMap();
  if (!map || !map->isInside(column, row) || map->getHex(column, row)->unit) return;
  leaveHex(*this);
  enterHex(*this, column, row);
}

// --- computer moves

bool cJednostkaLadowa::handOverMove(int column, int row, bool centreAfterState) {
  return handOver(*this, column, row, centreAfterState);
}

bool cJednostkaLadowa::aiMoveTo(int column, int row) {
  if (column == col && row == this->row) {
    // The text keeps the log's own mis-decoded letters on purpose.
    logLine(
        L"Jednostka dosta\u010F\u017C\u02DDa rozkaz by i\u010F\u017C\u02DD\u010F\u017C\u02DD na pole na "
        L"kt\u010F\u017C\u02DDrym ju\u010F\u017C\u02DD stoi. No to stoi dalej.");
    return false;
  }
  cMap* map = liveMap();
  if (!map) return false;
  int toColumn = column, toRow = row;
  bool free = !map->isInside(column, row) || !map->getHex(column, row)->unit;
  if (!(isInMoveRange(column, row) && free)) {
    int own = hexDistance(col, this->row, column, row);
    const sReachableHex* best = nullptr;
    int bestDistance = own;
    for (const sReachableHex& h : reachableHexes) {
      if (map->isInside(h.column, h.row) && map->getHex(h.column, h.row)->unit) continue;
      int d = hexDistance(h.column, h.row, column, row);
      if (d < bestDistance) {
        bestDistance = d;
        best = &h;
      }
    }
    if (!best) return false;
    toColumn = best->column;
    toRow = best->row;
  }
  if (spottedLevel != 0 && showsActions()) centreOn(col, this->row);
  if (!handOver(*this, toColumn, toRow, false)) return false;
  pause(DELAY_AI_MOVE_AFTER, __LINE__);
  return true;
}

bool cJednostkaLadowa::aiMoveToBestHex() {
  computeMovementRange(true);
  const sReachableHex* best = bestFreeReachable(
      *this, [](const sReachableHex& a, const sReachableHex& b) { return a.cost < b.cost; });
  if (!best) return false;
  if (!handOver(*this, best->column, best->row, true)) return false;
  if (spottedLevel != 0 && showsActions()) pause(DELAY_AI_MOVE_AFTER, __LINE__);
  return true;
}

void cJednostkaLadowa::aiApproach(int column, int row) {
  if (column == col && row == this->row) return;
  computeMovementRange(true);
  const sReachableHex* best = nullptr;
  int bestDistance = INT_MAX;
  for (const sReachableHex& h : reachableHexes) {
    if (actionPoints - h.cost <= 0) continue;
    int d = hexDistance(h.column, h.row, column, row);
    if (d < bestDistance || (d == bestDistance && best && h.cost > best->cost)) {
      bestDistance = d;
      best = &h;
    }
  }
  if (best) aiMoveTo(best->column, best->row);
}

bool cJednostkaLadowa::aiMoveTowardTarget() {
  cMap* map = liveMap();
  if (!map || aiUltimateTargetCol == -1 || aiUltimateTargetRow == -1 ||
      !map->isInside(aiUltimateTargetCol, aiUltimateTargetRow))
    return false;
  const int tc = aiUltimateTargetCol, tr = aiUltimateTargetRow;
  int c = col, r = row;
  // The distance falls at every step, so the walk ends.
  for (int guard = map->getWidth() + map->getHeight() + 2; guard > 0; --guard) {
    bool stepped = false;
    for (int d = 0; d < 6 && !stepped; ++d) {
      const sHex* n = map->getNeighbour(c, r, d);
      if (!n) continue;
      if (n->column == tc && n->row == tr) {
        computeMovementRange(true);
        aiMoveTo(tc, tr);
        return true;
      }
      int ctl = n->controllerId;
      bool open =
          ctl != 0 && (ctl == ownerId || countryAlliedWith(ownerId, ctl) || countriesAtWar(ctl, ownerId));
      if (n->isLand() && open && hexDistance(n->column, n->row, tc, tr) < hexDistance(c, r, tc, tr)) {
        c = n->column;
        r = n->row;
        stepped = true;
      }
    }
    if (!stepped) return false;
  }
  return false;
}

namespace {
// The route of a routed order: over land through the owner's and its allies' cities, from the
// city on the unit's hex or else its region's, to the city on (column, row).
bool findAiRoute(const cJednostkaLadowa& u, int column, int row, std::vector<cCity*>& route) {
  cModel* game = gModel();
  cMap* map = liveMap();
  cCity* from = map && map->isInside(u.col, u.row) ? map->getHex(u.col, u.row)->city : nullptr;
  if (!from) from = u.getRegionCity();
  cCity* to = map && map->isInside(column, row) ? map->getHex(column, row)->city : nullptr;
  return game && from && to && game->citiesDiagram.findLandRoute(from, to, u.ownerId, route) &&
         !route.empty();
}
}  // namespace

bool cJednostkaLadowa::hasAiRoute(int column, int row, int routed) {
  std::vector<cCity*> route;
  return routed <= 1 || findAiRoute(*this, column, row, route);
}

void cJednostkaLadowa::giveAiOrder(int order, int column, int row, int routed) {
  if (routed <= 1) {
    aiOrder = order;
    aiTargetCol = column;
    aiTargetRow = row;
    aiUltimateTargetCol = -1;
    aiUltimateTargetRow = -1;
    return;
  }
  std::vector<cCity*> route;
  if (findAiRoute(*this, column, row, route)) {
    aiOrder = order;
    aiTargetCol = route.front()->col;
    aiTargetRow = route.front()->row;
    aiUltimateTargetCol = column;
    aiUltimateTargetRow = row;
    return;
  }
  aiOrder = 0;
  aiTargetCol = -1;
  aiTargetRow = -1;
  logLine(L"ERROR: Nie znaleziono sciezki dla rozkazu nr %i", order);
}

int cJednostkaLadowa::getHopsToCity(int column, int row) {
  cMap* map = liveMap();
  const cCity* target = map && map->isInside(column, row) ? map->getHex(column, row)->city : nullptr;
  if (!target) {
    logLine(L"ERROR (Returining no. of hops - land unit): City is null");  // the log's spelling kept
    aiOrder = 0;
    aiTargetCol = aiTargetRow = -1;
    aiUltimateTargetCol = aiUltimateTargetRow = -1;
    return -1;  // what the cities diagram answers for a city it cannot reach
  }
  const cCity* home = getRegionCity();
  return home ? home->landDistanceTo(*target) : -1;
}

bool cJednostkaLadowa::aiStrategicMoveTo(cCity* city, int* column, int* row) {
  cModel* game = gModel();
  cMap* map = liveMap();
  if (!game || !map || !game->strategicMoves.canMoveStrategically(this, city)) return false;
  if (city)
    logLine(
        L"[AI] Sprawdzamy czy jednostka o wsp[%i,%i] moze zostac przeniesiona strategicznie w poblize "
        L"miasta %s [%i,%i]",
        col, this->row, city->name, city->col, city->row);
  else
    logLine(L"[AI] Sprawdzamy czy jednostka o wsp[%i,%i] moze zostac przeniesiona strategicznie", col,
            this->row);
  const cCountry* owner = getCountry();
  int cost = type >= 0 && type <= UT_AIRBORNE_DIVISION && owner
                 ? owner->consts.getInt(kSlot_StrategicMovementCost_UnitType0 + type)
                 : INT_MAX;
  if (city && owner && actionPoints == startingActionPoints && owner->strategicMovePoints >= cost) {
    if (isFogOfWarOn() && spottedLevel == 0 && map->isInside(city->col, city->row)) {
      // Nobody sees the unit: it may go straight to the city.
      if (!map->getHex(city->col, city->row)->unit) {
        *column = city->col;
        *row = city->row;
        logLine(L"[AI] cheat: przenosimy jednostke prosto do miasta %s [%i,%i]", city->name, city->col,
                city->row);
        return true;
      }
      for (int d = 0; d < 6; ++d) {
        const sHex* n = map->getNeighbour(city->col, city->row, d);
        if (!n || n->controllerId == 0 || n->unit || !n->isFriendlyTo(ownerId)) continue;
        *column = n->column;
        *row = n->row;
        logLine(L"[AI] cheat: przenosimy jednostke na przylegajacy do miasta %s [%i,%i] hex", city->name,
                city->col, city->row);
        return true;
      }
    }
    std::vector<sHex*> rail;
    if (game->strategicMoves.collectRailReachableHexes(this, rail)) {
      // The rail hex nearest the city (the city's own when free; the first of equals in the
      // flood's order), within 3 of it: the first one the flood met within 3 could lie beyond
      // the city, beside another, so that the unit rode there and back turn after turn.
      const sHex* best = nullptr;
      int bestDistance = 4;
      for (const sHex* h : rail) {
        const int d = hexDistance(h->column, h->row, city->col, city->row);
        if (d < bestDistance) {
          best = h;
          bestDistance = d;
        }
      }
      if (best) {
        *column = best->column;
        *row = best->row;
        logLine(L"[AI] Jednostka o wsp[%i,%i] moze zostac przeniesiona strategicznie na pole[%i,%i]", col,
                this->row, *column, *row);
        return true;
      }
    }
  }
  logLine(L"[AI] Jednostka nie moze zostac przeniesiona strategicznie");
  return false;
}

bool cJednostka::aiFindWithdrawalHex(int column, int row, sMapPos* chosen, sReachableHex* out, int slot) {
  computeMovementRange(true);
  return aiChooseWithdrawalHex(column, row, chosen, out, slot);
}

bool cJednostka::aiChooseWithdrawalHex(int column, int row, sMapPos* chosen, sReachableHex* out,
                                       int slot) const {
  cMap* map = liveMap();
  const sReachableHex* best = nullptr;
  for (const sReachableHex& h : reachableHexes) {
    // Only a cheaper hex can be chosen: the other tests (each only reads) are left for those.
    if (best && h.cost >= best->cost) continue;
    if (hexDistance(h.column, h.row, column, row) == 1) continue;
    bool taken = false;
    for (int i = 0; i < 6 && chosen; ++i) taken |= chosen[i].column == h.column && chosen[i].row == h.row;
    if (taken) continue;
    if (map && map->isInside(h.column, h.row) && map->getHex(h.column, h.row)->unit) continue;
    if (h.cost >= 99999) continue;
    if (!best || h.cost < best->cost) best = &h;
  }
  if (!best) return false;
  if (out) *out = *best;
  if (chosen && slot >= 0 && slot < 6) chosen[slot] = {best->column, best->row};
  return true;
}

void cJednostkaLotnicza::aiListRebaseHexes(std::vector<sRebaseCandidate>& out, iRebaseScorer* scorer) const {
  out.clear();
  cModel* game = gModel();
  cMap* map = liveMap();
  if (!game || !map) return;
  const int range = getRebaseRange();
  const int attack = getAttackRange();
  auto take = [&](const sHex* h) {
    if (!h || !h->isLand() || h->unit || !h->isFriendlyTo(ownerId)) return;
    int distance = scorer ? scorer->distanceToNearestEnemyLandUnit(h->column, h->row) : -1;
    int enemies = scorer ? scorer->countEnemyLandUnitsInRange(h->column, h->row, attack) : 0;
    out.push_back({h->column, h->row, distance, enemies});
  };
  for (const cCity* city : pointers(game->cities)) {
    if (city->type == CT_RESOURCES || !map->isInside(city->col, city->row)) continue;
    int ctl = city->getControllerId();
    if (ctl != ownerId && !countryAlliedWith(ctl, ownerId)) continue;
    if (hexDistance(col, row, city->col, city->row) >= range - 2) continue;
    for (int d = 0; d < 6; ++d) {
      const sHex* n = map->getNeighbour(city->col, city->row, d);
      if (!n) continue;
      take(n);
      for (int e = 0; e < 6; ++e) take(map->getNeighbour(n->column, n->row, e));
    }
  }
}

bool cUnit::findEmbarkPort(int* column, int* row) const {
  auto friendlyPort = [&](const sHex* h) {
    return h && h->city && h->city->isPort() && h->isFriendlyTo(ownerId);
  };
  cMap* map = liveMap();
  const sHex* found = nullptr;
  if (map && map->isInside(col, this->row)) {
    const sHex* own = map->getHex(col, this->row);
    if (friendlyPort(own)) found = own;
    for (int d = 0; d < 6 && !found; ++d)
      if (const sHex* n = map->getNeighbour(col, this->row, d); friendlyPort(n)) found = n;
  }
  if (column) *column = found ? found->column : -1;
  if (row) *row = found ? found->row : -1;
  return found != nullptr;
}

bool cUnit::hasFreeControlledNeighbour() const {
  cMap* map = liveMap();
  if (!map || !map->isInside(col, row)) return false;
  for (int d = 0; d < 6; ++d) {
    const sHex* n = map->getNeighbour(col, row, d);
    if (!n || n->unit) continue;
    int ctl = n->controllerId;
    if (ctl != 0 && (ctl == ownerId || countriesAtWar(ownerId, ctl) || countryAlliedWith(ownerId, ctl)))
      return true;
  }
  return false;
}

cCity* cUnit::getRegionCity() const {
  cModel* game = gModel();
  return game ? game->temp.regionAt(col, row) : nullptr;
}

}  // namespace vh
