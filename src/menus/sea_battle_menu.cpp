/*
 * Runs the interactive screen of one sea battle on a hex grid of its own. The menu places both
 * sides' ships in cells_, turns buttons, keys and mouse clicks into calls on the cSeaBattle, and
 * shows its log, round counter and timer. Firing goes through showLog, which asks the battle for
 * the next shot; while the battle runs by itself, onFrameMove repeats that call. The battle's side
 * reaches the open menu through cSeaBattleMenuScreen and the global g_open, which the constructor
 * sets and the destructor clears. A click's meaning depends on selectedCell, previousCell and
 * shooterChosen, so code that ends a selection has to reset them together.
 */
#include "menus/sea_battle_menu.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/format.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/screen_hooks.h"
#include "game/flying_text.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/device_objects.h"
#include "gui/edit_box.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "menus/tutorial.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "turn/sea_battle.h"
#include "turn/sea_battle_screen.h"
#include "units/unit.h"
#include "units/unit_draw.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/map_render.h"
#include "world/model.h"
#include "world/skin.h"

namespace vh {

namespace {

// Grid geometry in world pixels (a cell is a map hex).
constexpr int kCellDX = 83, kCellDY = 98, kCellDrop = 49;
// The whole grid in world pixels: the zoom never lets it shrink below the screen.
constexpr float kGridWidth = 2573.0f, kGridHeight = 3038.0f;
// Belongs to neither half when a ship moves: the move range stops at column 13 on the left and
// begins at 17 on the right.
constexpr int kMiddleColumn = 15;
// The carriers' 30 places are two columns of 15; the other ships' 22 are the entries of the two
// tables below.
constexpr int kCarrierPlaces = 30, kOtherPlaces = 22;

// The other ships' offsets from the middle of their side, in the order they are placed.
constexpr int kOtherColumn[kOtherPlaces] = {0, 0, 2, 2, 0, 0, 2, 4, 4, 4, 2, 0, 0, 2, 4, 6, 6, 6, 6, 4, 2, 0};
// Read with the same index as kOtherColumn and counted from row 16. Place 3 is (2, 1): column 11,
// row 17 for an attacker and column 19, row 17 for a defender.
constexpr int kOtherRow[kOtherPlaces] = {0, -2, -1, 1,  2,  -4, -3, -2, 0, 2, 3,
                                         4, -6, -5, -4, -3, -1, 1,  3,  4, 5, 6};
// Carriers fan out from row 16, alternately above and below and two rows apart, which covers rows
// 2 to 30.
constexpr int kCarrierRow[15] = {0, -2, 2, -4, 4, -6, 6, -8, 8, -10, 10, -12, 12, -14, 14};

// The ships' names: the GUI's condensed font (font 6 of the layout), white on a dark plate with a
// few pixels of room on each side.
constexpr int kNameFont = 5;
constexpr int kNamePad = 3;
constexpr uint32_t kNameColour = 0xFFFFFFFFu, kNamePlate = 0xD8101820u;

// The open screen: written on the main thread (and by the worker under the application lock
// when it builds or abandons the screen); the worker's poll only compares the battle address.
std::atomic<cSeaBattleMenu*> g_open{nullptr};
// Kept beside g_open so that isOpen can answer without reading through a menu pointer.
std::atomic<const cSeaBattle*> g_openBattle{nullptr};

const wchar_t* battleMenuText(const char* key) { return stringBase().getText(key); }

bool isTransportShip(const cJednostkaMorska* ship) {
  return ship && (ship->type == UT_CARGO || ship->type == UT_AMPHIBIOUS);
}

// A null ship and a ship without a country both count as not human.
bool humanShip(const cJednostkaMorska* ship) {
  const cCountry* c = ship ? ship->getCountry() : nullptr;
  return c && c->isHumanControlled();
}

// Gives null for a null cell, an empty one and one whose unit is not a ship, so callers need a
// single test.
cJednostkaMorska* shipOf(const sHex* cell) {
  return cell ? dynamic_cast<cJednostkaMorska*>(cell->unit) : nullptr;
}

// Null unless a tutorial exists and is active, so a finished one no longer changes how the screen
// reacts.
cTutorial* runningTutorial() {
  cGra* game = gGame();
  auto* t = game ? static_cast<cTutorial*>(game->tutorial.get()) : nullptr;
  return t && t->isActive() ? t : nullptr;
}

// The game screen's input comes back when the screen closes.
void restoreGameScreenCallbacks() {
  iGameInput& input = gameInput();
  plat::setMouseCallback(input.gameMouse());
  plat::setKeyboardCallback(input.gameKeyboard());
  plat::setFrameMoveCallback(input.gameFrameMove());
}

// Keeps no state of its own: the calls look up the open menu through the globals, and those that
// act on a menu do nothing when none is open.
class cSeaBattleMenuScreen final : public iSeaBattleScreen {
 public:
  bool open(cSeaBattle& battle) override {
    // Without a device nobody could see the screen: the battle runs by itself.
    if (!gSprite() || !gGame()) return false;
    // No owner is recorded: the menu is deleted by its own Close handling or by abandon.
    auto* menu = new cSeaBattleMenu(&battle);
    setCurrentMenu(menu);
    menu->autoEndIfRequested();
    return true;
  }
  bool isOpen(const cSeaBattle& battle) const override { return g_openBattle.load() == &battle; }
  void clearSeaBattleCell(int column, int row) override {
    if (cSeaBattleMenu* menu = g_open.load()) menu->clearCellUnit(column, row);
  }
  void disableBattleButtons() override {
    if (cSeaBattleMenu* menu = g_open.load()) menu->disableBattleButtons();
  }
  void abandon(const cSeaBattle& battle) override {
    cSeaBattleMenu* menu = g_open.load();
    // The battle is compared so that abandoning one battle cannot delete a screen opened for
    // another.
    if (!menu || menu->battle() != &battle) return;
    // Unhooked before the delete, or the current menu would point at freed memory.
    if (currentMenu() == menu) setCurrentMenu(nullptr);
    delete menu;
  }
};

}  // namespace

// k counts ships of one kind on one side. Attackers stand on the left and defenders mirror them
// about column 15, so 3 pairs with 27 and 13 with 17. Carriers from k = 15 on use the outer
// column: attacking carrier 16 gets offset 2 and kCarrierRow[1] = -2, hence column 1, row 14. A
// negative k or one past the places returns a default cell without touching the tables.
sSeaBattleCell seaBattleStartCell(bool attacker, bool carrier, int k) {
  if (k < 0) return {};
  if (carrier) {
    if (k >= kCarrierPlaces) return {};
    const int offset = k < 15 ? 0 : 2;
    const int row = 16 + kCarrierRow[k % 15];
    return attacker ? sSeaBattleCell{3 - offset, row} : sSeaBattleCell{27 + offset, row};
  }
  if (k >= kOtherPlaces) return {};
  const int row = 16 + kOtherRow[k];
  return attacker ? sSeaBattleCell{13 - kOtherColumn[k], row} : sSeaBattleCell{17 + kOtherColumn[k], row};
}

// Undoes the drawing transform, picks a rectangular cell, then corrects for the hex's slanted left
// corners. With an 800 x 600 screen, zoom 1 and view (400, 300), the point (200, 190) gives wx
// 170, so c = 2 and rx = 4; wy is 154 - 49 = 105, so r = 1 and ry = 7. That lies in the upper left
// corner, since 42 > 8.2, and the result is column 1, row 1. The outputs are written only on
// success.
bool seaBattleCellAt(int x, int y, int screenWidth, int screenHeight, float zoom, int viewX, int viewY,
                     int* column, int* row) {
  // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
  // ones.
  if (!(zoom > 0.0f)) return false;
  const float wx = (static_cast<float>(x) - static_cast<float>(screenWidth) / 2.0f) / zoom +
                   static_cast<float>(viewX) - 30.0f;
  // floor, not a plain cast: a point just left of the grid must become column -1, which the range
  // check refuses, and not column 0.
  int c = static_cast<int>(std::floor(wx / kCellDX));
  const float rx = wx - static_cast<float>(c * kCellDX);
  float wy = (static_cast<float>(y) - static_cast<float>(screenHeight) / 2.0f) / zoom +
             static_cast<float>(viewY) - 36.0f;
  // Even columns are drawn half a cell lower. A negative odd c leaves remainder -1, so it still
  // counts as odd.
  if (c % 2 == 0) wy -= kCellDrop;
  int r = static_cast<int>(std::floor(wy / kCellDY));
  const float ry = wy - static_cast<float>(r * kCellDY);
  // The slanted left edge: slope 2.0416667 (49 / 24), compared by multiplying so a point on
  // the column line itself never divides by zero.
  constexpr float kSlope = 49.0f / 24.0f;
  if (rx < 24.0f) {
    const bool even = c % 2 == 0;
    // The upper left corner belongs to the column before. Seen from an odd column that neighbour
    // sits half a cell lower, so its row is one less; from an even column the row number stays.
    if (ry < kCellDrop && (kCellDrop - ry) > kSlope * rx) {
      if (!even) r -= 1;
      c -= 1;
    } else if (ry > kCellDrop && (ry - kCellDrop) > kSlope * rx) {
      // The mirrored case at the lower left: here the even column's neighbour is one row further
      // down.
      if (even) r += 1;
      c -= 1;
    }
  }
  // Checked after the corner correction, because that step can itself move a point off the grid or
  // back onto it.
  if (c < 0 || c >= cSeaBattleMenu::kGrid || r < 0 || r >= cSeaBattleMenu::kGrid) return false;
  *column = c;
  *row = r;
  return true;
}

// Builds the controls first, then the grid and the ships, and publishes itself last.
cSeaBattleMenu::cSeaBattleMenu(cSeaBattle* battle) : battle_(battle) {
  if (cGra* game = gGame()) game->setGameState(GS_SEA_BATTLE_SCREEN);
  dialogStack().closeTopDialogs(-1);
  logLine(L"----- Sea Battle Screen -----");
  addFrameFromLayout(kFrame, 0);
  addStaticFromLayout(kTitle, battleMenuText("seabattle_title"));
  addStaticFromLayout(kZone, battle_->zoneName.c_str());
  setControlEnabled(kTitle, false);
  setControlEnabled(kZone, false);
  addLabeledEditBox(this, kTurns, wformat(L"%i", battle_->turnsLeft).c_str(),
                    battleMenuText("seabattle_turns_left_hint"), kTurnsLabel,
                    battleMenuText("seabattle_turns_left"));
  addLabeledMemo(this, kLog, battle_->battleLog.c_str(), kLogLabel, battleMenuText("seabattle_log"));
  addLabeledEditBox(this, kTimeout, L"-", battleMenuText("seabattle_next_turn_timeout_hint"), kTimeoutLabel,
                    battleMenuText("seabattle_next_turn_timeout"));
  // Left empty here; the refreshLog call below fills it through refreshMoveLine.
  addStaticFromLayout(kMoveLine, L"");
  if (auto* line = static_cast<CDXUTStatic*>(getControl(kMoveLine, CONTROL_STATIC)))
    line->textFormat = plat::DT_LEFT | plat::DT_WORDBREAK;
  addButtonFromLayout(kRetreat, battleMenuText("seabattle_retreat"), battleMenuText("seabattle_retreat_hint"),
                      0);
  addButtonFromLayout(kAutoEnd, battleMenuText("seabattle_auto_end"),
                      battleMenuText("seabattle_auto_end_hint"), 0);
  addButtonFromLayout(kExecuteShot, battleMenuText("seabattle_execute_shot"),
                      battleMenuText("seabattle_next_turn_hint"), 0);
  addButtonFromLayout(kNextTurn, battleMenuText("seabattle_next_turn"),
                      battleMenuText("seabattle_next_turn_hint"), 0);
  addButtonFromLayout(kClose, battleMenuText("seabattle_close"), battleMenuText("seabattle_close_hint"), 0);
  // Retreat waits until leftClick selects a ship that may use it, and Close until
  // disableBattleButtons is called.
  setControlEnabled(kRetreat, false);
  setControlEnabled(kClose, false);
  refreshLog();

  // Stored row by row. selectedCell and previousCell point into this storage, so resizing it later
  // would leave them dangling.
  cells_.resize(static_cast<size_t>(kGrid) * kGrid);
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c) {
      sHex& h = cells_[static_cast<size_t>(r) * kGrid + c];
      h.column = static_cast<int16_t>(c);
      h.row = static_cast<int16_t>(r);
      h.terrain = HT_WATER;
      // Derived from the position, so the water looks mixed yet is the same each time: column 1,
      // row 1 gives 10 % 6 = 4.
      h.spriteVariant = static_cast<uint8_t>((c * 7 + r * 3) % 6);
      // These outer columns include the carriers' start columns 1, 3, 27 and 29.
      if (c <= 3 || c >= 27) h.highlight |= kCarrierColumn;
    }
  // The scale in use before the screen opened, put back when it is closed with its button.
  savedZoom = currentViewScale();
  zoom = targetZoom = 0.4f;
  setCurrentViewScale(zoom);
  setTargetViewScale(zoom);
  placeShips();
  // Ships are drawn with the largest sprites: the set is chosen as for zoom 1.
  setCurrentViewScale(1.0f);
  selectUnitSpriteSet();
  setCurrentViewScale(zoom);
  // Published only now, so that a call through g_open cannot meet a menu without its cells and
  // ships.
  g_open.store(this);
  g_openBattle.store(battle_);
  setVisible(true);
}

