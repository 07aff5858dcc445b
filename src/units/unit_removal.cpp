// Removing units from the game. Every destroyed unit leaves through one of these operations,
// which detach it from everything that points at it and free it through its owning list.
#include <algorithm>
#include <vector>

#include "base/fatal.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "world/assault_plan.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {

// Erases the owning entry of the unit from the list; the entry's deletion frees the unit.
// True when the list held it.
template <class List>
bool eraseOwned(List& list, const cUnit* unit) {
  auto it = std::find_if(list.begin(), list.end(), [unit](const auto& owned) { return owned.get() == unit; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// 1. No country keeps a sighting of the unit.
void forgetSightings(cModel& game, const cUnit* unit) {
  for (cCountry* c : pointers(game.countries)) c->spottedEnemies.erase(unit);
}

// 2. The commander goes back on his way to the headquarters, unlinked both ways.
void releaseCommander(cUnit* unit) {
  if (cCommander* c = unit->commander) {
    c->state = CS_ON_WAY_TO_HQ;
    c->assignUnit(nullptr);
  }
  unit->commander = nullptr;
}

// The current-player object must not keep the unit as its selection, moving unit, undo record
// or assault participant: the panels and the move animation read them after the removal.
void forgetInCurrentPlayer(cTemp& temp, const cUnit* unit) {
  if (temp.selectedUnit == unit) temp.selectedUnit = nullptr;
  if (temp.movingUnit == unit) {
    temp.movingUnit = nullptr;
    temp.path.clear();
  }
  if (temp.moveUndo.unit == unit) {
    temp.moveUndo.unit = nullptr;
    temp.moveUndo.changedHexes.clear();
  }
  if (sAssaultPlan* plan = temp.assaultPlan) {
    if (plan->defender == unit) {
      temp.deleteAssaultPlan();
    } else {
      for (cUnit*& a : plan->attackers)
        if (a == unit) a = nullptr;
    }
  }
}

void clearHexOf(cModel& game, const cUnit* unit) {
  if (!game.map || unit->col < 0 || unit->row < 0 || !game.map->isInside(unit->col, unit->row)) return;
  sHex* hex = game.map->getHex(unit->col, unit->row);
  if (hex->unit == unit) hex->unit = nullptr;
}

}  // namespace

// --- land units

bool cJednostkaLadowa::detachForKill() {
  cModel* game = gModel();
  if (game) forgetSightings(*game, this);
  releaseCommander(this);
  if (game) forgetInCurrentPlayer(game->temp, this);
  if (!transporter) return false;

  // A carried unit: its ship's list owns it. The ship is not touched further: a carried unit
  // normally leaves through its ship's kill.
  std::vector<std::unique_ptr<cJednostkaLadowa>>* list = nullptr;
  if (game && transporter->type == UT_CARGO)
    list = &game->seaTransportedUnits;
  else if (game && transporter->type == UT_AMPHIBIOUS)
    list = &game->amphibiousUnits;
  else if (game)
    fatalExit(1, L"Data integrity error. Trying to kill unit loaded into non-transport.");
  // The ship must not point at a unit that is gone.
  if (transporter->carriedUnit == this) transporter->carriedUnit = nullptr;
  if (list) eraseOwned(*list, this);  // frees this unit
  return true;
}

void cJednostkaLadowa::kill() {
  if (detachForKill()) return;
  cModel* game = gModel();
  if (!game) return;
  AppLockGuard lock("jednostka_ladowa", 1834, 1840);
  clearHexOf(*game, this);
  // A unit killed in the reserve, or listed aboard a ship it has lost, leaves that list.
  if (!eraseOwned(game->landUnits, this) && !eraseOwned(game->reservePool, this) &&
      !eraseOwned(game->seaTransportedUnits, this))
    eraseOwned(game->amphibiousUnits, this);
}

void cJednostkaLadowa::killNotOnMap() {
  if (detachForKill()) return;
  cModel* game = gModel();
  if (!game) return;
  AppLockGuard lock("jednostka_ladowa", 1785, 1789);
  clearHexOf(*game, this);
  // The caller walks the on-map list: the entry stays, empty, for the caller to erase.
  for (auto& owned : game->landUnits)
    if (owned.get() == this) {
      owned.reset();  // frees this unit
      return;
    }
}

// --- air units

void cJednostkaLotnicza::kill() {
  cModel* game = gModel();
  if (game) forgetSightings(*game, this);
  releaseCommander(this);
  if (!game) return;
  forgetInCurrentPlayer(game->temp, this);
  clearHexOf(*game, this);
  if (!eraseOwned(game->airUnits, this)) eraseOwned(game->reservePool, this);  // frees this unit
}

// --- ships

void cJednostkaMorska::kill(bool killCarried) {
  cModel* game = gModel();
  AppLockGuard lock("jednostka_morska", 368, 456);
  // 1.
  logLine(L"%s", formatText("killing_%s_naval_unit", name));
  // 2.
  cFleet* myFleet = fleet;
  int nodeId = myFleet ? myFleet->seaNodeId : -1;
  // 3. the sea-battle screen's grid
  if (game && game->gameState() == GS_SEA_BATTLE_SCREEN && col > -1 && row > -1)
    seaBattleGrid().clearSeaBattleCell(col, row);
  // 4. the nodes that show this ship
  std::vector<sWezelGrafuMorz*> markedNodes;
  if (game)
    for (const auto& node : game->seaGraph.nodes) {
      sWezelGrafuMorz& n = *node;
      bool shown = false;
      if (n.shownOwnShip == this) {
        n.shownOwnShip = nullptr;
        shown = true;
      }
      if (n.shownEnemyShip == this) {
        n.shownEnemyShip = nullptr;
        shown = true;
      }
      if (shown) markedNodes.push_back(&n);
    }
  // 5. the land unit aboard
  if (cJednostkaLadowa* cargo = carriedUnit) {
    carriedUnit = nullptr;
    if (!killCarried) {
      cargo->transporter = nullptr;
    } else {
      logLine(L"%s", formatText("killing_%s_carried_by_transport/amph.", cargo->name));
      cargo->kill();
    }
  }
  // 6. the fleet: the last ship takes its fleet with it
  if (myFleet) {
    auto& list = myFleet->ships;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    fleet = nullptr;
    if (list.empty()) myFleet->destroy();
  }
  // 7. the commander; the fleets left at the node choose theirs again
  if (commander) {
    releaseCommander(this);
    if (game)
      if (sWezelGrafuMorz* node = game->seaGraph.getNode(nodeId)) node->assignBestCommander(ownerId);
  }
  if (!game) return;
  forgetSightings(*game, this);
  forgetInCurrentPlayer(game->temp, this);
  // 8. out of the ship lists; the owning entry is kept until the nodes have chosen again
  std::unique_ptr<cJednostkaMorska> self;
  for (auto* list : {&game->ships, &game->navalReserve}) {
    auto it =
        std::find_if(list->begin(), list->end(), [this](const auto& owned) { return owned.get() == this; });
    if (it != list->end()) {
      self = std::move(*it);
      list->erase(it);
      break;
    }
  }
  // 9.
  for (sWezelGrafuMorz* n : markedNodes) n->chooseMarkerShips(true, true);
  // 10. self frees the ship here
}

}  // namespace vh
