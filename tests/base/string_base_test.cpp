// The string base and its database file.
#include <gtest/gtest.h>

#include "base/string_base.h"
#include "test_util.h"

using namespace vh;

namespace {

std::string db(const std::vector<sLangDbRecord>& records) {
  auto bytes = buildLangDb(records);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

bool logHas(const std::wstring& text) { return vhtest::readLogText().find(text) != std::wstring::npos; }

}  // namespace

TEST(StringBase, MissingKeysAndLoading) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  cStringBase base;
  const wchar_t* early = base.getText("september");
  EXPECT_STREQ(early, L"september");
  EXPECT_EQ(base.getText("september"), early);  // inserted: the same pointer again
  EXPECT_EQ(base.size(), 1u);

  vhtest::writeFile("lang_ENG.db", db({{"september", L"Wrzesie\x0144"},
                                       {"empty", L""},
                                       {"dup", L"first"},
                                       {"dup", L"second"},
                                       {"astral", L"\x1F600!"}}));
  ASSERT_TRUE(base.load(L"lang_LANGID.db", true));
  EXPECT_STREQ(base.getText("september"), L"Wrzesie\x0144");
  EXPECT_STREQ(early, L"september");  // what was handed out before the load stays valid
  EXPECT_STREQ(base.getText("empty"), L"");
  EXPECT_STREQ(base.getText("dup"), L"second");
  EXPECT_STREQ(base.getText("astral"), L"\x1F600!");
  EXPECT_TRUE(logHas(L"Loading string base"));
  EXPECT_TRUE(logHas(L"Loaded 4 strings"));
  EXPECT_TRUE(logHas(L"Loaded string base"));

  // Without override the first text of a key wins, and texts already there stay.
  cStringBase keep;
  keep.getText("september");
  ASSERT_TRUE(keep.load(L"lang_ENG.db", false));
  EXPECT_STREQ(keep.getText("dup"), L"first");
  EXPECT_STREQ(keep.getText("september"), L"september");
}

// Every load keeps the texts it read for as long as the base lives, also those a later load
// replaces: a base that is loaded again and again grows with each load, so a caller that loads
// many inputs (the fuzz harness) makes a base for each.
TEST(StringBase, EveryLoadKeepsItsTextsWhileTheBaseLives) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  vhtest::writeFile("lang_ENG.db", db({{"one", L"1"}}));
  cStringBase base;
  std::vector<const wchar_t*> handedOut;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(base.load(L"lang_ENG.db", true));
    handedOut.push_back(base.getText("one"));
    base.clear();
  }
  EXPECT_NE(handedOut[0], handedOut[1]);
  EXPECT_NE(handedOut[1], handedOut[2]);
  for (const wchar_t* t : handedOut) EXPECT_STREQ(t, L"1");  // none was freed
  EXPECT_EQ(base.size(), 0u);
}

TEST(StringBase, LanguageCodeAndMissingFile) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  cStringBase base;
  EXPECT_EQ(base.getLanguage(), "ENG");
  base.getText("a");
  base.getText("b");
  vhtest::writeFile("lang_POL.db", db({}));
  base.setLanguage(L"POL");
  EXPECT_EQ(base.getLanguage(), "POL");
  EXPECT_TRUE(base.load(L"lang_LANGID.db", true));
  EXPECT_TRUE(logHas(L"Loaded 2 strings"));  // N = 0: only the keys looked up before

  base.setLanguage(L"DEU");
  EXPECT_FALSE(base.load(L"lang_LANGID.db", true));
  EXPECT_TRUE(logHas(L"Failed opening string base"));
  EXPECT_EQ(base.size(), 2u);
}