cSeaBattleMenu::~cSeaBattleMenu() {
  // The grid positions mean nothing outside the screen.
  for (sHex& h : cells_)
    if (cJednostkaMorska* ship = shipOf(&h)) ship->col = ship->row = -1;
  // Clears the globals only if they still refer to this menu, so a newer one stays reachable.
  if (g_open.load() == this) {
    g_open.store(nullptr);
    g_openBattle.store(nullptr);
  }
}

// Returns null outside the grid, which lets callers try computed positions without checking them
// first.
sHex* cSeaBattleMenu::cell(int column, int row) {
  if (column < 0 || column >= kGrid || row < 0 || row >= kGrid) return nullptr;
  return &cells_[static_cast<size_t>(row) * kGrid + column];
}

// Carriers and other ships are counted separately in list order. Attackers listed as other,
// carrier, other land on (13, 16), (3, 16) and (13, 14).
void cSeaBattleMenu::placeShips() {
  for (int side = 0; side < 2; ++side) {
    const bool attacker = side == 0;
    int carriers = 0, others = 0;
    for (cJednostkaMorska* ship : attacker ? *battle_->attackers : *battle_->defenders) {
      const bool carrier = ship->type == UT_AIRCRAFT_CARRIER;
      const sSeaBattleCell at = seaBattleStartCell(attacker, carrier, carrier ? carriers++ : others++);
      ship->col = at.column;
      ship->row = at.row;
      // A ship whose place is outside the grid is stored in no cell, so it is neither drawn nor
      // clickable.
      if (sHex* h = cell(at.column, at.row)) h->unit = ship;
    }
  }
}

