#pragma once
// The simple controls: static text, push button, atlas icon and texture image.
#include <string>

#include "gui/control.h"

namespace plat {
class Texture;
}

namespace vh {

class CDXUTStatic : public CDXUTControl {
 public:
  static constexpr size_t kMaxText = 4095;
  explicit CDXUTStatic(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  // Only an enabled static takes the pointer.
  bool containsPoint(int px, int py) override { return boundingBox.contains(px, py) && enabled; }
  HRESULT setText(const wchar_t* newText);
  const wchar_t* getText() const { return text.c_str(); }

  std::wstring text;
  uint32_t textFormat = 260;  // vertically centred, no clipping
};

class CDXUTButton : public CDXUTStatic {
 public:
  explicit CDXUTButton(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  bool canHaveFocus() override { return visible && enabled; }
  void onHotkey() override;
  bool containsPoint(int px, int py) override { return boundingBox.contains(px, py); }
  // The left, middle and right pieces for a button box: ends of 20 pixels and the middle
  // between them; under 40 pixels two ends of half the width and no middle (false).
  static bool pieceRects(const RECT& box, RECT* left, RECT* middle, RECT* right);

  bool pressed = false;
};

class CDXUTIcon : public CDXUTControl {
 public:
  explicit CDXUTIcon(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  bool canHaveFocus() override { return visible && enabled; }
  void onHotkey() override;

  RECT rcDisabled{}, rcNormal{}, rcMouseOver{};
  bool pressed = false;
};

class CDXUTImage : public CDXUTControl {
 public:
  explicit CDXUTImage(CDXUTDialog* owner = nullptr);
  void render(float elapsedSeconds) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  bool canHaveFocus() override { return visible && enabled; }
  void onHotkey() override;
  bool containsPoint(int px, int py) override { return boundingBox.contains(px, py) && enabled; }

  RECT rcSource{};
  plat::Texture* texture = nullptr;  // not owned
  D3DCOLOR colour = 0xFFFFFFFFu;
  bool pressed = false;
};

}  // namespace vh
