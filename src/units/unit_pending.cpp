// The slots whose rules come with the movement, deployment, upgrade, unit-panel, drawing,
// splitting and air-strike rules. Until those exist each answers neutrally: no range, no
// deployment hexes, no upgrade, no action offered, nothing drawn, nothing changed.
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

void cJednostkaLadowa::sufferAirStrike(sCombatResult*, cUnit*, sHex*) {}
void cJednostkaLadowa::Rysuj(float, float, float, int) {}
void cJednostkaLadowa::drawPortrait(int, int, int, int) {}

// The harbour takes none of a land unit's upgrades: the root's empty list.
void cMulberry::getTypeUpgrades(sTypeUpgradeList& out) const {
  cUnit::getTypeUpgrades(out);  // NOLINT(bugprone-parent-virtual-call)
}

// --- air units

bool cJednostkaLotnicza::tryIntercept(cUnit*, sCombatResult*) { return false; }
void cJednostkaLotnicza::sufferAirStrike(sCombatResult*, cUnit*, sHex*) {}
void cJednostkaLotnicza::Rysuj(float, float, float, int) {}
void cJednostkaLotnicza::drawPortrait(int, int, int, int) {}

// --- ships

bool cJednostkaMorska::tryIntercept(cUnit*, sCombatResult*) { return false; }
void cJednostkaMorska::sufferAirStrike(sCombatResult*, cUnit*, sHex*) {}

}  // namespace vh
