// The INI store: reading, typed values with inserted defaults, the save layout.
#include <gtest/gtest.h>

#include "base/ini_file.h"
#include "test_util.h"

using namespace vh;

namespace {

// Saves the store and returns the bytes on disk, so tests can compare the exact layout. The path
// is resolved again because the name given to the store may differ in case from the file, as with
// A.INI and a.ini.
std::string saved(cIniFile& ini) {
  EXPECT_TRUE(ini.save());
  return vhtest::readFile(resolvePath(ini.fileName));
}

}  // namespace

TEST(IniFile, MissingKeyInsertsDefaultAndSaveWritesIt) {
  vhtest::TempDir dir(true);
  vhtest::writeFile("a.ini", "[Other]\r\nY=1\r\n");
  cIniFile ini(L"A.INI");
  ASSERT_TRUE(ini.loaded);
  // A getter that misses its key returns the default and also stores it, which is what the later
  // save writes out.
  EXPECT_EQ(ini.getInt("Main/X", 5), 5);
  // A section counts as an entry of its own, created along with its first key.
  EXPECT_TRUE(ini.hasKey("Main"));
  EXPECT_TRUE(ini.hasKey("Main/X"));
  EXPECT_FLOAT_EQ(ini.getFloat("Main/F", 0.75f), 0.75f);
  EXPECT_EQ(ini.getWString("Main/S", L"Counters"), L"Counters");
  EXPECT_FALSE(ini.getBool("Main/B", false));
  // Output is sorted, not in order of insertion: X, F, S and B were added in that order but come
  // out as B, F, S, X, and the new [Main] stands before [Other]. Floats get four decimals.
  EXPECT_EQ(saved(ini),
            "\r\n[Main]\r\nB = false\r\nF = 0.7500\r\nS = Counters\r\nX = 5\r\n"
            "\r\n[Other]\r\nY = 1\r\n");
}

TEST(IniFile, ValueConversions) {
  vhtest::TempDir dir(true);
  vhtest::writeFile("v.ini",
                    "[V]\nyes=yes\ntrueLower=true\nTRUE=TRUE\none=1\non=on\n"
                    "digitsLetters=12abc\nletters=abc\nneg=  -42\nplus=+7\nhuge=99999999999\n"
                    "f1=2.5\nf2=  -1.25e2x\nf3=.5\nfbad=x1\n");
  cIniFile ini(L"v.ini");
  struct BoolCase {
    const char* key;
    bool want;
  };
  // The default is true for every case, so a false result shows that a present but unrecognised
  // text reads as false and does not fall back to the default. Case matters: "true" counts, "TRUE"
  // does not.
  for (auto c :
       {BoolCase{"V/yes", true}, {"V/trueLower", true}, {"V/TRUE", false}, {"V/one", false}, {"V/on", false}})
    EXPECT_EQ(ini.getBool(c.key, true), c.want) << c.key;
  struct IntCase {
    const char* key;
    int want;
  };
  // The leading number is used and the rest ignored, so 12abc gives 12. Text without a number
  // gives 0, not the default 99, and a value too large stops at the highest int.
  for (auto c : {IntCase{"V/digitsLetters", 12},
                 {"V/letters", 0},
                 {"V/neg", -42},
                 {"V/plus", 7},
                 {"V/huge", 2147483647}})
    EXPECT_EQ(ini.getInt(c.key, 99), c.want) << c.key;
  struct FloatCase {
    const char* key;
    float want;
  };
  // Exponents are read and trailing text is dropped: -1.25e2x gives -125. As with integers, text
  // that is no number gives 0, not the default.
  for (auto c : {FloatCase{"V/f1", 2.5f}, {"V/f2", -125.0f}, {"V/f3", 0.5f}, {"V/fbad", 0.0f}})
    EXPECT_FLOAT_EQ(ini.getFloat(c.key, 9.0f), c.want) << c.key;
}

TEST(IniFile, SettersKeepCommentsAndWriteTextForms) {
  vhtest::TempDir dir(true);
  vhtest::writeFile("s.ini", "[Main]\n; the limit\nFPSLimit=60\n");
  cIniFile ini(L"s.ini");
  // Setting an existing key replaces only its value; the comment above it stays attached and is
  // saved with it.
  ini.setInt("Main/FPSLimit", -3);
  ini.setFloat("Main/Zoom", 1.0f / 3.0f);
  ini.setBool("Main/Full", true);
  ini.setWString("Main/Name", L"caf\xE9");
  EXPECT_EQ(ini.getWString("Main/Name", L""), L"caf\xE9");
  // The wide é is written as the single byte E9. One third is saved as 0.3333, so a float does not
  // keep its full precision through a save.
  EXPECT_EQ(
      saved(ini),
      "\r\n[Main]\r\n; the limit\r\r\nFPSLimit = -3\r\nFull = true\r\nName = caf\xE9\r\nZoom = 0.3333\r\n");
}

