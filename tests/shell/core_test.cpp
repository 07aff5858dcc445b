// The shell's core helpers: formatter, paths, log, locks, random draws, hex distance.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "base/format.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/text.h"
#include "test_util.h"

using namespace vh;

TEST(Format, WindowsWideRules) {
  EXPECT_EQ(wformat(L"Running %s v%.2f", L"Varnhold", 1.06), L"Running Varnhold v1.06");
  EXPECT_EQ(wformat(L"%S|%ls|%hs", "narrow", L"wide", "h"), L"narrow|wide|h");
  EXPECT_EQ(wformat(L"[%3i] %-4d| %x %c %%", 5, 7, 255, L'Z'), L"[  5] 7   | ff Z %");
  EXPECT_EQ(wformat(L"%ld %u", -5L, -1), L"-5 4294967295");
  EXPECT_EQ(wformat(L"%.4f", 0.5f), L"0.5000");
  EXPECT_EQ(wformat(L"%s", std::wstring(L"\x0105\x1F600")), L"\x0105\x1F600");
}

// Numbers are written as the C library's printf writes them, with every flag, width and
// precision the formats use.
TEST(Format, NumbersAsPrintfWritesThem) {
  // Flags repeated or combined too: printf reads them in any order and any number.
  const std::vector<const char*> ints{"%d",    "%i",    "%5d",  "%-5d|",   "%05d",   "%+d",
                                      "% d",   "%.3d",  "%x",   "%X",      "%08X",   "%o",
                                      "%u",    "%-3u|", "%#x",  "%--5d|",  "%0-5d|", "%-05d|",
                                      "%+05d", "% 05d", "%+ d", "%00-4x|", "%#o",    "%-#6x|"};
  for (const char* f : ints)
    for (long long v : {0LL, 7LL, -7LL, 123456LL, -2147483648LL, 4294967295LL}) {
      char expected[64];
      std::string narrow(f);
      narrow.insert(narrow.find_first_of("diuxXo"), "ll");
      const bool isUnsigned = narrow.find_first_of("uxXo") != std::string::npos;
      if (isUnsigned)
        std::snprintf(expected, sizeof expected, narrow.c_str(), static_cast<unsigned long long>(v));
      else
        std::snprintf(expected, sizeof expected, narrow.c_str(), v);
      EXPECT_EQ(toUtf8(wformat(widen(f), static_cast<unsigned long long>(v))), expected) << f << " " << v;
    }
  const std::vector<const char*> reals{"%f",   "%.2f", "%.0f", "%10.3f", "%-10.3f|", "%06.1f", "%e",
                                       "%.3e", "%g",   "%.3g", "%G",     "%E",       "%+.1f",  "%.17g"};
  for (const char* f : reals)
    for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, -1.005, 1e-5, 123456789.125, 1e300, 0.1 + 0.2,
                     std::numeric_limits<double>::infinity(), std::nan("")}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, f, v);
      EXPECT_EQ(toUtf8(wformat(widen(f), v)), expected) << f << " " << v;
    }
}

