// vhtool map on the sample scenario's map and on broken files, and the sample map itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "base/compiler_quirks.h"
#include "base/text.h"
#include "test_paths.h"
#include "test_util.h"
#include "world/map.h"

using namespace vh;

namespace {

using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

const std::filesystem::path kSampleMap = vhtest::gameDir() + "/data/scenarios/Sample1939/map.wim";

// Rows of countries.csv that are not comments.
int sampleCountryCount() {
  // A line ending in CR LF is not counted twice: the scan stops at the CR, the next pass starts on
  // the LF and finds an empty line, which the test on end > pos drops. A last line without a line
  // end still counts, as end then becomes the size of the text.
  std::string text = vhtest::readFile(vhtest::gameDir() + "/data/scenarios/Sample1939/countries.csv");
  int count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos && text[pos] != '#') ++count;
    pos = end + 1;
  }
  return count;
}

}  // namespace

TEST(MapTools, InfoOnTheSampleMap) {
  vhtest::CommandRun r = runCommand(kVhtool + " map info " + quoted(kSampleMap));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Map size: 48x36\n"), std::string::npos) << r.out;
  for (const char* terrain : {"Water", "Plain", "Forest", "Rough", "Swamp", "Hill", "Mountain", "Desert"}) {
    // The two leading spaces tie the match to the start of a name in the indented list. The number
    // is then looked for from there, so the padding between name and count may change freely.
    size_t at = r.out.find(std::string("  ") + terrain);
    ASSERT_NE(at, std::string::npos) << terrain;
    EXPECT_GT(std::atoi(r.out.c_str() + r.out.find_first_of("0123456789", at)), 0) << terrain;
  }
  // These labels include the colon and space, so the number is read directly behind the label.
  for (const char* count : {"River sides: ", "Railway hexes: ", "Coastal hexes: ", "Sea zones: "}) {
    size_t at = r.out.find(count);
    ASSERT_NE(at, std::string::npos) << count;
    EXPECT_GT(std::atoi(r.out.c_str() + at + std::strlen(count)), 0) << count;
  }
}

