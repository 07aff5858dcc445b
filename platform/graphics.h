#pragma once
// The device's drawing: scenes, clear, scissor, textures, the sprite batch, lines, coloured
// quads, screenshots and pixel read-back. Main thread only, while a device exists.
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"  // savePng, DecodedImage and the pictures' bound
#include "platform/types.h"

namespace plat {

// Scene.
Result beginScene();  // fails without a device or while a scene is begun
void endScene();      // draws what is still batched
void clear(Color color, float depth = 1.0f);
void setScissor(const Rect* rect);  // null switches the scissor test off
bool scissorEnabled();
Rect scissorRect();  // the rectangle last set; meaningful while the scissor is enabled
int maxTextureWidth();
int maxTextureHeight();
Size backBufferSize();
// Shows the back buffer (the loop does this after the frame render).
void present();

// Textures: 32-bit ARGB. The owner holds a TextureHandle, which releases the texture when it
// goes; everyone else passes the plain pointer.
class Texture;
void releaseTexture(Texture* texture);  // null is fine
struct TextureRelease {
  void operator()(Texture* texture) const { releaseTexture(texture); }
};
using TextureHandle = std::unique_ptr<Texture, TextureRelease>;
// Loads an image file (a real filesystem path). Gives the image's stored size. Null on failure,
// with the reason in *why when the file is there but refused (see decodeImage, whose bound the
// picture's size is held to).
TextureHandle loadTexture(const std::string& path, int* imageWidth = nullptr, int* imageHeight = nullptr,
                          std::string* why = nullptr, int mostWidth = kLargestPictureSide,
                          int mostHeight = kLargestPictureSide);
// A texture of a picture decoded on the picture threads (see PictureInBackground), at the size
// its header declares: it draws nothing until its pixels are uploaded, at the first beginScene
// after they are decoded. A picture refused then leaves it empty, the file and the reason kept
// for takePictureRefusals. Null, with the reason, when the device takes no texture of its size.
TextureHandle textureOfPictureInBackground(std::unique_ptr<PictureInBackground> picture, int width,
                                           int height, std::string* why = nullptr);
// For tests: while held, the pictures decoded wait for their upload, as a slow decoder's do.
void holdPictureUploads(bool held);
enum class ePictureState { kShown, kAwaiting, kRefused };
// Of a texture made by textureOfPictureInBackground; kShown for any other.
ePictureState pictureState(const Texture* texture);
// How many textures wait for their pictures now.
int texturesAwaitingPictures();
struct PictureRefusal {
  std::string path, why;
};
// The pictures refused since the last call, after their textures were made.
std::vector<PictureRefusal> takePictureRefusals();
// A texture of a picture decoded already; null, with the reason, when the device takes no
// texture of its size.
TextureHandle textureOfPicture(const DecodedImage& image, std::string* why = nullptr);
// A blank (transparent black) texture to be written pixel by pixel.
TextureHandle createBlankTexture(int width, int height);
// A texture that sprites can be drawn into (see setRenderTarget); transparent at first.
TextureHandle createTargetTexture(int width, int height);
// Drawing goes into the target texture, or back to the back buffer with null. False for a
// texture that is no target or was lost with its device.
bool setRenderTarget(Texture* target);
// Copies the whole texture unblended (its alpha included) to (x, y) of the current target,
// clipped by the scissor rectangle. False without a device or for a lost texture.
bool copyTexture(Texture* source, int x, int y);
int textureWidth(const Texture* texture);
int textureHeight(const Texture* texture);
// Pixels of a blank texture as 0xAARRGGBB rows of pitchPixels entries; readable and writable
// until unlock, which uploads them. Null for a file texture and for one lost with its device.
uint32_t* lockTexture(Texture* texture, int* pitchPixels);
void unlockTexture(Texture* texture);
// False for a texture whose device was destroyed, or whose picture was refused: such a texture
// draws nothing until the owner releases and re-creates it. True for one awaiting its picture.
bool textureValid(const Texture* texture);

// The sprite batch. Sprites are always alpha blended (source alpha over the target); the
// flag is accepted so callers can say so. Text drawn through a begun sprite joins its batch.
// The batch is drawn at end or flush with the scissor rectangle in force at that moment.
constexpr unsigned SPRITE_ALPHABLEND = 0x10;
constexpr unsigned SPRITE_SORT_DEPTH_BACKTOFRONT = 0x40;  // higher depth is farther, drawn first; stable

class Sprite {
 public:
  Sprite();
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  Result begin(unsigned flags);
  Result end();    // draws the batch
  Result flush();  // draws the batch and stays begun
  bool isBegun() const;
  void setTransform(const Matrix2D& m);
  Matrix2D transform() const;
  // Draws source (whole texture when null) of texture with its top left at (x, y) through the
  // transform, at depth (0 near .. 1 far), modulated by color.
  Result draw(Texture* texture, const Rect* source, float x, float y, float depth, Color color);
  // Whether a texture drawn since the last begin still awaited its picture, and so drew nothing:
  // a drawing kept of this batch lacks it and is to be drawn again once it is there.
  bool drewAwaitedPicture() const;
  void onDeviceLost();  // drops the batch
  void onDeviceReset();

  struct Impl;
  Impl* impl() { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};
std::unique_ptr<Sprite> createSprite();  // null without a device

// Line strips of a given width.
class Line {
 public:
  void setWidth(float width) { width_ = width; }
  float width() const { return width_; }
  Result begin();
  // Draws a strip through count points in color (immediately; flush a sprite batch first).
  Result draw(const Vec2* points, int count, Color color);
  Result end();
  void onDeviceLost() {}
  void onDeviceReset() {}

 private:
  float width_ = 1.0f;
};
std::unique_ptr<Line> createLine();  // null without a device

// Filled shapes, drawn immediately, alpha blended.
// A quad from four corners in fan order (top left, top right, bottom right, bottom left),
// each with its own colour, blended across the quad.
Result drawColorQuad(const ColorVertex corners[4]);
Result fillRect(const Rect& rect, Color color);
// Triangles, three vertices each.
Result drawColorTriangles(const ColorVertex* vertices, int count);

// Read-back of the back buffer (before present, or at any time when headless).
bool readBackBuffer(std::vector<uint32_t>& argbPixels, int* width, int* height);
Color readPixel(int x, int y);  // 0 outside the buffer
// Writes the back buffer as a PNG file.
bool saveScreenshot(const std::string& pngPath);

}  // namespace plat
