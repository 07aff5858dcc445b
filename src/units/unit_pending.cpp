// The root's answers for the slots whose rules only some classes have: a land unit is never
// intercepted, and the type-upgrade list and check of the root.
#include <algorithm>

#include "base/string_base.h"
#include "units/unit.h"

namespace vh {

// --- cUnit

bool cUnit::tryIntercept(cUnit*, sCombatResult*) { return false; }

void cUnit::getTypeUpgrades(sTypeUpgradeList& out) const {
  out = {};
  out.unitType = type;
}

bool cUnit::canTypeUpgrade(std::wstring* hint) const {
  // An air unit answers with its corps-upgrade check; a ship never upgrades its type.
  if (auto* j = dynamic_cast<const cJednostka*>(this)) return j->getCorpsUpgradeHint(hint);
  if (hint) *hint += stringBase().getText("type_upgrade_not_possible_for_naval_units");
  return false;
}

// --- land units

// The harbour takes none of a land unit's upgrades: the root's empty list.
void cMulberry::getTypeUpgrades(sTypeUpgradeList& out) const {
  cUnit::getTypeUpgrades(out);  // NOLINT(bugprone-parent-virtual-call)
}

}  // namespace vh
