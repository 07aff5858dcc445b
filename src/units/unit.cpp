#include "units/unit.h"

#include <algorithm>

#include "base/log.h"
#include "countries/country.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

cCountry* cUnit::getCountry() const { return countryById(ownerId); }

namespace {
template <class List, class U>
void leaveMapForReserve(List* onMap, U* unit) {
  logLine(L"map --> reserve pool: %s", unit->name);
  cModel* game = gModel();
  if (game && game->map && unit->col >= 0 && unit->row >= 0 && game->map->isInside(unit->col, unit->row)) {
    sHex* hex = game->map->getHex(unit->col, unit->row);
    if (hex->unit == unit) hex->unit = nullptr;
  }
  if (game && onMap) {
    // The reserve pool takes the unit over from the map's list.
    auto it =
        std::find_if(onMap->begin(), onMap->end(), [unit](const auto& owned) { return owned.get() == unit; });
    if (it != onMap->end()) {
      game->reservePool.push_back(std::move(*it));
      onMap->erase(it);
    }
  }
  unit->inReserve = true;
  // A commander goes back to the headquarters with the commanders' own code.
  unit->commander = nullptr;
  unit->col = -1;
  unit->row = -1;
}
}  // namespace

int cJednostkaLadowa::moveToReserve() {
  cModel* game = gModel();
  leaveMapForReserve(game ? &game->landUnits : nullptr, this);
  return -1;
}

int cJednostkaLotnicza::getAttackRange() const {
  const cCountry* owner = getCountry();
  if (!owner) return 0;
  int base = type == UT_FIGHTER            ? kSlot_RangesBasicValue_FightersIntercept
             : type == UT_TACTICAL_BOMBER  ? kSlot_RangesBasicValue_TacticalAttack
             : type == UT_STRATEGIC_BOMBER ? kSlot_RangesBasicValue_StrategicAttack
                                           : -1;
  if (base < 0) return 0;
  int level = std::clamp(owner->getTechLevel(3), 1, 5);
  float multiplier =
      owner->consts.getReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                            kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1));
  return static_cast<int>(owner->consts.getInt(base) * multiplier);
}

int cJednostkaLotnicza::moveToReserve() {
  cModel* game = gModel();
  leaveMapForReserve(game ? &game->airUnits : nullptr, this);
  return -1;
}

}  // namespace vh
