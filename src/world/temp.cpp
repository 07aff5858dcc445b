// The current-player object: move paths and their animation, the undo of a move, the planned
// assault and the selection.
#include "world/temp.h"

#include <algorithm>

#include <boost/format.hpp>

#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "gui/hint_box.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/city.h"
#include "world/fleets_dialog_opener.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/panel_view.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

// Where the last finished move ended; both stay -1 until stepUnitMovement ends a move.
int gMoveEndColumn = -1;
int gMoveEndRow = -1;

namespace {

cMap* gameMap() {
  cModel* game = gModel();
  return game ? game->map.get() : nullptr;
}

// An unknown country counts as strength 0.
int politicalStrengthOf(int countryId) {
  cCountry* c = countryById(countryId);
  return c ? c->politicalStrength : 0;
}

// One cell of the work grid of a path.
struct sPathCell {
  bool reachable = false;
  // Total cost from the unit's hex to this one, not the cost of the last step.
  int cost = -1;
  int column = 0;
  int row = 0;
  // Points back towards the unit: the neighbour in this direction is the previous hex of the
  // route. It is -1 on the unit's own hex.
  int direction = -1;
};

// The square grid centred on the unit in which the walk back follows the range's directions.
class cPathGrid {
 public:
  // The grid reaches one hex further than the action points on each side. With 4 points the side
  // is 11 and the centre 5, covering offsets -5 to 5; negative points count as 0 and give a side
  // of 3.
  cPathGrid(int unitColumn, int unitRow, int actionPoints)
      : side_(2 * std::max(0, actionPoints) + 3),
        centre_((side_ - 1) / 2),
        unitColumn_(unitColumn),
        unitRow_(unitRow),
        cells_(static_cast<size_t>(side_) * side_) {}

  // The cell of a map position; null outside the grid.
  sPathCell* at(int column, int row) {
    // With the unit at (10,20) and 4 action points, map hex (12,19) becomes x = 7, y = 4, which is
    // cell 4 * 11 + 7 = 51.
    int x = column - unitColumn_ + centre_;
    int y = row - unitRow_ + centre_;
    if (x < 0 || y < 0 || x >= side_ || y >= side_) return nullptr;
    return &cells_[static_cast<size_t>(y) * side_ + x];
  }
  int cellCount() const { return side_ * side_; }

 private:
  // side_ must stay declared before centre_ and cells_, since members are initialised in
  // declaration order and both are computed from it.
  int side_;
  int centre_;
  int unitColumn_;
  int unitRow_;
  std::vector<sPathCell> cells_;
};

// Declared early because buildMovementPath calls it and its body stands at the end of the file.
void playMovementSound(const cJednostka& unit);

// A data text with boost-style numbered placeholders ("%1%") filled with one number; a text
// that does not take it is shown as it stands.
std::wstring fillNumberedPlaceholders(const wchar_t* text, int value) {
  try {
    return (boost::wformat(text) % value).str();
  } catch (const boost::io::format_error&) {
    return text;
  }
}

// The global DiplomaticStrength/AdvantageNeededToTakeOwnershipWhenAtackingFromAlliedTerritory.
int advantageToTakeOwnership() {
  cModel* game = gModel();
  return game ? game->consts.getInt(
                    kSlot_DiplomaticStrength_AdvantageNeededToTakeOwnershipWhenAtackingFromAlliedTerritory)
              : 0;
}

// The name of the sea-graph node whose marker the hex carries; empty when none.
std::wstring seaNodeNameAt(const sHex& hex) {
  cModel* game = gModel();
  // A marker of 0 means the hex carries no sea node.
  if (!game || hex.seaNodeMarker == 0) return {};
  const sWezelGrafuMorz* node = game->seaGraph.getNode(hex.seaNodeMarker);
  return node ? node->name : std::wstring();
}

}  // namespace

cTemp::~cTemp() { release(); }

