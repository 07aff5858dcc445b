// vhtool consts: checks a scenario's rule constants, reads one by name, changes one for a
// country and writes that country's override file.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "countries/game_consts.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

// Each subcommand starts from the same two records: loadGlobal fills one from the folder's
// consts.ini, and a copy of it is then overlaid with one country's file, so a country without a
// file keeps the global values. What follows is a comparison, a printout or a write of that copy
// against the global record. The exit status is 0 on success, 1 for a failed read, write or
// lookup, 2 for wrong usage, and 3 when check finds uninitialised slots.
const char kUsage[] =
    "consts check SCENARIO_DIR | get SCENARIO_DIR NAME [COUNTRY_NAME] | "
    "set-and-write SCENARIO_DIR COUNTRY_NAME NAME VALUE OUTDIR";

bool loadGlobal(const fs::path& dir, vh::sGameConsts& global) {
  if (!global.load(dir)) {
    std::fprintf(stderr, "vhtool consts: cannot read consts.ini in %s\n", dir.string().c_str());
    return false;
  }
  return true;
}

// The names of the countries that have a consts_<Name>.ini in the folder, sorted.
std::vector<std::wstring> countryFiles(const fs::path& dir) {
  std::vector<std::wstring> names;
  // With ec given, a folder that cannot be opened yields an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string f = e.path().filename().string();
    std::string lower = f;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The prefix has 7 characters and the suffix 4, so a bare "consts_.ini" (11) is left out.
    // "consts_Italy.ini" has 16, and substr(7, 5) gives "Italy". The match ignores case, but the
    // name is cut from f and keeps its own.
    if (lower.size() > 11 && lower.starts_with("consts_") && lower.ends_with(".ini"))
      names.push_back(vh::fromUtf8(f.substr(7, f.size() - 11)));
  }
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string valueText(const vh::sGameConsts& c, const vh::sConstKey& k) {
  // Only keys of type 1 with a negative flag print as reals, with six significant digits: 0.25
  // stays "0.25", 1234567 becomes "1.23457e+06".
  if (k.type == 1 && k.flag < 0) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(c.getReal(k.slot)),
                                 std::chars_format::general, 6);
    return std::string(buf, ec == std::errc() ? p : buf);
  }
  return std::to_string(c.readInt(k));
}

int check(const fs::path& dir) {
  vh::sGameConsts global;
  if (!loadGlobal(dir, global)) return 1;
  std::vector<int> missing = global.uninitialisedSlots();
  for (int slot : missing) std::printf("ERROR: Uninitialized constant of None on offset %d\n", slot);
  for (const std::wstring& name : countryFiles(dir)) {
    // A fresh copy for each country, so no value carries over from the one before.
    vh::sGameConsts country = global;
    if (!country.load(dir, &name, &global)) {
      std::printf("country %s: file not read\n", vh::toUtf8(name).c_str());
      continue;
    }
    if (country.differs) std::printf("differs: %s\n", vh::toUtf8(name).c_str());
  }
  // Countries that differ or could not be read are only reported; the global record's gaps alone
  // decide the status.
  return missing.empty() ? 0 : 3;
}

int get(const fs::path& dir, const std::string& name, const std::string* country) {
  vh::sGameConsts global;
  if (!loadGlobal(dir, global)) return 1;
  vh::sGameConsts record = global;
  if (country) {
    std::wstring wname = vh::fromUtf8(*country);
    static_cast<void>(record.load(dir, &wname, &global));  // a missing file leaves the global values
  }
  auto k = record.findKey(name);
  if (!k) {
    std::fprintf(stderr, "vhtool consts: no constant is named %s\n", name.c_str());
    return 1;
  }
  std::printf("%s\n", valueText(record, *k).c_str());
  return 0;
}

int setAndWrite(const fs::path& dir, const std::string& country, const std::string& name,
                const std::string& value, const fs::path& outDir) {
  vh::sGameConsts global;
  if (!loadGlobal(dir, global)) return 1;
  std::wstring wname = vh::fromUtf8(country);
  vh::sGameConsts record = global;
  // The country's present overrides are loaded first, so the written file is worked out from them
  // plus the one new value.
  static_cast<void>(record.load(dir, &wname, &global));
  if (!record.findKey(name)) {
    std::fprintf(stderr, "vhtool consts: no constant is named %s\n", name.c_str());
    return 1;
  }
  record.setByName(name, value);
  int r = record.writeCountryOverrides(outDir, &wname, global);
  if (r < 0) {
    std::fprintf(stderr, "vhtool consts: the override file of %s could not be written\n", country.c_str());
    return 1;
  }
  if (r == 0)
    std::printf("no value of %s differs from consts.ini: nothing written\n", country.c_str());
  else
    std::printf("wrote consts_%s.ini\n", country.c_str());
  return 0;
}

int run(const vhtool::Args& a) {
  if (a.size() == 2 && a[0] == "check") return check(a[1]);
  if ((a.size() == 3 || a.size() == 4) && a[0] == "get")
    return get(a[1], a[2], a.size() == 4 ? &a[3] : nullptr);
  if (a.size() == 6 && a[0] == "set-and-write") return setAndWrite(a[1], a[2], a[3], a[4], a[5]);
  std::fprintf(stderr, "usage: vhtool %s\n", kUsage);
  return 2;
}

const bool reg = vhtool::registerCommand("consts", kUsage, &run);

}  // namespace
