// A ship's combat values taken from its type's rule constants and its owner's technology.
#include <cmath>

#include "countries/country.h"
#include "units/unit.h"
#include "world/model.h"

namespace vh {

float cJednostkaMorska::getAttackValue() const {
  if (type < UT_FIRST_SHIP || type > UT_LAST_SHIP) return 0.0f;
  const cCountry* owner = getCountry();
  cModel* game = gModel();
  const sGameConsts* k = owner ? &owner->consts : game ? &game->consts : nullptr;
  if (!k) return 0.0f;
  const int t = type - UT_FIRST_SHIP;
  const int mean = (k->getInt(kSlot_MinimalDamageDealtByNavalUnits_UnitType40 + t) +
                    k->getInt(kSlot_MaximalDamageDealtByNavalUnits_UnitType40 + t)) /
                   2;
  // Submarines go by the submarine branch, every other ship by the navy branch.
  const int level = owner ? owner->getTechLevel(type == UT_SUBMARINE ? TB_SUBMARINES : TB_NAVY) : 1;
  return static_cast<float>(mean) * (static_cast<float>(level - 1) * 0.1f + 0.5f);
}

void cJednostkaMorska::ensureMinimumHealth() {
  const cCountry* owner = getCountry();
  cModel* game = gModel();
  const sGameConsts* k = owner ? &owner->consts : game ? &game->consts : nullptr;
  if (!k) return;
  const int minimum = static_cast<int>(std::floor(
      static_cast<double>(maxHp) * k->getReal(kSlot_CarrierAirStrike_MinimumHealthPercentage) / 100.0));
  if (hp < minimum) hp = minimum;
}

}  // namespace vh
