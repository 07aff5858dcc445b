#pragma once
// cFleet: ships together at one sea node. The game owns its fleets; a fleet never owns its
// ships (each ship points back to its fleet).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"
#include "base/service.h"

namespace vh {

class cCommander;
class cJednostkaMorska;
struct sCombatResult;
struct sHex;
struct sWezelGrafuMorz;

enum eFleetFormation : int {
  FF_REGULAR = 0,
  FF_RAIDERS = 1,
};

// Counts every change of which fleets a game holds and where they lie (a fleet made, deleted or
// moved, the game's list reordered), so that the sea graph's fleets-by-node index knows when it
// is stale. A fleet in the game's list changes its node only through moveTo or leaveEnemyPort.
uint64_t fleetPlaceChanges();
void countFleetPlaceChange();

class cFleet {
 public:
  cFleet() { countFleetPlaceChange(); }
  ~cFleet() { countFleetPlaceChange(); }
  cFleet(const cFleet&) = delete;
  cFleet& operator=(const cFleet&) = delete;

  // A new fleet with the next fleet ID, this fleet's place and orders, and its marked ships
  // (which stay in this fleet too until removeMarkedShips).
  std::unique_ptr<cFleet> createFromMarkedShips() const;
  // Leaves the game's fleet list and is deleted: nothing may use the fleet afterwards.
  void destroy();
  // The player's or a script's name: at most kFleetNameMax characters, made safe for a row of
  // the fleets file as the reader makes it.
  void setName(std::wstring_view text);
  static constexpr size_t kFleetNameMax = 99;

  sWezelGrafuMorz* getSeaNode() const;
  int distanceToFriendlyPort() const;
  int totalStrengthPoints();  // also clears every ship's assigned sea zone
  int totalMaxStrengthPoints() const;
  int rollDamage() const;  // the sum of every ship's convoy damage roll
  cCommander* bestCommander() const;
  bool shipsShareZone(int& outZone) const;

  void clearShipMarks();
  void markShipsInZone(int zoneId);
  void removeMarkedShips();
  void transferMarkedShips(cFleet& target);
  void addShip(cJednostkaMorska* ship);

  // The largest MinimumPortSizeToEnter of the ships (0 without ships).
  int sizeClass() const;
  int updateReachableNodes();
  bool canReachNode(int nodeId);
  void moveTo(int nodeId);
  bool leaveEnemyPort();
  void markReachableNodes();

  int markAttackTargets(bool mark);
  int markShoreBombardmentTargets(bool mark);
  // Fires on the land unit of the hex when it is at war with the owner and not yet bombarded this
  // impulse; every ship of the fleet has then bombarded. False when nothing was fired on.
  bool bombardShore(sHex* hex, sCombatResult* result, bool allShips);
  int markReconHexes(bool mark);

  int ownerId = 0;
  std::vector<int> reachable;  // node IDs, filled by updateReachableNodes
  int id = 0;
  std::wstring name;
  int seaNodeId = -1;
  int formation = FF_REGULAR;
  std::vector<cJednostkaMorska*> ships;  // not owned
  bool hasMoved = false;
  int order = 0;  // the computer's fleet mode (eFleetAiMode)
  int destinationNodeId = -1;
  int invasionColumn = -1;
  int invasionRow = -1;
  bool active = true;
  // The computer's patrol: 0 coastal defence or convoy cover, 1 raiding; the sea zone
  // patrolled, -1 none.
  int patrolMode = 0;
  int patrolZone = -1;
};

// The computer opponent's modes of a fleet (its order field).
enum eFleetAiMode : int {
  FAM_NONE = 0,
  FAM_INVASION = 1,
  FAM_INVASION_SAILING = 2,
  FAM_TRANSPORT = 3,
  FAM_ESCORT = 4,
  FAM_PATROL = 5,
};

// The element at the index, or the last one past the end; null for an empty list.
cFleet* clampedFleetAt(const std::vector<cFleet*>& fleets, size_t index);

// fleets.csv: the fleets in file order (the list is replaced only on success). Sea-node IDs are
// checked against nodeCount when it is not negative, owners against countryCount when it is
// above 0; a failure names the file and line. Short rows are skipped with a warning.
sLoadResult readFleetsText(std::string_view bytes, std::wstring_view fileName, int nodeCount,
                           int countryCount, std::vector<std::unique_ptr<cFleet>>& fleets,
                           std::vector<std::wstring>* warnings = nullptr);
// The file as saves write it: "#Fleets", the column line, one ';'-ended row per fleet.
std::string fleetsText(const std::vector<std::unique_ptr<cFleet>>& fleets);

// Told before a fleet is deleted: the fleets dialog forgets it.
class iFleetWatch {
 public:
  virtual ~iFleetWatch() = default;
  virtual void fleetForgotten(cFleet* fleet) = 0;
};
VH_DECLARE_SERVICE(iFleetWatch, fleetWatch);

}  // namespace vh
