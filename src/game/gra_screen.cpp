// The game screen between two clicks: the frame move (scrolling, camera, move pacing), the
// transitions into the human and the computer turn, and the end of a human turn with its
// hand-over to the worker, to another human at this computer or, by e-mail, to the other player.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/format.h"
#include "base/log.h"
#include "base/log_rotation.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_writer.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/panel_view.h"
#include "world/temp.h"

namespace vh {

std::atomic<uint32_t> gLastUnitStepTime{0};

namespace {
double g_prevScrollTimeX = 0.0;
double g_prevScrollTimeY = 0.0;
}  // namespace

sScrollStep computeScrollStep(const sScrollInput& in) {
  sScrollStep out;
  const float k = in.k;
  const bool inside = in.x >= 0 && in.x < in.screenWidth && in.y >= 0 && in.y < in.screenHeight;
  if (in.rightDragging || !inside) return out;
  if (in.windowed) {
    if (in.controlUnderMouse) return out;
    out.dx1 = (in.x >= in.right || (in.arrows & ARROW_RIGHT)) ? k
              : (in.x <= in.left || (in.arrows & ARROW_LEFT)) ? -k
                                                              : 0.0f;
    out.dy1 = (in.y >= in.bottom || (in.arrows & ARROW_DOWN)) ? k
              : (in.y <= in.top || (in.arrows & ARROW_UP))    ? -k
                                                              : 0.0f;
    return out;
  }
  if (!in.controlUnderMouse) {
    out.dx1 = (in.arrows & ARROW_RIGHT) ? k : (in.arrows & ARROW_LEFT) ? -k : 0.0f;
    out.dy1 = (in.arrows & ARROW_DOWN) ? k : (in.arrows & ARROW_UP) ? -k : 0.0f;
  }
  out.dx2 = in.x >= in.right ? k : in.x <= in.left ? -k : 0.0f;
  out.dy2 = in.y >= in.bottom ? k : in.y <= in.top ? -k : 0.0f;
  return out;
}

void GameFrameMoveCallback(double time, float elapsed) {
  cGra* game = gGame();
  if (!game) return;
  const bool focus = plat::isWindowActive() && !plat::isRenderingPaused();
  if (!plat::isRenderingPaused()) gameMusic().musicUpdate();
  const int state = game->getGameState();
  if (game->map && focus && (state == GS_HUMAN_TURN || state == GS_HUMAN_MOVING)) {
    const cHintBox& mouse = hintBox();
    const sGuiLayoutEntry* edge = guiLayoutEntry(291);
    sScrollInput in;
    in.k =
        static_cast<float>((time - g_prevScrollTimeX) * 1000.0 / std::max(0.01f, settings().mapZoom.load()));
    in.x = mouse.mouseX;
    in.y = mouse.mouseY;
    in.screenWidth = settings().screenWidth.load();
    in.screenHeight = settings().screenHeight.load();
    if (edge) {
      in.left = edge->x;
      in.top = edge->y;
      in.right = edge->width;
      in.bottom = edge->height;
    }
    in.arrows = game->arrowKeys;  // the key handler runs on this thread too
    in.windowed = settings().windowed.load();
    in.rightDragging = mouse.rightDragging;
    in.controlUnderMouse = modalStack().controlUnderMouse();
    const sScrollStep step = computeScrollStep(in);
    if (step.dx1 != 0.0f || step.dy1 != 0.0f) game->map->scrollBy(step.dx1, step.dy1, 1.0f);
    if (step.dx2 != 0.0f || step.dy2 != 0.0f) game->map->scrollBy(step.dx2, step.dy2, 1.0f);
  }
  // A game that is over stops: the pause menu says so and offers only the way out.
  if (game->playFinished() && state == GS_HUMAN_TURN) {
    gameMenus().openPauseMenu();
    return;
  }
  g_prevScrollTimeX = time;
  g_prevScrollTimeY = time;
  // A tutorial under way moves the camera itself, a step at a time: the hex a step highlights
  // stays where the step put it, whatever glides or scrolls were asked for meanwhile.
  if (game->map && !tutorial().tutorialHoldsCamera()) game->map->updateCamera(elapsed);
  // The map moved under a resting pointer: what it hovers follows.
  static float lastX = 0, lastY = 0, lastScale = 0;
  if (game->map &&
      (game->map->camera.x != lastX || game->map->camera.y != lastY || currentViewScale() != lastScale)) {
    lastX = game->map->camera.x;
    lastY = game->map->camera.y;
    lastScale = currentViewScale();
    if (state == GS_HUMAN_TURN || state == GS_HUMAN_MOVING) game->refreshHoveredHex();
  }
  game->paceUnitMovement(plat::tickCount());
  refreshPanel(PANEL_UNIT);
  modalStack().tickTopDialog(elapsed);
  logLine(L">GameFrameMoveCallback end");
}

bool cGra::paceUnitMovement(uint32_t now) {
  const int state = getGameState();
  if (state != GS_HUMAN_MOVING && state != GS_COMPUTER_MOVING) return false;
  cUnit* unit = temp.movingUnit;
  if (!unit) return false;
  const cCountry* owner = unit->getCountry();
  const float delay =
      settings()
          .delays[(owner && owner->isHumanControlled()) ? DELAY_HUMAN_MOVE_BETWEEN : DELAY_AI_MOVE_BETWEEN]
          .load();
  // Unsigned: the timer wraps.
  if (!(static_cast<float>(now - gLastUnitStepTime.load()) > delay)) return false;
  if (advanceUnitMovement()) gLastUnitStepTime.store(now);
  return true;
}

bool cGra::advanceUnitMovement() {
  const int state = getGameState();
  cUnit* unit = temp.movingUnit;
  if (!unit) return false;
  const bool stepped = temp.stepUnitMovement();
  if (!stepped) {
    temp.movingUnit = nullptr;
    if (state == GS_HUMAN_MOVING) {
      temp.selectHex(gMoveEndColumn, gMoveEndRow);
      if (map && map->isInside(gMoveEndColumn, gMoveEndRow))
        if (cUnit* there = map->getHex(gMoveEndColumn, gMoveEndRow)->unit)
          if (there->computeMovementRange(false) > 0) mapActionMode = there->category == UC_AIR ? 12 : 4;
    }
  }
  cCountry* viewer = temp.currentCountry && temp.currentCountry->isHumanControlled() ? temp.currentCountry
                                                                                     : temp.lastPlayerCountry;
  if (viewer && (unit->ownerId == viewer->id || viewer->isAlliedWith(unit->ownerId))) unit->spotAround(true);
  if (temp.lastPlayerCountry && relations.isAtWar(unit->ownerId, temp.lastPlayerCountry->id))
    unit->refreshSpottedLevel(temp.lastPlayerCountry);
  // The state goes back last: the worker waiting on it reads the spotting of the whole move.
  if (!stepped) endMoveAnimationState();
  return stepped;
}

void cGra::finishHumanMove() {
  // Every step is one hex of the path, so the path's length bounds the loop.
  for (int guard = 0; guard < 100000 && getGameState() == GS_HUMAN_MOVING && temp.movingUnit; ++guard)
    advanceUnitMovement();
  if (getGameState() == GS_HUMAN_MOVING && !temp.movingUnit) endMoveAnimationState();
}

void cGra::enterHumanTurnState() {
  gamePanels().humanTurnPanels(settings().autoShowingPanels.load());
  setGameState(GS_HUMAN_TURN);
}

void cGra::enterAiTurnState() {
  gamePanels().aiTurnPanels();
  // The worker starts with an empty dialog stack.
  modalStack().closeAllDialogs();
  setGameState(GS_COMPUTER_TURNS);
}

void cGra::requestEndOfTurn() { workerLink().requestEndOfTurnCheck(); }

void cGra::autosave() {
  // A game played by e-mail keeps its saves among its own (the hand-over's save): the
  // single-player autosave slot belongs to the games played at this computer.
  if (playByEmail) {
    logLine(L"Autosave skipped: a game played by e-mail is saved at its hand-over");
    return;
  }
  const std::wstring name = stringBase().getText("autosave");
  lastAutosaveName = name;
  // Written to the disk beside play: the writer tells any failure itself.
  if (saveWriter) (void)saveWriter->autosaveInBackground(name);
}

int cGra::checkHexOccupancy() {
  int found = 0;
  if (!map) return 0;
  for (int row = 0; row < map->getHeight(); ++row)
    for (int col = 0; col < map->getWidth(); ++col) {
      const sHex* hex = map->getHex(col, row);
      const cUnit* unit = hex->unit;
      if (!unit) continue;
      std::wstring line;
      if (!hex->isLand()) {
        line = wformat(L"DBGINF: sea hex (%d, %d) is occupied by unit", col, row);
      } else if (unit->col != col || unit->row != row) {
        const cCountry* owner = unit->getCountry();
        line = wformat(
            L"DBGINF: hex (%d, %d) is occupied by unit %s owned by %s which location field is different: "
            L"(%d, %d)",
            col, row, unit->name, owner ? owner->name : std::wstring(L"?"), unit->col, unit->row);
      } else {
        continue;
      }
      ++found;
      logLine(line);
      gameMessages().informationBox(line, L"DBG WARNING");
    }
  return found;
}

void cGra::endHumanTurn() {
  // 1. A game that is over only goes on by e-mail; a turn handed over by e-mail is the
  // next player's.
  if (playFinished()) return;
  checkHexOccupancy();
  setUnitsButtonVisible(false);
  setGameState(GS_BETWEEN_TURNS);
  if (map && plat::hasDevice()) map->paintMinimap();
  cCountry* current = temp.currentCountry;
  if (current) {
    if (map) current->setSavedView(map->camera.x, map->camera.y, settings().mapZoom.load());
    temp.lastPlayerCountry = current;
  }
  rotateConsoleLog();
  autosave();
  cCountry* viewer = temp.lastPlayerCountry;
  std::vector<std::pair<cJednostkaLadowa*, int>> paradropBefore;
  for (cJednostkaLadowa* unit : pointers(landUnits)) {
    if (!viewer || unit->ownerId != viewer->id) continue;
    paradropBefore.emplace_back(unit, unit->turnsSinceParadrop);
    if (unit->actionPoints == unit->startingActionPoints)
      ++unit->turnsSinceParadrop;
    else
      unit->turnsSinceParadrop = 0;
  }
  temp.resetSelection();
  if (map) map->clearHighlights(0xFFFFFFFFu, true);
  if (current) current->finishedTurn = true;
  cCountry* next = temp.determineCurrentCountry(countries);
  cCountry* nextHuman = temp.nextHumanCountry(countries);
  // Play by e-mail: the other player's turn comes by a saved game.
  if (playByEmail && current && nextHuman && nextHuman->pbemPlayerId != current->pbemPlayerId &&
      nextHuman->specialFlags != 1) {
    // A hand-over that cannot be made keeps the turn: the game is whole in memory, and the player
    // ends the turn again once the trouble is mended. Until its message is read with its OK, a
    // closing game keeps it for the next start: that turn is lost with the window.
    auto keepTheTurn = [&](const std::wstring& why, const std::wstring& reason) {
      current->finishedTurn = false;
      for (const auto& [unit, turns] : paradropBefore) unit->turnsSinceParadrop = turns;
      setUnitsButtonVisible(hasReadyReserveUnits(current->id));
      enterHumanTurnState();
      const std::wstring notice =
          formatText("pbem_notice_not_handed_over_%i_%s_%s", turn, pbemGameName, reason);
      gameMessages().pushTextDialog(why, stringBase().getText("pbem_turn_not_handed_over_title"), 684,
                                    cSaveGameWriter::keepUntilRead(notice, pbemSaveFolder()));
    };
    // A save that fails leaves the record as it was, beside the game's folder as it was.
    const std::optional<int> recordBefore = pbemRepoValue(pbemRepoName());
    int repoError = 0;
    if (current->specialFlags != 1 &&
        !storePbemRepoValue(current->pbemPlayerId, pbemRepoName(), &repoError)) {
      // Without the repository the other player's turn could not be told apart: no hand-over.
      const std::wstring repo = pathToWide(pbemRepoFile());
      keepTheTurn(formatText("pbem_hand_over_failed_%s_%s", repo,
                             std::wstring(stringBase().getText(cSaveGameWriter::adviceKey(repoError)))),
                  formatText("pbem_repo_not_written_%s", repo));
      return;
    }
    const sLoadResult saved = savePbemGame();
    if (!saved && saved.failure != eLoadFailure::Unconfirmed) {
      if (current->specialFlags != 1) restorePbemRepoValue(recordBefore, pbemRepoName());
      const std::wstring reason = cSaveGameWriter::failureReason(saved, pbemSaveFolder());
      keepTheTurn(
          formatText("pbem_hand_over_not_saved_%s_%s_%s", pbemSaveFolderText(), reason,
                     std::wstring(stringBase().getText(cSaveGameWriter::adviceKey(saved.systemError)))),
          reason);
      return;
    }
    const sPbemPlayer* player = pbemPlayerOf(*nextHuman);
    // The message keeps its four names; the folder to send follows on a line of its own. A save in
    // place whose folder the system did not confirm on the disk hands the turn over: the doubt
    // is named in the same message.
    std::wstring body =
        formatText("pbem_turn_end_message", pbemGameName, player ? player->name : std::wstring(),
                   player ? player->email : std::wstring(), nextHuman->getDisplayName()) +
        L"\n" + formatText("pbem_turn_end_folder_%s", pbemSaveFolderText());
    if (!saved)
      body += L"\n" + formatText("pbem_turn_end_unconfirmed_%s",
                                 cSaveGameWriter::failureReason(saved, pbemSaveFolder()));
    pbemHandOverMessage = body;
    // The sender's turn is over for good: the pause menu (no resume) stays under the message
    // and says what to do next.
    pbemTurnHandedOver = true;
    gameMenus().openPauseMenu();
    gameMessages().pushTextDialog(body, stringBase().getText("pbem_turn_end_title"), 684);
    return;
  }
  if (!next) {
    logLine(stringBase().getText("error:_end_of_turn_from_main_thread._no_dummy_country?"));
    fatalExit(1, L"no country to hand the turn to");
  }
  temp.startTurnOf(next);
  if (!next->isHumanControlled()) {
    enterAiTurnState();
    return;
  }
  if (next->specialFlags == 1 && playByEmail) {
    requestEndOfTurn();
    return;
  }
  // Another human at this computer.
  temp.resetMap(true);
  next->recalculateUnitsVisibility();
  enterHumanTurnState();
  if (settings().autoConvoys.load()) temp.currentCountry->planAutomaticConvoys();
  temp.centerOnCapital(true);
  setGameState(GS_CAMERA_FLYING);
  if (temp.currentCountry->isHumanControlled() && !(playByEmail && gameOver))
    gameMessages().pushNewTurnDialog(temp.currentCountry->id);
}

sLoadResult cGra::savePbemGame() {
  // Written before the message that names the folder to send: the disk is waited for here, so a
  // failure is told in place of that message, never after it.
  if (!saveWriter) return sLoadResult::cannotWrite(L"ERROR: there is no save writer");
  sLoadResult r = saveWriter->savePbemGameIn(pbemSaveFolder(), pbemGameName, false);
  // An unconfirmed save is in place: the game is saved.
  if (r || r.failure == eLoadFailure::Unconfirmed) noteSaved();
  return r;
}

}  // namespace vh
