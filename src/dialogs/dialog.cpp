#include "dialogs/dialog.h"

namespace vh {

cDialog::cDialog(int dialogId) : id(dialogId) {}
cDialog::~cDialog() = default;

void cDialog::onRender(float) {}
void cDialog::onGuiEvent(int, int, CDXUTControl*) {}
void cDialog::onKeyboard(unsigned, bool, bool) {}
bool cDialog::onMouse(bool, bool, bool, bool, bool, int, int, int) { return false; }
void cDialog::onResume() {}
void cDialog::onTimerTick(float) {}
bool cDialog::msgProc(unsigned, plat::WParam, plat::LParam) { return false; }

}  // namespace vh
