// cMap's decorations: the table "eyecandies.csv" of a scenario folder, one record per hex.
#include <span>
#include <string>
#include <utility>

#include "base/csv_rows.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "gui/texture_slot.h"
#include "world/map.h"
#include "world/skin.h"

namespace vh {

namespace {
const sEyeCandy kNoDecoration{};

// Column, row, layer and three cells (column, row) of a sheet: the hex is checked against the
// map afterwards; the sheets hold far fewer than 1000 cells a side.
constexpr std::pair<int, int> kFieldRange[9] = {{-1000000, 1000000}, {-1000000, 1000000}, {-1000, 1000},
                                                {-1, 999},           {-1, 999},           {-1, 999},
                                                {-1, 999},           {-1, 999},           {-1, 999}};

// A field of a decoration line: the whole field must be a number within its range (the
// strict parser of every file), so that no cell or depth computed from it overflows.
bool parseField(std::wstring_view s, int lo, int hi, int& out, std::wstring& error) {
  const eNumberError e = parseIntField(s, lo, hi, out);
  if (e == eNumberError::None) return true;
  const std::wstring shown(s.substr(0, 40));
  error = e == eNumberError::OutOfRange ? L"number out of range: \"" + shown + L"\""
                                        : L"not a number: \"" + shown + L"\"";
  return false;
}
}  // namespace

void cMap::resetEyeCandies() {
  if (width * height == 0) {
    logLine(L"%s", formatText("critical_error:_map_cannot_have_0_height_or_0_width!"));
    return;
  }
  eyeCandies.assign(static_cast<size_t>(width) * height, sEyeCandy{});
}

const sEyeCandy& cMap::eyeCandy(int column, int row) const {
  if (!isInside(column, row) || eyeCandies.size() != static_cast<size_t>(width) * height)
    return kNoDecoration;
  return eyeCandies[static_cast<size_t>(row) * width + column];
}

bool cMap::loadEyeCandies(std::wstring_view folder, const wchar_t* language) {
  resetEyeCandies();
  if (eyeCandies.empty() || !decorationSheet().texture) return false;
  // The language code becomes part of a file name: one that could name another folder is
  // refused (the caller then reads the generic table).
  if (language && !isSafeName(language)) {
    logLine(L"ERROR unable to load eyecandies data: language \"%s\" refused", std::wstring(language));
    return false;
  }
  const std::wstring path = language ? std::wstring(folder) + L"\\eyecandies_" + language + L".csv"
                                     : std::wstring(folder) + L"\\eyecandies.csv";
  auto text = readWholeFile(resolvePath(path));
  if (!text) {
    logLine(L"ERROR unable to load eyecandies data:");
    logLine(L"%s", path);
    return false;
  }
  // A decoration is a record of its hex: a table of more lines than the largest map has hexes
  // is none the game wrote.
  cCsvRows rows(*text, true, {static_cast<size_t>(limits::kMostHexes), L"decorations"});
  for (const sCsvRow& row : rows) {
    std::span<const std::wstring> f = row.fields;
    while (!f.empty() && f.back().find_first_not_of(L" \t") == std::wstring::npos) f = f.first(f.size() - 1);
    int v[9] = {};
    std::wstring error;
    bool ok = f.size() >= 9;
    for (size_t i = 0; ok && i < 9; ++i)
      if (!parseField(f[i], kFieldRange[i].first, kFieldRange[i].second, v[i], error)) {
        logLine(L"ERROR incorrect entry data format: %s", error);
        ok = false;
        error = L"logged";
      }
    if (!error.empty()) continue;
    // A line without all nine fields, or for a hex off the map, is no decoration.
    if (!ok || !isInside(v[0], v[1])) {
      logLine(L"WARNING incorrect entry in %s/eyecandies.csv:\n%s", folder, fromCp1252(row.text));
      continue;
    }
    sEyeCandy& e = eyeCandies[static_cast<size_t>(v[1]) * width + v[0]];
    e.layer = v[2];
    e.depth = depthOfLayerValue(v[2]);
    for (int w = 0; w < 3; ++w) e.cells[w] = {v[3 + 2 * w] * 167 + 1, v[4 + 2 * w] * 167 + 1};
  }
  // A refused table draws no decoration, as a missing one; the log names it.
  if (sLoadResult r = rows.refusal(pathToWide(resolvePath(path))); !r) {
    logFailure(r);
    resetEyeCandies();
  }
  return true;
}

}  // namespace vh
