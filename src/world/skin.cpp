/*
 * Turns skin folders into what the drawing needs: sheet textures, layer depths, city looks, unit
 * sprite rectangles and country colours. The two load functions resolve a name to a folder, fill
 * process-wide objects from its sheets and tables, and finish by choosing the level for the
 * current zoom, which needs the thresholds read before. Zoom changes can repeat that last choice
 * without reading files. For the map sheets, alpha masks are decoded in the background and
 * collected by the first sprite request that finds them ready; from then on sprites are cut down
 * to their opaque parts, and the result is cached per rectangle.
 */
#include "world/skin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/csv_reader.h"
#include "base/csv_rows.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "gui/texture_slot.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/world_links.h"

namespace vh {

namespace {
constexpr int kSlotUnits = 12, kSlotInfo = 13, kSlotTerrain = 14, kSlotOthers = kSlotMapSkinOthers,
              kSlotDecorations = 16;

// Alpha masks of the three map-skin sheets, read with them, and the trimmed rectangles. A skin
// is loaded on the playing thread (a game's load, the settings' change of skin): each mask is
// decoded on the picture threads, and its sheet's sprites are drawn whole until it is there.
struct sSheetMask {
  std::vector<uint8_t> alpha;
  int w = 0, h = 0;
  // Filled only once alpha is there, so the whole rectangles handed out during decoding are not
  // remembered here.
  std::unordered_map<uint64_t, std::vector<sSpritePart>> parts;
  std::filesystem::path file;
  // Set while a decode is pending; null means it was finished, failed or never started, and an
  // empty alpha tells the last two from the first.
  std::unique_ptr<plat::PictureInBackground> decoding;
};
std::array<sSheetMask, 3> g_masks;

void readMask(int index, const std::wstring& gamePath) {
  sSheetMask& m = g_masks[index];
  // Drops the previous skin's alpha, its cached parts and a pending decode together. The early
  // returns below leave the mask empty, which makes its sprites be drawn whole.
  m = {};
  m.file = resolvePath(gamePath);
  int w = 0, h = 0;
  std::string why;
  // The size is checked only after it was read; sizeRefusal then overwrites why, and an empty text
  // means the size is accepted.
  if (!plat::pictureSize(m.file.string(), &w, &h, &why) || !(why = plat::sizeRefusal(w, h)).empty()) {
    if (!why.empty()) logFileRefusal(m.file, widen(why));
    return;
  }
  // Its pixels count among the pictures held while they wait; with no room left the sprites are
  // drawn whole, as without a mask.
  plat::PictureRoom room = plat::takePictureRoom(w, h, limits::kMostPictureBytes);
  if (room) m.decoding = std::make_unique<plat::PictureInBackground>(m.file.string(), w, h, std::move(room));
}

// The mask's alpha once its picture is decoded.
void takeMask(sSheetMask& m) {
  plat::DecodedImage image;
  std::string why;
  // Nothing to collect yet: the decode stays in place and the next sprite request asks again.
  if (!m.decoding->take(image, &why)) return;
  // Released before the result is examined, so a picture that failed is logged once and not asked
  // for again.
  m.decoding.reset();
  if (!image.pixels) {
    if (!why.empty()) logFileRefusal(m.file, widen(why));
    return;
  }
  const size_t count = static_cast<size_t>(image.width) * image.height;
  m.alpha.resize(count);
  // Alpha is the top byte of each 32-bit pixel; the colour is not kept, which cuts the mask to a
  // quarter of the picture's size.
  for (size_t i = 0; i < count; ++i) m.alpha[i] = static_cast<uint8_t>(image.pixels[i] >> 24);
  m.w = image.width;
  m.h = image.height;
}

// Later rows lie nearer: row 0 gets value 0 and depth 1.0, row 17 gets value 34 and depth 0.66.
tLayerDepths defaultDepths() {
  tLayerDepths t;
  for (int i = 0; i < kLayerRows; ++i) t[i] = {2 * i, 1.0f - 0.02f * i};
  return t;
}

// Skin tables are read leniently: a field that is not a number counts as 0, as the game has
// always read them. A number goes through the one strict parser and is held within its field's
// range, so that no sum or product of two fields overflows.
constexpr int kMaxSheetSpan = 16384;  // sprite coordinates and sizes
// Also the bound for country IDs in readCountryColors.
constexpr int kMaxThreshold = 1000000;
// Line ends are stripped first, so a last field with a trailing carriage return still parses. A
// number too big for an int takes the limit on its side: with limits 0 and 255, "99999999999"
// gives 255 and "-99999999999" gives 0.
template <class Text>
int skinInt(Text s, int lo, int hi) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  int v = 0;
  switch (parseIntField(s, v)) {
    case eNumberError::None:
      return std::clamp(v, lo, hi);
    case eNumberError::OutOfRange:
      return !s.empty() && s.find('-') != Text::npos ? lo : hi;
    default:
      return 0;
  }
}
int coordinate(std::wstring_view s) { return skinInt(s, -kMaxSheetSpan, kMaxSheetSpan); }
int colourByte(std::wstring_view s) { return skinInt(s, 0, 255); }
// Reads hex digits up to the first other character, keeps the low 24 bits and forces full alpha:
// "FF8000" gives 0xFFFF8000. Text without hex digits gives opaque black, which is not 0 and so
// counts as a set colour in countryUnitColor.
uint32_t hexColor(const std::wstring& s) {
  return 0xFF000000u | static_cast<uint32_t>(std::wcstoul(s.c_str(), nullptr, 16) & 0xFFFFFFu);
}

std::optional<std::string> readGameFile(std::wstring_view path) { return readWholeFile(resolvePath(path)); }

// The error code overload is used so that a missing or unreadable path gives false instead of
// throwing.
bool isFolder(std::wstring_view gamePath) {
  std::error_code ec;
  return std::filesystem::is_directory(resolvePath(gamePath), ec);
}

// The name is checked before it becomes part of a path. The fallback folder is returned without a
// test for its existence, which is why loadMapSkin asks isFolder again.
std::wstring skinFolder(std::wstring_view pattern, std::wstring_view name, const wchar_t* fallback,
                        const wchar_t* what) {
  std::wstring reason;
  if (isSafeName(name, &reason)) {
    std::wstring folder = std::wstring(pattern) + std::wstring(name);
    if (isFolder(folder)) return folder;
    reason = L"no such folder";
  }
  logLine(L"%s skin \"%s\" cannot be used (%s); using \"%s\"", what, name, reason, fallback);
  return std::wstring(pattern) + fallback;
}

// A sheet whose texture went with a device is loaded again from its file.
void reloadIfLost(cTextureSlot& s) {
  // Slots that still have their texture are left alone, so calling this right after a normal load
  // costs nothing.
  if (s.kind != cTextureSlot::KIND_FILE || s.texture) return;
  // Copied so that the pointer given to load does not point into the slot being loaded.
  const std::wstring path = s.path;
  s.load(path.c_str(), cTextureSlot::KIND_FILE, s.mipLevels);
}

std::vector<int> thresholdsOf(const std::vector<sSpriteSetLevel>& levels) {
  std::vector<int> t;
  t.reserve(levels.size());
  for (const auto& l : levels) t.push_back(l.threshold);
  return t;
}
}  // namespace

