#pragma once
// cMap: the hexes of the map and every question about positions, plus the per-map helpers
// other subsystems share (marked hexes, the computer opponent's scratch grid, the sea-zone
// coast index, the front-node grid). The game object creates one per load.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/game_limits.h"
#include "base/load_result.h"
#include "base/paths.h"
#include "platform/graphics.h"
#include "platform/types.h"
#include "world/camera.h"
#include "world/eyecandy.h"
#include "world/hex.h"

namespace vh {

struct sHexDrawContext;

class cUnit;
class cCountry;
class cTextureSlot;

struct sMapPos {
  int column = -1;
  int row = -1;
  bool operator==(const sMapPos&) const = default;
};

// What a map file's IDs are checked against; a negative count is not checked (a tool
// reading a map outside any scenario).
struct sMapLimits {
  int countryCount = -1;
  int seaNodeCount = -1;
};
// The limits of the running game: its country count and, once its sea graph is loaded, its
// node count; unchecked parts stay negative.
sMapLimits mapLimitsOfGame();

// The countries a hex names, in the order the checks of a load read them.
enum eHexCountry { HC_CONTROLLER, HC_OWNER, HC_ORIGINAL_OWNER };
inline constexpr const wchar_t* kHexCountryNames[] = {L"controller", L"owner", L"original owner"};
// Every hex's controller, owner and original owner, column by column and within a column row by
// row, so that every check of them names the same hex first. hexAt(col, row) gives the hex;
// visit(hex, eHexCountry, id) returns false to stop.
template <class HexAt, class Visit>
void visitHexCountries(int width, int height, HexAt hexAt, Visit visit) {
  for (int col = 0; col < width; ++col)
    for (int row = 0; row < height; ++row) {
      const sHex& hex = hexAt(col, row);
      const int ids[] = {hex.controllerId, hex.ownerId, hex.originalOwnerId};
      for (int field : {HC_CONTROLLER, HC_OWNER, HC_ORIGINAL_OWNER})
        if (!visit(hex, static_cast<eHexCountry>(field), ids[field])) return;
    }
}

// The map file's kinds: the game's map.wim and the developer converter's raw map.meq.
enum class eMapFileKind { Wim, Meq };

constexpr int kMaxMapSide = limits::kMostMapSide;  // map.wim: the table of limits' map side
constexpr int kMaxFortLevel = 5;                   // the highest fortification level of a hex
constexpr int kMaxRawMapSide = 32767;              // map.meq: columns and rows must fit a hex's 16 bits
constexpr int kColumnPixels = 83;
constexpr int kRowPixels = 98;
constexpr int kEvenColumnDrop = 49;
constexpr int kHexCentre = 83;  // a hex's centre inside its 166-pixel sprite cell, both axes

// Errors the front-node operations raise to the computer opponent.
class cMapError : public std::runtime_error {
 public:
  explicit cMapError(const char* text) : std::runtime_error(text) {}
};

class cMap {
 public:
  // Neighbour offsets per direction: [odd column][direction] = {dc, dr}.
  static constexpr int kNeighbourOffset[2][6][2] = {
      {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}},    // even column
      {{0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}},  // odd column
  };
  cMap();                       // no hexes
  cMap(int width, int height);  // blank hexes with their positions
  // Reads "map.wim" from the folder pattern; a missing or malformed file is fatal.
  explicit cMap(std::wstring_view folderPattern);
  ~cMap();
  cMap(const cMap&) = delete;
  cMap& operator=(const cMap&) = delete;