TEST(IniFile, ReadingRulesAndSaveLayout) {
  vhtest::TempDir dir(true);
  // The lines cover one reading rule each: spaces around a value are trimmed, a line without '='
  // is skipped, and only the first '=' splits key from value, so K=v=w holds "v=w".
  vhtest::writeFile("r.ini",
                    "top = 1\n"
                    "; display\r\n"
                    "[Main]\r\n"
                    "  FPSLimit=60  \r\n"
                    "# twice\n"
                    "Fullscreen = false\n"
                    "no equals sign here\n"
                    "Fullscreen = true\n"
                    "\n"
                    "[Mai\n"
                    "K=v=w\n"
                    "; trailing comment\n");
  cIniFile ini(L"r.ini");
  EXPECT_EQ(ini.getString("Main/FPSLimit", ""), "60");
  EXPECT_EQ(ini.getString("Main/Fullscreen", ""), "true");  // the later of a duplicate key wins
  EXPECT_EQ(ini.getString("Ma/K", ""), "v=w");              // "[Mai" names the section "Ma"
  // A key above the first section header is stored under its bare name, without a section prefix,
  // and is saved before all sections.
  EXPECT_EQ(ini.getString("top", ""), "1");
  // The comment above a duplicate is the later one's: "# twice" stood above the first.
  EXPECT_EQ(saved(ini),
            "top = 1\r\n"
            "\r\n[Ma]\r\nK = v=w\r\n"
            "\r\n; display\r\r\n[Main]\r\nFPSLimit = 60\r\nFullscreen = true\r\n");
}

TEST(IniFile, SectionsThatPrefixOthersKeepTheirKeys) {
  vhtest::TempDir dir(true);
  vhtest::writeFile("p.ini", "[A]\nx=1\n[A B]\ny=2\n");
  cIniFile ini(L"p.ini");
  // As plain text "A B/y" sorts before "A/x", because a space comes before '/'. The layout expects
  // [A] first with its own key, so keys must stay grouped by whole section name.
  EXPECT_EQ(saved(ini), "\r\n[A]\r\nx = 1\r\n\r\n[A B]\r\ny = 2\r\n");
  cIniFile again(L"p.ini");
  EXPECT_EQ(again.getInt("A/x", 0), 1);
  EXPECT_EQ(again.getInt("A B/y", 0), 2);
}

TEST(IniFile, AutoCreateOff) {
  vhtest::TempDir dir(true);
  vhtest::writeFile("c.ini", "[Main]\nA=1\n");
  cIniFile ini(L"c.ini");
  // With creation off, a getter still returns the default but leaves the store as it was, without
  // even an empty section for New/Missing.
  ini.setAutoCreate(false);
  EXPECT_EQ(ini.getInt("Main/Missing", 7), 7);
  EXPECT_EQ(ini.getInt("New/Missing", 7), 7);
  EXPECT_FALSE(ini.hasKey("Main/Missing"));
  EXPECT_FALSE(ini.hasKey("New"));
  EXPECT_EQ(saved(ini), "\r\n[Main]\r\nA = 1\r\n");
  ini.load(L"c.ini");  // a load switches it back on
  EXPECT_TRUE(ini.autoCreate());
}

TEST(IniFile, FailedLoadWritesNothingAndFailedSaveKeepsTheFile) {
  vhtest::TempDir dir(true);
  vhtest::resetLog(dir);
  cIniFile missing(L"nothere.ini");
  EXPECT_FALSE(missing.loaded);
  EXPECT_EQ(missing.fileName, L"nothere.ini");
  EXPECT_EQ(missing.getInt("Main/X", 3), 3);
  // The getter above still answers with its default, but a store whose load failed refuses to
  // save, so no file appears under the missing name.
  EXPECT_FALSE(missing.save());
  EXPECT_FALSE(std::filesystem::exists("nothere.ini"));
  EXPECT_NE(vhtest::readLogText().find(L"ERROR during opening INI file nothere.ini"), std::wstring::npos);

  // A save that cannot replace its destination (here a folder stands there) reports it and
  // leaves what was there untouched.
  vhtest::writeFile("s.ini", "[Main]\nX=1\n");
  // The store is loaded while s.ini is still a file; the folder takes its place only afterwards,
  // so it is the save that fails and not the load.
  cIniFile ini(L"s.ini");
  ini.setInt("Main/X", 2);
  std::filesystem::remove("s.ini");
  std::filesystem::create_directory("s.ini");
  // A file inside keeps the folder from being empty, and its content shows afterwards whether the
  // save touched it.
  vhtest::writeFile("s.ini/keep", "k");
  EXPECT_FALSE(ini.save());
  EXPECT_EQ(vhtest::readFile("s.ini/keep"), "k");
  // Exactly two entries may remain in the directory, so a temporary file left behind by the failed
  // save would show up as a third.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()),
            2);
  EXPECT_NE(vhtest::readLogText().find(L"ERROR during saving INI file s.ini"), std::wstring::npos);
}

