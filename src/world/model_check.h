#pragma once
// The model's standing rules, checked as a whole: a self-played game runs it after every turn
// and the tests after their scenes. Each broken rule is one line naming the unit, hex or fleet.
#include <string>
#include <vector>

namespace vh {

class cModel;

// One unit per hex, each hex's unit standing there; every unit in exactly one of the model's
// lists; fleets and their ships pointing at each other; owners, controllers, levels, strengths
// and hit points in their ranges. Empty when all hold.
std::vector<std::string> checkModelInvariants(const cModel& model);

// The first kind of which the model holds more than the table of what a game may hold allows
// (base/game_limits.h), as "N land units, more than the M a game may hold"; empty when none. A
// save of such a model would be refused on reload.
std::wstring kindPastItsLimit(const cModel& model);

}  // namespace vh
