// cMap's decorations: the table "eyecandies.csv" of a scenario folder, one record per hex.
#include <charconv>
#include <string>

#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "gui/texture_slot.h"
#include "world/map.h"
#include "world/skin.h"

namespace vh {

namespace {
const sEyeCandy kNoDecoration{};

// A field of a decoration line: the whole field must be a number.
bool parseField(std::string_view s, int& out, std::string& error) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty()) return true;
  error = r.ec == std::errc::result_out_of_range ? "number out of range: \"" + std::string(s) + "\""
                                                 : "not a number: \"" + std::string(s) + "\"";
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
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> f;
    for (size_t s = 0;;) {
      size_t e = line.find(';', s);
      f.push_back(std::string_view(line).substr(s, e == std::string::npos ? std::string::npos : e - s));
      if (e == std::string::npos) break;
      s = e + 1;
    }
    while (!f.empty() && f.back().find_first_not_of(" \t") == std::string_view::npos) f.pop_back();
    int v[9] = {};
    std::string error;
    bool ok = f.size() >= 9;
    for (size_t i = 0; ok && i < 9; ++i)
      if (!parseField(f[i], v[i], error)) {
        logLine(L"ERROR incorrect entry data format: %s", widen(error));
        ok = false;
        error = "logged";
      }
    if (!error.empty()) continue;
    // A line without all nine fields, or for a hex off the map, is no decoration.
    if (!ok || !isInside(v[0], v[1])) {
      logLine(L"WARNING incorrect entry in %s/eyecandies.csv:\n%s", folder, widen(line));
      continue;
    }
    sEyeCandy& e = eyeCandies[static_cast<size_t>(v[1]) * width + v[0]];
    e.layer = v[2];
    e.depth = depthOfLayerValue(v[2]);
    for (int w = 0; w < 3; ++w) e.cells[w] = {v[3 + 2 * w] * 167 + 1, v[4 + 2 * w] * 167 + 1};
  }
  return true;
}

}  // namespace vh
