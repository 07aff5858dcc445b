/*
 * Fills the global tables of control places and fonts from a CSV file chosen by screen size, and
 * keeps the places current while controls are dragged. loadGuiLayout reads the file for the size
 * in the settings, or the default size's file after writing that size back to the settings.
 * readGuiLayoutText parses the text by sections, then converts some entries and derives the
 * backdrop rectangle. Reading does not clear the tables, so values a file leaves out keep what
 * they held; resetGuiLayout gives a fresh start. onControlMoved later writes to the same table,
 * and createGuiFontObjects builds font objects from the font entries once they are read.
 */
#include "gui/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/csv_reader.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "gui/control.h"
#include "gui/dialog.h"
#include "platform/font.h"

namespace vh {

// The four numbers are x, y, width, height. After readGuiLayoutText has run, entries 1, 3 to 9 and
// 16 to 56 hold left, top, right, bottom instead, so a reader must know which kind its id is.
sGuiLayoutEntry guiLayoutTable[kGuiLayoutEntries];
sGuiFontEntry guiFontTable[kGuiFonts];
RECT layoutBackdropRect{};

namespace {

// Moving the control head also moves the ids first to last, both ends included. No member here is
// itself a head, so a move spreads one level deep.
struct Group {
  int head, first, last;
};
constexpr Group kGroups[] = {
    {82, 83, 180},   {253, 254, 259}, {480, 481, 505}, {550, 551, 578},    {630, 631, 640}, {667, 668, 673},
    {675, 676, 677}, {678, 679, 680}, {681, 682, 683}, {684, 685, 688},    {689, 690, 693}, {694, 695, 700},
    {701, 702, 707}, {708, 709, 714}, {715, 716, 721}, {722, 723, 728},    {730, 731, 733}, {740, 741, 757},
    {790, 791, 800}, {810, 811, 828}, {840, 841, 852}, {860, 861, 871},    {880, 881, 894}, {900, 901, 928},
    {930, 931, 938}, {940, 941, 957}, {960, 961, 968}, {1010, 1011, 1025},
};

// Position i here belongs to g_panelMove[i]; a new panel needs both arrays and the loop bound in
// panelSlot extended together.
constexpr int kPanelIds[] = {350, 400, 450, 600};
PanelMoveFn g_panelMove[4] = {};

int panelSlot(int id) {
  for (int i = 0; i < 4; ++i)
    if (kPanelIds[i] == id) return i;
  return -1;
}

// Leading blanks, an optional sign, digits; reading stops at the first other character.
int parseInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  // The sign is consumed whichever it is. A lone "-" then has no digits and gives 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Capping after each digit keeps the product by ten far inside long long, however many digits
    // follow, and makes the final cast to int fit for both signs.
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  }
  return static_cast<int>(neg ? -v : v);
}

// Reads f[first] to f[first + 2] without a bounds check, so the caller must have counted the
// fields. Components keep their low eight bits: 256 becomes 0 and -1 becomes 255.
D3DCOLOR colourFrom(const std::vector<std::string>& f, size_t first) {
  auto c = [&](size_t k) { return static_cast<unsigned>(parseInt(f[k])) & 0xFFu; };
  return plat::argb(0xFF, c(first), c(first + 1), c(first + 2));
}

}  // namespace

std::wstring guiLayoutFileName(int width, int height) {
  return wformat(L"data\\GUI_%ix%i.csv", width, height);
}

void resetGuiLayout() {
  for (auto& e : guiLayoutTable) e = sGuiLayoutEntry{};
  for (auto& f : guiFontTable) f = sGuiFontEntry{};
  layoutBackdropRect = RECT{};
}

sGuiLayoutEntry* guiLayoutEntry(int id) {
  if (id < 0 || id >= kGuiLayoutEntries) return nullptr;
  return &guiLayoutTable[id];
}

// Must run once per freshly read entry, as a second run adds the origin again: x 10 and width 50
// give right 60, then 70.
void guiLayoutMakeRect(int id) {
  sGuiLayoutEntry* e = guiLayoutEntry(id);
  if (!e) return;
  e->width = e->x + e->width;
  e->height = e->y + e->height;
}

bool readGuiLayoutFile(const std::wstring& gamePath) {
  std::optional<std::string> bytes = readWholeFile(resolvePath(gamePath));
  if (!bytes) return false;
  readGuiLayoutText(*bytes, gamePath);
  return true;
}

