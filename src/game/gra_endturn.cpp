// The end-of-turn phases of the full end of an impulse (surrenders, sieges, production, upkeep,
// research, the game-over checks, the convoy results) and the events phase. They run on the
// worker: the work of each runs under the application lock, and the dialogs are pushed under
// it and waited for outside it.
#include <algorithm>
#include <cstdlib>

#include "base/format.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/process_end.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/threads.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "turn/convoys.h"
#include "world/city.h"

namespace vh {

namespace {

// Label handed to the application lock by showWorkerDialog. The showTextDialog overload with a
// traceSource passes its caller's label instead, and hostShowInformation passes its own.
constexpr const char* kTrace = "gra_endturn";

std::wstring text(const char* key) { return stringBase().getText(key); }

// A negative political strength keeps even an active country out of production, upkeep, research,
// the convoy dialogs and the score list. Surrenders and sieges do not use this test.
bool takesPart(const cCountry* c) { return c->isActive && c->politicalStrength >= 0; }

// Takes no lock itself, so the caller must hold it: sieges and research take a guard around the
// call, production and upkeep run inside a step of endImpulse.
void addReportTo(cGra& g, int type, int countryId, std::wstring body) {
  sReport r;
  r.type = type;
  r.countryId = countryId;
  r.text = std::move(body);
  g.addReport(r);
}

}  // namespace

namespace {

// The dialog protocol of the worker, its lock traced as source at the two lines.
bool pushAndWait(std::unique_ptr<iModalDialog> dialog, const char* source, int enterLine, int leaveLine) {
  // With no dialog to show there is nothing to wait for. The result is then true unless the worker
  // was asked to stop, so the callers' loops go on as if the player had closed it.
  if (!dialog) return !threadStopRequested();
  // The address is taken before the move, which leaves the unique_ptr empty; the wait below needs
  // it to know which dialog to watch.
  const iModalDialog* shown = dialog.get();
  enterAppLock(source, enterLine);
  modalStack().pushModal(std::move(dialog), 0);
  leaveAppLock(source, leaveLine);
  return modalStack().waitUntilClosed(shown);
}

}  // namespace

// The caller must not hold the application lock, as the wait happens here. False tells it to
// abandon the rest of its phase, and most phases return at once on it. The line numbers serve the
// lock's trace only, and waitLine has no effect.
bool cGra::showWorkerDialog(std::unique_ptr<iModalDialog> dialog, int enterLine, int leaveLine,
                            int waitLine) {
  static_cast<void>(waitLine);
  return pushAndWait(std::move(dialog), kTrace, enterLine, leaveLine);
}

bool cGra::showTextDialog(std::wstring_view body, std::wstring_view title, int kind, int enterLine,
                          int leaveLine, int waitLine) {
  return showWorkerDialog(gameMessages().makeTextDialog(body, title, kind), enterLine, leaveLine, waitLine);
}

// For callers that are traced under a source name other than this unit's; otherwise it waits and
// answers like the overload above.
bool cGra::showTextDialog(const char* traceSource, std::wstring_view body, std::wstring_view title, int kind,
                          int enterLine, int leaveLine) {
  return pushAndWait(gameMessages().makeTextDialog(body, title, kind), traceSource, enterLine, leaveLine);
}

bool cGra::hostShowInformation(std::wstring_view body, std::wstring_view title, int layout) {
  iModalStack& stack = modalStack();
  // Every information text is a text dialog of the information layout (the kind -1 of the
  // plain messages); without the dialogs layer (tools) nothing is shown.
  static_cast<void>(layout);
  std::unique_ptr<iModalDialog> dialog = gameMessages().makeTextDialog(body, title, -1);
  // The same answer as pushAndWait gives for a missing dialog: true unless a stop was requested.
  if (!dialog) return !threadStopRequested();
  const iModalDialog* shown = dialog.get();
  enterAppLock("panstwo", 1719);
  stack.pushModal(std::move(dialog), 0);
  leaveAppLock("panstwo", 1728);
  // The main thread draws and closes the dialog: only the worker waits, and never while it
  // holds the application lock (a caller's step hold is let go for the wait).
  if (!workerLink().onWorkerThread()) return true;
  // Lives until the function returns, so it covers the whole wait. Without it a caller inside a
  // step would keep the lock, and the main thread could not get it to draw and close the dialog.
  AppLockReleaseForWait release;
  return stack.waitUntilClosed(shown);
}

// Accepts a leader code or a member code. The caller holds the lock and gives the successor its
// new code; this method only picks the country and may return null.
cCountry* cGra::findNewAllianceLeader(int allianceCode) {
  logLine(formatText("determining_new_leader_of_alliance_%i", allianceCode));
  // Leader codes lie 3 above their members' code: 5 becomes 2, while 2 stays 2. Only plain members
  // can match below, and code 0 matches no country.
  int member = allianceCode > 3 ? allianceCode - 3 : allianceCode;
  cCountry* best = nullptr;
  int strength = 0;
  for (cCountry* c : pointers(countries)) {
    // Only a lower strength is skipped, so of two equally strong members the later in the list
    // wins. The start value 0 rules out countries with a negative strength.
    if (!c->isActive || member == 0 || c->alliance != member || c->politicalStrength < strength) continue;
    best = c;
    strength = c->politicalStrength;
  }
  if (best)
    logLine(formatText("%s_becomes_new_leader", best->getDisplayName()));
  else
    logLine(L"Could not determine new leader - no countries left in alliance!");
  return best;
}

// Handles one country at a time: the state changes under the lock, then the dialogs outside it.
// The texts and the successor are kept in locals so that they outlive the guard.
void cGra::checkSurrenders() {
  logLine(L"CHECKING FOR SURRENDERS...");
  for (size_t i = 0; i < countries.size(); ++i) {
    std::wstring title, body, blocName;
    cCountry* c = countries[i].get();
    cCountry* successor = nullptr;
    bool ledBloc = false;
    int code = 0;
    {
      AppLockGuard lock(nullptr, 0);
      if (!c->isActive || !c->hasLostAllOwnCities()) continue;
      c->surrender(title, body);
      // The code and the bloc's name are read while the country still holds its alliance, since
      // the next lines set it to AL_NONE.
      ledBloc = isLeaderCode(c->alliance);
      if (ledBloc) {
        code = c->alliance;
        c->formatAllianceName(blocName, true);
        c->alliance = AL_NONE;
        successor = findNewAllianceLeader(code);
        // The successor was found by the member code but receives the leader code: when a leader
        // with 5 falls, a member with 2 becomes 5.
        if (successor) successor->alliance = code;
      }
    }
    // The succession is already complete here, so a stop during the dialog leaves no bloc waiting
    // for its new leader. The countries further down the list are then not checked.
    if (!showTextDialog(body, title, 10, 44, 50, 51)) return;
    if (!ledBloc) continue;
    if (successor) {
      if (!showTextDialog(formatText("with_%s_annexed,_%s_becomes_new_leader_of_%s", c->getDisplayName(),
                                     successor->getDisplayName(), blocName),
                          formatText("leader_of_%s_eliminated!", blocName), 10, 112, 116, 117))
        return;
      continue;
    }
    {
      AppLockGuard lock(nullptr, 0);
      // The fallen bloc's orientations, and the two the countries may turn to.
      static const int kTurns[3][4] = {{0, 3, 4, 5}, {1, 4, 3, 5}, {2, 5, 3, 4}};
      // Leader codes 4 to 6 select rows 0 to 2, so a code outside that range must not get here.
      // Code 5 takes {1, 4, 3, 5}: countries with orientation 1 or 4 turn to 3 or 5, each by its
      // own draw.
      const int* row = kTurns[code - 4];
      for (cCountry* other : pointers(countries)) {
        if (other->orientation != row[0] && other->orientation != row[1]) continue;
        other->orientation = randomInt(1, 2) == 1 ? row[2] : row[3];
        logLine(formatText("since_%s_is_eliminated_%s_changes_alignment_to_%i", blocName,
                           other->getDisplayName(), other->orientation));
      }
    }
    if (!showTextDialog(text("last_country_in_alliance_has_been_annexed._alliance_ceases_to_exist."),
                        formatText("%s_eliminated!", blocName), 10, 96, 100, 101))
      return;
  }
  logLine(L"CHECKING FOR SURRENDERS FINISHED");
}

// The lock is held for one city at a time and let go before its dialog. Each besieged city gets a
// dialog, whoever controls it.
void cGra::checkSieges() {
  logLine(L"CHECKING FOR SIEGES...");
  for (cCity* city : pointers(cities)) {
    std::wstring report, title;
    {
      AppLockGuard lock(nullptr, 0);
      logLine(L"Checking city %s", city->name);
      if (!city->isBesieged()) continue;
      city->checkSiege(report);
      const cCountry* controller = country(city->getControllerId());
      std::wstring controllerName = controller ? controller->getDisplayName() : std::wstring(L"???");
      title = wformat(L"Siege of %s (%s)\n\n", city->name, controllerName);
      // Country ids start at 1. Every country gets the siege report, whether or not it is active
      // or involved.
      for (int id = 1; id <= countryCount(); ++id)
        addReportTo(*this, RT_SIEGES, id,
                    wformat(L"Siege of %s (%s)\n\n%s", city->name, controllerName, report));
    }
    if (!showTextDialog(report, title, 11, 160, 166, 167)) return;
  }
  logLine(L"CHECKING FOR SIEGES FINISHED");
}

// Takes no lock and shows no dialog: endImpulse runs the whole phase as one step. The loss shares
// are brought up to date before the first country collects.
void cGra::calculateProduction() {
  logLine(L"CALCULATING PRODUCTION...");
  relations.updateLossShares();
  for (cCountry* c : pointers(countries)) {
    if (!takesPart(c)) continue;
    std::wstring title, body;
    c->collectProduction(title, body);
    // The title string grows into the whole report and is then moved away, so it must not be read
    // after the call below.
    title.append(L"\n\n").append(body);
    addReportTo(*this, RT_PRODUCTION, c->id, std::move(title));
  }
  logLine(L"CALCULATING PRODUCTION FINISHED.");
}

void cGra::calculateUpkeep() {
  logLine(L"CALCULATING UNITS UPKEEP COSTS...");
  for (cCountry* c : pointers(countries)) {
    if (!takesPart(c)) continue;
    std::wstring title, body;
    c->payUnitUpkeep(title, body);
    addReportTo(*this, RT_UNITS_UPKEEP, c->id, formatText("report_upkeep_summary_main_content", body));
  }
  logLine(L"CALCULATING UNITS UPKEEP COSTS FINISHED");
}

// Unlike production and upkeep it must not be called with the lock held, because advanceDoctrine
// may wait for a dialog.
void cGra::calculateResearch() {
  logLine(L"CALCULATING RESEARCH...");
  for (cCountry* c : pointers(countries)) {
    {
      AppLockGuard lock(nullptr, 0);
      // Leaves the loop's whole pass, so a country that takes no part does not advance its
      // doctrine either. The guard is released on the way.
      if (!takesPart(c)) continue;
      // The full amount is added at each call, so once in every full pass that gets this far.
      c->addDiplomacyPoints(c->dpGrowthPerMonth);
      std::wstring title, body;
      c->advanceResearch(title, body);
      addReportTo(*this, RT_RESEARCH, c->id, formatText("report_research_main_content", body));
    }
    // Its own steps: a new level's dialog is waited for outside the lock.
    c->advanceDoctrine();
    if (threadStopRequested()) return;
  }
  logLine(L"CALCULATING RESEARCH FINISHED");
}

namespace {

// The result by victory points and the scores, appended to the game-over text.
void appendResultAndScores(cGra& g, std::wstring& out) {
  // Alliance 1 is the Allies, 2 the Axis and 3 the Comintern, as the score lines below show.
  int a = g.countAllianceVictoryPoints(1), x = g.countAllianceVictoryPoints(2),
      c = g.countAllianceVictoryPoints(3);
  const char* result;
  // The three-way tie must come first. A two-way tie counts only above the third side: 40, 40 and
  // 10 is a draw, while 40, 40 and 60 falls through to the last branch, reached only when the
  // Comintern is alone in front.
  if (a == x && x == c)
    result = a != 0 ? "result:_draw" : "result:_all_major_alliances_eliminated,_no_result!";
  else if (a == x && c < a)
    result = "result:_axis-allied_draw_comintern_defeat";
  else if (a == c && x < a)
    result = "result:_allied-comintern_draw_axis_defeat";
  else if (x == c && a < x)
    result = "result:_axis-comintern_draw_allied_defeat";
  else if (x > a && x > c)
    result = "result:_axis_victory";
  else if (a > x && a > c)
    result = "result:_allied_victory";
  else
    result = "result:_comintern_victory";
  out += text(result);
  out += text("alliance_score:");
  out += formatText("axis:_%i_vp", x);
  out += formatText("allies:_%i_vp", a);
  out += formatText("comintern:_%i_vp", c);
  out += text("individual_score:");
  std::vector<std::pair<int, const cCountry*>> scores;
  for (const cCountry* country : pointers(g.countries))
    if (takesPart(country)) scores.emplace_back(g.countryScore(country->id), country);
  // The stable sort keeps countries with equal scores in the order of the country list.
  std::stable_sort(scores.begin(), scores.end(),
                   [](const auto& l, const auto& r) { return l.first > r.first; });
  for (size_t i = 0; i < scores.size() && i < 20; ++i)
    out += formatText("%i._%s:_%i", static_cast<int>(i + 1), scores[i].second->getDisplayName(),
                      scores[i].first);
  out += text("___press_esc_to_finish");
}

}  // namespace

// The result text is rebuilt at each check, also when the game goes on; only the dialog depends on
// gameOver. Once that is set, endImpulse returns before the date moves.
void cGra::checkGameOver() {
  std::wstring out = L"\n";
  {
    AppLockGuard lock(nullptr, 0);
    logLine(L"CHECKING FOR GAME OVER...");
    int leaders = 0;
    for (int code = 1; code <= 3; ++code) leaders += getAllianceLeader(code) ? 1 : 0;
    const char* reason = nullptr;
    // The first matching reason wins: with one leader left and no turns remaining, the text names
    // the alliance. The turn count is the one the previous impulse left, because advanceDate
    // lowers it only at the very end.
    if (leaders == 0)
      reason = "game_over:_all_alliances_eliminated_(uncommon_ending)";
    else if (leaders == 1)
      reason = "game_over:_only_one_major_alliance_left";
    else if (!computerOnly && !hasActiveHumanCountry())
      reason = "game_over:_all_human-controlled_countries_annexed";
    else if (turnsLeft <= 0)
      reason = "game_over:_time_has_run_out";
    if (reason) {
      out += text(reason);
      gameOver = 1;
    }
    appendResultAndScores(*this, out);
    gameOverText = out;
  }
  if (gameOver) {
    showWorkerDialog(endOfTurnDialogs().makeGameOverDialog(gameOverText), 505, 512, 513);
  }
  logLine(L"CHECKING FOR GAME OVER FINISHED");
}

// The game by e-mail ends here only when player 1 or player 2 is no longer active; the remaining
// turns are not looked at.
void cGra::checkGameOverPbem() {
  std::wstring out = L"\n";
  {
    AppLockGuard lock(nullptr, 0);
    logLine(L"CHECKING FOR GAME OVER...");
    sPBEMGameData* data = gPBEMData();
    // Written at each check, not just the last, so it holds the turn of the latest check while the
    // game runs.
    if (data) data->finalTurn = turn;
    if (!isPbemPlayerActive(1) || !isPbemPlayerActive(2)) {
      out += text("game_over:_only_one_major_alliance_left");
      gameOver = 1;
      int local = data ? data->localPlayerNumber : 0;
      int other = local == 1 ? 2 : 1;
      std::wstring otherName = data ? widen(data->getPlayerName(other)) : std::wstring();
      if (data) data->gameFinished = true;
      // The result fields are filled only if the local player is still active; otherwise they keep
      // their earlier values and only the text names the winner.
      if (isPbemPlayerActive(local)) {
        out += text("result:_you_win");
        if (data) {
          data->resultFirst = local == 1 ? 0.0f : 1.0f;
          data->resultSecond = local == 1 ? 1.0f : 0.0f;
          data->resultName = data->getPlayerName(other);
        }
      } else {
        out += formatText("result:_%s_win", otherName);
      }
    }
    appendResultAndScores(*this, out);
    gameOverText = out;
  }
  if (gameOver) {
    showWorkerDialog(endOfTurnDialogs().makeGameOverDialog(gameOverText), 356, 361, 362);
  }
  logLine(L"CHECKING FOR GAME OVER FINISHED");
}

void cGra::showConvoyResults() {
  if (!convoys) return;
  for (cCountry* c : pointers(countries)) {
    if (!takesPart(c)) continue;
    const std::vector<sConvoyResult>* results = convoys->resultsOf(c->id);
    if (!results || results->empty()) continue;
    // By e-mail, only countries of the same player as the last player country are shown, and none
    // if there is no such country. Otherwise every human-controlled country with results gets its
    // dialog.
    bool show = playByEmail
                    ? (temp.lastPlayerCountry && c->pbemPlayerId == temp.lastPlayerCountry->pbemPlayerId)
                    : c->isHumanControlled();
    if (!show) continue;
    if (!showWorkerDialog(convoyResultsDialogs().makeConvoyResultsDialog(c->id), 702, 708, 709)) return;
  }
}

void cGra::checkEvents() {
  logLine(L"CHECKING EVENTS...");
  // The computer's declarations have a queue of their own: an option's information texts are
  // replaced by the next option before anyone would see them.
  std::vector<std::wstring> declarations;
  {
    AppLockGuard lock(nullptr, 0);
    // The swap empties the shared queue under the lock, so each text is shown once and the dialogs
    // can wait without the lock.
    declarations.swap(warDeclarationTexts);
  }
  for (const std::wstring& info : declarations)
    if (!showTextDialog(info, text("information"), 21, 663, 669, 670)) return;
  if (!events) {
    logLine(L"CHECKING EVENTS FINISHED");
    return;
  }
  {
    AppLockGuard lock(nullptr, 0);
    // Cleared once before the loop and not between events, so marks set during this check last
    // until its end.
    events->clearCheckMarks();
  }
  for (;;) {
    sEventView event;
    bool human = false;
    int executedBefore = 0;
    {
      AppLockGuard lock(nullptr, 0);
      // The only normal way out of the loop; the break also releases the guard.
      if (!events->findNextEventToFire()) break;
      event = events->eventToFire();
      const cCountry* owner = country(event.countryID);
      // The player decides only on visible events of a human-controlled country. In a game by
      // e-mail with pbemEventsByAI set, the computer decides them all.
      human =
          owner && owner->isHumanControlled() && event.visibleByPlayer && !(playByEmail && pbemEventsByAI);
      // Compared again after the choice, whether the player or the computer made it. If it was 7
      // and is still 7, no option was executed and no information texts are shown; at 8 they are.
      executedBefore = events->executedOptionCount();
    }
    // Without a dialog to show (headless tools) the computer chooses for the player too.
    std::unique_ptr<iModalDialog> dialog = human ? eventDialogs().makeEventDialog(event) : nullptr;
    human = dialog != nullptr;
    if (human) {
      logLine(L"Event fired (ID=%i / Title=\"%s\")", event.eventID, event.title);
      // Reset before the dialog opens, so that a value left from an earlier event cannot end the
      // process after this one.
      eventSaveAndExitFlag().store(false);
      if (!showWorkerDialog(std::move(dialog), 573, 579, 580)) return;
      // The player saved and chose to leave: not a failure, so not the fatal path (which never ends with 0).
      if (playByEmail && eventSaveAndExitFlag().load()) {
        logLine(L"Save and exit chosen in the event dialog");
        // _Exit runs no exit handlers: a save in flight lands (its failure kept for the next
        // start) and the buffered lines go out first.
        runProcessEndStep();
        endBackgroundThreads();
        // Comes last so that lines logged by the two calls above are written too; _Exit would drop
        // whatever is still buffered.
        consoleLog().flush();
        std::_Exit(0);
      }
    } else {
      // Choosing and executing share one hold of the lock, so the game cannot change between the
      // two.
      AppLockGuard lock(nullptr, 0);
      int option = events->chooseOptionByAI();
      events->executeOption(option);
      // A hidden event is carried out without a report. For a visible one every country is told
      // the choice, with the event's own description added if the setting asks for it.
      if (event.visibleByPlayer) {
        std::wstring description, tooltip;
        events->getOptionTexts(option, description, tooltip);
        const cCountry* owner = country(event.countryID);
        std::wstring body =
            wformat(L"%s in %s went with option %s", owner ? owner->getDisplayName() : std::wstring(L"???"),
                    event.title, description);
        if (settings().reportEventsDescription) body = wformat(L"%s\n\n\n%s", body, event.description);
        for (int id = 1; id <= countryCount(); ++id) addReportTo(*this, RT_EVENT_RESULTS, id, body);
      }
    }
    // Only the texts of this event's option: a refused option leaves the previous option's texts.
    std::vector<std::wstring> infos;
    {
      AppLockGuard lock(nullptr, 0);
      if (events->executedOptionCount() != executedBefore) infos = events->pendingInformationTexts();
    }
    // Shown with the lock released, before the next event is searched for, so texts follow the
    // event they belong to.
    for (const std::wstring& info : infos)
      if (!showTextDialog(info, text("information"), 21, 663, 669, 670)) return;
  }
  logLine(L"CHECKING EVENTS FINISHED");
}

}  // namespace vh