// Goes through the button's event rather than calling the battle directly, so buttons and
// selection are handled as for a click.
void cSeaBattleMenu::autoEndIfRequested() {
  if (!battle_->autoFinish) return;
  if (CDXUTControl* b = getControl(kAutoEnd, CONTROL_BUTTON)) sendEvent(EVENT_BUTTON_CLICKED, true, b, false);
}

// The selection pointers are dropped with the unit, otherwise a later click could treat the
// emptied cell as the chosen ship's. Positions outside the grid are ignored.
void cSeaBattleMenu::clearCellUnit(int column, int row) {
  if (sHex* h = cell(column, row)) {
    if (h == selectedCell) selectedCell = nullptr;
    if (h == previousCell) previousCell = nullptr;
    h->unit = nullptr;
  }
}

// The screen's final state: the battle's controls are off and Close becomes usable.
void cSeaBattleMenu::disableBattleButtons() {
  for (int id : {kNextTurn, kExecuteShot, kAutoEnd, kRetreat}) setControlEnabled(id, false);
  setControlEnabled(kClose, true);
}

// Clears just the bits in mask. No caller here passes kCarrierColumn, so the carrier columns stay
// marked for the screen's life.
void cSeaBattleMenu::clearCellFlags(uint32_t mask) {
  for (sHex& h : cells_) h.highlight &= ~mask;
}

