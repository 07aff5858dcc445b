// The map file (map.wim) and the developer converter's raw map (map.meq). Every number is
// little-endian; records are read and written field by field.
#include <charconv>
#include <cstring>

#include "base/fatal.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "world/map.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr size_t kHeaderSize = 268;
constexpr size_t kRecordSize = 59;
constexpr size_t kTextAreaSize = 255;
constexpr std::string_view kProductName = "Varnhold";
constexpr double kProgramVersion = 1.06;

unsigned get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void put16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

struct sDecoded {
  int width = 0;
  int height = 0;
  std::vector<sHex> hexes;
};

enum class eDecode { Ok, Empty, Failed };

// Checks and decodes a whole map file. partLine gets the game's own log line for the
// failure where it has one; error the detail that names the file and the hex.
eDecode decodeMap(std::string_view bytes, eMapFileKind kind, const sMapLimits& limits,
                  const std::wstring& name, sDecoded& out, std::wstring& partLine, std::wstring& error) {
  if (bytes.size() < kHeaderSize) {
    partLine = L"ERROR: Wrong map file version";
    error = wformat(L"ERROR: map file %s is %u bytes long, shorter than its %u-byte header", name,
                    static_cast<unsigned>(bytes.size()), static_cast<unsigned>(kHeaderSize));
    return eDecode::Failed;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const char* magic = kind == eMapFileKind::Wim ? "VRHv" : "MeQv";
  unsigned w = get16(p + 264), h = get16(p + 266);
  int limit = kind == eMapFileKind::Wim ? kMaxMapSide : kMaxRawMapSide;
  if (std::memcmp(p, magic, 4) != 0 || p[4] != '2' || static_cast<int>(w) > limit ||
      static_cast<int>(h) > limit) {
    partLine = L"ERROR: Wrong map file version";
    error = wformat(L"ERROR: map file %s is not a version 2 \"%S\" map of at most %ix%i hexes (size %ux%u)",
                    name, magic, limit, limit, w, h);
    return eDecode::Failed;
  }
  logLine(L"Map size: %ix%i", static_cast<int>(w), static_cast<int>(h));
  logLine(L"Loading hexes data...");
  if (w * h == 0) {
    partLine = L"ERROR: Map cannot have 0 heigth or 0 width";
    error = wformat(L"ERROR: map file %s holds a map of %ux%u hexes", name, w, h);
    return eDecode::Empty;
  }
  // The whole file is checked before anything is allocated for it.
  const size_t count = static_cast<size_t>(w) * h;
  const size_t needed = kHeaderSize + count * kRecordSize;
  if (bytes.size() < needed) {
    size_t first = (bytes.size() - kHeaderSize) / kRecordSize;
    error =
        wformat(L"ERROR: map file %s ends inside the record of hex (%i,%i): %llu bytes where %llu are needed",
                name, static_cast<int>(first % w), static_cast<int>(first / w),
                static_cast<unsigned long long>(bytes.size()), static_cast<unsigned long long>(needed));
    return eDecode::Failed;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.hexes.assign(count, sHex{});
  for (size_t i = 0; i < count; ++i) {
    int c = static_cast<int>(i % w), r = static_cast<int>(i / w);
    size_t at = kHeaderSize + i * kRecordSize;
    sHex& hex = out.hexes[i];
    hex.readMapRecord(p + at);
    hex.column = static_cast<int16_t>(c);
    hex.row = static_cast<int16_t>(r);
    struct Id {
      const wchar_t* what;
      int value;
      int limit;
      const wchar_t* of;
    };
    const Id ids[] = {
        {L"controller", hex.controllerId, limits.countryCount, L"countries"},
        {L"owner", hex.ownerId, limits.countryCount, L"countries"},
        {L"original owner", hex.originalOwnerId, limits.countryCount, L"countries"},
        {L"sea zone", hex.seaZoneId, limits.seaNodeCount, L"sea-graph nodes"},
    };
    for (const Id& id : ids)
      if (id.limit >= 0 && id.value > id.limit) {
        error = wformat(L"ERROR: map file %s: hex (%i,%i) names %s %i, but there are %i %s", name, c, r,
                        id.what, id.value, id.limit, id.of);
        return eDecode::Failed;
      }
    // The weather indexes per-weather tables of the rules.
    if (hex.weather > WEATHER_MUD) {
      error =
          wformat(L"ERROR: map file %s: hex (%i,%i) has weather %i, not 0, 1 or 2", name, c, r, hex.weather);
      return eDecode::Failed;
    }
  }
  return eDecode::Ok;
}

}  // namespace

void sHex::readMapRecord(const uint8_t* rec) {
  terrain = rec[0];
  mapByte1 = rec[1];
  rivers = rec[2];
  seaZoneId = static_cast<uint16_t>(get16(rec + 3));
  spriteVariant = rec[5];
  controllerId = rec[6];
  ownerId = rec[7];
  originalOwnerId = rec[8];
  fortification = rec[9];
  std::memcpy(mudChance, rec + 10, 12);
  std::memcpy(snowChance, rec + 22, 12);
  weather = rec[34];
  coastal = rec[35] & 1;
  weatherEnabled = (rec[35] & 2) ? 0 : 1;
  rail = oldRail = rec[37];
  railRestore = rec[38];
  city = nullptr;
  seaNodeMarker = 0;
  borders = 0;
  highlight = 0;
  highlightValue = -1;
  unit = nullptr;
}

void sHex::writeMapRecord(uint8_t* rec) const {
  std::memset(rec, 0, kRecordSize);
  rec[0] = terrain;
  rec[1] = mapByte1;
  rec[2] = rivers;
  put16(rec + 3, seaZoneId);
  rec[5] = spriteVariant;
  rec[6] = controllerId;
  rec[7] = ownerId;
  rec[8] = originalOwnerId;
  rec[9] = fortification;
  std::memcpy(rec + 10, mudChance, 12);
  std::memcpy(rec + 22, snowChance, 12);
  rec[34] = static_cast<uint8_t>(weather & 0xFF);
  rec[35] = static_cast<uint8_t>((coastal ? 1 : 0) + (weatherEnabled ? 0 : 2));
  rec[37] = rail != 0 ? 1 : 0;
  rec[38] = railRestore;
}

std::string cMap::encode(eMapFileKind kind) const {
  std::string out(kHeaderSize + hexes_.size() * kRecordSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(p, kind == eMapFileKind::Wim ? "VRHv2" : "MeQv2", 5);
  std::string text = toUtf8(wformat(L"Map for %S v%.2f created by Tarnwick.", kProductName, kProgramVersion));
  std::memcpy(p + 5, text.data(), std::min(text.size(), kTextAreaSize - 1));
  const float one = 1.0f;
  uint32_t bits;
  std::memcpy(&bits, &one, 4);
  for (int i = 0; i < 4; ++i) p[260 + i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
  put16(p + 264, static_cast<unsigned>(width) & 0xFFFF);
  put16(p + 266, static_cast<unsigned>(height) & 0xFFFF);
  for (size_t i = 0; i < hexes_.size(); ++i) hexes_[i].writeMapRecord(p + kHeaderSize + i * kRecordSize);
  return out;
}

bool cMap::load(const std::filesystem::path& file, const sMapLimits& limits, std::wstring* error,
                bool asStored) {
  logLine(L"------ Loading map ------");
  std::wstring name = pathToWide(file);
  auto bytes = readWholeFile(file);
  if (!bytes) {
    logLine(L"Loading from %s... FAILED", name);
    if (error) *error = wformat(L"ERROR: map file %s cannot be opened", name);
    return false;
  }
  sDecoded d;
  std::wstring partLine, detail;
  if (decodeMap(*bytes, eMapFileKind::Wim, limits, name, d, partLine, detail) != eDecode::Ok) {
    if (!partLine.empty()) logLine(L"%s", partLine);
    if (error) *error = detail;
    return false;
  }
  replaceHexes(std::move(d.hexes), d.width, d.height);
  sourceFile_ = name;
  if (!asStored) applyRiverCrossings();
  logLine(L"%s", formatText("loading_map_from_%s..._ok", name));
  return true;
}

bool cMap::checkSeaZoneIds(int nodeCount, std::wstring* error) const {
  for (const sHex& h : hexes_)
    if (h.seaZoneId > nodeCount) {
      if (error)
        *error =
            wformat(L"ERROR: map file %s: hex (%i,%i) names sea zone %i, but there are %i sea-graph nodes",
                    sourceFile_, h.column, h.row, h.seaZoneId, nodeCount);
      return false;
    }
  return true;
}

cMap::cMap(std::wstring_view folderPattern) {
  registerMap(this);
  std::wstring error;
  if (!load(resolvePath(fillPathPattern(folderPattern, L"map.wim")), mapLimitsOfGame(), &error))
    fatalDataError(error);
}

bool cMap::save(std::wstring_view folder, const std::wstring* converterPattern) const {
  std::wstring path = converterPattern ? fillPathPattern(*converterPattern, L"output_map.wim")
                                       : std::wstring(folder) + L"\\map.wim";
  if (!writeFileReplacing(resolvePath(path), encode())) {
    logLine(L"Saving map to \"%s\" FAILED", path);
    return false;
  }
  return true;
}

// ---- The developer converter ----

namespace {

struct sTextLine {
  int number;
  std::vector<std::string> fields;
};

// Lines of a converter table: empty and '#' lines skipped, fields split at ';'.
std::vector<sTextLine> readTable(const std::string& text) {
  std::vector<sTextLine> lines;
  size_t pos = 0;
  int number = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    if (!line.empty() && line[0] != '#') {
      sTextLine l{number, {}};
      size_t f = 0;
      while (true) {
        size_t semi = line.find(';', f);
        l.fields.push_back(line.substr(f, semi == std::string::npos ? std::string::npos : semi - f));
        if (semi == std::string::npos) break;
        f = semi + 1;
      }
      lines.push_back(std::move(l));
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  return lines;
}

bool parseInt(std::string_view s, int& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool isBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::wstring notANumber(const std::wstring& path, int line, int field) {
  return wformat(L"ERROR: %s line %i: field %i is not a number; conversion stopped", path, line, field + 1);
}

}  // namespace

cMap::eConvertResult cMap::convert(std::wstring_view folderPattern, std::wstring* error) {
  auto fail = [&](const std::wstring& text) {
    logLine(L"%s", text);
    if (error) *error = text;
    return eConvertResult::Stopped;
  };
  std::wstring pattern(folderPattern);
  std::wstring meqName = fillPathPattern(pattern, L"map.meq");
  logLine(L"------ Loading map ------");
  auto bytes = readWholeFile(resolvePath(meqName));
  if (!bytes) {
    logLine(L"Loading from %s... FAILED", meqName);
    if (error) *error = wformat(L"ERROR: raw map %s cannot be opened", meqName);
    return eConvertResult::RawMapFailed;
  }
  sDecoded d;
  std::wstring partLine, detail;
  switch (decodeMap(*bytes, eMapFileKind::Meq, sMapLimits{}, meqName, d, partLine, detail)) {
    case eDecode::Failed:
      if (!partLine.empty()) logLine(L"%s", partLine);
      if (error) *error = detail;
      return eConvertResult::RawMapFailed;
    case eDecode::Empty:
      // The conversion goes on with the tables on the map as it is.
      logLine(L"%s", partLine);
      break;
    case eDecode::Ok:
      replaceHexes(std::move(d.hexes), d.width, d.height);
      applyRiverCrossings();
      fixRailroads();
      buildZoneCoastIndex();
      break;
  }

  std::wstring weatherName = fillPathPattern(pattern, L"weather.csv");
  logLine(L"Loading weather state from weather.csv");
  if (auto text = readWholeFile(resolvePath(weatherName))) {
    for (const sTextLine& l : readTable(*text)) {
      if (l.fields.size() < 4) continue;
      int v[4];
      for (int i = 0; i < 4; ++i)
        if (!parseInt(l.fields[i], v[i])) return fail(notANumber(weatherName, l.number, i));
      if (!isInside(v[0], v[1])) continue;
      // The game refuses a map with another weather, so the converter never writes one.
      if (v[2] < WEATHER_GOOD || v[2] > WEATHER_MUD)
        return fail(wformat(L"ERROR: %s line %i: weather %i is not 0, 1 or 2; conversion stopped",
                            weatherName, l.number, v[2]));
      sHex* h = getHex(v[0], v[1]);
      h->weather = v[2];
      h->weatherEnabled = v[3] == 1 ? 1 : 0;
    }
  } else {
    logLine(L"ERROR: file does not exist");
  }

  for (int winter = 1; winter >= 0; --winter) {
    const wchar_t* file = winter ? L"winter_area.csv" : L"mud_area.csv";
    std::wstring areaName = fillPathPattern(pattern, file);
    logLine(L"Loading %s", file);
    auto text = readWholeFile(resolvePath(areaName));
    if (!text) {
      logLine(L"ERROR: file does not exist");
      continue;
    }
    for (const sTextLine& l : readTable(*text)) {
      if (l.fields.size() < 16) continue;
      int rect[4];
      for (int i = 0; i < 4; ++i)
        if (!parseInt(l.fields[i], rect[i])) return fail(notANumber(areaName, l.number, i));
      int month[12];
      bool warned = false;
      for (int m = 0; m < 12; ++m) {
        const std::string& f = l.fields[4 + m];
        if (isBlank(f)) {
          month[m] = 0;
          if (!warned) logLine(L"WARNING: empty field in file %s (line %i)", areaName, l.number);
          warned = true;
        } else if (!parseInt(f, month[m])) {
          return fail(notANumber(areaName, l.number, 4 + m));
        }
      }
      int c0 = std::max(rect[0], 0), c1 = std::min(rect[2], width - 1);
      int r0 = std::max(rect[1], 0), r1 = std::min(rect[3], height);  // the last row is not included
      for (int c = c0; c <= c1; ++c)
        for (int r = r0; r < r1; ++r) {
          uint8_t* chances = winter ? getHex(c, r)->snowChance : getHex(c, r)->mudChance;
          for (int m = 0; m < 12; ++m) chances[m] = static_cast<uint8_t>(chances[m] + month[m]);
        }
    }
  }

  if (!save(L"", &pattern)) {
    if (error) *error = wformat(L"ERROR: the converted map cannot be written beside %s", meqName);
    return eConvertResult::NotWritten;
  }
  return eConvertResult::Ok;
}

void cMap::convertMapFile(std::wstring_view folderPattern) {
  std::wstring error;
  // A raw map that cannot be read ends the game like a broken map.wim; the other failures
  // are logged and the game goes on.
  if (convert(folderPattern, &error) == eConvertResult::RawMapFailed) fatalDataError(error);
}

}  // namespace vh
