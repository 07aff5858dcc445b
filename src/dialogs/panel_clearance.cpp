#include "dialogs/panel_clearance.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/settings.h"
#include "dialogs/panel.h"
#include "dialogs/panels.h"
#include "dialogs/unit_panel.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "world/assault_plan.h"
#include "world/map.h"

namespace vh {

namespace {

long long overlapArea(const plat::Rect& a, const plat::Rect& b) {
  const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

plat::Rect moved(const plat::Rect& r, int dx, int dy) {
  return plat::Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// How much of the guard no one can use where it stands: under an obstacle or off the screen.
long long coveredArea(const plat::Rect& guard, const std::vector<plat::Rect>& obstacles,
                      const plat::Rect& screen) {
  long long covered = static_cast<long long>(guard.width()) * guard.height() - overlapArea(guard, screen);
  for (const plat::Rect& o : obstacles) covered += overlapArea(guard, o);
  return covered;
}

// The shifts worth trying on one axis: none, and those that bring an edge of the guard just
// past an edge of an obstacle or onto an edge of the screen, each held within reach.
std::vector<int> candidateShifts(int guardLow, int guardHigh, const std::vector<int>& lows,
                                 const std::vector<int>& highs, int reachLow, int reachHigh) {
  std::vector<int> shifts{0};
  for (int low : lows) shifts.push_back(low - guardHigh);
  for (int high : highs) shifts.push_back(high - guardLow);
  for (int& s : shifts) s = std::clamp(s, reachLow, std::max(reachLow, reachHigh));
  std::sort(shifts.begin(), shifts.end());
  shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
  return shifts;
}

// The outline of a shown panel: its frame, or all its shown controls for the panels without one.
bool panelRect(const cPanel* panel, plat::Rect& out) {
  if (!panel || panel->isHidden()) return false;
  bool any = false;
  for (int i = 0; i < panel->dialog.getControlCount(); ++i) {
    const CDXUTControl* c = panel->dialog.getControlAt(i);
    if (!c || !c->visible || c->boundingBox.empty()) continue;
    const plat::Rect r = panel->dialog.windowRect(c->boundingBox);
    if (!any) {
      out = r;
      any = true;
      continue;
    }
    out = plat::Rect{std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                     std::max(out.bottom, r.bottom)};
  }
  return any;
}

// What the one check of a change looks at: the hex to keep clear, the panels shown, the screen.
struct sWatched {
  int column = -1, row = -1;
  unsigned hiddenPanels = 0;
  int screenWidth = 0, screenHeight = 0;
  bool operator==(const sWatched&) const = default;
};

sWatched watchedNow() {
  sWatched w;
  if (!hexToKeepClear(w.column, w.row)) w.column = w.row = -1;
  const cPanel* panels[] = {gUnitPanel, gHexPanel, gAttackPanel, gDiplomacyPanel};
  for (unsigned i = 0; i < 4; ++i)
    if (!panels[i] || panels[i]->isHidden()) w.hiddenPanels |= 1u << i;
  w.screenWidth = cMap::screenWidth();
  w.screenHeight = cMap::screenHeight();
  return w;
}

sWatched g_lastWatched;

// Room left between the hexes and a panel's edge, so that the units' names under them read whole.
constexpr int kClearance = 8;

plat::Rect withClearance(const plat::Rect& r) {
  return plat::Rect{r.left - kClearance, r.top - kClearance, r.right + kClearance, r.bottom + kClearance};
}

}  // namespace

sScreenShift clearingShift(const plat::Rect& guard, const std::vector<plat::Rect>& obstacles,
                           const plat::Rect& screen, const plat::Rect& reach) {
  if (coveredArea(guard, obstacles, screen) == 0) return {};
  std::vector<int> lefts{screen.right}, rights{screen.left}, tops{screen.bottom}, bottoms{screen.top};
  for (const plat::Rect& o : obstacles) {
    lefts.push_back(o.left);
    rights.push_back(o.right);
    tops.push_back(o.top);
    bottoms.push_back(o.bottom);
  }
  const std::vector<int> xs =
      candidateShifts(guard.left, guard.right, lefts, rights, reach.left, reach.right);
  const std::vector<int> ys =
      candidateShifts(guard.top, guard.bottom, tops, bottoms, reach.top, reach.bottom);
  sScreenShift best;
  long long bestCovered = std::numeric_limits<long long>::max();
  int bestDistance = std::numeric_limits<int>::max();
  for (int dx : xs)
    for (int dy : ys) {
      const long long covered = coveredArea(moved(guard, dx, dy), obstacles, screen);
      const int distance = std::abs(dx) + std::abs(dy);
      if (covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
        best = {dx, dy};
        bestCovered = covered;
        bestDistance = distance;
      }
    }
  return best;
}

std::vector<plat::Rect> shownPanelRects() {
  std::vector<plat::Rect> rects;
  const cPanel* panels[] = {gInfoPanel, gMinimapPanel, gUnitPanel, gHexPanel, gAttackPanel, gDiplomacyPanel};
  for (const cPanel* panel : panels)
    if (plat::Rect r; panelRect(panel, r)) rects.push_back(r);
  return rects;
}

bool hexToKeepClear(int& column, int& row) {
  const cGra* game = gGame();
  if (!game || !game->map) return false;
  if (const sAssaultPlan* plan = game->temp.assaultPlan;
      plan && game->map->isInside(plan->targetCol, plan->targetRow)) {
    column = plan->targetCol;
    row = plan->targetRow;
    return true;
  }
  // An empty hex clicked near the edge leaves the map where it is: only a unit waits for orders.
  if (const sHex* hex = game->temp.selectedHex; hex && game->temp.selectedUnit) {
    column = hex->column;
    row = hex->row;
    return true;
  }
  return false;
}

void keepSelectionClearOfPanels() {
  cGra* game = gGame();
  if (!game || !game->map || game->getGameState() != GS_HUMAN_TURN) return;
  const sWatched now = watchedNow();
  if (now == g_lastWatched) return;
  g_lastWatched = now;
  // A tutorial under way places the camera itself, on the hex each step waits for.
  if (!settings().autoShowingPanels.load() || now.column < 0 || tutorial().tutorialHoldsCamera()) return;
  cMap& map = *game->map;
  const plat::Rect screen{0, 0, now.screenWidth, now.screenHeight};
  const sScreenShift shift = clearingShift(withClearance(map.neighbourhoodOnScreen(now.column, now.row)),
                                           shownPanelRects(), screen, map.shiftRange());
  map.glideBy(shift.dx, shift.dy);
}

}  // namespace vh
