#pragma once
// Helpers shared by the assault plan's modifiers and the land battle.
#include "countries/game_consts.h"

namespace vh {

class cUnit;
class cJednostka;
struct sHex;

namespace battle {

// The unit's country's constants; the global record for an owner no country has.
const sGameConsts& constsOf(const cUnit* unit);
const sGameConsts& globalConsts();
const cJednostka* asUnit(const cUnit* u);
float effectiveStrength(const cUnit* u);
float strength(const cUnit* u);
// The hex, null outside the map or without a map.
sHex* hexAt(int col, int row);

}  // namespace battle
}  // namespace vh
