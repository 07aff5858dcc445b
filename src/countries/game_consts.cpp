#include "countries/game_consts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "base/csv_reader.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/text.h"

namespace vh {

using namespace constdef;

const std::vector<sConstKeyDef>& constKeyTable() {
  static const std::vector<sConstKeyDef> table = {
#define CK(id, section, key, type, count, stride, slot, rule, dflt, name, flags) \
  {section, key, type, count, stride, slot, rule, dflt, name, flags},
#include "countries/const_keys.inc"
#undef CK
  };
  return table;
}

namespace {

// "Section/Key" of each key of the table, in table order: made once, not on every load.
const std::vector<std::string>& constKeyPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    out.reserve(constKeyTable().size());
    for (const sConstKeyDef& d : constKeyTable()) out.push_back(std::string(d.section) + "/" + d.key);
    return out;
  }();
  return paths;
}

// Built during static initialisation, like the other key tables of the program.
const std::vector<sConstName>& buildNames() {
  static const std::vector<sConstName> names = [] {
    std::vector<sConstName> out;
    for (const sConstKeyDef& d : constKeyTable()) {
      if (!*d.name) continue;
      std::string base =
          std::strcmp(d.name, "=") == 0 ? std::string(d.section) + "/" + d.key : std::string(d.name);
      int type = (d.type == REAL || d.type == INT_AS_REAL) ? 1 : 0;
      if (d.count == 0) {
        out.push_back({base, type, d.slot, -1});
        continue;
      }
      int first = (d.flags & FROM0) ? 0 : 1;
      for (int e = 0; e < d.count; ++e) {
        std::string n = base + "[" + std::to_string(first + e) + "]";
        if (d.type == UPGRADE)
          out.push_back({n, 0, -1, d.slot + e});
        else
          out.push_back({n, type, d.slot + d.stride * e, -1});
      }
    }
    return out;
  }();
  return names;
}
const bool gNamesBuilt = !buildNames().empty();

const std::map<std::string, int, std::less<>>& nameMap() {
  static const std::map<std::string, int, std::less<>> m = [] {
    std::map<std::string, int, std::less<>> out;
    const auto& names = sConstKeyNames();
    for (size_t i = 0; i < names.size(); ++i) out.emplace(names[i].name, static_cast<int>(i));
    return out;
  }();
  return m;
}

// The key of every name of the table as findKey gives it, made once: comparing a country's
// file with the global one looked each name up twice for every country of every load.
const std::vector<sConstKey>& keysOfNames() {
  static const std::vector<sConstKey> keys = [] {
    std::vector<sConstKey> out;
    const auto& names = sConstKeyNames();
    for (const sConstName& n : names) {
      const int index = nameMap().find(n.name)->second;
      const sConstName& first = names[static_cast<size_t>(index)];
      out.push_back(sConstKey{index, first.type, first.slot, first.flag});
    }
    return out;
  }();
  return keys;
}

constexpr char kSupplyRowPrefix[] = "UnitsPerformanceInRelationsToSupplyAt";

int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);  // toward zero
}

// The rule of the C runtime's wtol: blanks, a sign, digits; saturated instead of overflowing.
int textToInt(std::string_view t) { return cIniFile::parseInt(t); }
float textToReal(std::string_view t) { return cIniFile::parseFloat(t); }

std::wstring ownerName(const std::wstring* countryName) {
  return countryName ? *countryName : std::wstring(L"None");
}

// Mutes the console log for a country file's read or write and puts back the state it found on
// every way out, so a nested switch or a caller's own muting is not undone.
class LogSwitch {
 public:
  explicit LogSwitch(bool off) : off_(off), was_(consoleLog().isEnabled()) {
    if (off_) consoleLog().setEnabled(false);
  }
  ~LogSwitch() {
    if (off_) consoleLog().setEnabled(was_);
  }
  LogSwitch(const LogSwitch&) = delete;
  LogSwitch& operator=(const LogSwitch&) = delete;

 private:
  bool off_;
  bool was_;
};

// The file of a country's constants, or nothing (with a log line) when the name cannot be a
// file name.
std::optional<fs::path> countryFile(const fs::path& folder, const std::wstring& name) {
  std::wstring reason;
  std::optional<fs::path> p;
  if (isSafeName(name, &reason)) {
    p = safeChild(folder, L"consts_" + name + L".ini");
    if (!p) reason = L"the file would lie outside its folder";
  }
  if (!p) logLine(L"ERROR: country name \"%s\" cannot name a constants file: %s", name, reason);
  return p;
}

}  // namespace

