// The rule constants: the key table, both files, lookup and change by name, the override
// writer and the supply tables.
#include <gtest/gtest.h>

#include "base/ini_file.h"
#include "test_paths.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <sys/wait.h>

#include "base/text.h"
#include "countries/game_consts.h"
#include "test_util.h"

using namespace vh;
using namespace vh::constdef;

namespace {

// The "section/key" form is shared by the name lookup, the override map of fullIni and the
// messages of a failed load, so strings from here can be compared with those directly.
std::string fullKey(const sConstKeyDef& d) { return std::string(d.section) + "/" + d.key; }

// A row with count 0 is one value in one slot. A row with a count is a list whose elements lie
// d.stride slots apart: MovementPointsForLandUnitOnWarfareLevels/UnitType0 starts at 13 with
// stride 7, so its six elements are in 13, 20, 27, 34, 41 and 48. For an UPGRADE row d.slot is a
// flag number, not a word of the record, so it yields no slots and callers must handle its flags
// separately.
std::vector<int> defSlots(const sConstKeyDef& d) {
  std::vector<int> s;
  if (d.type == UPGRADE) return s;
  if (d.count == 0) s.push_back(d.slot);
  for (int e = 0; e < d.count; ++e) s.push_back(d.slot + d.stride * e);
  return s;
}

// A load writes these slots before it reads the file, so a missing required key here leaves the
// pre-filled value and no sentinel. The second range runs from row 0 of the land replacements to
// row 50 of the air replacements.
bool isPrefilled(int slot) {
  return (slot >= 408 && slot <= 468) || (slot >= ST_LAND_REPLACEMENTS && slot <= ST_AIR_REPLACEMENTS + 50);
}

// A value for a key that has no default: what the loader's pre-fill would leave for the
// pre-filled keys, so that a country file without them equals the global record.
std::string requiredValue(const sConstKeyDef& d) {
  // The values are tied to expectations further down. A real list counts up with a half, so five
  // elements give 1.5;2.5;3.5;4.5;5.5, and an element written to the wrong place shows. Upgrade
  // rows are all zero, which sets no flag and draws no complaint about identity or non-boolean
  // values.
  std::string key = d.key;
  if (key == "EffectivityPenalty" || key == "NoSupplyEffectivityModifierPercentage") return "0";
  if (key.starts_with("MaximumReplacementsFor")) return "100";
  if (d.type == UPGRADE) return "0;0;0;0;0;0;0";
  if (d.count == 0) return d.type == REAL ? "2.5" : "7";
  std::string out;
  for (int e = 0; e < d.count; ++e) {
    if (e) out += ';';
    out += d.type == REAL ? std::to_string(e + 1) + ".5" : std::to_string(e + 1);
  }
  return out;
}

// A consts.ini holding every key (the derived one excepted): defaults where the table has
// them, made-up values otherwise; `over` replaces values, an empty replacement drops the key.
std::string fullIni(const std::map<std::string, std::string>& over = {}) {
  // Lines are collected by section and `order` remembers when a section first appeared, so a
  // section whose keys are scattered over the table is still written as one block, in table order.
  std::vector<std::string> order;
  std::map<std::string, std::string> bodies;
  std::set<std::string> seen;
  for (const sConstKeyDef& d : constKeyTable()) {
    std::string key = fullKey(d);
    // A key read into several slots has several rows, but must be written once. The derived key is
    // skipped before it reaches `seen`, so a value given for it in `over` is still written by the
    // second loop.
    if (d.rule == DERIVED || !seen.insert(key).second) continue;
    std::string value = (d.rule == REQ || !*d.dflt) ? requiredValue(d) : d.dflt;
    if (auto it = over.find(key); it != over.end()) value = it->second;
    // The key is already in `seen` at this point, so the second loop cannot bring a dropped key
    // back.
    if (value.empty()) continue;
    if (!bodies.count(d.section)) order.push_back(d.section);
    bodies[d.section] += std::string(d.key) + " = " + value + "\r\n";
  }
  // Picks up overrides for keys the table loop did not write, adding a section where none exists
  // yet. The name must have the "section/key" form, since it is split at the first slash.
  for (const auto& [key, value] : over) {
    if (seen.count(key) || value.empty()) continue;
    std::string section = key.substr(0, key.find('/'));
    if (!bodies.count(section)) order.push_back(section);
    bodies[section] += key.substr(key.find('/') + 1) + " = " + value + "\r\n";
  }
  std::string text;
  for (const std::string& s : order) text += "[" + s + "]\r\n" + bodies[s] + "\r\n";
  return text;
}

// The search resumes one character after the last hit, so overlapping matches count too. Callers
// that match a number end the pattern with the line break, so that a shorter number cannot match
// the start of a longer one.
int countOf(const std::wstring& text, const std::wstring& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::wstring::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// One temporary folder serves as scenario folder and log folder, so a test that counts its files
// must count ConsoleOut.txt as well. `dir` is set up before the constructor body, which needs it
// for the log.
struct Scenario {
  vhtest::TempDir dir;
  sGameConsts global;
  Scenario() { vhtest::resetLog(dir); }
  void writeGlobal(const std::string& text) { vhtest::writeFile(dir / "consts.ini", text); }
  void writeCountry(const std::string& name, const std::string& text) {
    vhtest::writeFile(dir / ("consts_" + name + ".ini"), text);
  }
  // Each call overwrites consts.ini and loads into the same record, so a second call starts from
  // the values the first one left, not from a fresh record.
  bool loadGlobal(const std::string& text) {
    writeGlobal(text);
    return global.load(dir.path()).ok();
  }
  // The country record starts as a copy of the global one, and the load then reads
  // consts_<name>.ini over it. Whatever the load leaves alone therefore has the global value, and
  // `global` itself is not changed. The result goes to `loaded`, because the record is of interest
  // even when the load fails.
  sGameConsts country(const std::wstring& name, bool* loaded = nullptr) {
    sGameConsts c = global;
    bool ok = c.load(dir.path(), &name, &global).ok();
    if (loaded) *loaded = ok;
    return c;
  }
};

// An unknown name is reported as a failure and yields a number no test expects, so the empty
// lookup result is never read. EXPECT is needed here: the ASSERT macros return without a value,
// which a function returning int cannot do.
int intByName(const sGameConsts& c, const std::string& name) {
  auto k = c.findKey(name);
  EXPECT_TRUE(k) << name;
  return k ? c.readInt(*k) : -999999;
}

}  // namespace

TEST(ConstKeyTable, CountsNamesAndSlotOwnership) {
  const auto& table = constKeyTable();
  std::set<std::string> sections, keys;
  for (const auto& d : table) {
    sections.insert(d.section);
    keys.insert(fullKey(d));
  }
  EXPECT_EQ(sections.size(), 117u);
  // 849 distinct keys; NoPanzersVsPanzers is read into four slots, ArmoredCityModifier and
  // MaximumStrengthOfNavalUnits/UnitType45 into two each.
  EXPECT_EQ(keys.size(), 849u);
  // There are more rows than keys because of the keys with several slots: 849 + 3 for
  // NoPanzersVsPanzers + 1 for ArmoredCityModifier + 1 for UnitType45 = 854.
  EXPECT_EQ(table.size(), 854u);

  const auto& names = sConstKeyNames();
  EXPECT_EQ(names.size(), 1397u);
  // Lookup goes by name, so a name that occurred twice would hide one of its two values.
  std::set<std::string> distinct;
  for (const auto& n : names) distinct.insert(n.name);
  EXPECT_EQ(distinct.size(), names.size());

  // Two number spaces are checked apart: `owner` maps a word of the record to the key read into
  // it, while `flags` holds upgrade flag numbers, which start again from low values and would
  // clash with slot numbers in one map.
  std::map<int, std::string> owner;
  std::set<int> flags;
  for (const auto& d : table) {
    if (d.type == UPGRADE) {
      for (int e = 0; e < d.count; ++e) EXPECT_TRUE(flags.insert(d.slot + e).second);
    }
    for (int s : defSlots(d)) {
      // emplace does not replace an existing entry, so on a clash owner[s] still names the first
      // key and the message shows both.
      EXPECT_TRUE(owner.emplace(s, fullKey(d)).second)
          << "slot " << s << " read by " << owner[s] << " and " << fullKey(d);
      // The words from kSlotUpgradeFlags to 1343 hold the packed upgrade flags, and no ordinary
      // key may be read into them.
      EXPECT_TRUE(s >= 1 && s <= 1655 && !(s >= kSlotUpgradeFlags && s <= 1343)) << s;
    }
  }
  // Seven types with seven targets each make 49 flags. The flag number is type * 7 + target, both
  // counted from 0: UnitType2[4] is 2 * 7 + 3 = 17, the number findKey gives for it.
  EXPECT_EQ(flags.size(), 49u);
  EXPECT_EQ(*flags.rbegin(), 48);
  // The free slots: the words set by the loader and the derived supply rows.
  std::set<int> freeSlots = {kSlotAlways100, kSlotAlways666};
  // Row 0 of the effectivity table has a key of its own. Rows 1 to 50 are computed from the
  // penalties, so no key may claim them.
  for (int n = 1; n <= 50; ++n) freeSlots.insert(ST_EFFECTIVITY + n);
  for (int t :
       {ST_ACTION_POINTS, ST_AIR_COLUMN_SHIFT, ST_AIR_STRIKE, ST_LAND_REPLACEMENTS, ST_AIR_REPLACEMENTS})
    for (int n = 0; n <= 50; ++n)
      if (n % 5 != 0 || n == 0) freeSlots.insert(t + n);
  for (int s = 1; s <= 1650; ++s) {
    if (s >= kSlotUpgradeFlags && s <= 1343) continue;
    // The comparison works both ways: a slot with neither a key nor a place in the free list
    // fails, and so does a slot with both.
    EXPECT_EQ(owner.count(s) == 0, freeSlots.count(s) == 1) << "slot " << s;
  }
  for (int s : {1652, 1653, 1654, 1655}) EXPECT_EQ(owner.count(s), 1u) << s;
  // Array elements stand together, in element order.
  for (size_t i = 1; i < names.size(); ++i) {
    const std::string& a = names[i - 1].name;
    const std::string& b = names[i].name;
    size_t ba = a.rfind('['), bb = b.rfind('[');
    if (ba != std::string::npos && bb != std::string::npos && a.substr(0, ba) == b.substr(0, bb)) {
      EXPECT_EQ(std::atoi(b.c_str() + bb + 1), std::atoi(a.c_str() + ba + 1) + 1) << b;
    }
  }
}

TEST(ConstKeyTable, SymbolicSlots) {
  EXPECT_EQ(kSlot_ImpulsesPerMonth_January, 1);
  EXPECT_EQ(kSlot_Railroads_RepairChanceForWeather, 1617);
  // The third element lies two strides after the first. The result, 31, is the slot that looking
  // up UnitType4[3] by name must return.
  EXPECT_EQ(kSlot_MovementPointsForLandUnitOnWarfareLevels_UnitType4 +
                2 * kStride_MovementPointsForLandUnitOnWarfareLevels_UnitType4,
            31);
  EXPECT_EQ(kSlot_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4, 323);
  EXPECT_EQ(kSlot_Interception_AirFighterInterceptionThreshold, 1652);
}

TEST(GameConsts, ConstructionPresetsTheSentinel) {
  sGameConsts c;
  EXPECT_EQ(c.differs, 0);
  EXPECT_EQ(c.getInt(0), 0);
  EXPECT_EQ(c.getInt(1651), 0);
  // The sentinel fills slots 1 to 1650. Slots 0 and 1651 begin as 0 and are not counted as
  // uninitialised, which is why the list has exactly 1650 entries.
  for (int s : {1, 500, 1331, 1650}) EXPECT_TRUE(c.isUninitialised(s)) << s;
  EXPECT_EQ(c.uninitialisedSlots().size(), 1650u);
}

TEST(GameConsts, OnlyJanuaryUsesDefaultsAndReportsEveryRequiredSlotOnce) {
  Scenario s;
  // The load succeeds although nearly every required key is missing: a missing key is logged and
  // keeps the sentinel, but does not fail the load.
  ASSERT_TRUE(s.loadGlobal("[ImpulsesPerMonth]\r\nJanuary = 5\r\n"));
  EXPECT_EQ(s.global.impulsesPerMonth(1), 5);
  for (int m = 2; m <= 12; ++m) EXPECT_EQ(s.global.impulsesPerMonth(m), 4) << m;
  EXPECT_EQ(s.global.getInt(kSlot_SupplyFromBombers_MaxValue), 20);
  EXPECT_FLOAT_EQ(s.global.getReal(kSlot_Weather_MudMoveCostModifier), 150.0f);
  EXPECT_EQ(s.global.getInt(kSlot_UnitConstraints_MaxUnitEffectiveness), -1);
  EXPECT_EQ(s.global.getInt(kSlot_UpkeepCost_UpkeepValueUnitType0), 1);
  EXPECT_EQ(s.global.getInt(kSlot_StrategicBombardment_BomberModifierOnLevels + 4), 200);
  EXPECT_EQ(s.global.getInt(kSlotAlways100), 100);
  EXPECT_FLOAT_EQ(s.global.getReal(kSlotAlways666), 666.0f);
  // These three rows have no key and the rebuild leaves row 0 alone, so the values must come from
  // the loader itself.
  EXPECT_EQ(s.global.supplyRow(ST_ACTION_POINTS, 0), 100);
  EXPECT_EQ(s.global.supplyRow(ST_AIR_COLUMN_SHIFT, 0), -4);
  EXPECT_EQ(s.global.supplyRow(ST_AIR_STRIKE, 0), 50);

  // Expected: the required keys' slots without the pre-filled ones, the rows the rebuild
  // copies from them, and the upgrade-flag words.
  std::set<int> expected;
  // Required upgrade rows add nothing here, since defSlots is empty for them. Their words are
  // added by number below.
  for (const auto& d : constKeyTable())
    if (d.rule == REQ)
      for (int slot : defSlots(d))
        if (!isPrefilled(slot)) expected.insert(slot);
  // The source rows 5, 10 and so on up to 50 still hold the sentinel, and the rebuild copies it to
  // the rows between. Effectivity is absent because its penalties are pre-filled, and the
  // replacement tables because their rows are.
  for (int t : {ST_ACTION_POINTS, ST_AIR_COLUMN_SHIFT, ST_AIR_STRIKE})
    for (int n = 1; n <= 50; ++n) expected.insert(t + n);
  for (int s2 = kSlotUpgradeFlags; s2 <= 1343; ++s2) expected.insert(s2);
  std::vector<int> got = s.global.uninitialisedSlots();
  EXPECT_EQ(std::set<int>(got.begin(), got.end()), expected);

  std::wstring log = vhtest::readLogText();
  // The line break at the end of the pattern matters: without it offset 13 would also match the
  // lines for 130 to 139. The total below then proves that no further slot was reported.
  for (int slot : expected)
    EXPECT_EQ(
        countOf(log, L"ERROR: Uninitialized constant of None on offset " + std::to_wstring(slot) + L"\r\n"),
        1)
        << slot;
  EXPECT_EQ(countOf(log, L"ERROR: Uninitialized constant of"), static_cast<int>(expected.size()));
}

TEST(GameConsts, MissingConstsIni) {
  Scenario s;
  EXPECT_FALSE(s.global.load(s.dir.path()));
  EXPECT_EQ(countOf(vhtest::readLogText(), L"ERROR unable to open consts.ini"), 1);
  // A file that cannot be opened ends the load before the pre-fill and the defaults, so the whole
  // record still holds the sentinel.
  EXPECT_EQ(s.global.uninitialisedSlots().size(), 1650u);
}

TEST(GameConsts, FullFileLeavesNothingUninitialised) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  EXPECT_TRUE(s.global.uninitialisedSlots().empty());
  EXPECT_EQ(countOf(vhtest::readLogText(), L"Uninitialized"), 0);
}