// The real-number conversions the code's log lines use are kept with their formats: every such
// format gives printf's bytes kept, the general way and as wformat, for values at the rounding
// edges (exact halves go to even, near-halves by their binary value), either side of the exact
// path's bounds (1e9, nine decimals), the smallest and largest doubles, signed zeros, infinities
// and NaNs, and many values drawn at random over the magnitudes the log meets.
TEST(Format, KeptRealConversionsAsPrintfWritesThem) {
  const std::vector<const char*> formats{"%5.2f", "%.2f",  "%f",      "%.0f",   "%.1f",
                                         "%.3f",  "%.4f",  "%-8.3f|", "%08.2f", "%10.6f",
                                         "%.9f",  "%.10f", "%3f",     "%-f|",   "%.60f"};
  std::vector<double> values{0.0,
                             -0.0,
                             0.005,
                             0.015,
                             0.025,
                             0.125,
                             0.375,
                             2.675,
                             1.005,
                             -1.005,
                             0.5,
                             1.5,
                             2.5,
                             -2.5,
                             -0.001,
                             -0.004999,
                             99.995,
                             999999999.995,
                             999999999.4999,
                             1e9,
                             -1e9,
                             123456789.125,
                             1e-300,
                             4.9e-324,
                             2.2250738585072014e-308,
                             1e300,
                             0.1f,
                             12.345f,
                             3.14159274f,
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan(""),
                             -std::nan("")};
  uint64_t state = 12345;  // a fixed walk: the same values every run
  auto draw = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  for (int k = 0; k < 3000; ++k) {
    const double unit = static_cast<double>(draw()) / 9007199254740992.0;  // [0, 1)
    const double scaled = unit * std::pow(10.0, static_cast<double>(draw() % 22) - 12.0);
    values.push_back(k % 2 ? -scaled : scaled);
    values.push_back(static_cast<float>(scaled));
    values.push_back(static_cast<double>(draw() % 200000) / 200.0 + 0.0025);  // near the halves
  }
  for (const char* f : formats) {
    const std::wstring wide = widen(f);
    EXPECT_TRUE(parseFormat(wide).plain) << f;
    for (double v : values) {
      char expected[512];
      std::snprintf(expected, sizeof expected, f, v);
      const FmtArg args[] = {FmtArg(v)};
      cUtf16Bytes kept;
      formatParsedUtf16le(kept, parseFormat(wide), wide, args, 1);
      std::string keptText;
      for (size_t i = 0; i < kept.size(); i += 2) keptText += kept.view()[i];
      ASSERT_EQ(keptText, expected) << f << " " << v;
      ASSERT_EQ(toUtf8(wformat(wide, v)), expected) << f << " " << v;
    }
  }
  // A flag or length the kept formats leave out goes the general way.
  for (const wchar_t* general : {L"%+.2f", L"% f", L"%#.0f", L"%0-9.1f", L"%lf", L"%*.2f", L"%.2e", L"%5.2g"})
    EXPECT_FALSE(parseFormat(general).plain) << toUtf8(general);
}

// Texts, narrow and wide, cut and padded as printf does, between runs of plain text.
TEST(Format, TextsAsPrintfWritesThem) {
  const std::vector<const char*> formats{"%s",       "[%10s]", "[%-10s]",   "%.3s",   "[%8.3s]",
                                         "[%-8.3s]", "%.0s|",  "a%%b %s c", "%s%s%%", "x%5s%-5sy"};
  for (const char* f : formats)
    for (const char* v : {"", "ab", "City12_3", "Unit123456789"}) {
      char expected[128];
      std::snprintf(expected, sizeof expected, f, v, v);
      EXPECT_EQ(toUtf8(wformat(widen(f), std::string(v), std::string(v))), expected) << f << " " << v;
      EXPECT_EQ(toUtf8(wformat(widen(f), widen(v), widen(v))), expected) << f << " " << v;
    }
}

// The log's formatter writes UTF-16LE bytes straight away: the same bytes as the wide text
// converted, for every kind of character (above U+8000, surrogates, outside the basic plane,
// past U+10FFFF, negative) and for texts longer than its stack block.
TEST(Format, Utf16leFormattingIsTheWideTextConverted) {
  const std::wstring longText(600, L'x');
  const std::wstring mixedLong = std::wstring(255, L'a') + L"\x9000" + std::wstring(300, L'b');
  const std::vector<std::wstring> texts{L"",
                                        L"City12_3",
                                        L"odleg\x0142o\x015B\x0107",
                                        L"\x7FFF\x8000",
                                        L"\xD7FF\xD800\xDBFF\xDC00",
                                        L"\xFFFF\x10000\x1F600\x10FFFF",
                                        std::wstring(1, static_cast<wchar_t>(0x110000)),
                                        std::wstring(1, static_cast<wchar_t>(-5)),
                                        longText,
                                        mixedLong};
  // Plain formats (texts, %s, %d, %i, %%) and formats that turn out not to be plain part way.
  const std::vector<std::wstring> formats{
      L"%s",      L"plain \x0142 text", L"[%10s|%-6s]", L"%.3s %5.2f", L"%d%% of %s",    L"\x1F600 %s %c %x",
      L"%i %s %", L"%s|%d%%|%s",        L"%s %d %i %s", L"%d",         L"%s %i %s %f %s"};
  for (const std::wstring& f : formats)
    for (const std::wstring& t : texts) {
      const FmtArg args[] = {FmtArg(t), FmtArg(-42), FmtArg(t), FmtArg(3.25)};
      std::wstring wide;
      formatInto(wide, f, args, 4, false);
      std::string expected;
      appendUtf16le(expected, wide);
      cUtf16Bytes bytes;
      bytes.extend(2)[0] = 'A';  // appended after what is there
      formatIntoUtf16le(bytes, f, args, 4, false);
      EXPECT_EQ(bytes.view().substr(2), expected) << toUtf8(f) << " " << t.size();
      // The same format parsed once beforehand, as the log keeps the formats of the code.
      bytes.shrink(bytes.size() - 2);
      formatParsedUtf16le(bytes, parseFormat(f), f, args, 4);
      EXPECT_EQ(bytes.view().substr(2), expected) << "parsed " << toUtf8(f) << " " << t.size();
    }
}