// The old marks go before the early return, so calling this for a null or withdrawn ship simply
// removes the range; leftClick relies on that after a move.
void cSeaBattleMenu::markMoveRange(const cJednostkaMorska* ship) {
  clearCellFlags(kMoveDestination);
  if (!ship || ship->battleFlags[SBF_WITHDRAWN]) return;
  const bool carrier = ship->type == UT_AIRCRAFT_CARRIER;
  const bool left = ship->col < kMiddleColumn;
  const int from = left ? (carrier ? 1 : 5) : 17;
  const int to = left ? 13 : (carrier ? 25 : 29);
  // Marks free cells in odd columns, with rows staggered from one such column to the next: column
  // 5 gives rows 0, 2 .. 28 and column 7 gives 1, 3 .. 29. The start places of ships other than
  // carriers follow the same pattern.
  for (int i = 0; i <= 28; i += 2)
    for (int j = from; j <= to; j += 2)
      if (sHex* h = cell(j, i + (j % 4) / 2); h && !h->unit) h->highlight |= kMoveDestination;
}

// Needs selectedCell set beforehand. Targets are chosen by war between the owners, not by the half
// of the grid, and without a model none are marked.
void cSeaBattleMenu::markTargets(const cJednostkaMorska* ship) {
  if (!selectedCell || !ship) return;
  clearCellFlags(kTarget);
  cModel* model = gModel();
  for (sHex& h : cells_) {
    const cJednostkaMorska* s = shipOf(&h);
    if (s && s->battleFlags[SBF_TARGETABLE] && model && model->relations.isAtWar(s->ownerId, ship->ownerId))
      h.setHighlight(kTarget, -1);
  }
}

// The order of the tests matters: a finished battle is reported as over even if one of its run
// flags is still set, and a running one hides whose move it is.
std::wstring cSeaBattleMenu::moveText() const {
  if (battle_->over || battle_->turnsLeft <= 0) return battleMenuText("seabattle_move_over");
  if (battleRunsByItself()) return battleMenuText("seabattle_move_running");
  const bool attackers = battle_->attackersToMove;
  if (attackers ? battle_->attackersHuman : battle_->defendersHuman)
    return battleMenuText("seabattle_move_yours");
  // The other side's country: its ship that fires next, else its first ship.
  const cJednostkaMorska* shooter = attackers ? battle_->selectedAttacker : battle_->selectedDefender;
  // The list may be missing or empty; the name then stays a dash.
  const tShipList* side = attackers ? battle_->attackers : battle_->defenders;
  if (!shooter && side && !side->empty()) shooter = side->front();
  const cCountry* country = shooter ? shooter->getCountry() : nullptr;
  // Asked every frame: the name without the lines getDisplayName logs.
  std::wstring name = L"-";
  if (country) name = country->translatedName().value_or(country->name);
  return formatText("seabattle_move_theirs", name);
}

// Called once a frame as well as after shots, so the control is touched only when the text has
// changed.
void cSeaBattleMenu::refreshMoveLine() {
  if (auto* line = static_cast<CDXUTStatic*>(getControl(kMoveLine, CONTROL_STATIC))) {
    const std::wstring now = moveText();
    if (line->text != now) line->setText(now.c_str());
  }
}

void cSeaBattleMenu::refreshLog() {
  refreshMoveLine();
  if (auto* e = static_cast<CDXUTEditBox*>(getControl(kTurns, CONTROL_EDITBOX)))
    e->setText(wformat(L"%i", battle_->turnsLeft).c_str());
  if (auto* m = static_cast<CDXUTMemo*>(getControl(kLog, CONTROL_MEMO))) {
    // The whole log is written again, then scrolled to the end so the last lines are in view.
    m->setText(battle_->battleLog.c_str());
    m->scrollToEnd();
  }
}

// Does more than show: unless the battle is over, it advances it by one shot before refreshing the
// controls.
void cSeaBattleMenu::showLog() {
  // A battle that is over fires no more: its report is written once.
  if (!battle_->over) battle_->nextShot();
  refreshLog();
}

// shooterChosen is not reset here; onMouse does that after the call.
void cSeaBattleMenu::dropSelection() {
  selectedCell = previousCell = nullptr;
  setControlEnabled(kRetreat, false);
  clearCellFlags(kSelected | kMoveDestination | kTarget);
}

// While this holds, clicks on the grid are refused and onFrameMove drives the shots.
bool cSeaBattleMenu::battleRunsByItself() const { return battle_->autoPlay || battle_->playTurnToEnd; }

