// vhtool flags COUNTRIES_CSV OUTDIR: draws a flag picture for every country of a countries.csv
// from its colours (OUTDIR/<Name>.png) and the flag of a country without one (unknown.png).
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "countries/country.h"
#include "game/countries_file.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 48, kHeight = 32;

void put32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG of ARGB pixels.
bool encodePng(const std::vector<uint32_t>& argb, int w, int h, std::string& png) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      uint32_t p = argb[static_cast<size_t>(y) * w + x];
      raw.push_back(static_cast<char>((p >> 16) & 0xFF));
      raw.push_back(static_cast<char>((p >> 8) & 0xFF));
      raw.push_back(static_cast<char>(p & 0xFF));
      raw.push_back(static_cast<char>((p >> 24) & 0xFF));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  z.resize(size);
  png = std::string("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32(ihdr, static_cast<uint32_t>(w));
  put32(ihdr, static_cast<uint32_t>(h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return true;
}

// Three stripes of the first three colours, framed in the fourth; the stripes run across for
// even IDs and down for odd ones so that neighbours with alike colours still differ.
std::vector<uint32_t> drawFlag(const std::array<uint32_t, 4>& colors, int id) {
  std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t c;
      if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) c = colors[3];
      else if (id % 2 == 0) c = colors[std::min(2, y * 3 / kHeight)];
      else c = colors[std::min(2, x * 3 / kWidth)];
      px[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | (c & 0xFFFFFFu);
    }
  return px;
}

bool writePng(const fs::path& p, const std::vector<uint32_t>& px) {
  std::string png;
  return encodePng(px, kWidth, kHeight, png) && vh::writeFileReplacing(p, png);
}

int run(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool flags COUNTRIES_CSV OUTDIR\n");
    return 2;
  }
  fs::path csv = fs::absolute(fs::path(a[0]));
  std::wstring format = vh::pathToWide(csv.parent_path()) + L"\\%s";
  if (format.find(L'%') != format.size() - 2) {
    std::fprintf(stderr, "vhtool flags: the folder name may not hold '%%'\n");
    return 2;
  }
  vh::CountryList list;
  std::wstring err = vh::tryLoadCountries(format, L"", list);
  if (!err.empty()) {
    std::fprintf(stderr, "vhtool flags: %s\n", vh::toUtf8(err).c_str());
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
      std::fprintf(stderr, "vhtool flags: country name %s cannot be a file name\n", vh::toUtf8(c->name).c_str());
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

const bool reg = vhtool::registerCommand("flags", "flags COUNTRIES_CSV OUTDIR", &run);

}  // namespace
