// The developer console.
#include "dialogs/developer_console.h"

#include <cwchar>
#include <string>

#include "base/format.h"
#include "countries/country.h"
#include "dialogs/event_dialog.h"
#include "dialogs/management_common.h"
#include "dialogs/panel.h"
#include "dialogs/panels.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "events/events_manager.h"
#include "game/gra.h"
#include "gui/check_box.h"
#include "gui/edit_box.h"
#include "gui/list_box.h"

namespace vh {

namespace {

// The leading decimal number of a box's text; 0 when it starts with none.
int leadingNumber(const wchar_t* text) {
  // Parsing stops at the first character that is no digit: "250 PP" gives 250, and "abc" or an
  // empty box gives 0.
  if (!text) return 0;
  wchar_t* end = nullptr;
  long long v = std::wcstoll(text, &end, 10);
  if (end == text) return 0;
  // The value is read as 64 bits and then limited to the int range, so "5000000000" becomes
  // 2147483647 instead of wrapping round.
  return v > 2147483647LL ? 2147483647 : v < -2147483647LL ? -2147483647 : static_cast<int>(v);
}

CDXUTEditBox* editBox(CDXUTDialog& d, int id) {
  return static_cast<CDXUTEditBox*>(d.getControl(id, CONTROL_EDITBOX));
}

void refreshInfoPanel() {
  if (gInfoPanel) gInfoPanel->refreshValues();
}

}  // namespace

// Returned by reference so that the edit box handler can store into the same variable that refresh
// and the Fire button read. It starts at 1000 and lives as long as the process.
int& consoleEventId() {
  static int id = 1000;
  return id;
}

void reportToAllCountries(const std::wstring& text) {
  cGra* game = gGame();
  if (!game) return;
  // Country IDs start at 1, so the loop includes countryCount itself. Without a running game
  // nothing is reported.
  for (int i = 1; i <= game->countryCount(); ++i) {
    sReport r;
    r.type = 31;
    r.countryId = i;
    r.flag = 1;
    r.text = text;
    game->addReport(r);
  }
}

bool fireConsoleEvent(int eventId) {
  cGra* game = gGame();
  // With no game, or an events object of another type, the pointer is null and the call ends in
  // the same "not found" report as an unknown ID.
  auto* events = game ? dynamic_cast<cEventsManager*>(game->events.get()) : nullptr;
  if (!events || !events->forceFireEvent(eventId)) {
    reportToAllCountries(wformat(L"Event %d not found", eventId));
    return false;
  }
  reportToAllCountries(wformat(L"Fired event %d", eventId));
  // eventToFire is read after forceFireEvent has succeeded, because that call chooses the event
  // the dialog is to show.
  dialogStack().pushDialog(new cDialogEventu(events->eventToFire()), 0);  // the stack owns it
  return true;
}

// A blank line separates the texts: "a" and "b" give "a", an empty line, then "b". No texts give
// an empty string, which onResume takes as nothing to show.
std::wstring joinedInfoTexts(const std::vector<std::wstring>& texts) {
  std::wstring out;
  for (const std::wstring& t : texts) out += (out.empty() ? L"" : L"\n\n") + t;
  return out;
}

// A count above the one stored at firing time means that an option has run since. The stored count
// goes back to -1 first, so closing the text dialog pushed here, which resumes the console again,
// does not show the texts twice.
void cDialogCheatow::onResume() {
  cGra* game = gGame();
  if (game && game->events && optionsBeforeFire_ >= 0 &&
      game->events->executedOptionCount() > optionsBeforeFire_) {
    optionsBeforeFire_ = -1;
    const std::wstring body = joinedInfoTexts(game->events->pendingInformationTexts());
    if (!body.empty()) dialogStack().pushDialog(new cDialogTekstowy(body, L"Event"), 0);  // the stack owns it
  }
  refresh();
  refreshInfoPanel();
}

cDialogCheatow::cDialogCheatow()
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  dialog.addButtonFromLayout(kClose, L"Close", L"Close this dialog", 0);
  dialog.addButtonFromLayout(kFire, L"Fire", L"Fire event with given ID", 0);
  dialog.addListBoxFromLayout(kCountries, 0);
  dialog.addEditBoxFromLayout(kProduction, L"", L"Production points");
  dialog.addEditBoxFromLayout(kDiplomacy, L"", L"Diplomacy points");
  dialog.addEditBoxFromLayout(kEventId, L"", L"Event ID to fire");
  dialog.addRadioButtonFromLayout(kAi, 1, L"AI", L"AI controlled", true);
  dialog.addRadioButtonFromLayout(kHuman, 1, L"Human", L"Human controlled", false);
  CDXUTListBox* list = listBoxOf(dialog, kCountries);
  cGra* game = gGame();
  if (!list || !game) return;
  list->removeAllItems();
  // Rows skip some countries, so the current country's row is counted here and cannot be derived
  // from its ID. If the current country is not listed, the first row is selected instead.
  int current = -1, rows = 0;
  for (cCountry* c : pointers(game->countries)) {
    if (!c->isActive || c->politicalStrength < 0) continue;  // the impulse's pseudo-country
    list->addItem(c->getDisplayName().c_str(), c);
    ++rows;
    if (c == game->temp.currentCountry) {
      selectedCountry = c;
      current = rows - 1;
    }
  }
  if (!selectedCountry && rows > 0) {
    selectedCountry = static_cast<cCountry*>(list->getItem(0)->data);
    current = 0;
  }
  if (current >= 0) list->selectItem(current, false);
  refresh();
}

