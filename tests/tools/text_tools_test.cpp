// vhtool's text commands against the shipped sources: langdb build/dump, ini and csv dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "base/string_base.h"
#include "test_paths.h"
#include "test_util.h"

namespace {

using vhtest::kVhtool;
using vhtest::runCommand;

std::vector<std::filesystem::path> englishSources() {
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(vhtest::sourceDir() + "/data/lang/ENG"))
    if (e.path().extension() == ".tsv") files.push_back(e.path());
  // Directory iteration has no set order. The round trip passes these files to the build and joins
  // their lines into the expected dump in this one order, so the two agree only if every call
  // returns the same sequence.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(TextTools, LangDbRoundTripsTheShippedSources) {
  vhtest::TempDir dir;
  std::string args, expected;
  for (const auto& f : englishSources()) {
    args += " '" + f.string() + "'";
    std::string text = vhtest::readFile(f);
    size_t pos = 0;
    // Splits at each '\n' by hand. A last line without a line break ends at text.size(), which
    // sets pos one past the end and stops the loop.
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Blank and comment lines do not reach the database, so the dump is what remains, each line
      // ended by a plain "\n" whatever ending the source had.
      if (!line.empty() && line[0] != '#') expected += line + "\n";
    }
  }
  // With no sources found, the checks below would have nothing to compare.
  ASSERT_FALSE(args.empty());
  const std::string db = (dir / "lang_ENG.db").string();
  ASSERT_EQ(runCommand(kVhtool + " langdb build" + args + " '" + db + "'").status, 0);
  vhtest::CommandRun dump = runCommand(kVhtool + " langdb dump '" + db + "'");
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, expected);

  // The game folder's database is the same one.
  EXPECT_EQ(vhtest::readFile(vhtest::gameDir() + "/lang_ENG.db"), vhtest::readFile(db));

  // Cut anywhere: what fitted is printed, the stop is named, the exit code says so.
  std::string bytes = vhtest::readFile(db);
  // An empty file, three cuts near the start, one in the middle and one that lacks only the last
  // byte.
  for (size_t cut : {size_t(0), size_t(5), size_t(9), size_t(10), bytes.size() / 2, bytes.size() - 1}) {
    vhtest::writeFile(dir / "cut.db", bytes.substr(0, cut));
    vhtest::CommandRun r = runCommand(kVhtool + " langdb dump '" + (dir / "cut.db").string() + "' 2>&1");
    EXPECT_EQ(r.status, 1) << cut;
    EXPECT_NE(r.out.find("stopped after"), std::string::npos) << cut << ": " << r.out.substr(0, 200);
    // stderr is merged into the output, so the position of the error message is also the length of
    // the dump printed before it.
    size_t printed = r.out.find("vhtool langdb:");
    ASSERT_NE(printed, std::string::npos) << cut;
    // What was printed must be a true beginning of the full dump. A cut that leaves no whole
    // record gives 0 here, and two empty strings compare equal.
    EXPECT_EQ(expected.substr(0, printed), r.out.substr(0, printed)) << cut;
  }
}

// A text with a doubled percent sign is a format: the formatter shows the sign once. A text with
// no conversion is joined into a message as it stands, so "%%" in it would reach the screen.
TEST(TextTools, DoubledPercentSignsOnlyInFormats) {
  // Optional flags, width, precision and up to two "l", then the kind letter: "%d", "%-5.2f" and
  // "%lld" all match.
  const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?l{0,2}[sSdiuxXcfgeE]");
  int formats = 0;
  for (const auto& f : englishSources()) {
    std::string text = vhtest::readFile(f);
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      // Counted before the skips below, so a failure names the real line of the file, starting
      // from 1.
      ++number;
      size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      std::string value = line.substr(tab + 1);
      if (value.find("%%") == std::string::npos) continue;
      ++formats;
      // The pairs go first, since "%%d" would otherwise match as "%d" from its second sign. "%d%%
      // done" becomes "%d done" and passes; "50%% done" becomes "50 done" and fails.
      std::string rest = std::regex_replace(value, std::regex("%%"), "");
      EXPECT_TRUE(std::regex_search(rest, conversion))
          << f.filename().string() << ":" << number << ": " << line;
    }
  }
  // Without this the test would pass if no text held a doubled sign at all.
  EXPECT_GT(formats, 0);
}

