/*
 * Stands in for the services the game object calls on when no screen, worker or menu is there.
 * Commands do nothing or leave a log line, questions mostly answer false or 0, and the creating
 * methods hand back null or an empty list, so their callers must test the result before using it.
 * Two answers do more: a wait on a dialog still reports a stop request, and opening the pause menu
 * still pauses the game. No class here has a field, so nothing is remembered from one call to the
 * next.
 */
#pragma once
// The services' fallbacks of the game layer: what a game does without the layers above it
// (model tests, tools that draw no screen). Tests derive their fakes from them.
#include "base/helpers.h"
#include "base/log.h"
#include "game/events_factory.h"
#include "game/game_hooks.h"

namespace vh {

// The running game's pause (no pause menu without the menus).
void pauseRunningGame();

// The fallbacks: a game without the layers above it (model tests, tools that draw no screen).
class cNoWorkerLink : public iWorkerLink {
 public:
  int stopWorker() override { return 0; }
  bool onWorkerThread() override { return false; }
  void startWorkerFromLoader() override { logLine(L"No worker to start"); }
  void requestEndOfTurnCheck() override {}
};

class cNoModalStack : public iModalStack {
 public:
  // The dialog arrives by value and is destroyed when the call ends. A raw pointer kept for
  // waitUntilClosed then dangles, so that method must go on leaving its argument unread.
  void pushModal(std::unique_ptr<iModalDialog>, int) override {}
  // Returns at once, since no dialog is kept. False still means that the thread was asked to stop,
  // so a worker loop that ends on false ends here too.
  bool waitUntilClosed(const iModalDialog*) override { return !threadStopRequested(); }
  void closeAllDialogs() override {}
  void tickTopDialog(float) override {}
  bool controlUnderMouse() override { return false; }
  bool hasTopDialog() override { return false; }
};

class cNoGamePanels : public iGamePanels {
 public:
  // With an empty list cGra::releaseGamePanels returns early and never reaches forgetGamePanels.
  std::vector<std::unique_ptr<iModalDialog>> createGamePanels() override { return {}; }
  void forgetGamePanels() override {}
  void renderGamePanels(float) override {}
  void humanTurnPanels(bool) override {}
  void aiTurnPanels() override {}
  void togglePanelHidden(int) override {}
  void togglePanelButtons() override {}
  bool clickInfoPanelButton(int) override { return false; }
  void setReserveListVisible(bool) override {}
};

class cNoGameInput : public iGameInput {
 public:
  plat::MouseFn menuMouse() override { return nullptr; }
  plat::KeyboardFn menuKeyboard() override { return nullptr; }
  plat::MouseFn gameMouse() override { return nullptr; }
  plat::KeyboardFn gameKeyboard() override { return nullptr; }
  plat::FrameMoveFn gameFrameMove() override { return nullptr; }
};

class cNoGameMusic : public iGameMusic {
 public:
  void stopSpecificMusic() override {}
  // False means no playlist was started, so cGra::startCountryMusic goes through all its human
  // countries and then tries -1: with two of them, three calls.
  bool selectMusicPlaylist(int) override { return false; }
  void musicUpdate() override {}
};

class cLoggedGameMessages : public iGameMessages {
 public:
  std::unique_ptr<iModalDialog> makeTextDialog(std::wstring_view, std::wstring_view, int) override {
    return nullptr;
  }
  // A text only logged is never read by a player.
  void pushTextDialog(std::wstring_view text, std::wstring_view title, int, std::function<void()>) override {
    logLine(L"%s: %s", std::wstring(title), std::wstring(text));
  }
  void showReportDialog(std::wstring_view text, std::wstring_view title) override {
    logLine(L"%s: %s", std::wstring(title), std::wstring(text));
  }
  void informationBox(std::wstring_view text, std::wstring_view caption) override {
    logLine(L"%s: %s", std::wstring(caption), std::wstring(text));
  }
  void pushNewTurnDialog(int) override {}
  void pushEndTurnConfirmation() override {
    logLine(L"Player action: end-turn confirmation is not available");
  }
  void pushSettingsDialog() override {}
};

class cNoGameMenus : public iGameMenus {
 public:
  void setLoadingProgress(int percent) override { logLine(L"Loading progress %i", percent); }
  void openScenarioSettingsMenu(int) override { logLine(L"No scenario settings menu to open"); }
  // The error text passed in is not logged, only that the load failed.
  void returnToMainMenuWithError(std::wstring) override { logLine(L"Load failed; no menu to return to"); }
  // cGra::resume calls this in place of resuming once play is finished, so it has to pause even
  // without a menu.
  void openPauseMenu() override { pauseRunningGame(); }
  void closeCurrentMenu() override {}
  void releaseGameTextures() override {}
};

class cNoComputerPlayers : public iComputerPlayers {
 public:
  std::unique_ptr<iCountryPlayer> createCountryPlayer(int) override { return nullptr; }
};

class cNoTutorial : public iTutorial {
 public:
  std::unique_ptr<iTutorialController> createTutorial() override { return nullptr; }
  void beginTutorial() override {}
  bool isTutorialActive() override { return false; }
  bool tutorialWantsHex(int, int) override { return false; }
  bool tutorialHoldsCamera() override { return false; }
};

class cNoEndOfTurnDialogs : public iEndOfTurnDialogs {
 public:
  std::unique_ptr<iModalDialog> makeGameOverDialog(std::wstring_view) override { return nullptr; }
};
class cNoConvoyResultsDialogs : public iConvoyResultsDialogs {
 public:
  std::unique_ptr<iModalDialog> makeConvoyResultsDialog(int) override { return nullptr; }
};

class cNoEventDialogs : public iEventDialogs {
 public:
  std::unique_ptr<iModalDialog> makeEventDialog(const sEventView&) override { return nullptr; }
};

// A game without scripted events.
class cNoEventsFactory : public iEventsFactory {
 public:
  // The cGra constructor stores this result and the next one as they come, so the game's events
  // and autoEvents are null from the start.
  std::unique_ptr<iEventsManager> createEventsManager() override { return nullptr; }
  std::unique_ptr<iAutoEventChoices> createAutoEventChoices() override { return nullptr; }
};

}  // namespace vh
