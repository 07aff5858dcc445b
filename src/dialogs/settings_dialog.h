#pragma once
// cDialogUstawien: the settings dialog, opened by the preferences screen and the pause menu.
// Today it holds its title and its close button; the settings pages grow here. Closing it
// without a game returns to a fresh main menu; in a game the game resumes.
#include "dialogs/dialog.h"

namespace vh {

struct cDialogUstawien : cDialog {
  static constexpr int kId = 82;
  static constexpr int kTitle = 83, kClose = 84;
  cDialogUstawien();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
};

}  // namespace vh