// Each case writes one key into an otherwise complete file and reads one slot back. `real` says
// how the slot is stored, not how its text is read: WinterMoveCostModifier is cut to the integer
// 150 and then kept as a real. Integers are cut toward zero, so -3.7 gives -3. For the keys with
// several slots the slot read is not the first, which shows that the value reached the later ones.
TEST(GameConsts, ReadingRules) {
  struct Case {
    const char* key;
    const char* text;
    int slot;
    double want;
    bool real;
  };
  const Case cases[] = {
      {"Weather/WinterMoveCostModifier", "150.7", kSlot_Weather_WinterMoveCostModifier, 150, true},
      {"AmphibiousInvasion/AttackersAdvantageModifier", "2.9",
       kSlot_AmphibiousInvasion_AttackersAdvantageModifier, 2, false},
      {"UpkeepCost/UpkeepValueUnitType3", "-3.7", kSlot_UpkeepCost_UpkeepValueUnitType3, -3, false},
      {"Nuke/RangeOfDestruction", "  12 ", kSlot_Nuke_RangeOfDestruction, 12, false},
      {"CitySiege/MaxOdds", "1.5e1", kSlot_CitySiege_MaxOdds, 15, true},
      {"ShoreBombardment/EffectivityModifierOnLevels", "100;110.9;120;130;140",
       kSlot_ShoreBombardment_EffectivityModifierOnLevels + 1, 110, true},
      {"MaximumStrengthOfNavalUnits/UnitType45", "9", kSlot_MaximumStrengthOfNavalUnits_UnitType45_2, 9,
       false},
      {"LandCombatAttackerModifiers/NoPanzersVsPanzers", "0.25",
       kSlot_LandCombatAttackerModifiers_NoPanzersVsPanzers_4, 0.25, true},
      {"LandCombatAttackerModifiers/ArmoredCityModifier", "0.75",
       kSlot_LandCombatAttackerModifiers_ArmoredCityModifier_1, 0.75, true},
  };
  for (const Case& c : cases) {
    Scenario s;
    ASSERT_TRUE(s.loadGlobal(fullIni({{c.key, c.text}})));
    // The fractions used, 0.25 and 0.75, are exact in a float, so comparing as double needs no
    // tolerance.
    double got = c.real ? s.global.getReal(c.slot) : s.global.getInt(c.slot);
    EXPECT_DOUBLE_EQ(got, c.want) << c.key << " = " << c.text;
  }
}

