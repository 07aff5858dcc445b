#pragma once
// The parts of a running game that live in the layers above the game object: the computer
// players, the tutorial controller, modal dialogs and the worker thread. The game object owns
// the first two through these bases; the shell installs the operations at start-up
// (installShellHooks), and an empty entry does nothing.
#include <memory>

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

struct sGameHooks {
  // Stops the worker thread and joins it; the game's teardown calls it first.
  int (*stopWorker)() = nullptr;
  // Pushes a dialog onto the modal stack, which takes it over; the caller holds the application lock.
  void (*pushModal)(std::unique_ptr<iModalDialog> dialog, int position) = nullptr;
  // Waits until the dialog has left the stack; false when the worker was told to stop.
  bool (*waitUntilClosed)(const iModalDialog* dialog) = nullptr;
};
sGameHooks& gameHooks();

}  // namespace vh
