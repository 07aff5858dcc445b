// Drawing over SDL's renderer: scenes, textures, the sprite batch, lines and quads.
#include "platform/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/detail/sdl_state.h"
#include "platform/image.h"
#include "platform/memory.h"

namespace plat {

class Texture {
 public:
  SDL_Texture* tex = nullptr;
  int width = 0, height = 0;
  bool blank = false;
  bool target = false;
  std::vector<uint32_t> pixels;                  // blank textures keep their pixels for lock and unlock
  std::unique_ptr<PictureInBackground> picture;  // while its picture is decoded
  PictureRoom room;                              // of its picture's pixels
  bool refused = false;
};

namespace {

using detail::video;

std::unordered_set<Texture*>& registry() {
  static std::unordered_set<Texture*> r;
  return r;
}

// The textures whose pictures are decoded on the picture threads, in the order asked.
std::vector<Texture*>& awaiting() {
  static std::vector<Texture*> a;
  return a;
}

bool g_uploadsHeld = false;

std::vector<PictureRefusal>& refusals() {
  static std::vector<PictureRefusal> r;
  return r;
}

// Pictures of this many bytes and more are read from their memory file straight into the
// software renderer's texture: their fresh pages cost more than the read. Smaller ones, the many
// flags and portraits, keep no descriptor open while they wait for the next frame.
constexpr uint64_t kPixelsKeptInFileFrom = uint64_t(2) << 20;

bool softwareRenderer() {
  SDL_RendererInfo info{};
  return video().renderer && SDL_GetRendererInfo(video().renderer, &info) == 0 &&
         (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// A texture whose pixels are read from a picture's memory file straight into the pixels the
// software renderer keeps for it (its lock hands out those, with no copy beside them); null,
// with the reason, when the file holds fewer bytes.
SDL_Texture* textureReadFromFile(int fd, int width, int height, std::string* why) {
  SDL_Texture* tex = SDL_CreateTexture(video().renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
  void* pixels = nullptr;
  int pitch = 0;
  if (!tex || SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
    if (tex) SDL_DestroyTexture(tex);
    return nullptr;
  }
  const size_t line = static_cast<size_t>(width) * 4;
  bool read = true;
  if (static_cast<size_t>(pitch) == line)
    read = readSharedBytes(fd, pixels, line * static_cast<size_t>(height));
  else
    for (int y = 0; read && y < height; ++y)
      read = readSharedBytes(fd,
                             static_cast<char*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                             line, static_cast<uint64_t>(y) * line);
  SDL_UnlockTexture(tex);
  if (read) return tex;
  SDL_DestroyTexture(tex);
  *why = "its pixels could not be read from its decoder's memory file";
  return nullptr;
}

// The pictures decoded since the last frame, uploaded into their textures.
void uploadDecodedPictures() {
  std::vector<Texture*>& waiting = awaiting();
  for (auto it = waiting.begin(); it != waiting.end();) {
    Texture* t = *it;
    DecodedImage image;
    std::string why;
    PictureRoom room;
    if (!t->picture->take(image, &why, &room)) {
      ++it;
      continue;
    }
    it = waiting.erase(it);
    const std::string path = t->picture->path();
    t->picture.reset();
    // The file written anew since its header was read.
    if (image.decoded() && (image.width != t->width || image.height != t->height))
      why = std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels, not the " +
            std::to_string(t->width) + " x " + std::to_string(t->height) +
            " its header gave when it was asked for";
    else if (image.pixels)
      t->tex = SDL_CreateTexture(video().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 t->width, t->height);
    else if (image.file)
      t->tex = textureReadFromFile(image.file.fd(), t->width, t->height, &why);
    if (t->tex) {
      if (image.pixels) SDL_UpdateTexture(t->tex, nullptr, image.pixels.get(), t->width * 4);
      SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
      t->room = std::move(room);
      continue;
    }
    t->refused = true;
    if (!why.empty()) refusals().push_back({path, std::move(why)});
  }
}

SDL_Renderer* renderer() { return video().renderer; }

// The software renderer names no limit; this keeps a bad size from a file within reason.
constexpr int kSoftwareMaxTexture = kLargestTextureSide;

SDL_Vertex vertex(const Vec2& p, Color c, float u, float v) {
  SDL_Vertex out;
  out.position = SDL_FPoint{p.x, p.y};
  out.color = detail::sdlColor(c);
  out.tex_coord = SDL_FPoint{u, v};
  return out;
}

}  // namespace

namespace detail {

void dropAllTextures() {
  for (Texture* t : registry()) {
    if (t->tex) SDL_DestroyTexture(t->tex);
    t->tex = nullptr;
    t->picture.reset();  // never uploaded to the next device
    t->room = PictureRoom();
  }
  awaiting().clear();
}

void snapToPixels(QuadItem& item) {
  Vec2* c = item.corners;
  // Only a rectangle on the pixel grid (any scale, mirrored or turned by quarter turns) can be
  // snapped without bending it. The renderer's rectangle path truncates such a quad's position
  // and size separately, so an edge a hair off a whole pixel opens a gap or an overlap between
  // neighbours; whole-pixel corners make neighbours that share an edge meet exactly.
  const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
  const bool turned = c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y;
  if (!upright && !turned) return;
  for (int i = 0; i < 4; ++i) {
    c[i].x = std::floor(c[i].x + 0.5f);
    c[i].y = std::floor(c[i].y + 0.5f);
  }
}

void renderQuads(const QuadItem* items, size_t count) {
  SDL_Renderer* r = renderer();
  if (!r || count == 0) return;
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  size_t i = 0;
  while (i < count) {
    SDL_Texture* tex = items[i].tex;
    verts.clear();
    idx.clear();
    for (; i < count && items[i].tex == tex; ++i) {
      const QuadItem& q = items[i];
      const int base = static_cast<int>(verts.size());
      verts.push_back(vertex(q.corners[0], q.color, q.u0, q.v0));
      verts.push_back(vertex(q.corners[1], q.color, q.u1, q.v0));
      verts.push_back(vertex(q.corners[2], q.color, q.u1, q.v1));
      verts.push_back(vertex(q.corners[3], q.color, q.u0, q.v1));
      const int tri[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
      idx.insert(idx.end(), tri, tri + 6);
    }
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
  }
}

}  // namespace detail

// Scene.

Result beginScene() {
  auto& v = video();
  if (!v.renderer || v.inScene) return kInvalidCall;
  v.inScene = true;
  if (!g_uploadsHeld) uploadDecodedPictures();
  return kOk;
}

void endScene() {
  auto& v = video();
  v.inScene = false;
  // SDL queues draws until a present, a target change or a read; the scene's end is where its
  // drawing is done, so a frame's cost is paid (and measured) by the frame.
  if (v.renderer) SDL_RenderFlush(v.renderer);
}

void clear(Color color, float) {
  SDL_Renderer* r = renderer();
  if (!r) return;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, redOf(color), greenOf(color), blueOf(color), alphaOf(color));
  // Clearing honours the scissor rectangle, so only its inside is cleared while it is on.
  if (video().scissorOn)
    SDL_RenderFillRect(r, nullptr);
  else
    SDL_RenderClear(r);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

void setScissor(const Rect* rect) {
  auto& v = video();
  if (!v.renderer) return;
  if (rect) {
    const Rect c = *rect;
    SDL_Rect sr{c.left, c.top, std::max(0, c.width()), std::max(0, c.height())};
    v.scissor = c;
    v.scissorOn = true;
    // SDL takes an empty clip rectangle as "no clipping"; a 1x1 rectangle far outside clips everything.
    if (sr.w == 0 || sr.h == 0) sr = SDL_Rect{-10, -10, 1, 1};
    SDL_RenderSetClipRect(v.renderer, &sr);
  } else {
    v.scissorOn = false;
    SDL_RenderSetClipRect(v.renderer, nullptr);
  }
}

bool scissorEnabled() { return video().scissorOn; }
Rect scissorRect() { return video().scissor; }

int maxTextureWidth() {
  SDL_RendererInfo info;
  if (!renderer() || SDL_GetRendererInfo(renderer(), &info) != 0) return 0;
  return info.max_texture_width > 0 ? info.max_texture_width : kSoftwareMaxTexture;
}

int maxTextureHeight() {
  SDL_RendererInfo info;
  if (!renderer() || SDL_GetRendererInfo(renderer(), &info) != 0) return 0;
  return info.max_texture_height > 0 ? info.max_texture_height : kSoftwareMaxTexture;
}

Size backBufferSize() {
  auto& v = video();
  if (!v.renderer) return {};
  if (v.headlessSurface) return {v.headlessSurface->w, v.headlessSurface->h};
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(v.renderer, &w, &h);
  if (w == 0 || h == 0) SDL_GetRendererOutputSize(v.renderer, &w, &h);
  return {w, h};
}

void present() {
  if (renderer()) SDL_RenderPresent(renderer());
}

// Textures.

TextureHandle loadTexture(const std::string& path, int* imageWidth, int* imageHeight, std::string* why,
                          int mostWidth, int mostHeight) {
  if (!renderer()) return nullptr;
  DecodedImage image;
  if (!decodeImage(path, image, why, mostWidth, mostHeight)) return nullptr;
  TextureHandle t = textureOfPicture(image, why);
  if (t && imageWidth) *imageWidth = t->width;
  if (t && imageHeight) *imageHeight = t->height;
  return t;
}

TextureHandle textureOfPictureInBackground(std::unique_ptr<PictureInBackground> picture, int width,
                                           int height, std::string* why) {
  if (!renderer() || !picture) return nullptr;
  if (std::string tooLarge = sizeRefusal(width, height, maxTextureWidth(), maxTextureHeight());
      !tooLarge.empty()) {
    if (why) *why = std::move(tooLarge);
    return nullptr;
  }
  auto* t = new Texture;
  t->width = width;
  t->height = height;
  if (softwareRenderer() && uint64_t(width) * uint64_t(height) * 4 >= kPixelsKeptInFileFrom)
    picture->keepInItsFile();
  t->picture = std::move(picture);
  registry().insert(t);
  awaiting().push_back(t);
  return TextureHandle(t);
}

ePictureState pictureState(const Texture* texture) {
  if (texture && texture->picture) return ePictureState::kAwaiting;
  return texture && texture->refused ? ePictureState::kRefused : ePictureState::kShown;
}

void holdPictureUploads(bool held) { g_uploadsHeld = held; }

int texturesAwaitingPictures() { return static_cast<int>(awaiting().size()); }

std::vector<PictureRefusal> takePictureRefusals() { return std::exchange(refusals(), {}); }

TextureHandle textureOfPicture(const DecodedImage& image, std::string* why) {
  if (!renderer() || !image.pixels) return nullptr;
  // This device's largest texture may be smaller than any device's.
  if (std::string tooLarge = sizeRefusal(image.width, image.height, maxTextureWidth(), maxTextureHeight());
      !tooLarge.empty()) {
    if (why) *why = std::move(tooLarge);
    return nullptr;
  }
  SDL_Texture* tex = SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, image.pixels.get(), image.width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  auto* t = new Texture;
  t->tex = tex;
  t->width = image.width;
  t->height = image.height;
  registry().insert(t);
  return TextureHandle(t);
}

TextureHandle createBlankTexture(int width, int height) {
  if (!renderer() || width <= 0 || height <= 0 || width > maxTextureWidth() || height > maxTextureHeight())
    return nullptr;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!tex) return nullptr;
  auto* t = new Texture;
  t->tex = tex;
  t->width = width;
  t->height = height;
  t->blank = true;
  t->pixels.assign(static_cast<size_t>(width) * height, 0);
  SDL_UpdateTexture(tex, nullptr, t->pixels.data(), width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  registry().insert(t);
  return TextureHandle(t);
}

TextureHandle createTargetTexture(int width, int height) {
  if (!renderer() || width <= 0 || height <= 0 || width > maxTextureWidth() || height > maxTextureHeight())
    return nullptr;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!tex) return nullptr;
  auto* t = new Texture;
  t->tex = tex;
  t->width = width;
  t->height = height;
  t->target = true;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_Texture* old = SDL_GetRenderTarget(renderer());
  SDL_SetRenderTarget(renderer(), tex);
  SDL_SetRenderDrawBlendMode(renderer(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer(), 0, 0, 0, 0);
  SDL_RenderClear(renderer());
  SDL_SetRenderTarget(renderer(), old);
  registry().insert(t);
  return TextureHandle(t);
}

bool setRenderTarget(Texture* target) {
  if (!renderer()) return false;
  if (target && (!target->target || !target->tex || registry().count(target) == 0)) return false;
  return SDL_SetRenderTarget(renderer(), target ? target->tex : nullptr) == 0;
}

bool copyTexture(Texture* source, int x, int y) {
  if (!renderer() || !source || !source->tex) return false;
  const SDL_Rect to{x, y, source->width, source->height};
  // The blend mode goes with the queued copy, so it may be put back at once.
  SDL_SetTextureBlendMode(source->tex, SDL_BLENDMODE_NONE);
  const bool ok = SDL_RenderCopy(renderer(), source->tex, nullptr, &to) == 0;
  SDL_SetTextureBlendMode(source->tex, SDL_BLENDMODE_BLEND);
  return ok;
}

void releaseTexture(Texture* texture) {
  if (!texture) return;
  if (registry().erase(texture) == 0) return;  // not ours, or already released
  std::erase(awaiting(), texture);             // its picture, if still decoding, is never uploaded
  if (texture->tex) SDL_DestroyTexture(texture->tex);
  delete texture;
}

int textureWidth(const Texture* texture) { return texture ? texture->width : 0; }
int textureHeight(const Texture* texture) { return texture ? texture->height : 0; }
bool textureValid(const Texture* texture) { return texture && (texture->tex || texture->picture); }

uint32_t* lockTexture(Texture* texture, int* pitchPixels) {
  if (!texture || !texture->tex || !texture->blank) return nullptr;
  if (pitchPixels) *pitchPixels = texture->width;
  return texture->pixels.data();
}

void unlockTexture(Texture* texture) {
  if (!texture || !texture->tex || !texture->blank) return;
  SDL_UpdateTexture(texture->tex, nullptr, texture->pixels.data(), texture->width * 4);
}

// Sprite.

struct Sprite::Impl {
  bool begun = false;
  unsigned flags = 0;
  Matrix2D transform;
  std::vector<detail::QuadItem> batch;
  uint64_t generation = 0;
  bool drewAwaited = false;

  void draw() {
    if (batch.empty()) return;
    if (generation == video().generation) {
      if (flags & SPRITE_SORT_DEPTH_BACKTOFRONT)
        std::stable_sort(
            batch.begin(), batch.end(),
            [](const detail::QuadItem& a, const detail::QuadItem& b) { return a.depth > b.depth; });
      detail::renderQuads(batch.data(), batch.size());
    }
    batch.clear();
  }
};

Sprite::Sprite() : impl_(std::make_unique<Impl>()) { impl_->generation = video().generation; }
Sprite::~Sprite() = default;

Result Sprite::begin(unsigned flags) {
  if (!renderer() || impl_->generation != video().generation) return kInvalidCall;
  if (impl_->begun) return kInvalidCall;
  impl_->begun = true;
  impl_->flags = flags;
  impl_->batch.clear();
  impl_->drewAwaited = false;
  return kOk;
}

Result Sprite::end() {
  if (!impl_->begun) return kInvalidCall;
  impl_->draw();
  impl_->begun = false;
  return kOk;
}

Result Sprite::flush() {
  if (!impl_->begun) return kInvalidCall;
  impl_->draw();
  return kOk;
}

bool Sprite::isBegun() const { return impl_->begun; }
bool Sprite::drewAwaitedPicture() const { return impl_->drewAwaited; }
void Sprite::setTransform(const Matrix2D& m) { impl_->transform = m; }
Matrix2D Sprite::transform() const { return impl_->transform; }

Result Sprite::draw(Texture* texture, const Rect* source, float x, float y, float depth, Color color) {
  if (!impl_->begun) return kInvalidCall;
  if (!texture) return kFail;
  if (!texture->tex) {  // awaiting its picture, refused, or lost with its device: draws nothing
    impl_->drewAwaited = impl_->drewAwaited || texture->picture != nullptr;
    return kOk;
  }
  const Rect src = source ? *source : Rect{0, 0, texture->width, texture->height};
  detail::QuadItem q;
  q.tex = texture->tex;
  q.u0 = static_cast<float>(src.left) / texture->width;
  q.v0 = static_cast<float>(src.top) / texture->height;
  q.u1 = static_cast<float>(src.right) / texture->width;
  q.v1 = static_cast<float>(src.bottom) / texture->height;
  const float w = static_cast<float>(src.width()), h = static_cast<float>(src.height());
  const Matrix2D& m = impl_->transform;
  q.corners[0] = m.apply(x, y);
  q.corners[1] = m.apply(x + w, y);
  q.corners[2] = m.apply(x + w, y + h);
  q.corners[3] = m.apply(x, y + h);
  detail::snapToPixels(q);
  q.color = color;
  q.depth = depth;
  impl_->batch.push_back(q);
  return kOk;
}

void Sprite::onDeviceLost() {
  impl_->batch.clear();
  impl_->begun = false;
}
void Sprite::onDeviceReset() { impl_->generation = video().generation; }

std::unique_ptr<Sprite> createSprite() {
  if (!renderer()) return nullptr;
  return std::make_unique<Sprite>();
}

namespace detail {

void submitQuad(Sprite* sprite, const QuadItem& item) {
  QuadItem q = item;
  snapToPixels(q);  // glyphs under a scaled transform, like sprites
  if (sprite && sprite->isBegun())
    sprite->impl()->batch.push_back(q);
  else
    renderQuads(&q, 1);
}

Matrix2D spriteTransformOf(const Sprite* sprite) {
  return sprite && sprite->isBegun() ? sprite->transform() : Matrix2D::identity();
}

}  // namespace detail

// Lines and filled shapes.

Result Line::begin() { return renderer() ? kOk : kInvalidCall; }
Result Line::end() { return renderer() ? kOk : kInvalidCall; }

Result Line::draw(const Vec2* points, int count, Color color) {
  SDL_Renderer* r = renderer();
  if (!r) return kInvalidCall;
  if (!points || count < 2) return kOk;
  if (width_ <= 1.0f) {
    std::vector<SDL_FPoint> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts[i] = SDL_FPoint{points[i].x, points[i].y};
    SDL_SetRenderDrawColor(r, redOf(color), greenOf(color), blueOf(color), alphaOf(color));
    SDL_RenderDrawLinesF(r, pts.data(), count);
    return kOk;
  }
  // Thick strips: one quad per segment, square joints filled by a quad at each inner point.
  const float half = width_ / 2;
  std::vector<detail::QuadItem> quads;
  for (int i = 0; i + 1 < count; ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) continue;
    const float nx = -dy / len * half, ny = dx / len * half;
    detail::QuadItem q;
    q.color = color;
    q.corners[0] = {a.x + nx, a.y + ny};
    q.corners[1] = {b.x + nx, b.y + ny};
    q.corners[2] = {b.x - nx, b.y - ny};
    q.corners[3] = {a.x - nx, a.y - ny};
    quads.push_back(q);
    if (i > 0) {
      detail::QuadItem j;
      j.color = color;
      j.corners[0] = {a.x - half, a.y - half};
      j.corners[1] = {a.x + half, a.y - half};
      j.corners[2] = {a.x + half, a.y + half};
      j.corners[3] = {a.x - half, a.y + half};
      quads.push_back(j);
    }
  }
  detail::renderQuads(quads.data(), quads.size());
  return kOk;
}

std::unique_ptr<Line> createLine() {
  if (!renderer()) return nullptr;
  return std::make_unique<Line>();
}

Result drawColorQuad(const ColorVertex corners[4]) {
  SDL_Renderer* r = renderer();
  if (!r) return kInvalidCall;
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = vertex({corners[i].x, corners[i].y}, corners[i].color, 0, 0);
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  return SDL_RenderGeometry(r, nullptr, v, 4, idx, 6) == 0 ? kOk : kFail;
}

Result fillRect(const Rect& rect, Color color) {
  const ColorVertex c[4] = {{float(rect.left), float(rect.top), color},
                            {float(rect.right), float(rect.top), color},
                            {float(rect.right), float(rect.bottom), color},
                            {float(rect.left), float(rect.bottom), color}};
  return drawColorQuad(c);
}

Result drawColorTriangles(const ColorVertex* vertices, int count) {
  SDL_Renderer* r = renderer();
  if (!r) return kInvalidCall;
  if (!vertices || count < 3) return kOk;
  count -= count % 3;
  std::vector<SDL_Vertex> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[i] = vertex({vertices[i].x, vertices[i].y}, vertices[i].color, 0, 0);
  return SDL_RenderGeometry(r, nullptr, v.data(), count, nullptr, 0) == 0 ? kOk : kFail;
}

// Read-back.

bool readBackBuffer(std::vector<uint32_t>& argbPixels, int* width, int* height) {
  SDL_Renderer* r = renderer();
  if (!r) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  if (w <= 0 || h <= 0) return false;
  // Read the whole output regardless of the scissor rectangle. The buffer has the output's
  // size, which holds the viewport in every case.
  SDL_Rect clip;
  const bool clipped = SDL_RenderIsClipEnabled(r);
  SDL_RenderGetClipRect(r, &clip);
  SDL_RenderSetClipRect(r, nullptr);
  argbPixels.assign(static_cast<size_t>(w) * h, 0);
  const int rc = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, argbPixels.data(), w * 4);
  if (clipped) SDL_RenderSetClipRect(r, &clip);
  if (rc != 0) return false;
  // The back buffer has no alpha channel of its own.
  for (auto& p : argbPixels) p |= 0xFF000000u;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

Color readPixel(int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!readBackBuffer(px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return 0;
  return px[static_cast<size_t>(y) * w + x];
}

bool saveScreenshot(const std::string& pngPath) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!readBackBuffer(px, &w, &h)) return false;
  return savePng(pngPath, px.data(), w, h);
}

}  // namespace plat