// A value that is no number, or one past its key's range, is refused as the CSV files' numbers
// are, naming the file, the key and the reason; its key keeps the value it held.
TEST(GameConsts, AValueThatIsNoNumberIsRefusedNamingTheKey) {
  struct Case {
    const char* key;
    const char* text;
    const char* reason;
  };
  // The cases separate three limits. 1e39 fits a double but not a float, 2147483648 is one past
  // the largest 32-bit integer, and 2147483647 fits but exceeds the key's own range. That range
  // depends on the key: 10000 either way for Nuke/RangeOfDestruction, 10000000 for the unit
  // compositions. In a list, one bad element is enough to refuse it.
  const Case cases[] = {
      {"CitySiege/MaxOdds", "nan", "is not a number"},
      {"CitySiege/MaxOdds", "inf", "is out of the range of its key"},
      {"CitySiege/MaxOdds", "-inf", "is out of the range of its key"},
      {"CitySiege/MaxOdds", "1e39", "is out of the range of its key"},
      {"Nuke/RangeOfDestruction", "12abc", "is not a number"},
      {"Nuke/RangeOfDestruction", "2147483648", "is out of the range of its key"},
      // An integer the rules would add up and multiply into an overflow.
      {"Nuke/RangeOfDestruction", "2147483647", "is out of the range of its key, -10000 to 10000"},
      {"Nuke/RangeOfDestruction", "-10001", "is out of the range of its key, -10000 to 10000"},
      {"UnitComposition/UnitType1_Level5", "10000001",
       "is out of the range of its key, -10000000 to 10000000"},
      {"ShoreBombardment/EffectivityModifierOnLevels", "100;nan;120;130;140", "is not a number"},
  };
  for (const Case& c : cases) {
    Scenario s;
    // A complete file is loaded first so that the key holds a real value. The second load goes
    // into the same record and its text differs in this one key, so comparing all words shows both
    // that the key kept its value and that nothing else moved.
    ASSERT_TRUE(s.loadGlobal(fullIni({})));
    const sGameConsts before = s.global;
    s.writeGlobal(fullIni({{c.key, c.text}}));
    const sLoadResult r = s.global.load(s.dir.path());
    EXPECT_FALSE(r.ok()) << c.key << " = " << c.text;
    const std::string message = toUtf8(r.message);
    EXPECT_NE(message.find("consts.ini: " + std::string(c.key) + " = \""), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_TRUE(s.global.words == before.words) << c.key << " = " << c.text;
  }
}

TEST(GameConsts, SafeDistanceDefaultsFromMovementPoints) {
  Scenario s;
  // The full file leaves the derived key out, so it is computed. Both expected results are 1.3
  // times the third element of UnitType4: 3 * 1.3 = 3.9 here and 10 * 1.3 = 13 for the country.
  ASSERT_TRUE(s.loadGlobal(fullIni({{"MovementPointsForLandUnitOnWarfareLevels/UnitType4", "1;2;3;4;5;6"}})));
  EXPECT_FLOAT_EQ(s.global.getReal(kSlot_AiAirUnitsSafeDistance_DistanceFromEnemy), 3.9f);
  // The country computes it from its own movement points.
  s.writeCountry("Gallia", "[MovementPointsForLandUnitOnWarfareLevels]\r\nUnitType4 = 1;2;10;4;5;6\r\n");
  sGameConsts g = s.country(L"Gallia");
  EXPECT_FLOAT_EQ(g.getReal(kSlot_AiAirUnitsSafeDistance_DistanceFromEnemy), 13.0f);
}

TEST(GameConsts, LogLinesOfDefenderModifiersAndAirCompositions) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni(
      {{"LandCombatDefenderModifiers/Hills", "1.5"}, {"UnitComposition/UnitType21_Level3", "9;8;7;6;5"}})));
  std::wstring log = vhtest::readLogText();
  EXPECT_EQ(countOf(log, L" None DEFBUG : LandCombatDefenderModifiers/Hills || 1.500000 \r\n"), 1);
  EXPECT_EQ(countOf(log, L"DEFBUG"), 10);
  // The three numbers are air type, level and element, counted from 0: UnitType21 gives 1, Level3
  // gives 2, and elements 0 and 4 of its list hold 9 and 5.
  EXPECT_EQ(countOf(log, L"tokenzing 1 2 0 = 9 END\r\n"), 1);
  EXPECT_EQ(countOf(log, L"tokenzing 1 2 4 = 5 END\r\n"), 1);
  EXPECT_EQ(countOf(log, L"tokenzing"), 3 * 5 * 5);  // three air types, five levels, five elements
}

