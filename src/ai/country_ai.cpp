/*
 * Plays one country's computer turn, from the actions prepared beforehand through diplomacy to a
 * war or peace sequence, and adds a record of the turn to the history. The steps talk to each
 * other through the shared unit lists and fronts, so their order matters: lists come before node
 * strengths, strengths before fronts, fronts before front states, and the lists are rebuilt after
 * steps that change units or sides. The worker's stop request is checked between groups of steps.
 * A stop during the prepared actions or right after diplomacy leaves no record, while a war turn
 * cut short still gets one.
 */
#include "ai/country_ai.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/change_signal.h"
#include "base/country_memo.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/temp.h"
#include "world/world_links.h"

namespace vh {

// Two empty sides give 1.0, which frontStateOf reads as safe. With only the enemy at zero, the
// large constant stands in for the division and is safe as well.
float frontRatio(float friendly, float enemy) {
  if (friendly == 0 && enemy == 0) return 1.0f;
  if (enemy != 0) return friendly / enemy;
  return 99999.0f;
}

// Both limits are strict: 30 against 100 gives 0.3 and is critical, 50 against 100 gives 0.5 and
// is threatened, and a ratio of exactly 0.8f is already safe.
int frontStateOf(float ratio) {
  if (ratio < 0.33f) return FS_CRITICAL;
  if (ratio < 0.8f) return FS_THREATENED;
  return FS_SAFE;
}

namespace {
// The cast gives null for a null pointer as well as for a unit that is no cJednostka, so both
// count as strength 0 and don't crash the sort.
float effectiveStrength(const cUnit* u) {
  const auto* j = dynamic_cast<const cJednostka*>(u);
  return j ? j->getEffectiveStrength() : 0.0f;
}
// Strength and level weigh the same: strength 8 at level 2 ties with strength 10 at level 0.
int strengthPlusLevel(const cUnit* u) {
  const auto* j = dynamic_cast<const cJednostka*>(u);
  return j ? j->getStrengthValue() + j->level : 0;
}
int levelOf(const cUnit* u) {
  const auto* j = dynamic_cast<const cJednostka*>(u);
  return j ? j->level : 0;
}
}  // namespace

// Strongest first. The comparison is strict, as the standard sorts require, so two equal units are
// neither before the other.
bool compareByEffectiveStrength(const cUnit* a, const cUnit* b) {
  return effectiveStrength(a) > effectiveStrength(b);
}

// The order of compareByEffectiveStrength with each unit's strength worked out once, not at every
// comparison; equal strengths keep their order.
void sortByEffectiveStrength(std::vector<cJednostkaLadowa*>& units, bool weakestFirst) {
  struct sKeyed {
    float strength;
    cJednostkaLadowa* unit;
  };
  // The buffer keeps its capacity from call to call, one per thread. It still holds the last
  // call's pointers, hence the clear before it is filled.
  thread_local std::vector<sKeyed> keyed;
  keyed.clear();
  // A land unit is a cJednostka: its own strength, without the type look-up.
  for (cJednostkaLadowa* u : units) keyed.push_back({u ? u->getEffectiveStrength() : 0.0f, u});
  // Each direction has its own comparison because reversing a sorted list would also reverse ties.
  // Strengths A 5, B 3, C 5 give A, C, B strongest first and B, A, C weakest first.
  if (weakestFirst)
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const sKeyed& a, const sKeyed& b) { return a.strength < b.strength; });
  else
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const sKeyed& a, const sKeyed& b) { return a.strength > b.strength; });
  for (size_t i = 0; i < units.size(); ++i) units[i] = keyed[i].unit;
}
bool compareByStrengthAndLevel(const cUnit* a, const cUnit* b) {
  return strengthPlusLevel(a) > strengthPlusLevel(b);
}
bool compareByLevel(const cUnit* a, const cUnit* b) { return levelOf(a) > levelOf(b); }
// Lowest ratio first, so the front in the worst state leads.
bool compareFrontsByRatio(const sAIFront& a, const sAIFront& b) { return a.ratio < b.ratio; }

// A turn cut short by the worker's stop drops the messages never shown with its moves.
cCountryAI::~cCountryAI() = default;

// Only cMapError is caught; any other exception passes through. What f changed before the throw
// stays changed, and the rest of f is skipped.
template <class F>
void cCountryAI::guarded(const wchar_t* step, F f) {
  try {
    f();
  } catch (const cMapError& e) {
    logLine(L"[AI] %s: map error in %s: %S", country ? country->getDisplayName() : std::wstring(), step,
            e.what());
  }
}