tLayerDepths& layerDepths() {
  static tLayerDepths t = defaultDepths();
  return t;
}

void resetLayerDepths() { layerDepths() = defaultDepths(); }

// Overwrites rows from the top, in file order. Rows the text does not reach keep their present
// depth, so a caller wanting the defaults there must call resetLayerDepths first. A value of 10
// gives depth 0.29 + 0.6 = 0.89.
void parseSpritesDepth(std::string_view text) {
  int row = 0;
  cCsvRows rows(text, true);
  for (const sCsvRow& line : rows) {
    // Lines beyond the 18 layers are ignored.
    if (row >= kLayerRows) break;
    // The first field of a line's first 500 characters. Held at the deepest value, as always;
    // below it no lower than its negative.
    const int v = skinInt(std::wstring_view(line.fields[0]).substr(0, 500), -kMaxLayerValue, kMaxLayerValue);
    layerDepths()[row++] = {v, depthOfLayerValue(v)};
  }
  if (sLoadResult r = rows.refusal(L"sprites_depth.csv"); !r) logFailure(r);
}

bool loadSpritesDepth(std::wstring_view path) {
  auto text = readGameFile(path);
  if (!text) return false;
  parseSpritesDepth(*text);
  return true;
}

plat::Rect parseSpriteRect(const std::vector<std::wstring>& f, bool relative) {
  if (f.size() < 4) return {};
  const int x = coordinate(f[0]), y = coordinate(f[1]), w = coordinate(f[2]), h = coordinate(f[3]);
  // The fields 10;20;30;40 give right 40 and bottom 60 when relative, but right 30 and bottom 40
  // when absolute.
  return relative ? plat::Rect{x, y, x + w, y + h} : plat::Rect{x, y, w, h};
}

