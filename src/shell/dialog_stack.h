#pragma once
// cDialogStack: the process-wide stack of modal in-game dialogs. The top dialog takes input;
// every visible owned dialog is drawn from the bottom up. A pushed dialog belongs to the stack
// until it is closed, and closing destroys it, except dialogs with a negative id, which the
// stack never owns: when one of them becomes the top after a close, a placeholder dialog
// (id 675, owned by the stack, not in the sequence) takes input in its place.
//
// Every change and scan of the sequence holds the application lock, so the worker's pushes and
// the main thread's closes never interleave with each other or with a frame's drawing.
#include <vector>

namespace vh {

struct cDialog;
class iModalDialog;

class cDialogStack {
 public:
  static constexpr int kPlaceholderId = 675;

  // Position 0 puts the dialog on top, -1 just below the top, below -size at the bottom.
  // A positive position is taken as 0. A null dialog only resets the input.
  static void push(cDialog* dialog, int position);
  // The position beneath every open dialog: one that waits its turn behind what the player
  // reads now.
  static constexpr int kBottom = -(1 << 30);
  // Closes the top `count` dialogs (-1: all), resuming each new top.
  static void closeTop(int count);
  // Closes the first dialog with that id (from the top) and all above it.
  static void closeDownTo(int dialogId);
  // The first dialog with that id from the bottom, or null. The placeholder is never found.
  static cDialog* findById(int dialogId);
  // Worker: returns when the dialog is no longer on the stack (true), or when the thread's stop
  // flag is set (false). Polls every 100 ms, holding the application lock only for the scan.
  static bool waitUntilClosed(const cDialog* dialog, const char* callerFile = nullptr);
  // The same for a dialog handed over through the game's hooks. The main thread may have closed
  // and freed it already: it is only compared with the live dialogs, never read.
  static bool waitUntilClosed(const iModalDialog* dialog);
  // The one pop under the network lock: no input reset, no placeholder, no resume.
  static void closeTopNetworkLocked();

  // The dialog that takes input; null when the stack is empty.
  static cDialog* top();
  // True when the top dialog exists and is visible.
  static bool topTakesInput();
  // Counts every change of the top (a push, a close, a forgotten dialog): the same top dialog
  // as before only while it is unchanged, even when a new dialog got a freed one's address.
  static unsigned topChanges();
  static int size();
  // A copy of the sequence, bottom first (for drawing and tests).
  static std::vector<cDialog*> snapshot();
  static bool contains(const cDialog* dialog);
  // A dialog being destroyed: when it is the top, the top is empty until the stack sets the next.
  static void forget(const cDialog* dialog);
};

}  // namespace vh