// Lets a key act exactly as its button: a missing or disabled button makes the key do nothing.
void cSeaBattleMenu::clickButton(int id) {
  CDXUTControl* b = getControl(id, CONTROL_BUTTON);
  if (!b || !b->enabled) return;
  // The event is sent as not triggered by the user, and the dialog drops such events unless they
  // are enabled first.
  enableNonUserEvents(true);
  sendEvent(EVENT_BUTTON_CLICKED, false, b);
  // The receiver may have closed the screen: nothing of it is touched after a close.
  if (id != kClose) enableNonUserEvents(false);
}

void cSeaBattleMenu::onGuiEvent(int, int controlId, CDXUTControl*) {
  switch (controlId) {
    case kExecuteShot:
      showLog();
      return;
    case kNextTurn:
    case kAutoEnd:
      // Locked before the battle is asked to go on, so no second request or shot can be clicked in
      // between. After a played round onFrameMove enables the first three again if rounds are
      // left.
      for (int id : {kExecuteShot, kNextTurn, kAutoEnd, kRetreat}) setControlEnabled(id, false);
      selectedCell = previousCell = nullptr;
      clearCellFlags(kSelected | kMoveDestination | kTarget);
      shooterChosen = 0;
      battle_->requestNextTurn();
      if (controlId == kAutoEnd) battle_->requestAutoEnd();
      return;
    case kRetreat: {
      // The retreat is tried before the selection is dropped, since the selected cell is what
      // names the ship.
      if (cJednostkaMorska* ship = shipOf(selectedCell)) battle_->tryRetreat(ship);
      selectedCell = previousCell = nullptr;
      setControlEnabled(kRetreat, false);
      clearCellFlags(kSelected | kMoveDestination | kTarget);
      shooterChosen = 0;
      refreshLog();
      return;
    }
    case kClose: {
      // The menu is detached and the game's input restored while the object still exists; the
      // delete comes last because savedZoom is still needed.
      setCurrentMenu(nullptr);
      restoreGameScreenCallbacks();
      if (cGra* game = gGame()) game->setGameState(GS_SEA_BATTLES);
      // The target zoom keeps what the screen left; the view scale comes back.
      setCurrentViewScale(savedZoom);
      // Must follow the scale, because the sprite set is chosen from it.
      selectUnitSpriteSet();
      delete this;
      return;
    }
    default:
      return;
  }
}

// Acts on the press and ignores the release, so one keystroke gives at most one click for that
// press.
void cSeaBattleMenu::onKeyboard(unsigned key, bool keyDown, bool) {
  if (!keyDown) return;
  switch (key) {
    case 'C':
      clickButton(kClose);
      return;
    case 'E':
      clickButton(kAutoEnd);
      return;
    case 'M':
      clickButton(kExecuteShot);
      return;
    case 'R':
      clickButton(kRetreat);
      return;
    case 'T':
      clickButton(kNextTurn);
      return;
    default:
      return;
  }
}

// Handles three cases: a ship of the side to move becomes the shooter, a ship of the other side is
// fired at, and an empty cell receives the chosen ship. onMouse calls it only while the battle is
// open and not running by itself.
void cSeaBattleMenu::leftClick(sHex& clicked) {
  previousCell = selectedCell;
  selectedCell = &clicked;
  const bool leftHalf = clicked.column < kMiddleColumn;
  cJednostkaMorska* ship = shipOf(&clicked);
  const bool attackersMove = battle_->attackersToMove;
  // Attackers hold the left half, so the two flags agree exactly when the clicked ship's half is
  // to move: left with attackers moving, right with defenders moving.
  if (ship && leftHalf == attackersMove) {
    // A ship of the side to move: the player's own, not yet moved, becomes the shooter.
    const bool usable = humanShip(ship) && !ship->battleFlags[SBF_WITHDRAWN];
    setControlEnabled(kRetreat, usable);
    if (!usable) {
      // The selection was already shifted above, so a refused ship has to give it back.
      selectedCell = previousCell;
      return;
    }
    if (leftHalf) {
      battle_->selectAttackerShip(ship->id);
      if (previousCell) previousCell->highlight &= ~kSelected;
    } else {
      battle_->selectDefenderShip(ship->id);
      clearCellFlags(kSelected);
    }
    clicked.highlight |= kSelected;
    // Opens the target and move branches below for the following clicks.
    shooterChosen = 1;
    markMoveRange(ship);
    markTargets(ship);
    return;
  }
  if (ship) {
    // A ship of the other side: the target of the chosen shooter.
    setControlEnabled(kRetreat, false);
    const cJednostkaMorska* shooter = attackersMove ? battle_->selectedAttacker : battle_->selectedDefender;
    // The ship selected before on the target's side must not be a transport; with none
    // selected there the shot is allowed.
    const cJednostkaMorska* otherSelected =
        attackersMove ? battle_->selectedDefender : battle_->selectedAttacker;
    // A transport can be chosen and moved but cannot fire from here, and a target needs both a
    // shooter known to the battle and one chosen by a click.
    if (!ship->battleFlags[SBF_TARGETABLE] || !shooter || isTransportShip(shooter) || shooterChosen != 1 ||
        isTransportShip(otherSelected))
      return;
    if (attackersMove)
      battle_->selectDefenderShip(ship->id);
    else
      battle_->selectAttackerShip(ship->id);
    clearCellFlags(kMoveDestination);
    clicked.highlight |= kTarget;
    clearCellFlags(kSelected | kMoveDestination | kTarget);
    // The target must already be selected in the battle at this point, as this call fires the
    // shot. A new shooter has to be chosen afterwards.
    showLog();
    shooterChosen = 0;
    return;
  }
  // An empty cell: a move of the chosen ship within its own half.
  cJednostkaMorska* mover = shipOf(previousCell);
  // previousCell holds just the click before this one, so the ship has to be selected immediately
  // before its destination.
  if (shooterChosen != 1 || !previousCell || !mover || mover->battleFlags[SBF_WITHDRAWN] ||
      !(clicked.highlight & kMoveDestination))
    return;
  // Strict comparisons on both sides: column 15 is in neither half, so a move can neither cross
  // nor enter it.
  const bool sameHalf = (clicked.column < kMiddleColumn && previousCell->column < kMiddleColumn) ||
                        (clicked.column > kMiddleColumn && previousCell->column > kMiddleColumn);
  if (!sameHalf) return;
  clearCellFlags(kSelected | kTarget);
  // The ship's position and both cells change together: drawing and clicks read the cells, while
  // the move range reads the ship.
  mover->col = clicked.column;
  mover->row = clicked.row;
  clicked.unit = mover;
  previousCell->unit = nullptr;
  // Moving uses up the ship's action: it can no longer be selected as shooter, moved or marked as
  // a target while these flags stand.
  mover->battleFlags[SBF_READY_TO_FIRE] = false;
  mover->battleFlags[SBF_WITHDRAWN] = true;
  mover->battleFlags[SBF_TARGETABLE] = false;
  shooterChosen = 0;
  markMoveRange(mover);
  setControlEnabled(kRetreat, false);
}