// Texts whose keys do not show the values their callers pass: each takes those values in the
// callers' order (a text with none drops them, and a report joined after it runs on its line).
TEST(TextTools, ReportTextsTakeTheirCallersValues) {
  struct Case {
    const char* key;
    const char* conversions;  // the kinds in order, one letter each
    bool endsItsLine;
  };
  const Case cases[] = {
      {"siege_report", "sffffff", true},
      {"report_bombardment_city", "ssfi", false},
      {"report_bombardment_city_attacker", "sssfi", false},
  };
  // A key given twice keeps its last text, in the sorted order of the files.
  std::map<std::string, std::string> texts;
  for (const auto& f : englishSources()) {
    std::istringstream in(vhtest::readFile(f));
    for (std::string line; std::getline(in, line);) {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  // The kind letter is a group of its own here, group 2, so that it can be collected without
  // flags, width and precision.
  const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?l{0,2}([sSdiuxXcfgeE])");
  for (const Case& k : cases) {
    // Must stop the test here: texts[k.key] below would add an empty text for a missing key.
    ASSERT_TRUE(texts.count(k.key)) << k.key;
    const std::string text = std::regex_replace(texts[k.key], std::regex("%%"), "");
    std::string kinds;
    // Joins the kind letters in order, with "d" counted as "i" because both take an int: "%s %.1f
    // %d" gives "sfi".
    for (std::sregex_iterator i(text.begin(), text.end(), conversion), end; i != end; ++i)
      kinds += (*i)[2].str() == "d" ? "i" : (*i)[2].str();
    EXPECT_EQ(kinds, k.conversions) << k.key << ": " << texts[k.key];
    if (k.endsItsLine) {
      // The sources hold the line break as an escape, a backslash and an "n", so two characters
      // are compared.
      EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\\n") << k.key;
    }
  }
}

TEST(TextTools, LangDbBuildEscapesAndErrors) {
  vhtest::TempDir dir;
  // One source with each edge case: the escapes, an unknown escape \q, a CRLF ending, a blank
  // line, a comment, an empty text and a repeated key.
  vhtest::writeFile(dir / "a.tsv", "k1\tline\\none\\ttab \\\\n \\q\r\n\n# comment\nk2\t\nk1\tagain\n");
  const std::string db = (dir / "a.db").string();
  vhtest::CommandRun b =
      runCommand(kVhtool + " langdb build '" + (dir / "a.tsv").string() + "' '" + db + "' 2>&1");
  EXPECT_EQ(b.status, 0);
  EXPECT_NE(b.out.find("a.tsv:5: the key \"k1\" was already given at"), std::string::npos) << b.out;
  std::vector<std::pair<std::string, std::wstring>> records;
  vh::readLangDb(vhtest::readFile(db),
                 [&](std::string_view k, const std::wstring& t) { records.emplace_back(k, t); });
  // Both k1 records are kept, in source order. \n and \t are decoded, the doubled backslash
  // becomes one, and \q stays as written.
  EXPECT_EQ(records, (std::vector<std::pair<std::string, std::wstring>>{
                         {"k1", L"line\none\ttab \\n \\q"}, {"k2", L""}, {"k1", L"again"}}));
  // The dump doubles the backslash before "n" again, as it would otherwise read back as a line
  // break, while \q needs no change.
  EXPECT_EQ(runCommand(kVhtool + " langdb dump '" + db + "'").out,
            "k1\tline\\none\\ttab \\\\n \\q\nk2\t\nk1\tagain\n");

  vhtest::writeFile(dir / "bad.tsv", "ok\tfine\nno tab here\n");
  vhtest::CommandRun bad =
      runCommand(kVhtool + " langdb build '" + (dir / "bad.tsv").string() + "' '" + db + "' 2>&1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("bad.tsv:2"), std::string::npos) << bad.out;
}

TEST(TextTools, IniAndCsvDumps) {
  vhtest::TempDir dir;
  // The keys are out of order and E9 is a one-byte é. The dump sorts by section and key, trims the
  // spaces around "=" and writes UTF-8, C3 A9.
  vhtest::writeFile(dir / "s.ini", "[Main]\r\nB=2\r\nA = 1\r\n[Audio]\r\nX=caf\xE9\r\n");
  vhtest::CommandRun ini = runCommand(kVhtool + " ini dump '" + (dir / "s.ini").string() + "'");
  EXPECT_EQ(ini.status, 0);
  EXPECT_EQ(ini.out, "Audio/X=caf\xC3\xA9\nMain/A=1\nMain/B=2\n");
  EXPECT_EQ(runCommand(kVhtool + " ini dump '" + (dir / "none.ini").string() + "' 2>/dev/null").status, 1);

  // Empty fields are dropped by default. With --keep-empty they hold their columns, and the end of
  // the file after the last line break prints as one more empty row.
  vhtest::writeFile(dir / "t.csv", "# head\r\nPL;1;;x\r\n;y\r\n");
  EXPECT_EQ(runCommand(kVhtool + " csv dump '" + (dir / "t.csv").string() + "'").out, "PL | 1 | x\ny\n");
  EXPECT_EQ(runCommand(kVhtool + " csv dump --keep-empty '" + (dir / "t.csv").string() + "'").out,
            "PL | 1 |  | x\n | y\n\n");
}

TEST(TextTools, ShippedSettingsFiles) {
  // The game's CoreSettings.ini keeps the user's files in the personal folder.
  EXPECT_NE(vhtest::readFile(vhtest::gameDir() + "/CoreSettings.ini").find("SavesInPersonalDocuments = true"),
            std::string::npos);
  // The two copies must be equal byte for byte, line endings included.
  EXPECT_EQ(vhtest::readFile(vhtest::gameDir() + "/Settings.ini"),
            vhtest::readFile(vhtest::sourceDir() + "/data/Settings.ini"));
}
