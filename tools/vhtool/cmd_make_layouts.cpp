// vhtool make-layouts SOURCE OUTDIR [WxH ...]: writes GUI_<w>x<h>.csv for each resolution from
// the one layout source (data/gui/layout.txt), moving each control with the screen edge its
// anchor names.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/csv_rows.h"
#include "base/paths.h"
#include "base/text.h"
#include "vhtool.h"

namespace {

// Reads the layout source once into a list of controls and a list of raw font lines, then replays
// both lists for each resolution. A control's place is its design position plus a share of the
// difference between the target size and 1024x768, picked by its anchor. The whole source is
// checked before the first output file is opened, so a bad line leaves OUTDIR untouched. Exit code
// 2 means a bad command line, 1 a file or content failure.
constexpr int kDesignWidth = 1024, kDesignHeight = 768;
const char* const kDefaultResolutions[] = {"1024x768", "1280x720",  "1366x768",
                                           "1600x900", "1920x1080", "1280x1024"};

struct Control {
  int id;
  char h, v;
  int x, y, w, hgt;
};

// A row's fields; a ';' that ends the line starts no field.
std::vector<std::string> fieldsOf(const vh::sCsvRow& row) {
  std::vector<std::string> out;
  for (const std::wstring& f : row.fields) out.push_back(vh::toCp1252(f));
  // Drops one empty last field at most, and keeps a lone empty field.
  if (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

bool parseInt(const std::string& s, int* v) {
  try {
    size_t n = 0;
    *v = std::stoi(s, &n);
    // stoi stops at the first character that is not a digit, so "12px" is refused here by its
    // length, though *v already holds 12. No digits or an overflow throws instead.
    return n == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

int runMakeLayouts(const vhtool::Args& a) {
  if (a.size() < 2) {
    std::fprintf(stderr, "usage: vhtool make-layouts SOURCE OUTDIR [WxH ...]\n");
    return 2;
  }
  const std::optional<std::string> text = vh::readWholeFile(a[0]);
  if (!text) {
    std::fprintf(stderr, "vhtool make-layouts: cannot open %s\n", a[0].c_str());
    return 1;
  }
  std::vector<Control> controls;
  std::vector<std::string> fonts;
  std::string section;
  vh::cCsvRows rows(*text, true);
  for (const vh::sCsvRow& row : rows) {
    const int lineNo = row.line;
    const std::string line(row.text);
    // An empty line reads as '\0' here. A header is stored unchecked, so a misspelt one is
    // reported only at the first line below it.
    if (line[0] == '[') {
      section = line;
      continue;
    }
    auto bad = [&](const char* why) {
      std::fprintf(stderr, "%s:%d: %s\n", a[0].c_str(), lineNo, why);
      return 1;
    };
    std::vector<std::string> f = fieldsOf(row);
    if (section == "[controls]") {
      Control c{};
      // The length of the anchor has to be settled before its two characters are read below.
      if (f.size() != 6 || f[1].size() != 2) return bad("expected id;anchor;x;y;width;height");
      c.h = f[1][0], c.v = f[1][1];
      if (std::string("LCRS").find(c.h) == std::string::npos ||
          std::string("TMBS").find(c.v) == std::string::npos)
        return bad("anchor must be one of L C R S followed by one of T M B S");
      if (!parseInt(f[0], &c.id) || !parseInt(f[2], &c.x) || !parseInt(f[3], &c.y) || !parseInt(f[4], &c.w) ||
          !parseInt(f[5], &c.hgt))
        return bad("numbers expected");
      if (c.id < 0 || c.id > 2999) return bad("control ids are 0..2999");
      controls.push_back(c);
    } else if (section == "[fonts]") {
      int id = 0;
      if (f.size() != 10 || !parseInt(f[0], &id) || id < 1 || id > 8)
        return bad("expected a font line with id 1..8");
      // Only the id and the field count are checked; the line is copied as it stands because fonts
      // do not change with the resolution.
      fonts.push_back(line);
    } else {
      return bad("a line outside the [controls] and [fonts] sections");
    }
  }
  if (vh::sLoadResult r = rows.refusal(vh::fromUtf8(a[0])); !r) {
    std::fprintf(stderr, "vhtool make-layouts: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  std::vector<std::string> resolutions(a.begin() + 2, a.end());
  if (resolutions.empty()) resolutions.assign(std::begin(kDefaultResolutions), std::end(kDefaultResolutions));
  for (const std::string& res : resolutions) {
    int w = 0, h = 0;
    if (std::sscanf(res.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
      std::fprintf(stderr, "vhtool make-layouts: bad resolution %s\n", res.c_str());
      return 2;
    }
    // For 1280x720, dw is 256 and dh is -48: a control with anchor RB moves 256 right and 48 up,
    // CM moves 128 right and 24 up, and SS grows 256 wider and 48 lower in height. L and T change
    // nothing.
    const int dw = w - kDesignWidth, dh = h - kDesignHeight;
    std::string out = "GUI layout for " + res + ", made by vhtool make-layouts from data/gui/layout.txt\r\n";
    out += "# id;x;y;width;height\r\n";
    for (const Control& c : controls) {
      int x = c.x, y = c.y, cw = c.w, ch = c.hgt;
      if (c.h == 'C') x += dw / 2;
      if (c.h == 'R') x += dw;
      if (c.h == 'S') cw += dw;
      if (c.v == 'M') y += dh / 2;
      if (c.v == 'B') y += dh;
      if (c.v == 'S') ch += dh;
      out += std::to_string(c.id) + ";" + std::to_string(x) + ";" + std::to_string(y) + ";" +
             std::to_string(cw) + ";" + std::to_string(ch) + "\r\n";
    }
    out += "# font id;face;height;weight;R;G;B;R;G;B\r\n";
    for (const std::string& f : fonts) out += f + "\r\n";
    const std::string path = a[1] + "/GUI_" + std::to_string(w) + "x" + std::to_string(h) + ".csv";
    // Binary mode keeps the "\r\n" already in the text from being translated again on Windows.
    std::ofstream o(path, std::ios::binary);
    if (!(o << out)) {
      std::fprintf(stderr, "vhtool make-layouts: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

// Initialising this constant is what registers the command.
const bool registeredMakeLayouts =
    vhtool::registerCommand("make-layouts", "make-layouts SOURCE OUTDIR [WxH ...]", &runMakeLayouts);
}  // namespace
