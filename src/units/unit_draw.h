#pragma once
// The counters of units on the map and their portraits in panels. A counter is first laid out
// as a list of pieces (sprites of the unit sheet, the information sheet or the owner's flag,
// and texts), then drawn through the depth-sorted sprite batch; the list is what the tests
// look at.
//
// Roles of the rectangles of a sprite-set level of the units skin (index into
// sSpriteSetLevel::rects; pairs are placement then source on the information sheet):
//   land: 0 counter, 1 frozen-marker source (drawn over the whole counter), 2 flag,
//         4/5 spotting, 6/7 level, 8/9 size, 10/11 readiness, 12/13 commander,
//         14/15 experience bar, 16/17 action points, 18-20 labels (strength, action points,
//         name), 21/22 supply, 23/24 reinforcement
//   air:  0 counter, 1 reinforcement source, 2 flag, 3 reinforcement placement, 4/5 spotting,
//         6/7 level, 8/9 readiness, 10/11 commander, 12/13 action points, 14-16 labels
//         (strength, action points, name), 17/18 supply
//   ship: 0 counter, 1 a white patch the hit-point bar is stretched from, 2 flag, 4/5 spotting,
//         6/7 commander, 8 hit-point bar (left, top = start; width = length; height = line
//         width), 9-10 labels (ship name, fleet name), 11/12 the two sea-battle markers'
//         sources (placed where the spotting marker is)
// An element is on when its placement is not empty.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {
class Font;
class Sprite;
}  // namespace plat

namespace vh {

class cUnit;
class cJednostka;
class cJednostkaMorska;
struct sLabelStyle;
struct sSpriteSetLevel;

enum eCounterTexture : int { COUNTER_UNIT_SHEET, COUNTER_INFO_SHEET, COUNTER_FLAG };

struct sCounterPiece {
  eCounterTexture texture = COUNTER_UNIT_SHEET;
  plat::Rect source;
  float x = 0, y = 0;           // top left on the screen (before the sprite's transform)
  float width = 0, height = 0;  // drawn size
  uint32_t colour = 0xFFFFFFFFu;
  float depth = 0;
  std::wstring text;                   // a text piece when not empty
  const sLabelStyle* style = nullptr;  // its font and colours
  bool shadow = false;                 // the shadow copy of a text
};
using tCounter = std::vector<sCounterPiece>;

// The unit-sheet cell (128 x 100) of a unit type at a level 1..5; empty for an unknown type.
plat::Rect unitSheetCell(int type, int level);
constexpr plat::Rect kUnidentifiedCell{512, 900, 640, 1000};
constexpr plat::Rect kLandBackgroundCell{640, 500, 768, 600};
constexpr plat::Rect kAirBackgroundCell{768, 500, 896, 600};
constexpr plat::Rect kShipBackgroundCell{896, 500, 1024, 600};

// The blink phase the map passes: (milliseconds since start / 100) mod 6; odd shows the
// alternate pictures. The clock is the platform's unless a test installs one.
using BlinkClockFn = uint32_t (*)();
void setUnitBlinkClock(BlinkClockFn fn);  // null: the platform's milliseconds
int unitBlinkPhase();

// The symbol size index of divisions and corps (the size marker's row), from the scenario.
struct sUnitSymbolSizes {
  int division = 0;
  int corps = 1;
};
sUnitSymbolSizes& unitSymbolSizes();

// The counter of a land or air unit at (x, y) and depth, for the country that looks at it
// (its owner sees its own markers); empty when the spotted level hides it.
void layoutUnitCounter(const cJednostka& unit, const sSpriteSetLevel& set, int viewerId, float x, float y,
                       float depth, int blinkPhase, bool withName, tCounter& out);
// A ship's counter; the reserve queue's ships are grey.
void layoutShipCounter(const cJednostkaMorska& ship, const sSpriteSetLevel& set, float x, float y,
                       float depth, bool withName, bool withHpBar, tCounter& out);
uint32_t shipCounterColour(const cJednostkaMorska& ship);

// The country whose eyes the counters show: the current country when a human plays it,
// else the last human-controlled one; 0 when there is none.
int counterViewerId(bool landRules);

// Draws the pieces through the sprite (begun by the caller).
void drawCounter(const tCounter& counter, plat::Sprite* sprite, int ownerId);

// A ship at (x, y) with the current naval set (the sea-node markers of the map draw ships).
void drawShipOnMap(const cJednostkaMorska& ship, plat::Sprite* sprite, float x, float y, float depth);

// A ship on the sea-battle grid: its counter with the battle markers of the side to move. Its
// name is the screen's to write, at the screen's own scale (seaBattleCounterRect).
void drawShipInBattle(const cJednostkaMorska& ship, plat::Sprite* sprite, float x, float y, float depth,
                      bool attackersToMove);
// Where a ship's counter lies in its sea-battle cell, from the cell's top left in the grid's
// pixels; empty without a naval sprite set.
plat::Rect seaBattleCounterRect();

// A unit's portrait in a panel rectangle (ships too): its counter scaled by width / 166.
void drawUnitPortrait(const cUnit& unit, int left, int top, int width);

// The font of a skin's label style, made once per face, height and weight.
plat::Font* labelFont(const sLabelStyle& style);

// A unit's counter on the map at its hex's top left (x, y): land, air and ship counters; nothing
// for a unit its viewer has not spotted or while units are hidden.
void drawUnitOnMap(const cUnit& unit, plat::Sprite* sprite, float x, float y);

}  // namespace vh
