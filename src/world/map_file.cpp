// The map file (map.wim) and the developer converter's raw map (map.meq). Every number is
// little-endian; records are read and written field by field.
#include <cstring>

#include "base/csv_rows.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/record_table.h"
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

// The 268-byte file header.
struct sMapHeader {
  uint8_t magic[4] = {};             // "VRHv" (map.wim) or "MeQv" (map.meq)
  uint8_t version = 0;               // '2'
  uint8_t text[kTextAreaSize] = {};  // the maker's line, NUL-terminated
  uint32_t scale = 0;                // the bits of a float 1.0; not read
  uint16_t width = 0;
  uint16_t height = 0;
};

constexpr sByteField<sMapHeader> kMapHeader[] = {
    byteField<&sMapHeader::magic>("magic"), byteField<&sMapHeader::version>("version"),
    byteField<&sMapHeader::text>("text"),   byteField<&sMapHeader::scale>("scale"),
    byteField<&sMapHeader::width>("width"), byteField<&sMapHeader::height>("height"),
};
static_assert(recordSize(kMapHeader) == kHeaderSize);

const char* magicOf(eMapFileKind kind) { return kind == eMapFileKind::Wim ? "VRHv" : "MeQv"; }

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
  const char* magic = magicOf(kind);
  sMapHeader header;
  readRecord(kMapHeader, header, p);
  unsigned w = header.width, h = header.height;
  int limit = kind == eMapFileKind::Wim ? kMaxMapSide : kMaxRawMapSide;
  if (std::memcmp(header.magic, magic, 4) != 0 || header.version != '2' || static_cast<int>(w) > limit ||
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
    if (limits.seaNodeCount >= 0 && hex.seaZoneId > limits.seaNodeCount) {
      error = wformat(L"ERROR: map file %s: hex (%i,%i) names sea zone %i, but there are %i sea-graph nodes",
                      name, c, r, static_cast<int>(hex.seaZoneId), limits.seaNodeCount);
      return eDecode::Failed;
    }
    // The terrain indexes per-terrain tables of the rules.
    if (hex.terrain > HT_DESERT) {
      error = wformat(L"ERROR: map file %s: hex (%i,%i) has terrain %i, not 0 to 7", name, c, r,
                      static_cast<int>(hex.terrain));
      return eDecode::Failed;
    }
    // The fortification level picks one of the five fortification sprites and multiplies the
    // rules' penalties per level.
    if (hex.fortification > kMaxFortLevel) {
      error = wformat(L"ERROR: map file %s: hex (%i,%i) has fortification level %i, not 0 to %i", name, c, r,
                      static_cast<int>(hex.fortification), kMaxFortLevel);
      return eDecode::Failed;
    }
    // The weather indexes per-weather tables of the rules.
    if (hex.weather > WEATHER_MUD) {
      error =
          wformat(L"ERROR: map file %s: hex (%i,%i) has weather %i, not 0, 1 or 2", name, c, r, hex.weather);
      return eDecode::Failed;
    }
  }
  // The countries, in the order the game's own check of the hexes names them.
  if (limits.countryCount >= 0) {
    visitHexCountries(
        out.width, out.height,
        [&](int c, int r) -> const sHex& { return out.hexes[static_cast<size_t>(r) * w + c]; },
        [&](const sHex& hex, eHexCountry field, int id) {
          if (id <= limits.countryCount) return true;
          error = wformat(L"ERROR: map file %s: hex (%i,%i) names %s %i, but there are %i countries", name,
                          static_cast<int>(hex.column), static_cast<int>(hex.row), kHexCountryNames[field],
                          id, limits.countryCount);
          return false;
        });
    if (!error.empty()) return eDecode::Failed;
  }
  return eDecode::Ok;
}

}  // namespace

