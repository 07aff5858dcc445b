/*
 * Implements the basic operations shared by the unit classes: sorting type codes into land, air
 * and naval, numbering new land and air units, finding free friendly hexes, and moving a unit from
 * the map into the reserve. Most of them reach the world through the live model and have a
 * fallback for when there is none. Rule constants come from the owning country, so two countries
 * can get different values for the same unit type.
 */
#include "units/unit.h"

#include <algorithm>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit_hooks.h"
#include "units/unit_hooks_fallbacks.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

VH_DEFINE_SERVICE(iUnitMessages, unitMessages, cLoggedUnitMessages)
VH_DEFINE_SERVICE(iCombatResultView, combatResultView, cNoCombatResultView)
VH_DEFINE_SERVICE(iSeaBattleGrid, seaBattleGrid, cNoSeaBattleGrid)

int unitCategoryOfType(int type) {
  // The harbour, code 60, counts as land although it lies outside the 0 to 6 block. UT_NONE falls
  // to the default like any unknown code.
  switch (type) {
    case UT_INFANTRY_DIVISION:
    case UT_INFANTRY_CORPS:
    case UT_MECHANIZED_DIVISION:
    case UT_MECHANIZED_CORPS:
    case UT_ARMOURED_DIVISION:
    case UT_ARMOURED_CORPS:
    case UT_AIRBORNE_DIVISION:
    case UT_MULBERRY:
      return UC_LAND;
    case UT_FIGHTER:
    case UT_TACTICAL_BOMBER:
    case UT_STRATEGIC_BOMBER:
      return UC_AIR;
    case UT_AIRCRAFT_CARRIER:
    case UT_BATTLESHIP:
    case UT_CRUISER:
    case UT_SUBMARINE:
    case UT_CARGO:
    case UT_AMPHIBIOUS:
      return UC_NAVAL;
    default:
      return -1;
  }
}

// The two conversions undo each other for stored values 0 to 11: a heavy cruiser, kind 6, is
// stored as 7 and read back as 6.
int navalKindFromFile(int stored) { return stored == 0 ? NK_NONE : stored - 1; }
int navalKindToFile(int kind) { return kind == NK_NONE ? 0 : kind + 1; }

// --- cUnit

void cUnit::setName(std::wstring_view text) { name = rowSafeName(text.substr(0, kUnitNameMax)); }

void cUnit::setType(int typeCode) {
  type = typeCode;
  // The type is already stored here, so after an unknown code the unit has the new type with its
  // former category.
  int c = unitCategoryOfType(typeCode);
  if (c >= 0) {
    category = c;
    return;
  }
  std::wstring text = wformat(L"DBGINF: Unknown unit type (%d) for unit %s (ID=%d)", typeCode, name, id);
  logLine(L"%s", text);
  unitMessages().warningBox(L"DBG WARNING", text);
}

cCountry* cUnit::getCountry() const { return countryById(ownerId); }

int cUnit::addExperience(int delta) {
  // The sum saturates before it is clamped, so a huge delta cannot wrap around; 95 plus 10 gives
  // 100.
  experience = std::clamp(addSaturated(experience, delta), 0, 100);
  return experience;
}

void cUnit::attachCommander(cCommander* c) {
  commander = c;
  // An attached commander replaces the one in range. Passing null clears both links.
  commanderInRangeId = -1;
}

// --- cJednostka

const sGameConsts* cJednostka::ownerConsts() const {
  if (const cCountry* owner = getCountry()) return &owner->consts;
  cModel* game = gModel();
  return game ? &game->consts : nullptr;
}

std::vector<sHex*> cJednostka::getFreeFriendlyNeighbours() const {
  std::vector<sHex*> out;
  cModel* game = gModel();
  if (!game || !game->map) return out;
  for (int dir = 0; dir < 6; ++dir) {
    // Directions at the map's edge have no neighbour and are skipped, so the result holds at most
    // six hexes, in direction order.
    if (!game->map->hasNeighbour(col, row, dir)) continue;
    sHex* h = game->map->getNeighbour(col, row, dir);
    if (h && !h->unit && h->isLand() && h->controllerId != 0 && countryAlliedWith(ownerId, h->controllerId))
      out.push_back(h);
  }
  return out;
}

// --- constructors

cJednostkaLadowa::cJednostkaLadowa() {
  category = UC_LAND;
  turnsWithoutSupply = 1;
  commander = nullptr;
  commanderInRangeId = -1;
  if (cModel* game = gModel()) {
    // Without a live model the ID stays -1.
    id = handOutId(game->nextLandUnitId);
    turnsSinceParadrop = game->consts.getInt(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop);
  }
}

cJednostkaLotnicza::cJednostkaLotnicza() {
  category = UC_AIR;
  turnsWithoutSupply = 0;
  if (cModel* game = gModel()) id = handOutId(game->nextAirUnitId);
}

// --- into the reserve

namespace {
template <class List, class U>
void leaveMapForReserve(List* onMap, U* unit) {
  logLine(L"map --> reserve pool: %s", unit->name);
  cModel* game = gModel();
  if (game && game->map && unit->col >= 0 && unit->row >= 0 && game->map->isInside(unit->col, unit->row)) {
    sHex* hex = game->map->getHex(unit->col, unit->row);
    // The hex is cleared only if it holds this very unit; another unit standing there keeps its
    // place.
    if (hex->unit == unit) hex->unit = nullptr;
  }
  if (game && onMap) {
    // The reserve pool takes the unit over from the map's list.
    auto it =
        std::find_if(onMap->begin(), onMap->end(), [unit](const auto& owned) { return owned.get() == unit; });
    if (it != onMap->end()) {
      // Ownership moves to the pool before the erase, which would otherwise destroy the unit. The
      // object itself stays put, so the pointer remains valid below.
      game->reservePool.push_back(std::move(*it));
      onMap->erase(it);
    }
  }
  unit->inReserve = true;
  if (cCommander* c = unit->commander) {
    c->state = CS_ON_WAY_TO_HQ;
    c->assignUnit(nullptr);
  }
  unit->commander = nullptr;
  // The position is reset last because the hex lookup above needs it.
  unit->col = -1;
  unit->row = -1;
}
}  // namespace

int cJednostkaLadowa::moveToReserve() {
  cModel* game = gModel();
  leaveMapForReserve(game ? &game->landUnits : nullptr, this);
  return -1;
}

int cJednostkaLotnicza::moveToReserve() {
  cModel* game = gModel();
  leaveMapForReserve(game ? &game->airUnits : nullptr, this);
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
  // The level picks a table entry: level 1 reads offset 0, level 5 reads four strides further.
  int level = std::clamp(owner->getTechLevel(TB_AIRCRAFT), 1, 5);
  float multiplier =
      owner->consts.getReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                            kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1));
  // The product is truncated: a base of 5 times 1.5 gives 7 hexes.
  return static_cast<int>(owner->consts.getInt(base) * multiplier);
}

}  // namespace vh