// Leaves rect unset, because the first four fields are the caller's to read; callers assign it
// even when a short row gave the default style.
sLabelStyle parseSkinCountryRow(const std::vector<std::wstring>& f) {
  sLabelStyle s;
  if (f.size() <= 12) return s;
  s.face = f[4];
  s.height = skinInt(std::wstring_view(f[5]), 0, 1000);
  // A weight level of 75 gives 700; the limit of 125 keeps the result at 1100 or below.
  s.weight = skinInt(std::wstring_view(f[6]), 0, 125) * 8 + 100;
  s.color = plat::argb(255, colourByte(f[7]), colourByte(f[8]), colourByte(f[9]));
  s.shadow = plat::argb(255, colourByte(f[10]), colourByte(f[11]), colourByte(f[12]));
  return s;
}

sMapSkin& mapSkin() {
  static sMapSkin s;
  return s;
}

// A state machine over rows: lineNo is the row's place inside the current level and level the slot
// being filled. Row 0 is the threshold, rows 1 to 12 are the rectangles, rows 13 to 15 the labels,
// and later rows of the level are ignored.
void parseCityAppearance(std::string_view text, sMapSkin& skin) {
  // Levels the text does not supply stay at the default threshold of -100, which no positive zoom
  // lies below, so chooseLevel does not pick them.
  skin.levels = {};
  skin.apLabel = {};
  int level = 0, lineNo = 0;
  // Ends a level: a part counts as present when at least one of its two rectangles is not empty.
  auto close = [&] {
    if (level >= kMaxCityLevels) return;
    sCityAppearance& a = skin.levels[level];
    for (int p = 0; p < kCityParts; ++p)
      a.present[p] = !a.rects[2 * p].empty() || !a.rects[2 * p + 1].empty();
    ++level;
    lineNo = 0;
  };
  // A line starting with '#' ends a level, or with "#AP" holds the label style of the hexes'
  // air superiority.
  cCsvRows rows(text, true);
  // Needed because the rows starting with '#' carry the structure here; those starting with ';'
  // are skipped by hand below.
  rows.keepCommentRows();
  for (const sCsvRow& row : rows) {
    const std::string_view line = row.text;
    if (line[0] == ';') continue;
    if (line[0] == '#') {
      if (line.starts_with("#AP")) {
        // The "#AP" field is removed, so the rest has the same field positions as an ordinary
        // label row.
        const std::vector<std::wstring> f(row.fields.begin() + 1, row.fields.end());
        skin.apLabel = parseSkinCountryRow(f);
        skin.apLabel.rect = parseSpriteRect(f, true);
        continue;
      }
      // Several '#' lines in a row, or one at the very top, close nothing and so create no empty
      // level.
      if (lineNo > 0) close();
      if (level >= kMaxCityLevels) break;
      continue;
    }
    if (level >= kMaxCityLevels) break;
    sCityAppearance& a = skin.levels[level];
    const std::vector<std::wstring>& f = row.fields;
    if (lineNo == 0) {
      a.threshold = skinInt(std::wstring_view(f[0]), -kMaxThreshold, kMaxThreshold);
    } else if (lineNo <= 12) {
      // Rows pair up per part, the odd one relative and the even one absolute: row 3 fills
      // rects[2], the first rectangle of the second part.
      a.rects[lineNo - 1] = parseSpriteRect(f, lineNo % 2 == 1);
    } else if (lineNo <= 15) {
      sLabelStyle& l = a.labels[lineNo - 13];
      l = parseSkinCountryRow(f);
      l.rect = parseSpriteRect(f, true);
    }
    ++lineNo;
  }
  if (sLoadResult r = rows.refusal(L"appearance.csv"); !r) logFailure(r);
  // The last level needs no '#' after it; the end of the text closes it.
  if (lineNo > 0) close();
}

