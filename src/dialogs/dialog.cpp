#include "dialogs/dialog.h"

#include "dialogs/screen_hooks.h"

namespace vh {

cDialog::cDialog(int dialogId) : id(dialogId) {
  dialog.setCallback([](unsigned event, int controlId, CDXUTControl* control) {
    if (GuiEventFn fn = screenHooks().dialogGuiEvent) fn(static_cast<int>(event), controlId, control);
  });
}

cDialog::~cDialog() = default;

void cDialog::onRender(float elapsed) { dialog.onRender(elapsed); }
void cDialog::onGuiEvent(int, int, CDXUTControl*) {}
void cDialog::onKeyboard(unsigned, bool, bool) {}
bool cDialog::onMouse(bool, bool, bool, bool, bool, int, int, int) { return false; }
void cDialog::onResume() {}
void cDialog::onTimerTick(float) {}

}  // namespace vh
