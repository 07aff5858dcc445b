// cGra::endImpulse: the end of an impulse in its fixed order of steps, then the date moves on
// one impulse. The full pass (the worker, once per impulse) adds the end-of-turn phases, the
// convoy results, the reserve countdown, the war economy and the sea battles; the load pass
// (the loader of a new game) runs the rest.
//
// Each step runs under the application lock, so the frame render never sees one half done; the
// phases that show dialogs take the lock themselves around their work and wait outside it.
#include <algorithm>

#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/save_files.h"
#include "turn/sea_battle.h"
#include "turn/supply.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/panel_view.h"

namespace vh {

namespace {

// One step under the application lock.
class cStepLock {
 public:
  cStepLock() { enterAppLock(nullptr, 0); }
  ~cStepLock() { leaveAppLock(nullptr, 0); }
  cStepLock(const cStepLock&) = delete;
  cStepLock& operator=(const cStepLock&) = delete;
};

// Below 100 % by the regime's or the democracy's growth (capped at 100), beyond it by the
// monthly growth.
void growWarEconomy(cCountry& c) {
  const sGameConsts& k = c.consts;
  if (c.warEconomy < 100.0f) {
    bool regime = c.orientation == 1 || c.orientation == 2;
    c.warEconomy += k.getReal(regime ? kSlot_ProductionPointsModifiers_WarEconomyGrowthRegimesPercentage
                                     : kSlot_ProductionPointsModifiers_WarEconomyGrowthDemocraciesPercentage);
    if (c.warEconomy > 100.0f) c.warEconomy = 100.0f;
  } else {
    c.warEconomy += k.getReal(kSlot_ProductionPointsModifiers_MonthlyEconomyGrowthBeyond100Percentage);
  }
}

template <class F>
void step(F&& body) {
  {
    cStepLock lock;
    body();
  }
  // The steps' lines reach the log's file soon, a write for several steps.
  consoleLog().flushWhenDue();
}

void announceEndOfImpulse(cGra& g) {
  logLine(L"Zaczynam wykonywanie konca impulsu");
  g.temp.setStatusText(stringBase().getText("end_of_turn"));
}

// Once a month every harbour's life counter falls; a harbour at 0 is removed.
void ageMulberries(cGra& g) {
  if (g.date.month == g.mulberryMonth) return;
  logLine(L"Zmniejszam liczniki zycia mulberry");
  g.mulberryMonth = g.date.month;
  std::vector<cJednostkaLadowa*> expired;
  for (cJednostkaLadowa* u : pointers(g.landUnits)) {
    auto* m = dynamic_cast<cMulberry*>(u);
    if (!m || u->type != UT_MULBERRY) continue;
    --m->remainingMonths;
    if (m->remainingMonths <= 0) expired.push_back(u);
  }
  for (cJednostkaLadowa* u : expired) u->kill();
}

void rollImpulseWeather(cGra& g) {
  logLine(L"Losuje pogode");
  if (g.map) g.map->rollWeather(g.date.month - 1);
}

// A unit that stayed put digs in one level deeper, one that moved loses its trenches.
void updateTrenchBonuses(cGra& g) {
  logLine(L"Modyfikuje jednostkam bonusy z okopania");
  for (cJednostkaLadowa* u : pointers(g.landUnits)) {
    int d;
    if (u->startingActionPoints == 0 && !u->specialMoveUsed)
      d = 1;  // NOLINT(bugprone-branch-clone): the rule's cases, one a line
    else if (u->actionPoints == u->startingActionPoints && u->startingActionPoints > 0)
      d = 1;
    else if (u->col == u->lastCol && u->row == u->lastRow)
      d = 0;
    else
      d = -u->trenchBonusMultiplier;
    u->trenchBonusMultiplier += d;
    u->lastCol = u->col;
    u->lastRow = u->row;
    if (const cCountry* owner = g.country(u->ownerId))
      u->trenchBonusMultiplier =
          std::min(u->trenchBonusMultiplier, owner->consts.getInt(kSlot_Trenches_MaximumTrenchBonus));
  }
}

void bringCommandersToHeadquarters(cGra& g) {
  logLine(L"Dow\u0102\u0142dcy w drodze do sztabu docieraja do nich");
  for (cCommander* c : pointers(g.commanders))
    if (c->state == CS_ON_WAY_TO_HQ) c->state = CS_NOT_ASSIGNED;
}

void resetCountriesTurnFlags(cGra& g) {
  logLine(L"Zaznaczam kazdemu panstwu rozne pierdoly");
  for (cCountry* c : pointers(g.countries))
    if (c->isActive) {
      c->finishedTurn = false;
      c->clearTurnDiplomacyFlags();
    }
}

void rebuildProductionDamage(cGra& g) {
  logLine(L"Odbudowuje zniszczenia produkcji");
  for (cCity* c : pointers(g.cities)) c->rebuildBombingDamage();
}

// A damaged port gains one level; every node's best commander is chosen again.
void rebuildPorts(cGra& g) {
  logLine(L"Odbudowuje zniszczenia z portow");
  for (const auto& n : g.seaGraph.nodes) {
    if (n->kind == SNK_PORT && n->sizeCurrent < n->sizeMax) ++n->sizeCurrent;
    n->assignBestCommander(-1);
  }
}

void updateArmySizes(cGra& g) {
  logLine(L"Upkeep cost for army size");
  for (cCountry* c : pointers(g.countries))
    if (c->isActive) c->updateArmySize();
}

void resetEventEffectsAndPlanConvoys(cGra& g) {
  logLine(L"Zeruje efektywnosci z eventu dla jedn ladowych");
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->eventsEffect = 0;
  if (settings().autoConvoys)
    for (cCountry* c : pointers(g.countries))
      if (c->isHumanControlled()) c->planAutomaticConvoys();
}

// A cut railway hex counts down to its repair; before that the weather gives it a chance.
void repairRailways(cGra& g) {
  logLine(L"Zmniejszanie licznikow powrotu torow na heksy po ich zajeciu");
  if (!g.map) return;
  for (int r = 0; r < g.map->getHeight(); ++r)
    for (int c = 0; c < g.map->getWidth(); ++c) {
      sHex& h = *g.map->getHex(c, r);
      if (h.railRestore == 0) continue;
      --h.railRestore;
      if (h.railRestore == 0) {
        g.map->setRailState(c, r, 1);
        continue;
      }
      const cCountry* controller = g.country(h.controllerId);
      int w = std::clamp(h.weather, 0, 2);
      int chance = controller ? controller->consts.getInt(kSlot_Railroads_RepairChanceForWeather + w) : 0;
      if (randomInt(1, 100) <= chance) {
        h.railRestore = 0;
        g.map->setRailState(c, r, 1);
      }
    }
}

void computeImpulseSupply(cGra& g) {
  g.seaGraph.startNewTurn();
  if (g.supplyManager) {
    g.supplyManager->computeSupply();
    g.supplyManager->supplyFromMulberries();
    g.supplyManager->supplyFromShips();
    g.supplyManager->supplyFromBombers();
  }
}

void keepSeaTransportedUnitsSupplied(cGra& g) {
  logLine(L"MOR: Sprawdzam liste jednostek ladowaych");
  for (cJednostkaLadowa* u : pointers(g.seaTransportedUnits))
    if (u->transporterIdFromFile != -1) u->turnsWithoutSupply = 0;
}

void announceConvoyResults(cGra& g) {
  logLine(L"Rozgrywam dodatkowe");
  g.temp.setStatusText(stringBase().getText("statusbar_hint_convoys_results"));
}

void refreshLandUnits(cGra& g) {
  logLine(L"Refreshuje wspolczynniki dla jednostek ladowych");
  const auto commanded = commandedLandUnits();  // no unit moves in this step
  for (cJednostkaLadowa* u : pointers(g.landUnits)) {
    if (u->freezeTime < 10000) --u->freezeTime;
    if (u->freezeTime < 0) u->freezeTime = 0;
    u->shoreBombardmentEffect = 0.0f;
    u->airStrikeEffect = 0.0f;
    u->resetActionPoints();
    u->updateCommanderInRange(commanded);
    u->updateEffectiveness();
    u->attacked = u->wasAttacked = u->spottedNewEnemy = false;
    if (u->spottedLevel == 1 || u->spottedLevel == 3 || u->spottedLevel == 5) u->spottedLevel = 0;
  }
}

void refreshAirUnits(cGra& g) {
  logLine(L"Refreshuje wspolczynniki dla jednostek lotniczych");
  const auto commanded = commandedLandUnits();
  for (cJednostkaLotnicza* u : pointers(g.airUnits)) {
    u->resetActionPoints();
    u->updateCommanderInRange(commanded);
    u->updateEffectiveness();
    u->attacked = u->wasAttacked = u->spottedNewEnemy = u->airReconDone = false;
    if (u->spottedLevel == 1 || u->spottedLevel == 3 || u->spottedLevel == 5) u->spottedLevel = 0;
  }
}

// A ship in port notes the turn; a computer's ship long at sea may be sent home.
void refreshShips(cGra& g) {
  logLine(L"Refreshuje wspolczynniki dla jednostek morskich");
  for (cJednostkaMorska* s : pointers(g.ships)) {
    s->shoreBombardmentDone = s->airstrikeDone = s->reconDone = false;
    s->canBeRepaired = true;
    if (s->fleet) {
      const sWezelGrafuMorz* node = g.seaGraph.getNode(s->fleet->seaNodeId);
      if (node && node->kind == SNK_PORT) s->lastTurnInPort = g.turn + 1;
    }
    const cCountry* owner = g.country(s->ownerId);
    if (owner && !owner->isHumanControlled() && g.turn - s->lastTurnInPort > 20 && randomInt(0, 100) >= 60)
      s->lastTurnInPort = g.turn - randomInt(2, 5);
  }
}

void refreshFleets(cGra& g) {
  logLine(L"Refreshuje wspolczynniki dla flot");
  for (cFleet* f : pointers(g.fleets)) f->hasMoved = false;
}

void countDownReserveProduction(cGra& g) {
  logLine(L"Zmniejszam czas produkcji...");
  for (cJednostka* u : pointers(g.reservePool))
    if (u->availableInTurns > 0) --u->availableInTurns;
  for (cJednostkaMorska* u : pointers(g.navalReserve))
    if (u->availableInTurns > 0) --u->availableInTurns;
}

void clearSpottedEnemies(cGra& g) {
  logLine(L"Czyszcze listy odkrytych jednostek");
  for (cCountry* c : pointers(g.countries)) c->spottedEnemies.clear();
}

// Unrest falls, the turn's amphibious and strategic move points come back, and in the full pass
// a country at war grows its war economy once a month.
void refreshCountries(cGra& g, bool full) {
  logLine(L"Odswiezam rozne wspolczynniki dla wszystkich krajow");
  for (cCountry* c : pointers(g.countries)) {
    if (!c->isActive) continue;
    const sGameConsts& k = c->consts;
    float unrest =
        c->socialUnrest - k.getReal(kSlot_ProductionPointsModifiers_SocialUnrestFallTurnPercentage);
    c->socialUnrest = unrest <= 0.0f ? 0.0f : (unrest >= 100.0f ? 100.0f : unrest);
    c->amphibiousPointsInUse = c->amphibiousPoints;
    c->strategicMovePoints = c->strategicMovePointsMax;
    c->countAmphibiousPointsInUse();
    int perMonth = std::max(1, g.consts.impulsesPerMonth(g.date.month));
    if (full && c->isAtWarWithAnyone() && (g.turn - 1) % perMonth == 0) growWarEconomy(*c);
  }
}

void announceSeaBattles(cGra& g) {
  logLine(L"Rozgrywam bitwy morskie");
  g.temp.setStatusText(stringBase().getText("statusbar_hint_determining_sea_battles"));
  g.setGameStateQuiet(GS_SEA_BATTLES);
  logLine(L"---- Game state = %i", static_cast<int>(GS_SEA_BATTLES));
}

// The impulse ends: the turn counters move on and the date by one impulse.
void advanceDate(cGra& g) {
  --g.turnsLeft;
  ++g.turn;
  logLine(L"Zmieniam date");
  ++g.date.impulse;
  if (g.date.impulse > g.consts.impulsesPerMonth(g.date.month)) {
    g.date.impulse = 1;
    ++g.date.month;
    // The calendar stops at the latest year a save reads back: no game of the longest duration
    // that starts within the scenarios' years reaches it.
    if (g.date.month > 12) {
      g.date.month = 1;
      g.date.year = std::min(g.date.year + 1, kLatestGameYear);
    }
  }
  g.temp.setStatusText(L"");
  refreshPanel(PANEL_INFO);
  logLine(L"Koniec impulsu wykonany");
}

// The end-of-turn phases of the full pass, from the events' resets to the railways' repair;
// false when the worker must stop or the game is over.
bool runEndOfTurnPhases(cGra& g) {
  step([&] { resetEventEffectsAndPlanConvoys(g); });
  g.checkSurrenders();
  if (threadStopRequested()) return false;
  g.checkSieges();
  if (threadStopRequested()) return false;
  step([&] { g.calculateProduction(); });
  step([&] { g.calculateUpkeep(); });
  g.calculateResearch();  // takes the lock per country: the doctrine dialog is waited for without it
  if (threadStopRequested()) return false;
  g.checkEvents();
  if (threadStopRequested()) return false;
  if (g.playByEmail)
    g.checkGameOverPbem();
  else
    g.checkGameOver();
  if (g.gameOver || threadStopRequested()) return false;
  step([&] { repairRailways(g); });
  return true;
}

}  // namespace

void cGra::endImpulse(bool full) {
  cGra& g = *this;
  step([&] { announceEndOfImpulse(g); });
  step([&] { ageMulberries(g); });
  step([&] { rollImpulseWeather(g); });
  step([&] { updateTrenchBonuses(g); });
  step([&] { bringCommandersToHeadquarters(g); });
  step([&] { resetCountriesTurnFlags(g); });
  step([&] { rebuildProductionDamage(g); });
  step([&] { rebuildPorts(g); });
  step([&] { updateArmySizes(g); });
  if (full && !runEndOfTurnPhases(g)) return;
  step([&] { computeImpulseSupply(g); });
  step([&] { keepSeaTransportedUnitsSupplied(g); });
  step([&] {
    if (map) map->absorbUnsuppliedHexes();
  });
  if (full) {
    step([&] { announceConvoyResults(g); });
    showConvoyResults();
    if (threadStopRequested()) return;
  }
  step([&] { refreshLandUnits(g); });
  step([&] { refreshAirUnits(g); });
  step([&] { refreshShips(g); });
  step([&] { refreshFleets(g); });
  if (full) step([&] { countDownReserveProduction(g); });
  step([&] { clearSpottedEnemies(g); });
  step([&] { refreshCountries(g, full); });
  if (full) {
    step([&] { announceSeaBattles(g); });
    playSeaBattles();
  }
  step([&] { advanceDate(g); });
}

}  // namespace vh