// What happens to a list of the wrong length depends on its key, and in none of these cases does
// it fail the load, unlike an element that is no number. Some lists are dropped whole, some take
// what fits, and some fill the rest from their default. Where `want` is longer than the list, its
// last entry is the first slot of the next key and shows that nothing spilled over.
TEST(GameConsts, ListsShorterOrLongerThanTheirKeys) {
  struct Case {
    const char* key;
    const char* text;
    int slot, stride;
    std::vector<int> want;  // kConstUninitialised stands for "kept the sentinel"
  };
  const int U = static_cast<int>(kConstUninitialised);
  // UnitType0 needs exactly six elements, so five or seven leave all six slots untouched, while
  // empty pieces between semicolons are not counted. RepairChanceForWeather takes the first three
  // of a longer list but refuses a shorter one. DefenderLossesLevelModSmall keeps 20;40;80 from
  // its default after the given 5;15. StrengthLostPercentageForDiceRolls stores the two it gets
  // and leaves the other four uninitialised. Empty text makes fullIni drop the key, so its default
  // or the sentinel remains.
  const Case cases[] = {
      {"MovementPointsForLandUnitOnWarfareLevels/UnitType0", "2;2;2;2;2", 13, 7, {U, U, U, U, U, U}},
      {"MovementPointsForLandUnitOnWarfareLevels/UnitType0", "2;2;2;2;2;2;2", 13, 7, {U, U, U, U, U, U}},
      {"MovementPointsForLandUnitOnWarfareLevels/UnitType0", ";1;;2;3;4;5;6;", 13, 7, {1, 2, 3, 4, 5, 6}},
      {"Railroads/RepairChanceForWeather", "90;50;25;10", 1617, 1, {90, 50, 25}},
      {"Railroads/RepairChanceForWeather", "90;50", 1617, 1, {U, U, U}},
      {"CRTInAirStrikeForDiceRolls/DefenderLossesLevelModSmall", "5;15", 781, 1, {5, 15, 20, 40, 80, 0}},
      {"CRTInAirStrikeForDiceRolls/DefenderLossesLevelModSmall", "1;2;3;4;5;6;7", 781, 1, {1, 2, 3, 4, 5, 0}},
      {"CRTInAirStrikeForDiceRolls/DefenderLossesLevelModLarge", "", 786, 1, {0, 5, 10, 20, 40}},
      {"StrategicBombardment/StrengthLostPercentageForDiceRolls", "1;2", 1170, 1, {1, 2, U, U, U, U, 100}},
      {"StrategicBombardment/StrengthLostPercentageForDiceRolls",
       "1;2;3;4;5;6;7;8",
       1170,
       1,
       {1, 2, 3, 4, 5, 6, 100}},
      {"UnitComposition/UnitType0_Level1", "1;2;3;4;5;6", 1366, 1, {U, U, U, U, U, 1}},
      {"AttackCost/WarfareLevel0", "", 377, 1, {U}},
  };
  for (const Case& c : cases) {
    Scenario s;
    std::map<std::string, std::string> over = {{c.key, c.text}};
    // Lists that normally come from the file start uninitialised so "kept" shows.
    std::string text = fullIni(over);
    ASSERT_TRUE(s.loadGlobal(text));
    for (size_t e = 0; e < c.want.size(); ++e)
      EXPECT_EQ(s.global.getInt(c.slot + c.stride * static_cast<int>(e)), c.want[e])
          << c.key << " = " << c.text << " element " << e;
  }
}

TEST(GameConsts, LongListTextIsCutAt999Characters) {
  std::wstring text(996, L' ');
  text += L"12;34;56";
  std::vector<int> ints;
  sGameConsts::parseIntList(ints, text, 0);
  EXPECT_EQ(ints, std::vector<int>({12}));  // only "12;" lies within the first 999 characters
}

// `kind` decides how the text is read, whichever parser is called: 0 reads integers, so even the
// real list gets 1 from "1.9", and 1 reads reals, which the integer list then cuts. Another kind
// gives an empty list. The parsers themselves accept " 5x" as 5 and "y" as 0; the refusal of such
// text belongs to the load of a file.
TEST(GameConsts, ListParsers) {
  struct Case {
    const wchar_t* text;
    int kind;
    std::vector<int> ints;
    std::vector<float> reals;
  };
  const Case cases[] = {
      {L"1;2;3", 0, {1, 2, 3}, {1, 2, 3}},
      {L";;1;;-2;", 0, {1, -2}, {1, -2}},
      {L"1.9;-2.9;3e1", 1, {1, -2, 30}, {1.9f, -2.9f, 30}},
      {L"1.9;-2.9", 0, {1, -2}, {1, -2}},
      {L"1;2", 7, {}, {}},
      {L"", 0, {}, {}},
      {L" 5x;y", 0, {5, 0}, {5, 0}},
  };
  for (const Case& c : cases) {
    // Both vectors start with an element in them, so the comparison also shows that a parser
    // clears its output, even when it finds nothing to put there.
    std::vector<int> ints{99};
    std::vector<float> reals{99};
    sGameConsts::parseIntList(ints, c.text, c.kind);
    sGameConsts::parseFloatList(reals, c.text, c.kind);
    EXPECT_EQ(ints, c.ints) << c.text;
    ASSERT_EQ(reals.size(), c.reals.size()) << c.text;
    for (size_t i = 0; i < reals.size(); ++i) EXPECT_FLOAT_EQ(reals[i], c.reals[i]) << c.text;
  }
}

TEST(GameConsts, UpgradeFlags) {
  Scenario s;
  // UnitType3 names itself as a target (element 4 is type 3) and has a 2 at the end. The first is
  // logged as an error but the flag is still set, and the second draws a warning and counts as 0.
  // The single "1" for UnitType5 sets target 0 and leaves the remaining six clear.
  ASSERT_TRUE(s.loadGlobal(fullIni({{"PossibleUnitUpgrade_Land/UnitType2", "0;0;0;1;0;0;0"},
                                    {"PossibleUnitUpgrade_Land/UnitType3", "0;0;0;1;0;0;2"},
                                    {"PossibleUnitUpgrade_Land/UnitType5", "1"}})));
  for (int to = 0; to < 7; ++to) EXPECT_EQ(s.global.upgradeFlag(2, to), to == 3) << to;
  // Element names count from 1 and upgradeFlag counts targets from 0, so [4] is target 3.
  EXPECT_EQ(intByName(s.global, "PossibleUnitUpgrade_Land/UnitType2[4]"), 1);
  EXPECT_EQ(intByName(s.global, "PossibleUnitUpgrade_Land/UnitType2[3]"), 0);
  EXPECT_TRUE(s.global.upgradeFlag(3, 3));
  EXPECT_FALSE(s.global.upgradeFlag(3, 6));
  EXPECT_TRUE(s.global.upgradeFlag(5, 0));
  for (int to = 1; to < 7; ++to) EXPECT_FALSE(s.global.upgradeFlag(5, to)) << to;
  std::wstring log = vhtest::readLogText();
  EXPECT_EQ(
      countOf(
          log,
          L"ERROR: invalid value of PossibleUnitUpgrade_Land in const file of 'None', identity upgrade\r\n"),
      1);
  EXPECT_EQ(countOf(log,
                    L"Warning: invalid value of PossibleUnitUpgrade_Land in const file of 'None', "
                    L"non-boolean value 2\r\n"),
            1);
  EXPECT_TRUE(s.global.uninitialisedSlots().empty());

  // Set by name like any integer: 1 sets the flag, anything else clears it.
  sGameConsts c = s.global;
  c.setByName("PossibleUnitUpgrade_Land/UnitType2[7]", "1");
  EXPECT_TRUE(c.upgradeFlag(2, 6));
  c.setByName("PossibleUnitUpgrade_Land/UnitType2[7]", "2");
  EXPECT_FALSE(c.upgradeFlag(2, 6));
}