// Gives the city's position in the game's city list, or -1 for a null or unlisted city.
// diagramNode serves as a quick guess and is believed only when that slot holds this very city;
// otherwise the list is searched.
int cCountryAI::cityIndex(const cCity* city) const {
  cModel* game = gModel();
  if (!game || !city) return -1;
  int i = city->diagramNode;
  if (i >= 0 && i < static_cast<int>(game->cities.size()) &&
      game->cities[static_cast<size_t>(i)].get() == city)
    return i;
  for (size_t k = 0; k < game->cities.size(); ++k)
    if (game->cities[k].get() == city) return static_cast<int>(k);
  return -1;
}

// The lists are emptied before the early return, so without a game or country they end up empty
// and keep no stale pointers. Land units aboard a transporter are left out; air units and ships
// have no such test.
void cCountryAI::buildUnitLists() {
  cModel* game = gModel();
  cWorkerStep step;
  logLine(L"[AI %s] Wyznaczam listy jednostek", country ? country->getDisplayName() : std::wstring());
  otherLandUnits.clear();
  alliedLandUnits.clear();
  ownLandUnits.clear();
  enemyLandUnits.clear();
  otherAirUnits.clear();
  alliedAirUnits.clear();
  ownAirUnits.clear();
  enemyAirUnits.clear();
  ownNavalUnits.clear();
  if (!game || !country) return;
  const int me = country->id;
  // Each owner's side, asked once per owner in a call: 0 own, 1 allied, 2 enemy, 3 other.
  cCountryMemo sideOf([&](int owner) {
    // The first match wins: an owner that is both allied and at war with this country counts as
    // allied.
    return owner == me ? 0 : country->isAlliedWith(owner) ? 1 : countriesAtWar(me, owner) ? 2 : 3;
  });
  // Indexed by the side sideOf gives.
  std::vector<cJednostkaLadowa*>* landBySide[] = {&ownLandUnits, &alliedLandUnits, &enemyLandUnits,
                                                  &otherLandUnits};
  std::vector<cJednostka*>* airBySide[] = {&ownAirUnits, &alliedAirUnits, &enemyAirUnits, &otherAirUnits};
  for (cJednostkaLadowa* u : pointers(game->landUnits))
    if (!u->transporter) landBySide[sideOf(u->ownerId)]->push_back(u);
  for (cJednostkaLotnicza* u : pointers(game->airUnits)) airBySide[sideOf(u->ownerId)]->push_back(u);
  for (cJednostkaMorska* s : pointers(game->ships))
    if (s->ownerId == me) ownNavalUnits.push_back(s);
  // Only the own land units are sorted, strongest first; the other lists keep the model's order.
  sortByEffectiveStrength(ownLandUnits);
}

// Only a move the unit accepted is counted, so the record's total leaves out refused ones.
bool cCountryAI::moveTo(cJednostkaLadowa* unit, int column, int row) {
  // The unit's own operation takes the lock for its step and waits for the animation without it.
  if (!unit->aiMoveTo(column, row)) return false;
  ++record_.moves;
  return true;
}

// False ends the whole turn: there is no game, or a wait was broken off. A land move that is
// refused without a stop request is merely skipped.
bool cCountryAI::playPlanned() {
  std::vector<sPlannedMove> moves;
  // Taking the list out first means no action can be played twice, even when the turn breaks off
  // halfway; messages not yet shown are then destroyed with the local list.
  moves.swap(planned_);
  cGra* game = gGame();
  if (!game) return false;
  for (size_t i = 0; i < moves.size(); ++i) {
    sPlannedMove& m = moves[i];
    if (m.message) {
      // The raw pointer is taken before the move empties m.message, since the wait below needs it
      // to tell which dialog must close.
      const iModalDialog* shown = m.message.get();
      {
        AppLockGuard lock(VH_APP_LOCK_HERE);
        modalStack().pushModal(std::move(m.message), 0);
      }
      // The lock's block has ended by now, so the dialog can be handled and closed by another
      // thread while this one waits.
      if (!modalStack().waitUntilClosed(shown)) return false;
      continue;
    }
    if (auto* land = dynamic_cast<cJednostkaLadowa*>(m.unit)) {
      {
        AppLockGuard lock(nullptr, 0);
        land->aiOrder = AIO_DEFENCE_LINE;
      }
      // The unit's own hand-over: one step under the lock, the wait without it.
      if (!land->handOverMove(m.column, m.row)) {
        if (threadStopRequested()) return false;
        continue;
      }
    } else {
      // One computer action: the path is built and handed over in one step.
      AppLockGuard lock(nullptr, 0);
      // The unit leaves its hex for the animation; the last step puts it down again.
      if (game->map) {
        // The hex is cleared only when it names this unit, so another unit recorded there isn't
        // wiped from the map.
        sHex* from = game->map->getHex(m.unit->col, m.unit->row);
        if (from->unit == m.unit) from->unit = nullptr;
      }
      game->temp.buildMovementPath(m.unit, m.column, m.row);
      game->setGameState(GS_COMPUTER_MOVING);
    }
    ++record_.moves;
    // The main thread animates the move and drops the state back to 9.
    for (;;) {
      // The count is read before the state. A change that comes between the check and the sleep
      // then differs from the count seen and is not slept through.
      const uint64_t seen = changeSignalCount();
      if (game->getGameState() != GS_COMPUTER_MOVING) break;
      if (!sleepUntilChange(seen, 25)) return false;
    }
    // The player gets a moment to see where the unit went.
    if (!sleepTraced(static_cast<int>(getDelay(DELAY_AI_MOVE_AFTER)), __FILE_NAME__, __LINE__)) return false;
  }
  return true;
}

