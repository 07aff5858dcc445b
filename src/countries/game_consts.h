#pragma once
// sGameConsts: the rule constants. One global record (the game object's, from the scenario's
// consts.ini) and one per country (a copy of the global record overlaid by consts_<Name>.ini).
//
// Game code reads values directly by slot:
//   g.consts.getInt(kSlot_Railroads_MaxRepairTimeAfterOwnerChange)
//   c.consts.getReal(kSlot_Diplomacy_DelayWarEntryNumberOfDices)
//   c.consts.getInt(kSlot_MovementPointsForLandUnitOnWarfareLevels_UnitType0 + 7 * (level - 1) + type)
// For a list key, kSlot_<Section>_<Key> is the slot of its first element and kStride_<...> the
// distance between elements. The event script goes through names (findKey, setByName).
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"

namespace vh {

inline constexpr int kConstSlotCount = 1656;
// The highest slot the uninitialised check looks at; 1652 to 1655 are always set by the loader.
inline constexpr int kConstLastCheckedSlot = 1650;
inline constexpr uint32_t kConstUninitialised = 0x0BADF00D;

// Symbolic slots, one per key reading of the table (the first slot of a list).
#define CK(id, section, key, type, count, stride, slot, rule, dflt, name, flags) \
  inline constexpr int kSlot_##id = slot;                                        \
  inline constexpr int kStride_##id = stride;
#include "countries/const_keys.inc"
#undef CK
// The PossibleUnitUpgrade_Land rows hold flag indices (7 * row), not slots: use upgradeFlag().

// The land-unit upgrade flags occupy these slots as 49 bytes: flag 7 * from + to.
inline constexpr int kSlotUpgradeFlags = 1331;
inline constexpr int kUpgradeFlagCount = 49;
// Two words without keys that every loaded record holds.
inline constexpr int kSlotAlways100 = 726;
inline constexpr int kSlotAlways666 = 1269;

// The six supply tables: 51 rows (supply level 0 to 50) in consecutive slots.
enum eSupplyTable : int {
  ST_EFFECTIVITY = 418,
  ST_ACTION_POINTS = 469,
  ST_AIR_COLUMN_SHIFT = 520,
  ST_AIR_STRIKE = 571,
  ST_LAND_REPLACEMENTS = 622,
  ST_AIR_REPLACEMENTS = 673,
};
inline constexpr int kSupplyLevels = 51;
// The effectivity penalties of levels 5, 10, ... 50, from which the effectivity rows are made.
inline constexpr int kSlotEffectivityPenalty5 = 408;

// The result of a lookup by name: where the value lives in the record that was searched.
class cIniFile;

struct sConstKey {
  int index = -1;  // position of the name in the name table
  int type = 0;    // 0 integer, 1 real (upgrade flags are integers)
  int slot = -1;   // the slot, or -1 for an upgrade flag
  int flag = -1;   // the upgrade flag (7 * from + to), or -1
};

// One key reading of the key table (countries/const_keys.inc), for tools and checks.
struct sConstKeyDef {
  const char* section;
  const char* key;
  int type;    // constdef::eConstType
  int count;   // 0 for a single value, else the list's element count
  int stride;  // slot distance between list elements
  int slot;    // first slot (the first upgrade flag for PossibleUnitUpgrade_Land)
  int rule;    // constdef::eConstRule
  const char* dflt;
  const char* name;  // "=" Section/Key, "" no name, else the name
  int flags;         // constdef::eConstFlag bits
};
// The words of the key table's columns, kept out of the wider namespace.
namespace constdef {
enum eConstType : int { INT, REAL, INT_AS_REAL, REAL_AS_INT, UPGRADE };
enum eConstRule : int { DEF, BOTH, GLOBAL, REQ, DERIVED };
enum eConstFlag : int { EXACT = 1, ATLEAST = 2, PRESET = 4, FROM0 = 8, DEFBUG = 16, TOKENS = 32, LATE = 64 };
}  // namespace constdef
// The whole key table in reading order (the LATE keys stand where the file lists them).
const std::vector<sConstKeyDef>& constKeyTable();

// One entry of the name table: a Section/Key or Section/Key[i] name and its place.
struct sConstName {
  std::string name;
  int type;  // 0 integer, 1 real
  int slot;  // -1 for an upgrade flag
  int flag;  // -1 unless an upgrade flag
};
// The process-wide name table, in table order (the elements of one array stand together).
const std::vector<sConstName>& sConstKeyNames();

struct sGameConsts {
  unsigned char differs = 0;  // country record: some named value differs from the global one
  std::array<uint32_t, kConstSlotCount> words{};

