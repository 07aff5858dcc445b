/*
 * Moves the map's view and converts between screen points and hexes. Scrolling, centring and wheel
 * zoom set targets, and updateCamera then carries the position and scale towards them according to
 * the elapsed time. refreshView derives the camera limits from the current scale, and the clamping
 * elsewhere relies on them, so it must run after a change of scale. The scales, the zoom level and
 * the viewed map are atomics shared by free functions, while the camera's position and target are
 * changed under camera.lock.
 */
#include "world/camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "base/log.h"
#include "base/string_base.h"
#include "gui/hint_box.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "world/map.h"
#include "world/model.h"
#include "world/skin.h"

namespace vh {

namespace {
// The scale in use now; it differs from the target scale while updateCamera is still carrying out
// a zoom.
std::atomic<float> g_currentScale{1.0f};
std::atomic<float> g_targetScale{1.0f};
// Kept within 0 to 1 by setZoomLevel; wheelScale turns it into a scale, with 0 giving scale 1.
std::atomic<float> g_zoomLevel{0.0f};
std::atomic<cMap*> g_viewMap{nullptr};
// Column and row in one word, so that a reader never sees half a request.
std::atomic<uint64_t> g_lastCentre{0xFFFFFFFFFFFFFFFFull};

int gameState() {
  const cModel* model = gModel();
  return model ? model->gameState() : 0;
}

// Callers hold camera.lock. The lower bound is the smaller of the two limits because std::clamp
// requires its low bound not to exceed the high one.
void clampPoint(const cMap& m, float& x, float& y) {
  x = std::clamp(x, static_cast<float>(std::min(m.minCameraX, m.maxCameraX)),
                 static_cast<float>(m.maxCameraX));
  y = std::clamp(y, static_cast<float>(std::min(m.minCameraY, m.maxCameraY)),
                 static_cast<float>(m.maxCameraY));
}
}  // namespace

float currentViewScale() { return g_currentScale.load(); }
void setCurrentViewScale(float scale) { g_currentScale.store(scale); }
float targetViewScale() { return g_targetScale.load(); }
void setTargetViewScale(float scale) { g_targetScale.store(scale); }
float zoomLevel() { return g_zoomLevel.load(); }
void setZoomLevel(float level) { g_zoomLevel.store(std::clamp(level, 0.0f, 1.0f)); }

namespace {
// Does nothing, so updateCamera can call the service without testing whether there is a dialog to
// resume.
class cNoHiddenDialogs final : public iHiddenDialogs {
 public:
  void resumeHiddenDialog() override {}
};
}  // namespace

VH_DEFINE_SERVICE(iHiddenDialogs, hiddenDialogs, cNoHiddenDialogs)

void setViewMap(cMap* map) { g_viewMap.store(map); }
cMap* viewMap() { return g_viewMap.load(); }

void CenterAtHex(int column, int row, bool animate) {
  // The request is recorded even when no map is set or the hex is out of range. The cast through
  // uint32_t keeps a negative row from spreading its sign bits into the column's half.
  g_lastCentre.store((static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) |
                     static_cast<uint32_t>(row));
  if (cMap* map = viewMap()) map->centerAtHex(column, row, animate);
}

sCameraTarget cameraTarget() {
  // Before the first request both halves are all ones, which reads as (-1, -1).
  uint64_t v = g_lastCentre.load();
  return {static_cast<int>(static_cast<uint32_t>(v >> 32)), static_cast<int>(static_cast<uint32_t>(v))};
}

// These values derive from the camera position, so code that moves the camera must call this
// afterwards. The remainder keeps the sign of its dividend, so a camera left of 0 gives a column
// offset of 0 or less.
void cMap::recomputeFirstHex() {
  firstColumn = (static_cast<int>(camera.x) - 166) / kColumnPixels;
  columnPixelOffset = static_cast<int>(camera.x) % kColumnPixels;
  firstRow = static_cast<int>((camera.y - 166) / kRowPixels);
  rowPixelOffset = static_cast<int>(camera.y - 166) % kRowPixels;
}

void cMap::scrollBy(float dx, float dy, float speedFactor) {
  std::lock_guard<std::mutex> lock(camera.lock);
  // The shift is added to the target, not the position, so scrolls made during a flight add up.
  camera.targetX += dx;
  camera.targetY += dy;
  clampPoint(*this, camera.targetX, camera.targetY);
  // Speed is measured after clamping, from the distance that can really be covered. updateCamera
  // moves speed * elapsed * 50 per frame: a distance of 200 at factor 0.1 gives speed 20, or 20
  // pixels in a frame of 0.02 seconds, and arrives in ten such frames.
  camera.speedX = (camera.targetX - camera.x) * speedFactor;
  camera.speedY = (camera.targetY - camera.y) * speedFactor;
  // A floor on the speed keeps a short scroll from crawling. An exact 0 stays 0, as that axis has
  // nowhere to go.
  if (camera.speedX > 0 && camera.speedX < 0.1f) camera.speedX = 0.1f;
  if (camera.speedX < 0 && camera.speedX > -0.1f) camera.speedX = -0.1f;
  // The small positive vertical speed is 0.005, not 0.1: the rules' own value, kept on purpose.
  if (camera.speedY > 0 && camera.speedY < 0.1f) camera.speedY = 0.005f;
  if (camera.speedY < 0 && camera.speedY > -0.1f) camera.speedY = -0.1f;
  camera.moved = true;
}

void cMap::setCameraTarget(float x, float y) {
  {
    std::lock_guard<std::mutex> lock(camera.lock);
    // Position and target get the same value, so the view jumps there without a flight.
    camera.x = camera.targetX = x;
    camera.y = camera.targetY = y;
    clampPoint(*this, camera.x, camera.y);
  }
  recomputeFirstHex();
  updateMinimapFrame();
}

void cMap::centerAtHex(int column, int row, bool animate) {
  if (!isInside(column, row)) {
    logLine(L"%s",
            formatText("warning:_attempt_to_center_map_on_hex_(%i,%i)_which_is_out_of_range!", column, row));
    return;
  }
  logLine(L"CenterAtHex");
  logLine(L" (%i,%i) %i", column, row, animate ? 1 : 0);
  float tx, ty;
  {
    // The target is copied and the lock released before scrollBy, which takes the same
    // non-recursive mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(camera.lock);
    tx = camera.targetX;
    ty = camera.targetY;
  }
  // scrollBy adds to the target, so the difference is taken from the target and not from the
  // position; the sum is then the hex itself even during a flight.
  scrollBy(static_cast<float>(column * kColumnPixels) - tx, static_cast<float>(row * kRowPixels) - ty, 1.0f);
}

void cMap::zoomByWheel(float steps, int mouseX, int mouseY) {
  const float old = targetViewScale();
  float level = zoomLevel();
  // Positive steps lower the level. From 0.75 up the steps are four times as large: one step takes
  // 0.8 to 0.6, but 0.5 to 0.45.
  level -= steps * (level >= 0.75f ? 0.2f : 0.05f);
  setZoomLevel(level);
  // The level is read back because setZoomLevel may have clamped it.
  const float target = wheelScale(zoomLevel());
  setTargetViewScale(target);
  const int state = gameState();
  if (state == GS_HUMAN_TURN || state == GS_HUMAN_MOVING) {
    // The anchor is the camera shift still owed to the zoom. An offset of 400 screen pixels is 400
    // map pixels at scale 1 and 800 at 0.5, so this zoom adds -400. Adding rather than assigning
    // keeps what an unfinished zoom still owes.
    camera.anchorX += mouseX / old - mouseX / target;
    camera.anchorY += mouseY / old - mouseY / target;
  } else {
    camera.anchorX = camera.anchorY = 0;
  }
}

float cMap::wheelScale(float level) const {
  const float w = static_cast<float>(screenWidth());
  // Level 0 gives 1, and level 1 fits the map's full width on the screen. With a screen of 1000
  // and a map of 5000 pixels, level 0.5 gives 1000 / 3000, about 0.33.
  return w / (w + (static_cast<float>(width) * kColumnPixels - w) * level);
}

void cMap::centerOnMinimapClick(int mouseX, int mouseY) {
  // An empty minimap rectangle would mean dividing by zero below.
  if (minimapRect.width() <= 0 || minimapRect.height() <= 0) return;
  // The click's share of the minimap is applied to the map's size: 50 pixels into a width of 200
  // on a map of 100 columns is column 25.
  CenterAtHex(static_cast<int>(static_cast<float>(mouseX - minimapRect.left) / minimapRect.width() * width),
              static_cast<int>(static_cast<float>(mouseY - minimapRect.top) / minimapRect.height() * height),
              false);
}

void cMap::updateCamera(float elapsed) {
  cHintBox& hb = hintBox();
  sCameraInput in;
  in.rightDragging = hb.rightDragging;
  in.rightUp = hb.rightUp;
  in.dragDX = hb.rightDragDX;
  in.dragDY = hb.rightDragDY;
  in.ctrl = plat::isKeyDown(plat::VK_CONTROL);
  updateCamera(elapsed, in);
  // The other overload clears rightUp once it has handled the release; without copying it back,
  // the same release would be handled again in the next frame.
  hb.rightUp = in.rightUp;
}

void cMap::updateCamera(float elapsed, sCameraInput& in) {
  bool zoomChanged = false, moved = false, rightClick = false;
  {
    std::lock_guard<std::mutex> lock(camera.lock);
    moved = camera.moved;
    // Taken and reset under the lock, so a scroll made since the last frame is reported once.
    camera.moved = false;
    // 1. Zoom animation, keeping the point under the mouse in place through the anchors.
    const float cur = currentViewScale();
    const float d = cur - targetViewScale();
    if (d != 0) {
      const float step = 50.0f * elapsed;
      // The scale moves by at most the step, and the last change is exactly -d, so the zoom ends
      // on the target without swinging around it.
      const float change = d > step ? -step : (d < -step ? step : -d);
      setCurrentViewScale(cur + change);
      zoomChanged = true;
      // The share of the remaining zoom done in this frame, applied to the anchors too. Going from
      // 1 to 0.5 with a step of 0.25, f is 0.5 and an anchor of -400 moves the camera by -200; the
      // next frame has f = 1 and moves the rest.
      const float f = std::fabs(change / d);
      if (camera.anchorY != 0) {
        camera.y += f * camera.anchorY;
        camera.anchorY -= f * camera.anchorY;
      }
      if (camera.anchorX != 0) {
        camera.x += f * camera.anchorX;
        camera.anchorX -= f * camera.anchorX;
      }
    }
    // 2. Right-button drag, or the scroll motion.
    const float s = currentViewScale();
    const float factor = in.ctrl ? 2.0f : 1.0f;
    if (in.rightDragging && !in.rightUp) {
      // The target stays put during the drag, so the offset is always applied to the same starting
      // point. Dividing by the scale turns screen pixels into map pixels: 100 pixels at scale 0.5
      // move the camera by 200, or 400 with Ctrl.
      camera.x = camera.targetX - in.dragDX * factor / s;
      camera.y = camera.targetY - in.dragDY * factor / s;
      camera.speedX = camera.speedY = camera.anchorX = camera.anchorY = 0;
      clampPoint(*this, camera.x, camera.y);
      moved = true;
    } else if (in.rightUp) {
      camera.x = camera.targetX = camera.targetX - in.dragDX * factor / s;
      camera.y = camera.targetY = camera.targetY - in.dragDY * factor / s;
      camera.speedX = camera.speedY = camera.anchorX = camera.anchorY = 0;
      // Only the position is clamped. With the speeds at 0, the axis step of the next frame brings
      // the target back to it.
      clampPoint(*this, camera.x, camera.y);
      in.rightUp = false;
      moved = true;
      // A release within 9 pixels of the start on both axes counts as a click. It is only noted
      // here and acted on after the lock is released.
      rightClick = std::abs(in.dragDX) <= 9 && std::abs(in.dragDY) <= 9;
    } else {
      // Each axis on its own. A step that would pass the target lands on it; otherwise the
      // camera keeps flying toward the same target in the next frames.
      auto axis = [&](float& pos, float& target, float& speed, float& anchor) {
        const float distance = target - pos;
        if (distance == 0) return;
        const float step = speed * elapsed * 50.0f;
        if (step == 0) {  // nothing drives this axis (a target left behind by a drag)
          target = pos;
          return;
        }
        // Tests for overshoot in either direction; landing also clears the speed and anchor so
        // that nothing pushes the axis further.
        if ((distance > 0 && distance < step) || (distance < 0 && step < distance)) {
          pos = target;
          speed = 0;
          anchor = 0;
        } else {
          pos += step;
        }
        moved = true;
      };
      axis(camera.x, camera.targetX, camera.speedX, camera.anchorX);
      axis(camera.y, camera.targetY, camera.speedY, camera.anchorY);
    }
    if (zoomChanged && (camera.anchorX != 0 || camera.anchorY != 0)) moved = true;
  }
  recomputeFirstHex();
  if (rightClick) {
    const int state = gameState();
    if (state == GS_HUMAN_TURN || state == GS_HUMAN_MOVING) clearSelection();
    hiddenDialogs().resumeHiddenDialog();
  }
  // 3. A flight to the capital ends on arrival.
  if (std::fabs(camera.x - camera.targetX) <= 1 && std::fabs(camera.y - camera.targetY) <= 1 &&
      gameState() == GS_CAMERA_FLYING)
    gModel()->changeGameState(GS_HUMAN_TURN);
  // 4. What follows from a move or a new scale.
  if (zoomChanged) refreshView();
  if (moved || zoomChanged) updateMinimapFrame();
}

void cMap::refreshView() {
  const float s = currentViewScale();
  // The scale is a divisor below.
  if (s <= 0) return;
  const float w = static_cast<float>(screenWidth()), h = static_cast<float>(screenHeight());
  visibleColumnsAtFullScale = static_cast<int>(w / 41.5f + 2);
  visibleRowsAtFullScale = static_cast<int>(h / 98.0f + 2);
  visibleColumns = static_cast<int>(visibleColumnsAtFullScale / s + 2);
  visibleRows = static_cast<int>(visibleRowsAtFullScale / s + 2);
  // The camera is the point at the screen's centre, so the limits depend on half the screen in map
  // pixels. For a screen 1000 wide, the lower x limit is 500 - 415 = 85 at scale 1 and 1000 - 415
  // = 585 at scale 0.5.
  maxCameraX = static_cast<int>((width + 5) * kColumnPixels - w / (2 * s));
  maxCameraY = static_cast<int>((height + 5) * kRowPixels - h / (2 * s));
  minCameraX = static_cast<int>(w / (2 * s) - 415);
  minCameraY = static_cast<int>(h / (2 * s) - 490);
  // A map narrower (or lower) than the screen stays centred on that axis.
  if (maxCameraX < minCameraX) maxCameraX = minCameraX = static_cast<int>((maxCameraX + minCameraX) * 0.5);
  if (maxCameraY < minCameraY) maxCameraY = minCameraY = static_cast<int>((maxCameraY + minCameraY) * 0.5);
  {
    // The new limits may exclude the present position, so it is clamped before the first hex is
    // derived from it.
    std::lock_guard<std::mutex> lock(camera.lock);
    clampPoint(*this, camera.x, camera.y);
  }
  recomputeFirstHex();
  viewTransform = plat::Matrix2D::scaling(s, s);
  selectUnitSpriteSet();
  selectMapSpriteSet();
}

plat::Vec2 cMap::hexScreenPosition(int column, int row) const {
  const float s = currentViewScale();
  // The offset is cut to whole map pixels before scaling, so every hex is shifted by the same
  // amount.
  const int offX = static_cast<int>(screenWidth() / (2 * s) - camera.x);
  const int offY = static_cast<int>(screenHeight() / (2 * s) - camera.y);
  return {(column * kColumnPixels + offX) * s, (pixelY(column, row) + offY) * s};
}

// A hex's picture is 107 by 98 map pixels, 30 right of and 36 below its sprite cell's corner
// (the geometry hexAtScreen reads).
plat::Rect cMap::neighbourhoodOnScreen(int column, int row) const {
  const float s = currentViewScale();
  float tx, ty;
  {
    std::lock_guard<std::mutex> lock(camera.lock);
    // Uses the target and not the present position, so during a flight the rectangle is where the
    // hexes will stand on arrival.
    tx = camera.targetX;
    ty = camera.targetY;
  }
  const float offX = screenWidth() / (2 * s) - tx, offY = screenHeight() / (2 * s) - ty;
  const float left = static_cast<float>(pixelX(column - 1)) + 30,
              right = static_cast<float>(pixelX(column + 1)) + 137;
  // The neighbours above and below in the hex's own column reach furthest; those of the columns
  // beside it stand half a row higher and lower.
  const float top = static_cast<float>(pixelY(column, row) - kRowPixels + 36);
  // Three rows: the one above, the hex's own and the one below.
  const float bottom = top + 3 * kRowPixels;
  return plat::Rect{static_cast<int>((left + offX) * s), static_cast<int>((top + offY) * s),
                    static_cast<int>(std::ceil((right + offX) * s)),
                    static_cast<int>(std::ceil((bottom + offY) * s))};
}

plat::Rect cMap::shiftRange() const {
  const float s = currentViewScale();
  float tx, ty;
  {
    std::lock_guard<std::mutex> lock(camera.lock);
    tx = camera.targetX;
    ty = camera.targetY;
  }
  // The picture moves against the camera: a camera at its largest x has the picture furthest left.
  const float loX = static_cast<float>(std::min(minCameraX, maxCameraX)),
              hiX = static_cast<float>(maxCameraX);
  const float loY = static_cast<float>(std::min(minCameraY, maxCameraY)),
              hiY = static_cast<float>(maxCameraY);
  // The bounds are screen pixels, rounded inwards so that a shift within them does not pass a
  // camera limit. With a target of 500, limits of 100 and 700 and scale 0.5, the picture may move
  // from -100 to 200.
  return plat::Rect{static_cast<int>(std::ceil((tx - hiX) * s)), static_cast<int>(std::ceil((ty - hiY) * s)),
                    static_cast<int>(std::floor((tx - loX) * s)),
                    static_cast<int>(std::floor((ty - loY) * s))};
}

void cMap::glideBy(int dx, int dy) {
  const float s = currentViewScale();
  if (s <= 0 || (dx == 0 && dy == 0)) return;
  // A fifth of a second: long enough to follow the picture with the eye.
  scrollBy(-static_cast<float>(dx) / s, -static_cast<float>(dy) / s, 0.1f);
}

// The hex under a screen point at the map's zoom and camera: the hex grid's own geometry, with
// the slanted left edges of each hex cell deciding between a column and the one left of it.
bool cMap::mapPixelAtScreen(int x, int y, plat::Vec2* at) const {
  const float z = currentViewScale();
  if (z <= 0.0f) return false;
  // Screen distances from the centre are divided by the scale and added to the camera, which sits
  // at the centre.
  at->x = (static_cast<float>(x) - static_cast<float>(screenWidth()) / 2.0f) / z + camera.x;
  at->y = (static_cast<float>(y) - static_cast<float>(screenHeight()) / 2.0f) / z + camera.y;
  return true;
}

bool cMap::hexAtScreen(int x, int y, int* column, int* row) const {
  plat::Vec2 at;
  if (!mapPixelAtScreen(x, y, &at)) return false;
  const int px = static_cast<int>(at.x - 30.0f);
  int py = static_cast<int>(at.y - 36.0f);
  // The first guess treats cells as plain rectangles; the slanted left edge is corrected below.
  int c = px / kColumnPixels;
  const bool even = c % 2 == 0;
  // Even columns stand lower by this drop, so it is removed before the row is computed.
  if (even) py -= kEvenColumnDrop;
  int r = py / kRowPixels;
  const int fx = px - c * kColumnPixels;
  const int fy = py - r * kRowPixels;
  if (fx < 24) {
    // (49 - fy) / fx > 49 / 24 with fx = 0 read as an infinite slope.
    const auto steeper = [fx](int rise) {
      if (fx == 0) return rise > 0;
      return static_cast<float>(rise) / static_cast<float>(fx) > 2.0416667f;
    };
    // Above the upper slant the point belongs to the column on the left. For fx = 10 and fy = 10
    // the slope is 39 / 10 = 3.9, over the limit. As even columns stand lower, an odd column's
    // upper left neighbour is one row up, while an even column's has the same row.
    if (fy < 49 && steeper(49 - fy)) {
      if (!even) r -= 1;
      c -= 1;
    } else if (fy > 49 && steeper(fy - 49)) {
      // Below the lower slant it is the reverse: the lower left neighbour of an even column is one
      // row down, that of an odd column in the same row.
      if (even) r += 1;
      c -= 1;
    }
  }
  // Checked after the correction, which can leave the map; the outputs are written only on
  // success.
  if (!isInside(c, r)) return false;
  *column = c;
  *row = r;
  return true;
}

}  // namespace vh