sUnitsSkin& unitsSkin() {
  static sUnitsSkin s;
  return s;
}

// Levels are fixed-size blocks of rows: name, threshold, then rectangles and labels. Positions
// count non-empty records, since empty ones are dropped while collecting.
void parseUnitSpriteTable(std::string_view text, eUnitKind kind, sUnitsSkin& skin) {
  cCsvReader csv;
  csv.loadFromMemory(std::string(text));
  std::vector<std::vector<std::wstring>> rows;
  while (!csv.isAtEnd())
    if (csv.readRecord(true) > 0) rows.push_back(csv.fields);
  size_t first = 0;
  int rowsPerLevel = kind == UNITKIND_LAND ? 27 : kind == UNITKIND_AIR ? 21 : 13;
  // Rows that are label styles (1-based row numbers inside a level).
  auto isLabelRow = [&](int r) {
    if (kind == UNITKIND_LAND) return r >= 21 && r <= 23;
    if (kind == UNITKIND_AIR) return r >= 17 && r <= 19;
    return skin.navalRows == 15 ? (r == 12 || r == 13) : (r == 10 || r == 11);
  };
  // Counter parts: odd rows relative, even rows absolute; the rest as the drawing reads them.
  auto isRelative = [&](int r) {
    const int lastPart = kind == UNITKIND_LAND  ? 20
                         : kind == UNITKIND_AIR ? 16
                                                : (skin.navalRows == 15 ? 10 : 8);
    if (r <= lastPart) return r % 2 == 1;
    if (isLabelRow(r)) return true;
    return kind != UNITKIND_NAVAL;
  };
  if (kind == UNITKIND_NAVAL) {
    skin.navalRows = 13;
    if (!rows.empty() && rows[0].size() >= 2 && rows[0][1] == L"Game version") {
      // The small tolerance lets 1.03 itself pass in spite of rounding in the floating-point
      // value. From that version on a naval level has 15 rows; an older version, or no version
      // row, means 13.
      if (std::wcstod(rows[0][0].c_str(), nullptr) >= 1.03 - 1e-9) skin.navalRows = 15;
      first = 1;
    }
    // The row tests above read navalRows through their captured references, so it has to be
    // settled before the loop below calls them.
    rowsPerLevel = skin.navalRows;
  }
  auto& levels = skin.levels[kind];
  levels.clear();
  // A block cut short by the end of the table is dropped: 30 land rows make one level, and the
  // last 3 are ignored.
  for (size_t i = first; i + rowsPerLevel <= rows.size() && levels.size() < kMaxSpriteSetLevels;
       i += rowsPerLevel) {
    sSpriteSetLevel l;
    l.name = rows[i][0];
    l.threshold = skinInt(std::wstring_view(rows[i + 1][0]), -kMaxThreshold, kMaxThreshold);
    for (int r = 3; r <= rowsPerLevel; ++r) {
      const auto& f = rows[i + r - 1];
      plat::Rect rect = parseSpriteRect(f, isRelative(r));
      l.rects.push_back(rect);
      // A label's rectangle goes into both lists, so the index in rects stays at row number minus
      // 3 throughout: land row 21 is rects[18].
      if (isLabelRow(r)) {
        sLabelStyle s = parseSkinCountryRow(f);
        s.rect = rect;
        l.labels.push_back(s);
      }
    }
    levels.push_back(std::move(l));
  }
  // An index from the previous table could lie past the end of the new one.
  skin.current[kind] = 0;
}