namespace {

// The 59-byte hex record of map.wim and map.meq, in file order.
constexpr sByteField<sHex> kHexRecord[] = {
    byteField<&sHex::terrain>("terrain"),
    byteField<&sHex::mapByte1>("map byte 1"),
    byteField<&sHex::rivers>("rivers"),
    byteField<&sHex::seaZoneId>("sea zone"),
    byteField<&sHex::spriteVariant>("sprite variant"),
    byteField<&sHex::controllerId>("controller"),
    byteField<&sHex::ownerId>("owner"),
    byteField<&sHex::originalOwnerId>("original owner"),
    byteField<&sHex::fortification>("fortification"),
    byteField<&sHex::mudChance>("mud chance per month"),
    byteField<&sHex::snowChance>("snow chance per month"),
    byteField<&sHex::weather, 1>("weather"),
    // Bit 0: coastal; bit 1: the weather of the hex never changes.
    {"flags", 1,
     [](sHex& h, const uint8_t* p) {
       h.coastal = p[0] & 1;
       h.weatherEnabled = (p[0] & 2) ? 0 : 1;
     },
     [](const sHex& h, uint8_t* p) {
       p[0] = static_cast<uint8_t>((h.coastal ? 1 : 0) + (h.weatherEnabled ? 0 : 2));
     }},
    reservedBytes<sHex>("unused", 1),
    // Any railway code is stored as 1; a cut railway is stored as none with its counter.
    {"rail", 1, [](sHex& h, const uint8_t* p) { h.rail = h.oldRail = p[0]; },
     [](const sHex& h, uint8_t* p) { p[0] = h.rail != 0 ? 1 : 0; }},
    byteField<&sHex::railRestore>("rail restore"),
    reservedBytes<sHex>("unused", 20),
};
static_assert(recordSize(kHexRecord) == kRecordSize);

}  // namespace

void sHex::readMapRecord(const uint8_t* rec) {
  readRecord(kHexRecord, *this, rec);
  // What the file does not hold starts afresh.
  city = nullptr;
  seaNodeMarker = 0;
  borders = 0;
  highlight = 0;
  highlightValue = -1;
  unit = nullptr;
}

void sHex::writeMapRecord(uint8_t* rec) const { writeRecord(kHexRecord, *this, rec); }

