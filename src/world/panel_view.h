#pragma once
// The game screen's panels as the rules see them: a rule says which panel's figures changed,
// and the dialogs layer, which owns the panels, refreshes what shows them. The shell installs
// the dialogs layer's view at start-up; without one (tools, model tests) nothing is shown.
#include <string_view>

namespace vh {

enum ePanel { PANEL_INFO, PANEL_HEX, PANEL_UNIT, PANEL_ATTACK, PANEL_DIPLOMACY, PANEL_MINIMAP };

class iPanelView {
 public:
  virtual ~iPanelView() = default;
  // The information panel refreshes its values; the others their whole contents. A panel
  // that does not exist is skipped.
  virtual void refresh(ePanel panel) = 0;
  virtual void setHidden(ePanel panel, bool hidden) = 0;
  // The status line of the information panel.
  virtual void setStatus(std::wstring_view text) = 0;
};

void setPanelView(iPanelView* view);

void refreshPanel(ePanel panel);
void setPanelHidden(ePanel panel, bool hidden);
void setStatusLine(std::wstring_view text);

}  // namespace vh
