#pragma once
// The check box, a box the user ticks and clears with its text beside it, and the radio
// button, one choice of a group of which at most one is selected.
#include "gui/controls.h"

namespace vh {

class CDXUTCheckBox : public CDXUTButton {
 public:
  explicit CDXUTCheckBox(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  void onHotkey() override;
  bool containsPoint(int px, int py) override;
  void updateRects() override;
  // Stores the state and tells the dialog: with the sound when the user did it, else as a
  // non-user event. The event goes out even when the state did not change.
  virtual void setCheckedInternal(bool value, bool fromInput, bool notify);

  bool getChecked() const { return isChecked; }
  void setChecked(bool value) { setCheckedInternal(value, false, true); }

  bool isChecked = false;
  RECT rcButton{}, rcText{};

 protected:
  // The user completed a press (space bar or left button released inside).
  virtual void onClick();
  bool handleInput(unsigned msg, WParam wParam);
};

class CDXUTRadioButton : public CDXUTCheckBox {
 public:
  explicit CDXUTRadioButton(CDXUTDialog* owner = nullptr);
  using CDXUTCheckBox::setCheckedInternal;
  void onHotkey() override;
  // With value and clearGroup the other buttons of the group are cleared first.
  virtual void setCheckedInternal(bool value, bool clearGroup, bool fromInput, bool notify);
  void setChecked(bool value, bool clearGroup = true) { setCheckedInternal(value, clearGroup, false, true); }

  unsigned group = 0;

 protected:
  void onClick() override;
};

}  // namespace vh