std::wstring mapSkinFolder(std::wstring_view name) {
  return skinFolder(L"data\\gfx\\[MapSkin]", name, kDefaultMapSkin, L"Map");
}

std::wstring unitsSkinFolder(std::wstring_view name) {
  return skinFolder(L"data\\gfx\\[UnitsSkin]", name, kDefaultUnitsSkin, L"Units");
}

namespace {
// Starts from an inside-out rectangle and grows it around each pixel with non-zero alpha; if none
// is found it stays inside out and counts as empty. Clipping to the mask lets a source reach
// beyond the sheet.
plat::Rect opaqueBounds(const sSheetMask& m, const plat::Rect& r) {
  plat::Rect t{r.right, r.bottom, r.left, r.top};
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, m.h); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, m.w); ++x)
      if (m.alpha[static_cast<size_t>(y) * m.w + x] != 0) {
        t.left = std::min(t.left, x);
        t.top = std::min(t.top, y);
        t.right = std::max(t.right, x + 1);
        t.bottom = std::max(t.bottom, y + 1);
      }
  return t.empty() ? plat::Rect{} : t;
}

std::vector<sSpritePart> partsOf(const sSheetMask& m, const plat::Rect& source) {
  const plat::Rect whole = opaqueBounds(m, source);
  if (whole.empty()) return {};
  // Tiles pay off only when they leave out much of the rectangle.
  constexpr int kTiles = 4;
  std::vector<sSpritePart> tiles;
  long area = 0;
  for (int ty = 0; ty < kTiles; ++ty)
    for (int tx = 0; tx < kTiles; ++tx) {
      // Neighbouring cells compute their shared edge by the same formula, so no column or row is
      // lost to rounding: a width of 10 is cut at 0, 2, 5, 7 and 10.
      const plat::Rect cell{
          whole.left + whole.width() * tx / kTiles, whole.top + whole.height() * ty / kTiles,
          whole.left + whole.width() * (tx + 1) / kTiles, whole.top + whole.height() * (ty + 1) / kTiles};
      const plat::Rect t = opaqueBounds(m, cell);
      if (t.empty()) continue;
      // Offsets count from the source and not from the trimmed rectangle, so the parts land where
      // the full sprite would have put them.
      tiles.push_back({t, t.left - source.left, t.top - source.top});
      area += static_cast<long>(t.width()) * t.height();
    }
  // Tiles are used when they cover less than 60 percent of the trimmed rectangle: of 10000 pixels,
  // 5000 in tiles keeps them, 7000 falls back to one rectangle.
  if (area * 10 < static_cast<long>(whole.width()) * whole.height() * 6) return tiles;
  return {{whole, whole.left - source.left, whole.top - source.top}};
}
}  // namespace

// The returned reference survives later insertions, as unordered_map does not move its elements,
// but loading a map skin clears the parts of a mask, so it must not be kept across that.
const std::vector<sSpritePart>& spriteParts(const plat::Texture* sheet, const plat::Rect& source) {
  static std::unordered_map<uint64_t, std::vector<sSpritePart>> whole;  // sheets without a mask
  const plat::Texture* sheets[3] = {terrainSheet().texture.get(), overlaySheet().texture.get(),
                                    decorationSheet().texture.get()};
  int index = -1;
  for (int i = 0; i < 3; ++i)
    if (sheet && sheets[i] == sheet) index = i;
  // Packs the low 16 bits of the four edges into one key; edges from 0 to 65535 stay distinct.
  const uint64_t key = (static_cast<uint64_t>(source.left & 0xFFFF) << 48) |
                       (static_cast<uint64_t>(source.top & 0xFFFF) << 32) |
                       (static_cast<uint64_t>(source.right & 0xFFFF) << 16) |
                       static_cast<uint64_t>(source.bottom & 0xFFFF);
  if (index >= 0 && g_masks[index].decoding) takeMask(g_masks[index]);
  if (index < 0 || g_masks[index].alpha.empty()) {
    auto it = whole.find(key);
    if (it == whole.end()) it = whole.emplace(key, std::vector<sSpritePart>{{source, 0, 0}}).first;
    return it->second;
  }
  sSheetMask& m = g_masks[index];
  auto it = m.parts.find(key);
  if (it == m.parts.end()) it = m.parts.emplace(key, partsOf(m, source)).first;
  return it->second;
}

