// vhtool map: look at, rewrite, convert and build map files.
//   map info FILE             size, terrain histogram, rivers, railways, coasts, sea zones
//   map resave IN OUT         reads a map.wim and writes its hexes back as stored
//   map convert DIR OUT       the developer converter on DIR's map.meq and area tables
//   map build SRC OUT         a map.wim from the text sources in SRC (see data/maps)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/compiler_quirks.h"
#include "base/paths.h"
#include "base/text.h"
#include "vhtool.h"
#include "world/map.h"

namespace fs = std::filesystem;

namespace {

// Indexed by the terrain number of a hex, so the order must follow those numbers. A name missing
// at the end would still compile and leave a null pointer.
const char* const kTerrainNames[vh::kTerrainCount] = {"Water", "Plain", "Forest",   "Rough",
                                                      "Swamp", "Hill",  "Mountain", "Desert"};

void printError(const std::wstring& text) { std::fprintf(stderr, "%s\n", vh::toUtf8(text).c_str()); }

bool loadMap(vh::cMap& map, const std::string& file, bool asStored = false) {
  vh::sLoadResult r = map.load(fs::absolute(file), vh::sMapLimits{}, asStored);
  if (r) return true;
  printError(r.message);
  return false;
}

int info(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool map info FILE\n");
    return 2;
  }
  vh::cMap map;
  if (!loadMap(map, a[0])) return 1;
  // Numbers outside the named kinds are counted too and print as, say, #9, but only when present;
  // the named kinds print even at zero.
  int terrain[256] = {};
  int riverSides = 0, rail = 0, coastal = 0;
  std::set<int> zones;
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c) {
      const vh::sHex& h = *map.getHex(c, r);
      ++terrain[h.terrain];
      // Counted per hex: a border whose river is marked in both hexes adds two.
      for (int s = 0; s < 6; ++s) riverSides += h.hasRiverOnSide(s);
      rail += h.rail != 0;
      coastal += h.isCoastal();
      if (h.isWater() && h.seaZoneId != 0) zones.insert(h.seaZoneId);
    }
  std::printf("Map size: %dx%d\n", map.getWidth(), map.getHeight());
  std::printf("Terrain:\n");
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  for (int t = 0; t < 256; ++t)
    if (terrain[t] || t < vh::kTerrainCount)
      std::printf("  %-9s %d\n", t < vh::kTerrainCount ? kTerrainNames[t] : ("#" + std::to_string(t)).c_str(),
                  terrain[t]);
  VH_GCC12_FALSE_RESTRICT_END;
  std::printf("River sides: %d\n", riverSides);
  std::printf("Railway hexes: %d\n", rail);
  std::printf("Coastal hexes: %d\n", coastal);
  std::printf("Sea zones: %zu\n", zones.size());
  return 0;
}

bool writeOut(const std::string& out, const std::string& bytes) {
  // Made absolute, even a bare file name has a parent folder. An error from creating folders is
  // ignored here because the write that follows then fails and is reported.
  fs::path p = fs::absolute(out);
  if (p.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
  }
  if (vh::writeFileReplacing(p, bytes)) return true;
  std::fprintf(stderr, "vhtool map: %s cannot be written\n", out.c_str());
  return false;
}

int resave(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool map resave IN OUT\n");
    return 2;
  }
  vh::cMap map;
  if (!loadMap(map, a[0], true)) return 1;
  return writeOut(a[1], map.encode()) ? 0 : 1;
}

// Runs the converter on a folder; the result is moved to out.
int convertFolder(const fs::path& dir, const std::string& out) {
  std::wstring pattern;
  for (wchar_t ch : vh::pathToWide(fs::absolute(dir))) {
    pattern += ch;
    // The folder becomes part of a format pattern whose %s stands for a file name, so a percent
    // sign in it is doubled: /maps/50% gives /maps/50%%/%s.
    if (ch == L'%') pattern += L'%';
  }
  pattern += L"/%s";
  vh::cMap map;
  std::wstring error;
  if (map.convert(pattern, &error) != vh::cMap::eConvertResult::Ok) {
    printError(error);
    return 1;
  }
  // The converter leaves its result in the folder it read from. The bytes are copied to out, so
  // that file stays until the folder is removed, as build does with its own.
  auto bytes = vh::readWholeFile(fs::absolute(dir) / "output_map.wim");
  if (!bytes) {
    std::fprintf(stderr, "vhtool map convert: the converter wrote no output_map.wim\n");
    return 1;
  }
  return writeOut(out, *bytes) ? 0 : 1;
}

int convert(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool map convert DIR OUT\n");
    return 2;
  }
  return convertFolder(a[0], a[1]);
}

// ---- Building a map from text sources ----

struct sSourceError {
  // The complete message, with the file name in it; build catches the error, prints this and
  // returns 1.
  std::string text;
};

[[noreturn]] void sourceError(const fs::path& file, int line, const std::string& what) {
  throw sSourceError{file.string() + ":" + std::to_string(line) + ": " + what};
}

