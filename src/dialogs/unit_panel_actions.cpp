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
  // The replies of the child dialogs come first: they are not the panel's own controls.
  switch (controlId) {
    case 699:  // rename
      if (pendingDialog == 1) {
        pendingDialog = 0;
        if (unit) unit->setName(cDialogPobraniaTekstu::enteredText);
        refresh();
      }
      return;
    case 700:
      pendingDialog = 0;
      return;
    case cDialogUpgradu::kOk:
      pendingDialog = 0;
      setMode(0);
      clearMarks();
      refresh();
      return;
    case cDialogUpgradu::kCancel:
      pendingDialog = 0;
      return;
    case 705:  // disband confirmed
      if (pendingDialog == 4) disband();
      refresh();
      return;
    case 706:
      pendingDialog = 0;
      return;
    case cDialogDowodcow::kExit:
      if (pendingDialog == 2) {
        pendingDialog = 0;
        refresh();
      }
      return;
    case cDialogUzupelnien::kOk:
      if (pendingDialog == 3) {
        pendingDialog = 0;
        setMode(0);
        clearMarks();
        refresh();
      }
      return;
    case cDialogUzupelnien::kCancel:
      if (pendingDialog == 3) {
        pendingDialog = 0;
        refresh();
      }
      return;
    case cDialogUnitSplit::kOk:
      setMode(20);
      refresh();
      return;
    default:
      break;
  }

  const int id = holderOf(controlId);
  const bool isOwn =
      id == 355 || (id >= 361 && id <= 390) || id == 396 || id == 397 || id == 399 || id == 985;
  if (!isOwn || !unit) return;
  // A disabled icon does not act: its hint already says why.
  CDXUTControl* holder = dialog.getControlById(id);
  if (id != 399 && holder && !holder->enabled) return;
  if (control && controlId != id && !control->enabled) return;
  auto* j = dynamic_cast<cJednostka*>(unit);
  auto* air = dynamic_cast<cJednostkaLotnicza*>(unit);
  auto* land = dynamic_cast<cJednostkaLadowa*>(unit);
  cGra* game = gGame();
  switch (id) {
    case 355:
      if (pendingDialog != 0) return;
      pendingDialog = 1;
      if (!openChild(new cDialogPobraniaTekstu(stringBase().getText("rename_title"),
                                               formatText("rename_label_%s", unit->name), unit->name)))
        pendingDialog = 0;
      return;
    case 361:
      cancelFromAssaultPlan();
      if (unit->canTypeUpgrade(nullptr)) {
        pendingDialog = 1;
        if (!openChild(new cDialogUpgradu(unit))) pendingDialog = 0;
      } else if (j) {
        j->upgradeToCorps();
        refresh();
      }
      return;
    case 364:
      if (j) j->levelUp();
      cancelFromAssaultPlan();
      refresh();
      return;
    case 367:
      if (holder && holder->userData[0] != 0) {
        const int col = static_cast<int>(holder->userData[0]) - 1,
                  row = static_cast<int>(holder->userData[1]) - 1;
        CenterAtHex(col, row, false);
        if (game) game->temp.selectHex(col, row);
      }
      return;
    case 372:
      if (pendingDialog != 0) return;
      pendingDialog = 2;
      cancelFromAssaultPlan();
      if (!openChild(new cDialogDowodcow(unit))) pendingDialog = 0;
      return;
    case 375:
      if (pendingDialog != 0) return;
      pendingDialog = 3;
      cancelFromAssaultPlan();
      if (!openChild(new cDialogUzupelnien(unit))) pendingDialog = 0;
      return;
    case 380:
      if (pendingDialog != 0) return;
      pendingDialog = 4;
      if (!openChild(new cDialogPotwierdzenia(
              stringBase().getText("disband_title"), formatText("disband_question_%s", unit->name),
              stringBase().getText("disband_yes"), stringBase().getText("disband_yes_hint"),
              stringBase().getText("disband_no"), stringBase().getText("disband_no_hint"))))
        pendingDialog = 0;
      return;
    case 381:
      cancelFromAssaultPlan();
      if (game) {
        logLine(L"Player action: Undo move / %s", unit->name);
        game->temp.moveUndo.undo(unit);
        if (game->temp.currentCountry) game->temp.currentCountry->recalculateUnitsVisibility();
      }
      refresh();
      return;
    case 382:
      cancelFromAssaultPlan();
      clearMarks();
      setMode(5);
      if (game) {
        if (unit->category == UC_LAND)
          game->strategicMoves.markRailReachableHexes(unit, true);
        else
          game->strategicMoves.markStrategicMoveTargets(unit);
      }
      return;
    case 383:
      if (pendingDialog != 0 || !j) return;
      cancelFromAssaultPlan();
      clearMarks();
      setMode(6);
      markStrategicAttackRangeOf(*j);
      return;
    case 384:
    case 385:
      if (pendingDialog != 0) return;
      cancelFromAssaultPlan();
      loadOntoShip(id == 385 ? UT_CARGO : UT_AMPHIBIOUS);
      return;
    case 388:
      if (pendingDialog != 0 || !air) return;
      cancelFromAssaultPlan();
      clearMarks();
      setMode(11);
      air->markReconRange(true);
      return;
    case 390:
      if (pendingDialog != 0 || !air) return;
      cancelFromAssaultPlan();
      clearMarks();
      setMode(10);
      air->markNuclearTargets(true);
      return;
    case 985:
      if (pendingDialog != 0 || !air) return;
      cancelFromAssaultPlan();
      clearMarks();
      setMode(22);
      air->markRebaseRange(true);
      return;
    case 396:
      cancelFromAssaultPlan();
      openChild(new cDialogUnitSplit(unit));
      return;
    case 397:
      cancelFromAssaultPlan();
      clearMarks();
      setMode(21);
      if (land)
        for (sHex* hex : land->listMergeCandidates()) hex->setHighlight(HL_DEPLOY, -1);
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

}  // namespace vh
