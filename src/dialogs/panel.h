#pragma once
// cPanel and the six panels of the game screen, in the extent the turn machinery uses: the
// hidden state with the one a panel remembers across computer turns, the refreshes, the
// status line and the human-turn look of the info panel. Their controls grow with the panels.
#include <string>
#include <string_view>

#include "dialogs/dialog.h"
#include "dialogs/panels.h"

namespace vh {

struct cPanel : cDialog {
  explicit cPanel(int id) : cDialog(id) {}

  bool isHidden() const { return hidden; }
  void setHidden(bool on) { hidden = on; }
  // Back to the hidden state remembered when the computer's turns began.
  void restoreSavedHidden() { hidden = savedHidden; }

  bool savedHidden = true;
  bool hidden = false;
};

struct cInfoPanel : cPanel {
  cInfoPanel() : cPanel(-1) {}
  void refreshValues() { ++valueRefreshes; }
  // Mouse input on, panel buttons back: the look of a human turn.
  void setHumanTurnMode() { humanTurnLook = true; }
  std::wstring status;
  bool humanTurnLook = false;
  int valueRefreshes = 0;
};

struct cUnitPanel : cPanel {
  cUnitPanel() : cPanel(351) {}
  void refresh() { ++refreshes; }
  int refreshes = 0;
};

struct cHexPanel : cPanel {
  cHexPanel() : cPanel(401) {}
  void refresh() { ++refreshes; }
  int refreshes = 0;
};

struct cAttackPanel : cPanel {
  cAttackPanel() : cPanel(451) {}
  void refresh() { ++refreshes; }
  int refreshes = 0;
};

struct cDiplomacyPanel : cPanel {
  cDiplomacyPanel() : cPanel(601) {}
  void refresh() { ++refreshes; }
  int refreshes = 0;
};

struct cMinimapPanel : cPanel {
  cMinimapPanel() : cPanel(-1) {}
  void refreshDate() { ++dateRefreshes; }
  int dateRefreshes = 0;
};

// The info panel's status line (nothing without an info panel).
void SetStatus(std::wstring_view text);

}  // namespace vh