struct sGrid {
  std::vector<std::string> rows;
  // Runs parallel to rows: lineNumbers[r] is where rows[r] stood in the file. With two comment
  // lines on top, row 0 has line number 3, which error messages quote.
  std::vector<int> lineNumbers;
};

// The lines of a text source with their numbers (a character grid has one line per map row);
// lines starting with '#' and empty lines are skipped.
sGrid readGrid(const fs::path& file) {
  auto text = vh::readWholeFile(file);
  if (!text) throw sSourceError{file.string() + ": cannot be read"};
  sGrid g;
  size_t pos = 0;
  int number = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Comes before the empty test, so that a blank line with a Windows line ending is skipped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    g.rows.push_back(line);
    g.lineNumbers.push_back(number);
  }
  return g;
}

// The loops in buildFromSources index rows[r][c] without checks and rely on this having passed.
// Sizes are in bytes, so a trailing space counts as a column. Terrain is checked against its own
// first row, which catches ragged lines.
void checkSize(const sGrid& g, const fs::path& file, int w, int h) {
  if (static_cast<int>(g.rows.size()) != h)
    throw sSourceError{file.string() + ": " + std::to_string(g.rows.size()) + " rows where the terrain has " +
                       std::to_string(h)};
  for (size_t r = 0; r < g.rows.size(); ++r)
    if (static_cast<int>(g.rows[r].size()) != w)
      sourceError(file, g.lineNumbers[r],
                  std::to_string(g.rows[r].size()) + " columns where the terrain has " + std::to_string(w));
}

int terrainOf(char ch) {
  switch (ch) {
    case '~':
      return vh::HT_WATER;
    case '.':
      return vh::HT_PLAIN;
    case 'f':
      return vh::HT_FOREST;
    case 'r':
      return vh::HT_ROUGH;
    case 's':
      return vh::HT_SWAMP;
    case 'h':
      return vh::HT_HILL;
    case 'm':
      return vh::HT_MOUNTAIN;
    case 'd':
      return vh::HT_DESERT;
    default:
      return -1;
  }
}

// '.' none, '1'..'9' and then 'A'..'Z' for 10..35.
int idOf(char ch) {
  // 0 means none and -1 an unknown mark, so the character '0' itself is refused; 'C' gives 12.
  if (ch == '.') return 0;
  if (ch >= '1' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return 10 + (ch - 'A');
  return -1;
}

// Terrain comes first because it sets the size and decides land or water, which the rules for
// owners, zones, rails and rivers test. A broken rule throws sSourceError, and the unique_ptr then
// frees the half-built map.
std::unique_ptr<vh::cMap> buildFromSources(const fs::path& src) {
  fs::path terrainFile = src / "terrain.txt";
  sGrid terrain = readGrid(terrainFile);
  if (terrain.rows.empty()) throw sSourceError{terrainFile.string() + ": no rows"};
  int h = static_cast<int>(terrain.rows.size()), w = static_cast<int>(terrain.rows[0].size());
  // Row 0 has at least one column, as readGrid drops empty lines. The limit is tested before the
  // map is allocated.
  if (w > vh::kMaxMapSide || h > vh::kMaxMapSide)
    throw sSourceError{terrainFile.string() + ": a map has at most 100x100 hexes"};
  checkSize(terrain, terrainFile, w, h);
  auto owned = std::make_unique<vh::cMap>(w, h);
  vh::cMap* map = owned.get();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int t = terrainOf(terrain.rows[r][c]);
      if (t < 0)
        sourceError(terrainFile, terrain.lineNumbers[r],
                    std::string("unknown terrain '") + terrain.rows[r][c] + "'");
      vh::sHex& hex = *map->getHex(c, r);
      hex.terrain = static_cast<uint8_t>(t);
      // A fixed pattern from 0 to 5, so the same sources give the same variants. As 7 and 13 both
      // leave 1 modulo 6, it equals (c + r) % 6: column 2, row 3 gives 53 % 6 = 5.
      hex.spriteVariant = static_cast<uint8_t>((c * 7 + r * 13) % 6);
    }

  fs::path ownersFile = src / "owners.txt";
  sGrid owners = readGrid(ownersFile);
  checkSize(owners, ownersFile, w, h);
  fs::path zonesFile = src / "seazones.txt";
  sGrid zones = readGrid(zonesFile);
  checkSize(zones, zonesFile, w, h);
  fs::path railsFile = src / "rails.txt";
  sGrid rails = readGrid(railsFile);
  checkSize(rails, railsFile, w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      vh::sHex& hex = *map->getHex(c, r);
      int owner = idOf(owners.rows[r][c]);
      if (owner < 0)
        sourceError(ownersFile, owners.lineNumbers[r],
                    std::string("unknown owner '") + owners.rows[r][c] + "'");
      int zone = idOf(zones.rows[r][c]);
      if (zone < 0)
        sourceError(zonesFile, zones.lineNumbers[r],
                    std::string("unknown sea zone '") + zones.rows[r][c] + "'");
      // Land may have an owner, or none with '.', but must not name a zone; water is the reverse
      // and must name one.
      if (hex.isLand()) {
        if (zone)
          sourceError(zonesFile, zones.lineNumbers[r], "a land hex takes its sea zone from its coast");
        hex.controllerId = hex.ownerId = hex.originalOwnerId = static_cast<uint8_t>(owner);
      } else {
        if (owner) sourceError(ownersFile, owners.lineNumbers[r], "water has no owner");
        if (!zone) sourceError(zonesFile, zones.lineNumbers[r], "every water hex belongs to a sea zone");
        hex.seaZoneId = static_cast<uint16_t>(zone);
      }
      char rc = rails.rows[r][c];
      if (rc == '=') {
        if (hex.isWater()) sourceError(railsFile, rails.lineNumbers[r], "a railway on water");
        hex.rail = 1;
      } else if (rc != '.') {
        sourceError(railsFile, rails.lineNumbers[r], std::string("unknown railway mark '") + rc + "'");
      }
    }
  // By now every hex has its terrain and every water hex its zone, so the neighbours of a hex are
  // complete in each direction.
  map->markCoasts();

  // rivers.csv: column;row;sides, the sides as direction digits ("12" = sides 1 and 2). The
  // neighbour across a side gets the same river on its opposite side.
  fs::path riversFile = src / "rivers.csv";
  const sGrid rivers = readGrid(riversFile);
  for (size_t k = 0; k < rivers.rows.size(); ++k) {
    const std::string& line = rivers.rows[k];
    const int number = rivers.lineNumbers[k];
    int c, r;
    char sides[8] = {};
    // %7s stores up to 7 characters and a terminator, which fills sides exactly, so the two sizes
    // change together. All six directions fit, as in 012345.
    if (std::sscanf(line.c_str(), "%d;%d;%7s", &c, &r, sides) != 3)
      sourceError(riversFile, number, "expected column;row;sides");
    if (!map->isInside(c, r) || map->getHex(c, r)->isWater())
      sourceError(riversFile, number, "not a land hex of the map");
    for (const char* s = sides; *s; ++s) {
      if (*s < '0' || *s > '5') sourceError(riversFile, number, "a side is a direction 0 to 5");
      int side = *s - '0';
      map->getHex(c, r)->rivers |= static_cast<uint8_t>(1 << side);
      // Opposite sides are 3 apart: side 1 here is side 4 of the neighbour, and side 5 is its side
      // 2. A null or water neighbour is passed over.
      if (vh::sHex* n = map->getNeighbour(c, r, side); n && n->isLand())
        n->rivers |= static_cast<uint8_t>(1 << ((side + 3) % 6));
    }
  }
  return owned;
}

