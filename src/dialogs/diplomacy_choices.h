#pragma once
// cDialogWyborow: the direction of elections or of a change of orientation in a country with
// a leaning (pro-allied, pro-axis, pro-communist): three directions, a random pick and cancel.
// The choice goes to its owner (the diplomacy panel) as the direction button's id, cancel as
// 938; the choice is also kept in the process-wide choice (6 = none).
#include "dialogs/dialog.h"

namespace vh {

class cCountry;

struct cDialogWyborow : cDialog {
  static constexpr int kId = 930;
  enum : int {
    kTitle = 932,
    kText = 933,
    kFirstPlace = 934,
    kRandomPlace = 937,
    kCancel = 938,
    kRandom = 10212
  };
  static constexpr int kNone = 6;
  cDialogWyborow(cCountry* country, bool elections);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  // The three directions offered to a country of that orientation (none for other ones).
  static bool directionsOf(int orientation, int out[3]);

  cCountry* country;  // not owned
  static int choice;
};

}  // namespace vh