cTextureSlot& terrainSheet() { return globalTextureSlot(kSlotTerrain); }
cTextureSlot& overlaySheet() { return globalTextureSlot(kSlotOthers); }
cTextureSlot& decorationSheet() { return globalTextureSlot(kSlotDecorations); }
cTextureSlot& unitSheet() { return globalTextureSlot(kSlotUnits); }
cTextureSlot& infoSheet() { return globalTextureSlot(kSlotInfo); }

void loadMapSkin(std::wstring_view name, const sSkinGame* game) {
  const std::wstring folder = mapSkinFolder(name);
  sMapSkin& skin = mapSkin();
  // Taken from the folder, so after a fallback this is the name of the skin really in use and not
  // the one asked for.
  skin.name = folder.substr(folder.find(']') + 1);
  if (isFolder(folder)) {
    const int mips = plat::maxTextureWidth() <= 2048 ? 1 : 3;
    const wchar_t* files[3] = {L"\\terrain.png", L"\\others.png", L"\\eyecandies.png"};
    cTextureSlot* slots[3] = {&terrainSheet(), &overlaySheet(), &decorationSheet()};
    for (int i = 0; i < 3; ++i) {
      slots[i]->load((folder + files[i]).c_str(), cTextureSlot::KIND_FILE, mips);
      readMask(i, folder + files[i]);
    }
    if (game && game->map && game->decorations) {
      const wchar_t* lang = game->language.empty() ? nullptr : game->language.c_str();
      // A failed load for the game's language is tried once more without one.
      if (!game->map->loadEyeCandies(game->scenarioFolder, lang) && lang)
        game->map->loadEyeCandies(game->scenarioFolder, nullptr);
    }
    // Must come before the file is read: a missing or short table would otherwise leave depths of
    // the previous skin in place.
    resetLayerDepths();
    loadSpritesDepth(folder + L"\\sprites_depth.csv");
  }
  const std::wstring appearance = folder + L"\\appearance.csv";
  logLine(L"Opening file with cities appearance definition...");
  logLine(L"%s", appearance);
  auto text = readGameFile(appearance);
  // A missing file is parsed as empty text, which clears the previous skin's city looks.
  parseCityAppearance(text ? *text : std::string(), skin);
  createMapSpriteTextures();
  selectMapSpriteSet();
}

// Two passes over one table, the skin's second, so its row replaces both colours the scenario gave
// that country. A file that cannot be opened leaves its pass without effect.
void readCountryColors(std::wstring_view scenarioCountries, std::wstring_view skinCountries, int countryCount,
                       sUnitsSkin& skin) {
  skin.colors.assign(static_cast<size_t>(std::max(countryCount, 0)), {0u, 0u});
  auto pass = [&](std::wstring_view path, size_t minFields, size_t colorField, bool versionRow) {
    cCsvReader csv(path);
    if (!csv.ok) return;
    while (!csv.isAtEnd()) {
      const size_t n = csv.readRecord(true);
      if (n == 0) continue;
      const auto& f = csv.fields;
      if (versionRow && n == 2 && f[1] == L"Game version") continue;
      // The minimum also covers the second colour's index: 5 fields for columns 3 and 4, 4 fields
      // for columns 2 and 3.
      if (n < minFields) continue;
      const int id = skinInt(std::wstring_view(f[0]), -kMaxThreshold, kMaxThreshold);
      // An ID of 0 names no country: skipped like one past the country count.
      if (id <= 0 || id > countryCount) continue;
      skin.colors[id - 1] = {hexColor(f[colorField]), hexColor(f[colorField + 1])};
    }
    if (sLoadResult r = csv.refusal(); !r) logFailure(r);
  };
  pass(scenarioCountries, 5, 3, false);
  pass(skinCountries, 4, 2, true);
}

