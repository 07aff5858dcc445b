/*
 * Collects independent helpers for the toolkit: a replaceable clock, separator clean-up in text,
 * frame geometry, event sounds, stretched sprites and fitting of squares and text. The clock
 * function is the only state kept here. Most of the rest works purely on its arguments, while the
 * sound and sprite helpers act through the sound bank and the sprite passed in.
 */
#include "gui/helpers.h"

#include <algorithm>
#include <vector>

#include "base/sound_bank.h"
#include "gui/control.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"

namespace vh {

namespace {
GuiClockFn g_guiClock = nullptr;
}

void setGuiClock(GuiClockFn fn) { g_guiClock = fn; }
double guiClock() { return g_guiClock ? g_guiClock() : plat::frameTime(); }

std::wstring cellText(std::wstring_view name) {
  std::wstring s(name);
  // Characters are replaced one for one, so the length and all positions stay the same.
  for (wchar_t& c : s) {
    if (c == L';') c = L',';
    if (c == L'|') c = L'/';
  }
  return s;
}

// The pieces share edges, and since right and bottom are exclusive they meet without overlap or
// gap. For an outer box 0 to 100 and an inner one 10 to 90 on both axes, the top piece spans x 10
// to 90 and y 0 to 10.
void ninePieceRects(const RECT& o, const RECT& i, RECT out[9]) {
  out[0] = i;
  out[1] = RECT{o.left, o.top, i.left, i.top};
  out[2] = RECT{i.left, o.top, i.right, i.top};
  out[3] = RECT{i.right, o.top, o.right, i.top};
  out[4] = RECT{o.left, i.top, i.left, i.bottom};
  out[5] = RECT{i.right, i.top, o.right, i.bottom};
  out[6] = RECT{o.left, i.bottom, i.left, o.bottom};
  out[7] = RECT{i.left, i.bottom, i.right, o.bottom};
  out[8] = RECT{i.right, i.bottom, o.right, o.bottom};
}

int guiEventSoundSlot(unsigned event) {
  switch (event) {
    case EVENT_BUTTON_CLICKED:
      return kSoundButtonClick;
    case EVENT_COMBOBOX_SELECTION_CHANGED:
      return kSoundComboboxChanged;
    case EVENT_RADIOBUTTON_CHANGED:
      return kSoundRadiobuttonChanged;
    case EVENT_CHECKBOX_CHANGED:
      return kSoundCheckboxChanged;
    case EVENT_SLIDER_VALUE_CHANGED:
      return kSoundSliderChanged;
    case EVENT_EDITBOX_STRING:
      return kSoundEditboxString;
    case EVENT_EDITBOX_CHANGE:
      return kSoundEditboxChanged;
    case EVENT_LISTBOX_ITEM_DBLCLK:
      return kSoundListboxDoubleClick;
    case EVENT_LISTBOX_SELECTION:
      return kSoundListboxSelection;
    default:
      return -1;
  }
}

void playGuiEventSound(unsigned event, int, CDXUTControl* control) {
  if (!control) return;
  const int slot = guiEventSoundSlot(event);
  // Events without a slot give -1 and stay silent.
  if (slot >= 0) playSoundEffect(slot);
}

void drawSpriteRect(plat::Sprite* sprite, plat::Texture* texture, const RECT* source, const int dest[4],
                    D3DCOLOR colour, float depth, bool combineWithCurrentTransform) {
  if (!sprite || !texture || !source || !dest) return;
  // Empty sources and zero scales are turned away because both are divided by below.
  if (source->width() == 0 || source->height() == 0) return;
  const float sx = static_cast<float>(dest[2]) / static_cast<float>(source->width());
  const float sy = static_cast<float>(dest[3]) / static_cast<float>(source->height());
  if (sx == 0.0f || sy == 0.0f) return;
  const plat::Matrix2D saved = sprite->transform();
  plat::Matrix2D m = plat::Matrix2D::scaling(sx, sy);
  if (combineWithCurrentTransform) m = m.then(saved);
  sprite->setTransform(m);
  // The transform scales the position as well as the size, so the position is divided by the scale
  // beforehand. A source 10 wide drawn 40 wide at x = 100 has scale 4 and is placed at 25, which
  // lands on 100 again.
  sprite->draw(texture, source, static_cast<float>(dest[0]) / sx, static_cast<float>(dest[1]) / sy, depth,
               colour);
  sprite->setTransform(saved);
}

// The spare length on each axis goes before the square, after it, or half to each side. A 100 x 40
// rectangle becomes 40 x 40, moved right by 0, 30 or 60 for start, centre or end, and the result
// is 0.4.
float fitRectToSquare(int rect[4], int hAlign, int vAlign) {
  const int w = rect[2], h = rect[3];
  const int side = std::min(w, h);
  auto shift = [side](int align, int extent) {
    if (align == 0) return 0;
    if (align == 2) return extent - side;
    return (extent - side) / 2;
  };
  rect[0] += shift(hAlign, w);
  rect[1] += shift(vAlign, h);
  rect[2] = side;
  rect[3] = side;
  return static_cast<float>(side) / static_cast<float>(w);
}

std::wstring fitTextToWidth(plat::Font& font, const std::wstring& text, int width) {
  auto widthOf = [&](std::wstring_view t) {
    // The huge rectangle keeps the measurement from being limited by the available width.
    return font.measure(t, plat::Rect{0, 0, 100000, 100000}, plat::DT_LEFT).width();
  };
  if (text.empty() || widthOf(text) <= width) return text;
  const std::wstring ellipsis = L"\u2026";
  // The ellipsis takes its share of the width first. If nothing fits beside it, keep stays 0 and
  // the ellipsis alone is returned, even where it is wider than width.
  const int room = width - widthOf(ellipsis);
  const std::vector<int> pen = font.caretPositions(text);
  size_t keep = 0;
  while (keep < text.size() && keep + 1 < pen.size() && pen[keep + 1] <= room) ++keep;
  while (keep > 0 && text[keep - 1] == L' ') --keep;
  return text.substr(0, keep) + ellipsis;
}

}  // namespace vh
