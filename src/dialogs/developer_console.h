#pragma once
// cDialogCheatow: the developer console, for testing a running game by hand. It picks a
// country, switches it between computer and human control, overwrites its production and
// diplomatic points, and fires any scripted event by its ID so that a person can choose one of
// its options and see the effects in the game. Every change is reported to all countries. F12
// opens it where Gameplay/DeveloperConsole turns it on, never in a play-by-e-mail game. Its
// texts are fixed English texts.
#include <string>
#include <vector>

#include "dialogs/dialog.h"

namespace vh {

class cCountry;

struct cDialogCheatow : cDialog {
  static constexpr int kId = 630;
  static constexpr int kCountries = 632, kAi = 634, kHuman = 635, kProduction = 636, kDiplomacy = 637,
                       kEventId = 638, kFire = 639, kClose = 640;

  cDialogCheatow();
  void refresh();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  // Back on top after a fired event's dialog: the texts its option left for the player, and
  // the figures it may have changed.
  void onResume() override;

  cCountry* selectedCountry = nullptr;  // not owned

 private:
  bool refreshing_ = false;     // the values being shown are no change of the player's
  int optionsBeforeFire_ = -1;  // the events' executed-option count when an event was fired
};

// The event ID the console fires; it keeps its value between openings.
int& consoleEventId();
// A game report of type 31 with the text for every country of the list.
void reportToAllCountries(const std::wstring& text);
// Fires the event of the ID: its dialog lets the player choose the option whose effects run.
// The report says "Fired event %d" when an event has the ID, "Event %d not found" otherwise.
bool fireConsoleEvent(int eventId);
// The texts the last option left for the player, joined for one information dialog.
std::wstring joinedInfoTexts(const std::vector<std::wstring>& texts);

}  // namespace vh
