#pragma once
// The parts of a running game that live in the layers above the game object: the computer
// players, the tutorial controller, the scripted events, modal dialogs, the game-screen
// panels, the screen callbacks, the music and the worker thread. The game object owns the
// objects through these bases; the shell installs the operations at start-up
// (installShellHooks), and an empty entry does nothing.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/load_result.h"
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

// What the events phase and the event dialog read of the event to fire.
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

struct sGameHooks {
  // Stops the worker thread and joins it; the game's teardown calls it first.
  int (*stopWorker)() = nullptr;
  // True on the worker thread (the computer turns and the end of an impulse).
  bool (*onWorkerThread)() = nullptr;
  // Pushes a dialog onto the modal stack, which takes it over; the caller holds the application lock.
  void (*pushModal)(std::unique_ptr<iModalDialog> dialog, int position) = nullptr;
  // Waits until the dialog has left the stack; false when the worker was told to stop.
  bool (*waitUntilClosed)(const iModalDialog* dialog) = nullptr;

  // The six game-screen panels in their creation order (info, unit, attack, diplomacy, hex,
  // minimap), each also stored in its process-wide pointer; the game object owns them.
  std::vector<std::unique_ptr<iModalDialog>> (*createGamePanels)() = nullptr;
  // Empties the process-wide panel pointers before the panels are freed.
  void (*forgetGamePanels)() = nullptr;
  // Draws the panels that exist: minimap, hex, unit, attack, diplomacy, info.
  void (*renderGamePanels)(float elapsed) = nullptr;

  // The screen callbacks: the menus' mouse and keyboard (the pause menu) and the game screen's.
  plat::MouseFn menuMouse = nullptr;
  plat::KeyboardFn menuKeyboard = nullptr;
  plat::MouseFn gameMouse = nullptr;
  plat::KeyboardFn gameKeyboard = nullptr;
  plat::FrameMoveFn gameFrameMove = nullptr;

  // The music: stops the single-file stream; selects a playlist (a country ID, -1 the
  // default), false when it has none.
  void (*stopSpecificMusic)() = nullptr;
  bool (*selectMusicPlaylist)(int playlist) = nullptr;

  // The worker's dialogs of the end of an impulse; a null entry (no dialogs layer) shows nothing.
  // kind: 10 surrender, 11 siege, 21 information.
  std::unique_ptr<iModalDialog> (*makeTextDialog)(std::wstring_view body, std::wstring_view title,
                                                  int kind) = nullptr;
  std::unique_ptr<iModalDialog> (*makeGameOverDialog)(std::wstring_view text) = nullptr;
  std::unique_ptr<iModalDialog> (*makeEventDialog)(const sEventView& event) = nullptr;
  std::unique_ptr<iModalDialog> (*makeConvoyResultsDialog)(int countryId) = nullptr;

  // An information message box with a caption (the diagnostic boxes, fixed English texts).
  void (*informationBox)(std::wstring_view text, std::wstring_view caption) = nullptr;

  // The loader's needs of the menus (the loading screen and the scenario settings menu). An
  // empty entry only logs: the loader then runs without a screen (tests, vhtool).
  // Draws the loading screen at this progress (0-100).
  void (*setLoadingProgress)(int percent) = nullptr;
  // Starts the worker thread (the loading screen's startWorkerThread); called under the lock.
  void (*startWorkerFromLoader)() = nullptr;
  // Makes a new scenario settings menu for the load mode the current menu; it calls
  // cGra::startGame when the player confirms.
  void (*openScenarioSettingsMenu)(int mode) = nullptr;
  // A load failed and left no game: back to the main menu, showing the message.
  void (*returnToMainMenuWithError)(std::wstring message) = nullptr;
  // The game screen's Escape: the pause menu over the paused game.
  void (*openPauseMenu)() = nullptr;
  // The game's start: the computer player of a country, the tutorial controller (load mode 1)
  // and its first step, the current menu closed, the worker's end-of-turn check requested.
  std::unique_ptr<iCountryPlayer> (*createCountryPlayer)(int countryId) = nullptr;
  std::unique_ptr<iTutorialController> (*createTutorial)() = nullptr;
  void (*beginTutorial)() = nullptr;
  void (*closeCurrentMenu)() = nullptr;
  void (*requestEndOfTurnCheck)() = nullptr;
  // The game screen: the top dialog's auto-close tick and whether a dialog or panel control is
  // under the mouse (no scrolling then); close every dialog of the stack.
  void (*tickTopDialog)(float elapsed) = nullptr;
  bool (*controlUnderMouse)() = nullptr;
  void (*closeAllDialogs)() = nullptr;
  // The panels' side of entering a human turn (values, date, unit panel, the human-turn look,
  // hex and unit panels shown unless they show themselves, the diplomacy panel's remembered
  // hidden flag) and a computer turn (values, date, the computer look, four panels hidden
  // with their flags remembered).
  void (*humanTurnPanels)(bool autoShowingPanels) = nullptr;
  void (*aiTurnPanels)() = nullptr;
  // The new-turn dialog of a country.
  void (*pushNewTurnDialog)(int countryId) = nullptr;
  void (*musicUpdate)() = nullptr;
  // The teardown: the shared wallpaper and the countries' texture slots.
  void (*releaseGameTextures)() = nullptr;
  // A text dialog on top of the modal stack (title, layout number): what a save tells the player.
  void (*pushTextDialog)(std::wstring_view text, std::wstring_view title, int layout) = nullptr;
};
sGameHooks& gameHooks();

// Set by the event dialog when the player of a game played by e-mail chooses to save and leave.
std::atomic<bool>& eventSaveAndExitFlag();

}  // namespace vh