void readGuiLayoutText(std::string_view text, const std::wstring& gamePath) {
  // A value far outside any screen would overflow the rectangles made from it: clamped, with
  // the file and line named.
  constexpr int kLimit = 32767;
  int section = 0;  // 0 header, 1 coordinates, 2 fonts
  int lineNo = 0;
  int lastFontId = 0;
  bool continuing = false;  // the previous piece had no line end
  size_t pos = 0;
  auto clampedValue = [&](const std::string& field, int low, int high) {
    int v = parseInt(field);
    if (v < low || v > high) {
      logLine(L"GUI layout \"%s\", line %i: value %i is outside %i..%i and is clamped", gamePath, lineNo, v,
              low, high);
      v = std::clamp(v, low, high);
    }
    return v;
  };
  // Lines of at most 999 characters; a longer line is read as several.
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // A piece ends after its newline, after 999 characters or at the end of the text, whichever
    // comes first. A line of 2500 characters, newline included, comes out as 999, 999 and 502, and
    // pos advances on each pass.
    size_t end = std::min({nl == std::string_view::npos ? text.size() : nl + 1, pos + 999, text.size()});
    std::string line(text.substr(pos, end - pos));
    pos = end;
    if (size_t zero = line.find('\0'); zero != std::string::npos)
      line.resize(zero);  // as a C string reads it
    // Further pieces of one long line keep its number, so that log messages match the line seen in
    // an editor.
    if (!continuing) ++lineNo;
    continuing = line.empty() || line.back() != '\n';
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const bool header = !line.empty() && line[0] == '#';
    if (section == 0) {
      // The first '#' line starts the coordinates and the next one the fonts; further '#' lines
      // among the fonts are skipped. Text ahead of the first is ignored.
      if (header) section = 1;
      continue;
    }
    if (section == 1) {
      if (header) {
        section = 2;
        continue;
      }
      std::vector<std::string> fields = splitNonEmptyFields(line);
      // A blank line counts as id 0, which is a valid entry, but with no further fields nothing is
      // written to it.
      int id = fields.empty() ? 0 : parseInt(fields[0]);
      sGuiLayoutEntry* e = guiLayoutEntry(id);
      if (!e) {
        logLine(L"GUI layout \"%s\", line %i: control id %i is outside 0..2999, line skipped", gamePath,
                lineNo, id);
        continue;
      }
      // Fields 1 to 4 go to x, y, width, height in that order. A short line changes only the
      // leading ones, and fields after the fourth are ignored.
      int* values[4] = {&e->x, &e->y, &e->width, &e->height};
      for (size_t k = 1; k < fields.size() && k <= 4; ++k)
        *values[k - 1] = clampedValue(fields[k], -kLimit, kLimit);
      continue;
    }
    if (header) continue;
    std::vector<std::string> fields = splitNonEmptyFields(line);
    int id = fields.empty() ? 0 : parseInt(fields[0]);
    lastFontId = id;
    if (id < 1 || id > kGuiFonts) {
      if (!fields.empty())
        logLine(L"GUI layout \"%s\", line %i: font id %i is outside 1..8, line skipped", gamePath, lineNo,
                id);
      continue;
    }
    // Font ids count from 1 in the file and from 0 in the table.
    sGuiFontEntry& font = guiFontTable[id - 1];
    if (fields.size() > 1) font.face = fromCp1252(fields[1]);
    if (fields.size() > 2) font.height = clampedValue(fields[2], -kLimit, kLimit);
    // The file holds a scaled weight: 75 gives 75 * 8 + 100 = 700.
    if (fields.size() > 3) font.weight = clampedValue(fields[3], -12, 112) * 8 + 100;  // weights 4 to 996
    // A colour is taken only when its three components are present; a partial one leaves the
    // entry's colour as it was.
    if (fields.size() > 6) font.colorA = colourFrom(fields, 4);
    if (fields.size() > 9) font.colorB = colourFrom(fields, 7);
  }
  if (section == 2 && lastFontId < 8) {
    sGuiFontEntry& seven = guiFontTable[6];
    sGuiFontEntry& eight = guiFontTable[7];
    eight.face = seven.face;
    // The fraction is cut towards zero: height -17 gives -12.75, stored as -12.
    eight.height = static_cast<int>(0.75 * seven.height);
    eight.weight = seven.weight;
    eight.colorA = seven.colorA;
    eight.colorB = seven.colorB;
  }
  // Comes after the whole text is parsed, because a later line for the same id may still replace
  // its width and height.
  guiLayoutMakeRect(1);
  for (int id = 3; id <= 9; ++id) guiLayoutMakeRect(id);
  for (int id = 16; id <= 56; ++id) guiLayoutMakeRect(id);
  const sGuiLayoutEntry& b = guiLayoutTable[315];
  // Entry 315 is not among the ids converted above, so its width and height are still sizes. With
  // x 100 and width 200 the rectangle runs from 98 to 304.
  layoutBackdropRect = RECT{b.x - 2, b.y - 2, b.x + b.width + 4, b.y + b.height + 4};
}

