// The developer console on the sample game: the countries it lists, the points typed into it,
// the control switch, and firing events, each reported to every country.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "countries/country.h"
#include "dialogs/developer_console.h"
#include "dialogs/event_dialog.h"
#include "dialogs/text_dialogs.h"
#include "events/sample_game.h"
#include "game/reports.h"
#include "gui/check_box.h"
#include "gui/control.h"
#include "gui/edit_box.h"
#include "gui/list_box.h"
#include "shell/dialog_stack.h"

using namespace vh;
using vhtest::SampleGame;

namespace {

CDXUTEditBox* edit(cDialog& d, int id) {
  return static_cast<CDXUTEditBox*>(d.dialog.getControl(id, CONTROL_EDITBOX));
}

// The box's text typed one character at a time, each a change event as typing makes.
void type(cDialogCheatow& d, int id, const std::wstring& text) {
  std::wstring shown;
  for (wchar_t ch : text) {
    shown += ch;
    edit(d, id)->setText(shown.c_str());
    d.onGuiEvent(EVENT_EDITBOX_CHANGE, id, edit(d, id));
  }
}

std::vector<sReport> reportsOf(cGra& g, int country) { return g.reports->filter(country, 31); }

TEST(DeveloperConsole, ListsTheCountriesAndShowsTheCurrentOne) {
  SampleGame s;
  cGra& g = s.g();
  g.temp.currentCountry = g.country(2);
  cDialogCheatow d;
  auto* list = static_cast<CDXUTListBox*>(d.dialog.getControl(cDialogCheatow::kCountries, CONTROL_LISTBOX));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getSize(), g.countryCount() - 1);  // never the impulse's pseudo-country
  EXPECT_EQ(d.selectedCountry, g.country(2));
  EXPECT_EQ(edit(d, cDialogCheatow::kProduction)->getText(),
            std::to_wstring(static_cast<long long>(g.country(2)->productionPoints)));
  EXPECT_EQ(edit(d, cDialogCheatow::kEventId)->getText(), std::to_wstring(consoleEventId()));
  EXPECT_TRUE(reportsOf(g, 1).empty());  // showing values reports nothing
}

TEST(DeveloperConsole, TypedPointsChangeAtEveryCharacterAndAreReported) {
  SampleGame s;
  cGra& g = s.g();
  g.temp.currentCountry = g.country(3);
  cDialogCheatow d;
  edit(d, cDialogCheatow::kProduction)->setText(L"");
  type(d, cDialogCheatow::kProduction, L"150");
  EXPECT_EQ(g.country(3)->productionPoints, 150.0);
  for (int c = 1; c <= g.countryCount(); ++c) {
    std::vector<sReport> r = reportsOf(g, c);
    ASSERT_EQ(r.size(), 3u) << c;
    EXPECT_EQ(r.back().text, g.country(3)->getDisplayName() + L" PP changed from 15 to 150 (135 added)");
  }
  type(d, cDialogCheatow::kDiplomacy, L"x");
  EXPECT_EQ(g.country(3)->diplomacyPoints, 0);  // no leading number reads as 0
}

TEST(DeveloperConsole, ControlSwitchIsReportedAndImmediate) {
  SampleGame s;
  cGra& g = s.g();
  g.temp.currentCountry = g.country(4);
  cDialogCheatow d;
  ASSERT_FALSE(g.country(4)->humanControlled);
  d.onGuiEvent(EVENT_RADIOBUTTON_CHANGED, cDialogCheatow::kHuman, nullptr);
  EXPECT_TRUE(g.country(4)->humanControlled);
  ASSERT_FALSE(reportsOf(g, 9).empty());
  EXPECT_EQ(reportsOf(g, 9).back().text, g.country(4)->getDisplayName() + L" controller changed to Human");
}

TEST(DeveloperConsole, FireReportsOnlyAnEventThatFired) {
  SampleGame s;
  cGra& g = s.g();
  cDialogCheatow d;
  const int stack = cDialogStack::size();
  type(d, cDialogCheatow::kEventId, L"42");
  EXPECT_EQ(consoleEventId(), 42);
  d.onGuiEvent(EVENT_BUTTON_CLICKED, cDialogCheatow::kFire, nullptr);
  EXPECT_EQ(reportsOf(g, 1).back().text, L"Event 42 not found");
  EXPECT_EQ(cDialogStack::size(), stack);

  edit(d, cDialogCheatow::kEventId)->setText(L"");
  type(d, cDialogCheatow::kEventId, L"110");
  d.onGuiEvent(EVENT_BUTTON_CLICKED, cDialogCheatow::kFire, nullptr);
  EXPECT_EQ(reportsOf(g, 1).back().text, L"Fired event 110");
  ASSERT_EQ(cDialogStack::size(), stack + 1);
  auto* shown = dynamic_cast<cDialogEventu*>(cDialogStack::top());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->event.eventID, 110);
  // Choosing its first option runs its effects: the flag the event sets.
  shown->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogEventu::kFirstOptionId, nullptr);
  EXPECT_EQ(g.eventFlags[110], 1);
  EXPECT_EQ(cDialogStack::size(), stack);
  cDialogCheatow again;  // a second opening shows the ID kept
  EXPECT_EQ(edit(again, cDialogCheatow::kEventId)->getText(), std::wstring(L"110"));
  consoleEventId() = 1000;
}

// An option that leaves a text for the player (a country joining a bloc) shows it when the
// console is back on top.
TEST(DeveloperConsole, TextsOfTheFiredOptionAreShown) {
  SampleGame s;
  cGra& g = s.g();
  cDialogCheatow d;
  const int stack = cDialogStack::size();
  edit(d, cDialogCheatow::kEventId)->setText(L"");
  type(d, cDialogCheatow::kEventId, L"902");
  d.onGuiEvent(EVENT_BUTTON_CLICKED, cDialogCheatow::kFire, nullptr);
  auto* shown = dynamic_cast<cDialogEventu*>(cDialogStack::top());
  ASSERT_NE(shown, nullptr);
  shown->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogEventu::kFirstOptionId, nullptr);
  EXPECT_EQ(g.country(7)->alliance, AL_AXIS);
  d.onResume();
  ASSERT_EQ(cDialogStack::size(), stack + 1);
  EXPECT_NE(dynamic_cast<cDialogTekstowy*>(cDialogStack::top()), nullptr);
  cDialogStack::closeTop(1);
  d.onResume();  // nothing more to show
  EXPECT_EQ(cDialogStack::size(), stack);
  consoleEventId() = 1000;
}

}  // namespace
