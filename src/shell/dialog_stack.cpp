#include "shell/dialog_stack.h"

#include <algorithm>
#include <atomic>

#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "dialogs/dialog.h"
#include "gui/dialog.h"
#include "gui/hint_box.h"

namespace vh {

namespace {
std::vector<cDialog*> g_stack;          // bottom first; guarded by the application lock
std::atomic<cDialog*> g_top{nullptr};   // read lock-free by the routing on the main thread
std::atomic<unsigned> g_topChanges{0};  // every store to g_top
cDialog* g_placeholder = nullptr;       // owned; when set, it is the top

// Untraced: the stack's own lock rounds would flood the log on every click. Outside the
// application lock's lifetime (before start-up made it, after shutdown) there is no one to
// exclude.
// A thread that already holds the lock (the frame render, a worker step) does not enter again:
// the nested release would log as unbalanced on every frame.
struct StackLock {
  bool held = appLockExists() && !appLockHeldByMe();
  StackLock() {
    if (held) enterAppLock(nullptr, 0);
  }
  StackLock(const StackLock&) = delete;
  StackLock& operator=(const StackLock&) = delete;
  ~StackLock() {
    if (held) leaveAppLock(nullptr, 0);
  }
};

// A dialog change never leaves a half-finished click or drag behind.
void resetInput() {
  cHintBox& hint = hintBox();
  hint.leftDown = false;
  hint.leftUp = false;
  hint.leftReleasedNow = false;
  resetGuiPressState();
  hint.setControl(nullptr, false);
}

bool owned(const cDialog* d) { return d && d->id >= 0; }

void storeTop(cDialog* d) {
  g_top.store(d);
  ++g_topChanges;
}

void dropPlaceholder() {
  delete g_placeholder;
  g_placeholder = nullptr;
}

void setTop(cDialog* d) {
  if (g_placeholder && d != g_placeholder) dropPlaceholder();
  storeTop(d);
}

// The new top after a close: the last element, or a placeholder standing in for a dialog the
// stack does not own.
void topFromSequence() {
  if (g_stack.empty()) {
    setTop(nullptr);
    return;
  }
  cDialog* last = g_stack.back();
  if (last->id < 0) {
    dropPlaceholder();
    g_placeholder = new cDialog(cDialogStack::kPlaceholderId);
    storeTop(g_placeholder);
  } else {
    setTop(last);
  }
}

void closeTopLoop(int count) {
  while (count > 0 || count == -1) {
    cDialog* top = g_top.load();
    if (top) {
      if (top == g_placeholder) {
        dropPlaceholder();
      } else if (owned(top)) {
        delete top;
      }
      if (!g_stack.empty()) g_stack.pop_back();
      storeTop(nullptr);
      if (count > 0) --count;
    }
    if (!g_stack.empty()) {
      topFromSequence();
      g_top.load()->onResume();
    }
    if (!g_top.load()) break;
  }
}
}  // namespace

void cDialogStack::push(cDialog* dialog, int position) {
  StackLock lock;
  resetInput();
  if (!dialog) return;
  if (position > 0) position = 0;
  long size = static_cast<long>(g_stack.size());
  long index = std::max(0L, size + position);
  g_stack.insert(g_stack.begin() + index, dialog);
  // An insertion below the top keeps the top (a placeholder stays in place of its dialog).
  if (index == size)
    setTop(dialog);
  else if (!g_top.load())
    setTop(g_stack.back());
  hintBox().setHoverable(nullptr);
}

void cDialogStack::closeTop(int count) {
  StackLock lock;
  resetInput();
  closeTopLoop(count);
}

void cDialogStack::closeDownTo(int dialogId) {
  StackLock lock;
  int k = 0;
  for (auto it = g_stack.rbegin(); it != g_stack.rend(); ++it) {
    ++k;
    if ((*it)->id == dialogId) {
      resetInput();
      closeTopLoop(k);
      return;
    }
  }
}

cDialog* cDialogStack::findById(int dialogId) {
  StackLock lock;
  for (cDialog* d : g_stack)
    if (d->id == dialogId) return d;
  return nullptr;
}

bool cDialogStack::waitUntilClosed(const cDialog* dialog, const char*) {
  consoleLog().flush();  // the log is complete while the player reads the dialog
  for (;;) {
    bool locked = appLockExists();
    if (locked) enterAppLock("framework.cpp", 2942);
    bool found = std::find(g_stack.begin(), g_stack.end(), dialog) != g_stack.end();
    if (locked) leaveAppLock("framework.cpp", 2951);
    if (!sleepTraced(100, "framework.cpp", 2953)) return false;
    if (!found) return true;
  }
}

bool cDialogStack::waitUntilClosed(const iModalDialog* dialog) {
  consoleLog().flush();  // the log is complete while the player reads the dialog
  for (;;) {
    bool locked = appLockExists();
    if (locked) enterAppLock("framework.cpp", 2942);
    bool found = std::any_of(g_stack.begin(), g_stack.end(),
                             [&](const cDialog* d) { return static_cast<const iModalDialog*>(d) == dialog; });
    if (locked) leaveAppLock("framework.cpp", 2951);
    if (!sleepTraced(100, "framework.cpp", 2953)) return false;
    if (!found) return true;
  }
}

void cDialogStack::closeTopNetworkLocked() {
  // The application lock first: the one lock order of the program.
  StackLock lock;
  enterNetworkLock("PBEMThread.cpp", 245);
  if (g_top.load()) {
    // A dialog the stack does not own is only dropped; a placeholder goes with it.
    if (!g_stack.empty()) {
      cDialog* last = g_stack.back();
      g_stack.pop_back();
      if (owned(last)) delete last;
    }
    dropPlaceholder();
    storeTop(g_stack.empty() ? nullptr : g_stack.back());
  }
  leaveNetworkLock("PBEMThread.cpp", 259);
}

cDialog* cDialogStack::top() { return g_top.load(); }

void cDialogStack::forget(const cDialog* dialog) {
  cDialog* expected = const_cast<cDialog*>(dialog);
  if (g_top.compare_exchange_strong(expected, nullptr)) ++g_topChanges;
}

unsigned cDialogStack::topChanges() { return g_topChanges.load(); }

bool cDialogStack::topTakesInput() {
  cDialog* t = g_top.load();
  return t && t->isVisible();
}

int cDialogStack::size() {
  StackLock lock;
  return static_cast<int>(g_stack.size());
}

std::vector<cDialog*> cDialogStack::snapshot() {
  StackLock lock;
  return g_stack;
}

bool cDialogStack::contains(const cDialog* dialog) {
  StackLock lock;
  return std::find(g_stack.begin(), g_stack.end(), dialog) != g_stack.end();
}

}  // namespace vh
