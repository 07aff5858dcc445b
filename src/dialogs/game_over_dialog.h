#pragma once
// cDialogGameOver: the end of the game. It shows the result text that the game-over check
// composed (the results per alliance and the score table) under its title, with one button
// that closes it; the check waits on the worker until it has gone.
#include <string>

#include "dialogs/dialog.h"

namespace vh {

struct cDialogGameOver : cDialog {
  static constexpr int kId = 8000;
  static constexpr int kLayout = 1110;
  enum : int { kTitle = 1111, kText = 1113, kOk = 1114 };
  // The text is copied into the dialog.
  explicit cDialogGameOver(const std::wstring& text);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
};

}  // namespace vh
