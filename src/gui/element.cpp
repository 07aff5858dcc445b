/*
 * Turns packed colours into float channels and back, so that an element's texture and font colours
 * can fade in steps finer than a byte. A blend colour keeps one target for each control state and
 * one running colour. Initialising sets both, each blend call moves the running colour part of the
 * way to a target, and reading it packs it again for drawing.
 */
#include "gui/element.h"

#include <cmath>

namespace vh {

namespace {
void toFloats(D3DCOLOR c, float out[4]) {
  out[0] = plat::redOf(c) * (1.0f / 255.0f);
  out[1] = plat::greenOf(c) * (1.0f / 255.0f);
  out[2] = plat::blueOf(c) * (1.0f / 255.0f);
  out[3] = plat::alphaOf(c) * (1.0f / 255.0f);
}
}  // namespace

uint8_t blendChannelToByte(float channel) {
  if (channel >= 1.0f) return 255;
  if (channel <= 0.0f) return 0;
  // Rounding to nearest lets a byte survive the trip through toFloats, where truncation could drop
  // it by one.
  return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

D3DCOLOR colorFromFloats(const float c[4]) {
  return plat::argb(blendChannelToByte(c[3]), blendChannelToByte(c[0]), blendChannelToByte(c[1]),
                    blendChannelToByte(c[2]));
}

void sBlendColor::init(D3DCOLOR defaultColor, D3DCOLOR disabledColor, D3DCOLOR hiddenColor) {
  for (D3DCOLOR& s : states) s = defaultColor;
  states[STATE_DISABLED] = disabledColor;
  states[STATE_HIDDEN] = hiddenColor;
  toFloats(hiddenColor, current);
}

void sBlendColor::blend(unsigned state, float elapsedSeconds, float rate) {
  // A state past the table leaves the running colour untouched.
  if (state >= kControlStates) return;
  float target[4];
  toFloats(states[state], target);
  // The exponent makes the fade independent of frame rate. With rate 0.7, one step of 1/30 s gives
  // exponent 1 and covers 0.3 of the distance. Two steps of 1/60 s each leave the square root of
  // 0.7, so together they cover the same 0.3.
  const float exponent = 30.0f * elapsedSeconds;
  const float t = 1.0f - static_cast<float>(std::pow(rate, exponent));
  for (int i = 0; i < 4; ++i) current[i] = current[i] + (target[i] - current[i]) * t;
}

void sBlendColor::setCurrent(D3DCOLOR color) { toFloats(color, current); }

D3DCOLOR sBlendColor::currentColor() const { return colorFromFloats(current); }

void sElement::setTexture(unsigned textureNumber, const RECT& rc, D3DCOLOR defaultColor) {
  texture = textureNumber;
  rcTexture = rc;
  textureColor.init(defaultColor);
}

void sElement::setFont(unsigned fontNumber, D3DCOLOR defaultColor, uint32_t format) {
  font = fontNumber;
  textFormat = format;
  fontColor.init(defaultColor);
}

void sElement::refresh() {
  textureColor.setCurrent(textureColor.states[STATE_HIDDEN]);
  fontColor.setCurrent(fontColor.states[STATE_HIDDEN]);
}

}  // namespace vh