// Writes the selected country's state into the controls. The flag is raised meanwhile because
// setting a control may send an event, which onGuiEvent would otherwise take for input and report
// as a change.
void cDialogCheatow::refresh() {
  if (!selectedCountry) return;
  refreshing_ = true;
  const int on = selectedCountry->isHumanControlled() ? kHuman : kAi;
  if (auto* radio = static_cast<CDXUTRadioButton*>(dialog.getControl(on, CONTROL_RADIOBUTTON)))
    radio->setCheckedInternal(true, true, false, false);  // clears the other of the group
  if (CDXUTEditBox* e = editBox(dialog, kProduction))
    e->setText(std::to_wstring(static_cast<long long>(selectedCountry->productionPoints)).c_str());
  if (CDXUTEditBox* e = editBox(dialog, kDiplomacy))
    e->setText(std::to_wstring(selectedCountry->diplomacyPoints).c_str());
  if (CDXUTEditBox* e = editBox(dialog, kEventId)) e->setText(std::to_wstring(consoleEventId()).c_str());
  refreshing_ = false;
}

// Acts on the control ID alone. The country is taken before the switch, so the edits below apply
// to the one selected when the event arrived.
void cDialogCheatow::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (refreshing_) return;
  cCountry* c = selectedCountry;
  switch (controlId) {
    case kCountries:
      if (CDXUTListBox* list = listBoxOf(dialog, kCountries)) {
        const int row = list->getSelectedIndex();
        if (row >= 0 && list->getItem(row))
          selectedCountry = static_cast<cCountry*>(list->getItem(row)->data);
      }
      refresh();
      break;
    case kAi:
    case kHuman:
      if (!c) break;
      reportToAllCountries(wformat(L"%s controller changed to %s", c->getDisplayName(),
                                   controlId == kHuman ? L"Human" : L"AI"));
      c->humanControlled = controlId == kHuman;
      break;
    case kProduction:
    case kDiplomacy: {
      CDXUTEditBox* e = editBox(dialog, controlId);
      if (!c || !e) break;
      const int v = leadingNumber(e->getText());
      // Production points lose their fraction here, as they do in the box. The report gives the
      // signed difference: from 120 to 150 reads "30 added", from 120 to 100 reads "-20 added".
      const int old = controlId == kProduction ? static_cast<int>(c->productionPoints) : c->diplomacyPoints;
      reportToAllCountries(wformat(controlId == kProduction ? L"%s PP changed from %d to %d (%d added)"
                                                            : L"%s DP changed from %d to %d (%d added)",
                                   c->getDisplayName(), old, v, v - old));
      if (controlId == kProduction)
        c->productionPoints = v;
      else
        c->diplomacyPoints = v;
      refreshInfoPanel();
      break;
    }
    case kEventId:
      if (CDXUTEditBox* e = editBox(dialog, kEventId)) consoleEventId() = leadingNumber(e->getText());
      break;
    case kFire: {
      cGra* game = gGame();
      // The count must be taken before firing, since onResume compares against it to learn whether
      // an option was executed. -1 switches that comparison off.
      optionsBeforeFire_ = game && game->events ? game->events->executedOptionCount() : -1;
      fireConsoleEvent(consoleEventId());
      break;
    }
    case kClose:
      closeTopDialog();
      break;
    default:
      break;
  }
}

}  // namespace vh