// Records the state needed for an undo, then fills path with the steps from the unit to the
// target, ready for stepUnitMovement to take from the front. The route comes from the unit's
// range, whose entries each name the direction back to the hex before.
void cTemp::buildMovementPath(cUnit* unit, int targetColumn, int targetRow) {
  auto* mover = dynamic_cast<cJednostka*>(unit);
  if (!unit) return;
  auto* land = dynamic_cast<cJednostkaLadowa*>(unit);
  if (land) land->specialMoveUsed = false;

  // The snapshot is taken before anything moves, and it replaces the record of the previous move,
  // so one move at most can be undone.
  moveUndo.unit = unit;
  moveUndo.actionPointsBefore = mover ? mover->actionPoints : 0;
  moveUndo.startColumn = unit->col;
  moveUndo.startRow = unit->row;
  moveUndo.changedHexes.clear();

  cMap* map = gameMap();
  conqueringCountry = map ? map->getHex(unit->col, unit->row)->controllerId : 0;
  movingUnit = unit;
  path.clear();

  int actionPoints = mover ? mover->actionPoints : 0;
  cPathGrid grid(unit->col, unit->row, actionPoints);
  // The unit's own hex is entered as reachable at cost 0, so the walk back finds a valid
  // predecessor for the first step.
  if (sPathCell* own = grid.at(unit->col, unit->row)) *own = {true, 0, unit->col, unit->row, -1};
  static const std::vector<sReachableHex> kNoRange;
  for (const sReachableHex& e : mover ? mover->rangeWithDirections() : kNoRange) {
    sPathCell* cell = grid.at(e.column, e.row);
    if (!cell) {
      logLine(L"Range hex (%i,%i) lies outside the path grid; skipped", e.column, e.row);
      continue;
    }
    *cell = {true, e.cost, e.column, e.row, e.direction};
  }

  // A neighbouring target is a single step and does not need the walk back, which lets a unit
  // enter it even when its range does not list it.
  if (hexDistance(unit->col, unit->row, targetColumn, targetRow) == 1) {
    const sPathCell* cell = grid.at(targetColumn, targetRow);
    // Outside the range the step costs all remaining action points: a unit with 3 left pays 3.
    int cost = cell && cell->reachable ? cell->cost : actionPoints;
    path.push_back({targetColumn, targetRow, cost});
    // A land unit that began with no action points spends its special move on this one step.
    if (land && land->startingActionPoints == 0) land->specialMoveUsed = true;
  } else {
    // The walk starts at the target and goes back to the unit, so steps are pushed to the front to
    // end up in marching order.
    int column = targetColumn, row = targetRow;
    // A walk longer than the grid has cells can only be a loop in the range's directions.
    for (int guard = grid.cellCount(); !(column == unit->col && row == unit->row); --guard) {
      sPathCell* cell = grid.at(column, row);
      int prevColumn = column, prevRow = row;
      sPathCell* prev = nullptr;
      // The walk breaks when the hex is off the grid or out of range, when the guard has run out,
      // or when the direction leads to no neighbour.
      if (cell && cell->reachable && guard > 0 &&
          cMap::neighbourPosition(column, row, cell->direction, prevColumn, prevRow))
        prev = grid.at(prevColumn, prevRow);
      if (!prev || !prev->reachable) {
        logLine(L"Path to (%i,%i) broken at hex (%i,%i); the move is dropped", targetColumn, targetRow,
                column, row);
        // The fields set above are taken back, so a broken route leaves no half-built path for
        // stepUnitMovement.
        path.clear();
        movingUnit = nullptr;
        conqueringCountry = 0;
        return;
      }
      // Range costs are totals, so one step is the difference: reaching this hex for 5 and the one
      // before for 3 makes a step of 2.
      int cost = cell->cost - prev->cost;
      path.push_front({column, row, cost});
      logLine(L"Adding hex (%i,%i) to path (cost %i)", column, row, cost);
      column = prevColumn;
      row = prevRow;
    }
  }

  if (mover) playMovementSound(*mover);
}