void cCountryAI::playTurn() {
  cGra* game = gGame();
  if (!game) return;
  {
    cWorkerStep step;
    // The game's current country comes first; the id given at construction is the fallback.
    country = game->temp.currentCountry;
    if (!country) country = countryById(countryId_);
  }
  // The reset must come before playPlanned, which already counts its moves into this record.
  record_ = {};
  record_.turn = game->turn;
  record_.impulse = game->date.impulse;
  record_.month = game->date.month;
  record_.year = game->date.year;
  if (!playPlanned()) return;
  if (!country || !game->map) return;
  {
    cWorkerStep step;
    std::wstring status = L"[AI] " + country->getDisplayName() + L": NEW TURN";
    game->temp.setStatusText(status);
    logLine(L"[AI] %s: NEW TURN", country->getDisplayName());
  }
  resetCityMarks();
  diplomacy();
  if (threadStopRequested()) return;
  // Asked after diplomacy, so that a change made there decides which kind of turn follows.
  record_.atWar = country->isAtWarWithAnyone();
  if (record_.atWar)
    warTurn();
  else
    peaceTurn();
  logLine(L"[AI]: Ending turn");
  finishRecord();
}

// Sums up the state at the end of the turn and stores a copy in the history. The counters raised
// by the steps themselves are left as they are.
void cCountryAI::finishRecord() {
  cModel* game = gModel();
  if (!game || !country) return;
  cWorkerStep step;
  record_.fronts.clear();
  for (const sAIFront& f : fronts) {
    const auto& nodes = game->citiesDiagram.nodes;
    // The front is named after its first node's city. A negative index turns into a huge unsigned
    // value and fails the same bounds test; the name then stays empty.
    const cCity* first = !f.nodes.empty() && static_cast<size_t>(f.nodes[0]) < nodes.size()
                             ? nodes[static_cast<size_t>(f.nodes[0])].city
                             : nullptr;
    record_.fronts.push_back(
        {first ? first->name : std::wstring(), static_cast<int>(f.nodes.size()), f.state});
  }
  record_.citiesHeld = 0;
  // A city counts as held by the controller of the hex it stands on, and a city outside the map is
  // passed over.
  for (const cCity* c : pointers(game->cities))
    if (game->map && game->map->isInside(c->col, c->row) &&
        game->map->getHex(c->col, c->row)->controllerId == country->id)
      ++record_.citiesHeld;
  record_.productionPoints = country->productionPoints;
  record_.hexesHeld = 0;
  if (game->map)
    for (size_t i = 0; i < game->map->hexCount(); ++i) {
      const sHex& h = game->map->hexData()[i];
      if (h.isLand() && h.controllerId == country->id) ++record_.hexesHeld;
    }
  record_.landUnits = 0;
  record_.orders.fill(0);
  for (const cJednostkaLadowa* u : pointers(game->landUnits)) {
    if (u->ownerId != country->id || u->transporter) continue;
    ++record_.landUnits;
    // A unit whose order lies outside the array is still in landUnits, so the orders can add up to
    // less than that count.
    if (u->aiOrder >= 0 && u->aiOrder < static_cast<int>(record_.orders.size()))
      ++record_.orders[static_cast<size_t>(u->aiOrder)];
  }
  history_.push_back(record_);
}

