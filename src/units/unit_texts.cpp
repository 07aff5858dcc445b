/*
 * Turns a unit's type, naval kind and composition constants into display names and head counts. A
 * type becomes a string base key, with a size suffix taken from the model for divisions and corps,
 * and the text of that key is the result. Naval units try the name of their kind first and fall
 * back to the type's text. For the composition, five neighbouring constants are picked by type and
 * level, brought to a per-10 scale and then multiplied by the unit's present strength. The code
 * keeps no state of its own.
 */
#include "units/unit_texts.h"

#include <array>
#include <cmath>

#include "base/format.h"
#include "base/log.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/game_consts.h"
#include "units/unit.h"
#include "world/model.h"

namespace vh {

namespace {

// The position in the array is the naval kind's number, so the order must not change; the array
// size is also the upper bound that navalKindDisplayName checks.
constexpr std::array<const char*, 11> kNavalKindKeys = {
    "nuk_light_carrier",     "nuk_escort_carrier",    "nuk_fleet_carrier",        "nuk_small_battleship",
    "nuk_battlecruiser",     "nuk_super_battleship",  "nuk_heavy_cruiser",        "nuk_light_cruiser",
    "nuk_auxiliary_cruiser", "nuk_coastal_submarine", "nuk_long_range_submarine",
};

std::wstring unitText(std::string_view key) { return stringBase().getText(key); }

// The size index of divisions (small) or corps (large), plus one.
std::string sizedKey(const char* family, int type) {
  cModel* game = gModel();
  bool corps = type == UT_INFANTRY_CORPS || type == UT_MECHANIZED_CORPS || type == UT_ARMOURED_CORPS;
  // Without a model the size counts as 0, so the key still ends in a valid-looking "_size_1". An
  // armoured corps with largeUnitsSize 2 gives "unit_subtype_armoured_size_3"; airborne divisions
  // use the small size.
  int size = game ? (corps ? game->largeUnitsSize : game->smallUnitsSize) : 0;
  return std::string("unit_subtype_") + family + "_size_" + std::to_string(size + 1);
}

// UnitComposition/UnitType<t>_Level<l>[1]: land types 0..6 and air types 20..22, five values
// per level and five levels per type; -1 for a unit without a composition.
int compositionSlot(int type, int level) {
  if (level < 1 || level > 5) return -1;
  // Type 2 at level 3 starts at 2 * 25 + 2 * 5 = 60 slots after the first, and its five values are
  // slots 60 to 64.
  if (type >= 0 && type <= 6) return kSlot_UnitComposition_UnitType0_Level1 + type * 25 + (level - 1) * 5;
  if (type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER)
    return kSlot_UnitComposition_UnitType20_Level1 + (type - UT_FIGHTER) * 25 + (level - 1) * 5;
  return -1;
}

}  // namespace

// compositionSlot relies on evenly spaced slots; if the constants are rearranged, these checks
// stop the build instead of letting it read another type's values.
static_assert(kSlot_UnitComposition_UnitType1_Level1 == kSlot_UnitComposition_UnitType0_Level1 + 25);
static_assert(kSlot_UnitComposition_UnitType6_Level5 ==
              kSlot_UnitComposition_UnitType0_Level1 + 6 * 25 + 4 * 5);
static_assert(kSlot_UnitComposition_UnitType22_Level5 ==
              kSlot_UnitComposition_UnitType20_Level1 + 2 * 25 + 4 * 5);

std::wstring unitTypeTextKey(int type) {
  switch (type) {
    case UT_INFANTRY_DIVISION:
    case UT_INFANTRY_CORPS:
      return unitText(sizedKey("infantry", type));
    case UT_MECHANIZED_DIVISION:
    case UT_MECHANIZED_CORPS:
      return unitText(sizedKey("mechanized", type));
    case UT_ARMOURED_DIVISION:
    case UT_ARMOURED_CORPS:
      return unitText(sizedKey("armoured", type));
    case UT_AIRBORNE_DIVISION:
      return unitText(sizedKey("airborne", type));
    case UT_FIGHTER:
      return unitText("unit_subtype_air_fighter");
    case UT_TACTICAL_BOMBER:
      return unitText("unit_subtype_tactical_bomber");
    case UT_STRATEGIC_BOMBER:
      return unitText("unit_subtype_strategic_bomber");
    case UT_AIRCRAFT_CARRIER:
      return unitText("unit_subtype_aircraft_carrier");
    case UT_BATTLESHIP:
      return unitText("unit_subtype_battleship");
    case UT_CRUISER:
      return unitText("unit_subtype_cruiser");
    case UT_SUBMARINE:
      return unitText("unit_subtype_submarine");
    case UT_CARGO:
      return unitText("unit_subtype_cargo");
    case UT_AMPHIBIOUS:
      return unitText("unit_subtype_amphibious");
    case UT_MULBERRY:
      return unitText("unit_subtype_mulberry");
    default:
      return unitText("unit_subtype_unknown");
  }
}

std::wstring navalKindDisplayName(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kNavalKindKeys.size())) return {};
  return unitText(kNavalKindKeys[static_cast<size_t>(kind)]);
}

float ceilFloat(float v) { return std::ceil(v); }

std::wstring cUnit::getNavalKindName() const {
  if (category == UC_NAVAL) {
    // Reached without a usable kind, a naval unit still gets a name: NK_NONE falls through
    // silently, any other value outside the range is logged first.
    if (auto* ship = dynamic_cast<const cJednostkaMorska*>(this)) {
      int kind = ship->navalKind;
      if (kind >= 0 && kind < NK_NONE) return navalKindDisplayName(kind);
      // The log text is the system's own, kept on purpose.
      if (kind != NK_NONE) logLine(L"ERROR: invalid naval unit kind, kraszkraszkrasz");
    }
  }
  return unitTypeTextKey(type);
}

// --- composition

void cJednostka::getCompositionPer10(int32_t out[5]) const {
  // Cleared first, so that each early return below leaves five defined zeros for getComposition to
  // multiply.
  for (int i = 0; i < 5; ++i) out[i] = 0;
  if (type == UT_MULBERRY) return;
  int slot = compositionSlot(type, level);
  const sGameConsts* k = ownerConsts();
  if (slot < 0 || !k) return;
  bool land = category == UC_LAND;
  for (int i = 0; i < 5; ++i) {
    int32_t v = k->getInt(slot + i);
    // Land values are divided by ten and truncated, so 57 becomes 5; the values of other units are
    // taken as they are.
    out[i] = land ? static_cast<int32_t>(static_cast<float>(v) * 0.1f) : v;
  }
}

void cJednostka::getComposition(sUnitComposition& out) const {
  int32_t per10[5];
  getCompositionPer10(per10);
  // Strength in percent becomes a factor of ten: at 75 the factor is 7.5, and 5 per 10 gives 37.5,
  // which lround takes away from zero to 38.
  float s = static_cast<float>(strengthValue) * 0.1f;
  for (int i = 0; i < 5; ++i) out[i] = static_cast<int32_t>(std::lround(s * static_cast<float>(per10[i])));
}

}  // namespace vh