// Section names holding '/' or ';' and keys holding '/' would come back as other entries
// after a save: they are refused on reading (a log line names file and line), and every
// store that is read survives a save and reload as the same entries.
TEST(IniFileTest, EntriesSurviveASaveAndReload) {
  const char* texts[] = {
      "[Main/;x]\nA=1\n[Main]\nB=2\n",
      "[A/B=C]\nx=1\n",
      "A=1\nA/B=2\n[S]\nK=3\n",
      "[S]\nA/B=2\nA=1\n",
      "[ S ]\nk=1\n[;x]\nk=2\n[#y]\nk=3\n[]\nk=4\n",
      "=5\n[T]\n=6\n",
  };
  for (const char* t : texts) {
    vh::cIniFile a;
    a.loadText(t, L"t.ini");
    vh::cIniFile b;
    // The text is built in memory in the saved layout and read back, so no file is needed.
    b.loadText(a.buildText(), L"t.ini");
    // Only names and values are compared.
    std::map<std::string, std::optional<std::string>> ea, eb;
    for (const auto& [k, e] : a.entries()) ea[k] = e.value;
    for (const auto& [k, e] : b.entries()) eb[k] = e.value;
    EXPECT_EQ(ea, eb) << t;
    for (const auto& [k, e] : a.entries()) EXPECT_EQ(k.find(';'), std::string::npos) << t;
  }
  vh::cIniFile c;
  c.loadText("[Main]\nB=2\n[Main/;x]\nA=1\n", L"t.ini");
  // The refused section takes its key A with it and leaves the entry of [Main] read before it
  // intact.
  EXPECT_EQ(c.getInt("Main/B", 0), 2);
  EXPECT_FALSE(c.hasKey("Main/;x/A"));
}

// Names, values and entries past what an INI file may hold: the whole file is refused with its
// line before the rest is stored, so a file of a few megabytes costs no more than a few.
TEST(IniFile, AFilePastTheBoundsIsRefusedWithItsLine) {
  std::string manyKeys = "[Main]\n";
  for (size_t i = 0; i < cIniFile::kMostEntries; ++i) manyKeys += "K" + std::to_string(i) + "=1\n";
  const struct {
    const char* what;
    std::string text;
    const wchar_t* why;  // null: read
  } cases[] = {
      {"a long section name", "[A]\nX=1\n[" + std::string(16000, 'S') + "]\nK=1\n",
       L"ERROR: INI file t.ini, line 3: a section name of 16000 bytes, more than the 256 an INI file may "
       L"hold"},
      {"a long key name", "[A]\n" + std::string(257, 'K') + "=1\n",
       L"ERROR: INI file t.ini, line 2: a key name of 257 bytes, more than the 256 an INI file may hold"},
      {"a long value", "[A]\nK=" + std::string(4097, 'v') + "\n",
       L"ERROR: INI file t.ini, line 2: a value of 4097 bytes, more than the 4096 an INI file may hold"},
      {"too many entries", manyKeys,
       L"ERROR: INI file t.ini, line 16385: more than the 16384 entries an INI file may hold"},
      {"names and a value at the bounds",
       "[" + std::string(256, 'S') + "]\n" + std::string(256, 'K') + "=" + std::string(4096, 'v') + "\n",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cIniFile ini;
    const bool read = ini.loadText(c.text, L"t.ini");
    if (!c.why) {
      EXPECT_TRUE(read);
      // The two entries are the section and its one key.
      EXPECT_EQ(ini.entries().size(), 2u);
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_FALSE(ini.loaded);
    // Entries read before the offending line are dropped as well, such as X=1 in the case of the
    // long section name.
    EXPECT_TRUE(ini.entries().empty());
    EXPECT_EQ(ini.refusal().failure, eLoadFailure::Malformed);
    EXPECT_EQ(ini.refusal().message, c.why);
  }
}
