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

bool cJednostkaLadowa::canTypeUpgrade(std::wstring*) const { return false; }
void cJednostkaLadowa::sufferAirStrike(sCombatResult*, cUnit*, sHex*) {}
void cJednostkaLadowa::Rysuj(float, float, float, int) {}
void cJednostkaLadowa::drawPortrait(int, int, int, int) {}
bool cJednostkaLadowa::getCorpsUpgradeHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getLevelUpHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getReinforceHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getStrategicMoveHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getAirborneAssaultHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getSeaTransportHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getAmphibiousTransportHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getAirFightHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getBombardmentHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getNuclearHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getReconHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getRebaseHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getSplitHint(std::wstring*) const { return false; }
bool cJednostkaLadowa::getMergeHint(std::wstring*) const { return false; }

// The harbour takes none of a land unit's upgrades: the root's empty list.
void cMulberry::getTypeUpgrades(sTypeUpgradeList& out) const {
  cUnit::getTypeUpgrades(out);  // NOLINT(bugprone-parent-virtual-call)
}

// --- air units

bool cJednostkaLotnicza::tryIntercept(cUnit*, sCombatResult*) { return false; }
void cJednostkaLotnicza::sufferAirStrike(sCombatResult*, cUnit*, sHex*) {}
void cJednostkaLotnicza::Rysuj(float, float, float, int) {}
void cJednostkaLotnicza::drawPortrait(int, int, int, int) {}
bool cJednostkaLotnicza::getCorpsUpgradeHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getLevelUpHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getReinforceHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getStrategicMoveHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getAirborneAssaultHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getSeaTransportHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getAmphibiousTransportHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getAirFightHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getBombardmentHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getNuclearHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getReconHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getRebaseHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getSplitHint(std::wstring*) const { return false; }
bool cJednostkaLotnicza::getMergeHint(std::wstring*) const { return false; }

// --- ships

bool cJednostkaMorska::tryIntercept(cUnit*, sCombatResult*) { return false; }
void cJednostkaMorska::sufferAirStrike(sCombatResult*, cUnit*, sHex*) {}

}  // namespace vh
