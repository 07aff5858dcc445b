#pragma once
// Internal to the platform layer: the SDL objects shared by its source files.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/detail/sdl_setup.h"
#include "platform/types.h"

namespace plat {
class Sprite;
}

namespace plat::detail {

struct VideoState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* headlessSurface = nullptr;  // the back buffer of headless runs
  bool headless = false;
  uint64_t generation = 0;  // bumped whenever a renderer is created; cached device objects compare it
  bool inScene = false;
  bool scissorOn = false;
  Rect scissor;
};
VideoState& video();

bool ensureVideoInit();
// Before the renderer goes: textures made on it lose their SDL objects.
void dropAllTextures();

// One textured (or untextured, tex null) quad ready for SDL_RenderGeometry.
struct QuadItem {
  SDL_Texture* tex = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Vec2 corners[4];  // top left, top right, bottom right, bottom left
  Color color = 0xFFFFFFFF;
  float depth = 0;
};
// Draws quads in order, grouping neighbours that share a texture into one call.
void renderQuads(const QuadItem* items, size_t count);
// Moves the corners of an axis-aligned quad to the nearest whole pixels, so that scaled pieces
// whose shared edges fall between pixels tile exactly; other quads are left as they are.
void snapToPixels(QuadItem& item);
// Queues a quad into a begun sprite batch (or draws it at once when sprite is null or not begun).
void submitQuad(Sprite* sprite, const QuadItem& item);
Matrix2D spriteTransformOf(const Sprite* sprite);

inline SDL_Color sdlColor(Color c) {
  return SDL_Color{static_cast<Uint8>(redOf(c)), static_cast<Uint8>(greenOf(c)),
                   static_cast<Uint8>(blueOf(c)), static_cast<Uint8>(alphaOf(c))};
}

// Key state as the messages last told it; updated by the message dispatch.
void noteKeyState(unsigned vkey, bool down);
void noteCursorPos(int x, int y);
// Hands a capture change made on another thread to SDL; the message pump calls it.
void applyMouseCapture();

}  // namespace plat::detail