bool cSeaBattleMenu::onMouse(bool left, bool right, bool, bool, bool, int wheelDelta, int x, int y) {
  const bool leftPress = left && !previousLeft_;
  const bool rightPress = right && !previousRight_;
  // Updated before the early return, so a button pressed over a control and then dragged onto the
  // grid does not count as a new press.
  previousLeft_ = left;
  previousRight_ = right;
  if (getControlAtPoint(x, y)) return false;
  const int w = cMap::screenWidth(), h = cMap::screenHeight();
  // 1. The wheel zooms between the whole grid on the screen and 1.0.
  if (wheelDelta != 0) {
    // The smaller ratio is the one at which the grid fits both ways: at 1920 x 1080 they are about
    // 0.75 and 0.36, so 0.36 is the limit.
    const float least = std::min(static_cast<float>(w) / kGridWidth, static_cast<float>(h) / kGridHeight);
    // One usual wheel notch of 120 changes the target by 120 / 24 / 100 = 0.05; updateCamera then
    // eases the zoom there.
    targetZoom = std::clamp(targetZoom + static_cast<float>(wheelDelta) / 24.0f / 100.0f, least, 1.0f);
    setTargetViewScale(targetZoom);
  }
  // 2. The cell under the mouse.
  int column = -1, row = -1;
  sHex* clicked =
      seaBattleCellAt(x, y, w, h, zoom, viewX, viewY, &column, &row) ? cell(column, row) : nullptr;
  const bool battleOpen = !battleRunsByItself() && battle_->turnsLeft > 0 && !battle_->over;
  // 3. The right button drops the selection (the tutorial keeps it).
  if (rightPress) {
    // Returns before the reset at the end, so the tutorial's chosen ship survives a right click.
    if (runningTutorial()) return true;
    if (battleOpen) dropSelection();
  }
  // 4. A left click on a cell.
  const bool leftHandled = leftPress && clicked && battleOpen;
  if (leftHandled) leftClick(*clicked);
  // Unlike dropSelection this also runs when the battle is not open to clicks, and it resets
  // shooterChosen. A left click handled in the same call keeps its new selection.
  if (rightPress && !leftHandled) {
    selectedCell = previousCell = nullptr;
    shooterChosen = 0;
  }
  return true;
}

// Moves the target, then sets each speed from the distance left at this moment: 100 pixels with k
// = 2 gives 200 per second. The speed then stays constant until the next call or the arrival.
void cSeaBattleMenu::scrollView(float dx, float dy, float k) {
  targetX = std::clamp(targetX + static_cast<int>(dx), kCellDX, kMaxViewX);
  targetY = std::clamp(targetY + static_cast<int>(dy), kCellDX, kMaxViewY);
  speedX = static_cast<float>(targetX - viewX) * k;
  speedY = static_cast<float>(targetY - viewY) * k;
  if (speedX > 0 && speedX < 0.1f) speedX = 0.1f;
  if (speedX < 0 && speedX > -0.1f) speedX = -0.1f;
  if (speedY > 0 && speedY < 0.1f) speedY = 0.05f;
  if (speedY < 0 && speedY > -0.1f) speedY = -0.1f;
}