  // Reads a map file with the log lines of a load. On any error the map is left unchanged and
  // the failure names the file, and the hex where there is one.
  // asStored skips the river crossings the game applies after reading, so a tool can write
  // the hexes back as the file holds them.
  sLoadResult load(const std::filesystem::path& file, const sMapLimits& limits, bool asStored = false);
  // Writes "%s\map.wim" of the folder (converterPattern null) or the converter pattern filled
  // with "output_map.wim", through a temporary file. A failure is logged and returned.
  sLoadResult save(std::wstring_view folder, const std::wstring* converterPattern = nullptr) const;
  // The developer converter: map.meq and the area tables of the folder pattern into
  // output_map.wim. On a failure *error says why; a raw map that cannot be read leaves the
  // map unchanged.
  enum class eConvertResult { Ok, RawMapFailed, Stopped, NotWritten };
  eConvertResult convert(std::wstring_view folderPattern, std::wstring* error);
  // The converter as the scenario settings menu starts it: a raw map that cannot be read is fatal.
  void convertMapFile(std::wstring_view folderPattern);
  // The game reads the map before its sea graph: once the graph is loaded, every sea-zone ID
  // is checked against its node count; a failure names the file and the hex.
  sLoadResult checkSeaZoneIds(int nodeCount) const;
  // The file's bytes (tests and tools); the inverse of load().
  std::string encode(eMapFileKind kind = eMapFileKind::Wim) const;

  // Size and geometry.
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  void setWidth(int columns);
  void setHeight(int rows);
  bool isInside(int column, int row) const {
    return column >= 0 && column < width && row >= 0 && row < height;
  }
  // The first hex for a position outside the map. Inlined: the searches read hexes by position.
  sHex* getHex(int column, int row) {
    if (!isInside(column, row)) return hexes_.empty() ? nullptr : &hexes_[0];
    return &hexes_[static_cast<size_t>(row) * width + column];
  }
  const sHex* getHex(int column, int row) const { return const_cast<cMap*>(this)->getHex(column, row); }
  sHex* hexData() { return hexes_.data(); }
  size_t hexCount() const { return hexes_.size(); }
  bool ownsHex(const sHex* hex) const {
    return !hexes_.empty() && hex >= hexes_.data() && hex < hexes_.data() + hexes_.size();
  }

  // Searches over the map ask this six times a hex: defined here, so that it is inlined.
  static bool neighbourPosition(int column, int row, int direction, int& outColumn, int& outRow) {
    if (direction < 0 || direction > 5) return false;  // the outputs stay as they were
    const int odd = (column % 2 != 0) ? 1 : 0;
    outColumn = column + kNeighbourOffset[odd][direction][0];
    outRow = row + kNeighbourOffset[odd][direction][1];
    return true;
  }
  void getNeighbourCoords(int column, int row, int direction, int* outColumn, int* outRow) const;
  bool hasNeighbour(int column, int row, int direction) const;
  sHex* getNeighbour(int column, int row, int direction) {
    int c, r;
    if (!neighbourPosition(column, row, direction, c, r) || !isInside(c, r)) return nullptr;
    return &hexes_[static_cast<size_t>(r) * width + c];
  }
  int directionBetween(int column1, int row1, int column2, int row2) const;
  static int pixelX(int column) { return column * kColumnPixels; }
  static int pixelY(int column, int row) {
    return row * kRowPixels + (column % 2 == 0 ? kEvenColumnDrop : 0);
  }

  // Scratch grid of the computer opponent (no bounds test, as its callers index it directly).
  void setScratchByte(int column, int row, uint8_t value) { scratchGrid_[row * width + column] = value; }
  uint8_t getScratchByte(int column, int row) const { return scratchGrid_[row * width + column]; }
  void clearScratchGrid();

  // Highlights. The worker marks hexes while the main thread draws them: both do so only while
  // they hold the application lock, like every other change of shared game state.
  void clearHighlights(uint32_t mask, bool allHexes);
  // The hexes within the unit's range around the centre: an air unit's attack range.
  void markUnitRange(const cUnit* unit, const sHex* centre);
  void markRange(int range, const sHex* centre);
  void markSeaZoneHexes(int zoneId, uint32_t mask, bool withReachable);
  const std::vector<sHex*>& getMarkedHexes() const { return markedHexes_; }
  void listMarkedHex(sHex* hex) { markedHexes_.push_back(hex); }
  void unlistMarkedHex(const sHex* hex);

  // A land hex beside water becomes a coastal hex of the first sea zone it touches.
  void markCoasts();
  // Sea-zone coast index.
  void buildZoneCoastIndex();
  const std::vector<sMapPos>& getZoneCoastHexes(int zoneId) const;