const std::vector<sConstName>& sConstKeyNames() { return buildNames(); }

sGameConsts::sGameConsts() {
  for (int i = 0; i <= kConstLastCheckedSlot; ++i) words[i] = kConstUninitialised;
  words[0] = 0;
  words[1651] = 0;
}

unsigned char sGameConsts::flagByte(int flag) const {
  unsigned char b;
  std::memcpy(&b, reinterpret_cast<const unsigned char*>(words.data() + kSlotUpgradeFlags) + flag, 1);
  return b;
}

void sGameConsts::setFlagByte(int flag, unsigned char v) {
  std::memcpy(reinterpret_cast<unsigned char*>(words.data() + kSlotUpgradeFlags) + flag, &v, 1);
}

namespace {
// A list value's items: its first 999 characters, split at ';', empty items dropped.
std::vector<std::string> listParts(std::wstring_view text) {
  return splitNonEmptyFields(toCp1252(text.substr(0, std::min<size_t>(text.size(), 999))));
}
}  // namespace

void sGameConsts::parseIntList(std::vector<int>& out, std::wstring_view text, int kind) {
  out.clear();
  for (const std::string& part : listParts(text)) {
    if (kind == 0)
      out.push_back(textToInt(part));
    else if (kind == 1)
      out.push_back(clampToInt(textToReal(part)));
  }
}

void sGameConsts::parseFloatList(std::vector<float>& out, std::wstring_view text, int kind) {
  out.clear();
  for (const std::string& part : listParts(text)) {
    if (kind == 0)
      out.push_back(static_cast<float>(textToInt(part)));
    else if (kind == 1)
      out.push_back(textToReal(part));
  }
}

namespace {

// Stores one value given as text into a slot, by the key's type.
void storeText(sGameConsts& c, int type, int slot, std::string_view text) {
  switch (type) {
    case INT:
      c.setInt(slot, textToInt(text));
      break;
    case REAL:
      c.setReal(slot, textToReal(text));
      break;
    case INT_AS_REAL:
      c.setReal(slot, static_cast<float>(textToInt(text)));
      break;
    case REAL_AS_INT:
      c.setInt(slot, clampToInt(textToReal(text)));
      break;
    default:
      break;
  }
}

// The elements of a list text as slot words (an integer list or a real list, by the key's type).
std::vector<uint32_t> listWords(int type, std::wstring_view text) {
  std::vector<uint32_t> w;
  if (type == REAL || type == INT_AS_REAL) {
    std::vector<float> v;
    sGameConsts::parseFloatList(v, text, type == REAL ? 1 : 0);
    for (float f : v) w.push_back(std::bit_cast<uint32_t>(f));
  } else {
    std::vector<int> v;
    sGameConsts::parseIntList(v, text, 0);
    for (int i : v) w.push_back(static_cast<uint32_t>(i));
  }
  return w;
}

// The constants whose values index tables of fixed size, with the indices those tables have.
struct sIndexRange {
  int slot;
  const char* section;
  const char* key;
  int low, high;
};
constexpr int kTopLevel = 5;  // the air-range multipliers and the doctrine counters hold five levels
constexpr sIndexRange kIndexRanges[] = {
    {kSlot_Technology_InfantryMaxLevel, "Technology", "InfantryMaxLevel", 0, kTopLevel},
    {kSlot_Technology_TanksMaxLevel, "Technology", "TanksMaxLevel", 0, kTopLevel},
    {kSlot_Technology_AircraftsMaxLevel, "Technology", "AircraftsMaxLevel", 0, kTopLevel},
    {kSlot_Technology_SubsMaxLevel, "Technology", "SubsMaxLevel", 0, kTopLevel},
    {kSlot_Technology_NavalMaxLevel, "Technology", "NavalMaxLevel", 0, kTopLevel},
    {kSlot_Technology_NuclearMaxLevel, "Technology", "NuclearMaxLevel", 0, kTopLevel},
    {kSlot_SupplyLevels_MaximumSupply, "SupplyLevels", "MaximumSupply", 0, kSupplyLevels - 1},
};

// An integer constant is a chance, a cost, a point count, a level or a modifier that the rules
// add up and multiply by other constants and by the game's values: within ten thousand either way
// (the samples' largest is 300) no rule passes an int, as games played with every such constant at
// either end of the range show. The unit compositions (soldiers, guns and vehicles; 64,800 at most
// in the samples) and the army sizes the upkeep supports (40,000) count men: within ten million.
constexpr int kLargestRuleInteger = 10'000;
constexpr int kLargestRuleCount = 10'000'000;

int largestIntegerOf(std::string_view key) { return sGameConsts::largestIntegerOf(key); }

// Why one number of a value is refused, or None: every number is a finite number in the range
// of its key's type, read as the CSV files' numbers are (C locale, the whole item the number).
eNumberError numberError(int type, std::string_view item, int largest) {
  if (type == REAL || type == REAL_AS_INT) {
    float v = 0;
    return parseRealField(item, v);
  }
  double v = 0;
  eNumberError e = parseRealField(item, v);
  if (e == eNumberError::None && (v < -largest || v > largest)) e = eNumberError::OutOfRange;
  return e;
}

struct Reader {
  sGameConsts& c;
  cIniFile& ini;
  const std::wstring* country;  // none in global mode
  const sGameConsts* global;    // the global record in country mode, if known
  std::wstring file;            // for the refusal
  sLoadResult refused = sLoadResult::success();