void cCountryAI::warTurn() {
  const std::wstring name = country->getDisplayName();
  const sCountryAiData& data = country->aiData;
  auto stop = [] { return threadStopRequested(); };
  logLine(L"[AI]: %s ma wojne", name);
  buildUnitLists();
  declareWars();
  // A new declaration turns units from other into enemy ones, so the lists are sorted by side
  // again before strengths are counted.
  buildUnitLists();
  // The three calls share one guard because each builds on the one before; an error in the first
  // skips the other two.
  guarded(L"fronts", [&] {
    computeNodeStrengths();
    buildFronts();
    updateFrontStates();
  });
  assignCommanders();
  logLine(L"[AI]: %s - Replacements", name);
  replaceAirLosses(0.5f, data.MaxPPPerUnitInInitialReinforcement);
  replaceLandLosses(0.5f, data.MaxPPPerUnitInInitialReinforcement);
  replaceNavalLosses();
  // A second pass over the land units, now capped by the country's production points as they stand
  // after the earlier replacements, not by the per-unit setting.
  replaceLandLosses(0.5f, static_cast<float>(country->productionPoints));
  if (stop()) return;
  guarded(L"savePoorlyDefendedFronts", [&] { savePoorlyDefendedFronts(); });
  reinforceFronts();
  logLine(L"[AI]: %s - Rebasing air units", name);
  rebaseAirUnits();
  applyScenarioRebaseRule();
  if (cModel* game = gModel(); game && !game->disabledPurchase) purchaseUnits();
  if (stop()) return;
  logLine(L"[AI]: %s - Deploying new units", name);
  deployReserveLandUnits();
  deployOtherReserveUnits();
  executeDeployments();
  if (stop()) return;
  logLine(L"[AI]: %s - Air fights", name);
  airFights();
  landAttacks();
  logLine(L"[AI]: %s - Checking the state of fronts (before operational planning)", name);
  // The fights and attacks may have changed units and hexes, so lists and fronts are worked out
  // afresh before the planning relies on them.
  buildUnitLists();
  guarded(L"fronts", [&] {
    computeNodeStrengths();
    buildFronts();
    updateFrontStates();
  });
  if (hasThreatenedFront()) {
    logLine(L"[AI]: %s - Calculating line of defence...", name);
    guarded(L"computeDefenceLine", [&] { computeDefenceLine(); });
  }
  logLine(L"[AI]: %s - Operational planning...", name);
  logLine(L"bu 1");
  guarded(L"assignCityCases", [&] { assignCityCases(); });
  logLine(L"bu 2");
  buildUpInvasionForces();
  logLine(L"bu 3");
  airAttacks();
  logLine(L"bu 4");
  bombFleets();
  logLine(L"bu 5");
  planSeaInvasion();
  logLine(L"bu 6");
  if (stop()) return;
  logLine(L"[AI]: %s - Executing operational moves...", name);
  guarded(L"executeOperationalMoves", [&] { executeOperationalMoves(); });
  if (stop()) return;
  logLine(L"[AI]: %s - Planning sea transport of units to front...", name);
  if (data.TransportsUnitsToFrontsBySea) transportUnitsToFronts();
  logLine(L"Strategic bombardments");
  strategicBombardments();
  logLine(L"Paratroops actions");
  paratroopActions();
  logLine(L"Fleets actions");
  fleetActions();
  // The operational moves run a second time only when new sea targets turned up after the fleet
  // actions.
  if (findNewSeaTargets()) guarded(L"executeOperationalMoves", [&] { executeOperationalMoves(); });
  if (stop()) return;
  logLine(L"Convoys actions");
  convoyActions();
  logLine(L"Units reinforce");
  // The last replacements come after purchases and convoys, with a higher factor than the 0.5 used
  // earlier and the points still left as the cap.
  replaceAirLosses(0.98f, static_cast<float>(country->productionPoints));
  replaceLandLosses(0.98f, static_cast<float>(country->productionPoints));
}

void cCountryAI::peaceTurn() {
  logLine(L"[AI]: %s nie ma wojny", country->getDisplayName());
  // Fronts left from an earlier war turn would otherwise show up in this turn's record.
  fronts.clear();
  buildUnitLists();
  if (cModel* game = gModel(); game && !game->disabledPurchase) purchaseUnits();
  deployReserveLandUnits();
  deployOtherReserveUnits();
  executeDeployments();
  // Deployment can bring units onto the map, so the lists are renewed before the fleet and convoy
  // steps.
  buildUnitLists();
  fleetActions();
  convoyActions();
}

}  // namespace vh