// Carries out one step of path per call and returns true while steps remain. On the last step, or
// when an enemy blocks the way, it places the unit on its hex and clears the moving state.
bool cTemp::stepUnitMovement() {
  if (path.empty()) return false;
  cMap* map = gameMap();
  cUnit* unit = movingUnit;
  if (!map || !unit) {
    path.clear();
    return false;
  }
  // By default the entered hex goes to whoever controls the hex the unit is leaving; the tests
  // further down may choose another country.
  conqueringCountry = map->getHex(unit->col, unit->row)->controllerId;
  sPathStep step = path.front();
  sHex* next = map->getHex(step.column, step.row);
  // Just a unit at war with the mover stops it here; other units on the way do not.
  if (next->unit && next->unit != unit && countriesAtWar(next->unit->ownerId, unit->ownerId)) {
    // An enemy revealed on the way: the unit stays where it is.
    path.clear();
  } else {
    // Read before the unit's position changes, because afterwards the same expression would give
    // the entered hex.
    int oldController = map->getHex(unit->col, unit->row)->controllerId;
    unit->col = step.column;
    unit->row = step.row;
    if (auto* mover = dynamic_cast<cJednostka*>(unit)) mover->addActionPoints(-step.cost);
    sHex* entered = map->getHex(step.column, step.row);
    // Entering a hex whose controller is not at war with the mover leaves that controller in
    // place.
    if (!countriesAtWar(unit->ownerId, entered->controllerId)) conqueringCountry = entered->controllerId;
    cCountry* mine = countryById(unit->ownerId);
    // A strong enough mover takes the hex for itself rather than for the country it set out from,
    // and this overrides the choice above. With a needed advantage of 20 and an old controller of
    // strength 50, it needs at least 70.
    if (mine && countryById(oldController) &&
        mine->politicalStrength >= politicalStrengthOf(oldController) + advantageToTakeOwnership())
      conqueringCountry = unit->ownerId;
    int owner = entered->ownerId;
    // Land taken from a foreign controller goes back to its owner when that owner is an ally of
    // the country about to receive it.
    if (owner != 0 && conqueringCountry != 0 && owner != entered->controllerId &&
        owner != conqueringCountry && countryAlliedWith(owner, conqueringCountry))
      conqueringCountry = owner;
    map->conquerHex(conqueringCountry, step.column, step.row);
    path.pop_front();
    if (!path.empty()) return true;
  }
  // Reached both after the last step and after a blocked one; the hex learns of the unit here, not
  // at the hexes passed on the way.
  map->getHex(unit->col, unit->row)->unit = unit;
  movingUnit = nullptr;
  conqueringCountry = 0;
  gMoveEndColumn = unit->col;
  gMoveEndRow = unit->row;
  return false;
}

// Puts the last moved unit back with its action points and restores the recorded hexes. The
// request is refused unless who is that very unit.
void sMoveUndo::undo(cUnit* who) {
  if (!unit) {
    logLine(stringBase().getText("undo_impossible._no_unit_has_moved_yet!"));
    return;
  }
  if (who != unit) {
    logLine(stringBase().getText("undo_impossible._only_last_unit_moved_may_undo_its_movement."));
    return;
  }
  logLine(formatText("conducting_undo_movement._hexes_to_change:%i,_start_coords(%i,%i)",
                     static_cast<int>(changedHexes.size()), startColumn, startRow));
  cModel* game = gModel();
  cMap* map = game ? game->map.get() : nullptr;
  if (map) {
    // The present hex is emptied before the start hex is filled; if both are the same hex, the
    // other order would erase the unit. It must also happen before the coordinates below change.
    map->getHex(unit->col, unit->row)->unit = nullptr;
    map->getHex(startColumn, startRow)->unit = unit;
  }
  unit->col = startColumn;
  unit->row = startRow;
  if (auto* j = dynamic_cast<cJednostka*>(unit)) {
    j->setActionPoints(actionPointsBefore);
    if (auto* land = dynamic_cast<cJednostkaLadowa*>(unit)) land->specialMoveUsed = false;
  }
  if (map) {
    for (const sHexChange& c : changedHexes) {
      if (!map->isInside(c.column, c.row)) continue;
      sHex* hex = map->getHex(c.column, c.row);
      hex->setController(c.previousController);
      // The railway is put back only where the hex had one before the move and has none now.
      if (c.previousRail != 0 && hex->rail == 0) map->setRailState(c.column, c.row, 1);
      // Written last, so the recorded value stands whatever the calls above do to the hex.
      hex->railRestore = static_cast<uint8_t>(c.previousRailRestore);
    }
  }
  // Read now because unit is set to null before the function ends.
  bool land = unit->category == UC_LAND;
  if (game) {
    // Selecting comes after the unit is back on its start hex, since selectHex picks up the unit
    // it finds there.
    game->temp.selectHex(startColumn, startRow);
    game->temp.mapMode = land ? 4 : 12;
  }
  // Forgetting the unit makes a second undo of the same move report that there is nothing to take
  // back.
  unit = nullptr;
  changedHexes.clear();
  refreshPanel(PANEL_UNIT);
}

