#pragma once
// The value controls: the vertical scroll bar embedded in lists and memos, the horizontal
// slider and the progress bar.
#include "gui/control.h"

namespace vh {

class CDXUTStatic;

class CDXUTScrollBar : public CDXUTControl {
 public:
  explicit CDXUTScrollBar(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  void updateRects() override;

  void setTrackRange(int start, int end);
  void setPageSize(int pageSize);
  void scroll(int delta);
  void showItem(int index);
  void updateThumbRect();
  int getTrackPos() const { return position; }
  void setTrackPos(int pos) {
    position = pos;
    clampPosition();
    updateThumbRect();
  }

  // The arrow held down repeats: the first step after 0.33 s, then every 0.05 s.
  static constexpr double kArrowFirstDelay = 0.33;
  static constexpr double kArrowRepeatDelay = 0.05;
  enum ArrowState { ARROW_NONE = 0, ARROW_UP_CLICKED, ARROW_DOWN_CLICKED, ARROW_UP_HELD, ARROW_DOWN_HELD };
  // One step of the arrow repeat (render calls it every frame).
  void repeatArrow();

  bool showThumb = true;
  RECT rcUpButton{}, rcDownButton{}, rcTrack{}, rcThumb{};
  int position = 0;
  int pageSize = 1;
  int start = 0, end = 1;
  int lastMouseX = 0, lastMouseY = 0;
  int arrowState = ARROW_NONE;
  double arrowStamp = 0;

 private:
  void clampPosition();
};

// Only one thumb of all scroll bars is dragged at a time.
struct sThumbDrag {
  bool dragging = false;
  int grabY = 0;  // pointer y minus the thumb's top at the grab
};
sThumbDrag& thumbDrag();

class CDXUTSlider : public CDXUTControl {
 public:
  explicit CDXUTSlider(CDXUTDialog* owner = nullptr);
  bool containsPoint(int px, int py) override;
  bool canHaveFocus() override { return visible && enabled; }
  void updateRects() override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  void render(float elapsedSeconds) override;

  void setValueInternal(int newValue, bool fromInput, bool notify = true);
  void setValue(int newValue) { setValueInternal(newValue, false); }
  int getValue() const { return value; }
  void setRange(int newMin, int newMax);
  int valueFromPos(int px) const;

  int value = 50, min = 0, max = 100;
  int dragX = 0, dragOffset = 0, buttonX = 0;
  bool pressed = false;
  RECT rcButton{};
};

class CDXUTProgressBar : public CDXUTControl {
 public:
  explicit CDXUTProgressBar(CDXUTDialog* owner = nullptr);
  bool canHaveFocus() override { return visible && enabled; }
  void updateRects() override;
  void render(float elapsedSeconds) override;
  void setValue(int newValue);
  int getValue() const { return value; }

  int value = 50, min = 0, max = 100;
  int fillWidth = 0;
};

// A label, a slider and a right-aligned value text from the layout table; returns the value
// text, which the caller keeps up to date as the slider moves.
CDXUTStatic* addLabeledSlider(CDXUTDialog* dialog, int sliderId, int min, int max, int value, int labelId,
                              const wchar_t* label, int valueId, const wchar_t* valueText);

}  // namespace vh