TEST(GameConsts, CountryFileWithOneDifferingKeyIsWrittenBackAlone) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  s.writeCountry("Germania", "[Diplomacy]\r\nDelayWarEntryNumberOfDices = 4\r\n");
  // Emptying the log after the global load means that any text found later must come from the
  // country's load.
  vhtest::resetLog(s.dir);
  bool loaded = false;
  sGameConsts g = s.country(L"Germania", &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(vhtest::readLogText(), L"");  // the log is off during a country's load
  EXPECT_TRUE(consoleLog().isEnabled());
  EXPECT_FLOAT_EQ(g.getReal(kSlot_Diplomacy_DelayWarEntryNumberOfDices), 4.0f);
  EXPECT_EQ(g.differs, 1);
  // Equality over the whole record also covers the supply keys missing from the country file. They
  // fall back to the pre-fill, not to the global values, and match because requiredValue writes
  // the same numbers into the global file.
  for (int slot = 0; slot < kConstSlotCount; ++slot) {
    if (slot == kSlot_Diplomacy_DelayWarEntryNumberOfDices) continue;
    EXPECT_EQ(g.words[slot], s.global.words[slot]) << slot;
  }

  vhtest::TempDir out;
  std::wstring name = L"Germania";
  // The result 1 means a file was written. A single real is written with four decimals, whereas
  // the elements of an array get the shortest form, such as 0.3 or 150.
  EXPECT_EQ(g.writeCountryOverrides(out.path(), &name, s.global), 1);
  EXPECT_EQ(vhtest::readFile(out / "consts_Germania.ini"),
            "\r\n[Diplomacy]\r\nDelayWarEntryNumberOfDices = 4.0000\r\n");
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(out.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
  EXPECT_TRUE(consoleLog().isEnabled());
}

TEST(GameConsts, CountryFileLeavesTheLogAsItFoundIt) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  s.writeCountry("Germania", "[Diplomacy]\r\nDelayWarEntryNumberOfDices = 4\r\n");
  // Loading and writing switch the log off for a while and must put back the state they found.
  // Starting from false catches code that simply switches it on at the end.
  for (bool on : {false, true}) {
    consoleLog().setEnabled(on);
    bool loaded = false;
    s.country(L"Germania", &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(consoleLog().isEnabled(), on);
    vhtest::TempDir out;
    std::wstring name = L"Germania";
    s.country(L"Germania", &loaded).writeCountryOverrides(out.path(), &name, s.global);
    EXPECT_EQ(consoleLog().isEnabled(), on);
  }
  // The log is shared by the whole process, so it has to be on again for the tests that follow.
  consoleLog().setEnabled(true);
}

TEST(GameConsts, CountryFileFallbacks) {
  Scenario s;
  // The values are chosen to differ from the defaults and from the pre-fill, so that each number
  // read from the country's record tells which source it came from.
  ASSERT_TRUE(
      s.loadGlobal(fullIni({{"SupplyLevels/NoSupplyEffectivityModifierPercentage", "30"},
                            {"UnitsPerformanceInRelationsToSupplyAt50/EffectivityPenalty", "2"},
                            {"UnitsPerformanceInRelationsToSupplyAt10/MaximumReplacementsForLandUnits", "80"},
                            {"UnitsPerformanceInRelationsToSupplyAt10/ActionPointsPenalty", "30"},
                            {"EffectivityBonusForEachWarfareDoctrineLevel/EffectivityBonusPercentage", "25"},
                            {"Interception/AirFighterInterceptionThreshold", "8"},
                            {"Nuke/RangeOfDestruction", "4"},
                            {"NavalBattle/ChanceForTurns", "1;2;3;4;5"}})));
  ASSERT_EQ(s.global.supplyRow(ST_EFFECTIVITY, 0), 30);
  // The penalty of 2 at supply 50 is taken off once per row going down from 50: 98, 96, 94, 92
  // and, at row 46, 90.
  ASSERT_EQ(s.global.supplyRow(ST_EFFECTIVITY, 46), 90);
  s.writeCountry("Italia", "[ImpulsesPerMonth]\r\nJanuary = 9\r\n");
  sGameConsts c = s.country(L"Italia");
  struct Case {
    const char* what;
    int slot;
    int want;
  };
  // A key missing from a country file has one of several fates. Pre-filled supply keys go back to
  // 0 or 100 whatever the global file says, and effectivity is rebuilt from those. Some keys take
  // the table's default, here 20 and 5 where the global values are 25 and 8. Others keep the
  // global value. January is not read from a country file, so its 9 is ignored and the global 4
  // stays.
  const Case cases[] = {
      {"pre-filled effectivity row 0", ST_EFFECTIVITY + 0, 0},
      {"pre-filled penalty of level 50", kSlotEffectivityPenalty5 + 9, 0},
      {"effectivity rebuilt from the pre-fill", ST_EFFECTIVITY + 46, 100},
      {"pre-filled land replacements", ST_LAND_REPLACEMENTS + 10, 100},
      {"required key kept from the global record", ST_ACTION_POINTS + 10, 30},
      {"default in both files", kSlot_EffectivityBonusForEachWarfareDoctrineLevel_EffectivityBonusPercentage,
       20},
      {"late default in both files", kSlot_Interception_AirFighterInterceptionThreshold, 5},
      {"plain default falls back to the global value", kSlot_Nuke_RangeOfDestruction, 4},
      {"list default falls back to the global values", kSlot_NavalBattle_ChanceForTurns + 2, 3},
      {"consts.ini only", kSlot_ImpulsesPerMonth_January, 4},
  };
  for (const Case& k : cases) EXPECT_EQ(c.getInt(k.slot), k.want) << k.what;
  EXPECT_EQ(c.differs, 1);
}

// A country "differs" when one value of its record is not the global one, whatever the kind.
TEST(GameConsts, CountryDiffersOnlyWhereAValueDiffers) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni({{"PossibleUnitUpgrade_Land/UnitType2", "0;0;0;1;0;0;0"},
                                    {"Diplomacy/DelayWarEntryNumberOfDices", "3"}})));
  // The flag follows the values and not the presence of a key, so repeating the global value
  // counts as no difference. The empty file gives 0 because the global supply keys here equal the
  // pre-fill.
  const struct {
    const char* file;
    int differs;
  } cases[] = {
      {"", 0},
      {"[ImpulsesPerMonth]\r\nJanuary = 9\r\n", 0},  // a key of consts.ini only
      {"[Diplomacy]\r\nDelayWarEntryNumberOfDices = 3\r\n", 0},
      {"[Diplomacy]\r\nDelayWarEntryNumberOfDices = 4\r\n", 1},
      {"[PossibleUnitUpgrade_Land]\r\nUnitType2 = 0;0;0;1;0;0;0\r\n", 0},
      {"[PossibleUnitUpgrade_Land]\r\nUnitType2 = 0;0;0;1;0;0;1\r\n", 1},
  };
  for (const auto& c : cases) {
    s.writeCountry("Italia", c.file);
    EXPECT_EQ(s.country(L"Italia").differs, c.differs) << c.file;
  }
}

