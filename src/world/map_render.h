#pragma once
// What the map drawing needs from outside the model: the viewing country for the fog of war,
// and the drawings that belong to other parts of the game (units, cities, the tutorial, the
// sea-node markers, flying captions). The game screen installs them; all may stay null.
#include <cstdint>

#include "platform/types.h"

namespace plat {
class Sprite;
class Texture;
}  // namespace plat

namespace vh {

class cCity;
class cUnit;
struct sHex;

struct sHexDrawContext {
  plat::Sprite* sprite = nullptr;
  plat::Texture* terrain = nullptr;
  plat::Texture* others = nullptr;
  plat::Texture* decorations = nullptr;
  int frame = 0;  // animation frame 0..5
  // The display settings, read once per frame.
  int ownershipMode = 0;
  int borderMode = 0;
  uint32_t borderColor = 0xFFFFFFFFu;
  bool showWeather = false, showApLeft = false, showGrid = false, showSeaZoneBorders = false,
       showUnits = true;
  bool fogActive = false;
  int viewerId = 0;
  // Which sprites this pass draws: all, only those farther than splitDepth (the picture of
  // the map that is kept between frames), or only the nearer ones and the drawings of units,
  // cities and the like (every frame).
  enum ePass { PASS_ALL, PASS_FAR, PASS_NEAR } pass = PASS_ALL;
  float splitDepth = 0;
  bool wants(float depth) const {
    return pass == PASS_ALL || (pass == PASS_FAR ? depth > splitDepth : depth <= splitDepth);
  }
  bool nearPass() const { return pass != PASS_FAR; }
};

struct sMapRenderHooks {
  int (*viewingCountry)() = nullptr;  // the country whose fog of war is shown; 0 none
  void (*drawUnit)(const cUnit& unit, const sHexDrawContext& ctx, float x, float y, int frame) = nullptr;
  void (*drawCity)(const cCity& city, const sHex& hex, const sHexDrawContext& ctx, float x,
                   float y) = nullptr;
  void (*drawSeaNodeMarker)(const sHex& hex, const sHexDrawContext& ctx, float x, float y) = nullptr;
  bool (*tutorialWantsHex)(int column, int row) = nullptr;
  void (*drawCaptions)(const sHex& hex, const sHexDrawContext& ctx, float x, float y) = nullptr;
  const cUnit* (*movingUnit)() = nullptr;  // the unit the current player is moving
  const sHex* (*hoveredHex)() = nullptr;
};
void setMapRenderHooks(const sMapRenderHooks& hooks);
const sMapRenderHooks& mapRenderHooks();

// A 166 x 166 cell of a 167-pixel sheet starting at (x, y).
constexpr plat::Rect sheetCell(int x, int y) { return {x, y, x + 166, y + 166}; }

}  // namespace vh