TEST(MapTools, ResaveReproducesTheSampleMap) {
  vhtest::TempDir dir;
  vhtest::CommandRun r =
      runCommand(kVhtool + " map resave " + quoted(kSampleMap) + " " + quoted(dir / "again.wim"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(vhtest::readFile(dir / "again.wim"), vhtest::readFile(kSampleMap));
}

TEST(MapTools, ResaveKeepsWhatTheGameWouldChangeOnLoading) {
  // A river beside water without its mouths, and an owner on water: the game's reading
  // would change both, a resave keeps them.
  vhtest::TempDir dir;
  cMap m(3, 3);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m.getHex(c, r)->terrain = c == 0 ? HT_WATER : HT_PLAIN;
  // Bit 5 is the river side in direction 5. The value 32 stays below 64, where the mouth bits
  // begin, so this river has no mouth although column 0 is water.
  m.getHex(1, 1)->rivers = 1 << 5;
  m.getHex(0, 2)->ownerId = 4;
  std::string bytes = m.encode();
  // Offset 40 of the first hex record, which follows the 268-byte header. The change is made in
  // the encoded bytes only, so m.encode() below still gives the file with that byte as 0.
  bytes[268 + 40] = 'x';  // a reserved byte of a record: written back as 0
  vhtest::writeFile(dir / "in.wim", bytes);
  ASSERT_EQ(
      runCommand(kVhtool + " map resave " + quoted(dir / "in.wim") + " " + quoted(dir / "out.wim")).status,
      0);
  EXPECT_EQ(vhtest::readFile(dir / "out.wim"), m.encode());
}

TEST(MapTools, BrokenFilesGetAClearErrorAndNoCrash) {
  vhtest::TempDir dir;
  std::string good = vhtest::readFile(kSampleMap);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  std::string hostile = good;
  // Bytes 264 and 265 hold the width, 266 and 267 the height. Filling both width bytes with FF
  // gives 65535 in either byte order, while the height stays 36: a header that promises far more
  // records than the file has.
  hostile[264] = hostile[265] = '\xFF';
  std::string zeroSize = good.substr(0, 268);
  zeroSize[264] = zeroSize[265] = zeroSize[266] = zeroSize[267] = 0;
  const Case cases[] = {
      {"cut.wim", good.substr(0, good.size() - 100), "ends inside the record of hex (46,35)"},
      {"header.wim", good.substr(0, 100), "shorter than its 268-byte header"},
      {"hostile.wim", hostile, "65535x36"},
      {"empty.wim", zeroSize, "0x0"},
  };
  for (const Case& k : cases) {
    vhtest::writeFile(dir / k.name, k.bytes);
    // Both commands must refuse the same file with status 1, naming the file and the reason. The
    // check after this loop makes sure that resave left no output behind.
    for (const std::string& sub : {std::string(" map info "), std::string(" map resave ")}) {
      VH_GCC12_FALSE_RESTRICT_BEGIN;
      std::string cmd =
          kVhtool + sub + quoted(dir / k.name) + (sub == " map resave " ? " " + quoted(dir / "out.wim") : "");
      VH_GCC12_FALSE_RESTRICT_END;
      vhtest::CommandRun r = runCommand(cmd + " 2>&1");
      EXPECT_EQ(r.status, 1) << k.name << sub << r.out;
      EXPECT_NE(r.out.find(k.name), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wim"));
  }
  vhtest::CommandRun r = runCommand(kVhtool + " map info " + quoted(dir / "missing.wim") + " 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("cannot be opened"), std::string::npos) << r.out;
  // A wrong command word gives status 2, apart from the 1 of a file that cannot be used.
  EXPECT_EQ(runCommand(kVhtool + " map frobnicate 2>&1").status, 2);
}

TEST(MapTools, ConvertRunsTheDeveloperConverter) {
  vhtest::TempDir dir;
  cMap raw(4, 4);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) raw.getHex(c, r)->terrain = HT_HILL;
  vhtest::writeFile(dir / "map.meq", raw.encode(eMapFileKind::Meq));
  vhtest::writeFile(dir / "winter_area.csv", "1;1;2;3;9;9;9;9;9;9;9;9;9;9;9;9\n");
  // The out folder is not made here, so the converter has to create it for its result.
  vhtest::CommandRun r = runCommand(kVhtool + " map convert " + quoted(dir.path()) + " " +
                                    quoted(dir / "out/map.wim") + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  cMap out;
  ASSERT_TRUE(out.load(dir / "out/map.wim", sMapLimits{}));
  // The two hexes lie on either side of the area's edge: (2,2) takes a 9 from the csv row, while
  // (2,3) keeps 0.
  EXPECT_EQ(out.getHex(2, 2)->snowChance[5], 9);
  EXPECT_EQ(out.getHex(2, 3)->snowChance[5], 0);
  EXPECT_EQ(out.getHex(0, 0)->terrain, HT_HILL);

  // The winter file stays, so the error has to come from the missing map.meq and must name it.
  std::filesystem::remove(dir / "map.meq");
  r = runCommand(kVhtool + " map convert " + quoted(dir.path()) + " " + quoted(dir / "x.wim") + " 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("map.meq"), std::string::npos) << r.out;
}

TEST(SampleMap, OwnedByTheSampleCountries) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  int countries = sampleCountryCount();
  ASSERT_EQ(countries, 10);
  cMap map;
  std::wstring error;
  // The country count is passed as a limit to the load, which is why it is read and checked first.
  ASSERT_TRUE(map.load(kSampleMap, sMapLimits{countries, -1}, &error)) << toUtf8(error);
  EXPECT_GE(map.getWidth(), 40);
  EXPECT_GE(map.getHeight(), 30);
  std::set<int> owners, zones, coastZones;
  int riverMouths = 0;
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c) {
      const sHex& h = *map.getHex(c, r);
      if (h.isWater()) {
        EXPECT_EQ(h.ownerId, 0);
        EXPECT_NE(h.seaZoneId, 0) << c << "," << r;
        zones.insert(h.seaZoneId);
        // The six sides use bits 0 to 5, at most 63 together, so 64 or more means that a mouth bit
        // is set. The comparison adds 1 or 0.
        riverMouths += h.rivers >= 64;
      } else {
        EXPECT_GE(h.ownerId, 1) << c << "," << r;
        EXPECT_EQ(h.controllerId, h.ownerId);
        owners.insert(h.ownerId);
        // A coastal land hex carries the id of the sea zone it touches, so coastZones can be
        // compared with the zones found on water.
        if (h.isCoastal()) coastZones.insert(h.seaZoneId);
      }
    }
  // Every playing country holds land; the pseudo-country closing the impulse none.
  EXPECT_EQ(owners, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_GE(zones.size(), 5u);
  EXPECT_EQ(coastZones, zones);  // every sea zone has a coast to land on
  EXPECT_GT(riverMouths, 0);
  EXPECT_EQ(map.getZoneCoastHexes(*zones.begin()).empty(), false);
}

TEST(MapTools, BuildNamesTheBrokenSourceLine) {
  const std::filesystem::path src = vhtest::sourceDir() + "/data/maps/Sample1939";
  struct Case {
    const char* file;
    int line;
    std::string replace;
    const char* says;
  };
  // A replacement overwrites the first characters of its line and keeps the length: "~~Q" puts the
  // unknown letter in the third column. An empty one drops the last character, so 48 columns
  // become 47. For rivers.csv it is the whole line. The cases on water need a map whose third row
  // begins with water.
  const Case cases[] = {
      {"terrain.txt", 3, "~~Q", "terrain.txt:3: unknown terrain 'Q'"},
      {"owners.txt", 3, "~", "owners.txt:3: unknown owner '~'"},
      {"owners.txt", 3, "1", "owners.txt:3: water has no owner"},
      {"seazones.txt", 6, "", "seazones.txt:6: 47 columns where the terrain has 48"},
      {"rails.txt", 3, "=", "rails.txt:3: a railway on water"},
      {"rivers.csv", 3, "99;1;2", "rivers.csv:3: not a land hex of the map"},
      {"rivers.csv", 3, "18;13;7", "rivers.csv:3: a side is a direction 0 to 5"},
  };
  for (const Case& k : cases) {
    vhtest::TempDir dir;
    std::filesystem::copy(src, dir.path());
    std::string text = vhtest::readFile(dir / k.file);
    size_t at = 0;
    for (int i = 1; i < k.line; ++i) at = text.find('\n', at) + 1;
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    if (std::string(k.file) == "rivers.csv")
      line = k.replace;
    else if (k.replace.empty())
      line.pop_back();
    else
      line.replace(0, k.replace.size(), k.replace);
    // The line was cut out without its line feed, which is still the first character of
    // text.substr(end), so the lines after it keep their numbers.
    vhtest::writeFile(dir / k.file, text.substr(0, at) + line + text.substr(end));
    vhtest::CommandRun r =
        runCommand(kVhtool + " map build " + quoted(dir.path()) + " " + quoted(dir / "out.wim") + " 2>&1");
    EXPECT_EQ(r.status, 1) << k.says;
    EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wim"));
  }
}