TEST(GameConsts, MissingCountryFileIsSilentAndKeepsTheGlobalRecord) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  vhtest::resetLog(s.dir);
  // Unlike a missing consts.ini, a missing country file is an ordinary case: the load reports
  // failure, but writes nothing to the log and leaves the copied record as it was.
  bool loaded = true;
  sGameConsts c = s.country(L"Polonia", &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(vhtest::readLogText(), L"");
  EXPECT_EQ(c.words, s.global.words);
  EXPECT_EQ(c.differs, 0);
  EXPECT_TRUE(consoleLog().isEnabled());
}

TEST(GameConsts, CountryNamesThatCannotNameAFile) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  std::filesystem::create_directories(s.dir / "sub");
  vhtest::writeFile(s.dir / "sub" / "consts_x.ini", "[Nuke]\r\nRangeOfDestruction = 9\r\n");
  for (const wchar_t* name : {L"", L"..", L"../sub/x", L"a\\b", L"a:b", L"100%"}) {
    // The log is emptied for each name, so the count of one message applies to that name alone.
    vhtest::resetLog(s.dir);
    std::wstring n = name;
    sGameConsts c = s.global;
    EXPECT_FALSE(c.load(s.dir.path(), &n, &s.global)) << n;
    EXPECT_EQ(c.words, s.global.words);
    EXPECT_EQ(countOf(vhtest::readLogText(), L"cannot name a constants file"), 1) << n;
    // The record is changed first because an unchanged one would return 0 without a file. With a
    // real difference the -1 can only come from the name.
    c.setByName("Nuke/RangeOfDestruction", "3");
    EXPECT_EQ(c.writeCountryOverrides(s.dir.path(), &n, s.global), -1) << n;
    EXPECT_TRUE(consoleLog().isEnabled());
  }
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(s.dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 3);  // consts.ini, ConsoleOut.txt, sub
}

TEST(GameConsts, FindKeyTypesAndPlaces) {
  sGameConsts c;
  struct Case {
    const char* name;
    bool found;
    int type, slot, flag;
  };
  // Type 0 is an integer and 1 a real. An upgrade flag has no slot, so it has slot -1 and a flag
  // number, and for other keys the flag is -1. UnitType21_Level2[3] shows how compositions are
  // laid out: 25 slots per type, 5 per level, so 8 types, one level and two elements after 1366.
  // Lookup is case-sensitive, an index past the end is not found, and some keys with a slot, such
  // as UpkeepValueUnitType0, have no name here.
  const Case cases[] = {
      {"ImpulsesPerMonth/January", true, 0, 1, -1},
      {"LandCombatAttackerModifiers/1DirectionAttack", true, 1, 246, -1},
      {"LandCombatAttackerModifiers/NoPanzersVsPanzers", true, 1, 244, -1},
      {"LandCombatAttackerModifiers/ArmoredCityModifier", true, 1, 268, -1},
      {"MovementPointsForLandUnitOnWarfareLevels/UnitType4[3]", true, 0, 31, -1},
      {"CRTDefenderLossesInAirCombatForDiceRolls/Column-4[2]", true, 0, 278, -1},
      {"UnitComposition/KilledPartOnStrengthDecrease[0]", true, 1, 1633, -1},
      {"UnitComposition/UnitType21_Level2[3]", true, 0, 1366 + 25 * 8 + 5 + 2, -1},
      {"PossibleUnitUpgrade_Land/UnitType2[4]", true, 0, -1, 17},
      {"ReduceRaiderLosses/Light_carrier", true, 0, 389, -1},
      {"CarrierRecon/MaximumAberration", true, 0, 1268, -1},
      {"AirStrikeEffectivenessModifiers/AttackerLevel0", true, 0, 738, -1},
      {"ConvoyTransportCost/SupplyUnitType20", true, 1, 1147, -1},
      {"SupplyLevels/LandUnitMaxSupplyAtEnemyTerritory", true, 0, 724, -1},
      {"Interception/AirFighterInterceptionThreshold", true, 0, 1652, -1},
      {"Mulberry/SupplyGeneratedByMulberry", true, 1, 1208, -1},
      {"AmphibiousInvasion/AttackersAdvantageModifier", true, 0, 1271, -1},
      {"ShoreBombardment/EffectivityModifierOnLevels[5]", true, 1, 1242, -1},
      {"Foo/Bar", false, 0, 0, 0},
      {"impulsesPerMonth/January", false, 0, 0, 0},
      {"LandCombatDefenderModifiers/NearbyDefendersValue", false, 0, 0, 0},
      {"ReduceRaidersLossesSubtypes/Light_carrier", false, 0, 0, 0},
      {"UnitComposition/KilledPartOnStrengthDecrease[5]", false, 0, 0, 0},
      {"RangesBasicValue/ShoreBombardment", false, 0, 0, 0},
      {"Technology/NOT_USEDMaxLevel", false, 0, 0, 0},
      {"UpkeepCost/UpkeepValueUnitType0", false, 0, 0, 0},
  };
  vhtest::TempDir dir;
  for (const Case& k : cases) {
    vhtest::resetLog(dir);
    auto key = c.findKey(k.name);
    ASSERT_EQ(key.has_value(), k.found) << k.name;
    if (key) {
      EXPECT_EQ(key->type, k.type) << k.name;
      EXPECT_EQ(key->slot, k.slot) << k.name;
      EXPECT_EQ(key->flag, k.flag) << k.name;
      // The index must lead back to the same entry in the name list, so a found key can be turned
      // into its name again.
      EXPECT_EQ(sConstKeyNames()[key->index].name, k.name);
      EXPECT_EQ(vhtest::readLogText(), L"");
    } else {
      EXPECT_EQ(countOf(vhtest::readLogText(),
                        L"WARNING: unable to find const parameter \"" + widen(k.name) + L"\"\r\n"),
                1)
          << k.name;
    }
  }
}

TEST(GameConsts, SetByNameRebuildsTheSupplyTables) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  sGameConsts c = s.global;
  c.setByName("UnitsPerformanceInRelationsToSupplyAt50/EffectivityPenalty", "10");
  // Starting from 100, each of rows 50 to 46 loses 10. The penalties of the lower levels are 0, so
  // the 50 reached at row 46 carries on down to row 1.
  const int want[] = {90, 80, 70, 60, 50};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.supplyRow(ST_EFFECTIVITY, 50 - i), want[i]) << 50 - i;
  for (int n = 1; n <= 45; ++n) EXPECT_EQ(c.supplyRow(ST_EFFECTIVITY, n), 50) << n;
  EXPECT_EQ(c.differs, 1);

  sGameConsts a = s.global;
  std::vector<int> before;
  for (int n = 0; n <= 50; ++n) before.push_back(a.supplyRow(ST_ACTION_POINTS, n));
  a.setByName("UnitsPerformanceInRelationsToSupplyAt10/ActionPointsPenalty", "30");
  // The value for supply 10 covers the five rows that round up to it, 6 to 10. The others must be
  // as before.
  for (int n = 0; n <= 50; ++n)
    EXPECT_EQ(a.supplyRow(ST_ACTION_POINTS, n), n >= 6 && n <= 10 ? 30 : before[n]) << n;

  // A name outside the supply keys leaves the tables alone even when they are stale.
  sGameConsts b = s.global;
  // setInt stores the word without a rebuild, which makes the table stale on purpose. A rebuild
  // would give 93 in row 50, so the 100 read below proves that changing an unrelated key did not
  // start one.
  b.setInt(kSlotEffectivityPenalty5 + 9, 7);
  b.setByName("Nuke/RangeOfDestruction", "2");
  EXPECT_EQ(b.supplyRow(ST_EFFECTIVITY, 50), 100);
}

