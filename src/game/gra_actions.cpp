// The game screen's mouse: wheel zoom, the hex under the pointer, and in the human player's
// turn the left click that selects, moves, plans and executes assaults or carries out the order
// the unit panel or a dialog put the map into. Actions are logged as "Player action: " lines.
#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/screen_commands.h"
#include "gui/dialog.h"
#include "gui/hint_box.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "world/assault_plan.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"
#include "world/port_badge.h"
#include "world/sea_graph.h"
#include "world/temp.h"

namespace vh {

namespace {

constexpr uint32_t kMarkedMask = 0x1FFFC;

bool shiftHeld() { return plat::isKeyDown(plat::VK_SHIFT); }

// The action ends: no order is pending and the GUI forgets its presses and drags.
void endAction(cGra& g) {
  g.mapActionMode = 0;
  hintBox().leftDown = hintBox().rightDown = false;
  resetGuiPressState();
}

void showCombatResult(const sCombatResult& result) {
  const float delay = getDelay(DELAY_HUMAN_COMBAT_RESULT);
  if (delay == 0.0f) return;
  combatResultView().showCombatResult(result, delay, false);
}

void showReport(std::wstring_view text, std::wstring_view title) {
  gameMessages().showReportDialog(text, title);
}

// The fleets dialog is the visible top dialog with exactly one fleet in its list.
struct sFleetCase {
  bool active = false;
  cFleet* firstFleet = nullptr;
  cJednostkaMorska* firstShip = nullptr;
  std::vector<cFleet*> fleets;
};
sFleetCase fleetCase() {
  sFleetCase c;
  std::vector<cJednostkaMorska*> ships;
  if (!fleetsDialog().fleetsDialogLists(&c.fleets, &ships)) return c;
  c.firstFleet = clampedFleetAt(c.fleets, 0);
  c.firstShip = ships.empty() ? nullptr : ships.front();
  c.active = c.fleets.size() == 1;
  return c;
}

void refreshTopDialog(int layoutId) { fleetsDialog().refreshTopDialog(layoutId); }

cJednostka* landUnitOf(cUnit* u) {
  return u && u->category == UC_LAND ? dynamic_cast<cJednostka*>(u) : nullptr;
}

bool atWar(int a, int b) {
  cGra* g = gGame();
  return g && a > 0 && b > 0 && a <= g->relations.count() && b <= g->relations.count() &&
         g->relations.isAtWar(a, b);
}

}  // namespace

float cGra::friendlyNavySupport(int countryId, int seaNodeId, std::vector<cJednostkaMorska*>* joined,
                                int* transportsOut) {
  std::vector<cJednostkaMorska*> local;
  std::vector<cJednostkaMorska*>& list = joined ? *joined : local;
  list.clear();
  int transports = 0;
  float sum = 0.0f;
  const cCountry* current = temp.currentCountry;
  for (cJednostkaMorska* ship : pointers(ships)) {
    if (!ship->fleet || ship->fleet->seaNodeId != seaNodeId) continue;
    if (ship->ownerId != countryId && !(current && ship->ownerId > 0 && current->isAlliedWith(ship->ownerId)))
      continue;
    const cCountry* owner = ship->getCountry();
    const int chance =
        owner ? owner->consts.getInt(kSlot_NavyParticipatingInInvasion_ProbabilityOfAttackingShipToJoin) : 0;
    if (randomInt(1, 100) > chance) continue;
    list.push_back(ship);
    sum += ship->getAttackValue();
    if (ship->type == UT_CARGO || ship->type == UT_AMPHIBIOUS) ++transports;
  }
  if (transportsOut) *transportsOut = transports;
  return sum;
}

float cGra::enemyNavyReaction(int countryId, int seaNodeId, std::vector<cJednostkaMorska*>* joined) {
  std::vector<cJednostkaMorska*> local;
  std::vector<cJednostkaMorska*>& list = joined ? *joined : local;
  list.clear();
  float sum = 0.0f;
  for (cJednostkaMorska* ship : pointers(ships)) {
    if (!ship->fleet) continue;
    const int at = ship->fleet->seaNodeId;
    if (at != seaNodeId && !seaGraph.isPassageOpen(at, seaNodeId, ship->ownerId)) continue;
    if (!atWar(ship->ownerId, countryId)) continue;
    const cCountry* owner = ship->getCountry();
    const int chance =
        owner ? owner->consts.getInt(kSlot_NavyParticipatingInInvasion_ProbabilityOfDefendingShipToJoin) : 0;
    if (randomInt(1, 100) > chance) continue;
    list.push_back(ship);
    sum += ship->getAttackValue();
  }
  return sum;
}

int failedDisembarkChance(const sGameConsts& k, float friendly, float enemy) {
  if (friendly == 0.0f && enemy == 0.0f) return 0;
  // No enemy ship but some friendly ones: the most favourable band.
  const float r = enemy == 0.0f ? 1e9f : 100.0f * friendly / enemy;
  static const struct {
    float upTo;
    int slot;
  } kBands[] = {{25, kSlot_ChanceForFailedDisembark_AttackerStrength25},
                {50, kSlot_ChanceForFailedDisembark_AttackerStrength50},
                {60, kSlot_ChanceForFailedDisembark_AttackerStrength60},
                {70, kSlot_ChanceForFailedDisembark_AttackerStrength70},
                {80, kSlot_ChanceForFailedDisembark_AttackerStrength80},
                {90, kSlot_ChanceForFailedDisembark_AttackerStrength90},
                {100, kSlot_ChanceForFailedDisembark_AttackerStrength100},
                {125, kSlot_ChanceForFailedDisembark_AttackerStrength125},
                {150, kSlot_ChanceForFailedDisembark_AttackerStrength150}};
  for (const auto& b : kBands)
    if (r <= b.upTo) return k.getInt(b.slot);
  return k.getInt(kSlot_ChanceForFailedDisembark_AttackerStrength200);
}

void cGra::unloadOrLand(cJednostkaMorska* ship, sHex& target) {
  cJednostkaLadowa* cargo = ship ? ship->carriedUnit : nullptr;
  sWezelGrafuMorz* node = ship && ship->fleet ? seaGraph.getNode(ship->fleet->seaNodeId) : nullptr;
  map->clearHighlights(HL_DEPLOY, true);
  if (!cargo || !node) {
    logLine(L"Player action: nothing to unload");
    return;
  }
  const sHex* main = map->getHex(node->mainColumn, node->mainRow);
  const bool friendly = target.isFriendlyTo(ship->ownerId);
  if ((friendly && main && main->city) || target.seaZoneId == 0 || !target.isCoastal()) {
    if (!friendly) return;
    logLine(L"Player action: Unload / %s to (%i, %i)", cargo->name, static_cast<int>(target.column),
            static_cast<int>(target.row));
    if (ship->unloadTo(target.column, target.row, node->mainColumn, node->mainRow)) {
      cargo->spottedLevel = SL_FULL;
      ship->kill(false);
    } else {
      // A ship that is no transport keeps its unit aboard.
      logLine(L"Player action: unloading refused");
    }
  } else {
    const int current = temp.currentCountry ? temp.currentCountry->id : 0;
    const float f = friendlyNavySupport(current, node->id, nullptr, nullptr);
    const float e = enemyNavyReaction(current, node->id, nullptr);
    const sGameConsts& k = temp.currentCountry ? temp.currentCountry->consts : consts;
    const int chance = failedDisembarkChance(k, f, e);
    if (randomInt(1, 100) < chance) {
      sReport report;
      report.type = RT_FAILED_DISEMBARKS;
      report.countryId = ship->ownerId;
      report.text = formatText("failed_disembark_report", cargo->name, node->name,
                               static_cast<int>(target.column), static_cast<int>(target.row));
      ship->fleet->hasMoved = true;
      waitBeforeAiAction();
      addCaption(L"disembark failed", stringBase().getText("disembark_failed"), nullptr, target.column,
                 target.row, 0.0f);
      waitAfterAiAction();
      addReport(report);
      failedLanding_ = report.text;
    } else {
      logLine(L"Player action: Amphibious landing / %s on (%i, %i)", cargo->name,
              static_cast<int>(target.column), static_cast<int>(target.row));
      cargo->amphibiousAssault(target.column, target.row);
    }
  }
  node->updateVisibilityFor(currentCountryId(), true);
}

int cGra::currentCountryId() const { return temp.currentCountry ? temp.currentCountry->id : 0; }

bool cGra::onMapClick(bool leftPress, bool, bool, bool, bool, int wheelDelta, int, int) {
  ++screenInput.clicks;
  screenInput.lastLeftPress = leftPress;
  cHintBox& hb = hintBox();
  const bool overControl = hb.control != nullptr;
  // The wheel zoom and the hovered hex, in every state.
  if (wheelDelta != 0 && !overControl && map)
    map->zoomByWheel(static_cast<float>(wheelDelta) / 120.0f, hb.mouseX - cMap::screenWidth() / 2,
                     hb.mouseY - cMap::screenHeight() / 2);
  // Clicks keep the hex under the pointer, whatever badge reaches over it.
  sHex* hex = hexUnderPointer(overControl);
  hover(hex, overControl);
  if (getGameState() != GS_HUMAN_TURN || !leftPress || !hex) return leftPress;
  clickHex(*hex, shiftHeld());
  return leftPress;
}

sHex* cGra::hexUnderPointer(bool overControl) const {
  const cHintBox& hb = hintBox();
  int col = -1, row = -1;
  if (!map || overControl || !map->hexAtScreen(hb.mouseX, hb.mouseY, &col, &row)) return nullptr;
  return map->getHex(col, row);
}

void cGra::hover(sHex* underPointer, bool overControl) {
  const cHintBox& hb = hintBox();
  sHex* badge = map && !overControl ? portBadgeHexAtScreen(*map, hb.mouseX, hb.mouseY) : nullptr;
  temp.setHoveredHex(badge ? badge : underPointer);
}

void cGra::refreshHoveredHex() {
  const bool covered = modalStack().hasTopDialog() || modalStack().controlUnderMouse();
  hover(hexUnderPointer(covered), covered);
}

// One click's hex, the unit that acted before it and the order the map waits for.
struct cGra::sClick {
  sHex& hex;
  int col, row;
  sHex* before;   // the hex selected before this click
  cUnit* acting;  // the unit on it
  bool marked;    // the hex carries a mark of the pending order
  int mode;       // the pending order; a recon on a marked hex leaves none
  bool shift;
  int current;  // the current country
};

void cGra::clickHex(sHex& hex, bool shift) {
  sClick c = selectClickedHex(hex, shift);
  if (c.marked && carryOutMarkedOrder(c)) return;
  if (c.mode == 7 && temp.assaultPlan) {
    continueAssaultPlan(c);
    return;
  }
  if (startAssaultPlan(c)) return;
  if (selectClickedUnit(c)) return;
  carryOutPickedOrder(c);
}

// The acting unit stood on the hex selected before this click; a rebase pick keeps that hex
// selected, any other click selects the clicked one.
cGra::sClick cGra::selectClickedHex(sHex& hex, bool shift) {
  sHex* before = temp.selectedHex;
  sClick c{hex,
           hex.column,
           hex.row,
           before,
           before ? before->unit : nullptr,
           (hex.highlight & kMarkedMask) != 0,
           mapActionMode,
           shift,
           0};
  if (c.mode == 22) {
    if (before) temp.selectHex(before->column, before->row);
  } else {
    temp.selectHex(c.col, c.row);
  }
  c.current = currentCountryId();
  return c;
}

// The orders carried out on a marked hex. True when the click is done; a recon goes on to the
// clicks without an order.
bool cGra::carryOutMarkedOrder(sClick& c) {
  const sFleetCase fc = fleetCase();
  const int mode = c.mode;
  cUnit* acting = c.acting;
  if (mode == 11 && (acting || fc.active)) {
    reconMarkedHex(c, fc.active, fc.firstShip);
    c.mode = 0;
    return false;
  }
  if (mode == 6 && landUnitOf(acting) && !c.hex.unit)
    dropAirborneAssault(c);
  else if ((mode == 8 || mode == 9) && (acting || fc.active) && (mode == 8 || acting))
    strikeOrFightInAir(c, fc.active, fc.firstShip);
  else if (mode == 10 && acting)
    dropNuclearBomb(c, fc.active);
  else if (acting && (mode == 12 || mode == 22))
    rebaseAirUnit(c);
  else if (acting && mode == 20)
    splitUnitOnto(c);
  else if (acting && mode == 21)
    mergeUnitInto(c);
  else if (acting && mode == 4 && !temp.assaultPlan)
    moveUnitTo(c);
  else
    return false;
  return true;
}

void cGra::reconMarkedHex(const sClick& c, bool fleetActive, cJednostkaMorska* firstShip) {
  sHex& hex = c.hex;
  const int col = c.col, row = c.row;
  map->clearHighlights(0xFFFFBFFEu, true);
  logLine(L"Player action: Recon on (%i, %i)", col, row);
  if (c.acting && !fleetActive) {
    // An intercepted unit may not survive: its hex is selected again by position.
    const int actingCol = c.acting->col, actingRow = c.acting->row;
    if (auto* air = dynamic_cast<cJednostkaLotnicza*>(c.acting)) {
      sCombatResult result;
      if (hex.isLand()) {
        air->recon(col, row, &result);
        // A port city's node is looked into too, unless the mission ended in a loss.
        const int node = hex.city && hex.city->isPort() ? seaGraph.findNodeAtHex(col, row) : -1;
        if (!result.attackerUnitDestroyed && !result.defenderDestroyed && node > 0)
          air->reconSeaNode(node, &result);
      } else {
        air->reconSeaNode(hex.seaZoneId, &result);
      }
      lastCombatResult = result;
    }
    temp.selectHex(actingCol, actingRow);
  } else {
    if (cJednostkaMorska* ship = firstShip) {
      if (hex.isLand()) {
        ship->reconHex(&hex);
        const int node = hex.city && hex.city->isPort() ? seaGraph.findNodeAtHex(col, row) : -1;
        if (node > 0) ship->reconSeaNode(node);
      } else {
        ship->reconSeaNode(hex.seaZoneId);
      }
    }
    refreshTopDialog(DLG_FLEETS);
  }
  refreshPanel(PANEL_UNIT);
  endAction(*this);
}

void cGra::dropAirborneAssault(const sClick& c) {
  cUnit* acting = c.acting;
  logLine(L"Player action: Airborne assault / %s on (%i, %i)", acting->name, c.col, c.row);
  auto* para = dynamic_cast<cJednostkaLadowa*>(acting);
  std::wstring report;
  bool landed = false;
  const std::wstring title = formatText("airborne_assault_title_unit%s", acting->name);
  para->airborneAssault(c.col, c.row, &report, &landed);
  refreshPanel(PANEL_UNIT);
  showReport(report, title);
  map->clearHighlights(0xFFFFFFFEu, true);
  if (!landed) para->kill();
  endAction(*this);
}

// Mode 8 strikes the hex from the air, mode 9 fights the air unit on it; a fleet in the fleets
// dialog strikes with its first ship.
void cGra::strikeOrFightInAir(const sClick& c, bool fleetActive, cJednostkaMorska* firstShip) {
  const int mode = c.mode;
  cUnit* acting = c.acting;
  map->clearHighlights(mode == 8 ? 0xFFFFBFFEu : 0xFFFFFFFEu, true);
  cUnit* attacker = fleetActive ? static_cast<cUnit*>(firstShip) : acting;
  const int actingCol = acting ? acting->col : -1, actingRow = acting ? acting->row : -1;
  sCombatResult result;
  if (mode == 8) {
    logLine(L"Player action: Air strike / %s on (%i, %i)", attacker ? attacker->name : std::wstring(), c.col,
            c.row);
    if (attacker) c.hex.airStrike(&result, attacker);
  } else {
    logLine(L"Player action: Air fight / %s on (%i, %i)", attacker ? attacker->name : std::wstring(), c.col,
            c.row);
    if (auto* target = dynamic_cast<cJednostkaLotnicza*>(c.hex.unit); target && attacker)
      target->airFight(&result, attacker, &c.hex);
  }
  lastCombatResult = result;
  showCombatResult(result);
  if (fleetActive) {
    refreshTopDialog(DLG_FLEETS);
    refreshPanel(PANEL_UNIT);
    endAction(*this);
    return;
  }
  // A unit destroyed in the strike or the fight is gone: its hex is selected, nothing more.
  temp.selectHex(actingCol, actingRow);
  refreshPanel(PANEL_UNIT);
  keepStrikingOrFighting(result.attackerUnitDestroyed ? nullptr : dynamic_cast<cJednostka*>(acting), mode);
}

// A unit that may strike or fight again has its targets marked and the order stays open.
void cGra::keepStrikingOrFighting(cJednostka* again, int mode) {
  if (again && mode == 8 && again->getBombardmentHint(nullptr)) {
    again->markBombardmentTargets(true);
    return;
  }
  auto* fighter = dynamic_cast<cJednostkaLotnicza*>(again);
  if (fighter && mode == 9 && fighter->getAirFightHint(nullptr)) {
    fighter->markAirFightTargets(true);
    return;
  }
  endAction(*this);
}

void cGra::dropNuclearBomb(const sClick& c, bool fleetActive) {
  cUnit* acting = c.acting;
  logLine(L"Player action: Nuclear bombardment / %s on (%i, %i)", acting->name, c.col, c.row);
  sCombatResult result;
  if (auto* bomber = dynamic_cast<cJednostkaLotnicza*>(acting)) bomber->nuclearStrike(&c.hex, &result);
  refreshPanel(PANEL_UNIT);
  lastCombatResult = result;
  showCombatResult(result);
  map->clearHighlights(0xFFFFFFFEu, true);
  if (!fleetActive) temp.selectHex(acting->col, acting->row);
  refreshPanel(PANEL_UNIT);
  endAction(*this);
}

// Mode 12 is the unit panel's rebase, mode 22 the pick that keeps the unit's hex selected (with
// Shift it only shows the range from the clicked hex).
void cGra::rebaseAirUnit(const sClick& c) {
  cUnit* acting = c.acting;
  const int mode = c.mode;
  if (mode == 22) map->clearHighlights(0xFFFFFFFEu, true);
  if (mode == 22 && c.shift) {
    // The range as if the unit stood on the clicked hex; the order stays open.
    map->markUnitRange(acting, &c.hex);
    return;
  }
  sHex* before = c.before;
  logLine(L"Player action: Rebase / %s from (%i, %i) to (%i, %i)", acting->name,
          before ? static_cast<int>(before->column) : -1, before ? static_cast<int>(before->row) : -1, c.col,
          c.row);
  if (auto* air = dynamic_cast<cJednostkaLotnicza*>(acting)) {
    temp.moveUndo.unit = air;
    temp.moveUndo.startColumn = air->col;
    temp.moveUndo.startRow = air->row;
    temp.moveUndo.actionPointsBefore = air->actionPoints;
    temp.moveUndo.changedHexes.clear();
    air->rebaseTo(c.col, c.row);
  }
  if (mode == 12) map->clearHighlights(0xFFFFFFFEu, true);
  refreshPanel(PANEL_UNIT);
  endAction(*this);
}

void cGra::splitUnitOnto(const sClick& c) {
  cUnit* acting = c.acting;
  logLine(L"Player action: Split unit / %s from (%i, %i) to new unit on (%i, %i)", acting->name, acting->col,
          acting->row, c.col, c.row);
  if (auto* j = dynamic_cast<cJednostka*>(acting)) j->split(&c.hex);
  map->clearHighlights(0xFFFFFFFEu, true);
  refreshPanel(PANEL_UNIT);
  endAction(*this);
}

void cGra::mergeUnitInto(const sClick& c) {
  cUnit* acting = c.acting;
  logLine(L"Player action: Merge unit / %s from (%i, %i) into unit on (%i, %i)", acting->name, acting->col,
          acting->row, c.col, c.row);
  if (auto* j = dynamic_cast<cJednostka*>(acting)) j->mergeInto(c.hex.unit);
  map->clearHighlights(0xFFFFFFFEu, true);
  refreshPanel(PANEL_UNIT);
  endAction(*this);
}

// The unit leaves its hex and walks the path; the frame move carries out the steps.
void cGra::moveUnitTo(const sClick& c) {
  cUnit* acting = c.acting;
  logLine(L"Player action: Move / %s from (%i, %i) to (%i, %i)", acting->name, acting->col, acting->row,
          c.col, c.row);
  const int fromCol = acting->col, fromRow = acting->row;
  temp.buildMovementPath(acting, c.col, c.row);
  sHex* from = map->getHex(fromCol, fromRow);
  if (from->unit == acting) from->unit = nullptr;
  setGameState(GS_HUMAN_MOVING);
  endAction(*this);
}

// An open assault plan: a click on its defender fights the battle, on a unit that may join adds
// or removes it, on an own unit that may not says why; any other click cancels the plan.
void cGra::continueAssaultPlan(const sClick& c) {
  sAssaultPlan& plan = *temp.assaultPlan;
  if (c.hex.unit && c.hex.unit == plan.defender) {
    executeAssault(plan);
    return;
  }
  cJednostka* unit = landUnitOf(c.hex.unit);
  const int d = map->directionBetween(plan.targetCol, plan.targetRow, c.col, c.row) - 1;
  if (unit && mayJoinAssault(*unit, c.current) && d >= 0) {
    addOrRemoveAssaultUnit(plan, unit, d, c.current);
    return;
  }
  if (unit && unit->ownerId == c.current && !plan.hasAttacker(unit)) {
    refuseAssaultUnit(*unit, d, c.current);
    return;
  }
  logLine(L"Player action: assault plan canceled");
  temp.deleteAssaultPlan();
  refreshPanel(PANEL_ATTACK);
  endAction(*this);
}

void cGra::executeAssault(const sAssaultPlan& plan) {
  logLine(L"Player action: Executing assault ");
  // The battle runs on a copy: a destroyed defender takes the current player's plan with it.
  sAssaultPlan fought = plan;
  sCombatResult result;
  if (!fought.resolveBattle(&result))
    fatalExit(1, L"ERROR: while executing assault! no pointer to att. or_def.?");
  lastCombatResult = result;
  temp.deleteAssaultPlan();
  refreshPanel(PANEL_ATTACK);
  showCombatResult(result);
  endAction(*this);
}

// d is the attacker's side of the target; the plan ends with its last attacker.
void cGra::addOrRemoveAssaultUnit(sAssaultPlan& plan, cJednostka* unit, int d, int current) {
  if (!plan.hasAttacker(unit)) {
    plan.setAttacker(d, unit);
    logLine(L"Player action: Unit added to assault plan");
  } else {
    plan.clearAttacker(d);
    if (plan.countAttackers() == 0) {
      temp.deleteAssaultPlan();
      logLine(L"Player action: Last unit removed from assault plan / assault plan canceled");
      refreshPanel(PANEL_ATTACK);
      endAction(*this);
      return;
    }
    logLine(L"Player action: Unit removed from assault");
  }
  temp.dropStaleAssaultPlan();
  refreshPanel(PANEL_ATTACK);
  temp.markAssaultChoices(current);
}

// An own unit that cannot join is refused with its reason; the plan stays as it was.
void cGra::refuseAssaultUnit(const cJednostka& unit, int d, int current) {
  const char* why = d < 0           ? "assault_refused_not_next_to_target"
                    : unit.attacked ? "assault_refused_unit_attacked"
                                    : "assault_refused_no_action_points";
  logLine(L"Player action: %s cannot join the assault (action points %i, attacked %i, next to the target %i)",
          unit.name, unit.actionPoints, unit.attacked ? 1 : 0, d >= 0 ? 1 : 0);
  hintBox().setText(stringBase().getText(why));
  addCaption(L"disembark failed", stringBase().getText(why), &unit, unit.col, unit.row, 0.0f);
  temp.markAssaultChoices(current);
}

// A click from one unit onto a neighbour at war with it opens a plan: an own unit that may still
// attack is the attacker, the other unit the defender.
bool cGra::startAssaultPlan(const sClick& c) {
  cUnit* acting = c.acting;
  sHex* before = c.before;
  if (!acting || temp.assaultPlan || !before) return false;
  const int current = c.current;
  const bool nextTo = map->directionBetween(before->column, before->row, c.col, c.row) != 0;
  cJednostka* clicked = landUnitOf(c.hex.unit);
  auto* actingUnit = dynamic_cast<cJednostka*>(acting);
  cUnit* defender = nullptr;
  cUnit* attacker = nullptr;
  if (nextTo && clicked && clicked->ownerId == current && clicked->actionPoints > 0 && !clicked->attacked &&
      atWar(acting->ownerId, current) && !(actingUnit && actingUnit->wasAttacked)) {
    defender = acting;
    attacker = clicked;
  } else if (nextTo && landUnitOf(acting) && acting->ownerId == current && actingUnit->actionPoints > 0 &&
             c.hex.unit && atWar(c.hex.unit->ownerId, acting->ownerId)) {
    defender = c.hex.unit;
    attacker = acting;
  }
  if (!defender) return false;
  cUnit* slots[6] = {};
  const int d = map->directionBetween(defender->col, defender->row, attacker->col, attacker->row) - 1;
  if (d >= 0) slots[d] = attacker;
  logLine(L"Player action: new assault plan created");
  temp.createAssaultPlan(defender, defender->col, defender->row, slots);
  refreshPanel(PANEL_ATTACK);
  temp.markAssaultChoices(current);
  mapActionMode = 7;
  return true;
}

// A click on a unit with no order taking the hex: Shift swaps two land units, an own unit is
// selected with its range or targets marked, another's ends the action.
bool cGra::selectClickedUnit(const sClick& c) {
  cUnit* clicked = c.hex.unit;
  if (!clicked || temp.assaultPlan || !(c.mode == 0 || !c.marked)) return false;
  auto* actingLand = dynamic_cast<cJednostkaLadowa*>(c.acting);
  auto* clickedLand = dynamic_cast<cJednostkaLadowa*>(clicked);
  if (c.shift && actingLand && clickedLand && actingLand != clickedLand &&
      actingLand->canSwapWith(clickedLand)) {
    logLine(L"Player action: Swap / %s with %s", actingLand->name, clickedLand->name);
    actingLand->swapWith(clickedLand);
    clickedLand->clearReachableHexes();
    temp.resetSelection();
    endAction(*this);
    return true;
  }
  if (clicked->ownerId == c.current) {
    markSelectedUnitOrders(*clicked, c.hex);
    return true;
  }
  if (auto* j = dynamic_cast<cJednostka*>(clicked)) j->clearReachableHexes();
  endAction(*this);
  return true;
}

// A land unit's movement range; a fighter's air-fight or a bomber's strike targets and the range.
void cGra::markSelectedUnitOrders(cUnit& clicked, sHex& hex) {
  if (clicked.category == UC_LAND) {
    mapActionMode = 4;
    clicked.computeMovementRange(false);
  } else if (auto* air = dynamic_cast<cJednostkaLotnicza*>(&clicked)) {
    if (air->type == UT_FIGHTER) {
      mapActionMode = 9;
      air->markAirFightTargets(true);
    } else if (air->type == UT_TACTICAL_BOMBER || air->type == UT_STRATEGIC_BOMBER) {
      mapActionMode = 8;
      air->markBombardmentTargets(true);
    }
    map->markUnitRange(air, &hex);
  }
}

// The orders a dialog or the unit panel sent the player to the map for; any other click ends
// the action.
void cGra::carryOutPickedOrder(const sClick& c) {
  const sFleetCase fc = fleetCase();
  const int mode = c.mode;
  if (mode == 5 && c.marked && c.acting) return strategicMoveTo(c);
  cUnit* chosen = unitsDialog().chosenReserveUnit();
  if ((mode == 1 || mode == 2 || mode == 3) && c.marked && chosen) return deployReserveUnit(c, *chosen);
  if (mode == 13 && fc.firstFleet) return moveFleetsTo(c, fc.fleets);
  const bool topDialog = modalStack().hasTopDialog();
  if (mode == 14 && topDialog) return pickConvoyDeparture(c);
  if (mode == 15 && topDialog) return pickConvoyDestination(c);
  if (mode == 16 && fc.active) return unloadFleetOnto(c, fc.firstShip);
  if (mode == 17 && fc.active) return bombardShoreFrom(c, fc.firstFleet);
  endAction(*this);
}

void cGra::strategicMoveTo(const sClick& c) {
  logLine(L"Player action: Strategic move / %s to (%i, %i)", c.acting->name, c.col, c.row);
  if (auto* j = dynamic_cast<cJednostka*>(c.acting)) j->executeStrategicMove(c.col, c.row);
  refreshPanel(PANEL_UNIT);
  temp.moveUndo.clear();
  map->clearHighlights(0xFFFFFFFEu, true);
  endAction(*this);
}

// Mode 3 puts a ship from the reserve into the fleet at the marked sea node; modes 1 and 2 put a
// land or air unit near the clicked hex.
void cGra::deployReserveUnit(const sClick& c, cUnit& chosen) {
  if (c.mode == 3) {
    logLine(L"Player action: Deploy / %s on (%i, %i)", chosen.name, c.col, c.row);
    auto* ship = dynamic_cast<cJednostkaMorska*>(&chosen);
    if (ship && c.hex.seaNodeMarker != 0) ship->joinFleetAt(c.hex.seaNodeMarker);
  } else {
    logLine(L"Player action: Deploy / %s on (%i, %i)", chosen.name, c.col, c.row);
    chosen.spottedLevel = 6;
    // No city that can supply the hex: the unit stays in the reserve.
    if (!chosen.deployNear(c.col, c.row)) logLine(L"Player action: deployment refused, no supplying city");
  }
  temp.moveUndo.clear();
  refreshTopDialog(DLG_UNITS);
  gamePanels().setReserveListVisible(hasReadyReserveUnits(c.current));
  endAction(*this);
}

void cGra::moveFleetsTo(const sClick& c, const std::vector<cFleet*>& fleetsToMove) {
  if (c.marked && c.hex.seaNodeMarker != 0) {
    for (cFleet* f : fleetsToMove) f->moveTo(c.hex.seaNodeMarker);
    map->clearHighlights(HL_ROUTE, true);
  }
  refreshTopDialog(DLG_FLEETS);
  temp.resetSelection();
  endAction(*this);
}

// The convoy's departure, then the pick of its destination among the ports it can sail to.
// A port with nowhere to sail to ends the order there, back in the dialog with the reason.
void cGra::pickConvoyDeparture(const sClick& c) {
  if (c.marked && c.hex.seaNodeMarker != 0) {
    convoysDialog().setConvoyDeparture(c.hex.seaNodeMarker);
    if (convoys && temp.currentCountry &&
        convoys->markDestinationPortNodes(*temp.currentCountry, c.hex.seaNodeMarker) == 0) {
      convoysDialog().showConvoysDialog();
      temp.resetSelection();
      endAction(*this);
      showReport(stringBase().getText("convoys_no_destination_port"), stringBase().getText("convoys_title"));
      return;
    }
  }
  beginPicking(15);
}

void cGra::pickConvoyDestination(const sClick& c) {
  if (c.marked && c.hex.seaNodeMarker != 0) {
    convoysDialog().setConvoyDestination(c.hex.seaNodeMarker);
    map->clearHighlights(HL_ROUTE, true);
    convoysDialog().createConvoyFromMap();
  }
  convoysDialog().showConvoysDialog();
  temp.resetSelection();
  endAction(*this);
}

void cGra::unloadFleetOnto(const sClick& c, cJednostkaMorska* firstShip) {
  failedLanding_.clear();
  if (c.marked) unloadOrLand(firstShip, c.hex);
  refreshTopDialog(DLG_FLEETS);
  if (!failedLanding_.empty()) showReport(failedLanding_, stringBase().getText("disembark_failed"));
  temp.resetSelection();
  endAction(*this);
}

void cGra::bombardShoreFrom(const sClick& c, cFleet* firstFleet) {
  sCombatResult result;
  bool fired = false;
  if (c.marked && c.hex.isLand() && firstFleet) {
    logLine(L"Player action: Shore bombardment / %s on (%i, %i)", firstFleet->name, c.col, c.row);
    fired = firstFleet->bombardShore(&c.hex, &result, false);
    map->clearHighlights(HL_FLEET_TARGET, true);
  }
  if (fired) {
    lastCombatResult = result;
    if (getDelay(DELAY_HUMAN_COMBAT_RESULT) != 0.0f)
      showCombatResult(result);
    else
      refreshTopDialog(DLG_FLEETS);
  } else {
    showReport(stringBase().getText("shore_bombardment_result_message_no_unit_or_missed"),
               stringBase().getText("shore_bombardment_result_title"));
  }
  temp.resetSelection();
  endAction(*this);
}

}  // namespace vh