  // Whether every number of the key's value is one; a value that is not is refused, naming the
  // file, the key and the reason, and its key keeps what it held.
  bool numbersOk(const sConstKeyDef& d, const std::string& key) {
    const std::string text = ini.getString(key, "");
    const bool list = d.count > 0 || d.type == UPGRADE;
    std::vector<std::string> items = list ? listParts(widen(text)) : std::vector<std::string>{text};
    const int type = d.type == UPGRADE ? INT : d.type;
    const int largest = largestIntegerOf(key);
    for (const std::string& item : items) {
      const eNumberError e = numberError(type, item, largest);
      if (e == eNumberError::None) continue;
      const std::wstring why = e != eNumberError::OutOfRange ? std::wstring(L"is not a number")
                               : type != REAL && type != REAL_AS_INT
                                   ? wformat(L"is out of the range of its key, %i to %i", -largest, largest)
                                   : std::wstring(L"is out of the range of its key");
      const std::wstring line =
          wformat(L"ERROR: %s: %s = \"%s\" %s", file, widen(key), excerpt(widen(item)), why);
      logLine(L"%s", line);
      if (refused) refused = sLoadResult::malformed(line);
      return false;
    }
    return true;
  }

  void readUpgradeRow(const sConstKeyDef& d, const std::string& key) {
    if (!ini.hasKey(key) || !numbersOk(d, key)) return;
    std::vector<int> v;
    sGameConsts::parseIntList(v, ini.getWString(key, L""), 0);
    int row = d.slot / 7;
    // Never read past the list: missing elements count as 0.
    for (int col = 0; col < 7; ++col) {
      int e = col < static_cast<int>(v.size()) ? v[col] : 0;
      if (e == 1 && col == row)
        logLine(L"ERROR: invalid value of PossibleUnitUpgrade_Land in const file of '%s', identity upgrade",
                ownerName(country));
      if (e != 0 && e != 1)
        logLine(
            L"Warning: invalid value of PossibleUnitUpgrade_Land in const file of '%s', non-boolean value %d",
            ownerName(country), e);
      c.setFlagByte(d.slot + col, e == 1 ? 1 : 0);
    }
  }

  void readList(const sConstKeyDef& d, const std::string& key) {
    bool present = ini.hasKey(key);
    if (present && !numbersOk(d, key)) return;
    if (d.flags & PRESET) {
      std::vector<uint32_t> w = listWords(d.type, widen(d.dflt));
      for (int e = 0; e < d.count && e < static_cast<int>(w.size()); ++e)
        c.words[d.slot + d.stride * e] = w[e];
    }
    std::vector<uint32_t> w;
    if (present) {
      w = listWords(d.type, ini.getWString(key, L""));
      int n = static_cast<int>(w.size());
      if ((d.flags & EXACT) && n != d.count) return;
      if ((d.flags & ATLEAST) && n < d.count) return;
      if (!(d.flags & (EXACT | ATLEAST | PRESET)) && n < d.count)
        logLine(L"WARNING: %s has %d of its %d values, the others are left as they were", widen(key), n,
                d.count);
    } else if ((d.flags & PRESET) || d.rule == REQ) {
      // A preset list keeps its values; a required one stays uninitialised for the check.
      return;
    } else if (d.rule == DEF && country) {
      if (global)
        for (int e = 0; e < d.count; ++e)
          c.words[d.slot + d.stride * e] = global->words[d.slot + d.stride * e];
      return;
    } else {
      w = listWords(d.type, widen(d.dflt));
    }
    int n = std::min(static_cast<int>(w.size()), d.count);
    for (int e = 0; e < n; ++e) {
      c.words[d.slot + d.stride * e] = w[e];
      if (present && (d.flags & TOKENS)) {
        int k = (d.slot - kSlot_UnitComposition_UnitType0_Level1) / 25;
        int level = (d.slot - kSlot_UnitComposition_UnitType0_Level1) % 25 / 5;
        logLine(L"tokenzing %i %i %i = %i END", k - 7, level, e, static_cast<int32_t>(w[e]));
      }
    }
  }