  bool hasEnemyUnitNear(int countryId, int column, int row) const;
  // Both hexes have a region city and the first world-topography group holding the first
  // city also holds the second.
  bool citiesShareGroup(int column1, int row1, int column2, int row2) const;
  void clearSelection();

  // Borders.
  void updateBorderFlags(sHex& hex);
  void initBorders();

  // Weather, rivers and railways.
  void rollWeather(int monthIndex);
  void applyRiverCrossings();
  void fixRailroads();
  void setRailState(int column, int row, int state);
  void updateRailConnections(sHex& hex);

  // Control, ownership and annexation.
  void setHexOwner(sHex& hex, int countryId);
  void setHexController(sHex& hex, int countryId);
  void conquerHex(int countryId, int column, int row);
  bool canCaptureAdjacentHex(int countryId, int column, int row) const;
  void absorbUnsuppliedHexes();
  void annexHexesOf(int annexedId, int annexingId);
  void returnOccupiedHexes(int countryId);
  void transferHexesOf(int fromId, int toId);
  // False, with the string-base message logged, for a stripe that does not lie on the map.
  bool setStripeControllerAndOwner(int column, int row, int length, int countryId);
  bool setStripeAllOwners(int column, int row, int length, int countryId);
  void evacuateCapturedPort(int column, int row);

  // Front-node grid and searches of the computer opponent.
  const std::vector<sMapPos>& getFrontNodes(int spacing);
  void buildFrontNodes(int spacing);
  int getFrontNodeSpacing() const { return frontNodeSpacing_; }
  sMapPos frontNodeNeighbour(sMapPos* out, int column, int row, int direction) const;
  bool findCoastalHexNear(const cCountry* country, int column, int row, int zoneId, int maxDistance,
                          int* outColumn, int* outRow, bool ownOnly) const;
  bool findWeakestEnemyNear(const cCountry* country, int column, int row, int maxDistance, int* outColumn,
                            int* outRow) const;
  // The nearest coastal land hex of the sea zone near (column, row) that holds a unit of a
  // country at war with the country: where an attack from the sea lands its fire.
  bool findLandingHexNear(const cCountry* country, int column, int row, int zoneId, int maxDistance,
                          int* outColumn, int* outRow) const;

  // Camera and zoom (camera.cpp). The worker may call centerAtHex while the main thread runs
  // updateCamera: the target and the speeds are shared under the camera's own lock.
  void scrollBy(float dx, float dy, float speedFactor);
  void setCameraTarget(float x, float y);
  void zoomByWheel(float steps, int mouseX, int mouseY);
  // The view scale the wheel gives this map at a zoom level (0..1): 1.0 at 0, the whole width at 1.
  float wheelScale(float level) const;
  void centerAtHex(int column, int row, bool animate);
  void centerOnMinimapClick(int mouseX, int mouseY);
  // The per-frame update with the mouse and keyboard state of this frame.
  void updateCamera(float elapsed, sCameraInput& input);
  // The same, reading the hint box's mouse state and the Ctrl key.
  void updateCamera(float elapsed);
  // What follows from the scale and the screen size: visible hexes, camera bounds, the view
  // transform, the sprite sets. Run at every zoom change and when the screen size changes.
  void refreshView();
  void recomputeFirstHex();
  // The hex under a screen point; false outside the map.
  bool hexAtScreen(int x, int y, int* column, int* row) const;
  // The map pixel under a screen point at the map's zoom and camera; false at a zoom of 0.
  bool mapPixelAtScreen(int x, int y, plat::Vec2* at) const;
  // Screen position of a hex's sprite cell at the current camera and scale.
  plat::Vec2 hexScreenPosition(int column, int row) const;
  // Where the hex and its six neighbours stand on the screen once the camera reaches its target.
  plat::Rect neighbourhoodOnScreen(int column, int row) const;
  // How far the map's picture may still glide on the screen (in screen pixels, left..right for
  // the horizontal shift, top..bottom for the vertical) before the camera meets its bounds.
  plat::Rect shiftRange() const;
  // The map's picture glides by (dx, dy) screen pixels from where the camera is heading.
  void glideBy(int dx, int dy);
  sCameraState camera;
  int firstColumn = 0, firstRow = 0, columnPixelOffset = 0, rowPixelOffset = 0;
  int visibleColumns = 0, visibleRows = 0;
  plat::Matrix2D viewTransform;

