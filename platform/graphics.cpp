// Interface stubs; the SDL implementation follows.
#include "platform/graphics.h"

namespace plat {
Result beginScene() { return kInvalidCall; }
void endScene() {}
void clear(Color, float) {}
void setScissor(const Rect*) {}
bool scissorEnabled() { return false; }
int maxTextureWidth() { return 0; }
int maxTextureHeight() { return 0; }
Size backBufferSize() { return {}; }
void present() {}
Texture* loadTexture(const std::string&, int*, int*) { return nullptr; }
Texture* createBlankTexture(int, int) { return nullptr; }
void releaseTexture(Texture*) {}
int textureWidth(const Texture*) { return 0; }
int textureHeight(const Texture*) { return 0; }
uint32_t* lockTexture(Texture*, int*) { return nullptr; }
void unlockTexture(Texture*) {}
bool textureValid(const Texture*) { return false; }
struct Sprite::Impl {};
Sprite::Sprite() = default;
Sprite::~Sprite() = default;
Result Sprite::begin(unsigned) { return kInvalidCall; }
Result Sprite::end() { return kInvalidCall; }
Result Sprite::flush() { return kInvalidCall; }
bool Sprite::isBegun() const { return false; }
void Sprite::setTransform(const Matrix2D&) {}
Matrix2D Sprite::transform() const { return {}; }
Result Sprite::draw(Texture*, const Rect*, float, float, float, Color) { return kInvalidCall; }
void Sprite::onDeviceLost() {}
void Sprite::onDeviceReset() {}
std::unique_ptr<Sprite> createSprite() { return nullptr; }
Result Line::begin() { return kInvalidCall; }
Result Line::draw(const Vec2*, int, Color) { return kInvalidCall; }
Result Line::end() { return kInvalidCall; }
std::unique_ptr<Line> createLine() { return nullptr; }
Result drawColorQuad(const ColorVertex*) { return kInvalidCall; }
Result fillRect(const Rect&, Color) { return kInvalidCall; }
Result drawColorTriangles(const ColorVertex*, int) { return kInvalidCall; }
bool readBackBuffer(std::vector<uint32_t>&, int*, int*) { return false; }
Color readPixel(int, int) { return 0; }
bool saveScreenshot(const std::string&) { return false; }
bool savePng(const std::string&, const uint32_t*, int, int) { return false; }
}  // namespace plat