void sMoveUndo::clear() {
  unit = nullptr;
  changedHexes.clear();
  refreshPanel(PANEL_UNIT);
}

// Replaces any open plan, which this object owns through a raw pointer. The units are only
// referred to; a null attackers array leaves the six slots empty.
void cTemp::createAssaultPlan(cUnit* defender, int column, int row, cUnit* const attackers[6]) {
  deleteAssaultPlan();
  assaultPlan = new sAssaultPlan;
  assaultPlan->defender = defender;
  assaultPlan->targetCol = column;
  assaultPlan->targetRow = row;
  for (int d = 0; d < 6; ++d) assaultPlan->attackers[d] = attackers ? attackers[d] : nullptr;
}

void cTemp::deleteAssaultPlan() {
  delete assaultPlan;
  // The null pointer marks that no plan is open and makes a repeated call do nothing.
  assaultPlan = nullptr;
}

// Drops a plan once its defender has been attacked or one of its attackers has already attacked.
// Plans with at most one participant are left alone.
void cTemp::dropStaleAssaultPlan() {
  if (!assaultPlan || assaultPlan->participantCount() <= 1) return;
  bool stale = false;
  if (auto* d = dynamic_cast<cJednostka*>(assaultPlan->defender)) stale = d->wasAttacked != 0;
  for (cUnit* a : assaultPlan->attackers)
    if (auto* j = dynamic_cast<cJednostka*>(a); j && j->attacked) stale = true;
  if (stale) deleteAssaultPlan();
}

// The marks of an open assault plan: its defender's hex and the hexes of its possible attackers.
constexpr uint32_t kAssaultChoiceMarks = HL_BOMBARD | HL_DEPLOY;

bool mayJoinAssault(const cJednostka& unit, int currentCountryId) {
  return unit.category == UC_LAND && unit.ownerId == currentCountryId && unit.actionPoints > 0 &&
         !unit.attacked;
}

void cTemp::markAssaultChoices(int currentCountryId) {
  cMap* map = gameMap();
  if (!map || !assaultPlan || !map->isInside(assaultPlan->targetCol, assaultPlan->targetRow)) return;
  // Old marks are cleared first, so the method can be called again after each change to the plan.
  map->clearHighlights(kAssaultChoiceMarks, false);
  map->getHex(assaultPlan->targetCol, assaultPlan->targetRow)->setHighlight(HL_BOMBARD, -1);
  for (int d = 0; d < 6; ++d) {
    int c = -1, r = -1;
    // At the map's edge some of the six directions have no hex and are skipped.
    if (!cMap::neighbourPosition(assaultPlan->targetCol, assaultPlan->targetRow, d, c, r) ||
        !map->isInside(c, r))
      continue;
    sHex* hex = map->getHex(c, r);
    const auto* unit = dynamic_cast<const cJednostka*>(hex->unit);
    // Units already in the plan stay marked even if they no longer pass mayJoinAssault, for
    // example with no action points left.
    if (unit && (assaultPlan->hasAttacker(unit) || mayJoinAssault(*unit, currentCountryId)))
      hex->setHighlight(HL_DEPLOY, -1);
  }
}

