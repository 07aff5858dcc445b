// The modal dialog stack: push positions, closing, the placeholder and ownership.
#include "shell/dialog_stack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "base/locks.h"
#include "dialogs/dialog.h"
#include "gui/hint_box.h"
#include "test_util.h"

using namespace vh;

namespace {

// Records its life and resumes in a shared journal.
struct Journal {
  // Counts are keyed by dialog id, so two dialogs sharing an id add up in one entry. An id that
  // never resumed has no entry, which lets tests compare the whole map.
  std::map<int, int> destroyed, resumed;
};

struct ProbeDialog : cDialog {
  ProbeDialog(int id, Journal& j) : cDialog(id), j_(j) {}
  // Writes through a reference, so the journal must outlive the probe.
  ~ProbeDialog() override { ++j_.destroyed[id]; }
  void onResume() override { ++j_.resumed[id]; }
  Journal& j_;
};

// The stack is reached through static calls and outlives a test, while the journal is new for each
// one. TearDown therefore empties the stack, which also destroys leftover probes while their
// journal still exists.
class DialogStackTest : public ::testing::Test {
 protected:
  void SetUp() override { createAppLock(); }
  void TearDown() override {
    cDialogStack::closeTop(-1);
    EXPECT_EQ(cDialogStack::size(), 0);
    EXPECT_EQ(cDialogStack::top(), nullptr);
  }
  // Returns a raw pointer because the stack takes ownership on push and destroys the dialog when
  // it closes.
  ProbeDialog* make(int id) { return new ProbeDialog(id, j); }
  // Lists ids bottom first, so the last one is the top dialog's.
  std::vector<int> ids() {
    std::vector<int> out;
    for (cDialog* d : cDialogStack::snapshot()) out.push_back(d->id);
    return out;
  }
  Journal j;
};

TEST_F(DialogStackTest, PushPositions) {
  struct Case {
    std::vector<int> before;
    int position;
    std::vector<int> after;
    int topId;
  };
  const Case cases[] = {
      {{}, 0, {9}, 9},
      {{1}, 0, {1, 9}, 9},
      {{1}, -1, {9, 1}, 1},  // just below the top: the bottom here; top unchanged
      {{1, 2}, -1, {1, 9, 2}, 2},
      {{1, 2}, -5, {9, 1, 2}, 2},  // below -size: the bottom
      {{1, 2}, 3, {1, 2, 9}, 9},   // a positive position is taken as the top
  };
  for (const Case& c : cases) {
    for (int id : c.before) cDialogStack::push(make(id), 0);
    // A negative position counts down from the top: with {1, 2}, -1 gives index 2 - 1 = 1 and so
    // {1, 9, 2}, while -5 falls below 0 and lands at the bottom.
    cDialogStack::push(make(9), c.position);
    EXPECT_EQ(ids(), c.after) << "position " << c.position;
    ASSERT_NE(cDialogStack::top(), nullptr);
    EXPECT_EQ(cDialogStack::top()->id, c.topId);
    cDialogStack::closeTop(-1);
  }
  cDialogStack::push(nullptr, 0);
  EXPECT_EQ(cDialogStack::size(), 0);
}

TEST_F(DialogStackTest, CloseTopCounts) {
  struct Case {
    int count;
    std::vector<int> left;
    std::map<int, int> resumed;
  };
  const Case cases[] = {
      {1, {1, 2}, {{2, 1}}},      {2, {1}, {{1, 1}, {2, 1}}},  // each new top is resumed as it comes up
      {-1, {}, {{1, 1}, {2, 1}}}, {0, {1, 2, 3}, {}},         {-2, {1, 2, 3}, {}}, {7, {}, {{1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    // Drops the counts of the previous case, including those its final cleanup added.
    j = {};
    for (int id : {1, 2, 3}) cDialogStack::push(make(id), 0);
    // With count 2, closing 3 resumes 2 and closing 2 resumes 1. -1 closes everything, other
    // counts below 1 close nothing, and 7 stops once the stack is empty.
    cDialogStack::closeTop(c.count);
    EXPECT_EQ(ids(), c.left) << "count " << c.count;
    EXPECT_EQ(j.resumed, c.resumed) << "count " << c.count;
    // Has to be compared before the cleanup below, which destroys the remaining dialogs too.
    int closed = 3 - static_cast<int>(c.left.size());
    int destroyed = 0;
    for (auto& [id, n] : j.destroyed) destroyed += n;
    EXPECT_EQ(destroyed, closed) << "count " << c.count;
    if (c.left.empty()) {
      EXPECT_EQ(cDialogStack::top(), nullptr);
    }
    cDialogStack::closeTop(-1);
  }
}

TEST_F(DialogStackTest, CloseDownTo) {
  struct Case {
    int id;
    std::vector<int> left;
    std::map<int, int> resumed;
  };
  // On the stack 1 5 2 5 3 (bottom first): the match nearest the top counts.
  const Case cases[] = {
      {3, {1, 5, 2, 5}, {{5, 1}}},       {5, {1, 5, 2}, {{5, 1}, {2, 1}}}, {2, {1, 5}, {{5, 2}, {2, 1}}},
      {1, {}, {{5, 2}, {2, 1}, {1, 1}}}, {42, {1, 5, 2, 5, 3}, {}},
  };
  for (const Case& c : cases) {
    j = {};
    for (int id : {1, 5, 2, 5, 3}) cDialogStack::push(make(id), 0);
    // The matching dialog is closed as well. For id 2, closing 3 resumes the upper 5, closing that
    // resumes 2, and closing 2 resumes the lower 5, hence two resumes for id 5.
    cDialogStack::closeDownTo(c.id);
    EXPECT_EQ(ids(), c.left) << "id " << c.id;
    EXPECT_EQ(j.resumed, c.resumed) << "id " << c.id;
    cDialogStack::closeTop(-1);
  }
}

TEST_F(DialogStackTest, FindByIdFromTheBottom) {
  // The lower of two dialogs with the same id. The search returns this one, whereas closeDownTo
  // stops at the match nearest the top.
  ProbeDialog* a = make(5);
  cDialogStack::push(a, 0);
  cDialogStack::push(make(5), 0);
  EXPECT_EQ(cDialogStack::findById(5), a);
  EXPECT_EQ(cDialogStack::findById(6), nullptr);
}

TEST_F(DialogStackTest, PlaceholderStandsInForUnownedDialog) {
  // A local object, which the stack must not delete. It has to be off the stack before the test
  // body ends, since TearDown runs after it is gone.
  ProbeDialog unowned(-3, j);
  cDialogStack::push(&unowned, 0);
  cDialogStack::push(make(1), 0);
  cDialogStack::closeTop(1);
  // The unowned dialog is last in the sequence; the placeholder takes input in its place.
  cDialog* top = cDialogStack::top();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->id, cDialogStack::kPlaceholderId);
  EXPECT_NE(top, &unowned);
  // The placeholder shows up only through top(): neither the id search nor the snapshot contains
  // it.
  EXPECT_EQ(cDialogStack::findById(cDialogStack::kPlaceholderId), nullptr);
  EXPECT_EQ(ids(), (std::vector<int>{-3}));
  // Closing the placeholder drops the unowned dialog without destroying it.
  cDialogStack::closeTop(1);
  EXPECT_EQ(cDialogStack::size(), 0);
  EXPECT_EQ(cDialogStack::top(), nullptr);
  // Read while the local is still alive, because its own destructor adds to this count at the end
  // of the body.
  EXPECT_EQ(j.destroyed[-3], 0);
  EXPECT_EQ(j.destroyed[1], 1);
}

TEST_F(DialogStackTest, PushOverPlaceholderReplacesIt) {
  ProbeDialog unowned(-3, j);
  cDialogStack::push(&unowned, 0);
  cDialogStack::push(make(1), 0);
  cDialogStack::closeTop(1);
  ASSERT_EQ(cDialogStack::top()->id, cDialogStack::kPlaceholderId);
  ProbeDialog* d = make(2);
  cDialogStack::push(d, 0);
  EXPECT_EQ(cDialogStack::top(), d);
  // Takes out the unowned dialog as well, which still lies under the new one.
  cDialogStack::closeTop(-1);
  EXPECT_EQ(j.destroyed[-3], 0);
}

TEST_F(DialogStackTest, NetworkLockedPopNeverDeletesUnowned) {
  ProbeDialog unowned(-3, j);
  cDialogStack::push(make(1), 0);
  cDialogStack::push(&unowned, 0);
  cDialogStack::push(make(2), 0);
  cDialogStack::closeTopNetworkLocked();  // 2 destroyed, no resume
  EXPECT_EQ(j.destroyed[2], 1);
  // No resume was recorded, although closing 2 brought another dialog to the top.
  EXPECT_TRUE(j.resumed.empty());
  // Unlike after closeTop, the unowned dialog itself is on top here, with no placeholder in its
  // place.
  EXPECT_EQ(cDialogStack::top(), &unowned);
  cDialogStack::closeTopNetworkLocked();  // unowned dropped, not destroyed
  EXPECT_EQ(j.destroyed[-3], 0);
  ASSERT_NE(cDialogStack::top(), nullptr);
  EXPECT_EQ(cDialogStack::top()->id, 1);
  cDialogStack::closeTopNetworkLocked();
  EXPECT_EQ(cDialogStack::top(), nullptr);
  cDialogStack::closeTopNetworkLocked();  // empty: nothing
  EXPECT_EQ(cDialogStack::size(), 0);
}

TEST_F(DialogStackTest, WaitUntilClosedOnClosedDialogTracesOnePass) {
  vhtest::TempDir dir;
  // The log is searched for the number of lock traces below, so lines from before must be gone.
  vhtest::resetLog(dir);
  ProbeDialog* d = make(1);
  cDialogStack::push(d, 0);
  cDialogStack::closeTop(1);
  auto start = std::chrono::steady_clock::now();
  // The dialog is already destroyed, so the wait has only its address to go by.
  EXPECT_TRUE(cDialogStack::waitUntilClosed(d));
  // Even for a dialog that is already closed, the wait takes at least 100 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"AC:framework.cpp:2942"), std::wstring::npos);
  EXPECT_NE(log.find(L"RC:framework.cpp:2951"), std::wstring::npos);
  // Searches on from one character past the first match. This proves a single pass only together
  // with the check above that a match exists.
  EXPECT_EQ(log.find(L"AC:", log.find(L"AC:") + 1), std::wstring::npos) << "one pass only";
}

TEST_F(DialogStackTest, ChangesResetTheInputButAMissedCloseDownToDoesNot) {
  cHintBox& hint = hintBox();
  auto press = [&] { hint.leftDown = hint.leftUp = hint.leftReleasedNow = true; };
  // True while even one flag is set, so a reset counts only when all three were cleared.
  auto pressed = [&] { return hint.leftDown || hint.leftUp || hint.leftReleasedNow; };
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the first case creates its
    // dialog directly instead of through make().
    void (*change)();
    bool reset;
  };
  const Case cases[] = {
      {"push", [] { cDialogStack::push(new cDialog(4), 0); }, true},
      {"push of nothing", [] { cDialogStack::push(nullptr, 0); }, true},
      {"closeTop", [] { cDialogStack::closeTop(1); }, true},
      {"closeTop of none", [] { cDialogStack::closeTop(0); }, true},
      {"closeDownTo a missing id", [] { cDialogStack::closeDownTo(42); }, false},
      {"closeDownTo a present id", [] { cDialogStack::closeDownTo(1); }, true},
  };
  // The cases share one stack and depend on their order: dialog 4 is pushed and closed again,
  // leaving dialog 1 for the last case to find.
  for (const Case& c : cases) {
    // Must come before press(), because this push would itself clear the flags.
    if (cDialogStack::size() == 0) cDialogStack::push(make(1), 0);
    press();
    c.change();
    EXPECT_EQ(!pressed(), c.reset) << c.what;
  }
  // The hint box is shared beyond this test, so no pressed state may stay behind in it.
  hint.leftDown = hint.leftUp = hint.leftReleasedNow = false;
}

}  // namespace
