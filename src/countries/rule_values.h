#pragma once
// Rule constants as the countries code reads them, by their Section/Key names.
#include "countries/game_consts.h"

namespace vh {

// The value of a named rule constant of a record, as a real (integers widened).
double ruleValue(const sGameConsts& consts, const char* name);
// The same, truncated toward zero.
int ruleInt(const sGameConsts& consts, const char* name);
// UnitComposition/KilledPartOnStrengthDecrease[k], k = 0..4.
double killedPartOnStrengthDecrease(const sGameConsts& consts, int k);
// The global record of the running game.
const sGameConsts& globalConsts();

}  // namespace vh
