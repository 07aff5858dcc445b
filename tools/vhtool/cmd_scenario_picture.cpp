// vhtool make-scenario-picture TERRAIN.txt OUT.png: the 512 x 512 picture of a scenario that the
// scenario lists show, drawn from the map's terrain (one character per hex, as the map maker
// reads it) as a small relief map in a brass frame.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "canvas.h"
#include "vhtool.h"

namespace {

using vhtool::Canvas;
using vhtool::Rgba;
using vhtool::rgba;

// Paints a terrain text as overlapping coloured discs on a dark square canvas and saves it as a
// picture. runScenarioPicture collects the rows, finds the largest cell size at which the whole
// grid fits inside the border, centres the grid, asks terrainColour for each character's colour
// and draws the frame last. A character without a colour of its own gets the default one. Rows may
// differ in length; where a row is short, the background shows.
Rgba terrainColour(char t) {
  switch (t) {
    case '~':
      return rgba(34, 62, 92);
    case 'f':
      return rgba(54, 92, 52);
    case 'r':
      return rgba(120, 112, 84);
    case 's':
      return rgba(78, 96, 74);
    case 'h':
      return rgba(132, 120, 80);
    case 'm':
      return rgba(150, 144, 136);
    case 'd':
      return rgba(196, 172, 112);
    default:
      return rgba(104, 128, 72);
  }
}

int runScenarioPicture(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool make-scenario-picture TERRAIN.txt OUT.png\n");
    return 2;
  }
  const std::optional<std::string> text = vh::readWholeFile(a[0]);
  if (!text) {
    std::fprintf(stderr, "vhtool make-scenario-picture: cannot open %s\n", a[0].c_str());
    return 1;
  }
  std::vector<std::string> rows;
  for (std::string_view rest = *text; !rest.empty();) {
    // Without a final newline, end is npos: substr then takes all that is left and the whole rest
    // is removed, so the last line is kept.
    const size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank and # lines are not stored, so they do not change which of the later rows are shifted.
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(line);
  }
  size_t width = 0;
  for (const std::string& r : rows) width = std::max(width, r.size());
  if (rows.empty() || width == 0) {
    std::fprintf(stderr, "%s: no terrain rows\n", a[0].c_str());
    return 1;
  }
  constexpr int kSize = 512, kBorder = 24;
  Canvas c(kSize, kSize);
  c.gradientRect(0, 0, kSize, kSize, rgba(40, 46, 52), rgba(14, 16, 18));
  const double inner = kSize - 2 * kBorder;
  // Shifted rows add half a cell to the width, and rows lie 0.75 of a cell apart, with 0.25 over
  // for the last. For 60 columns and 40 rows, 464 / 60.5 = 7.67 and 464 / 30.25 = 15.34, so the
  // width decides.
  const double cell =
      std::min(inner / (static_cast<double>(width) + 0.5), inner / (rows.size() * 0.75 + 0.25));
  const double mapW = cell * (static_cast<double>(width) + 0.5), mapH = cell * (rows.size() * 0.75 + 0.25);
  // Splits the free space evenly: that same map is 464 by 232 pixels and starts at (24,140).
  const double ox = (kSize - mapW) / 2, oy = (kSize - mapH) / 2;
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t col = 0; col < rows[row].size(); ++col) {
      // Offset rows, as the hexes lie.
      const double cx = ox + cell * (static_cast<double>(col) + 0.5 + (row % 2 ? 0.5 : 0.0));
      const double cy = oy + cell * (0.5 + 0.75 * static_cast<double>(row));
      // The radius is more than half a cell, so neighbouring discs overlap and leave no gaps;
      // later discs cover the edges of earlier ones.
      c.disc(cx, cy, cell * 0.62, terrainColour(rows[row][col]));
    }
  // A brass frame with a shadowed inner line.
  const Rgba brass = rgba(196, 160, 84);
  // The frame's lines run 6 pixels outside the map area, from 18 to 494 in both directions.
  c.line(kBorder - 6, kBorder - 6, kSize - kBorder + 6, kBorder - 6, 4, brass);
  c.line(kBorder - 6, kSize - kBorder + 6, kSize - kBorder + 6, kSize - kBorder + 6, 4, brass);
  c.line(kBorder - 6, kBorder - 6, kBorder - 6, kSize - kBorder + 6, 4, brass);
  c.line(kSize - kBorder + 6, kBorder - 6, kSize - kBorder + 6, kSize - kBorder + 6, 4, brass);
  if (!c.savePng(a[1])) {
    std::fprintf(stderr, "vhtool make-scenario-picture: cannot write %s\n", a[1].c_str());
    return 1;
  }
  return 0;
}

const bool registeredScenarioPicture = vhtool::registerCommand(
    "make-scenario-picture", "make-scenario-picture TERRAIN.txt OUT.png", &runScenarioPicture);

}  // namespace