void loadUnitsSkin(std::wstring_view name, const sSkinGame* game) {
  const std::wstring folder = unitsSkinFolder(name);
  sUnitsSkin& skin = unitsSkin();
  skin.name = folder.substr(folder.find(']') + 1);
  // Without the units sheet, both sheets and the loaded flag stay as they were.
  if (fileExists(folder + L"\\units.png")) {
    unitSheet().load((folder + L"\\units.png").c_str(), cTextureSlot::KIND_FILE,
                     plat::maxTextureWidth() <= 1024 ? 1 : 3);
    infoSheet().load((folder + L"\\info.png").c_str(), cTextureSlot::KIND_FILE, 1);
    skin.loaded = true;
  }
  // In the order of eUnitKind, because the index is cast to the kind.
  const wchar_t* files[kUnitKinds] = {L"\\land_units.csv", L"\\air_units.csv", L"\\naval_units.csv"};
  for (int k = 0; k < kUnitKinds; ++k) {
    const std::wstring path = folder + files[k];
    auto text = readGameFile(path);
    if (!text) {
      logLine(L"ERROR during opening CSV file %s", path);
      // Cleared so that the previous skin's rectangles are not used with this one.
      skin.levels[k].clear();
      continue;
    }
    parseUnitSpriteTable(*text, static_cast<eUnitKind>(k), skin);
  }
  // Without a game the colours already read are kept.
  if (game)
    readCountryColors(game->scenarioFolder + L"\\countries.csv", folder + L"\\countries.csv",
                      game->countryCount, skin);
  createUnitSpriteTextures();
  selectUnitSpriteSet();
}

// Restores textures only; the alpha masks live in ordinary memory and are not read again.
void createMapSpriteTextures() {
  for (cTextureSlot* s : {&terrainSheet(), &overlaySheet(), &decorationSheet()}) reloadIfLost(*s);
}

void createUnitSpriteTextures() {
  for (cTextureSlot* s : {&unitSheet(), &infoSheet()}) reloadIfLost(*s);
}

// The last threshold above the zoom wins. With 200, 100, 50, a zoom of 70 matches the first two
// and gives index 1, a zoom of 30 gives 2, and 250 matches none and keeps the current index.
int chooseLevel(const std::vector<int>& thresholds, int zoomPercent, int current) {
  int chosen = current;
  for (size_t i = 0; i < thresholds.size(); ++i)
    if (thresholds[i] > zoomPercent) chosen = static_cast<int>(i);
  return chosen;
}

void selectUnitSpriteSet() {
  sUnitsSkin& skin = unitsSkin();
  if (!skin.loaded) return;
  // The scale becomes a whole percent by truncation, the unit the thresholds are in.
  const int zoom = static_cast<int>(currentViewScale() * 100);
  for (int k = 0; k < kUnitKinds; ++k)
    skin.current[k] = chooseLevel(thresholdsOf(skin.levels[k]), zoom, skin.current[k]);
}

void selectMapSpriteSet() {
  sMapSkin& skin = mapSkin();
  std::vector<int> t;
  for (const auto& l : skin.levels) t.push_back(l.threshold);
  skin.currentLevel = chooseLevel(t, static_cast<int>(currentViewScale() * 100), skin.currentLevel);
}

// The skin's colours are stored with full alpha, so 0 can mean unset and black remains usable. IDs
// outside the table go on to the country's own colour, whose alpha is forced, and then to grey.
// The caller must keep which at 0 or 1.
uint32_t countryUnitColor(int id, int which) {
  const auto& colors = unitsSkin().colors;
  if (id > 0 && static_cast<size_t>(id) <= colors.size() && colors[id - 1][which] != 0)
    return colors[id - 1][which];
  if (const cCountry* c = countryById(id)) return 0xFF000000u | (c->colors[which] & 0xFFFFFFu);
  return plat::argb(255, 128, 128, 128);
}

}  // namespace vh
