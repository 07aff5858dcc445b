// vhtool flags COUNTRIES_CSV OUTDIR: draws a flag picture for every country of a countries.csv
// from its colours (OUTDIR/<Name>.png) and the flag of a country without one (unknown.png).
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "platform/graphics.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

// The flag sheet the game reads: the flag at (0, 0, 128, 85) for panels, cities and ships,
// and a small square one at (0, 90, 38, 128) for the counters of land and air units.
constexpr int kWidth = 128, kHeight = 128;

// Three stripes of the first three colours, framed in the fourth; the stripes run across for
// even IDs and down for odd ones so that neighbours with alike colours still differ.
void drawFlagInto(std::vector<uint32_t>& px, int left, int top, int w, int h,
                  const std::array<uint32_t, 4>& colors, int id) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        c = colors[3];
      else if (id % 2 == 0)
        c = colors[std::min(2, y * 3 / h)];
      else
        c = colors[std::min(2, x * 3 / w)];
      px[static_cast<size_t>(top + y) * kWidth + left + x] = 0xFF000000u | (c & 0xFFFFFFu);
    }
}

std::vector<uint32_t> drawFlag(const std::array<uint32_t, 4>& colors, int id) {
  std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight, 0u);
  drawFlagInto(px, 0, 0, 128, 85, colors, id);
  drawFlagInto(px, 0, 90, 38, 38, colors, id);
  return px;
}

// Written beside the destination and renamed over it: a failed write keeps the old picture.
bool writePng(const fs::path& p, const std::vector<uint32_t>& px) {
  const fs::path part = p.string() + ".part";
  std::error_code ec;
  if (plat::savePng(part.string(), px.data(), kWidth, kHeight)) {
    fs::rename(part, p, ec);
    if (!ec) return true;
  }
  fs::remove(part, ec);
  return false;
}

int runFlags(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool flags COUNTRIES_CSV OUTDIR\n");
    return 2;
  }
  fs::path csv = fs::absolute(fs::path(a[0]));
  const std::wstring format = vhtool::folderFormatOf(csv.parent_path());
  vh::CountryList list;
  vh::sLoadResult loaded = vh::tryLoadCountries(format, L"", list);
  if (!loaded) {
    std::fprintf(stderr, "vhtool flags: %s\n", vh::toUtf8(loaded.message).c_str());
    return 1;
  }
  fs::path out(a[1]);
  std::error_code ec;
  fs::create_directories(out, ec);
  int status = 0;
  for (const auto& c : list) {
    if (c->politicalStrength < 0) continue;  // the pseudo-country closing each impulse has no flag
    auto file = vh::safeChild(out, c->name + L".png");
    if (!file) {
      std::fprintf(stderr, "vhtool flags: country name %s cannot be a file name\n",
                   vh::toUtf8(c->name).c_str());
      status = 1;
      continue;
    }
    if (!writePng(*file, drawFlag(c->colors, c->id))) {
      std::fprintf(stderr, "vhtool flags: cannot write %s\n", file->string().c_str());
      status = 1;
    }
  }
  if (!writePng(out / "unknown.png", drawFlag({0x808080, 0xC0C0C0, 0x808080, 0x404040}, 1))) status = 1;
  return status;
}

const bool registeredFlags = vhtool::registerCommand("flags", "flags COUNTRIES_CSV OUTDIR", &runFlags);

}  // namespace
