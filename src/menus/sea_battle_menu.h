#pragma once
// cSeaBattleMenu: the full-screen menu on which a human fights the regular part of a sea
// battle. The two fleets stand on a grid of 31 x 31 cells, attackers on the left half; the
// player picks a ship of the side to move, moves it or picks its target and fires, retreats
// it, or lets a round or the rest of the battle run by itself. The worker built it and waits
// until it is no longer the current menu; everything else runs on the main thread.
#include <cstdint>
#include <vector>

#include "menus/menu.h"
#include "world/hex.h"

namespace vh {

class cSeaBattle;
class cJednostkaMorska;
class iSeaBattleScreen;

// The cell a ship takes at the start of a battle: the k-th carrier or the k-th other ship of a
// side. (-1, -1) for a ship beyond the places of its kind; it still fights.
struct sSeaBattleCell {
  int column = -1;
  int row = -1;
};
sSeaBattleCell seaBattleStartCell(bool attacker, bool carrier, int k);

// The grid cell under a screen point, from the view at the screen centre (world pixels) and the
// zoom; false outside the grid.
bool seaBattleCellAt(int x, int y, int screenWidth, int screenHeight, float zoom, int viewX, int viewY,
                     int* column, int* row);

struct cSeaBattleMenu : cMenu {
  enum : int {
    kFrame = 650,
    kTitle = 651,
    kZone = 652,
    kTurnsLabel = 653,
    kTurns = 654,
    kLogLabel = 655,
    kLog = 656,
    kRetreat = 657,
    kClose = 658,
    kNextTurn = 659,
    kExecuteShot = 660,
    kAutoEnd = 661,
    kTimeoutLabel = 662,
    kTimeout = 663,
    kMoveLine = 664,  // whose move it is
  };
  static constexpr int kGrid = 31;
  // The highlight bits of a cell.
  static constexpr uint32_t kSelected = 0x20000, kMoveDestination = 0x40000, kTarget = 0x80000,
                            kCarrierColumn = 0x100000;
  static constexpr int kMaxViewX = 2490, kMaxViewY = 2940;

  // On the worker, under the application lock.
  explicit cSeaBattleMenu(cSeaBattle* battle);
  ~cSeaBattleMenu() override;
  cSeaBattleMenu(const cSeaBattleMenu&) = delete;
  cSeaBattleMenu& operator=(const cSeaBattleMenu&) = delete;

  void autoEndIfRequested();
  void clearCellUnit(int column, int row);
  void disableBattleButtons();
  void clearCellFlags(uint32_t mask);
  void markMoveRange(const cJednostkaMorska* ship);
  void markTargets(const cJednostkaMorska* ship);
  // The battle's next shot, then the rounds left and the log.
  void showLog();
  // Whose move it is, as the panel says it: the player's side picks a ship, the other side's
  // shot waits for Fire, or the battle runs by itself or is over.
  std::wstring moveText() const;
  void scrollView(float dx, float dy, float k);
  void updateCamera(float elapsed);

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  bool onMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
               int y) override;
  void onFrameMove(double time, float elapsed) override;
  void onRender(float elapsed) override;

  sHex* cell(int column, int row);
  cSeaBattle* battle() const { return battle_; }
  sHex* selectedCell = nullptr;
  sHex* previousCell = nullptr;
  int shooterChosen = 0;
  float savedZoom = 1.0f;
  float zoom = 0.4f, targetZoom = 0.4f;
  float speedX = 0, speedY = 0;
  int viewX = 1245, viewY = 1470, targetX = 1245, targetY = 1470;
  double lastTimeX = 0, lastTimeY = 0;

 private:
  void placeShips();
  // The ships' names under their counters at the screen's own scale, each on a dark plate.
  void drawShipNames(float offX, float offY);
  void clickButton(int id);
  void leftClick(sHex& clicked);
  void dropSelection();
  void refreshLog();
  void refreshMoveLine();
  bool battleRunsByItself() const;

  cSeaBattle* battle_;
  std::vector<sHex> cells_;
  bool previousLeft_ = false, previousRight_ = false;
  bool dragging_ = false;
};

// The shell's screen for the battles: builds the menu on the worker and tells the battle when
// the player has left it.
iSeaBattleScreen& seaBattleMenuScreen();

}  // namespace vh
