#pragma once
// cPanel and the six panels of the game screen, in the extent the turn machinery uses: the
// hidden state with the one a panel remembers across computer turns, the refreshes, the
// status line and the human-turn look of the info panel. Their controls grow with the panels.
#include <string>
#include <string_view>

#include "dialogs/dialog.h"
#include "dialogs/panels.h"

#include "world/panel_view.h"

namespace vh {

struct cPanel : cDialog {
  // Panels hand their controls' events to every one of the unit, hex, attack and diplomacy
  // panels; the info and minimap panels to the game's command handler.
  explicit cPanel(int id);

  // A hidden panel is a minimized dialog: not drawn, no input. Hiding it also forgets the
  // control under the mouse, which would otherwise keep the map from scrolling at the edge.
  bool isHidden() const { return dialog.minimized; }
  void setHidden(bool on);
  // Back to the hidden state remembered when the computer's turns began.
  void restoreSavedHidden() { setHidden(savedHidden); }

  bool savedHidden = true;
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

// The six panels behind the rules' panel view; the shell installs it at start-up.
iPanelView& gamePanelsView();

}  // namespace vh
