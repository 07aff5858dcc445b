#pragma once
// Plain value types shared by the platform layer's headers.
#include <cstdint>

namespace plat {

// Result codes in the style the game's callers test: 0 is success, negative is failure.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kInvalidCall = static_cast<Result>(0x8876086Cu);  // wrong state (no device, not begun)
constexpr Result kNotFound = static_cast<Result>(0x80070002u);     // file missing or unreadable
inline bool failed(Result r) { return r < 0; }

// 32-bit colour, 0xAARRGGBB.
using Color = uint32_t;
constexpr Color argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
constexpr unsigned alphaOf(Color c) { return c >> 24; }
constexpr unsigned redOf(Color c) { return (c >> 16) & 0xFFu; }
constexpr unsigned greenOf(Color c) { return (c >> 8) & 0xFFu; }
constexpr unsigned blueOf(Color c) { return c & 0xFFu; }

// Rectangle in pixels; right and bottom are exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool empty() const { return right <= left || bottom <= top; }
  constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0, height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Vec2 {
  float x = 0, y = 0;
};

// A point with its own colour, for gradient quads.
struct ColorVertex {
  float x = 0, y = 0;
  Color color = 0;
};

// 2D affine transform applied as x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy
// (row vectors, the layout of the upper 3x2 of a 4x4 transform).
struct Matrix2D {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  static constexpr Matrix2D identity() { return {}; }
  static constexpr Matrix2D scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static constexpr Matrix2D translation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
  constexpr Vec2 apply(float x, float y) const { return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy}; }
  // this first, then other.
  constexpr Matrix2D then(const Matrix2D& o) const {
    return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22,      m21 * o.m11 + m22 * o.m21,
            m21 * o.m12 + m22 * o.m22, dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
  }
};

}  // namespace plat