  void readScalar(const sConstKeyDef& d, const std::string& key) {
    if (ini.hasKey(key) && !numbersOk(d, key)) return;
    if (ini.hasKey(key)) {
      storeText(c, d.type, d.slot, ini.getString(key, ""));
    } else {
      switch (d.rule) {
        case REQ:
          return;
        case DEF:
          if (country) {
            if (global) c.words[d.slot] = global->words[d.slot];
            return;
          }
          storeText(c, d.type, d.slot, d.dflt);
          break;
        case BOTH:
        case GLOBAL:
          storeText(c, d.type, d.slot, d.dflt);
          break;
        case DERIVED: {
          c.setReal(d.slot, static_cast<float>(1.3 * c.armourMovementAtDoctrineTwo()));
          break;
        }
      }
    }
    if (d.flags & DEFBUG)
      logLine(L" %s DEFBUG : %s || %f ", ownerName(country), widen(key),
              static_cast<double>(c.getReal(d.slot)));
  }

  void read(const sConstKeyDef& d, const std::string& key) {
    if (d.rule == GLOBAL && country) return;
    if (d.type == UPGRADE)
      readUpgradeRow(d, key);
    else if (d.count > 0)
      readList(d, key);
    else
      readScalar(d, key);
  }
};

}  // namespace

sLoadResult sGameConsts::load(const fs::path& folder, const std::wstring* countryName,
                              const sGameConsts* global) {
  std::optional<fs::path> file;
  if (countryName) {
    file = countryFile(folder, *countryName);  // refused before the log goes off, so it is seen
    if (!file)
      return sLoadResult::cannotOpen(
          wformat(L"ERROR: country name \"%s\" cannot name a constants file", *countryName));
  } else {
    file = resolveIn(folder, L"consts.ini");
  }
  LogSwitch quiet(countryName != nullptr);

  cIniFile ini;
  if (!ini.load(pathToWide(*file))) {
    if (!countryName) logLine(L"ERROR unable to open consts.ini");
    if (!ini.refusal().ok()) return ini.refusal();
    // Only a missing file is "cannot open": one that is there was refused by the opener.
    const fs::path read = resolvePath(pathToWide(*file));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(read, ec))) return sLoadResult::cannotOpen(unreadableFileText(read));
    return sLoadResult::malformed(unreadableFileText(read));
  }
  return readFrom(ini, *file, countryName, global);
}

sLoadResult sGameConsts::readFrom(cIniFile& ini, const fs::path& file, const std::wstring* countryName,
                                  const sGameConsts* global) {
  ini.setAutoCreate(false);

  // Pre-fill: these stand for the keys a file lacks, in either mode.
  for (int i = 0; i < 10; ++i) setInt(kSlotEffectivityPenalty5 + i, 0);
  for (int n = 0; n < kSupplyLevels; ++n) {
    setInt(ST_EFFECTIVITY + n, 0);
    setInt(ST_LAND_REPLACEMENTS + n, 100);
    setInt(ST_AIR_REPLACEMENTS + n, 100);
  }
  setInt(kSlotAlways100, 100);
  setReal(kSlotAlways666, 666.0f);

  Reader r{*this, ini, countryName, global, pathToWide(file)};
  const std::vector<sConstKeyDef>& table = constKeyTable();
  const std::vector<std::string>& paths = constKeyPaths();
  for (size_t i = 0; i < table.size(); ++i)
    if (!(table[i].flags & LATE)) r.read(table[i], paths[i]);
  setInt(ST_ACTION_POINTS, 100);
  setInt(ST_AIR_COLUMN_SHIFT, -4);
  setInt(ST_AIR_STRIKE, 50);
  rebuildSupplyTables();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].flags & LATE) r.read(table[i], paths[i]);

  // Values that index the rule tables (a technology level can rise to its branch's maximum;
  // a unit's supply to the maximum supply): one outside the tables is refused, naming the file
  // and the key, and the value held before stays (the global one, or the bound).
  sLoadResult refused = r.refused;
  for (const sIndexRange& r : kIndexRanges) {
    if (isUninitialised(r.slot)) continue;  // reported below with the other missing values
    const int v = getInt(r.slot);
    if (v >= r.low && v <= r.high) continue;
    std::wstring line = wformat(L"ERROR: %s: %S/%S = %i is outside %i to %i", pathToWide(file), r.section,
                                r.key, v, r.low, r.high);
    logLine(L"%s", line);
    if (refused) refused = sLoadResult::malformed(line);
    setInt(r.slot, global ? global->getInt(r.slot) : std::clamp(v, r.low, r.high));
  }

  if (countryName) {
    differs = 0;
    if (global)
      for (const sConstKey& k : keysOfNames())
        if (!constValuesEqual(*this, k, *global, k)) {
          differs = 1;
          break;
        }
  }

  if (consoleLog().isEnabled())  // a file short of most keys gives hundreds of lines
    for (int slot : uninitialisedSlots())
      logLine(L"ERROR: Uninitialized constant of %s on offset %d", ownerName(countryName), slot);
  return refused;
}

