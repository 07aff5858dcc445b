#pragma once
// cDialogSkrotowKlawiszowych: the game screen's keyboard shortcuts as a two-column list.
#include <array>

#include "dialogs/dialog.h"

namespace vh {

struct cDialogSkrotowKlawiszowych : cDialog {
  static constexpr int kId = 667;
  static constexpr int kList = 672;
  static constexpr int kClose = 673;
  // The rows' string-base keys in list order; each text holds the key and its description.
  static const std::array<const char*, 22> kRowKeys;

  cDialogSkrotowKlawiszowych();
  void fillHotkeyList();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
};

}  // namespace vh