TEST(StringBase, DatabaseCutAnywhereKeepsWhatFits) {
  const std::string full = db({{"one", L"1"}, {"two", L"22"}, {"three", L"333"}});
  // Record boundaries: header 9, then 1+3+2+2, 1+3+2+4, 1+5+2+6 bytes.
  const size_t ends[] = {9, 17, 27, 41};
  ASSERT_EQ(full.size(), ends[3]);
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<std::string> keys;
    sLangDbReadResult r = readLangDb(std::string_view(full).substr(0, cut),
                                     [&](std::string_view k, std::wstring) { keys.emplace_back(k); });
    EXPECT_FALSE(r.complete) << cut;
    EXPECT_FALSE(r.problem.empty()) << cut;
    size_t fitted = 0;
    while (fitted < 3 && ends[fitted + 1] <= cut) ++fitted;
    EXPECT_EQ(keys.size(), cut < 9 ? 0 : fitted) << cut;
    EXPECT_EQ(r.recordsRead, keys.size()) << cut;
  }

  // Hostile lengths: a huge count, and a text longer than the file.
  std::string huge = full;
  for (int i = 1; i <= 8; ++i) huge[i] = '\xFF';
  std::vector<std::string> keys;
  auto r = readLangDb(huge, [&](std::string_view k, std::wstring) { keys.emplace_back(k); });
  EXPECT_EQ(keys, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_NE(r.problem.find("record 4 of 18446744073709551615"), std::string::npos) << r.problem;

  std::string longText = full.substr(0, 9 + 1 + 3);
  longText += "\xFF\xFF";  // 65535 characters announced, 1 byte present
  longText += "x";
  longText[1] = 1;
  r = readLangDb(longText, [](std::string_view, std::wstring) {});
  EXPECT_FALSE(r.complete);
  EXPECT_NE(r.problem.find("key \"one\""), std::string::npos) << r.problem;

  // Through the loader: what fitted is kept, the stop is logged, the result says it failed.
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  vhtest::writeFile("lang_ENG.db", full.substr(0, 30));
  cStringBase base;
  EXPECT_FALSE(base.load(L"lang_LANGID.db", true));
  EXPECT_STREQ(base.getText("two"), L"22");
  EXPECT_TRUE(logHas(L"record 3 of 3"));
  EXPECT_TRUE(logHas(L"Loaded 2 strings"));
}

TEST(StringBase, ZeroInsideKeyOrTextEndsIt) {
  std::string bytes = db({{std::string("ab\0cd", 5), std::wstring(L"xy\0z", 4)}});
  std::string key;
  std::wstring text;
  readLangDb(bytes, [&](std::string_view k, std::wstring t) {
    key = k;
    text = t;
  });
  EXPECT_EQ(key, "ab");
  EXPECT_EQ(text, L"xy");
}

TEST(StringBase, WriterRefusesOversizedRecords) {
  std::string error;
  EXPECT_FALSE(buildLangDb({{std::string(256, 'k'), L"x"}}, &error));
  EXPECT_NE(error.find("255"), std::string::npos);
  EXPECT_FALSE(buildLangDb({{"k", std::wstring(65536, L'x')}}, &error));
  EXPECT_TRUE(buildLangDb({{std::string(255, 'k'), std::wstring(65535, L'x')}}));
  // A character beyond U+FFFF counts as two units.
  EXPECT_FALSE(buildLangDb({{"k", std::wstring(65534, L'x') + L"\x1F600"}}));
}

TEST(StringBase, FormatTextsAreChecked) {
  cStringBase& base = stringBase();
  base.getText("fmt_test_ok");
  vhtest::TempDir dir(true);
  vhtest::writeFile("lang_ENG.db", db({{"fmt_test_ok", L"%s has %i PP"}, {"fmt_test_bad", L"%i has %s%n"}}));
  base.setLanguage(L"ENG");
  ASSERT_TRUE(base.load(L"lang_LANGID.db", true));
  EXPECT_EQ(formatText("fmt_test_ok", L"Polska", 12), L"Polska has 12 PP");
  EXPECT_EQ(formatText("fmt_test_bad", L"Polska", 12), L"fmt_test_bad");
}
