// Interface stubs; the SDL implementation follows.
#include "platform/font.h"

namespace plat {
struct Font::Impl {
  std::wstring face;
  int height = 0, weight = 0;
};
std::string fontFileFor(std::wstring_view, int) { return {}; }
Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;
int Font::drawText(Sprite*, std::wstring_view, Rect*, unsigned, Color) { return 0; }
Rect Font::measure(std::wstring_view, const Rect& r, unsigned) { return r; }
int Font::height() const { return impl_->height; }
int Font::lineHeight() const { return impl_->height; }
const std::wstring& Font::face() const { return impl_->face; }
int Font::weight() const { return impl_->weight; }
std::unique_ptr<Font> createFont(std::wstring_view, int, int) { return nullptr; }
}  // namespace plat