std::vector<int> sGameConsts::uninitialisedSlots() const {
  std::vector<int> out;
  for (int i = 0; i <= kConstLastCheckedSlot; ++i)
    if (words[i] == kConstUninitialised) out.push_back(i);
  return out;
}

std::optional<sConstKey> sGameConsts::findKey(std::string_view name) const {
  const auto& m = nameMap();
  auto it = m.find(name);
  if (it == m.end()) {
    logLine(L"WARNING: unable to find const parameter \"%s\"", widen(name));
    return std::nullopt;
  }
  const sConstName& n = sConstKeyNames()[it->second];
  return sConstKey{it->second, n.type, n.slot, n.flag};
}

int32_t sGameConsts::readInt(const sConstKey& k) const {
  if (k.flag >= 0) return flagByte(k.flag);
  return k.type == 1 ? clampToInt(getReal(k.slot)) : getInt(k.slot);
}

double sGameConsts::readValue(const sConstKey& k) const {
  if (k.type == 1 && k.flag < 0) return getReal(k.slot);
  return readInt(k);
}

bool constValuesEqual(const sGameConsts& a, const sConstKey& ka, const sGameConsts& b, const sConstKey& kb) {
  if (ka.type == 1 && ka.flag < 0) return a.getReal(ka.slot) == b.getReal(kb.slot);  // NaN: different
  return a.readInt(ka) == b.readInt(kb);
}

void sGameConsts::setByName(std::string_view name, std::string_view text) {
  std::optional<sConstKey> k = findKey(name);  // logs the warning when the name is unknown
  if (!k) return;
  if (k->flag >= 0)
    setFlagByte(k->flag, textToInt(text) == 1 ? 1 : 0);
  else if (k->type == 0)
    setInt(k->slot, textToInt(text));
  else
    setReal(k->slot, textToReal(text));
  differs = 1;
  if (name.starts_with(kSupplyRowPrefix)) rebuildSupplyTables();
}

int sGameConsts::largestIntegerOf(std::string_view name) {
  return name.starts_with("UnitComposition/") || name.starts_with("UpkeepCost/MaximumSupportedSizeOfArmy")
             ? kLargestRuleCount
             : kLargestRuleInteger;
}

sLoadResult sGameConsts::setCheckedByName(std::string_view name, std::string_view text,
                                          const std::wstring& countryName, const sGameConsts& global) {
  const sGameConsts before = *this;
  setByName(name, text);
  std::optional<std::string> bytes;
  sLoadResult r = countryOverridesBytes(countryName, global, bytes);
  if (!r) *this = before;
  return r;
}

std::string sGameConsts::arrayToText(std::string_view base, int* count) const {
  std::string out;
  int found = 0;
  // Only the one array whose names count from [0] has a [0] element.
  int first = nameMap().count(std::string(base) + "[0]") ? 0 : 1;
  for (int i = first;; ++i) {
    std::string n = std::string(base) + "[" + std::to_string(i) + "]";
    auto it = nameMap().find(n);
    if (it == nameMap().end()) break;  // the end of the array, not a missing name: no warning
    const sConstName& e = sConstKeyNames()[it->second];
    sConstKey k{it->second, e.type, e.slot, e.flag};
    if (found) out += ';';
    char buf[64];
    if (k.type == 1 && k.flag < 0) {
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(getReal(k.slot)),
                                   std::chars_format::general, 6);
      out.append(buf, ec == std::errc() ? p : buf);
    } else {
      out += std::to_string(readInt(k));
    }
    ++found;
  }
  if (count) *count = found > 0 ? found - 1 : 0;
  return out;
}