// Makes a hex the selection, describes it in the status line, and highlights either that hex or
// its whole sea zone. A sea node holding own ships may open the fleets dialog as the last step.
void cTemp::selectHex(int column, int row) {
  cMap* map = gameMap();
  // An empty map has no first hex for getHex to fall back on.
  if (!map || map->hexCount() == 0) return;
  const sHex* previous = selectedHex;
  selectedHex = map->getHex(column, row);  // off the map: the first hex
  sHex* hex = selectedHex;
  refreshPanel(PANEL_HEX);
  refreshPanel(PANEL_DIPLOMACY);

  static const char* const kTerrain[] = {"terrain_water",    "terrain_plain", "terrain_forest",
                                         "terrain_rough",    "terrain_swamp", "terrain_hill",
                                         "terrain_mountain", "terrain_desert"};
  // The table has eight names, so terrain values from 8 up get the text for unknown terrain.
  std::wstring terrain = stringBase().getText(hex->terrain < 8 ? kTerrain[hex->terrain] : "terrain_unknown");
  std::wstring place = L"-";
  if (hex->city)
    place = hex->city->name;
  else if (std::wstring node = seaNodeNameAt(*hex); !node.empty())
    place = node;
  static const char* const kWeather[] = {"weather_good", "weather_snow", "weather_mud"};
  std::wstring weather = L"-";
  // Values 0 to 2 index the three names; water hexes and other values keep the dash.
  if (!hex->isWater() && hex->weather >= 0 && hex->weather <= 2)
    weather = stringBase().getText(kWeather[hex->weather]);
  std::wstring fortification =
      hex->fortification != 0
          ? fillNumberedPlaceholders(stringBase().getText("fortification_%d"), hex->fortification)
          : std::wstring(stringBase().getText("fortification_no"));
  setStatusText(formatText("hex_desc_%d|%d,_%s,_%s,_%s,%s", static_cast<int>(hex->column),
                           static_cast<int>(hex->row), terrain, place, weather, fortification));

  // Cleared up front, so selecting a sea zone leaves no unit selected from before.
  selectedUnit = nullptr;
  // A new selection also lifts the map-wide dimming a rebase range left around the last one.
  map->clearHighlights(0xFFFFFFFFu, hex != previous);
  // Land hexes and hexes without a sea zone are selected singly; the others mark their zone.
  if (hex->seaZoneId == 0 || hex->isLand()) {
    hex->setHighlight(HL_SELECTED, -1);
    // The cast gives null for a unit that is not a cJednostka, which then counts as no unit
    // selected.
    if (hex->unit) selectedUnit = dynamic_cast<cJednostka*>(hex->unit);
    refreshPanel(PANEL_UNIT);
    if (settings().autoShowingPanels.load()) setPanelHidden(PANEL_UNIT, selectedUnit == nullptr);
  } else {
    map->markSeaZoneHexes(hex->seaZoneId, HL_SEA_ZONE, false);
  }
  // The fleets of the viewing country at a sea node: its fleets dialog, when nothing else is open.
  cModel* game = gModel();
  iFleetsDialogOpener& opener = fleetsDialogOpener();
  if (game && game->mapActionMode != 8 && hex->isWater() && hex->seaNodeMarker != 0 &&
      !opener.anyDialogOpen())
    if (const sWezelGrafuMorz* node = game->seaGraph.getNode(hex->seaNodeMarker);
        node && node->countOwnShips() > 0)
      opener.openFleetsDialog(hex->seaNodeMarker);
}

