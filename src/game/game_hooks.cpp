/*
 * Defines the accessor of each game service, paired with the fallback class that serves when no
 * implementation is installed. Beside them stand a pause helper for the current game and a
 * process-wide flag.
 */
#include "game/game_hooks.h"

#include "game/events_factory.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"

namespace vh {

// Without a game this does nothing, so callers need not check first.
void pauseRunningGame() {
  if (cGra* game = gGame()) game->pause();
}

VH_DEFINE_SERVICE(iWorkerLink, workerLink, cNoWorkerLink)
VH_DEFINE_SERVICE(iModalStack, modalStack, cNoModalStack)
VH_DEFINE_SERVICE(iGamePanels, gamePanels, cNoGamePanels)
VH_DEFINE_SERVICE(iGameInput, gameInput, cNoGameInput)
VH_DEFINE_SERVICE(iGameMusic, gameMusic, cNoGameMusic)
VH_DEFINE_SERVICE(iGameMessages, gameMessages, cLoggedGameMessages)
VH_DEFINE_SERVICE(iGameMenus, gameMenus, cNoGameMenus)
VH_DEFINE_SERVICE(iComputerPlayers, computerPlayers, cNoComputerPlayers)
VH_DEFINE_SERVICE(iTutorial, tutorial, cNoTutorial)
VH_DEFINE_SERVICE(iEndOfTurnDialogs, endOfTurnDialogs, cNoEndOfTurnDialogs)
VH_DEFINE_SERVICE(iConvoyResultsDialogs, convoyResultsDialogs, cNoConvoyResultsDialogs)
VH_DEFINE_SERVICE(iEventDialogs, eventDialogs, cNoEventDialogs)
VH_DEFINE_SERVICE(iEventsFactory, eventsFactory, cNoEventsFactory)

std::atomic<bool>& eventSaveAndExitFlag() {
  // Built on the first call, so it does not depend on the initialisation order of other globals.
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace vh
