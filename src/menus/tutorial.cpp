/*
 * Reads a scenario's tutorial from markers.csv and tutorial.csv and runs it one step at a time.
 * Construction loads the markers first, because steps point into them, and leaves no step current;
 * start() then makes step 0 current. From there beginStep opens the step's dialog or moves the
 * camera, and nextStep marks it done and goes on. While a step waits, render stores the
 * highlight's screen rectangle in it and handleMouse tests clicks against that rectangle. The free
 * functions at the end reach the controller through the current game and do nothing, or answer
 * false or null, without one.
 */
#include "menus/tutorial.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/csv_rows.h"
#include "base/log.h"
#include "base/number_field.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/device_objects.h"
#include "gui/dialog.h"
#include "gui/frame.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "menus/menu.h"
#include "menus/sea_battle_menu.h"
#include "platform/graphics.h"
#include "world/camera.h"
#include "world/map.h"

namespace vh {

namespace {

constexpr size_t kMaxTutorialFile = 1 << 20;
constexpr size_t kMaxPatternPath = 500;

// The files' rows: every ';' separates; a line that starts with ';' is a comment, as one that
// starts with '#'.
bool isDataRow(const sCsvRow& row) { return row.text.front() != ';'; }

// The files' numbers and flags: a field that does not convert leaves the tutorial without
// its steps (logged with the line), never an exception out of the loader.
bool toInt(std::wstring_view field, int& out) { return parseIntField(field, out) == eNumberError::None; }
bool toFloat(std::wstring_view field, float& out) { return parseRealField(field, out) == eNumberError::None; }
// Only 0 and 1 are flags: a field of 2 converts as a number but is refused here. On failure out
// keeps its old value.
bool toBool(std::wstring_view field, bool& out) {
  int v = 0;
  if (!toInt(field, v) || (v != 0 && v != 1)) return false;
  out = v == 1;
  return true;
}

std::optional<std::string> readTutorialFile(const std::wstring& path) {
  // The checks of every read: a FIFO, a device, a folder or a link out is refused and logged
  // with the file named.
  return readWholeFile(resolvePath(path), kMaxTutorialFile);
}

// Puts the file name into the folder pattern and cuts a result longer than 500 characters to its
// first 500.
std::wstring patternFile(const std::wstring& pattern, std::wstring_view file) {
  std::wstring path = fillPathPattern(pattern, file);
  if (path.size() > kMaxPatternPath) path.resize(kMaxPatternPath);
  return path;
}

// The cast is unchecked, so game->tutorial must hold nothing but a cTutorial, which is what
// createGameTutorial makes.
cTutorial* gameTutorial() {
  cGra* game = gGame();
  return game ? static_cast<cTutorial*>(game->tutorial.get()) : nullptr;
}

}  // namespace

cTutorial::cTutorial(const std::wstring& folderPattern, cMap* gameMap) : map(gameMap) {
  current = 0;
  loadSteps(folderPattern);
  // One past the last step means no step: currentStep() gives null, so loaded steps have no effect
  // on input or drawing until start() sets the index back to 0.
  current = steps.size();
  // The step editor's scratch file "tutorialEditor.txt" is left alone: the game has nothing to
  // write into it, and an empty file in the user's folder after every tutorial only puzzles.
}

// Markers hold plain pointers to these slots and do not release them; this is the one place that
// does.
cTutorial::~cTutorial() {
  for (auto& [name, slot] : textures)
    if (slot) slot->release();
}

// Gives one shared slot per file name, so markers cut from the same picture load it once. The slot
// belongs to textures; the caller gets a plain pointer that lives as long as the tutorial.
cTextureSlot* cTutorial::picture(const std::string& file, const std::wstring& folderPattern) {
  if (auto it = textures.find(file); it != textures.end()) return it->second.get();
  auto slot = std::make_unique<cTextureSlot>();
  // Pictures come from the scenario's own folder or the game's data\gfx, nowhere else.
  const std::wstring name = fromCp1252(file);
  std::wstring reason;
  std::optional<fs::path> found;
  // The scenario's folder is tried first, so its picture wins over one of the same name in
  // data\gfx. The error_code form of is_regular_file answers false on a file system error instead
  // of throwing.
  for (const fs::path& folder : {resolvePath(folderOfFileFormat(folderPattern)), resolvePath(L"data\\gfx")}) {
    std::error_code ec;
    if (auto p = fileInsideFolder(folder, name, &reason); p && fs::is_regular_file(*p, ec)) {
      found = p;
      break;
    }
  }
  if (found)
    slot->load(pathToWide(*found).c_str(), cTextureSlot::KIND_FILE, 1);
  else
    logLine(L"Tutorial marker picture not found in the scenario or data\\gfx: %s", name);
  cTextureSlot* raw = slot.get();
  // The slot is stored even when no file was found, so a second marker naming the same missing
  // picture neither searches nor logs again.
  textures.emplace(file, std::move(slot));
  return raw;
}

// Stops at the first bad row. Markers read before it stay in the map, but the false result makes
// loadSteps give up before it reads any step.
bool cTutorial::loadMarkers(const std::wstring& folderPattern) {
  const std::wstring path = patternFile(folderPattern, L"markers.csv");
  // The log texts are the system's own, kept as they are on purpose.
  logLine(L"Otwieram plik z markerami");
  logLine(L"%s", path);
  std::optional<std::string> bytes = readTutorialFile(path);
  if (!bytes) {
    logLine(L"Blad otwarcia pliku! (zapewne nie istnieje)");
    return false;
  }
  cCsvRows rows(*bytes, true);
  for (const sCsvRow& row : rows) {
    if (!isDataRow(row)) continue;
    const std::vector<std::wstring>& f = row.fields;
    const int lineNumber = row.line;
    auto bad = [&] {
      logLine(L"Nieprawidlowa liczba tokenow w linijce %d", lineNumber);
      logLine(L"Nieudane wczytanie pliku markers.csv");
      return false;
    };
    // A row holds a name, a picture file, a flag and eight whole numbers; fields after the
    // eleventh are ignored.
    if (f.size() < 11) return bad();
    sTutorialMarker m;
    m.name = toCp1252(f[0]);
    int v[8];
    for (int i = 0; i < 8; ++i)
      if (!toInt(f[3 + static_cast<size_t>(i)], v[i])) {
        // The log counts fields from 1 while f counts from 0: i = 0 reads f[3] and is reported as
        // field 4.
        logLine(L"markers.csv line %d: field %d is not a number", lineNumber, 4 + i);
        return bad();
      }
    if (!toBool(f[2], m.flag)) {
      logLine(L"markers.csv line %d: field 3 is not a flag", lineNumber);
      return bad();
    }
    // The file's order is left, right, top, bottom, unlike the left, top, right, bottom of the
    // rectangle built in render. Numbers 0;64;0;32 give a source 64 wide and 32 high.
    m.sourceLeft = v[0];
    m.sourceRight = v[1];
    m.sourceTop = v[2];
    m.sourceBottom = v[3];
    m.screenLeft = v[4];
    m.screenRight = v[5];
    m.screenTop = v[6];
    m.screenBottom = v[7];
    m.picture = picture(toCp1252(f[1]), folderPattern);
    // The first definition of a name wins.
    if (!markers.count(m.name)) markers.emplace(m.name, std::make_unique<sTutorialMarker>(m));
  }
  // The reader's own refusal is separate from the rows it hands out, so reaching the end of the
  // loop does not yet mean the file was accepted.
  if (sLoadResult r = rows.refusal(path); !r) {
    logFailure(r);
    logLine(L"Nieudane wczytanie pliku markers.csv");
    return false;
  }
  return true;
}

bool cTutorial::loadSteps(const std::wstring& folderPattern) {
  // Markers must be complete before the first step is read, since each step other than a text
  // looks its marker up by name.
  if (!loadMarkers(folderPattern)) {
    active = started = false;
    return false;
  }
  const std::wstring path = patternFile(folderPattern, L"tutorial.csv");
  logLine(L"Otwieram plik z tutorialem");
  logLine(L"%s", path);
  std::optional<std::string> bytes = readTutorialFile(path);
  if (!bytes) {
    logLine(L"Scenariusz prawdopodobnie nie jest tutorialem");
    active = started = false;
    return false;
  }
  cCsvRows rows(*bytes, true);
  for (const sCsvRow& row : rows) {
    if (!isDataRow(row)) continue;
    const std::vector<std::wstring>& f = row.fields;
    const int lineNumber = row.line;
    sTutorialStep s;
    int px = 0, py = 0;
    // The size test comes first and guards every index after it. A row "a;1;0;0;12;7;0;-1;-1" is a
    // step that waits for a click on hex column 12, row 7, keeps that click from the game, uses
    // marker "a" and names no camera position.
    const bool numbers = f.size() >= 9 && toBool(f[1], s.consumeInput) && toInt(f[2], s.kind) &&
                         toInt(f[3], s.controlId) && toInt(f[4], px) && toInt(f[5], py) &&
                         toBool(f[6], s.moveCamera) && toFloat(f[7], s.cameraX) && toFloat(f[8], s.cameraY);
    if (!numbers) {
      if (f.size() >= 9) logLine(L"tutorial.csv line %d: a number or flag does not convert", lineNumber);
      logLine(L"Nieprawidlowa liczba tokenow w linijce %d", lineNumber);
      logLine(L"Nieudane wczytanie pliku tutorial.csv");
      // A tutorial whose steps cannot all be read is not enforced.
      steps.clear();
      active = started = false;
      return false;
    }
    // For a text step the key is the id of the text to show; for the other kinds it is a marker
    // name.
    s.key = toCp1252(f[0]);
    // Held as floats: beyond 2^24 a value no longer converts back to the same int (and near the
    // int limit not at all). No hex, list item or tab lies that far.
    constexpr int kFarthest = 1 << 24;
    // A field of 20000000 becomes 16777216, which the later casts back to int return exactly.
    s.x = static_cast<float>(std::clamp(px, -kFarthest, kFarthest));
    s.y = static_cast<float>(std::clamp(py, -kFarthest, kFarthest));
    // This includes the end step: its row must name a known marker too, though render draws
    // nothing for it.
    if (s.kind != TSK_TEXT) {
      auto it = markers.find(s.key);
      if (it == markers.end()) {
        logLine(L"Nie znaleziono markera o nazwie %s", fromCp1252(s.key));
        active = started = false;
        return false;
      }
      // The marker object is owned through a unique_ptr in the map, so this pointer stays valid
      // when the steps vector grows or copies its elements.
      s.marker = it->second.get();
    }
    steps.push_back(s);
  }
  if (sLoadResult r = rows.refusal(path); !r) {
    logFailure(r);
    logLine(L"Nieudane wczytanie pliku tutorial.csv");
    steps.clear();
    active = started = false;
    return false;
  }
  return true;
}

void cTutorial::begin() {
  start();
  // The large elapsed time brings the camera to its target within this call. For a first step that
  // is not a hex, beginStep has only set the target, so without this the view would still have to
  // travel there.
  if (map) map->updateCamera(100.0f);
}

void cTutorial::start() {
  if (steps.empty()) {
    current = steps.size();
    return;
  }
  // The state is set before beginStep, which reads steps[current].
  active = started = true;
  finished = false;
  current = 0;
  beginStep(false);
}

// Needs current to be a valid index. fromNextStep is false only for the first step, which uses its
// camera position even when its moveCamera flag is off.
void cTutorial::beginStep(bool fromNextStep) {
  sTutorialStep& s = steps[current];
  if (s.kind == TSK_TEXT) {
    dialogStack().pushDialog(new cDialogTutorialStep(stringBase().getText(s.key.c_str())), 0);
  } else if (s.kind == TSK_END) {
    endCountdown = 666;
  }
  if (s.kind == TSK_HEX) {
    // A hex step centres on its own hex and ignores the camera fields of its row.
    CenterAtHex(static_cast<int>(s.x), static_cast<int>(s.y), false);
    if (map) map->updateCamera(100.0f);
  } else if (!fromNextStep || s.moveCamera) {
    // Only -1 in both fields means no position; a row with -1 and 5 still sets the target.
    if (s.cameraX != -1.0f || s.cameraY != -1.0f) {
      if (map) map->setCameraTarget(s.cameraX, s.cameraY);
    } else if (fromNextStep && map) {
      map->updateCamera(100.0f);
    }
  }
}

void cTutorial::nextStep() {
  // Makes a call after the last step, or before start(), harmless.
  if (current >= steps.size()) return;
  steps[current].done = true;
  ++current;
  // The index now equals steps.size(), so currentStep() is null and input flows freely again.
  if (current >= steps.size()) {
    finished = true;
    active = started = false;
    return;
  }
  beginStep(true);
}

// Zero stands for no expected control. A list row or tab step names its control only while armed,
// that is when the latest mouse input handled was a left press inside the highlighted rectangle;
// otherwise other rows of the same list would pass as well.
int cTutorial::getExpectedControlId() const {
  const sTutorialStep* s = currentStep();
  if (!s) return 0;
  if (s->kind == TSK_CONTROL || s->kind == TSK_TEXT) return s->controlId;
  if ((s->kind == TSK_LIST_ROW || s->kind == TSK_TAB) && armed) return s->controlId;
  return 0;
}

bool cTutorial::isControlAllowed(int controlId) const {
  // When nothing is expected the right side is 0, so an id of 0 passes this test.
  if (controlId == getExpectedControlId()) return true;
  for (int id : kAlwaysAllowed)
    if (controlId == id) return true;
  return false;
}

bool cTutorial::isExpectedHexClick(int column, int row) const {
  const sTutorialStep* s = currentStep();
  return s && active && s->kind == TSK_HEX && static_cast<int>(s->x) == column &&
         static_cast<int>(s->y) == row;
}

// On the sea-battle screen the hit test must use that menu's own zoom and view, because its grid
// is not the map's. If the current menu is not that screen, the map answers.
bool cTutorial::hexUnderMouse(int x, int y, int* column, int* row) const {
  cGra* game = gGame();
  if (game && game->getGameState() == GS_SEA_BATTLE_SCREEN)
    if (auto* screen = dynamic_cast<cSeaBattleMenu*>(currentMenu()))
      return seaBattleCellAt(x, y, cMap::screenWidth(), cMap::screenHeight(), screen->zoom, screen->viewX,
                             screen->viewY, column, row);
  return map && map->hexAtScreen(x, y, column, row);
}

bool cTutorial::handleMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                            int y) {
  // Arming lasts for a single mouse call, so an earlier good click cannot open the way for a later
  // one elsewhere.
  armed = false;
  const sTutorialStep* s = currentStep();
  if (!s || !active) return true;
  if (s->kind == TSK_HEX) {
    // Only a plain left press counts; a second button or a wheel turn in the same input spoils it.
    if (!left || right || middle || side1 || side2 || wheelDelta != 0) return false;
    cGra* game = gGame();
    const bool seaBattle = game && game->getGameState() == GS_SEA_BATTLE_SCREEN;
    // A click on a control of the game screen misses the hex (the sea-battle grid has none).
    if (!seaBattle) {
      if (modalStack().controlUnderMouse()) return false;
    }
    int column = -1, row = -1;
    if (hexUnderMouse(x, y, &column, &row) && column == static_cast<int>(s->x) &&
        row == static_cast<int>(s->y)) {
      // Read before nextStep, because the answer belongs to the step just completed and not to the
      // one that follows.
      const bool reaches = !s->consumeInput;
      nextStep();
      return reaches;
    }
    return false;
  }
  // The rectangle is the one render last stored, and both edges count: rectX 100 with rectW 50
  // accepts x from 100 to 150.
  if ((s->kind == TSK_LIST_ROW || s->kind == TSK_TAB) && left && x >= s->rectX && x <= s->rectX + s->rectW &&
      y >= s->rectY && y <= s->rectY + s->rectH) {
    // This does not complete the step; it only lets getExpectedControlId name the control.
    armed = true;
    return !s->consumeInput;
  }
  return false;
}