sLoadResult sGameConsts::countryOverridesBytes(const std::wstring& countryName, const sGameConsts& global,
                                               std::optional<std::string>& bytes) {
  bytes.reset();
  if (!differs) return sLoadResult::success();
  // The keys whose values differ from `against`, each array whole, into the store.
  auto storeDiffering = [this](cIniFile& ini, const sGameConsts& against) {
    bool stored = false;
    LogSwitch quiet(true);
    const auto& names = sConstKeyNames();
    int skip = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      const sConstName& n = names[i];
      if (skip > 0) {
        --skip;
        continue;
      }
      // The key of the table's own entry: no lookup by name.
      const sConstKey mine{static_cast<int>(i), n.type, n.slot, n.flag};
      if (constValuesEqual(*this, mine, against, mine)) continue;
      size_t bracket = n.name.rfind('[');
      if (bracket == std::string::npos) {
        if (mine.type == 1 && mine.flag < 0)
          ini.setFloat(n.name, getReal(mine.slot));
        else
          ini.setInt(n.name, readInt(mine));
      } else {
        std::string base = n.name.substr(0, bracket);
        int count = 0;
        ini.setString(base, arrayToText(base, &count));
        // The rest of the array follows this element in the table: it is written already.
        int first = nameMap().count(base + "[0]") ? 0 : 1;
        int index = std::atoi(n.name.c_str() + bracket + 1);
        skip = std::max(0, count - (index - first));
      }
      stored = true;
    }
    return stored;
  };

  cIniFile ini;
  if (!storeDiffering(ini, global)) {
    differs = 0;
    return sLoadResult::success();
  }
  // A country file is read over slots the reader pre-fills (the supply effectivity keys), not
  // over the global values: a key left out because it equals the global value would come back
  // as the pre-filled one. The text is read back as the countries reader reads it, and whatever
  // did not survive is added.
  const fs::path name = widePath(L"consts_" + countryName + L".ini");
  std::string text = ini.fileBytes();
  sGameConsts probe = global;  // as the countries reader starts each country
  {
    LogSwitch quiet(true);
    cIniFile readBack;
    readBack.loadText(text, pathToWide(name));
    if (sLoadResult r = probe.readFrom(readBack, name, &countryName, &global); !r) return r;
  }
  if (storeDiffering(ini, probe)) text = ini.fileBytes();
  bytes = std::move(text);
  return sLoadResult::success();
}

int sGameConsts::writeCountryOverrides(const fs::path& folder, const std::wstring* countryName,
                                       const sGameConsts& global) {
  if (!differs) return 0;
  if (!countryName) return 1;
  // The folder is made where it is missing, as any writer of a file into an output folder does.
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    logLine(L"ERROR: the folder %s for the constants of %s cannot be made: %s", pathToWide(folder),
            *countryName, widen(ec.message()));
    return -1;
  }
  std::optional<fs::path> file = countryFile(folder, *countryName);
  if (!file) return -1;
  std::optional<std::string> bytes;
  if (!countryOverridesBytes(*countryName, global, bytes)) return -1;
  if (!bytes) return 0;
  if (!writeFileReplacing(*file, *bytes)) {
    logLine(L"ERROR during saving INI file %s", pathToWide(*file));
    return -1;
  }
  return 1;
}

void sGameConsts::rebuildSupplyTables() {
  static constexpr eSupplyTable kTables[] = {ST_EFFECTIVITY, ST_ACTION_POINTS,     ST_AIR_COLUMN_SHIFT,
                                             ST_AIR_STRIKE,  ST_LAND_REPLACEMENTS, ST_AIR_REPLACEMENTS};
  int source = 50;
  for (int n = 50; n >= 1; --n) {
    if (n % 5 == 0) {
      setInt(ST_EFFECTIVITY + n, getInt(kSlotEffectivityPenalty5 + n / 5 - 1));
      source = n;
    }
    for (eSupplyTable t : kTables) words[t + n] = words[t + source];
  }
  // Words wrap as 32-bit integers do: absurd penalties give absurd rows, never undefined ones.
  uint32_t running = 100;
  for (int n = 50; n >= 1; --n) {
    running -= words[ST_EFFECTIVITY + n];
    words[ST_EFFECTIVITY + n] = running;
  }
}

}  // namespace vh