// Only a format in the program's read-only data is kept by its address: a format in memory
// that may change (a string-base text, a text made at run time) is parsed for every line.
TEST(Format, ParsedFormatsKeepOnlyTheProgramsConstantFormats) {
  cParsedFormats formats;
  const std::wstring_view literal = L"kept %s %d";
  const sParsedFormat* parsed = formats.find(literal);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(formats.find(literal), parsed);
  EXPECT_EQ(parsed->parts.size(), 3u);
  static const wchar_t kTable[] = L"a table's %i";
  EXPECT_NE(formats.find(kTable), nullptr);
  const std::wstring made = L"made %s %d";
  EXPECT_EQ(formats.find(made), nullptr);
  // A longer view of the same start is another format.
  const std::wstring_view longer = L"kept %s %d and more";
  EXPECT_NE(formats.find(longer.substr(0, 10)), formats.find(longer));
  // A zero-terminated format is found by its address alone, its whole length given back; a view
  // of part of it is not what that address starts.
  std::wstring_view measured;
  const sParsedFormat* whole = formats.find(longer.data(), measured);
  EXPECT_EQ(measured, longer);
  EXPECT_EQ(whole, formats.find(longer.data(), measured));
  EXPECT_EQ(measured, longer);
  EXPECT_EQ(whole->parts.size(), 3u);
  EXPECT_EQ(formats.find(made.c_str(), measured), nullptr);
  EXPECT_EQ(measured, made);
}

TEST(Format, DataFormatsAreChecked) {
  struct Case {
    const wchar_t* fmt;
    bool ok;
  };
  for (auto c : std::vector<Case>{{L"%s has %d PP", true},
                                  {L"%d has %s PP", false},
                                  {L"%s %d %d", false},
                                  {L"%n", false},
                                  {L"%*d", false},
                                  {L"%s", true},
                                  {L"no conversion", true},
                                  {L"%", false}}) {
    EXPECT_EQ(wformatChecked(c.fmt, L"Name", 5).has_value(), c.ok) << toUtf8(c.fmt);
  }
  EXPECT_EQ(formatDataText(L"some_key", L"%d%%", L"x"), L"some_key");
}

TEST(Text, Conversions) {
  EXPECT_EQ(fromCp1252("caf\xE9 \x80"), L"caf\xE9 \x20AC");
  EXPECT_EQ(toCp1252(L"caf\xE9 \x20AC \x4E00"), "caf\xE9 \x80 ?");
  // Long rows go eight characters at a time: a character past ASCII anywhere in them, or in the
  // few left over, is still converted.
  EXPECT_EQ(toCp1252(L"Unit1234;12;7;\x0141\x00F3"
                     L"d\x017A;0.500000;Unit1235;\x0178;-;\x20AC"),
            "Unit1234;12;7;?\xF3"
            "d?;0.500000;Unit1235;\x9F;-;\x80");
  std::string b;
  appendUtf16le(b, L"A\x1F600");
  EXPECT_EQ(b.size(), 6u);
  EXPECT_EQ(fromUtf16le(b.data(), b.size()), L"A\x1F600");
  EXPECT_EQ(fromUtf8(toUtf8(L"\x017C\x00F3\x0142w")), L"\x017C\x00F3\x0142w");
}