void cTutorial::render(void*, float) {
  if (!active || current >= steps.size()) return;
  sTutorialStep& s = steps[current];
  if (s.kind == TSK_END) {
    // Completed on its second rendered frame.
    if (endCountdown < 667) {
      ++endCountdown;
    } else {
      endCountdown = 666;
      nextStep();
    }
    return;
  }
  auto it = controlRegistry().find(s.controlId);
  CDXUTControl* control = it != controlRegistry().end() ? it->second : nullptr;
  if (control && control->getDialog()) {
    RECT r{};
    if (s.kind == TSK_CONTROL) {
      r = control->boundingBox;
    } else if (s.kind == TSK_LIST_ROW && control->getType() == CONTROL_LISTBOX) {
      // The four numbers are left, top, width and height. Without a positive width r stays empty
      // and the step keeps its earlier rectangle.
      int out[4];
      static_cast<CDXUTListBox*>(control)->getItemRect(out, static_cast<int>(s.x));
      if (out[2] > 0) r = RECT{out[0], out[1], out[0] + out[2], out[1] + out[3]};
    } else if (s.kind == TSK_TAB && control->getType() == CONTROL_TABFRAME) {
      int out[4];
      static_cast<CDXUTTabFrame*>(control)->getTabRect(out, static_cast<int>(s.x));
      if (out[2] > 0) r = RECT{out[0], out[1], out[0] + out[2], out[1] + out[3]};
    }
    if (r.right > r.left) {
      // The control's rectangle is in its dialog's coordinates, while mouse positions and the
      // sprite need those of the window.
      r = control->getDialog()->windowRect(r);
      s.rectX = r.left;
      s.rectY = r.top;
      s.rectW = r.right - r.left;
      s.rectH = r.bottom - r.top;
    }
  }
  // A control not found keeps the last rectangle.
  plat::Sprite* sprite = gSprite();
  // Hex and text steps end here, since only control, list row and tab steps ever get a rectangle.
  if (!sprite || !s.marker || !s.marker->picture || s.rectW <= 0 || s.rectH <= 0) return;
  plat::Texture* texture = s.marker->picture->texture.get();
  const plat::Rect src{s.marker->sourceLeft, s.marker->sourceTop, s.marker->sourceRight,
                       s.marker->sourceBottom};
  // Both sizes are divisors just below.
  if (!texture || src.width() <= 0 || src.height() <= 0) return;
  const float sx = static_cast<float>(s.rectW) / static_cast<float>(src.width());
  const float sy = static_cast<float>(s.rectH) / static_cast<float>(src.height());
  // The batch may already be open in the caller; it is begun and ended here only if it was not.
  const bool begun = sprite->isBegun();
  if (!begun) sprite->begin(plat::SPRITE_ALPHABLEND);
  const plat::Matrix2D saved = sprite->transform();
  sprite->setTransform(plat::Matrix2D::scaling(sx, sy));
  // The transform scales the position as well as the picture, so the position is divided first. A
  // control 200 wide over a source 100 wide gives sx = 2, and rectX 300 is passed as 150 to land
  // at 300.
  sprite->draw(texture, &src, static_cast<float>(s.rectX) / sx, static_cast<float>(s.rectY) / sy, 0.0f,
               0xFFFFFFFFu);
  // In a batch that stays open, later drawing would otherwise be stretched too.
  sprite->setTransform(saved);
  if (!begun) sprite->end();
}

std::unique_ptr<iTutorialController> createGameTutorial() {
  cGra* game = gGame();
  if (!game) return nullptr;
  // The load folder, when set, takes precedence over the scenario path. The tutorial keeps a plain
  // pointer to the game's map, so it must not be used once that map is gone.
  const std::wstring& pattern =
      game->loadFolderFormat.empty() ? game->scenarioPathFormat : game->loadFolderFormat;
  return std::make_unique<cTutorial>(pattern, game->map.get());
}

void beginGameTutorial() {
  if (cTutorial* t = gameTutorial()) t->begin();
}

bool gameTutorialActive() {
  const cTutorial* t = gameTutorial();
  return t && t->isActive();
}

bool gameTutorialWantsHex(int column, int row) {
  cTutorial* t = gameTutorial();
  return t && t->isExpectedHexClick(column, row);
}

// True from start() until the last step is done, because isMouseCaptured() is constantly false.
bool gameTutorialHoldsCamera() {
  const cTutorial* t = gameTutorial();
  return t && t->isStarted() && !t->isMouseCaptured();
}

}  // namespace vh