  // Decorations (eyecandy.cpp).
  void resetEyeCandies();
  bool loadEyeCandies(std::wstring_view folder, const wchar_t* language);
  const sEyeCandy& eyeCandy(int column, int row) const;
  std::vector<sEyeCandy> eyeCandies;

  // Drawing (map_render.cpp): the hexes in view through the sprite batch.
  void drawAirSuperiority(const sHexDrawContext& ctx, int c0, int c1, int r0, int r1, int offX, int offY);
  void drawAssaultArrows(const sHexDrawContext& ctx, int offX, int offY);
  void render(plat::Sprite& sprite);
  // Drops the picture of the map's far layers that render keeps between frames.
  void releaseViewCache();
  // Minimap (map_render.cpp).
  bool loadMinimap(std::wstring_view path, const plat::Rect& panel);
  // Fits the loaded minimap into the panel's part again (the screen's size changed).
  void layoutMinimap(const plat::Rect& panel);
  plat::Rect minimapPanel;  // the part the minimap was last fitted into
  void paintMinimap();
  void drawMinimapViewFrame(plat::Line& line) const;
  void updateMinimapFrame();
  float minimapScale = 1.0f;
  plat::Matrix2D minimapTransform;
  plat::Rect minimapRect;
  plat::Vec2 minimapFrame[5];
  int minimapOrigin[2] = {0, 0};
  int minimapOverlaySize[2] = {0, 0};
  // Draws the minimap picture and its overlay into minimapRect (the minimap panel's part).
  void drawMinimap(plat::Sprite& sprite) const;
  void releaseMinimap();
  bool ownsMinimap = false;  // the minimap slots hold this map's pictures

  // The scale at which the whole map fits the screen.
  float mapScale = 0.1f;
  int minCameraX = 0, maxCameraX = 0, minCameraY = 0, maxCameraY = 0;
  int visibleColumnsAtFullScale = 0, visibleRowsAtFullScale = 0;
  sMapPos places[10];
  // The player's bookmarked map positions: reading clamps the slot to 0..9; storing puts a
  // slot above 9 into slot 9 and a negative one into slot 0.
  sMapPos getPlayerPlace(int slot) const { return places[slot < 0 ? 0 : slot > 9 ? 9 : slot]; }
  void setPlayerPlace(int slot, int column, int row) {
    places[slot < 0 ? 0 : slot > 9 ? 9 : slot] = {column, row};
  }
  static void setScreenSize(int width, int height);
  static int screenWidth();
  static int screenHeight();

 private:
  friend struct sMapFileAccess;
  void replaceHexes(std::vector<sHex>&& hexes, int width, int height);
  bool setStripe(int column, int row, int length, int countryId, bool allOwners);
  void captureHex(int countryId, sHex& hex);
  void moveUnitToReserve(sHex& hex);
  void moveStrangerToReserve(sHex& hex);
  void fitScale();

  int width = 0;
  int height = 0;
  std::wstring sourceFile_;  // the file the hexes were read from
  std::vector<sHex> hexes_;
  std::vector<sHex*> markedHexes_;
  std::vector<uint8_t> scratchGrid_;
  int frontNodeSpacing_ = -1;
  std::vector<sMapPos> frontNodes_;
  std::map<int, std::vector<sMapPos>> zoneCoastIndex_;
  // The far layers as last drawn, kPictureMargin pixels beyond the screen all round, and where
  // and from what they were drawn; the spare takes the picture when it moves.
  static constexpr int kPictureMargin = 128;
  plat::TextureHandle viewCache_;
  plat::TextureHandle viewCacheSpare_;
  struct sPicture {
    bool drawn = false;
    float anchorX = 0, anchorY = 0;  // the map offsets (map units) it was drawn at
    uint64_t settingsKey = 0, hexesKey = 0;
  } picture_;
  std::unique_ptr<plat::Sprite> cacheSprite_;
};

}  // namespace vh
