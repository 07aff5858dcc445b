// The game screen's commands besides map clicks: the info and minimap panels' buttons and the
// hot keys, which open the management dialogs, switch map displays (stored in Settings.ini at
// once unless said otherwise), scroll, bookmark map positions and order replacements.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "base/ini_file.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/screen_commands.h"
#include "gui/hint_box.h"
#include "platform/messages.h"
#include "units/unit.h"
#include "world/camera.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"

namespace vh {

namespace {

// Keeps the live setting and its stored copy the same: the new value goes into the atomic first,
// and what is then read back is written under the key.
void toggleStored(std::atomic<bool>& value, std::string_view key) {
  value = !value.load();
  settingsStore().setBool(key, value.load());
  saveMapZoomSetting();
}

// Steps through modes 0 to count - 1 and wraps: with count 3 the value goes 0, 1, 2 and then (2 +
// 1) % 3 = 0. The count has to match at the panel button and at the hot key that share a setting,
// or one of them would skip modes the other reaches.
void cycleStored(std::atomic<int>& value, int count, std::string_view key) {
  value = (value.load() + 1) % count;
  settingsStore().setInt(key, value.load());
  saveMapZoomSetting();
}

// The param tells apart two openings of one dialog: buttons 333 and 337 both toggle DLG_UNITS,
// with 0 and 1. A refusal is only logged.
void toggleDialog(int dialogId, int param) {
  if (!screenDialogs().toggleDialog(dialogId, param))
    logLine(L"Player action: dialog %i is not available", dialogId);
}

// Takes a reference, so callers test the map pointer first. Outside the tutorial it does nothing.
void withTutorialCamera(cMap& map) {
  if (tutorial().isTutorialActive()) map.updateCamera(100.0f);
}

// A click on an info-panel button, as if the player had clicked it.
void clickInfoPanelButton(cGra& g, int controlId) {
  // The panel gets the click first. Only when it reports false does the command go straight to
  // onGuiEvent, so the hot key does not depend on the panel accepting the click. The event code
  // 257 has no effect there, as that parameter is unused.
  if (gamePanels().clickInfoPanelButton(controlId)) return;
  g.onGuiEvent(257, controlId, nullptr);
}

}  // namespace

// Panel buttons and most letter hot keys meet here, so a command behaves the same from either.
// There is no check for the human's turn at this point: hot keys pass that check in onKeyboard,
// and ending a turn or pausing makes its own.
void cGra::onGuiEvent(int, int controlId, CDXUTControl*) {
  ++screenInput.commands;
  screenInput.lastControlId = controlId;
  sSettings& s = settings();
  switch (controlId) {
    case 315:
      if (map) {
        map->centerOnMinimapClick(hintBox().mouseX, hintBox().mouseY);
        withTutorialCamera(*map);
      }
      break;
    case 316:
    case 317:
      if (map) {
        map->zoomByWheel(controlId == 316 ? 1.0f : -1.0f, 0, 0);
        withTutorialCamera(*map);
      }
      break;
    case 318:
      cycleStored(s.borderMode, 3, "Border/Mode");
      break;
    case 319:
      cycleStored(s.ownershipMode, 4, "MapDisplay/OwnershipMode");
      break;
    case 320:
      cycleStored(s.mapMode, 3, "MapDisplay/Mode");
      break;
    case 321:
      toggleStored(s.showAirSuperiority, "MapDisplay/ShowAirSuperiority");
      break;
    case 328:
      selectNextUnit(true);
      break;
    case 329:
      selectNextUnit(false);
      break;
    case 333:
      toggleDialog(DLG_UNITS, 0);
      break;
    case 336:
      toggleDialog(DLG_PURCHASE, 0);
      break;
    case 337:
      toggleDialog(DLG_UNITS, 1);
      break;
    case 339:
      toggleDialog(DLG_RESEARCH, 0);
      break;
    case 340:
      toggleDialog(DLG_STATISTICS, 0);
      break;
    case 341:
      toggleDialog(DLG_CONVOYS, 0);
      break;
    case 342:
      // The computer's turns and the end of a turn run on the worker: they are not paused.
      if (!canBePaused(getGameState()) && !playFinished()) {
        logLine(L"Player action: the game cannot be paused now (state %i)", getGameState());
        break;
      }
      pause();
      gameMenus().openPauseMenu();
      break;
    case 343:
      // The tutorial and the skip setting go directly to endTurnFromScreen, which still checks the
      // game state; otherwise the player is asked first.
      if (s.skipEndTurnConfirmation || loadMode == LM_TUTORIAL)
        endTurnFromScreen();
      else
        gameMessages().pushEndTurnConfirmation();
      break;
    case 344:
      toggleDialog(DLG_HOT_KEYS, 0);
      break;
    case 350:
    case 400:
    case 450:
    case 600:
      gamePanels().togglePanelHidden(controlId);
      break;
    case 1070:
      gamePanels().togglePanelButtons();
      break;
    default:
      break;
  }
}

// The order of the tests matters. Ctrl and the arrows are held keys and need their releases too,
// so they come before the return on key-up. The check for the human turn follows, and only then do
// the commands run, once per key-down event.
void cGra::onKeyboard(unsigned key, bool keyDown, bool) {
  ++screenInput.keys;
  screenInput.lastKey = key;
  if (key == plat::VK_CONTROL) {
    ctrlDown = keyDown;
    return;
  }
  // Each arrow owns one bit, counted from VK_LEFT: with the platform's order left, up, right,
  // down, the bits are 1, 2, 4 and 8. Holding left and up gives 3, and releasing left leaves 2, so
  // diagonals work.
  if (key >= plat::VK_LEFT && key <= plat::VK_DOWN) {
    const int bit = 1 << (key - plat::VK_LEFT);
    arrowKeys = keyDown ? (arrowKeys | bit) : (arrowKeys & ~bit);
    return;
  }
  if (!keyDown) return;
  // Refused keys are dropped, not queued. Digits, Space, the zoom keys and the map display keys
  // are outside this test and keep working during the computer's turns.
  if (actsForCountry(key) && !humanMayGiveOrders()) {
    logLine(L"Player action: key %u waits for the human turn (state %i)", key, getGameState());
    return;
  }
  sSettings& s = settings();
  if (key >= '0' && key <= '9') {
    if (!map) return;
    const int slot = static_cast<int>(key - '0');
    // Ctrl with a digit stores the camera's position as whole columns and rows; the casts drop the
    // fraction. The digit alone goes back to it.
    if (ctrlDown) {
      map->setPlayerPlace(slot, static_cast<int>(map->camera.x / kColumnPixels),
                          static_cast<int>(map->camera.y / kRowPixels));
    } else {
      const sMapPos p = map->getPlayerPlace(slot);
      // A negative column or row means there is no place to go to, so the camera stays where it
      // is.
      if (p.column >= 0 && p.row >= 0) CenterAtHex(p.column, p.row, false);
    }
    return;
  }
  switch (key) {
    // TAB passes stopWhenMissing, so it gives up when the selected unit is not among the
    // candidates; buttons 328 and 329 carry on from the list's end instead.
    case plat::VK_TAB:
      selectNextUnit(false, true);
      break;
    case plat::VK_ESCAPE:
      // A waiting pick uses up the key, so the first Escape cancels the order and a second one
      // opens the menu.
      if (cancelPicking()) break;
      if (getGameState() == GS_HUMAN_TURN || getGameState() == GS_HUMAN_MOVING || playFinished()) {
        gameMenus().openPauseMenu();
      }
      break;
    case plat::VK_SPACE:
      toggleStored(s.showUnits, "UnitsDisplay/ShowUnit");
      break;
    case 'C':
      if (playByEmail && ctrlDown) {
        pbemChat().pushPbemChat();
      } else {
        clickInfoPanelButton(*this, 341);
      }
      break;
    case 'I':
      clickInfoPanelButton(*this, 344);
      break;
    case 'L':
      orderReplacements();
      break;
    case 'P':
      clickInfoPanelButton(*this, 336);
      break;
    case 'Q':
      clickInfoPanelButton(*this, 343);
      break;
    case 'R':
      clickInfoPanelButton(*this, 340);
      break;
    case 'T':
      clickInfoPanelButton(*this, 339);
      break;
    case 'U':
      clickInfoPanelButton(*this, 337);
      break;
    case plat::VK_ADD:
      if (map) map->zoomByWheel(1.0f, 0, 0);
      break;
    case plat::VK_SUBTRACT:
      if (map) map->zoomByWheel(-1.0f, 0, 0);
      break;
    case plat::VK_F1:
      gameMessages().pushSettingsDialog();
      break;
    // VK_F1 + n is key F(n + 1): this is F2, and VK_F1 + 9 is F10.
    case plat::VK_F1 + 1:
      toggleStored(s.showGrid, "MapDisplay/ShowGrid");
      break;
    case plat::VK_F1 + 2:
      toggleStored(s.showWeather, "MapDisplay/ShowWeather");
      break;
    case plat::VK_F1 + 3:
      toggleStored(s.showCityNames, "MapDisplay/ShowCityName");
      break;
    case plat::VK_F1 + 4:
      toggleStored(s.showUnitNames, "UnitsDisplay/ShowName");
      break;
    case plat::VK_F1 + 5:
      cycleStored(s.borderMode, 3, "Border/Mode");
      break;
    case plat::VK_F1 + 6:
      cycleStored(s.ownershipMode, 4, "MapDisplay/OwnershipMode");
      break;
    case plat::VK_F1 + 7:
      s.showApLeft = !s.showApLeft.load();  // not stored
      break;
    case plat::VK_F1 + 8:
      s.secondHexDisplay = !s.secondHexDisplay.load();  // not stored
      break;
    case plat::VK_F1 + 9:
      toggleStored(s.showAirSuperiority, "MapDisplay/ShowAirSuperiority");
      break;
    case plat::VK_F1 + 11:  // F12
      // The console changes any country at will: only where the settings turn it on.
      if (!playByEmail && settings().developerConsole) developerConsole().pushDeveloperConsole();
      break;
    default:
      break;
  }
}

// Must be kept in step with the switch in onKeyboard: a new key that gives orders or shows a
// country's dialogs has to be added here, or it would also act during the computer's turn.
bool cGra::actsForCountry(unsigned key) {
  switch (key) {
    case plat::VK_TAB:
    case 'C':
    case 'L':
    case 'P':
    case 'Q':
    case 'R':
    case 'T':
    case 'U':
    case plat::VK_F1 + 11:  // F12
    // The preferences end by resuming the game, which would hand the computer's turn over.
    case plat::VK_F1:
      return true;
    default:
      return false;
  }
}

// A missing current country counts as permission, so the state alone decides then.
bool cGra::humanMayGiveOrders() const {
  const int state = getGameState();
  if (state != GS_HUMAN_TURN && state != GS_HUMAN_MOVING && state != GS_CAMERA_FLYING) return false;
  const cCountry* current = temp.currentCountry;
  return !current || current->isHumanControlled();
}

void cGra::selectNextUnit(bool backwards) { selectNextUnit(backwards, false); }

void cGra::endTurnFromScreen() {
  // Only the human's own turn ends from the screen; a move still running or the computer's
  // turns leave it as it is.
  if (getGameState() != GS_HUMAN_TURN) {
    logLine(L"Player action: the turn cannot end now (state %i)", getGameState());
    return;
  }
  endHumanTurn();
}

// Walks in a circle over the land units followed by the air units, starting beside the selected
// one, and takes the first unit of the current country that has action points left. Ships are not
// candidates. If none qualifies, selection and camera stay unchanged.
void cGra::selectNextUnit(bool backwards, bool stopWhenMissing) {
  std::vector<cJednostka*> candidates;
  for (cJednostkaLadowa* u : pointers(landUnits)) candidates.push_back(u);
  for (cJednostkaLotnicza* u : pointers(airUnits)) candidates.push_back(u);
  if (candidates.empty()) return;
  const int n = static_cast<int>(candidates.size());
  const int current = currentCountryId();
  int start = 0;
  if (sHex* sel = temp.selectedHex; sel && sel->unit && sel->unit->ownerId == current &&
                                    (sel->unit->category == UC_LAND || sel->unit->category == UC_AIR)) {
    auto it = std::find(candidates.begin(), candidates.end(), sel->unit);
    if (it == candidates.end()) {
      logLine(L"Jednostka z heksa zaznaczonego nie jest na liscie jednostek ladowych, TAB problem");
      if (stopWhenMissing) return;
      start = -1;  // in front of the first candidate
    } else {
      start = static_cast<int>(it - candidates.begin());
    }
  }
  cJednostka* found = nullptr;
  // From in front of the first candidate a backward walk begins at the last one.
  int at = start < 0 && backwards ? 0 : start;
  // With a known start, n - 1 steps stop just short of it, so the selected unit is not found
  // again. From -1 all n are tried: with n = 5 a forward walk goes 0 to 4, and a backward one
  // starts at 0, steps to 4 and ends at 0.
  const int steps = start < 0 ? n : n - 1;
  for (int i = 0; i < steps && !found; ++i) {
    // Adding n before the remainder keeps the index from going negative, since % in C++ keeps the
    // sign: (0 - 1 + 5) % 5 = 4.
    at = backwards ? (at - 1 + n) % n : (at + 1) % n;
    cJednostka* u = candidates[static_cast<size_t>(at)];
    if (u->ownerId == current && u->actionPoints > 0) found = u;
  }
  if (!found) return;
  CenterAtHex(found->col, found->row, false);
  temp.selectHex(found->col, found->row);
  found->computeMovementRange(false);
  // The marked range takes the next click, as for a unit chosen with the mouse; an open assault
  // plan keeps its own mode.
  if (!temp.assaultPlan) mapActionMode = found->category == UC_AIR ? 12 : 4;
}

// Works out the price q of one point, then the most points that supply, money and missing strength
// allow, and only then changes the unit and its owner. Every refusal comes before the first
// change, so a refused order costs nothing.
void cGra::orderReplacements() {
  cJednostka* unit = temp.selectedUnit;
  if (!unit || unit->category == UC_NAVAL) return;
  cCountry* owner = unit->getCountry();
  if (!owner) return;
  const sGameConsts& k = owner->consts;
  const bool land = unit->category == UC_LAND;
  // Each level above the first adds its percentage: with a constant of 10, a level 3 unit pays 1 +
  // 10 * 2 / 100 = 1.2 times the price.
  const float levelFactor =
      1.0f + static_cast<float>(k.getInt(land ? kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits
                                              : kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_AirUnits)) *
                 static_cast<float>(unit->level - 1) / 100.0f;
  float q = 0.0f;
  // A land point is one percent of full strength, hence the maximum strength divided by 100; an
  // air point is a whole strength point and takes its price directly. Types outside both ranges
  // keep q at 0 and are refused below.
  if (land && unit->type >= UT_INFANTRY_DIVISION && unit->type <= UT_AIRBORNE_DIVISION)
    q = unit->getMaxStrength() *
        k.getReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0 + unit->type) / 100.0f *
        levelFactor;
  else if (!land && unit->type >= UT_FIGHTER && unit->type <= UT_STRATEGIC_BOMBER)
    q = k.getReal(kSlot_CostOfRepairingOneStrengthPointInAirUnit_UnitType20 + unit->type - UT_FIGHTER) *
        levelFactor;
  if (!unit->getReinforceHint(nullptr) || unit->ownerId != currentCountryId() || !owner->isHumanControlled())
    return;
  // A unit type without a repair price cannot be replaced: no division by a zero price.
  if (q <= 0.0f) return;
  // Rounds down, so the bill cannot exceed the stock: 7.9 points at a price of 2 buy 3. A negative
  // stock gives no positive count and ends at the test of points.
  const int affordable = static_cast<int>(owner->productionPoints / q);
  // The supply level is added to a slot number below, so it is clamped to keep the read inside its
  // own row of constants.
  const int supply = std::clamp(unit->supply, 0, kSupplyLevels - 1);
  int cap = k.getInt((land ? ST_LAND_REPLACEMENTS : ST_AIR_REPLACEMENTS) + supply);
  const sHex* hex = map ? map->getHex(unit->col, unit->row) : nullptr;
  // Ground that is neither the owner's nor an ally's lowers the cap, and that includes hexes with
  // no owner. The test for an id above 0 keeps such hexes out of the alliance lookup.
  if (hex && hex->ownerId != owner->id && !(hex->ownerId > 0 && owner->isAlliedWith(hex->ownerId))) {
    if (land) {
      cap = std::min(cap, k.getInt(kSlot_SupplyLevels_LandUnitMaxSupplyAtEnemyTerritory));
    } else {
      // Here the constant is a divisor, not a limit: maximum strength 20 with a constant of 4 caps
      // the order at 5. Zero skips the step and avoids the division.
      const int perPoint = k.getInt(kSlot_SupplyLevels_AirUnitMaxSupplyAtEnemyTerritory);
      if (perPoint > 0)
        cap = std::min(cap, static_cast<int>(unit->getMaxStrength() / static_cast<float>(perPoint)));
    }
    cap = std::min(cap, 20);
  }
  // The smallest limit wins: a land unit at 85 with a cap of 20 and money for 12 gets min(20, 12,
  // 15) = 12. A unit at full strength gets 0 and the order ends.
  const int points =
      land ? std::min({cap, affordable, 100 - unit->getStrengthValue()})
           : std::min({static_cast<int>(unit->getMaxStrength()) - unit->getStrengthValue(), cap, affordable});
  if (points <= 0) return;
  // Read before anything changes, so the caption can show the gain in effective strength, which
  // may differ from the points bought.
  const float before = unit->getEffectiveStrength();
  unit->setActionPoints(0);
  unit->addStrengthValue(points);
  owner->addProductionPoints(-static_cast<double>(q) * points);
  const float expCost = k.getReal(land ? kSlot_UnitExperience_ExpCostForOneReinforcementPoint_Land
                                       : kSlot_UnitExperience_ExpCostForOneReinforcementPoint_Air);
  // The loss is cut to a whole number: 5 points at 0.3 each cost 1 experience, not 1.5.
  unit->addExperience(-static_cast<int>(expCost * static_cast<float>(points)));
  logLine(L"Player action: Replacements / %s +%i", unit->name, points);
  if (owner->isHumanControlled() || settings().showAlliesActions) {
    waitBeforeAiAction();
    addCaption(L"reinforce", wformat(L"+%.1f", static_cast<double>(unit->getEffectiveStrength() - before)),
               unit, -1, -1, 0.0f);
    waitAfterAiAction();
  }
  // The unit's action points are spent, so the mode and the highlights that offered a move go too.
  mapActionMode = 0;
  if (map) map->clearHighlights(0xFFFFFFFEu, true);
  refreshPanel(PANEL_UNIT);
}

// Returns true only when an order was really waiting, which is how Escape decides between
// cancelling and opening the menu.
bool cGra::cancelPicking() {
  // Copied because mapActionMode is reset below, while the branches still need to know which pick
  // was dropped.
  const int mode = mapActionMode;
  // 4 and 12 are a selected unit ready to move, 7 an assault plan: no pick is waiting.
  if (getGameState() != GS_HUMAN_TURN || mode == 0 || mode == 4 || mode == 7 || mode == 12) return false;
  logLine(L"Player action: order %i cancelled", mode);
  if (map) map->clearHighlights(0xFFFFFFFEu, true);
  mapActionMode = 0;
  temp.setStatusText(L"");
  // Picks begun from a dialog lead back to it: 14 and 15 to the convoys, 13, 16 and 17 to the
  // fleets. Other modes keep the selection.
  if (mode == 14 || mode == 15) {
    convoysDialog().showConvoysDialog();
    temp.resetSelection();
  } else if (mode == 13 || mode == 16 || mode == 17) {
    fleetsDialog().refreshTopDialog(DLG_FLEETS);
    temp.resetSelection();
  }
  refreshPanel(PANEL_UNIT);
  return true;
}

}  // namespace vh
