#pragma once
// The parts of a running game that live in the layers above the game object: the computer
// players, the tutorial controller, the scripted events, modal dialogs, the game-screen
// panels, the screen callbacks, the music and the worker thread. The game object owns the
// objects through these bases; each service below is implemented by one class above the game
// and installed by the shell at start-up (installShellHooks, base/service.h).
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/load_result.h"
#include "base/service.h"
#include "platform/framework.h"

namespace vh {

// A dialog of the dialogs layer, as the layers under it hand one over to the modal stack.
class iModalDialog {
 public:
  virtual ~iModalDialog() = default;
};

// The computer player of one country (the AI layer's cCountryAI).
class iCountryPlayer {
 public:
  virtual ~iCountryPlayer() = default;
  virtual void playTurn() = 0;
};

// The tutorial controller of the menus layer.
class iTutorialController {
 public:
  virtual ~iTutorialController() = default;
};

// What the events phase reads of the event to fire.
struct sEventView {
  int eventID = 0;
  int countryID = 0;
  bool visibleByPlayer = true;
  std::wstring title;
  std::wstring description;
  std::wstring image;  // a file name under data\events, empty for none
  struct sOption {
    std::wstring description;
    std::wstring tooltip;
  };
  std::vector<sOption> options;  // option k is element k - 1
};

// The event a check of the events begins at, by its identity: its ID and, as IDs may repeat, how
// many earlier events of the list share it. An ID of -1 is the first event of the list, and the
// first event is always told so.
struct sEventCheckPlace {
  int eventId = -1;
  int repeat = 0;
  bool operator==(const sEventCheckPlace&) const = default;
};

// The scripted events (the events layer's cEventsManager) and the automatic event choices
// (its cAutoEventsRepository), held by the game object. The defaults are a game without events.
class iEventsManager {
 public:
  virtual ~iEventsManager() = default;
  virtual void clearCheckMarks() {}
  // True when a due event has been copied into the to-fire slot.
  virtual bool findNextEventToFire() { return false; }
  virtual sEventView eventToFire() const { return {}; }
  // The 1-based option of the event to fire, or -1.
  virtual int chooseOptionByAI() { return -1; }
  // False without effect for an option outside the event's list.
  virtual bool executeOption(int /*option*/) { return false; }
  virtual void getOptionTexts(int /*option*/, std::wstring& description, std::wstring& tooltip) const {
    description.clear();
    tooltip.clear();
  }
  // The information texts of the last executed option.
  virtual std::vector<std::wstring> pendingInformationTexts() const { return {}; }
  // Options executed so far, by the computer or by the player's dialog.
  virtual int executedOptionCount() const { return 0; }
  // Reads, checks and builds the events of the scenario of a folder pattern ("...\\%s").
  virtual sLoadResult loadEvents(const std::wstring& /*scenarioPathFormat*/) {
    return sLoadResult::success();
  }
  // (event ID, option ID) of the option the computer prefers, per event in list order.
  virtual std::vector<std::pair<int, int>> preferredOptions() const { return {}; }
  // Where the next check begins (see sEventCheckPlace); a save keeps it and a load restores it,
  // so a game saved and reloaded at every impulse fires the events it would have played on.
  virtual sEventCheckPlace nextCheckPlace() const { return {}; }
  virtual void resumeChecksAt(const sEventCheckPlace& /*place*/) {}
};
class iAutoEventChoices {
 public:
  virtual ~iAutoEventChoices() = default;
  // Appends the pair unless the event has one; false when it had.
  virtual bool addIfAbsent(int eventId, int optionId) = 0;
  virtual sLoadResult saveCsv(const std::filesystem::path& folder) const = 0;
  virtual sLoadResult loadCsv(const std::wstring& folderFormat) = 0;
  virtual const std::vector<std::pair<int, int>>& pairs() const = 0;
};

// The worker thread (the shell's).
class iWorkerLink {
 public:
  virtual ~iWorkerLink() = default;
  // Stops the worker thread and joins it; the game's teardown calls it first.
  virtual int stopWorker() = 0;
  // True on the worker thread (the computer turns and the end of an impulse).
  virtual bool onWorkerThread() = 0;
  // Starts the worker thread (the loading screen's startWorkerThread); called under the lock.
  virtual void startWorkerFromLoader() = 0;
  virtual void requestEndOfTurnCheck() = 0;
};
VH_DECLARE_SERVICE(iWorkerLink, workerLink);

// The modal dialog stack (the shell's).
class iModalStack {
 public:
  virtual ~iModalStack() = default;
  // Pushes a dialog onto the modal stack, which takes it over; the caller holds the application lock.
  virtual void pushModal(std::unique_ptr<iModalDialog> dialog, int position) = 0;
  // Waits until the dialog has left the stack; false when the worker was told to stop.
  virtual bool waitUntilClosed(const iModalDialog* dialog) = 0;
  // Closes every dialog of the stack.
  virtual void closeAllDialogs() = 0;
  // The top dialog's auto-close tick.
  virtual void tickTopDialog(float elapsed) = 0;
  // A dialog or panel control is under the mouse (no scrolling then).
  virtual bool controlUnderMouse() = 0;
  // A dialog is the visible top of the stack.
  virtual bool hasTopDialog() = 0;
};
VH_DECLARE_SERVICE(iModalStack, modalStack);

// The game screen's panels (the dialogs layer's).
class iGamePanels {
 public:
  virtual ~iGamePanels() = default;
  // The six game-screen panels in their creation order (info, unit, attack, diplomacy, hex,
  // minimap), each also stored in its process-wide pointer; the game object owns them.
  virtual std::vector<std::unique_ptr<iModalDialog>> createGamePanels() = 0;
  // Empties the process-wide panel pointers before the panels are freed.
  virtual void forgetGamePanels() = 0;
  // Draws the panels that exist: minimap, hex, unit, attack, diplomacy, info.
  virtual void renderGamePanels(float elapsed) = 0;
  // Entering a human turn (values, date, unit panel, the human-turn look, the panels the
  // computer's turns hid back as they were, the diplomacy panel's remembered hidden flag) and a
  // computer turn (values, date, the computer look, four panels hidden, flags remembered).
  virtual void humanTurnPanels(bool autoShowingPanels) = 0;
  virtual void aiTurnPanels() = 0;
  // The info panel's button flips the hidden flag of a panel (control 350 unit, 400 hex,
  // 450 attack, 600 diplomacy); a panel that becomes hidden forgets its hovered control.
  virtual void togglePanelHidden(int controlId) = 0;
  virtual void togglePanelButtons() = 0;
  // Sends the toolkit's clicked event for an info-panel button, with the panel accepting
  // program-made events for the call; false when there is no info panel.
  virtual bool clickInfoPanelButton(int controlId) = 0;
  // The info panel shows or hides its list of units ready to deploy.
  virtual void setReserveListVisible(bool visible) = 0;
};
VH_DECLARE_SERVICE(iGamePanels, gamePanels);

// The screen callbacks the game object puts in place: the menus' (the pause menu) and the game
// screen's.
class iGameInput {
 public:
  virtual ~iGameInput() = default;
  virtual plat::MouseFn menuMouse() = 0;
  virtual plat::KeyboardFn menuKeyboard() = 0;
  virtual plat::MouseFn gameMouse() = 0;
  virtual plat::KeyboardFn gameKeyboard() = 0;
  virtual plat::FrameMoveFn gameFrameMove() = 0;
};
VH_DECLARE_SERVICE(iGameInput, gameInput);

// The music manager (the shell's).
class iGameMusic {
 public:
  virtual ~iGameMusic() = default;
  // Stops the single-file stream.
  virtual void stopSpecificMusic() = 0;
  // Selects a playlist (a country ID, -1 the default); false when it has none.
  virtual bool selectMusicPlaylist(int playlist) = 0;
  virtual void musicUpdate() = 0;
};
VH_DECLARE_SERVICE(iGameMusic, gameMusic);

// The plain messages of the game: text dialogs, the new-turn dialog, the end-of-turn question,
// the diagnostic boxes.
class iGameMessages {
 public:
  virtual ~iGameMessages() = default;
  // A text dialog for the worker to push and wait for. kind: 10 surrender, 11 siege, 21
  // information, -1 a plain message.
  virtual std::unique_ptr<iModalDialog> makeTextDialog(std::wstring_view body, std::wstring_view title,
                                                       int kind) = 0;
  // A text dialog on top of the modal stack (title, layout number): what a save tells the player.
  // onRead, when given, runs when the player closes it with its OK, and only then.
  virtual void pushTextDialog(std::wstring_view text, std::wstring_view title, int layout,
                              std::function<void()> onRead = {}) = 0;
  // A report (text) dialog.
  virtual void showReportDialog(std::wstring_view text, std::wstring_view title) = 0;
  // An information message box with a caption (the diagnostic boxes, fixed English texts).
  virtual void informationBox(std::wstring_view text, std::wstring_view caption) = 0;
  // The new-turn dialog of a country.
  virtual void pushNewTurnDialog(int countryId) = 0;
  virtual void pushEndTurnConfirmation() = 0;
  virtual void pushSettingsDialog() = 0;
};
VH_DECLARE_SERVICE(iGameMessages, gameMessages);

// The menus the game reaches (the loading screen, the scenario settings, the pause menu).
class iGameMenus {
 public:
  virtual ~iGameMenus() = default;
  // Draws the loading screen at this progress (0-100).
  virtual void setLoadingProgress(int percent) = 0;
  // Makes a new scenario settings menu for the load mode the current menu; it calls
  // cGra::startGame when the player confirms.
  virtual void openScenarioSettingsMenu(int mode) = 0;
  // A load failed and left no game: back to the main menu, showing the message.
  virtual void returnToMainMenuWithError(std::wstring message) = 0;
  // The game screen's Escape: the pause menu over the paused game.
  virtual void openPauseMenu() = 0;
  virtual void closeCurrentMenu() = 0;
  // The teardown: the shared wallpaper and the countries' texture slots.
  virtual void releaseGameTextures() = 0;
};
VH_DECLARE_SERVICE(iGameMenus, gameMenus);

// The computer players (the AI layer's).
class iComputerPlayers {
 public:
  virtual ~iComputerPlayers() = default;
  virtual std::unique_ptr<iCountryPlayer> createCountryPlayer(int countryId) = 0;
};
VH_DECLARE_SERVICE(iComputerPlayers, computerPlayers);

// The tutorial (load mode 1): its controller, its first step, whether it runs, and the hexes
// its current step marks on the map.
class iTutorial {
 public:
  virtual ~iTutorial() = default;
  virtual std::unique_ptr<iTutorialController> createTutorial() = 0;
  virtual void beginTutorial() = 0;
  virtual bool isTutorialActive() = 0;
  virtual bool tutorialWantsHex(int column, int row) = 0;
  // The tutorial has started and does not capture the mouse: the camera moves only when the
  // tutorial moves it, not with the game screen's frames.
  virtual bool tutorialHoldsCamera() = 0;
};
VH_DECLARE_SERVICE(iTutorial, tutorial);

// The dialogs of the end of an impulse that the worker pushes and waits for; null shows nothing.
class iEndOfTurnDialogs {
 public:
  virtual ~iEndOfTurnDialogs() = default;
  virtual std::unique_ptr<iModalDialog> makeGameOverDialog(std::wstring_view text) = 0;
};
VH_DECLARE_SERVICE(iEndOfTurnDialogs, endOfTurnDialogs);

// The convoy results a country's player reads at the end of an impulse; null shows nothing.
class iConvoyResultsDialogs {
 public:
  virtual ~iConvoyResultsDialogs() = default;
  virtual std::unique_ptr<iModalDialog> makeConvoyResultsDialog(int countryId) = 0;
};
VH_DECLARE_SERVICE(iConvoyResultsDialogs, convoyResultsDialogs);

// The dialog of a scripted event that the worker pushes and waits for; null shows nothing.
class iEventDialogs {
 public:
  virtual ~iEventDialogs() = default;
  virtual std::unique_ptr<iModalDialog> makeEventDialog(const sEventView& event) = 0;
};
VH_DECLARE_SERVICE(iEventDialogs, eventDialogs);

// Set by the event dialog when the player of a game played by e-mail chooses to save and leave.
std::atomic<bool>& eventSaveAndExitFlag();

}  // namespace vh