void cSeaBattleMenu::updateCamera(float elapsed) {
  // 1. The zoom eases toward its target.
  const float step = elapsed * 0.5f;
  // The zoom changes by 0.5 per second, so a notch of 0.05 takes a tenth of a second. Landing on
  // the target when it is within one step prevents swinging around it.
  if (std::fabs(targetZoom - zoom) <= step)
    zoom = targetZoom;
  else
    zoom += targetZoom > zoom ? step : -step;
  setCurrentViewScale(zoom);
  // 2. A right-button drag moves the view with the mouse.
  cHintBox& hb = hintBox();
  // targetX and targetY stay put as the drag's origin, and the mouse distance is turned into world
  // pixels: 40 on the screen at zoom 0.4 moves the view by 100. Easing and captions wait
  // meanwhile.
  if (hb.rightDragging && !hb.rightUp) {
    viewX = targetX - static_cast<int>(static_cast<float>(hb.rightDragDX) / zoom);
    viewY = targetY - static_cast<int>(static_cast<float>(hb.rightDragDY) / zoom);
    speedX = speedY = 0;
    dragging_ = true;
    return;
  }
  // On the first frame after the drag the dragged position becomes the target, or the easing below
  // would pull the view back.
  if (dragging_) {
    dragging_ = false;
    targetX = viewX;
    targetY = viewY;
    hb.rightUp = false;
  }
  // 3. Each axis eases toward its target.
  auto ease = [elapsed](int& view, int target, float& speed) {
    const float move = elapsed * speed;
    const float remaining = static_cast<float>(target - view);
    // A step that would reach or pass the target, or that points away from it, lands on it
    // instead, so the view cannot overshoot.
    if (std::fabs(remaining) <= std::fabs(move) || (remaining > 0) != (move > 0)) {
      view = target;
      speed = 0;
    } else {
      view += static_cast<int>(move);
    }
  };
  if (viewX != targetX) ease(viewX, targetX, speedX);
  if (viewY != targetY) ease(viewY, targetY, speedY);
  // 4. The captions age.
  if (cGra* game = gGame(); game && game->flyingTexts) game->flyingTexts->update(elapsed);
}

void cSeaBattleMenu::onFrameMove(double time, float elapsed) {
  auto showTimer = [this] {
    if (auto* e = static_cast<CDXUTEditBox*>(getControl(kTimeout, CONTROL_EDITBOX)))
      e->setText(battle_->screenTimer >= 0 ? wformat(L"%.1f", battle_->screenTimer).c_str() : L"-");
  };
  // 1. The automatic end: one shot a frame until no round is left.
  if (battle_->autoPlay) {
    // The timer is put back to -1 after a shot, so it is below zero again on the next frame; a
    // larger value set by the battle delays the shot by that time.
    battle_->screenTimer -= elapsed;
    if (battle_->screenTimer < 0) {
      showLog();
      if (battle_->turnsLeft <= 0 || battle_->over) {
        battle_->autoPlay = false;
        battle_->playTurnToEnd = false;
      }
      battle_->screenTimer = -1;
    }
    showTimer();
  } else if (battle_->playTurnToEnd) {
    // 2. The rest of the round: shots until the round counter changes.
    battle_->screenTimer -= elapsed;
    if (battle_->screenTimer < 0) {
      // The round has ended when the shot changed the counter, for example from 5 to 4, so the
      // value is taken before firing.
      const int before = battle_->turnsLeft;
      showLog();
      if (battle_->turnsLeft != before || battle_->over) {
        battle_->playTurnToEnd = false;
        const bool roundsLeft = battle_->turnsLeft > 0 && !battle_->over;
        // Retreat is left out because it depends on a selected ship. With no round left these
        // buttons are switched off instead.
        for (int id : {kNextTurn, kExecuteShot, kAutoEnd}) setControlEnabled(id, roundsLeft);
      }
      battle_->screenTimer = -1;
    }
    showTimer();
  }
  // 3. Scrolling at the screen's edges and with the arrow keys.
  const cHintBox& hb = hintBox();
  const int w = cMap::screenWidth(), h = cMap::screenHeight();
  const bool inside = hb.mouseX >= 0 && hb.mouseY >= 0 && hb.mouseX < w && hb.mouseY < h;
  if (inside && !getControlAtPoint(hb.mouseX, hb.mouseY)) {
    // The entry's width and height are used as the right and bottom limits on the screen, not as
    // sizes; x and y are the left and top ones.
    const sGuiLayoutEntry* edge = guiLayoutEntry(291);
    const int arrows = gGame() ? gGame()->arrowKeys : 0;
    float dx = 0, dy = 0;
    if (edge && edge->width > 0) {
      // Divided by the zoom so the speed on the screen stays the same: 0.02 seconds at zoom 0.5
      // gives 40 world pixels. Right wins if both directions apply.
      if (hb.mouseX >= edge->width || (arrows & ARROW_RIGHT))
        dx = 1000.0f * static_cast<float>(time - lastTimeX) / zoom;
      else if (hb.mouseX <= edge->x || (arrows & ARROW_LEFT))
        dx = -1000.0f * static_cast<float>(time - lastTimeX) / zoom;
      if (hb.mouseY >= edge->height || (arrows & ARROW_DOWN))
        dy = 1000.0f * static_cast<float>(time - lastTimeY);
      else if (hb.mouseY <= edge->y || (arrows & ARROW_UP))
        dy = -1000.0f * static_cast<float>(time - lastTimeY);
    }
    if (dx != 0 || dy != 0) {
      // The view moves at once and scrollView moves the target as well; without the second step
      // the easing would draw the view back.
      viewY = std::clamp(viewY + static_cast<int>(dy), 0, kMaxViewY);
      viewX = std::clamp(viewX + static_cast<int>(dx), 0, kMaxViewX);
      scrollView(dx, dy, 2.0f);
    }
  }
  // 4.
  updateCamera(elapsed);
  // Set on frames without scrolling too, so the next scroll covers one frame and not the whole
  // pause before it.
  lastTimeX = lastTimeY = time;
  refreshMoveLine();
}

