#pragma once
// cDialogNowejTury: the announcement of a country's new turn, pushed on top of the dialog
// stack by the worker (or the human end of turn) when a human country's turn begins: the
// country's name and flag, with the drum roll.
#include "dialogs/dialog.h"

namespace vh {

struct cDialogNowejTury : cDialog {
  static constexpr int kId = 730;
  static constexpr int kTitleId = 733, kFlagId = 732;
  explicit cDialogNowejTury(int countryId);
  // Enter or Escape close it, and so does a click anywhere (the left button's release).
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  bool onMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
               int y) override;
  int countryId;
};

}  // namespace vh
