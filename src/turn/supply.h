#pragma once
// cSupplyManager: how well every land and air unit is supplied, once per end of an impulse.
// Cities are joined into groups over friendly land (and separately over friendly railway); a
// group holding a supply city of the country or its bloc leader passes supply to its cities;
// every unit then draws from the city that gives it the most after the cost of the way there.
// The convoys of each country run in the middle of its pass; harbours, ships and bombers top
// the units up afterwards.
#include <cstdint>
#include <vector>

#include "world/strategic_moves.h"

namespace vh {

class cCity;
class cJednostka;
class cCountry;
struct sGameConsts;

// A unit and the city it draws supply from (null: none reachable), with the cost of the way.
struct sSupplySource {
  cJednostka* unit = nullptr;
  cCity* city = nullptr;
  int distance = 0;
};
using SupplySourceList = std::vector<sSupplySource>;

// One int per hex (column + row * width), reused by every search and reset where touched.
struct sHexGrid {
  std::vector<int> cells;
  int width = 0;
  int height = 0;
  void allocate(int w, int h) {
    width = w;
    height = h;
    cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
  void clear() { std::fill(cells.begin(), cells.end(), 0); }
  bool inside(int c, int r) const { return c >= 0 && c < width && r >= 0 && r < height; }
  int& at(int c, int r) { return cells[indexOf(c, r, width)]; }
  // The cell of (c, r) in a grid of rows `width` long; c and r inside it.
  static size_t indexOf(int c, int r, int width) {
    return static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(width);
  }
};

class cSupplyManager {
 public:
  cSupplyManager() = default;
  // Frees the grid and every list.
  void release();
  // The grid for the live map's size.
  void allocateGrid();

  void computeSupply();
  // Every city's per-country supply values and marks become zeros sized to the country count.
  static void resetCityTables();
  // Bloc mode (bloc 1..3) or country mode (bloc -1, the country's own hexes).
  void buildCityGroups(int bloc, int countryId, Topography& out, bool railOnly);
  // A record per on-map land unit, then air unit, of the bloc's (or the country's) owners;
  // onlyOwner > 0 keeps the records of that owner's units alone.
  void findNearestCity(int bloc, int countryId, SupplySourceList& out, int onlyOwner = 0);
  // The best city for one unit (one search for its owner).
  sSupplySource findUnitSupplyPath(cJednostka* unit, int bloc, int countryId);
  void computeCountrySupply(int countryId);
  void supplyFromMulberries();
  void supplyFromShips();
  void supplyFromBombers();

  // The lists of the last pass: index 0..2 the blocs (Allies, Axis, Comintern), 3 the single country.
  Topography landGroups[4];
  Topography railGroups[4];
  SupplySourceList sources[4];

  // Hexes visited by the path searches of the last pass (benchmarks).
  long long searchVisits = 0;

 private:
  // A hex waiting in the search, reached from the city of that index (in the model's list).
  struct sOpenHex {
    int net;
    int cityIndex;
    int hex;
  };
  // One multi-source search over the hexes the side holds, from every city the owner draws on:
  // afterwards net(hex) is the best city value minus the cost of the way from that hex, ties
  // going to the city listed first.
  void searchFromCities(int bloc, int countryId, int ownerId);
  // Reads every grid cell's controller and terrain from the map into mapCells_.
  void takeMapCells();
  // What the search asks of hexes, worked out once per search.
  void prepareSearchRules(const sGameConsts& k);
  // The cities the owner draws on as the search's starting hexes (into open_); the lowest net.
  int seedCities(int bloc, int countryId, int ownerId, const sGameConsts& k);
  // Settles the hexes level by level of net value: a list per value, no ordering within one.
  void spreadByNetLevels(int lowest);
  // The same by a heap, for a span of values too wide for a list per value.
  void spreadByHeap();
  // Offers every neighbour of a settled hex the way through it; push(entry) queues an improved one.
  template <class Push>
  void relaxNeighbours(int at, int net, int cityIndex, Push&& push);
  // The unit's best city after the last search; gives the value the " RET" line shows.
  int sourceFor(cJednostka* unit, sSupplySource& out) const;
  static void logSource(const sSupplySource& s, int best);

  // A unit of findNearestCity's list with its best city's value and its source.
  struct sPendingSource {
    cJednostka* unit = nullptr;
    bool land = false;
    int best = 0;
    sSupplySource source;
  };
  std::vector<sPendingSource> pending_;
  std::vector<size_t> byOwner_;

  sHexGrid grid_;
  // The last search: per hex the best net value (kNoNet when unreached) and its city and cost.
  std::vector<int> net_;
  std::vector<cCity*> netCity_;
  std::vector<int> netCost_;
  std::vector<int> touched_;
  // The search's rules: whether a controller byte belongs (-1 not asked yet) and the entry cost
  // by terrain byte.
  int8_t belongsOf_[256] = {};
  int costOf_[256] = {};
  // Per grid cell the hex's controller (low byte) and terrain (high byte); held through a
  // supply pass, read afresh by a search outside one.
  std::vector<uint16_t> mapCells_;
  bool mapCellsHeld_ = false;
  std::vector<sOpenHex> open_;
  std::vector<std::vector<sOpenHex>> levels_;
  int searchedOwner_ = 0;
  int searchedBloc_ = 0;
  int searchedCountry_ = 0;
};

// Both cities stand on railway and the strategic moves manager links them for the country.
bool areCitiesRailConnected(const cCity* a, const cCity* b, int countryId);

}  // namespace vh
