#pragma once
// cDialogResearchu: the research dialog. Six rows, one per research field, with level,
// investment, progress and the price of the next investment; buying goes through the model's
// investInResearch.
#include <array>

#include "dialogs/dialog.h"

namespace vh {

class cCountry;

struct cDialogResearchu : cDialog {
  static constexpr int kId = 790;
  static constexpr int kClose = 800;
  static constexpr int kFirstInvest = 1050;
  static constexpr int kFirstHeader = 1060;
  // The field of each row: field 2 (unused) has none.
  static constexpr std::array<int, 6> kRowFields{0, 1, 3, 4, 5, 6};

  cDialogResearchu();
  explicit cDialogResearchu(cCountry* country);

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  void addColumnHeaders();
  // Recomputes the prices and every row.
  void refresh();
  // The invest button of a row (0..5): true when an investment was bought.
  bool invest(int row);

  cCountry* country = nullptr;
  std::array<float, 7> prices{};  // per field; field 2 is -1
};

}  // namespace vh
