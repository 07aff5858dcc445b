/*
 * Looks rule constants up by name in a given record; a name the table lacks reads as 0.0.
 * globalConsts returns a reference into the running game's model and ends the process when there
 * is none.
 */
#include "countries/rule_values.h"

#include <cmath>
#include <string>

#include "base/fatal.h"
#include "world/model.h"

namespace vh {

double ruleValue(const sGameConsts& consts, const char* name) {
  std::optional<sConstKey> k = consts.findKey(name);  // warns about an unknown name
  return k ? consts.readValue(*k) : 0.0;
}

int ruleInt(const sGameConsts& consts, const char* name) { return static_cast<int>(ruleValue(consts, name)); }

double killedPartOnStrengthDecrease(const sGameConsts& consts, int k) {
  // List elements have names of their own, index included.
  std::string name = "UnitComposition/KilledPartOnStrengthDecrease[" + std::to_string(k) + "]";
  return ruleValue(consts, name.c_str());
}

const sGameConsts& globalConsts() {
  cModel* g = gModel();
  if (!g) fatalExit(1, L"ERROR: the rule constants were asked for while no game exists");
  return g->consts;
}

}  // namespace vh
