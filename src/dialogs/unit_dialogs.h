#pragma once
// The dialogs the unit panel opens for its unit, each with the panel as owner: the split, the
// type upgrade, the commanders and the replacements. Each closes itself and tells its owner the
// button that closed it. Opened without a unit, a dialog logs the failure and is not usable
// (usable() false): the opener drops it instead of pushing it, and the game goes on.
#include <string>

#include "dialogs/dialog.h"

namespace vh {

class cUnit;
class cJednostka;

struct cUnitDialog : cDialog {
  cUnitDialog(int id, cUnit* unit);
  bool usable() const { return unit != nullptr; }
  cUnit* unit;  // not owned

 protected:
  // Tells the owner and leaves the stack; nothing of the dialog may be touched afterwards.
  void replyAndClose(int event, int controlId, CDXUTControl* control);
};

// The share of a split (slider 1097) and the new unit's name; OK leaves both in the unit's
// split request and marks the free friendly neighbours for the map's next click.
struct cDialogUnitSplit : cUnitDialog {
  static constexpr int kId = 1090;
  enum : int {
    kTitle = 1092,
    kAllocated = 1094,
    kName = 1096,
    kSlider = 1097,
    kMax = 1098,
    kOk = 1099,
    kCancel = 1100
  };
  explicit cDialogUnitSplit(cUnit* unit);
  void refresh();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  int minimum = 0, maximum = 0;
};

// The unit's possible type upgrades with cost and build time; OK upgrades to the chosen one.
struct cDialogUpgradu : cUnitDialog {
  static constexpr int kId = 59;
  enum : int { kOk = 60, kCancel = 61, kList = 62, kTitle = 63 };
  explicit cDialogUpgradu(cUnit* unit);
  void refresh();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
};

// The unit's commander, the country's commanders at headquarters and those not available.
struct cDialogDowodcow : cUnitDialog {
  static constexpr int kId = 860;
  enum : int {
    kTitle = 862,
    kCurrent = 864,
    kRecall = 865,
    kAvailable = 867,
    kUnavailable = 869,
    kAssign = 870,
    kExit = 871
  };
  explicit cDialogDowodcow(cUnit* unit);
  void refresh();
  void fillCommanderLists();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
};

// Replacements bought with production points: a slider of 0..limit points at a fixed price.
struct cDialogUzupelnien : cUnitDialog {
  static constexpr int kId = 840;
  enum : int {
    kTitle = 842,
    kStrengthAfter = 844,
    kCost = 846,
    kAvailable = 848,
    kSlider = 849,
    kMax = 850,
    kOk = 851,
    kCancel = 852
  };
  explicit cDialogUzupelnien(cUnit* unit);
  void refresh();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  float price = 0.0f;
  int limit = 0;
};

// The split dialog's OK hint: "%1%" in the text replaced by the cost; nothing when the text has
// any other conversion or none.
bool fillSplitCostHint(const std::wstring& text, float cost, std::wstring* out);

}  // namespace vh
