// Fonts over SDL_ttf. Glyphs are rendered once (white) into small textures and drawn as quads
// modulated by the text colour, so text joins sprite batches and clips per glyph. Drawing and
// measuring share one layout routine and therefore always agree.
#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/detail/sdl_state.h"
#include "platform/graphics.h"
#include "platform/input_file.h"

namespace plat {
namespace {

std::string fontDir() {
  if (const char* d = std::getenv("VH_FONT_DIR"); d && *d) return std::string(d) + "/";
  return "/usr/share/fonts/truetype/dejavu/";
}

std::wstring lower(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  while (!out.empty() && out.back() == L' ') out.pop_back();
  while (!out.empty() && out.front() == L' ') out.erase(out.begin());
  return out;
}

bool ttfReady() {
  if (TTF_WasInit()) return true;
  return TTF_Init() == 0;
}

struct Glyph {
  SDL_Texture* tex = nullptr;  // null for blanks
  int w = 0, h = 0;
  int offsetX = 0;  // where the rendered picture starts relative to the pen
  int advance = 0;
};

struct Metrics {
  int minx = 0, maxx = 0, advance = 0;
};

struct TextLine {
  size_t start = 0, end = 0;  // code units [start, end) of the text shown on this line
  int width = 0;              // by advances: what alignment uses
  int inkLeft = 0;            // <= 0: where the pictures begin relative to the line's x
  int inkRight = 0;           // >= width: where they end
};

}  // namespace

std::string fontFileFor(std::wstring_view face, int weight) {
  const std::wstring f = lower(face);
  std::string base = "DejaVuSans";
  static const wchar_t* serif[] = {L"times new roman", L"times",        L"georgia",
                                   L"serif",           L"dejavu serif", L"book antiqua",
                                   L"garamond",        L"cambria",      L"palatino linotype"};
  static const wchar_t* mono[] = {L"courier new",      L"courier",   L"consolas", L"lucida console",
                                  L"dejavu sans mono", L"monospace", L"fixedsys"};
  static const wchar_t* condensed[] = {L"arial narrow", L"dejavu sans condensed", L"tahoma narrow"};
  for (auto* n : serif)
    if (f == n) base = "DejaVuSerif";
  for (auto* n : mono)
    if (f == n) base = "DejaVuSansMono";
  for (auto* n : condensed)
    if (f == n) base = "DejaVuSansCondensed";
  const std::string dir = fontDir();
  std::error_code ec;
  if (weight >= 600) {
    std::string bold = dir + base + "-Bold.ttf";
    if (std::filesystem::exists(bold, ec)) return bold;
  }
  std::string regular = dir + base + ".ttf";
  if (std::filesystem::exists(regular, ec)) return regular;
  return dir + (weight >= 600 ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

struct Font::Impl {
  std::wstring face;
  int height = 0, weight = 0;
  std::shared_ptr<TTF_Font> opened;  // shared with every font of the same file and height
  TTF_Font* ttf = nullptr;
  int lineHeight = 0;
  int spaceAdvance = 0;
  std::unordered_map<uint32_t, Glyph> glyphs;
  std::unordered_map<uint32_t, Metrics> metrics;
  std::unordered_map<uint64_t, int> kerns;
  bool hasKerning = true;
  uint64_t generation = 0;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { dropGlyphs(); }

  void dropGlyphs() {
    // Textures of an older renderer died with it.
    if (generation == detail::video().generation)
      for (auto& [c, g] : glyphs)
        if (g.tex) SDL_DestroyTexture(g.tex);
    glyphs.clear();
    generation = detail::video().generation;
  }

  uint32_t shown(wchar_t c) const {
    const auto u = static_cast<uint32_t>(c);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
    if (u == L'\t') return L' ';
    // A character the font has no picture for (an emoji in a name) shows as a box, not as
    // nothing, so that the player sees it is there.
    if (u >= 0x80 && ttf && !TTF_GlyphIsProvided32(ttf, u))
      return TTF_GlyphIsProvided32(ttf, 0x25A1) ? 0x25A1u : static_cast<uint32_t>(L'?');
    return u;
  }

  const Metrics& metricsOf(uint32_t c) {
    auto it = metrics.find(c);
    if (it != metrics.end()) return it->second;
    Metrics mt;
    int miny = 0, maxy = 0;
    if (TTF_GlyphMetrics32(ttf, c, &mt.minx, &mt.maxx, &miny, &maxy, &mt.advance) != 0) mt = Metrics{};
    return metrics.emplace(c, mt).first->second;
  }

  int kerning(uint32_t prev, uint32_t c) {
    if (!prev || !hasKerning) return 0;
    const uint64_t key = (static_cast<uint64_t>(prev) << 32) | c;
    if (auto it = kerns.find(key); it != kerns.end()) return it->second;
    const int k = TTF_GetFontKerningSizeGlyphs32(ttf, prev, c);
    kerns.emplace(key, k);
    return k;
  }

  const Glyph& glyph(uint32_t c) {
    if (generation != detail::video().generation) dropGlyphs();
    auto it = glyphs.find(c);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    const Metrics& mt = metricsOf(c);
    g.advance = mt.advance;
    g.offsetX = std::min(0, mt.minx);
    SDL_Renderer* r = detail::video().renderer;
    if (r && c != L' ' && TTF_GlyphIsProvided32(ttf, c)) {
      if (SDL_Surface* s = TTF_RenderGlyph32_Blended(ttf, c, SDL_Color{255, 255, 255, 255})) {
        g.tex = SDL_CreateTextureFromSurface(r, s);
        g.w = s->w;
        g.h = s->h;
        SDL_FreeSurface(s);
        if (g.tex) SDL_SetTextureBlendMode(g.tex, SDL_BLENDMODE_BLEND);
      }
    }
    return glyphs.emplace(c, g).first->second;
  }

  // Measures text[start, end) as one line.
  TextLine measureLine(std::wstring_view text, size_t start, size_t end) {
    TextLine line{start, end, 0, 0, 0};
    int pen = 0;
    uint32_t prev = 0;
    for (size_t i = start; i < end; ++i) {
      const uint32_t c = shown(text[i]);
      if (c == L'\r' || c == L'\n') continue;
      pen += kerning(prev, c);
      prev = c;
      const Metrics& mt = metricsOf(c);
      if (c != L' ') {
        line.inkLeft = std::min(line.inkLeft, pen + std::min(0, mt.minx));
        line.inkRight = std::max(line.inkRight, pen + mt.maxx);
      }
      pen += mt.advance;
    }
    line.width = pen;
    line.inkRight = std::max(line.inkRight, pen);
    return line;
  }

  // The one layout: the lines, the top of the first line and the box the text fills.
  void layout(std::wstring_view text, const Rect& rect, unsigned format, std::vector<TextLine>& lines,
              int& top, std::vector<int>& xs, Rect& box) {
    lines.clear();
    const bool single = format & DT_SINGLELINE;
    const bool wrap = (format & DT_WORDBREAK) && !single;
    const int maxWidth = rect.width();
    size_t paraStart = 0;
    while (paraStart <= text.size()) {
      size_t paraEnd = single ? text.size() : text.find(L'\n', paraStart);
      if (paraEnd == std::wstring_view::npos) paraEnd = text.size();
      size_t shownEnd = paraEnd;
      if (shownEnd > paraStart && text[shownEnd - 1] == L'\r') --shownEnd;
      if (!wrap) {
        lines.push_back(measureLine(text, paraStart, shownEnd));
      } else {
        size_t lineStart = paraStart;
        while (true) {
          // Greedy: take words while they fit; a word wider than the line stands alone.
          // The width grows word by word exactly as measureLine adds it up.
          size_t pos = lineStart, lastFit = lineStart;
          bool any = false;
          int pen = 0;
          uint32_t prev = 0;
          while (pos < shownEnd) {
            size_t wordEnd = pos;
            while (wordEnd < shownEnd && text[wordEnd] == L' ') ++wordEnd;
            while (wordEnd < shownEnd && text[wordEnd] != L' ') ++wordEnd;
            int wordPen = pen;
            uint32_t wordPrev = prev;
            for (size_t i = pos; i < wordEnd; ++i) {
              const uint32_t c = shown(text[i]);
              if (c == L'\r' || c == L'\n') continue;
              wordPen += kerning(wordPrev, c) + metricsOf(c).advance;
              wordPrev = c;
            }
            if (any && wordPen > maxWidth) break;
            pen = wordPen;
            prev = wordPrev;
            lastFit = wordEnd;
            any = true;
            pos = wordEnd;
          }
          if (!any) lastFit = shownEnd;
          lines.push_back(measureLine(text, lineStart, lastFit));
          size_t next = lastFit;
          while (next < shownEnd && text[next] == L' ') ++next;
          if (next >= shownEnd) break;
          lineStart = next;
        }
      }
      if (paraEnd >= text.size()) break;
      paraStart = paraEnd + 1;
    }
    const int total = static_cast<int>(lines.size()) * lineHeight;
    if (format & DT_BOTTOM)
      top = rect.bottom - total;
    else if (format & DT_VCENTER)
      top = rect.top + (rect.height() - total) / 2;
    else
      top = rect.top;
    xs.clear();
    int left = 0, right = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      int x = rect.left;
      if (format & DT_CENTER)
        x = rect.left + (rect.width() - lines[i].width) / 2;
      else if (format & DT_RIGHT)
        x = rect.right - lines[i].width;
      xs.push_back(x);
      if (i == 0 || x + lines[i].inkLeft < left) left = x + lines[i].inkLeft;
      if (i == 0 || x + lines[i].inkRight > right) right = x + lines[i].inkRight;
    }
    box = Rect{left, top, right, top + total};
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

namespace {

// An opened face at its size. Every dialog keeps its own fonts, mostly the same few faces and
// heights, and opening one parses the whole font file.
std::shared_ptr<TTF_Font> openFace(const std::string& file, int height) {
  // Never destroyed: made after the prefetch thread's holder, they would go before it at exit,
  // while that thread may still be opening faces.
  static std::mutex& lock = *new std::mutex;
  static auto& opened = *new std::map<std::pair<std::string, int>, std::weak_ptr<TTF_Font>>;
  std::lock_guard<std::mutex> guard(lock);
  std::weak_ptr<TTF_Font>& entry = opened[{file, height}];
  if (std::shared_ptr<TTF_Font> face = entry.lock()) return face;
  int pt = height < 0 ? -height : (height == 0 ? 16 : height);
  InputFile input = openInputFile(file, InputRules{.linksAnywhere = true});
  if (!input) return nullptr;
  // The face reads its file as it draws: the stream, and the descriptor, go with it.
  std::FILE* stream = fdopen(input.fd(), "rb");
  if (!stream) return nullptr;
  input.release();
  SDL_RWops* bytes = SDL_RWFromFP(stream, SDL_TRUE);
  if (!bytes) {
    std::fclose(stream);
    return nullptr;
  }
  TTF_Font* ttf = TTF_OpenFontRW(bytes, 1, pt);
  if (!ttf) return nullptr;
  if (height > 0) {
    // A positive height is the whole cell (ascent + descent), as the GUI's tables mean it.
    const int cell = TTF_FontHeight(ttf);
    if (cell > 0 && cell != height) {
      pt = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * height / cell)));
      TTF_SetFontSize(ttf, pt);
      for (int tries = 0; tries < 4 && TTF_FontHeight(ttf) > height && pt > 1; ++tries)
        TTF_SetFontSize(ttf, --pt);
    }
  }
  std::shared_ptr<TTF_Font> face(ttf, TTF_CloseFont);
  entry = face;
  return face;
}

// Faces opened ahead of their fonts; each is held until a font takes it.
struct sFacePrefetch {
  std::mutex joining;
  std::thread worker;
  std::mutex lock;
  std::vector<std::shared_ptr<TTF_Font>> held;
  void join() {
    std::lock_guard<std::mutex> guard(joining);
    if (worker.joinable()) worker.join();
  }
  sFacePrefetch() = default;
  ~sFacePrefetch() { join(); }
  sFacePrefetch(const sFacePrefetch&) = delete;
  sFacePrefetch& operator=(const sFacePrefetch&) = delete;
};

sFacePrefetch& facePrefetch() {
  static sFacePrefetch p;
  return p;
}

void releasePrefetchedFace(const TTF_Font* face) {
  sFacePrefetch& p = facePrefetch();
  std::lock_guard<std::mutex> guard(p.lock);
  std::erase_if(p.held, [face](const std::shared_ptr<TTF_Font>& f) { return f.get() == face; });
}

}  // namespace

void prefetchFonts(std::vector<FontRequest> fonts) {
  sFacePrefetch& p = facePrefetch();
  p.join();
  std::lock_guard<std::mutex> guard(p.joining);
  p.worker = std::thread([&p, fonts = std::move(fonts)] {
    if (!ttfReady()) return;
    for (const FontRequest& f : fonts) {
      std::shared_ptr<TTF_Font> face = openFace(fontFileFor(f.face, f.weight), f.height);
      std::lock_guard<std::mutex> held(p.lock);
      if (face) p.held.push_back(std::move(face));
    }
  });
}

std::unique_ptr<Font> createFont(std::wstring_view face, int height, int weight) {
  facePrefetch().join();
  if (!ttfReady()) return nullptr;
  std::shared_ptr<TTF_Font> opened = openFace(fontFileFor(face, weight), height);
  if (!opened) return nullptr;
  releasePrefetchedFace(opened.get());
  TTF_Font* ttf = opened.get();
  auto impl = std::make_unique<Font::Impl>();
  impl->face = std::wstring(face);
  impl->height = height;
  impl->weight = weight;
  impl->opened = std::move(opened);
  impl->ttf = ttf;
  impl->lineHeight = TTF_FontHeight(ttf);
  impl->hasKerning = TTF_GetFontKerning(ttf) != 0;
  impl->generation = detail::video().generation;
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Rect Font::measure(std::wstring_view text, const Rect& rect, unsigned format) {
  std::vector<TextLine> lines;
  std::vector<int> xs;
  int top = 0;
  Rect box;
  impl_->layout(text, rect, format, lines, top, xs, box);
  return box;
}

std::vector<int> Font::caretPositions(std::wstring_view text) {
  std::vector<int> xs;
  xs.reserve(text.size() + 1);
  int pen = 0;
  uint32_t prev = 0;
  for (wchar_t ch : text) {
    xs.push_back(pen);
    const uint32_t c = impl_->shown(ch);
    if (c == L'\r' || c == L'\n') continue;
    pen += impl_->kerning(prev, c);
    prev = c;
    pen += impl_->metricsOf(c).advance;
  }
  xs.push_back(pen);
  return xs;
}

int Font::drawText(Sprite* sprite, std::wstring_view text, Rect* rect, unsigned format, Color color) {
  if (!rect) return 0;
  std::vector<TextLine> lines;
  std::vector<int> xs;
  int top = 0;
  Rect box;
  impl_->layout(text, *rect, format, lines, top, xs, box);
  if (format & DT_CALCRECT) {
    *rect = box;
    return box.height();
  }
  if (!detail::video().renderer) return 0;
  const bool clip = !(format & DT_NOCLIP);
  const Rect c = *rect;
  const Matrix2D m = detail::spriteTransformOf(sprite);
  const int lh = impl_->lineHeight;
  for (size_t li = 0; li < lines.size(); ++li) {
    const int y = top + static_cast<int>(li) * lh;
    if (clip && (y >= c.bottom || y + lh <= c.top)) continue;
    int pen = xs[li];
    uint32_t prev = 0;
    for (size_t i = lines[li].start; i < lines[li].end; ++i) {
      const uint32_t ch = impl_->shown(text[i]);
      if (ch == L'\r' || ch == L'\n') continue;
      pen += impl_->kerning(prev, ch);
      prev = ch;
      const Glyph& g = impl_->glyph(ch);
      const int gx = pen + g.offsetX;
      pen += g.advance;
      if (!g.tex || g.w <= 0 || g.h <= 0) continue;
      // The glyph's box, cut to the clip rectangle with the texture coordinates to match.
      float x0 = static_cast<float>(gx), y0 = static_cast<float>(y);
      float x1 = x0 + g.w, y1 = y0 + g.h;
      float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
      if (clip) {
        const float cx0 = std::max(x0, static_cast<float>(c.left)),
                    cy0 = std::max(y0, static_cast<float>(c.top));
        const float cx1 = std::min(x1, static_cast<float>(c.right)),
                    cy1 = std::min(y1, static_cast<float>(c.bottom));
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        u0 = (cx0 - x0) / g.w;
        u1 = (cx1 - x0) / g.w;
        v0 = (cy0 - y0) / g.h;
        v1 = (cy1 - y0) / g.h;
        x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
      }
      detail::QuadItem q;
      q.tex = g.tex;
      q.u0 = u0, q.v0 = v0, q.u1 = u1, q.v1 = v1;
      q.corners[0] = m.apply(x0, y0);
      q.corners[1] = m.apply(x1, y0);
      q.corners[2] = m.apply(x1, y1);
      q.corners[3] = m.apply(x0, y1);
      q.color = color;
      q.depth = 0;
      detail::submitQuad(sprite, q);
    }
  }
  return box.height();
}

int Font::height() const { return impl_->height; }
int Font::lineHeight() const { return impl_->lineHeight; }
const std::wstring& Font::face() const { return impl_->face; }
int Font::weight() const { return impl_->weight; }

}  // namespace plat
