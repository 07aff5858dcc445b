#pragma once
// cTemp: the current-player object, one per game (a member of cGra). It holds whose turn it
// is, the selection, the unit being moved with its path, the undo record of the last move,
// the planned land assault and the fog-of-war operations; it also chooses the turn order.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class cCountry;
class cUnit;
class cJednostka;
class cCity;
class cSupplyManager;
struct sHex;
struct sAssaultPlan;

// The game's countries in the order of countries.csv (ID = position + 1).
using CountryList = std::vector<std::unique_ptr<cCountry>>;

// One hex still to enter, with the action points spent on entering it.
struct sPathStep {
  int column;
  int row;
  int cost;
};

// A hex whose controller a move changed, with what the undo puts back.
struct sHexChange {
  int column = 0;
  int row = 0;
  int previousController = 0;
  uint8_t previousRail = 0;
  int previousRailRestore = 0;
};

// The record of the last completed move.
struct sMoveUndo {
  cUnit* unit = nullptr;  // null: nothing to undo
  int actionPointsBefore = 0;
  int startColumn = -1;
  int startRow = -1;
  std::vector<sHexChange> changedHexes;

  void undo(cUnit* unit);
  void clear();
};

class cTemp {
 public:
  cTemp() = default;
  ~cTemp();
  cTemp(const cTemp&) = delete;
  cTemp& operator=(const cTemp&) = delete;

  // --- movement
  void buildMovementPath(cUnit* unit, int targetColumn, int targetRow);
  // One hex of the move animation; true while steps remain.
  bool stepUnitMovement();

  // --- assault plan
  void createAssaultPlan(cUnit* defender, int column, int row, cUnit* const attackers[6]);
  void deleteAssaultPlan();
  void dropStaleAssaultPlan();
  // Marks what a click of the open assault plan acts on: the defender, and the own land units
  // next to it that may join the plan or leave it.
  void markAssaultChoices(int currentCountryId);

  // --- selection and status
  void selectHex(int column, int row);
  void resetSelection();
  void setHoveredHex(sHex* hex);
  void setStatusText(std::wstring_view text);

  // --- turn order, new turn, fog of war
  cCountry* determineCurrentCountry(const CountryList& countries);
  void startTurnOf(cCountry* country);
  cCountry* nextHumanCountry(const CountryList& countries);
  void centerOnCapital(bool animate);
  void resetMap(bool all);
  void discoverHexesInRange(int column, int row, int range, int value);

  // --- city regions and topography groups, built once per load
  // The nearest city over land of every land hex (null: water, or land no city reaches).
  void assignRegions();
  // The groups of cities (other than resources cities) connected with each other over land.
  void computeWorldTopography();
  void collectCityGroup(cCity* start, std::vector<cCity*>& group);
  // The region city of a hex; null outside the grid.
  cCity* regionAt(int column, int row) const;

  void createSupplyManager();
  void release();

  cCountry* currentCountry = nullptr;
  cUnit* movingUnit = nullptr;
  int conqueringCountry = 0;
  std::list<sPathStep> path;
  sAssaultPlan* assaultPlan = nullptr;
  sMoveUndo moveUndo;
  cSupplyManager* supplyManager = nullptr;
  std::vector<std::vector<cCity*>> topographyGroups;
  std::vector<cCity*> regionGrid;  // row * gridWidth + column
  std::vector<int> visitedGrid;    // only while the groups are built
  int gridWidth = 0;
  int gridHeight = 0;
  cCountry* lastPlayerCountry = nullptr;
  sHex* hoveredHex = nullptr;
  sHex* selectedHex = nullptr;
  cJednostka* selectedUnit = nullptr;
  int mapMode = 0;
  bool showActions = true;
};

// Strictly stronger: the ordering of the stable turn-order sorts.
bool politicalStrengthGreater(const cCountry* a, const cCountry* b);
// Drops every country that has finished its turn or is not human-controlled.
void keepUnfinishedHumanCountries(std::vector<cCountry*>& countries);

// An own land unit that still has action points and has not attacked may join an assault.
bool mayJoinAssault(const cJednostka& unit, int currentCountryId);

// Where the last move ended: the game screen selects it after a human move.
extern int gMoveEndColumn;
extern int gMoveEndRow;

}  // namespace vh