  sGameConsts();

  // Slot accessors. The slot must be 0..1655.
  int32_t getInt(int slot) const { return static_cast<int32_t>(words[slot]); }
  float getReal(int slot) const { return std::bit_cast<float>(words[slot]); }
  void setInt(int slot, int32_t v) { words[slot] = static_cast<uint32_t>(v); }
  void setReal(int slot, float v) { words[slot] = std::bit_cast<uint32_t>(v); }
  bool isUninitialised(int slot) const { return words[slot] == kConstUninitialised; }

  // Land unit type `from` (0..6) may be upgraded to type `to` (0..6).
  bool upgradeFlag(int from, int to) const { return flagByte(7 * from + to) != 0; }
  unsigned char flagByte(int flag) const;
  void setFlagByte(int flag, unsigned char v);

  int impulsesPerMonth(int month) const {
    return getInt(kSlot_ImpulsesPerMonth_January + month - 1);
  }                                                                                     // month 1..12
  int supplyRow(eSupplyTable table, int level) const { return getInt(table + level); }  // level 0..50
  // The armoured division's movement at doctrine level 2: the third value of the list, which
  // counts its values from 1. The air units' danger distance and a derived default read it.
  int armourMovementAtDoctrineTwo() const {
    return getInt(kSlot_MovementPointsForLandUnitOnWarfareLevels_UnitType4 +
                  2 * kStride_MovementPointsForLandUnitOnWarfareLevels_UnitType4);
  }

  // Reads consts.ini from folder (no country name) or consts_<countryName>.ini (country mode).
  // In country mode `global` is the global record: the fallback of keys a country file lacks
  // and the record the differs flag compares with. Fails with CannotOpen when the file is
  // missing, with Malformed when it is there but refused (by the opener, the INI bounds, or a
  // value outside the tables it indexes); the record keeps the values it has then.
  sLoadResult load(const std::filesystem::path& folder, const std::wstring* countryName = nullptr,
                   const sGameConsts* global = nullptr);

  // Lookup by name (Section/Key or Section/Key[i]); logs a warning and gives nothing when the
  // table lacks the name.
  std::optional<sConstKey> findKey(std::string_view name) const;
  int32_t readInt(const sConstKey& k) const;
  double readValue(const sConstKey& k) const;  // an integer or a real, as its type says
  // Sets one value from its text form; sets the differs flag; rebuilds the supply tables when a
  // supply row was set.
  void setByName(std::string_view name, std::string_view text);
  // The largest integer a key's value may hold either way, as its file is read.
  static int largestIntegerOf(std::string_view name);
  // setByName for a country's constants as an event sets them: the value is kept only when the
  // country's constants file still reads back with it (the key's range, the rule tables' indices);
  // otherwise nothing changes and the refusal names the key and the reason.
  sLoadResult setCheckedByName(std::string_view name, std::string_view text, const std::wstring& countryName,
                               const sGameConsts& global);
  // The values of an array joined with ';'; count gets the number of values minus one.
  std::string arrayToText(std::string_view base, int* count = nullptr) const;
  // Writes consts_<countryName>.ini into folder (made when missing) with the values that differ
  // from `global`. 1 when a file was written or no name was given, 0 when nothing differed, -1
  // on failure.
  int writeCountryOverrides(const std::filesystem::path& folder, const std::wstring* countryName,
                            const sGameConsts& global);
  // The bytes of that file, made in memory and checked against what the countries reader would
  // read back from them; nothing (and the differs flag cleared) when no value differs. Fails only
  // when the read-back refuses them.
  sLoadResult countryOverridesBytes(const std::wstring& countryName, const sGameConsts& global,
                                    std::optional<std::string>& bytes);
  void rebuildSupplyTables();

  // The slots that still hold the uninitialised sentinel (0..1650).
  std::vector<int> uninitialisedSlots() const;

  // List parsing: kind 0 converts each element as an integer, kind 1 as a real; other kinds
  // skip every element. At most 999 characters are read; empty elements are dropped.
  static void parseIntList(std::vector<int>& out, std::wstring_view text, int kind);
  static void parseFloatList(std::vector<float>& out, std::wstring_view text, int kind);

 private:
  // load's reading of a store already filled from file (named in its messages).
  sLoadResult readFrom(cIniFile& ini, const std::filesystem::path& file, const std::wstring* countryName,
                       const sGameConsts* global);
};

// Compares the value behind two descriptors of one name: integers as integers, reals as reals
// (an unordered comparison counts as different).
bool constValuesEqual(const sGameConsts& a, const sConstKey& ka, const sGameConsts& b, const sConstKey& kb);

}  // namespace vh
