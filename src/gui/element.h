#pragma once
// Elements: what a control draws (an atlas rectangle, a font, a text format) with a texture and
// a font colour per control state, each fading smoothly toward the state the control is in.
#include <cstdint>

#include "gui/gui_types.h"

namespace vh {

enum eControlState : unsigned {
  STATE_NORMAL = 0,
  STATE_DISABLED = 1,
  STATE_HIDDEN = 2,
  STATE_FOCUS = 3,
  STATE_MOUSEOVER = 4,
  STATE_PRESSED = 5,
};
constexpr int kControlStates = 6;

struct sBlendColor {
  D3DCOLOR states[kControlStates] = {};
  float current[4] = {};  // red, green, blue, alpha in 0..1

  // Normal, Focus, MouseOver and Pressed take defaultColor; the current colour starts hidden.
  void init(D3DCOLOR defaultColor, D3DCOLOR disabledColor = 0xC8808080u, D3DCOLOR hiddenColor = 0);
  // Moves the current colour toward the state's: t = 1 - rate^(30 * elapsed).
  void blend(unsigned state, float elapsedSeconds, float rate = 0.7f);
  void setCurrent(D3DCOLOR color);
  D3DCOLOR currentColor() const;
  float currentAlpha() const { return current[3]; }
};

// One channel of a current colour as a byte: 255 at or above 1, 0 at or below 0.
uint8_t blendChannelToByte(float channel);
D3DCOLOR colorFromFloats(const float rgba[4]);

struct sElement {
  unsigned texture = 0;  // the dialog's texture number
  unsigned font = 0;     // the dialog's font number
  uint32_t textFormat = 0;
  RECT rcTexture{};
  sBlendColor textureColor;
  sBlendColor fontColor;

  void setTexture(unsigned textureNumber, const RECT& rc, D3DCOLOR defaultColor = 0xFFFFFFFFu);
  void setFont(unsigned fontNumber, D3DCOLOR defaultColor = 0xFFFFFFFFu, uint32_t format = 5);
  // Current colours become the hidden ones (a refreshed control fades in again).
  void refresh();
};

}  // namespace vh