TEST(Paths, CaseInsensitiveAndBackslashes) {
  vhtest::TempDir dir;
  std::filesystem::create_directories(dir / "Data/GFX");
  vhtest::writeFile(dir / "Data/GFX/Gui.PNG", "x");
  EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\GUI.png"), dir / "Data/GFX/Gui.PNG");
  EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\new.png"), dir / "Data/GFX/new.png");
}

// Below a part that is not on disk nothing is looked up: the rest is joined as written, the
// same as a look-up of each part would give.
TEST(Paths, PartsBelowAMissingOneAreJoinedAsWritten) {
  vhtest::TempDir dir;
  std::filesystem::create_directories(dir / "Data/GFX");
  vhtest::writeFile(dir / "Data/GFX/Gui.PNG", "x");
  const struct {
    const wchar_t* rel;
    std::filesystem::path want;
  } cases[] = {
      {L"data\\Missing\\gfx\\GUI.png", dir / "Data/Missing/gfx/GUI.png"},
      {L"data/missing/../gfx/gui.png", dir / "Data/missing/../gfx/gui.png"},
      {L"data\\gfx\\Gui.PNG\\below", dir / "Data/GFX/Gui.PNG/below"},
      {L"data\\.\\\\gfx\\..\\GFX\\x\\.\\y", dir / "Data/GFX/../GFX/x/y"},
      {L"/no-such-folder-here/A/b", "/no-such-folder-here/A/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveIn(dir.path(), c.rel), c.want) << toUtf8(c.rel);
  // A game path is resolved from the working folder, and stays relative.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::filesystem::path found = resolvePath(L"DATA\\gfx\\gui.png");
  const std::filesystem::path missing = resolvePath(L"Nothing\\gfx");
  std::filesystem::current_path(before);
  EXPECT_EQ(found, std::filesystem::path("Data/GFX/Gui.PNG"));
  EXPECT_EQ(missing, std::filesystem::path("Nothing/gfx"));
}

TEST(Paths, KeptFolderListingsResolveAsTheDiskDoes) {
  vhtest::TempDir dir;
  std::filesystem::create_directories(dir / "Data/GFX");
  vhtest::writeFile(dir / "Data/GFX/Gui.PNG", "x");
  vhtest::writeFile(dir / "Data/GFX/gui.png", "x");  // two spellings: the first in sorted order
  const std::filesystem::path plain = resolveIn(dir.path(), L"DATA\\gfx\\GUI.PNG");
  {
    const cFolderListingScope scope;
    EXPECT_EQ(resolveIn(dir.path(), L"DATA\\gfx\\GUI.PNG"), plain);
    EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\gui.png"), dir / "Data/GFX/gui.png")
        << "the exact name first";
    EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\Map.PNG"), dir / "Data/GFX/Map.PNG")
        << "missing: as written";
    // A file written through the replacing writer drops the listing read before it.
    ASSERT_TRUE(writeFileReplacing(dir / "Data/GFX/map.png", "y"));
    EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\Map.PNG"), dir / "Data/GFX/map.png");
    // One written behind the resolver's back is found once the listings are dropped.
    vhtest::writeFile(dir / "Data/GFX/flag.png", "z");
    forgetFolderListings();
    EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\FLAG.png"), dir / "Data/GFX/flag.png");
  }
  // Without a scope every look-up reads the folder.
  vhtest::writeFile(dir / "Data/GFX/wall.png", "w");
  EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\WALL.png"), dir / "Data/GFX/wall.png");
}

// Inside a scope the folders on the way to a name are asked of the disk once; the last name,
// a folder that was missing and a link that leads out of safeChild's folder still are each time.
TEST(Paths, KeptFoldersOnTheWayResolveAsTheDiskDoes) {
  vhtest::TempDir dir;
  std::filesystem::create_directories(dir / "Data/GFX");
  std::filesystem::create_directories(dir / "Save");
  vhtest::writeFile(dir / "Data/GFX/Gui.PNG", "x");
  vhtest::writeFile(dir / "secret.ini", "s");
  const cFolderListingScope scope;
  EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\gui.png"), dir / "Data/GFX/Gui.PNG");
  vhtest::writeFile(dir / "Data/GFX/new.png", "n");
  EXPECT_EQ(resolveIn(dir.path(), L"DATA\\GFX\\new.png"), dir / "Data/GFX/new.png") << "the last name anew";
  EXPECT_EQ(resolveIn(dir.path(), L"data\\sfx\\a.wav"), dir / "Data/sfx/a.wav");
  std::filesystem::create_directories(dir / "Data/sfx");
  EXPECT_EQ(resolveIn(dir.path(), L"Data\\sfx\\A.wav"), dir / "Data/sfx/A.wav") << "a missing folder anew";
  std::filesystem::rename(dir / "Data/GFX", dir / "Data/Pictures");
  forgetFolderListings();
  EXPECT_EQ(resolveIn(dir.path(), L"data\\pictures\\gui.png"), dir / "Data/Pictures/Gui.PNG");
  EXPECT_EQ(resolveIn(dir.path(), L"data\\gfx\\gui.png"), dir / "Data/gfx/gui.png") << "dropped: as written";
  // The same folder's names, one of them a link that leads out.
  std::filesystem::create_symlink(dir / "secret.ini", dir / "Save/out.ini");
  EXPECT_EQ(safeChild(dir / "Save", L"Units.ini"), dir / "Save/Units.ini");
  EXPECT_FALSE(safeChild(dir / "Save", L"out.ini").has_value());
  EXPECT_EQ(safeChild(dir / "Save", L"Other.ini"), dir / "Save/Other.ini");
}

TEST(Paths, NameSanitiser) {
  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L"a\\b", L"c:x", L"100%", L"tab\there"})
    EXPECT_FALSE(isSafeName(bad)) << toUtf8(bad);
  EXPECT_FALSE(isSafeName(std::wstring(101, L'a')));
  EXPECT_TRUE(isSafeName(L"Polska 1939"));
  vhtest::TempDir dir;
  EXPECT_TRUE(safeChild(dir.path(), L"Save 1").has_value());
  EXPECT_FALSE(safeChild(dir.path(), L"..").has_value());
}

