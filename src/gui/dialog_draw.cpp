// The dialog's drawing: the five primitives every control draws through, and the frame.
#include <cmath>

#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/resource_manager.h"
#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"

namespace vh {

namespace {

// The element stores a font index of its own dialog, which fontNode translates into the resource
// manager's index. Returns null when the manager has no such node. The element itself must not be
// null, so callers check it first.
plat::Font* fontOf(const CDXUTDialog& d, const sElement* e) {
  sFontNode* n = getDialogResourceManager()->getFontNode(d.fontNode(e->font));
  return n ? n->font.get() : nullptr;
}

// A negative count means the whole string, and a count past the end is cut to the length. The text
// is measured up to its terminator before the cut, so it must be null-terminated even when a count
// is given.
std::wstring_view textOf(const wchar_t* text, int count) {
  std::wstring_view t(text ? text : L"");
  if (count >= 0 && static_cast<size_t>(count) < t.size()) t = t.substr(0, static_cast<size_t>(count));
  return t;
}

constexpr unsigned kSpriteFlags = plat::SPRITE_ALPHABLEND;

}  // namespace

plat::Font* CDXUTDialog::elementFont(const sElement* element) const {
  return element ? fontOf(*this, element) : nullptr;
}

// A node may hold its height as a negative number, so the sign is dropped: -16 comes back as 16.
// The result 0 means there is no element or no font node, so test for it before dividing.
int CDXUTDialog::elementFontHeight(const sElement* element) const {
  if (!element) return 0;
  sFontNode* n = getDialogResourceManager()->getFontNode(fontNode(element->font));
  if (!n) return 0;
  return n->height < 0 ? -n->height : n->height;
}

// Dialog coordinates start below the caption. With y 100 and a caption of 20, a control at top 10
// lands at 130, while the caption bar, at top -20, lands at 100.
void CDXUTDialog::toScreen(RECT* r) const {
  const int dy = y + (hasCaption ? captionHeight : 0);
  r->left += x;
  r->right += x;
  r->top += dy;
  r->bottom += dy;
}

HRESULT CDXUTDialog::drawSprite(sElement* element, const RECT* dest, float depth) {
  if (!element || !dest) return E_INVALIDARG;
  // An invisible element counts as drawn, before the sprite or the texture is even looked up.
  if (element->textureColor.currentAlpha() == 0.0f) return S_OK;
  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  plat::Texture* texture = getTexture(element->texture);
  if (!sprite || !texture) return E_FAIL;
  RECT r = *dest;
  toScreen(&r);
  const RECT& src = element->rcTexture;
  if (src.width() == 0 || src.height() == 0) return E_INVALIDARG;  // the scale would be infinite
  const float sx = static_cast<float>(r.width()) / static_cast<float>(src.width());
  const float sy = static_cast<float>(r.height()) / static_cast<float>(src.height());
  // An empty destination has to leave here, because the position is divided by the scale below.
  if (sx == 0.0f || sy == 0.0f) return S_OK;  // nothing to cover
  sprite->setTransform(plat::Matrix2D::scaling(sx, sy));
  // The transform scales the position as well as the size, so the position is divided by the scale
  // beforehand. A source 32 wide drawn 64 wide at left 100 has sx 2 and passes 50, which the
  // transform brings back to 100.
  return sprite->draw(texture, &src, static_cast<float>(r.left) / sx, static_cast<float>(r.top) / sy, depth,
                      element->textureColor.currentColor());
}

// Works as drawSprite does, but takes the texture, source and colour from the caller, so there is
// no element whose alpha could end the call early.
HRESULT CDXUTDialog::drawTexture(plat::Texture* texture, const RECT* source, const RECT* dest, float depth,
                                 D3DCOLOR colour) {
  if (!texture || !source || !dest) return E_INVALIDARG;
  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  if (!sprite) return E_FAIL;
  RECT r = *dest;
  toScreen(&r);
  if (source->width() == 0 || source->height() == 0) return E_INVALIDARG;
  const float sx = static_cast<float>(r.width()) / static_cast<float>(source->width());
  const float sy = static_cast<float>(r.height()) / static_cast<float>(source->height());
  if (sx == 0.0f || sy == 0.0f) return S_OK;
  sprite->setTransform(plat::Matrix2D::scaling(sx, sy));
  return sprite->draw(texture, source, static_cast<float>(r.left) / sx, static_cast<float>(r.top) / sy, depth,
                      colour);
}

HRESULT CDXUTDialog::drawText(const wchar_t* text, sElement* element, const RECT* dest, bool shadow,
                              int count, const RECT* clip) {
  if (!element || !dest) return E_INVALIDARG;
  if (element->fontColor.currentAlpha() == 0.0f) return S_OK;
  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  plat::Font* font = fontOf(*this, element);
  if (!font) return E_FAIL;
  // Clipping needs the sprite, since the batch has to be split around the change of scissor.
  // Sprites queued earlier are drawn by end() without the clip, and the text is drawn by the
  // second end() before the scissor is lifted.
  const bool clipping = clip && sprite;
  if (clipping) {
    sprite->end();
    plat::setScissor(clip);  // in window pixels, unlike the other rectangles
    sprite->begin(kSpriteFlags);
  }
  RECT r = *dest;
  toScreen(&r);
  // Clears the scale that the last drawSprite or drawTexture left in the sprite, which would
  // otherwise stretch the text.
  if (sprite) sprite->setTransform(plat::Matrix2D::identity());
  const std::wstring_view t = textOf(text, count);
  if (shadow) {
    RECT s{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    // The shadow is black and fades with the text: an alpha of 0.5 becomes 127. It is drawn first,
    // so that the text covers it.
    const unsigned alpha = static_cast<unsigned>(element->fontColor.currentAlpha() * 255.0f);
    font->drawText(sprite, t, &s, element->textFormat, plat::argb(alpha, 0, 0, 0));
  }
  font->drawText(sprite, t, &r, element->textFormat, element->fontColor.currentColor());
  if (clipping) {
    sprite->end();
    plat::setScissor(nullptr);
    sprite->begin(kSpriteFlags);
  }
  return S_OK;
}

HRESULT CDXUTDialog::calcTextRect(const wchar_t* text, sElement* element, RECT* rect, int count) {
  if (!element || !rect) return E_INVALIDARG;
  plat::Font* font = fontOf(*this, element);
  if (!font) return E_FAIL;
  // DT_CALCRECT measures without drawing and writes the extent back into rect. The rectangle stays
  // in the caller's coordinates, and its width on entry limits the lines when the format breaks
  // words.
  font->drawText(nullptr, textOf(text, count), rect, element->textFormat | plat::DT_CALCRECT,
                 element->fontColor.currentColor());
  return S_OK;
}

HRESULT CDXUTDialog::drawRect(const RECT* rect, D3DCOLOR colour) {
  if (!rect) return E_INVALIDARG;
  RECT r = *rect;
  toScreen(&r);
  // The fill bypasses the sprite, so whatever is queued there must go out first, or it would
  // appear on top of the rectangle instead of beneath it.
  if (plat::Sprite* sprite = getDialogResourceManager()->sprite(); sprite && sprite->isBegun())
    sprite->flush();
  return plat::fillRect(r, colour);
}

void CDXUTDialog::drawBackground() {
  const float l = static_cast<float>(x), t = static_cast<float>(y);
  const float r = static_cast<float>(x + width), b = static_cast<float>(y + height);
  const plat::ColorVertex quad[4] = {
      {l, t, colorTopLeft}, {r, t, colorTopRight}, {r, b, colorBottomRight}, {l, b, colorBottomLeft}};
  // Combining the four colours and keeping the top byte gives zero only if every corner is fully
  // transparent, and then nothing needs drawing.
  if ((colorTopLeft | colorTopRight | colorBottomLeft | colorBottomRight) >> 24) plat::drawColorQuad(quad);
}

HRESULT CDXUTDialog::onRender(float elapsedSeconds) {
  sGuiState& g = guiState();
  // Comes before the visibility test, so a hidden dialog also catches up with a refresh request.
  if (g.refreshStamp > lastRefresh) {
    lastRefresh = plat::frameTime();
    refresh();
  }
  if (!visible) return S_OK;
  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  if (!sprite) return S_OK;  // no device
  const bool scissorWas = plat::scissorEnabled();
  if (!minimized) drawBackground();
  sprite->begin(kSpriteFlags);
  if (hasCaption) {
    RECT bar{0, -captionHeight, width, 0};
    drawSprite(&captionElement, &bar, 0.2f);
    RECT textRect{5, -captionHeight, width, 0};
    std::wstring title = caption;
    if (minimized) title += L" (Minimized)";
    drawText(title.c_str(), &captionElement, &textRect, true);
  }
  if (!minimized) {
    CDXUTControl* focused = g.focusedControl;
    // The focused control is drawn last so that it lies over its neighbours. The focus is shared
    // GUI state and may belong to another dialog, hence the owner check.
    for (CDXUTControl* c : controls)
      if (c != focused) c->render(elapsedSeconds);
    if (focused && focused->dialog == this) focused->render(elapsedSeconds);
  }
  sprite->end();
  if (!scissorWas) plat::setScissor(nullptr);
  return S_OK;
}

}  // namespace vh
