#pragma once
// sHex: one map hex. The record is not byte-packed: nothing reads its memory layout (the map
// file is read and written field by field, map_file.cpp), and packed multi-byte members would
// be misaligned for every reference taken to them.
#include <cstdint>

namespace vh {

class cCountry;
class cCity;
class cUnit;
class cMap;

enum eHexTerrain : int {
  HT_WATER = 0,
  HT_PLAIN = 1,
  HT_FOREST = 2,
  HT_ROUGH = 3,
  HT_SWAMP = 4,
  HT_HILL = 5,
  HT_MOUNTAIN = 6,
  HT_DESERT = 7,
};
constexpr int kTerrainCount = 8;

enum eWeather : int {
  WEATHER_GOOD = 0,
  WEATHER_SNOW = 1,
  WEATHER_MUD = 2,
};

// Neighbour directions on offset columns (even columns half a hex lower).
enum eHexDirection : int {
  DIR_NORTH = 0,
  DIR_NORTH_EAST = 1,
  DIR_SOUTH_EAST = 2,
  DIR_SOUTH = 3,
  DIR_SOUTH_WEST = 4,
  DIR_NORTH_WEST = 5,
};

// Highlight marks (sHex::highlight).
enum : uint32_t {
  HL_SELECTED = 0x1,
  HL_AI_SCRATCH = 0x2,
  HL_RANGE_1 = 0x4,
  HL_RANGE_2 = 0x8,
  HL_RANGE_3 = 0x10,
  HL_STRATEGIC_MOVE = 0x20,
  HL_DEPLOY = 0x40,
  HL_REBASE = 0x80,
  HL_RECON = 0x100,
  HL_FLEET_TARGET = 0x200,
  HL_BOMBARD = 0x400,
  HL_NUCLEAR = 0x1000,
  HL_AIR_FIGHT = 0x2000,
  HL_SEA_ZONE = 0x4000,
  HL_ROUTE = 0x8000,
  HL_FLEET_BOMBARD = 0x10000,  // a sea zone holding spotted enemy ships a bomber reaches
  HL_BATTLE_CELL_A = 0x20000,
  HL_BATTLE_CELL_B = 0x80000,
  HL_REACHABLE_ZONE = 0x200000,
  HL_UNIT_RANGE = 0x400000,
  HL_DIM = 0x1000000,
};

// Border bits (sHex::borders), each for the neighbour in direction 1, 2, 3.
enum : uint16_t {
  BORDER_OWNER_NE = 1,
  BORDER_OWNER_SE = 2,
  BORDER_OWNER_S = 4,
  BORDER_CONTROLLER_NE = 8,
  BORDER_CONTROLLER_SE = 16,
  BORDER_CONTROLLER_S = 32,
  BORDER_SEA_NE = 64,
  BORDER_SEA_SE = 128,
  BORDER_SEA_S = 256,
};

constexpr uint8_t kRiverMouthFlag = 64;  // a water hex whose river bits are mouths

struct sCombatResult;
struct sEyeCandy;
struct sHexDrawContext;

struct sHex {
  int16_t column = -1;
  int16_t row = -1;
  uint8_t terrain = 0;
  uint8_t rivers = 0;
  uint16_t borders = 0;
  uint8_t spriteVariant = 0;
  uint8_t controllerId = 0;
  uint8_t ownerId = 0;
  uint8_t originalOwnerId = 0;
  cCity* city = nullptr;
  uint8_t mapByte1 = 0;  // kept from the map file and written back; no rule reads it
  uint16_t seaZoneId = 0;
  uint8_t coastal = 0;
  uint16_t seaNodeMarker = 0;
  uint8_t fortification = 0;
  int32_t weather = 0;
  uint32_t highlight = 0;
  int32_t highlightValue = 0;
  cUnit* unit = nullptr;
  uint8_t mudChance[12] = {};
  uint8_t snowChance[12] = {};
  uint8_t weatherEnabled = 1;
  uint8_t rail = 0;
  uint8_t oldRail = 0;
  uint8_t railRestore = 0;
  int32_t visibility = 0;

  bool isWater() const { return terrain == HT_WATER; }
  bool isLand() const { return terrain != HT_WATER; }

  // The countries of the three IDs; null for 0 (and for an ID no country has).
  cCountry* getController() const;
  cCountry* getOwner() const;
  cCountry* getOriginalOwner() const;

  bool isFriendlyTo(int countryId) const;
  // A hex of that controller is friendly to the country: its own, or an ally's.
  static bool controllerFriendlyTo(int controller, int countryId);
  bool isFullyFriendlyTo(int countryId) const;
  bool isFriendlyOrHostileTo(const cCountry* country) const;
  bool isEnterableBy(const cCountry* country) const;
  bool isCoastal() const { return seaZoneId != 0 && coastal != 0; }

  bool hasRiverOnSide(int side) const;
  void ZwrocWektorRzek(bool out[6]) const;

  // Marks list and unlist the hex in the game map's list of marked hexes.
  void setHighlight(uint32_t mask, int value);
  void clearHighlight(uint32_t mask, bool unlist);

  // These reach the neighbours through the game's map.
  void updateBorderFlags();
  void setOwner(int countryId);
  void setController(int countryId);
  void updateRailConnections();

  // Air war over the hex (hex_air.cpp). The strongest enemy fighter of the attacker's country
  // whose attack range reaches the hex and that may intercept; null when none.
  cUnit* findInterceptor(int attackerCountryId) const;
  // The hex air strike of an air unit or a carrier: the unit on the hex suffers it, and an
  // attacker the result says was destroyed leaves the game.
  void airStrike(sCombatResult* result, cUnit* attacker);

  // Drawing (map_render.cpp), at the top left of the hex's sprite cell in map pixels.
  void draw(const sHexDrawContext& ctx, float x, float y, const sEyeCandy& candy, int frame);
  void drawTerrain(const sHexDrawContext& ctx, float x, float y, const sEyeCandy& candy, int frame) const;
  void drawOwnership(const sHexDrawContext& ctx, float x, float y) const;
  void drawSeaNodeMarker(const sHexDrawContext& ctx, float x, float y) const;
  // A cell of the sea-battle grid: open water, its highlight and the ship placed on it.
  void drawPreview(const sHexDrawContext& ctx, float x, float y, bool attackersToMove) const;

  // Fills the hex from a 59-byte record of the map file (its position is set by the reader).
  void readMapRecord(const uint8_t* record);
  void writeMapRecord(uint8_t* record) const;
};

}  // namespace vh
