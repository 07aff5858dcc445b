#include "dialogs/screen_hooks.h"

#include "dialogs/dialog.h"

namespace vh {

// The fallbacks: screens without the shell (tests of a menu or a dialog alone).
namespace {
class cNoScreenRouting final : public iScreenRouting {
 public:
  plat::FrameMoveFn menuFrameMove() override { return nullptr; }
  plat::MouseFn menuMouse() override { return nullptr; }
  plat::KeyboardFn menuKeyboard() override { return nullptr; }
  plat::FrameRenderFn frameRender() override { return nullptr; }
  void dialogGuiEvent(int, int, CDXUTControl*) override {}
  void panelGuiEvent(int, int, CDXUTControl*) override {}
  void gamePanelGuiEvent(int, int, CDXUTControl*) override {}
  void menuGuiEvent(int, int, CDXUTControl*) override {}
};

// Without a stack a pushed dialog has no owner: it is freed.
class cNoDialogStack final : public iDialogStack {
 public:
  void closeTopDialogs(int) override {}
  void forgetTopDialog(const cDialog*) override {}
  void pushDialog(cDialog* dialog, int) override;
};

class cNoApplication final : public iApplication {
 public:
  void runOneFrame() override {}
  void destroyGame() override {}
  int startWorker() override { return 0; }
  bool openWebPage(const wchar_t*) override { return false; }
};
}  // namespace

void cNoDialogStack::pushDialog(cDialog* dialog, int) { delete dialog; }

VH_DEFINE_SERVICE(iScreenRouting, screenRouting, cNoScreenRouting)
VH_DEFINE_SERVICE(iDialogStack, dialogStack, cNoDialogStack)
VH_DEFINE_SERVICE(iApplication, application, cNoApplication)

}  // namespace vh
