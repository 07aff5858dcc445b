#pragma once
// The drawing of the map's hexes: the context of one pass and what the drawing asks of the game.
#include <cstdint>

#include "base/service.h"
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
  bool perHexOverlays = false;  // flying captions may show (iMapOverlays)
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

// What the map drawing asks of the game above the model: the viewing country of the fog of
// war, the unit being moved, the hovered hex, the captions flying over a hex and the tutorial's
// marks. The game installs its view at start-up (installShellHooks).
class iMapOverlays {
 public:
  virtual ~iMapOverlays() = default;
  // The country whose fog of war is shown; 0 none.
  virtual int viewingCountry() = 0;
  // The unit the current player is moving; null for none.
  virtual const cUnit* movingUnit() = 0;
  virtual const sHex* hoveredHex() = 0;
  // The flying captions of the hex and of its unit; the caller holds the caption lock.
  virtual void drawCaptions(const sHex& hex, const sHexDrawContext& ctx, float x, float y) = 0;
  virtual bool tutorialWantsHex(int column, int row) = 0;
  // Whether any hex may have flying captions this frame (else the quiet hexes are skipped in
  // the near pass; the tutorial's marks are asked per hex).
  virtual bool hasPerHexOverlays() = 0;
};
VH_DECLARE_SERVICE(iMapOverlays, mapOverlays);

// A 166 x 166 cell of a 167-pixel sheet starting at (x, y).
constexpr plat::Rect sheetCell(int x, int y) { return {x, y, x + 166, y + 166}; }

}  // namespace vh
