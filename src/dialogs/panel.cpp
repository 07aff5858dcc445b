#include "dialogs/panel.h"

#include "shell/input_routing.h"

namespace vh {

cPanel::cPanel(int panelId) : cDialog(panelId) {
  if (panelId > 0) {
    dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
      PanelGuiEventCallback(static_cast<int>(event), controlId, control);
    });
  } else {
    dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
      GamePanelGuiEventCallback(static_cast<int>(event), controlId, control);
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

}  // namespace vh