TEST(Paths, ReplacingWriteKeepsOldOnFailure) {
  vhtest::TempDir dir;
  auto f = dir / "Settings.ini";
  ASSERT_TRUE(writeFileReplacing(f, "one"));
  ASSERT_TRUE(writeFileReplacing(f, "two"));
  EXPECT_EQ(vhtest::readFile(f), "two");
  EXPECT_FALSE(writeFileReplacing(dir / "missing/x.ini", "three"));
}

// A process killed between a replacing write's temporary file and its rename leaves the
// temporary: the next start removes those of the file, and no other file, nor one a write still
// running holds.
TEST(Paths, TemporariesLeftByAKilledWriteAreRemoved) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const std::filesystem::path repo = dir / "repo.dat";
  ASSERT_TRUE(writeFileReplacing(repo, "records"));
  struct Case {
    const char* name;
    bool removed;
  } const cases[] = {{"repo.dat.tmp123456", true}, {"repo.dat.tmp7", true},    {"repo.dat.tmp1234567", false},
                     {"repo.dat.tmpx", false},     {"repo.dat.tmp", false},    {"other.dat.tmp123", false},
                     {"repo.dat.bak", false},      {"Xrepo.dat.tmp123", false}};
  for (const Case& c : cases) vhtest::writeFile(dir / c.name, "half");
  // A write of another game still running holds its temporary.
  vhtest::writeFile(dir / "repo.dat.tmp555", "being written");
  const int held = ::open((dir / "repo.dat.tmp555").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(removeLeftTemporaries(repo), 2);
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::exists(dir / "repo.dat.tmp555"));
  EXPECT_EQ(vhtest::readFile(repo), "records");
  EXPECT_NE(vhtest::readLogText().find(L"repo.dat.tmp123456, left by a write that did not finish"),
            std::wstring::npos);
  ::close(held);
  EXPECT_EQ(removeLeftTemporaries(repo), 1) << "once its write has ended";
}

