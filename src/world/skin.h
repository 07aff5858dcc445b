#pragma once
// Map and units skins: the sheets the map is drawn from, the depth of each sprite layer, the
// look of cities per zoom level, the unit sprite sets per zoom level and the country colours.
// Process-wide; main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {
class Texture;
}

namespace vh {

class cMap;
class cTextureSlot;

// The layers of a hex, each with its row of the layer depth table.
enum eLayerRow : int {
  LAYER_WATER = 0,
  LAYER_UNDER = 1,
  LAYER_PLAIN = 2,
  LAYER_DESERT = 3,
  LAYER_SWAMP = 4,
  LAYER_HILL = 5,
  LAYER_MOUNTAIN = 6,
  LAYER_RIVERS = 7,
  LAYER_ROUGH = 8,
  LAYER_FOREST = 9,
  LAYER_WEATHER = 10,
  LAYER_OWNERSHIP = 11,
  LAYER_BORDER = 12,
  LAYER_GRID = 13,
  LAYER_HIGHLIGHT = 14,
  LAYER_CITY = 15,
  LAYER_UNIT = 16,
  LAYER_FOG = 17,
};
constexpr int kLayerRows = 18;
constexpr int kMaxLayerValue = 39;

struct sLayerDepth {
  int value = 0;       // the depth value decorations name
  float depth = 1.0f;  // sprite depth, 0 near .. 1 far
};
using tLayerDepths = std::array<sLayerDepth, kLayerRows>;
tLayerDepths& layerDepths();
void resetLayerDepths();  // row i: value 2i, depth 1 - 0.02i
// The sprite depth of a depth value: (39 - v) / 100 + 0.6.
inline float depthOfLayerValue(int v) {
  return static_cast<float>(static_cast<long long>(kMaxLayerValue) - v) / 100.0f + 0.6f;  // no int overflow
}
// Reads a sprites_depth.csv (a game path); a missing file leaves the table as it is.
bool loadSpritesDepth(std::wstring_view path);
void parseSpritesDepth(std::string_view text);

// x; y; w; h of the first four fields: relative gives right x + w, bottom y + h, absolute
// takes the third and fourth as right and bottom. Fewer than four fields: an empty rectangle.
plat::Rect parseSpriteRect(const std::vector<std::wstring>& fields, bool relative);

struct sLabelStyle {
  plat::Rect rect;
  std::wstring face;
  int height = 0;
  int weight = 0;
  uint32_t color = 0;   // ARGB
  uint32_t shadow = 0;  // ARGB, drawn one pixel down and right first
};
// Needs more than 12 fields: 5 face, 6 height, 7 weight level (x 8 + 100), 8-10 colour,
// 11-13 second colour (fields counted from 1). Fewer: a default style.
sLabelStyle parseSkinCountryRow(const std::vector<std::wstring>& fields);

// City look at one zoom level: six parts with two rectangles each (sprite, base marks, port,
// supply, flag), three labels (victory points, production, name).
enum eCityPart : int { CITY_SPRITE, CITY_BASE_A, CITY_BASE_B, CITY_PORT, CITY_SUPPLY, CITY_FLAG, kCityParts };
struct sCityAppearance {
  int threshold = -100;  // zoom percent
  std::array<plat::Rect, 2 * kCityParts> rects{};
  std::array<sLabelStyle, 3> labels{};
  std::array<bool, kCityParts> present{};
};
constexpr int kMaxCityLevels = 4;

struct sMapSkin {
  std::wstring name;
  std::array<sCityAppearance, kMaxCityLevels> levels{};
  sLabelStyle apLabel;  // the action points written on highlighted hexes
  int currentLevel = 0;
};
sMapSkin& mapSkin();
// appearance.csv from its text (tests) or a game path.
void parseCityAppearance(std::string_view text, sMapSkin& skin);

// A unit sprite set at one zoom level; rows laid out as the drawing of units reads them.
struct sSpriteSetLevel {
  std::wstring name;
  int threshold = -100;
  std::vector<plat::Rect> rects;    // every rectangle row after the threshold, in file order
  std::vector<sLabelStyle> labels;  // the label rows
};
enum eUnitKind : int { UNITKIND_LAND, UNITKIND_AIR, UNITKIND_NAVAL, kUnitKinds };
constexpr int kMaxSpriteSetLevels = 10;

struct sUnitsSkin {
  std::wstring name;
  bool loaded = false;
  std::array<std::vector<sSpriteSetLevel>, kUnitKinds> levels;
  std::array<int, kUnitKinds> current{};
  int navalRows = 13;
  // Two unit colours per country, index country ID - 1; 0 = not set.
  std::vector<std::array<uint32_t, 2>> colors;
};
sUnitsSkin& unitsSkin();
// A land, air or naval table from its text (tests) into the skin's levels of that kind.
void parseUnitSpriteTable(std::string_view text, eUnitKind kind, sUnitsSkin& skin);

// What a running game adds to a skin load: its scenario folder (decorations, country
// colours), the language of its texts, its country count and its map.
struct sSkinGame {
  std::wstring scenarioFolder;  // game path, e.g. data\scenarios\Sample1939
  std::wstring language;        // "" none
  int countryCount = 0;
  cMap* map = nullptr;
  bool decorations = true;  // false where the load reads the map's decorations itself, afterwards
};

constexpr const wchar_t* kDefaultMapSkin = L"Normal";
constexpr const wchar_t* kDefaultUnitsSkin = L"Counters";
// The skin folder of a name from the settings: only a safe name of an existing folder is
// taken; any other gets the default skin and a log line.
std::wstring mapSkinFolder(std::wstring_view name);
std::wstring unitsSkinFolder(std::wstring_view name);

void loadMapSkin(std::wstring_view name, const sSkinGame* game);
void loadUnitsSkin(std::wstring_view name, const sSkinGame* game);
// Country colours: the scenario's countries.csv (Color1, Color2), then the skin's countries.csv.
void readCountryColors(std::wstring_view scenarioCountries, std::wstring_view skinCountries, int countryCount,
                       sUnitsSkin& skin);
void createMapSpriteTextures();
void createUnitSpriteTextures();
void selectUnitSpriteSet();
void selectMapSpriteSet();
// The index of the level chosen for a zoom percent from the thresholds; current when none.
int chooseLevel(const std::vector<int>& thresholds, int zoomPercent, int current);

// The country's unit colour (which 0 or 1): the skin's, else the country's own, else grey.
uint32_t countryUnitColor(int countryId, int which);

// The opaque parts of a source rectangle of a map-skin sheet, so a sprite covers only the
// pixels it shows: one rectangle, or for a sprite with a wide empty middle (an outline) the
// non-empty tiles of it. Offsets are from the source's top left. Empty for a wholly
// transparent rectangle; a sheet without a mask (made in memory) keeps the rectangle whole.
// Worked out once per rectangle, then remembered.
struct sSpritePart {
  plat::Rect source;
  int dx = 0, dy = 0;
};
const std::vector<sSpritePart>& spriteParts(const plat::Texture* sheet, const plat::Rect& source);

// The skin sheets (texture slots 14-16, 12, 13).
cTextureSlot& terrainSheet();
cTextureSlot& overlaySheet();
cTextureSlot& decorationSheet();
cTextureSlot& unitSheet();
cTextureSlot& infoSheet();

}  // namespace vh
