#include "dialogs/panel.h"

#include "dialogs/panels.h"
#include "dialogs/screen_hooks.h"

namespace vh {

cPanel::cPanel(int panelId) : cDialog(panelId) {
  if (panelId > 0) {
    dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
      if (GuiEventFn fn = screenHooks().panelGuiEvent) fn(static_cast<int>(event), controlId, control);
    });
  } else {
    dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
      if (GuiEventFn fn = screenHooks().gamePanelGuiEvent) fn(static_cast<int>(event), controlId, control);
    });
  }
}

void cPanel::setHidden(bool on) {
  dialog.minimized = on;
  if (on) dialog.mouseOverControl = nullptr;
}

void SetStatus(std::wstring_view text) {
  if (gInfoPanel) gInfoPanel->status.assign(text);
}

namespace {
cPanel* panelOf(ePanel panel) {
  switch (panel) {
    case PANEL_INFO:
      return gInfoPanel;
    case PANEL_HEX:
      return gHexPanel;
    case PANEL_UNIT:
      return gUnitPanel;
    case PANEL_ATTACK:
      return gAttackPanel;
    case PANEL_DIPLOMACY:
      return gDiplomacyPanel;
    case PANEL_MINIMAP:
      return gMinimapPanel;
  }
  return nullptr;
}

class cGamePanelsView final : public iPanelView {
 public:
  void refresh(ePanel panel) override {
    switch (panel) {
      case PANEL_INFO:
        if (gInfoPanel) gInfoPanel->refreshValues();
        break;
      case PANEL_HEX:
        if (gHexPanel) gHexPanel->refresh();
        break;
      case PANEL_UNIT:
        if (gUnitPanel) gUnitPanel->refresh();
        break;
      case PANEL_ATTACK:
        if (gAttackPanel) gAttackPanel->refresh();
        break;
      case PANEL_DIPLOMACY:
        if (gDiplomacyPanel) gDiplomacyPanel->refresh();
        break;
      case PANEL_MINIMAP:
        if (gMinimapPanel) gMinimapPanel->refreshDate();
        break;
    }
  }
  void setHidden(ePanel panel, bool hidden) override {
    if (cPanel* p = panelOf(panel)) p->setHidden(hidden);
  }
  void setStatus(std::wstring_view text) override { SetStatus(text); }
};
}  // namespace

iPanelView& gamePanelsView() {
  static cGamePanelsView view;
  return view;
}

}  // namespace vh