// A save folder is outside input: only a regular file of the folder is read, and no more than
// the limit. A link within the folder is followed; one leading out, a FIFO (which would block
// the reader for good), a device and an oversize file are refused with the file named.
TEST(Paths, ReadsOnlyRegularFilesOfTheFolderWithinTheLimit) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const std::filesystem::path save = dir / "save", outside = dir / "secret.txt";
  std::filesystem::create_directories(save);
  vhtest::writeFile(outside, "outside");
  vhtest::writeFile(save / "units.csv", "inside");
  std::filesystem::create_symlink(outside, save / "unit_names.csv");
  std::filesystem::create_symlink("units.csv", save / "same.csv");
  std::filesystem::create_symlink("/dev/zero", save / "zero.csv");
  ASSERT_EQ(mkfifo((save / "fifo.csv").c_str(), 0600), 0);
  vhtest::writeFile(save / "big.csv", std::string(2000, 'x'));
  struct Case {
    const char* file;
    size_t limit;
    std::optional<std::string> bytes;
    const wchar_t* why;  // in the log line of a refusal
  } cases[] = {
      {"units.csv", kMaxReadBytes, "inside", nullptr},
      {"same.csv", kMaxReadBytes, "inside", nullptr},
      {"unit_names.csv", kMaxReadBytes, std::nullopt, L"leads out of its folder"},
      {"zero.csv", kMaxReadBytes, std::nullopt, L"leads out of its folder"},
      {"fifo.csv", kMaxReadBytes, std::nullopt, L"not a regular file"},
      {"big.csv", 1999, std::nullopt, L"larger than 1999 bytes"},
      {"big.csv", 2000, std::string(2000, 'x'), nullptr},
      {"missing.csv", kMaxReadBytes, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readWholeFile(save / c.file, c.limit), c.bytes) << c.file;
    if (c.why) {
      const std::wstring log = vhtest::readLogText();
      EXPECT_NE(log.find(L"ERROR: " + pathToWide(save / c.file) + L" is not read: "), std::wstring::npos)
          << c.file;
      EXPECT_NE(log.find(c.why), std::wstring::npos) << c.file;
    }
  }
  // The existence check never opens a FIFO either (its opening would wait for a writer).
  EXPECT_TRUE(fileExists(pathToWide(save / "units.csv")));
  EXPECT_FALSE(fileExists(pathToWide(save / "fifo.csv")));
  // A device reached without a link is no regular file either.
  EXPECT_EQ(readWholeFile("/dev/zero"), std::nullopt);
  EXPECT_NE(vhtest::readLogText().find(L"/dev/zero is not read: not a regular file"), std::wstring::npos);
}

// The reason of a refusal reaches the message the player sees; a saved game's files with more
// than one hard link are refused while it is read (the same file may lie anywhere on the disk),
// and only those: the game's own files may be linked.
TEST(Paths, RefusalsTellTheirReasonAndASavesHardLinksAreRefused) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  const std::filesystem::path save = dir / "save", game = dir / "game";
  std::filesystem::create_directories(save / "folder.csv");
  std::filesystem::create_directories(game);
  vhtest::writeFile(dir / "secret.txt", "outside");
  std::filesystem::create_hard_link(dir / "secret.txt", save / "unit_names.csv");
  std::filesystem::create_hard_link(dir / "secret.txt", game / "linked.csv");
  vhtest::writeFile(save / "units.csv", "inside");
  ASSERT_EQ(mkfifo((save / "fifo.csv").c_str(), 0600), 0);
  struct Case {
    std::filesystem::path file;
    bool inSave;  // read while the save is being loaded
    std::optional<std::string> bytes;
    const wchar_t* why;
  } cases[] = {
      {save / "units.csv", true, "inside", L""},
      {save / "unit_names.csv", false, "outside", L""},
      {save / "unit_names.csv", true, std::nullopt, L"a hard link: the same file lies elsewhere too"},
      {game / "linked.csv", true, "outside", L""},
      {save / "folder.csv", false, std::nullopt, L"a folder, not a file"},
      {save / "fifo.csv", false, std::nullopt, L"not a regular file (a pipe, a device or a socket)"},
      {save / "missing.csv", false, std::nullopt, L"no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + (c.inSave ? " in the save" : ""));
    std::optional<cOutsideInputFolderScope> scope;
    if (c.inSave) scope.emplace(save);
    std::wstring why;
    EXPECT_EQ(readWholeFile(c.file, &why), c.bytes);
    EXPECT_EQ(why, c.why);
    if (!c.bytes) {
      EXPECT_EQ(unreadableFileText(c.file), pathToWide(c.file) + L": " + c.why);
    }
  }
}