std::string cMap::encode(eMapFileKind kind) const {
  std::string out(kHeaderSize + hexes_.size() * kRecordSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  sMapHeader header;
  std::memcpy(header.magic, magicOf(kind), 4);
  header.version = '2';
  std::string text = toUtf8(wformat(L"Map for %S v%.2f created by Tarnwick.", kProductName, kProgramVersion));
  std::memcpy(header.text, text.data(), std::min(text.size(), kTextAreaSize - 1));
  const float one = 1.0f;
  std::memcpy(&header.scale, &one, 4);
  header.width = static_cast<uint16_t>(width & 0xFFFF);
  header.height = static_cast<uint16_t>(height & 0xFFFF);
  writeRecord(kMapHeader, header, p);
  for (size_t i = 0; i < hexes_.size(); ++i) hexes_[i].writeMapRecord(p + kHeaderSize + i * kRecordSize);
  return out;
}

sLoadResult cMap::load(const std::filesystem::path& file, const sMapLimits& limits, bool asStored) {
  logLine(L"------ Loading map ------");
  std::wstring name = pathToWide(file);
  auto bytes = readWholeFile(file);
  if (!bytes) {
    logLine(L"Loading from %s... FAILED", name);
    return sLoadResult::cannotOpen(wformat(L"ERROR: map file %s cannot be opened", name) + L"\n" +
                                   unreadableFileText(file));
  }
  sDecoded d;
  std::wstring partLine, detail;
  if (decodeMap(*bytes, eMapFileKind::Wim, limits, name, d, partLine, detail) != eDecode::Ok) {
    if (!partLine.empty()) logLine(L"%s", partLine);
    return sLoadResult::malformed(detail);
  }
  replaceHexes(std::move(d.hexes), d.width, d.height);
  sourceFile_ = name;
  if (!asStored) applyRiverCrossings();
  logLine(L"%s", formatText("loading_map_from_%s..._ok", name));
  return sLoadResult::success();
}

sLoadResult cMap::checkSeaZoneIds(int nodeCount) const {
  for (const sHex& h : hexes_)
    if (h.seaZoneId > nodeCount)
      return sLoadResult::malformed(
          wformat(L"ERROR: map file %s: hex (%i,%i) names sea zone %i, but there are %i sea-graph nodes",
                  sourceFile_, h.column, h.row, h.seaZoneId, nodeCount));
  return sLoadResult::success();
}

cMap::cMap(std::wstring_view folderPattern) {
  registerMap(this);
  // Loading a game: a map that cannot be read ends it.
  sLoadResult r = load(resolvePath(fillPathPattern(folderPattern, L"map.wim")), mapLimitsOfGame());
  if (!r) fatalDataError(r);
}

sLoadResult cMap::save(std::wstring_view folder, const std::wstring* converterPattern) const {
  std::wstring path = converterPattern ? fillPathPattern(*converterPattern, L"output_map.wim")
                                       : pathInFolder(folder, L"map.wim");
  if (!writeFileReplacing(resolvePath(path), encode())) {
    logLine(L"Saving map to \"%s\" FAILED", path);
    return sLoadResult::cannotWrite(wformat(L"ERROR: map file %s cannot be written", path));
  }
  return sLoadResult::success();
}

// ---- The developer converter ----

namespace {

bool isBlank(std::wstring_view s) { return s.find_first_not_of(L" \t") == std::wstring_view::npos; }

// Field index of a converter table's row (every ';' separates) as a number; a failure says that
// the conversion stopped.
sLoadResult readTableInt(const sCsvRow& l, size_t index, int& out, const std::wstring& path) {
  sLoadResult r = readNumberField(std::wstring_view(l.fields[index]), out,
                                  sFieldPlace{path, l.line, static_cast<int>(index) + 1});
  if (!r) r.message += L"; conversion stopped";
  return r;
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
    cCsvRows rows(*text, true);
    for (const sCsvRow& l : rows) {
      if (l.fields.size() < 4) continue;
      int v[4];
      for (int i = 0; i < 4; ++i)
        if (sLoadResult r = readTableInt(l, i, v[i], weatherName); !r) return fail(r.message);
      if (!isInside(v[0], v[1])) continue;
      // The game refuses a map with another weather, so the converter never writes one.
      if (v[2] < WEATHER_GOOD || v[2] > WEATHER_MUD)
        return fail(wformat(L"ERROR: %s line %i: weather %i is not 0, 1 or 2; conversion stopped",
                            weatherName, l.line, v[2]));
      sHex* h = getHex(v[0], v[1]);
      h->weather = v[2];
      h->weatherEnabled = v[3] == 1 ? 1 : 0;
    }
    if (sLoadResult r = rows.refusal(weatherName); !r) return fail(r.message + L"; conversion stopped");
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
    cCsvRows rows(*text, true);
    for (const sCsvRow& l : rows) {
      if (l.fields.size() < 16) continue;
      int rect[4];
      for (int i = 0; i < 4; ++i)
        if (sLoadResult r = readTableInt(l, i, rect[i], areaName); !r) return fail(r.message);
      int month[12];
      bool warned = false;
      for (int m = 0; m < 12; ++m) {
        const std::wstring& f = l.fields[4 + m];
        if (isBlank(f)) {
          month[m] = 0;
          if (!warned) logLine(L"WARNING: empty field in file %s (line %i)", areaName, l.line);
          warned = true;
        } else if (sLoadResult r = readTableInt(l, 4 + m, month[m], areaName); !r) {
          return fail(r.message);
        } else if (month[m] < 0 || month[m] > 255) {
          // The chances are bytes and sum round modulo 256; a value beyond a byte is taken modulo
          // 256 too (the sum is made in bytes, so it can never overflow).
          logLine(L"WARNING: %s line %i: chance %i of month %i is outside 0 to 255; its low byte is used",
                  areaName, l.line, month[m], m + 1);
        }
      }
      int c0 = std::max(rect[0], 0), c1 = std::min(rect[2], width - 1);
      int r0 = std::max(rect[1], 0), r1 = std::min(rect[3], height);  // the last row is not included
      for (int c = c0; c <= c1; ++c)
        for (int r = r0; r < r1; ++r) {
          uint8_t* chances = winter ? getHex(c, r)->snowChance : getHex(c, r)->mudChance;
          for (int m = 0; m < 12; ++m)
            chances[m] = static_cast<uint8_t>(chances[m] +
                                              static_cast<uint8_t>(static_cast<unsigned>(month[m]) & 0xFFu));
        }
    }
    if (sLoadResult r = rows.refusal(areaName); !r) return fail(r.message + L"; conversion stopped");
  }

  if (!save(L"", &pattern).ok()) {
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