void cTemp::resetSelection() {
  selectedHex = nullptr;
  refreshPanel(PANEL_HEX);
  // Without auto-showing, the unit and hex panels keep the state the player gave them.
  if (settings().autoShowingPanels.load()) {
    setPanelHidden(PANEL_UNIT, true);
    setPanelHidden(PANEL_HEX, true);
  }
  // The attack panel is hidden whatever the auto-showing setting says.
  setPanelHidden(PANEL_ATTACK, true);
  selectedUnit = nullptr;
  if (cMap* map = gameMap()) map->clearHighlights(0xFFFFFFFFu, false);
  refreshPanel(PANEL_UNIT);
}

void cTemp::setStatusText(std::wstring_view text) {
  std::wstring line(text);
  // The status line is a single line, so line breaks in a text become spaces.
  std::replace(line.begin(), line.end(), L'\n', L' ');
  setStatusLine(line);
}

namespace {
// The node whose marker stands on the hex: a port's or zone's own-unit hex, its enemy-unit hex,
// or a sea zone's main hex.
sWezelGrafuMorz* markerNodeAt(const sHex* hex) {
  cModel* m = gModel();
  if (!hex || !m || !m->map || hex->seaNodeMarker == 0) return nullptr;
  sWezelGrafuMorz* node = m->seaGraph.getNode(hex->seaNodeMarker);
  if (!node) return nullptr;
  const int col = hex->column, row = hex->row;
  // The number on the hex is not enough: the hex must also be one of the node's marker positions.
  // The main hex counts for sea zones alone, so a port's main hex gives null unless a unit marker
  // stands there.
  const bool marker = (col == node->ownUnitColumn && row == node->ownUnitRow) ||
                      (col == node->enemyUnitColumn && row == node->enemyUnitRow) ||
                      (node->kind == SNK_SEA_ZONE && col == node->mainColumn && row == node->mainRow);
  return marker ? node : nullptr;
}
}  // namespace

void cTemp::setHoveredHex(sHex* hex) {
  // Repeated calls for the same hex end here, so the hint is not set again while the pointer stays
  // put.
  if (hex == hoveredHex) return;
  hoveredHex = hex;
  // A sea node's marker shows the node's hint; leaving it takes the hint away.
  sWezelGrafuMorz* node = markerNodeAt(hex);
  if (node)
    hintBox().setHoverable(node);
  else if (dynamic_cast<sWezelGrafuMorz*>(hintBox().hoverable))
    hintBox().setHoverable(nullptr);
}

void cTemp::createSupplyManager() {}

// Deletes the assault plan, the one object held here by raw pointer, and forgets the units without
// deleting them. The undo fields are emptied directly because sMoveUndo::clear would also refresh
// a panel, and the destructor comes through here.
void cTemp::release() {
  deleteAssaultPlan();
  moveUndo.unit = nullptr;
  moveUndo.changedHexes.clear();
  path.clear();
  movingUnit = nullptr;
  regionGrid.clear();
  visitedGrid.clear();
  topographyGroups.clear();
}

namespace {
// A move ordered on the map or by the computer sounds like the troops that make it.
void playMovementSound(const cJednostka& unit) {
  const auto* land = dynamic_cast<const cJednostkaLadowa*>(&unit);
  // Land units with other orders, and units that are not land units, move without a sound.
  if (!land || (land->aiOrder != 5 && land->aiOrder != 6)) return;
  // Divisions and corps of one arm share a sound; types not listed stay silent.
  switch (unit.type) {
    case UT_INFANTRY_DIVISION:
    case UT_INFANTRY_CORPS:
      playSoundEffect(kSoundInfantryMarching);
      break;
    case UT_MECHANIZED_DIVISION:
    case UT_MECHANIZED_CORPS:
      playSoundEffect(kSoundTruckDriving);
      break;
    case UT_ARMOURED_DIVISION:
    case UT_ARMOURED_CORPS:
      playSoundEffect(kSoundTankRolling);
      break;
    default:
      break;
  }
}
}  // namespace

}  // namespace vh