TEST(ConsoleLog, BytesPrefixAndBom) {
  vhtest::TempDir dir;
  auto file = dir / "log.txt";
  {
    cConsoleLog log(file);
    log.writeLine(L"Hello");
    log.writeLine(L"");
    log.setEnabled(false);
    log.writeLine(L"muted");
    log.setEnabled(true);
    log.flush();
    std::string bytes = vhtest::readFile(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("[\0", 2));  // no byte-order mark at start-up
    std::wstring text = fromUtf16le(bytes.data(), bytes.size());
    std::wstring id = std::to_wstring(currentThreadId());
    EXPECT_EQ(text, L"[thread: " + id + L", 0]   Hello\r\n[thread: " + id + L", 0]   \r\n");
    log.reopenAt(file, true);
    log.writeLine(L"again");
    log.flush();
    bytes = vhtest::readFile(file);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));
  }
}

// A format the log does not keep (one in memory that may change) is read anew for every line,
// and a kept one gives the same line as one read anew.
TEST(ConsoleLog, FormatsAreReadAsTheyAreAtEachLine) {
  vhtest::TempDir dir;
  auto file = dir / "log.txt";
  cConsoleLog log(file);
  std::wstring fmt = L"aaaa %s %d";
  const FmtArg args[] = {FmtArg(L"x"), FmtArg(1)};
  log.writeFormattedLine(fmt, args, 2);
  fmt.replace(0, 4, L"bbbb");  // the same storage, another text
  log.writeFormattedLine(fmt, args, 2);
  fmt.replace(0, 4, L"dddd");
  log.writeFormattedLine(fmt.c_str(), args, 2);  // zero-terminated, as a literal is passed
  log.writeFormattedLine(L"cccc %s %d", args, 2);
  log.writeFormattedLine(static_cast<const wchar_t*>(L"cccc %s %d"), args, 2);
  log.flush();
  const std::string bytes = vhtest::readFile(file);
  const std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  const std::wstring prefix = L"[thread: " + std::to_wstring(currentThreadId()) + L", 0]   ";
  EXPECT_EQ(text, prefix + L"aaaa x 1\r\n" + prefix + L"bbbb x 1\r\n" + prefix + L"dddd x 1\r\n" + prefix +
                      L"cccc x 1\r\n" + prefix + L"cccc x 1\r\n");
}

TEST(ConsoleLog, WholeLinesFromTwoThreads) {
  vhtest::TempDir dir;
  auto file = dir / "log.txt";
  cConsoleLog log(file);
  auto writer = [&log](wchar_t c) {
    for (int i = 0; i < 300; ++i) log.writeLine(std::wstring(50, c));
  };
  std::thread a(writer, L'a'), b(writer, L'b');
  a.join();
  b.join();
  log.flush();
  std::string bytes = vhtest::readFile(file);
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  size_t lines = 0, pos = 0;
  while ((pos = text.find(L"\r\n", pos)) != std::wstring::npos) {
    ++lines;
    pos += 2;
  }
  EXPECT_EQ(lines, 600u);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    std::wstring line = text.substr(start, end - start);
    std::wstring body = line.substr(line.find(L"]   ") + 4);
    EXPECT_TRUE(body == std::wstring(50, L'a') || body == std::wstring(50, L'b'));
    start = end + 2;
  }
}

TEST(Locks, TracesAndNestedRelease) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  createAppLock();
  enterAppLock(nullptr, 0);
  leaveAppLock(nullptr, 0);
  EXPECT_EQ(vhtest::readLogText(), L"");
  enterAppLock("gra.cpp", 10);
  enterAppLock("gra.cpp", 11);
  leaveAppLock("gra.cpp", 12);
  leaveAppLock("gra.cpp", 13);
  std::wstring log = vhtest::readLogText();
  std::wstring t = std::to_wstring(currentThreadId());
  EXPECT_NE(log.find(L"AC:gra.cpp:10 (thread: " + t + L")"), std::wstring::npos);
  size_t first = log.find(L"LCS przy C != 1");
  EXPECT_NE(first, std::wstring::npos);
  EXPECT_EQ(log.find(L"LCS przy C != 1", first + 1), std::wstring::npos);
  EXPECT_EQ(appLockHolderCount(), 0);
  deleteAppLock();
  leaveAppLock("gra.cpp", 14);  // harmless once the lock is gone
  EXPECT_EQ(appLockHolderCount(), 0);
}