void cSeaBattleMenu::onRender(float elapsed) {
  if (!getVisible()) return;
  plat::Sprite* sprite = gSprite();
  if (sprite) {
    sHexDrawContext ctx{};
    ctx.sprite = sprite;
    ctx.terrain = terrainSheet().texture.get();
    ctx.others = overlaySheet().texture.get();
    ctx.decorations = decorationSheet().texture.get();
    // Without both textures the grid is left out, but the dialog's controls are still drawn.
    if (ctx.terrain && ctx.others) {
      sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
      const plat::Matrix2D saved = sprite->transform();
      sprite->setTransform(plat::Matrix2D::scaling(zoom, zoom));
      const float w = static_cast<float>(cMap::screenWidth()), h = static_cast<float>(cMap::screenHeight());
      // In world pixels, because the scaling is applied afterwards. With width 1600, zoom 0.4 and
      // viewX 1000 this is 1000, so a cell at 1000 is drawn at 2000 * 0.4 = 800, the middle of the
      // screen.
      const float offX = w / (2.0f * zoom) - static_cast<float>(viewX);
      const float offY = h / (2.0f * zoom) - static_cast<float>(viewY);
      for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
          const float x = static_cast<float>(c * kCellDX) + offX;
          const float y = static_cast<float>(r * kCellDY + (c % 2 == 0 ? kCellDrop : 0)) + offY;
          // Cells wholly off the screen are skipped.
          if (x + 167 < 0 || y + 167 < 0 || x > w / zoom || y > h / zoom) continue;
          cells_[static_cast<size_t>(r) * kGrid + c].drawPreview(ctx, x, y, battle_->attackersToMove);
        }
      // The sprite object is shared, so the scaling must not remain for whoever draws with it
      // next.
      sprite->setTransform(saved);
      sprite->end();
      // Drawn after the sprite batch ends so the plates lie over the ships, and before the
      // controls so those stay on top.
      if (settings().showUnitNames) drawShipNames(offX, offY);
    }
  }
  CDXUTDialog::onRender(elapsed);
}

// Names written into the grid would shrink with its zoom to a few pixels, pale on the pale
// carrier columns: these keep the GUI's condensed font whatever the zoom, white on a dark plate,
// at most two cells wide.
void cSeaBattleMenu::drawShipNames(float offX, float offY) {
  plat::Font* font = guiFontTable[kNameFont].font.get();
  const plat::Rect counter = seaBattleCounterRect();
  if (!font || counter.empty()) return;
  const float w = static_cast<float>(cMap::screenWidth()), h = static_cast<float>(cMap::screenHeight());
  // Two cells less the padding: at zoom 0.4 that is 66 - 6 = 60 pixels. The floor of 40 keeps
  // names legible when the grid is smaller, at the price of exceeding two cells.
  const int maxWidth = std::max(40, static_cast<int>(2.0f * kCellDX * zoom) - 2 * kNamePad);
  const int plateHeight = font->lineHeight() + 2;
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c) {
      const cJednostkaMorska* ship = shipOf(&cells_[static_cast<size_t>(r) * kGrid + c]);
      if (!ship || ship->name.empty()) continue;
      const float x = static_cast<float>(c * kCellDX) + offX;
      const float y = static_cast<float>(r * kCellDY + (c % 2 == 0 ? kCellDrop : 0)) + offY;
      // No sprite scaling applies here, so world positions are multiplied by the zoom by hand. The
      // name is centred under the ship's counter.
      const float middle = (x + static_cast<float>(counter.left + counter.right) / 2.0f) * zoom;
      const float top = (y + static_cast<float>(counter.bottom)) * zoom + 1.0f;
      // The side margin of one full name width keeps names whose middle is just off the screen
      // from vanishing too early.
      if (middle < -static_cast<float>(maxWidth) || middle > w + static_cast<float>(maxWidth) || top > h ||
          top + static_cast<float>(plateHeight) < 0.0f)
        continue;
      const std::wstring name = fitTextToWidth(*font, ship->name, maxWidth);
      const int textWidth = font->measure(name, plat::Rect{0, 0, 100000, 100000}, plat::DT_LEFT).width();
      // Measured on the shortened text: width 50 around middle 400 gives a plate from 372 to 428.
      const int left = static_cast<int>(middle) - textWidth / 2 - kNamePad;
      const plat::Rect plate{left, static_cast<int>(top), left + textWidth + 2 * kNamePad,
                             static_cast<int>(top) + plateHeight};
      plat::fillRect(plate, kNamePlate);
      plat::Rect text = plate;
      font->drawText(nullptr, name, &text, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE,
                     kNameColour);
    }
}

// One object serves the whole program, created at the first call; it can be shared between battles
// because it holds no data of its own.
iSeaBattleScreen& seaBattleMenuScreen() {
  static cSeaBattleMenuScreen screen;
  return screen;
}

}  // namespace vh