TEST(GameConsts, SupplyTableRebuild) {
  sGameConsts c;
  for (int i = 0; i < 10; ++i) c.setInt(kSlotEffectivityPenalty5 + i, 0);
  for (int t :
       {ST_ACTION_POINTS, ST_AIR_COLUMN_SHIFT, ST_AIR_STRIKE, ST_LAND_REPLACEMENTS, ST_AIR_REPLACEMENTS})
    for (int n = 5; n <= 50; n += 5) c.setInt(t + n, t + n);
  c.setInt(ST_EFFECTIVITY, 77);
  c.rebuildSupplyTables();
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(c.supplyRow(ST_EFFECTIVITY, n), 100) << n;
  EXPECT_EQ(c.supplyRow(ST_EFFECTIVITY, 0), 77);
  for (int n = 1; n <= 50; ++n) {
    // Integer division rounds the supply up to the next multiple of five: 6 gives 10 / 5 * 5 = 10,
    // 10 gives 14 / 5 * 5 = 10 and 11 gives 15.
    int source = (n + 4) / 5 * 5;
    EXPECT_EQ(c.supplyRow(ST_AIR_STRIKE, n), ST_AIR_STRIKE + source) << n;
  }
  EXPECT_TRUE(c.isUninitialised(ST_AIR_STRIKE));  // row 0 is left alone

  c.setInt(kSlotEffectivityPenalty5 + 9, 2);
  c.rebuildSupplyTables();
  const int top[] = {98, 96, 94, 92, 90};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.supplyRow(ST_EFFECTIVITY, 50 - i), top[i]);
  for (int n = 1; n <= 45; ++n) EXPECT_EQ(c.supplyRow(ST_EFFECTIVITY, n), 90) << n;
  // A second rebuild must change nothing. It reads the penalties and the rows at multiples of
  // five, and the first rebuild left both as they were.
  sGameConsts again = c;
  again.rebuildSupplyTables();
  EXPECT_EQ(again.words, c.words);
}

TEST(GameConsts, ArrayElementChangedByNameIsSavedAsTheWholeArray) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  sGameConsts c = s.global;
  // The array elements are named from 1, so [2] and [5] change the second and fifth values.
  // KilledPartOnStrengthDecrease below counts from 0, and its [0] is the first.
  c.setByName("StrategicBombardment/StrengthLostPercentageForDiceRolls[2]", "12");
  c.setByName("StrategicBombardment/StrengthLostPercentageForDiceRolls[5]", "31");
  c.setByName("StrategicBombardment/BomberModifierOnLevels[1]", "110");  // the next key of the table
  c.setByName("UnitComposition/KilledPartOnStrengthDecrease[0]", "0.3");
  c.setByName("MaxStrengthOfLandUnitsOnLevels/UnitType6[5]", "150");
  int count = -1;
  EXPECT_EQ(c.arrayToText("StrategicBombardment/StrengthLostPercentageForDiceRolls", &count),
            "5;12;15;25;31;35");
  // `count` receives the index of the last element and not the number of elements: 5 for a list of
  // six, 4 for a list of five. An unknown name gives empty text and 0.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(c.arrayToText("UnitComposition/KilledPartOnStrengthDecrease", &count), "0.3;2.5;3.5;4.5;5.5");
  EXPECT_EQ(count, 4);
  EXPECT_EQ(c.arrayToText("Foo/Bar", &count), "");
  EXPECT_EQ(count, 0);

  vhtest::TempDir out;
  std::wstring name = L"Hispania";
  ASSERT_EQ(c.writeCountryOverrides(out.path(), &name, s.global), 1);
  // One changed element writes its whole array, since a load reads lists whole and could refuse a
  // short one. The two StrategicBombardment arrays lie next to each other in the record, yet each
  // must come out with just its own elements, and they share one section heading.
  EXPECT_EQ(vhtest::readFile(out / "consts_Hispania.ini"),
            "\r\n[MaxStrengthOfLandUnitsOnLevels]\r\nUnitType6 = 1.5;2.5;3.5;4.5;150\r\n"
            "\r\n[StrategicBombardment]\r\nBomberModifierOnLevels = 110;125;150;175;200\r\n"
            "StrengthLostPercentageForDiceRolls = 5;12;15;25;31;35\r\n"
            "\r\n[UnitComposition]\r\nKilledPartOnStrengthDecrease = 0.3;2.5;3.5;4.5;5.5\r\n");

  // Read back as the country's file, it gives the changed values.
  std::filesystem::copy_file(out / "consts_Hispania.ini", s.dir / "consts_Hispania.ini");
  sGameConsts back = s.country(L"Hispania");
  // The file names just the changed arrays, so the rest must come from the global record or the
  // pre-fill, which agree for this global file.
  EXPECT_EQ(back.words, c.words);
  EXPECT_EQ(back.differs, 1);
}

TEST(GameConsts, ValuesChangedBackWriteNothing) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  sGameConsts c = s.global;
  EXPECT_EQ(c.differs, 0);
  std::wstring name = L"Suecia";
  vhtest::TempDir out;
  EXPECT_EQ(c.writeCountryOverrides(out.path(), &name, s.global), 0);  // nothing differs

  c.setByName("Nuke/RangeOfDestruction", "9");
  c.setByName("Weather/MudMoveCostModifier", "12.5");
  c.setByName("Nuke/RangeOfDestruction", "1");
  c.setByName("Weather/MudMoveCostModifier", "150");
  // setByName raises the flag and does not lower it when a value returns to the global one. The
  // writer is what compares the records again: it finds nothing to save, clears the flag, returns
  // 0 and makes no file.
  EXPECT_EQ(c.differs, 1);
  EXPECT_EQ(c.writeCountryOverrides(out.path(), nullptr, s.global), 1);  // no name: nothing written
  EXPECT_EQ(c.writeCountryOverrides(out.path(), &name, s.global), 0);
  EXPECT_EQ(c.differs, 0);
  EXPECT_FALSE(std::filesystem::exists(out / "consts_Suecia.ini"));
  EXPECT_TRUE(consoleLog().isEnabled());
}

TEST(GameConsts, SetByNameUnknownNameChangesNothing) {
  Scenario s;
  ASSERT_TRUE(s.loadGlobal(fullIni()));
  sGameConsts c = s.global;
  vhtest::resetLog(s.dir);
  c.setByName("Foo/Bar", "3");
  EXPECT_EQ(c.words, s.global.words);
  EXPECT_EQ(c.differs, 0);
  EXPECT_EQ(countOf(vhtest::readLogText(), L"WARNING: unable to find const parameter \"Foo/Bar\""), 1);
  // Real and integer text forms follow the INI rules.
  c.setByName("CitySiege/MaxOdds", "2.75x");
  EXPECT_FLOAT_EQ(c.getReal(kSlot_CitySiege_MaxOdds), 2.75f);
  c.setByName("Nuke/RangeOfDestruction", "6.9");
  EXPECT_EQ(c.getInt(kSlot_Nuke_RangeOfDestruction), 6);
}

