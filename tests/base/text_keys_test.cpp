// Every text key the code asks the string base for has its text in the shipped language file:
// a key without one reaches the screen as the key itself.
#include <gtest/gtest.h>

#include <set>

#include "base/string_base.h"
#include "test_util.h"
#include "text_key_scanner.h"
#include "world/model.h"

namespace {

// The keys of the game folder's lang_ENG.db.
std::set<std::string> shippedKeys() {
  std::set<std::string> keys;
  const std::string bytes = vhtest::readFile(vhtest::gameDir() + "/lang_ENG.db");
  const vh::sLangDbReadResult r =
      vh::readLangDb(bytes, [&](std::string_view key, const std::wstring&) { keys.emplace(key); });
  EXPECT_TRUE(r.complete) << r.problem;
  return keys;
}

// Sites whose key is made at run time, and every key they can make.
struct sMadeKeys {
  const char* file;
  const char* expression;  // a part of the key argument
  std::vector<std::string> keys;
};

std::vector<std::string> unitSizeKeys() {
  // Every size number a scenario's Map/SmallUnitsSize and Map/LargeUnitsSize can give, plus one.
  std::vector<std::string> keys;
  for (const char* family : {"infantry", "mechanized", "armoured", "airborne"})
    for (int size = 1; size <= vh::cModel::kLargestUnitSizeNumber + 1; ++size)
      keys.push_back(std::string("unit_subtype_") + family + "_size_" + std::to_string(size));
  return keys;
}

const std::vector<sMadeKeys>& madeKeys() {
  static const std::vector<sMadeKeys> made = {{"units/unit_texts.cpp", "sizedKey", unitSizeKeys()}};
  return made;
}

// Sites whose key comes from a data file (the scenario's own texts), not from the code: the file
// and the function holding the call.
struct sDataKeys {
  const char* file;
  const char* function;
};
constexpr sDataKeys kDataKeys[] = {
    {"menus/tutorial.cpp", "beginStep"},           // tutorial.csv's text steps
    {"menus/scenario_menus.cpp", "infoIniLines"},  // Info.ini's LoadDescFromDb and LoadObjFromDb
};

bool matches(const vhtest::sKeySite& site, const char* file, const char* expression) {
  return site.where.starts_with(std::string(file) + ":") &&
         site.expression.find(expression) != std::string::npos;
}

}  // namespace

// The scanner follows the ways the code names its keys; a scanner that found nothing would let
// every key pass.
TEST(TextKeys, ScannerFollowsKeysThroughTheCode) {
  const vhtest::sKeyScan scan = vhtest::scanTextKeys({
      {"a/texts.h", "std::wstring textOf(const char* key);\n"},
      {"a/texts.cpp",
       "#include \"a/texts.h\"\n"
       "std::wstring textOf(const char* key) { return stringBase().getText(key); }\n"},
      {"a/panel.cpp",
       "#include \"a/texts.h\"\n"
       "namespace {\n"
       "const wchar_t* text(const char* key) { return stringBase().getText(key); }\n"
       "struct sRow { int id; const char* label; const char* hint; };\n"
       "const sRow kRows[] = {{1, \"row_one\", \"row_one_hint\"}, {2, \"row_two\", nullptr}};\n"
       "struct sBand { const char* key; int shift; };\n"
       "sBand bandOf(int v) { if (v < 0) return {\"band_low\", 1}; return {\"band_high\", 2}; }\n"
       "void tabs(int type, std::initializer_list<const char*> keys) {\n"
       "  for (const char* key : keys) add(text(key));\n"
       "}\n"
       "}  // namespace\n"
       "void build(bool on, int v) {\n"
       "  for (const sRow& r : kRows) add(text(r.label), r.hint ? text(r.hint) : L\"\");\n"
       "  const char* result;\n"
       "  if (on) result = \"result_on\";\n"
       "  else result = \"result_off\";\n"
       "  add(textOf(result));\n"
       "  add(formatText(on ? \"joined_\"\n"
       "                      \"literal_%s\" : \"other_%s\", L\"x\"));\n"
       "  add(text(bandOf(v).key));\n"
       "  tabs(1, {\"tab_a\", \"tab_b\"});\n"
       "  add(text(std::string(\"made_\") + (on ? \"yes\" : \"no\")));\n"
       "  add(text(\"count_\" + std::to_string(v)));\n"
       "  add(stringBase().findText(\"optional_key\"));\n"
       "  add(edit->getText());\n"
       "}\n"},
  });
  std::set<std::string> keys;
  for (const auto& [key, where] : scan.keys) keys.insert(key);
  const std::set<std::string> expected = {
      "row_one",  "row_one_hint", "row_two",   "result_on", "result_off", "joined_literal_%s",
      "other_%s", "band_low",     "band_high", "tab_a",     "tab_b",      "made_yes",
      "made_no"};
  EXPECT_EQ(keys, expected);
  ASSERT_EQ(scan.open.size(), 1u);
  EXPECT_EQ(scan.open[0].where, "a/panel.cpp:23");
  EXPECT_EQ(scan.open[0].reason, "a number");
}

TEST(TextKeys, EveryKeyTheCodeAsksForHasItsText) {
  const std::set<std::string> shipped = shippedKeys();
  ASSERT_FALSE(shipped.empty());
  const vhtest::sKeyScan scan =
      vhtest::scanTextKeys(vhtest::readSources(vhtest::sourceDir(), {"src", "app", "tools"}));
  // Keys asked for in several ways are among them: joined literals, a field of a table, a
  // struct returned by a function, a list handed to a function that loops over it.
  for (const char* key : {"convoy_not_executed:_invalid_departure_city._%s_must_have_land_connection_with_"
                          "valid_supply_source_to_"
                          "serve_as_a_departure_city_for_a_convoy",
                          "hex_panel_name_hint", "enemy_has_total_air_superiority_over_target_hex",
                          "scenario_settings_tab_stats_general"})
    EXPECT_TRUE(scan.keys.count(key)) << key;

  for (const auto& [key, where] : scan.keys)
    EXPECT_TRUE(shipped.count(key)) << where << ": the key \"" << key << "\" has no text in data/lang/ENG";

  std::set<std::string> usedTables;
  for (const vhtest::sKeySite& site : scan.open) {
    bool known = false;
    for (const sMadeKeys& m : madeKeys()) {
      if (!matches(site, m.file, m.expression)) continue;
      known = true;
      usedTables.insert(m.file);
      for (const std::string& key : m.keys)
        EXPECT_TRUE(shipped.count(key)) << site.where << ": the key \"" << key << "\" has no text";
    }
    for (const sDataKeys& d : kDataKeys)
      known = known || (site.where.starts_with(std::string(d.file) + ":") && site.function == d.function);
    EXPECT_TRUE(known) << site.where << ": the key of `" << site.expression
                       << "` is not known before run time (" << site.reason
                       << "): name it by literals, or list the keys it makes in madeKeys()";
  }
  for (const sMadeKeys& m : madeKeys())
    EXPECT_TRUE(usedTables.count(m.file)) << m.file << " makes no key any more";
}