void loadGuiLayout() {
  std::wstring name = guiLayoutFileName(guiScreenWidth(), guiScreenHeight());
  if (!readGuiLayoutFile(name)) {
    const std::wstring fallback = guiLayoutFileName(kDefaultScreenWidth, kDefaultScreenHeight);
    // When the configured size is already the default there is no other file to try.
    if (name == fallback) fatalDataError(wformat(L"Loading GUI coordinates from \"%s\"... FAILED", name));
    // A size no layout is made for (a Settings.ini from elsewhere, or unreadable): the default
    // size, which the settings dialog offers, rather than no game.
    logLine(L"Loading GUI coordinates from \"%s\"... FAILED", name);
    logLine(L"Settings.ini: no layout for %ix%i; the game starts at %ix%i", guiScreenWidth(),
            guiScreenHeight(), kDefaultScreenWidth, kDefaultScreenHeight);
    // Follows the log line, which still has to name the size asked for. Storing the new size also
    // makes the screen limits in onControlMoved agree with the layout that gets loaded.
    setGuiScreenSize(kDefaultScreenWidth, kDefaultScreenHeight);
    name = fallback;
    if (!readGuiLayoutFile(name))
      fatalDataError(wformat(L"Loading GUI coordinates from \"%s\"... FAILED", name));
  }
  logLine(L"Loading GUI coordinates nad fonts from \"%s\"... OK", name);
}

int guiScreenWidth() { return settings().screenWidth.load(std::memory_order_relaxed); }
int guiScreenHeight() { return settings().screenHeight.load(std::memory_order_relaxed); }
void setGuiScreenSize(int width, int height) {
  settings().screenWidth.store(width);
  settings().screenHeight.store(height);
}

void setPanelMoveHook(int panelId, PanelMoveFn fn) {
  int slot = panelSlot(panelId);
  if (slot >= 0) g_panelMove[slot] = fn;
}

bool onControlMoved(CDXUTDialog* dialog, int id, RECT rect, int dx, int dy) {
  const int panel = panelSlot(id);
  if (panel >= 0) {
    // An edge flush with the screen border is accepted. A refused panel leaves its entry untouched
    // and its hook uncalled.
    if (rect.left < 0 || rect.top < 0 || rect.right > guiScreenWidth() || rect.bottom > guiScreenHeight())
      return false;
    guiLayoutTable[id] = sGuiLayoutEntry{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    if (g_panelMove[panel]) g_panelMove[panel](dx, dy);
    return true;
  }
  // The move is allowed for these ids, but nothing is stored and no group follows.
  if (id < 1 || id > 1499 || id == 780) return true;
  guiLayoutTable[id] = sGuiLayoutEntry{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  for (const Group& g : kGroups) {
    if (g.head != id) continue;
    if (!dialog) break;
    // Ids the dialog has no control for are passed over, so gaps in a range do no harm.
    for (int member = g.first; member <= g.last; ++member)
      if (CDXUTControl* c = dialog->getControlById(member)) c->moveBy(dx, dy);
    break;
  }
  return true;
}

// Entries that already have a font object are skipped. After a face, height or weight changes,
// releaseGuiFontObjects has to run first for the new values to take effect.
void createGuiFontObjects() {
  for (sGuiFontEntry& e : guiFontTable)
    if (!e.face.empty() && !e.font) e.font = plat::createFont(e.face, e.height, e.weight);
}

void releaseGuiFontObjects() {
  // Drops only the table's share; a font held elsewhere through its shared_ptr lives on.
  for (sGuiFontEntry& e : guiFontTable) e.font.reset();
}

}  // namespace vh