int build(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool map build SRC OUT\n");
    return 2;
  }
  fs::path src = fs::absolute(a[0]);
  std::unique_ptr<vh::cMap> map;
  try {
    map = buildFromSources(src);
  } catch (const sSourceError& e) {
    std::fprintf(stderr, "vhtool map build: %s\n", e.text.c_str());
    return 1;
  }
  // The weather tables go through the developer converter, as a map maker's would.
  std::error_code ec;
  // The process id keeps simultaneous runs apart, and remove_all clears what an earlier process
  // with the same id may have left.
  fs::path work = fs::temp_directory_path() / ("vhtool_map_" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  // From here ok carries a failure along: the remaining copies and the conversion are skipped, but
  // the clean-up still runs.
  bool ok = vh::writeFileReplacing(work / "map.meq", map->encode(vh::eMapFileKind::Meq));
  map.reset();
  for (const char* table : {"weather.csv", "winter_area.csv", "mud_area.csv"})
    if (ok && fs::exists(src / table)) {
      // A table absent from src is simply left out; one that exists but can't be read or copied
      // ends the build.
      const std::optional<std::string> bytes = vh::readWholeFile(src / table);
      ok = bytes && vh::writeFileReplacing(work / table, *bytes);
    }
  int rc = ok ? convertFolder(work, a[1]) : 1;
  if (!ok) std::fprintf(stderr, "vhtool map build: cannot prepare %s\n", work.string().c_str());
  // Must follow convertFolder, which reads output_map.wim from this folder.
  fs::remove_all(work, ec);
  return rc;
}

// Each subcommand gets only the arguments after its name, which its own count check expects. Exit
// codes are 2 for wrong usage, 1 for a reported failure and 0 for success.
int runMap(const vhtool::Args& a) {
  static const std::map<std::string, int (*)(const vhtool::Args&)> subs = {
      {"info", &info}, {"resave", &resave}, {"convert", &convert}, {"build", &build}};
  auto it = a.empty() ? subs.end() : subs.find(a[0]);
  if (it == subs.end()) {
    std::fprintf(stderr, "usage: vhtool map info FILE | resave IN OUT | convert DIR OUT | build SRC OUT\n");
    return 2;
  }
  return it->second(vhtool::Args(a.begin() + 1, a.end()));
}

// This usage text, the one in runMap and the subs table are separate, so a new subcommand goes
// into all three.
const bool registeredMap = vhtool::registerCommand(
    "map", "map info FILE | resave IN OUT | convert DIR OUT | build SRC OUT", &runMap);

}  // namespace