TEST(GameConsts, SampleScenarioThroughTheTool) {
  const std::string tool = std::string(vhtest::binaryDir()) + "/vhtool";
  const std::string sample = std::string(vhtest::sourceDir()) + "/data/scenarios/Sample1939";
  vhtest::TempDir out;
  // The arguments go through a shell, so paths and bracketed names are put in single quotes.
  // Output and errors go to the same stdout.txt, which each run overwrites, so it must be read
  // before the next run. system returns a wait status, from which the exit code is taken; -1
  // stands for a tool that did not exit normally.
  auto run = [&](const std::string& args) {
    std::string cmd = "VHTOOL_LOG='" + (out / "log.txt").string() + "' '" + tool + "' consts " + args +
                      " > '" + (out / "stdout.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  ASSERT_EQ(run("check '" + sample + "'"), 0);
  std::string text = vhtest::readFile(out / "stdout.txt");
  EXPECT_EQ(text.find("Uninitialized"), std::string::npos) << text;
  EXPECT_NE(text.find("differs: Britannia"), std::string::npos) << text;

  EXPECT_EQ(run("check '" + out.path().string() + "'"), 1);  // no consts.ini

  ASSERT_EQ(run("get '" + sample + "' Diplomacy/DelayWarEntryNumberOfDices Britannia"), 0);
  EXPECT_EQ(vhtest::readFile(out / "stdout.txt"), "4\n");
  ASSERT_EQ(run("get '" + sample + "' Diplomacy/DelayWarEntryNumberOfDices"), 0);
  EXPECT_EQ(vhtest::readFile(out / "stdout.txt"), "3\n");
  EXPECT_EQ(run("get '" + sample + "' Foo/Bar"), 1);

  // The output folder is made when it is not there.
  ASSERT_EQ(
      run("set-and-write '" + sample + "' Italia Nuke/RangeOfDestruction 3 '" + (out / "w").string() + "'"),
      0)
      << vhtest::readFile(out / "stdout.txt");
  // The changed key, and the supply keys a country file cannot leave out: a file without them
  // reads back as 0 there, not as the global values.
  std::string written = vhtest::readFile(out / "w" / "consts_Italia.ini");
  // rfind with position 0 can match only at the very start, so this tests that the file begins
  // with this text. The supply section following directly shows that nothing else was written
  // between.
  EXPECT_EQ(written.rfind("\r\n[Nuke]\r\nRangeOfDestruction = 3\r\n\r\n[SupplyLevels]\r\n", 0), 0u)
      << written;
  EXPECT_NE(written.find("[UnitsPerformanceInRelationsToSupplyAt10]\r\nEffectivityPenalty = 2"),
            std::string::npos)
      << written;
  // A country with a file of its own: one element of an array changed, the array written whole.
  ASSERT_EQ(run("set-and-write '" + sample +
                "' Germania 'MovementPointsForLandUnitOnWarfareLevels/UnitType4[3]' 6 '" +
                (out / "g" / "h").string() + "'"),
            0)
      << vhtest::readFile(out / "stdout.txt");
  written = vhtest::readFile(out / "g" / "h" / "consts_Germania.ini");
  EXPECT_NE(written.find("UnitType4 = 4;4;6;6;6;7\r\n"), std::string::npos) << written;
}

// A country's constants written into a save read back to the same values, the pre-filled
// supply keys included.
TEST(GameConsts, CountryOverridesReadBackToTheSameValues) {
  vhtest::TempDir dir;
  vh::sGameConsts global;
  ASSERT_TRUE(
      global.load(std::filesystem::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939").ok());
  vh::sGameConsts mine = global;
  std::wstring name = L"Britannia";
  ASSERT_TRUE(mine.load(std::filesystem::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939",
                        &name, &global)
                  .ok());
  ASSERT_EQ(mine.writeCountryOverrides(dir.path(), &name, global), 1);
  // `back` starts from the global record and not from `mine`, so any value of the country's own in
  // it must have come out of the written file.
  vh::sGameConsts back = global;
  ASSERT_TRUE(back.load(dir.path(), &name, &global).ok());
  // The written text is also parsed on its own, because the record alone cannot tell a key that
  // was written from one that fell back to the same value.
  vh::cIniFile probe;
  probe.loadText(vhtest::readFile(dir / "consts_Britannia.ini"), L"x");
  for (const char* key :
       {"SupplyLevels/NoSupplyEffectivityModifierPercentage", "Diplomacy/DelayWarEntryNumberOfDices",
        "UnitsPerformanceInRelationsToSupplyAt10/EffectivityPenalty"})
    EXPECT_TRUE(probe.hasKey(key)) << key;
  // A folder not there yet is made; one that cannot be (a file holds its name) fails the write.
  ASSERT_EQ(back.writeCountryOverrides(dir / "again" / "deeper", &name, global), 1);
  EXPECT_EQ(vhtest::readFile(dir / "again" / "deeper" / "consts_Britannia.ini"),
            vhtest::readFile(dir / "consts_Britannia.ini"));
  // A plain file holding the folder's name makes creating the folder impossible, and the writer
  // must report that as -1 and in the log.
  vhtest::writeFile(dir / "a file", "x");
  vhtest::resetLog(dir);
  EXPECT_EQ(back.writeCountryOverrides(dir / "a file", &name, global), -1);
  EXPECT_NE(vhtest::readLogText().find(L"cannot be made"), std::wstring::npos);
}

TEST(GameConsts, ValuesThatIndexTablesAreRefusedOutsideThem) {
  Scenario s;
  // Each value is one or more past its upper bound, 5 for the technology level and 50 for supply,
  // whose tables end at row 50. The load fails, yet the record holds the bound instead of the
  // refused number, so it still cannot lead past the end of a table.
  s.writeGlobal(fullIni({{"Technology/NuclearMaxLevel", "7"}, {"SupplyLevels/MaximumSupply", "51"}}));
  sLoadResult r = s.global.load(s.dir.path());
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find(L"Technology/NuclearMaxLevel = 7 is outside 0 to 5"), std::wstring::npos)
      << toUtf8(r.message);
  EXPECT_EQ(s.global.getInt(kSlot_Technology_NuclearMaxLevel), 5) << "the bound";
  EXPECT_EQ(s.global.getInt(kSlot_SupplyLevels_MaximumSupply), 50);
  EXPECT_EQ(countOf(vhtest::readLogText(), L"SupplyLevels/MaximumSupply = 51 is outside 0 to 50"), 1);

  ASSERT_TRUE(s.loadGlobal(fullIni({{"Technology/TanksMaxLevel", "4"}})));
  // In a country file the refused 9 leaves the global 4 in place and is not cut to a bound. The
  // failure does not stop the reading either: the valid SubsMaxLevel from the same file is still
  // taken.
  s.writeCountry("Alpha", "[Technology]\r\nTanksMaxLevel = 9\r\nSubsMaxLevel = 3\r\n");
  bool loaded = true;
  sGameConsts alpha = s.country(L"Alpha", &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(alpha.getInt(kSlot_Technology_TanksMaxLevel), 4) << "the global value stays";
  EXPECT_EQ(alpha.getInt(kSlot_Technology_SubsMaxLevel), 3);
}