TEST(Random, BoundsAndThreadStart) {
  queueRandomDraws({0, 32767, 16383});
  EXPECT_EQ(randomInt(0, 1), 0);
  EXPECT_EQ(randomInt(0, 1), 1);
  EXPECT_EQ(randomInt(0, 1), 0);
  queueRandomDraws({32767, 0});
  EXPECT_EQ(randomInt(10, 0), 0);
  EXPECT_EQ(randomInt(10, 0), 10);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(randomInt(5, 5), 5);
    int v = randomInt(3, 9);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 9);
  }
  queueRandomDraws({32767, 32767, 0});
  EXPECT_EQ(randomSum(3, 1, 6), 13);
  EXPECT_EQ(randomSum(0, 1, 6), 0);
  // Every new thread starts at the state of seed 1, whatever the main thread's seed.
  seedRandom(12345);
  int first = -1, second = -1;
  std::thread([&] { first = rawRandom(); }).join();
  seedRandom(999);
  std::thread([&] { second = rawRandom(); }).join();
  EXPECT_EQ(first, 41);
  EXPECT_EQ(second, 41);
}

TEST(HexDistance, KnownValuesAndBreadthFirstSearch) {
  struct Case {
    int x1, y1, x2, y2, d;
  };
  for (auto c : std::vector<Case>{{0, 0, 1, 0, 1},
                                  {0, 0, 1, 1, 1},
                                  {1, 1, 2, 0, 1},
                                  {1, 1, 2, 1, 1},
                                  {0, 0, 3, 0, 3},
                                  {0, 0, 0, 5, 5},
                                  {2, 2, 5, 0, 4},
                                  {4, 4, 0, 0, 6},
                                  {3, 3, 3, 3, 0}})
    EXPECT_EQ(hexDistance(c.x1, c.y1, c.x2, c.y2), c.d) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;

  const int W = 12, H = 10;
  auto neighbours = [](int c, int r) {
    if (c % 2 == 0)
      return std::vector<std::pair<int, int>>{{c, r - 1}, {c + 1, r},     {c + 1, r + 1},
                                              {c, r + 1}, {c - 1, r + 1}, {c - 1, r}};
    return std::vector<std::pair<int, int>>{{c, r - 1}, {c + 1, r - 1}, {c + 1, r},
                                            {c, r + 1}, {c - 1, r},     {c - 1, r - 1}};
  };
  for (int sx = 0; sx < W; ++sx)
    for (int sy = 0; sy < H; ++sy) {
      std::vector<int> dist(W * H, -1);
      std::deque<std::pair<int, int>> q{{sx, sy}};
      dist[sy * W + sx] = 0;
      while (!q.empty()) {
        auto [c, r] = q.front();
        q.pop_front();
        for (auto [nc, nr] : neighbours(c, r))
          if (nc >= 0 && nc < W && nr >= 0 && nr < H && dist[nr * W + nc] < 0) {
            dist[nr * W + nc] = dist[r * W + c] + 1;
            q.push_back({nc, nr});
          }
      }
      for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
          ASSERT_EQ(hexDistance(sx, sy, x, y), dist[y * W + x]) << sx << "," << sy << " " << x << "," << y;
    }
}

TEST(Helpers, SleepTracedWarningAndStopFlag) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  std::atomic<bool> stop{true};
  setThreadStopFlag(&stop);
  EXPECT_FALSE(sleepTraced(11001, "x.cpp", 1));  // the stop flag cuts it short
  setThreadStopFlag(nullptr);
  EXPECT_TRUE(sleepTraced(0, "x.cpp", 2));
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Oj chyba b\x00C4\x2122"
                     L"dzie zwis"),
            std::wstring::npos);
}
