// The events phase: who chooses, the reports of the computer's choices and the information
// dialogs of the option that ran.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "countries/country.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "text_dialog_catcher.h"
#include "turn_fixture.h"

using namespace vh;
using vhtest::TurnGame;

namespace {

// Runs checkEvents against a scripted event manager and compares the dialogs and reports it
// produces. A test queues events with add(); checkEvents draws them one at a time from FakeEvents,
// and either a dialog opens or the scripted computer choice is executed. Event dialogs and text
// dialogs are recorded in one shared list, so their order can be checked too, while reports are
// counted by a piece of their text.
struct FakeEvent {
  sEventView view;
  int aiChoice = 1;
};

class FakeEvents : public iEventsManager {
 public:
  void clearCheckMarks() override { ++clears; }
  // Copies the event into slot, which the other methods read until the next call. The position is
  // not rewound, so a second checkEvents finds just what was added since.
  bool findNextEventToFire() override {
    if (next >= list.size()) return false;
    slot = list[next++];
    return true;
  }
  sEventView eventToFire() const override { return slot.view; }
  int chooseOptionByAI() override { return slot.aiChoice; }
  // An option below 1 changes neither the count nor the texts. Option 1 of event B raises the
  // count and replaces the texts with "info of B".
  bool executeOption(int option) override {
    if (option < 1) return false;
    ++executed;
    infos = {L"info of " + slot.view.title};
    return true;
  }
  void getOptionTexts(int option, std::wstring& d, std::wstring& t) const override {
    d = L"option" + std::to_wstring(option);
    t.clear();
  }
  std::vector<std::wstring> pendingInformationTexts() const override { return infos; }
  int executedOptionCount() const override { return executed; }

  std::vector<FakeEvent> list;
  size_t next = 0;
  FakeEvent slot;
  // Filled from the start so that code showing the texts without checking that an option ran is
  // caught by an extra dialog.
  std::vector<std::wstring> infos{L"stale text of an earlier option"};
  int executed = 0;
  int clears = 0;
};

class EventsPhase : public ::testing::Test {
 protected:
  void SetUp() override {
    game.country(1).humanControlled = true;
    auto events = std::make_unique<FakeEvents>();
    // The plain pointer is taken before ownership moves to the game; it is valid as long as the
    // game keeps this manager.
    fake = events.get();
    game.game().events = std::move(events);
  }
  // The settings outlive a single test, so a flag left on would add descriptions to the reports of
  // later tests.
  void TearDown() override { settings().reportEventsDescription = false; }
  void add(int country, const wchar_t* title, bool visible, int choice = 1) {
    FakeEvent e;
    e.view.eventID = static_cast<int>(fake->list.size()) + 1;
    e.view.countryID = country;
    e.view.title = title;
    e.view.description = L"about " + std::wstring(title);
    e.view.visibleByPlayer = visible;
    e.aiChoice = choice;
    fake->list.push_back(e);
  }
  size_t reportsWith(const std::wstring& part) {
    size_t n = 0;
    for (const sReport& r : game.game().reports->all())
      if (r.text.find(part) != std::wstring::npos && r.type == RT_EVENT_RESULTS) ++n;
    return n;
  }

  TurnGame game{4, 4, 3};
  FakeEvents* fake = nullptr;

  // The dialogs shown, by body or by the event's title; made and closed at once.
  vhtest::TextDialogCatcher dialogs_;

 private:
  struct EventDialogs : iEventDialogs {
    explicit EventDialogs(std::vector<std::wstring>& shown) : shown_(shown) {}
    std::unique_ptr<iModalDialog> makeEventDialog(const sEventView& e) override {
      shown_.push_back(L"event " + e.title);
      return std::make_unique<vhtest::TextDialogCatcher::Caught>();
    }
    // Refers to the list inside dialogs_, so dialogs_ must stay declared before eventDialogs_.
    std::vector<std::wstring>& shown_;
  } eventDialogs_{dialogs_.shown()};
  // Declared last and so destroyed first, while the dialog maker it registered still exists.
  tScopedService<iEventDialogs> scopedEvents_{eventDialogsSlot(), eventDialogs_};
};

}  // namespace

TEST_F(EventsPhase, HumanGetsTheDialogTheComputerChoosesAndReportsToEveryCountry) {
  // An inactive country still gets its copy of the report, hence three reports below and not two.
  game.country(3).isActive = false;
  add(1, L"A", true);   // the human chooses
  add(2, L"B", true);   // the computer chooses, visible: reported to all three
  add(1, L"C", false);  // not visible: the computer, no report
  game.game().checkEvents();
  EXPECT_EQ(fake->clears, 1);
  EXPECT_EQ(dialogs_.shown(), (std::vector<std::wstring>{L"event A", L"info of B", L"info of C"}));
  EXPECT_EQ(reportsWith(L"Country2 in B went with option option1"), 3u);
  EXPECT_EQ(reportsWith(L" in C went"), 0u);
}

TEST_F(EventsPhase, HumanDialogShowsOnlyTextsOfAnOptionThatRan) {
  // The player's option is applied by the dialog; here it applied none.
  add(1, L"A", true);
  game.game().checkEvents();
  EXPECT_EQ(dialogs_.shown(), std::vector<std::wstring>{L"event A"});
}

TEST_F(EventsPhase, ComputerChoiceOfMinusOneShowsNoStaleTexts) {
  // With -1 no option runs, so no dialog may open, but the choice is still reported to all three
  // countries.
  add(2, L"B", true, -1);
  game.game().checkEvents();
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_EQ(reportsWith(L"in B went with option option-1"), 3u);
}

TEST_F(EventsPhase, PbemEventsByAiAndTheDescription) {
  game.game().playByEmail = true;
  // Hands country 1's event to the computer although a human plays it: the info text appears and
  // "event A" does not.
  game.game().pbemEventsByAI = true;
  game.alliance(1, 4);  // a play-by-e-mail country outside a bloc is never human
  settings().reportEventsDescription = true;
  add(1, L"A", true);
  game.game().checkEvents();
  EXPECT_EQ(dialogs_.shown(), std::vector<std::wstring>{L"info of A"});
  EXPECT_EQ(reportsWith(L"went with option option1\n\n\nabout A"), 3u);
}

TEST_F(EventsPhase, ComputerWarDeclarationsAreShownOnceBeforeTheEvents) {
  game.game().warDeclarationTexts = {L"A declares war on B!", L"C declares war on D!"};
  add(2, L"E", true);
  game.game().checkEvents();
  // Stops the test before the list is indexed if too few dialogs were shown.
  ASSERT_GE(dialogs_.shown().size(), 3u);
  EXPECT_EQ(dialogs_.shown()[0], L"A declares war on B!");
  EXPECT_EQ(dialogs_.shown()[1], L"C declares war on D!");
  EXPECT_TRUE(game.game().warDeclarationTexts.empty());
  // Emptied so that the loop below sees the second call's dialogs alone; a declaration among them
  // would mean it was shown twice.
  dialogs_.shown().clear();
  game.game().checkEvents();
  for (const std::wstring& s : dialogs_.shown()) EXPECT_EQ(s.find(L"declares war"), std::wstring::npos) << s;
}
