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

}  // namespace

void cGra::endImpulse(bool full) {
  auto step = [](auto&& body) {
    {
      cStepLock lock;
      body();
    }
    // Each step's lines are handed to the log's writer before the next step starts.
    consoleLog().flushInBackground();
  };
  step([&] {
    logLine(L"Zaczynam wykonywanie konca impulsu");
    temp.setStatusText(stringBase().getText("end_of_turn"));
  });
  step([&] {
    if (date.month == mulberryMonth) return;
    logLine(L"Zmniejszam liczniki zycia mulberry");
    mulberryMonth = date.month;
    std::vector<cJednostkaLadowa*> expired;
    for (cJednostkaLadowa* u : pointers(landUnits)) {
      auto* m = dynamic_cast<cMulberry*>(u);
      if (!m || u->type != UT_MULBERRY) continue;
      --m->remainingMonths;
      if (m->remainingMonths <= 0) expired.push_back(u);
    }
    for (cJednostkaLadowa* u : expired) u->kill();
  });
  step([&] {
    logLine(L"Losuje pogode");
    if (map) map->rollWeather(date.month - 1);
  });
  step([&] {
    logLine(L"Modyfikuje jednostkam bonusy z okopania");
    for (cJednostkaLadowa* u : pointers(landUnits)) {
      int d;
      if (u->startingActionPoints == 0 && !u->specialMoveUsed)
        d = 1;
      else if (u->actionPoints == u->startingActionPoints && u->startingActionPoints > 0)
        d = 1;
      else if (u->col == u->lastCol && u->row == u->lastRow)
        d = 0;
      else
        d = -u->trenchBonusMultiplier;
      u->trenchBonusMultiplier += d;
      u->lastCol = u->col;
      u->lastRow = u->row;
      if (const cCountry* owner = country(u->ownerId))
        u->trenchBonusMultiplier =
            std::min(u->trenchBonusMultiplier, owner->consts.getInt(kSlot_Trenches_MaximumTrenchBonus));
    }
  });
  step([&] {
    logLine(L"Dow\u0102\u0142dcy w drodze do sztabu docieraja do nich");
    for (cCommander* c : pointers(commanders))
      if (c->state == CS_ON_WAY_TO_HQ) c->state = CS_NOT_ASSIGNED;
  });
  step([&] {
    logLine(L"Zaznaczam kazdemu panstwu rozne pierdoly");
    for (cCountry* c : pointers(countries))
      if (c->isActive) {
        c->finishedTurn = false;
        c->clearTurnDiplomacyFlags();
      }
  });
  step([&] {
    logLine(L"Odbudowuje zniszczenia produkcji");
    for (cCity* c : pointers(cities)) c->rebuildBombingDamage();
  });
  step([&] {
    logLine(L"Odbudowuje zniszczenia z portow");
    for (const auto& n : seaGraph.nodes) {
      if (n->kind == SNK_PORT && n->sizeCurrent < n->sizeMax) ++n->sizeCurrent;
      n->assignBestCommander(-1);
    }
  });
  step([&] {
    logLine(L"Upkeep cost for army size");
    for (cCountry* c : pointers(countries))
      if (c->isActive) c->updateArmySize();
  });
  if (full) {
    step([&] {
      logLine(L"Zeruje efektywnosci z eventu dla jedn ladowych");
      for (cJednostkaLadowa* u : pointers(landUnits)) u->eventsEffect = 0;
      if (settings().autoConvoys)
        for (cCountry* c : pointers(countries))
          if (c->isHumanControlled()) c->planAutomaticConvoys();
    });
    checkSurrenders();
    if (threadStopRequested()) return;
    checkSieges();
    if (threadStopRequested()) return;
    step([&] { calculateProduction(); });
    step([&] { calculateUpkeep(); });
    calculateResearch();  // takes the lock per country: the doctrine dialog is waited for without it
    if (threadStopRequested()) return;
    checkEvents();
    if (threadStopRequested()) return;
    if (playByEmail)
      checkGameOverPbem();
    else
      checkGameOver();
    if (gameOver || threadStopRequested()) return;
    step([&] {
      logLine(L"Zmniejszanie licznikow powrotu torow na heksy po ich zajeciu");
      if (!map) return;
      for (int r = 0; r < map->getHeight(); ++r)
        for (int c = 0; c < map->getWidth(); ++c) {
          sHex& h = *map->getHex(c, r);
          if (h.railRestore == 0) continue;
          --h.railRestore;
          if (h.railRestore == 0) {
            map->setRailState(c, r, 1);
            continue;
          }
          const cCountry* controller = country(h.controllerId);
          int w = std::clamp(h.weather, 0, 2);
          int chance = controller ? controller->consts.getInt(kSlot_Railroads_RepairChanceForWeather + w) : 0;
          if (randomInt(1, 100) <= chance) {
            h.railRestore = 0;
            map->setRailState(c, r, 1);
          }
        }
    });
  }
  step([&] {
    seaGraph.startNewTurn();
    if (supplyManager) {
      supplyManager->computeSupply();
      supplyManager->supplyFromMulberries();
      supplyManager->supplyFromShips();
      supplyManager->supplyFromBombers();
    }
  });
  step([&] {
    logLine(L"MOR: Sprawdzam liste jednostek ladowaych");
    for (cJednostkaLadowa* u : pointers(seaTransportedUnits))
      if (u->transporterIdFromFile != -1) u->turnsWithoutSupply = 0;
  });
  step([&] {
    if (map) map->absorbUnsuppliedHexes();
  });
  if (full) {
    step([&] {
      logLine(L"Rozgrywam dodatkowe");
      temp.setStatusText(stringBase().getText("statusbar_hint_convoys_results"));
    });
    showConvoyResults();
    if (threadStopRequested()) return;
  }
  step([&] {
    logLine(L"Refreshuje wspolczynniki dla jednostek ladowych");
    const auto commanded = commandedLandUnits();  // no unit moves in this step
    for (cJednostkaLadowa* u : pointers(landUnits)) {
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
  });
  step([&] {
    logLine(L"Refreshuje wspolczynniki dla jednostek lotniczych");
    const auto commanded = commandedLandUnits();
    for (cJednostkaLotnicza* u : pointers(airUnits)) {
      u->resetActionPoints();
      u->updateCommanderInRange(commanded);
      u->updateEffectiveness();
      u->attacked = u->wasAttacked = u->spottedNewEnemy = u->airReconDone = false;
      if (u->spottedLevel == 1 || u->spottedLevel == 3 || u->spottedLevel == 5) u->spottedLevel = 0;
    }
  });
  step([&] {
    logLine(L"Refreshuje wspolczynniki dla jednostek morskich");
    for (cJednostkaMorska* s : pointers(ships)) {
      s->shoreBombardmentDone = s->airstrikeDone = s->reconDone = false;
      s->canBeRepaired = true;
      if (s->fleet) {
        const sWezelGrafuMorz* node = seaGraph.getNode(s->fleet->seaNodeId);
        if (node && node->kind == SNK_PORT) s->lastTurnInPort = turn + 1;
      }
      const cCountry* owner = country(s->ownerId);
      if (owner && !owner->isHumanControlled() && turn - s->lastTurnInPort > 20 && randomInt(0, 100) >= 60)
        s->lastTurnInPort = turn - randomInt(2, 5);
    }
  });
  step([&] {
    logLine(L"Refreshuje wspolczynniki dla flot");
    for (cFleet* f : pointers(fleets)) f->hasMoved = false;
  });
  if (full)
    step([&] {
      logLine(L"Zmniejszam czas produkcji...");
      for (cJednostka* u : pointers(reservePool))
        if (u->availableInTurns > 0) --u->availableInTurns;
      for (cJednostkaMorska* u : pointers(navalReserve))
        if (u->availableInTurns > 0) --u->availableInTurns;
    });
  step([&] {
    logLine(L"Czyszcze listy odkrytych jednostek");
    for (cCountry* c : pointers(countries)) c->spottedEnemies.clear();
  });
  step([&] {
    logLine(L"Odswiezam rozne wspolczynniki dla wszystkich krajow");
    for (cCountry* c : pointers(countries)) {
      if (!c->isActive) continue;
      const sGameConsts& k = c->consts;
      float unrest =
          c->socialUnrest - k.getReal(kSlot_ProductionPointsModifiers_SocialUnrestFallTurnPercentage);
      c->socialUnrest = unrest <= 0.0f ? 0.0f : (unrest >= 100.0f ? 100.0f : unrest);
      c->amphibiousPointsInUse = c->amphibiousPoints;
      c->strategicMovePoints = c->strategicMovePointsMax;
      c->countAmphibiousPointsInUse();
      int perMonth = std::max(1, consts.impulsesPerMonth(date.month));
      if (full && c->isAtWarWithAnyone() && (turn - 1) % perMonth == 0) {
        if (c->warEconomy < 100.0f) {
          bool regime = c->orientation == 1 || c->orientation == 2;
          c->warEconomy +=
              k.getReal(regime ? kSlot_ProductionPointsModifiers_WarEconomyGrowthRegimesPercentage
                               : kSlot_ProductionPointsModifiers_WarEconomyGrowthDemocraciesPercentage);
          if (c->warEconomy > 100.0f) c->warEconomy = 100.0f;
        } else {
          c->warEconomy += k.getReal(kSlot_ProductionPointsModifiers_MonthlyEconomyGrowthBeyond100Percentage);
        }
      }
    }
  });
  if (full) {
    step([&] {
      logLine(L"Rozgrywam bitwy morskie");
      temp.setStatusText(stringBase().getText("statusbar_hint_determining_sea_battles"));
      setGameStateQuiet(GS_SEA_BATTLES);
      logLine(L"---- Game state = %i", static_cast<int>(GS_SEA_BATTLES));
    });
    playSeaBattles();
  }
  step([&] {
    --turnsLeft;
    ++turn;
    logLine(L"Zmieniam date");
    ++date.impulse;
    if (date.impulse > consts.impulsesPerMonth(date.month)) {
      date.impulse = 1;
      ++date.month;
      if (date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
    temp.setStatusText(L"");
    refreshPanel(PANEL_INFO);
    logLine(L"Koniec impulsu wykonany");
  });
}

}  // namespace vh
