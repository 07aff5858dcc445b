// What the unit panel's icons do, and the replies of the dialogs the panel opens. A bar icon and
// its state holder take the same path; a disabled icon does nothing, so the check that gave the
// icon its state and hint is the one that lets the action happen.
#include <memory>

#include "base/log.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_dialogs.h"
#include "dialogs/unit_panel.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/controls.h"
#include "units/unit.h"
#include "units/unit_actions.h"
#include "world/assault_plan.h"
#include "world/camera.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"

namespace vh {

namespace {

// The bar icons stand for their state holders.
int holderOf(int controlId) {
  switch (controlId) {
    case 973:
      return 361;
    case 974:
      return 364;
    case 975:
      return 367;
    case 976:
      return 372;
    case 977:
      return 375;
    case 978:
      return 380;
    case 979:
      return 381;
    case 980:
      return 382;
    case 981:
      return 383;
    case 982:
      return 384;
    case 983:
      return 385;
    case 987:
      return 388;
    case 989:
      return 390;
    default:
      return controlId;
  }
}

// An order that waits for a pick on the map says so on the status line.
void setMode(int mode) {
  cGra* g = gGame();
  if (!g) return;
  if (mode == 0)
    g->mapActionMode = 0;
  else
    g->beginPicking(mode);
}

void clearMarks() {
  cGra* g = gGame();
  if (g && g->map) g->map->clearHighlights(0xFFFFFFFEu, true);
}

// The ids the panel acts on: the rename icon, the state holders, split, merge, the fighter's lock
// and the rebase icon.
bool isPanelAction(int id) {
  return id == 355 || (id >= 361 && id <= 390) || id == 396 || id == 397 || id == 399 || id == 985;
}

}  // namespace

void cUnitPanel::cancelFromAssaultPlan() {
  cGra* game = gGame();
  sAssaultPlan* plan = game ? game->temp.assaultPlan : nullptr;
  if (!plan || !unit || !plan->hasAttacker(unit)) return;
  for (cUnit*& a : plan->attackers)
    if (a == unit) a = nullptr;
  if (plan->countAttackers() == 0) {
    logLine(L"Player action: Last unit removed from assault plan / assault plan canceled");
    game->temp.deleteAssaultPlan();
  }
  refreshPanel(PANEL_ATTACK);
}

bool cUnitPanel::openChild(cDialog* child) {
  std::unique_ptr<cDialog> owned(child);
  auto* unitDialog = dynamic_cast<cUnitDialog*>(child);
  // A dialog without its unit, or without a stack to show it (tools), is dropped: the action
  // ends and nothing waits for a reply.
  if ((unitDialog && !unitDialog->usable()) || !dialogStackSlot().installed()) return false;
  child->owner = this;
  dialogStack().pushDialog(owned.release(), 0);
  return true;
}

void cUnitPanel::disband() {
  cancelFromAssaultPlan();
  pendingDialog = 0;
  auto* j = dynamic_cast<cJednostka*>(unit);
  cGra* game = gGame();
  if (!j || !game) return;
  unit = nullptr;
  disbandUnit(j, game->temp.currentCountry);
  game->temp.resetSelection();
}

void cUnitPanel::loadOntoShip(int shipType) {
  auto* land = dynamic_cast<cJednostkaLadowa*>(unit);
  if (!land) return;
  logLine(L"Player action: Load onto a new ship / %s", land->name);
  if (land->loadOntoNewShip(shipType)) unit = nullptr;
  refresh();
}

void cUnitPanel::onGuiEvent(int, int controlId, CDXUTControl* control) {
  if (answerChildDialog(controlId)) return;
  const int id = holderOf(controlId);
  if (!isPanelAction(id) || !unit) return;
  // A disabled icon does not act: its hint already says why.
  CDXUTControl* holder = dialog.getControlById(id);
  if (id != 399 && holder && !holder->enabled) return;
  if (control && controlId != id && !control->enabled) return;
  actOn(id, holder, control);
}

// The replies of the child dialogs: they are not the panel's own controls. False for any other id.
bool cUnitPanel::answerChildDialog(int controlId) {
  switch (controlId) {
    case 699:  // rename
      if (pendingDialog == 1) {
        pendingDialog = 0;
        if (unit) unit->setName(cDialogPobraniaTekstu::enteredText);
        refresh();
      }
      return true;
    case 700:
      pendingDialog = 0;
      return true;
    case cDialogUpgradu::kOk:
      pendingDialog = 0;
      endMapPickAndRefresh();
      return true;
    case cDialogUpgradu::kCancel:
      pendingDialog = 0;
      return true;
    case 705:  // disband confirmed
      if (pendingDialog == 4) disband();
      refresh();
      return true;
    case 706:
      pendingDialog = 0;
      return true;
    case cDialogDowodcow::kExit:
      if (pendingDialog == 2) {
        pendingDialog = 0;
        refresh();
      }
      return true;
    case cDialogUzupelnien::kOk:
      if (pendingDialog == 3) {
        pendingDialog = 0;
        endMapPickAndRefresh();
      }
      return true;
    case cDialogUzupelnien::kCancel:
      if (pendingDialog == 3) {
        pendingDialog = 0;
        refresh();
      }
      return true;
    case cDialogUnitSplit::kOk:
      setMode(20);
      refresh();
      return true;
    default:
      return false;
  }
}

void cUnitPanel::actOn(int id, CDXUTControl* holder, CDXUTControl* control) {
  auto* air = dynamic_cast<cJednostkaLotnicza*>(unit);
  switch (id) {
    case 355:
      askNewName();
      return;
    case 361:
      upgradeType();
      return;
    case 364:
      levelUp();
      return;
    case 367:
      centreOnSupplySource(holder);
      return;
    case 372:
      openAwaitingReply(2, true, [this] { return new cDialogDowodcow(unit); });
      return;
    case 375:
      openAwaitingReply(3, true, [this] { return new cDialogUzupelnien(unit); });
      return;
    case 380:
      askDisbandConfirmation();
      return;
    case 381:
      undoMove();
      return;
    case 382:
      pickStrategicMove();
      return;
    case 383:
      pickAirborneAssault();
      return;
    case 384:
    case 385:
      if (pendingDialog != 0) return;
      cancelFromAssaultPlan();
      loadOntoShip(id == 385 ? UT_CARGO : UT_AMPHIBIOUS);
      return;
    case 388:
      pickWithAirUnit(11, &cJednostkaLotnicza::markReconRange);
      return;
    case 390:
      pickWithAirUnit(10, &cJednostkaLotnicza::markNuclearTargets);
      return;
    case 985:
      pickWithAirUnit(22, &cJednostkaLotnicza::markRebaseRange);
      return;
    case 396:
      cancelFromAssaultPlan();
      openChild(new cDialogUnitSplit(unit));
      return;
    case 397:
      pickMergePartner();
      return;
    case 399:
      if (air)
        if (auto* box = dynamic_cast<CDXUTCheckBox*>(control ? control : holder))
          air->interceptionLocked = box->getChecked();
      return;
    default:
      return;
  }
}

void cUnitPanel::endMapPickAndRefresh() {
  setMode(0);
  clearMarks();
  refresh();
}

void cUnitPanel::openAwaitingReply(int which, bool leaveAssaultPlan, const std::function<cDialog*()>& make) {
  if (pendingDialog != 0) return;
  pendingDialog = which;
  if (leaveAssaultPlan) cancelFromAssaultPlan();
  if (!openChild(make())) pendingDialog = 0;
}

void cUnitPanel::askNewName() {
  openAwaitingReply(1, false, [this] {
    return new cDialogPobraniaTekstu(stringBase().getText("rename_title"),
                                     formatText("rename_label_%s", unit->name), unit->name);
  });
}

void cUnitPanel::askDisbandConfirmation() {
  openAwaitingReply(4, false, [this] {
    return new cDialogPotwierdzenia(
        stringBase().getText("disband_title"), formatText("disband_question_%s", unit->name),
        stringBase().getText("disband_yes"), stringBase().getText("disband_yes_hint"),
        stringBase().getText("disband_no"), stringBase().getText("disband_no_hint"));
  });
}

// A unit that may change type chooses the new one in a dialog; one that may not grows to a corps.
void cUnitPanel::upgradeType() {
  auto* j = dynamic_cast<cJednostka*>(unit);
  cancelFromAssaultPlan();
  if (unit->canTypeUpgrade(nullptr)) {
    pendingDialog = 1;
    if (!openChild(new cDialogUpgradu(unit))) pendingDialog = 0;
  } else if (j) {
    j->upgradeToCorps();
    refresh();
  }
}

void cUnitPanel::levelUp() {
  if (auto* j = dynamic_cast<cJednostka*>(unit)) j->levelUp();
  cancelFromAssaultPlan();
  refresh();
}

// The supply icon keeps the source city's hex, one up, in its user data (0: none).
void cUnitPanel::centreOnSupplySource(const CDXUTControl* holder) {
  if (!holder || holder->userData[0] == 0) return;
  const int col = static_cast<int>(holder->userData[0]) - 1, row = static_cast<int>(holder->userData[1]) - 1;
  CenterAtHex(col, row, false);
  if (cGra* game = gGame()) game->temp.selectHex(col, row);
}

void cUnitPanel::undoMove() {
  cancelFromAssaultPlan();
  if (cGra* game = gGame()) {
    logLine(L"Player action: Undo move / %s", unit->name);
    game->temp.moveUndo.undo(unit);
    if (game->temp.currentCountry) game->temp.currentCountry->recalculateUnitsVisibility();
  }
  refresh();
}

// An order that waits for a pick on the map: the unit leaves the assault plan and the map shows
// only the new order's hexes.
void cUnitPanel::beginMapPick(int mode) {
  cancelFromAssaultPlan();
  clearMarks();
  setMode(mode);
}

void cUnitPanel::pickStrategicMove() {
  beginMapPick(5);
  cGra* game = gGame();
  if (!game) return;
  if (unit->category == UC_LAND)
    game->strategicMoves.markRailReachableHexes(unit, true);
  else
    game->strategicMoves.markStrategicMoveTargets(unit);
}

void cUnitPanel::pickAirborneAssault() {
  auto* j = dynamic_cast<cJednostka*>(unit);
  if (pendingDialog != 0 || !j) return;
  beginMapPick(6);
  markStrategicAttackRangeOf(*j);
}

// Recon, a nuclear strike or a rebase: an air unit's order that marks its hexes.
void cUnitPanel::pickWithAirUnit(int mode, int (cJednostkaLotnicza::*mark)(bool)) {
  auto* air = dynamic_cast<cJednostkaLotnicza*>(unit);
  if (pendingDialog != 0 || !air) return;
  beginMapPick(mode);
  (air->*mark)(true);
}

void cUnitPanel::pickMergePartner() {
  auto* land = dynamic_cast<cJednostkaLadowa*>(unit);
  beginMapPick(21);
  if (land)
    for (sHex* hex : land->listMergeCandidates()) hex->setHighlight(HL_DEPLOY, -1);
}

}  // namespace vh
