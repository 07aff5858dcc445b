// City regions and topography groups of the current-player object, and the map's question
// built on them.
#include <algorithm>
#include <deque>

#include "base/log.h"
#include "world/city.h"
#include "world/map.h"
#include "world/model.h"
#include "world/temp.h"

namespace vh {

namespace {

// North, south, then the four side neighbours.
constexpr int kRegionDirections[6] = {DIR_NORTH,      DIR_SOUTH,      DIR_NORTH_EAST,
                                      DIR_SOUTH_EAST, DIR_SOUTH_WEST, DIR_NORTH_WEST};

}  // namespace

// A flood fill from all non-resource cities at once: their hexes start the queue in city-list
// order, and a free land hex takes the city of the hex that reaches it first, so a hex equally far
// from two cities goes to the one whose front was queued earlier. regionGrid serves as the visited
// mark too. Land no city reaches, and water, stays null; only a city's own hex is not tested for
// land.
void cTemp::assignRegions() {
  cModel* game = gModel();
  regionGrid.clear();
  if (!game || !game->map) return;
  cMap& map = *game->map;
  gridWidth = map.getWidth();
  gridHeight = map.getHeight();
  regionGrid.assign(static_cast<size_t>(gridWidth) * gridHeight, nullptr);
  std::deque<sMapPos> queue;
  for (cCity* c : pointers(game->cities)) {
    if (c->type == CT_RESOURCES || !map.isInside(c->col, c->row)) continue;
    cCity*& slot = regionGrid[static_cast<size_t>(c->row) * gridWidth + c->col];
    // Two cities on one hex: the first keeps it.
    if (slot) continue;
    slot = c;
    queue.push_back({c->col, c->row});
  }
  while (!queue.empty()) {
    sMapPos p = queue.front();
    queue.pop_front();
    cCity* city = regionGrid[static_cast<size_t>(p.row) * gridWidth + p.column];
    for (int d : kRegionDirections) {
      int c = -1, r = -1;
      map.getNeighbourCoords(p.column, p.row, d, &c, &r);
      if (!map.isInside(c, r) || !map.getHex(c, r)->isLand()) continue;
      cCity*& slot = regionGrid[static_cast<size_t>(r) * gridWidth + c];
      if (slot) continue;
      slot = city;
      queue.push_back({c, r});
    }
  }
}

// Null for a hex outside the grid, for one in no region, and before assignRegions has filled the
// grid.
cCity* cTemp::regionAt(int column, int row) const {
  if (column < 0 || row < 0 || column >= gridWidth || row >= gridHeight || regionGrid.empty()) return nullptr;
  return regionGrid[static_cast<size_t>(row) * gridWidth + column];
}

void cTemp::computeWorldTopography() {
  cModel* game = gModel();
  topographyGroups.clear();
  if (!game || !game->map) return;
  cMap& map = *game->map;
  gridWidth = map.getWidth();
  gridHeight = map.getHeight();
  logLine(L"Liczę topografię dla Całego świata!!");
  visitedGrid.assign(static_cast<size_t>(gridWidth) * gridHeight, 0);
  for (cCity* c : pointers(game->cities)) {
    if (c->type == CT_RESOURCES || !map.isInside(c->col, c->row)) continue;
    // An earlier city's fill already reached this hex, so the city is in that group; starting here
    // again would list it twice.
    if (visitedGrid[static_cast<size_t>(c->row) * gridWidth + c->col]) continue;
    logLine(L"Znalazłem sprzyjające miasto: %s, rozpoczynam tworzenie grupy.", c->name);
    std::vector<cCity*> group;
    collectCityGroup(c, group);
    logLine(L"W grupie są następujące miasta:");
    for (const cCity* m : group) logLine(L"%s", m->name);
    topographyGroups.push_back(std::move(group));
  }
  visitedGrid.clear();
}

// Walks the land connected to the start and adds cities in the order their hexes are reached. It
// depends on visitedGrid being sized by computeWorldTopography, which clears it afterwards; called
// outside that pass it adds nothing.
void cTemp::collectCityGroup(cCity* start, std::vector<cCity*>& group) {
  cModel* game = gModel();
  if (!game || !game->map || !start) return;
  cMap& map = *game->map;
  if (visitedGrid.size() != static_cast<size_t>(gridWidth) * gridHeight || gridWidth != map.getWidth())
    return;
  group.push_back(start);
  visitedGrid[static_cast<size_t>(start->row) * gridWidth + start->col] = 1;
  std::deque<sMapPos> queue{{start->col, start->row}};
  while (!queue.empty()) {
    sMapPos p = queue.front();
    queue.pop_front();
    for (int d : kRegionDirections) {
      int c = -1, r = -1;
      map.getNeighbourCoords(p.column, p.row, d, &c, &r);
      if (!map.isInside(c, r)) continue;
      const sHex* h = map.getHex(c, r);
      int& seen = visitedGrid[static_cast<size_t>(r) * gridWidth + c];
      if (!h->isLand() || seen) continue;
      // Marked when queued, not when taken out, so a hex with several reached neighbours enters
      // the queue once.
      seen = 1;
      queue.push_back({c, r});
      if (h->city && h->city->type != CT_RESOURCES) group.push_back(h->city);
    }
  }
}

bool cMap::citiesShareGroup(int column1, int row1, int column2, int row2) const {
  cModel* game = gModel();
  if (!game) return false;
  // Each hex stands for the city whose region it lies in, so the hexes need not hold cities. Both
  // assignRegions and computeWorldTopography must have run, else the answer is false.
  const cCity* a = game->temp.regionAt(column1, row1);
  const cCity* b = game->temp.regionAt(column2, row2);
  if (!a || !b) return false;
  for (const auto& g : game->temp.topographyGroups)
    if (std::find(g.begin(), g.end(), a) != g.end()) return std::find(g.begin(), g.end(), b) != g.end();
  return false;
}

}  // namespace vh
