#pragma once
// The sea graph: sea zones and ports (node ID = position + 1) and their directed links. A link
// through a strait hex is open only to that hex's controller and its allies. Every node keeps,
// for one viewing country at a time, the own, allied and spotted enemy ships lying there.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gui/hint_box.h"

namespace vh {

class cFleet;
class cUnit;
class cJednostkaMorska;
struct sCombatResult;
struct sHex;
struct sHexDrawContext;
class cCountry;

enum eSeaNodeKind : int {
  SNK_PORT = 0,
  SNK_SEA_ZONE = 1,
};

struct sSeaLink {
  int neighbourId = 0;
  int straitColumn = -1;  // -1: open water
  int straitRow = -1;
};

struct sConvoyPassage {
  int ownerId = 0;
  int departureNodeId = 0;
  int arrivalNodeId = 0;
  bool operator==(const sConvoyPassage&) const = default;
};

constexpr int kShipTypes = 6;  // ship types 40..45
enum eShipGroup : int { SG_OWN = 0, SG_ALLIED = 1, SG_ENEMY = 2 };

// While true, a port's marker shows only the viewing country's own ships.
extern bool portMarkersOwnShipsOnly;

struct sWezelGrafuMorz : public cHoverable {
  int id = 0;
  int kind = SNK_SEA_ZONE;
  int sizeMax = 0;
  int sizeCurrent = 0;
  // Read from a save only: the size current as held, which events may raise above size max;
  // -1 when the file has no such column.
  int sizeCurrentHeld = -1;
  // Read from a save only: the row held the view the node last showed (its ship counts and
  // marker ships). The marker ships' IDs wait here until the fleets are read; -1 for none.
  bool viewHeld = false;
  int heldOwnShipId = -1;
  int heldEnemyShipId = -1;
  std::wstring name;  // at most 127 characters
  int mainColumn = 0;
  int mainRow = 0;
  cUnit* shownOwnShip = nullptr;  // not owned
  int ownUnitColumn = 0;
  int ownUnitRow = 0;
  cUnit* shownEnemyShip = nullptr;  // not owned
  int enemyUnitColumn = 0;
  int enemyUnitRow = 0;
  std::vector<sSeaLink> links;
  std::set<int> convoyOwnersThisTurn;
  std::set<int> convoyOwnersLastTurn;
  std::vector<sConvoyPassage> passagesLastTurn;
  std::vector<sConvoyPassage> passagesThisTurn;
  std::array<std::array<int, kShipTypes>, 3> shipCounts{};  // [eShipGroup][type - 40]

  // The hint box's content over the node's marker (sea_node_hint.cpp): the name, a port's size
  // and the ships there by type for the sides the viewing country may know of.
  int* getSize(int size[2]) override;
  void draw(float x, float y) override;
  std::vector<int> hintGroups() const;  // eShipGroup values, in row order

  int countOwnShips() const;
  int countSpottedEnemyShips() const;
  void resetShipCounts(bool keepEnemy);
  bool hadEnemyConvoysLastTurn(int countryId) const;
  void recordConvoyPassage(const sConvoyPassage& passage);
  void startNewTurn();
  void assignBestCommander(int countryId);
  int distanceToFriendlyPort(int countryId) const;

  // Naval visibility for the graph's viewing country. The forms taking `here` are given the
  // fleets at the node in the model's order (what cSeaGraph::fleetsAt gives), so that a pass over
  // every node goes through the fleets once.
  void updateNavalVisibility(bool roll);
  void updateNavalVisibility(bool roll, const std::vector<cFleet*>& here);
  void updateVisibilityFor(int viewingCountryId, bool roll);
  // A pass's first step: the own and allied ships (set to 6) and the enemy ones (set to 6 unless
  // the pass rolls) counted and listed in the fleets' order.
  void sortShipsBySide(bool roll, const std::vector<cFleet*>& here, std::vector<cJednostkaMorska*>& own,
                       std::vector<cJednostkaMorska*>& enemy);
  // The percent chance the viewer spots an enemy ship here, from the ships counted.
  int enemySightingChance(int viewer) const;
  // The ships counted as their spotted levels hold them, without rolling any sighting again (the
  // view a save kept); only the marker ships are picked. A node whose save held its view keeps
  // that view as it was, counts and marker ships alike.
  void recountSeenShips();
  void recountSeenShips(const std::vector<cFleet*>& here);
  void chooseMarkerShips(bool pickOwn, bool pickEnemy);
  void chooseMarkerShips(bool pickOwn, bool pickEnemy, const std::vector<cFleet*>& here);
  void discountFleetShips(const cFleet& fleet);
  cUnit* findInterceptor(int attackerCountryId) const;
  // A nuclear strike on the port: its present size drops to 1 and about half the ships there
  // are destroyed (sea_strikes.cpp).
  void nuclearStrike(sCombatResult& result);
  // An aircraft's (or a carrier's) strike on this port or sea zone at the hex: the port may lose
  // a size point; enemy ships may be hit, sunk and fire back; every side gets a report.
  void bombard(sCombatResult& result, cUnit* attacker, sHex* hex);
  // The enemy ships a strike on this node hits: each examined ship, in fleet and ship order,
  // with one d100 against its chance.
  std::vector<cJednostkaMorska*> chooseStrikeTargets(const cUnit& attacker) const;

  // What belongs to this node at the hex (col, row) at (x, y): the shown own ship and the port
  // sprite of the present size at the own-unit hex, the shown enemy ship at the enemy-unit hex,
  // the sea-zone marker and name at a sea zone's main hex (map_marks.cpp).
  void drawMarker(const sHexDrawContext& ctx, float x, float y, int col, int row, bool hideMarks,
                  bool skip) const;
};

// The marker of the node that the hex's sea-node field names, if any.
void drawSeaNodeMarkerAt(const sHex& hex, const sHexDrawContext& ctx, float x, float y);

class cSeaGraph {
 public:
  int nodeCount() const { return static_cast<int>(nodes.size()); }
  // The node of that ID; null for an ID that names none. Nodes keep their address for the
  // graph's lifetime.
  sWezelGrafuMorz* getNode(int id);
  const sWezelGrafuMorz* getNode(int id) const;
  // Appends a node; its ID becomes its position + 1.
  sWezelGrafuMorz& addNode(const sWezelGrafuMorz& node);
  int findNodeAtHex(int column, int row) const;  // ID of the first node whose main hex it is, else -1
  int adjacentSeaZone(int nodeId) const;         // first linked sea zone, else -1
  bool isPassageOpen(int fromId, int toId, int countryId) const;
  // Whether the link's strait (if any) lets the country through.
  bool isLinkOpen(const sSeaLink& link, int countryId) const;
  void startNewTurn();
  // At a sea zone on a convoy's route, one enemy fleet and every enemy raider there may attack
  // the owner's convoy that carries pointsUsed transport points: the losses are added to
  // pointsLost (never above pointsUsed) and the node's name and the attacks appended to
  // details, ended with a newline when asked.
  void attackConvoy(int ownerId, int nodeId, int pointsUsed, int& pointsLost, std::wstring& details,
                    bool endWithNewline) const;
  // The percent chance that an enemy fleet finds a convoy with that much left to lose.
  static int convoyInterceptionChance(int pointsCarried, int pointsLost);
  void updateAllVisibility(int viewingCountryId, bool roll);
  void recountAllVisibility(int viewingCountryId);
  // The live game's fleets at the node, in the game's list order. An index kept by node and
  // made again only after the fleets changed (fleetPlaceChanges), so a question costs the
  // fleets there, not every fleet of the game; used under the game's lock, as the fleets are.
  const std::vector<cFleet*>& fleetsAt(int nodeId) const;
  // The marker ships a save's nodes held, once its fleets are read: a ship of a fleet at the
  // node, else none.
  void takeHeldMarkerShips(const std::vector<std::unique_ptr<cFleet>>& fleets);
  void clear() { nodes.clear(); }

  // The route from one node to another for the country, both ends included; false (out empty)
  // when there is none. Of equally short routes, the one whose last hop comes from the node
  // reached last wins.
  bool findPath(int fromId, int toId, int countryId, bool friendlyPortsOnly, std::vector<int>& out);
  // Nodes the last findPath examined (benchmarks).
  int lastSearchVisits() const { return lastVisits_; }

  // sea_nodes.csv: nodes in ID order. On failure *error names the file and line and the graph
  // is left unchanged. Warnings (hexes off the map) go to the log and to *warnings.
  bool readNodes(std::string_view bytes, std::wstring_view fileName, std::wstring* error,
                 std::vector<std::wstring>* warnings = nullptr);
  // sea_edges.csv: one directed link per row ("A;B" open water, "A;B;column;row" a strait).
  bool readEdges(std::string_view bytes, std::wstring_view fileName, std::wstring* error,
                 std::vector<std::wstring>* warnings = nullptr);
  std::string writeNodes() const;
  // sea_edges.csv of the links, each direction a row ("A;B" or "A;B;column;row").
  std::string writeEdges() const;
  // Marks the live map's hexes for every node (marker hexes; ports' own sea-zone hexes).
  void placeOnMap(std::vector<std::wstring>* warnings = nullptr);
  // Every port city of the live game must have a node; the missing ones are listed in *error.
  bool checkPortCities(std::wstring* error) const;
  // Every port links to a sea zone: a fleet in a captured port leaves through it.
  bool checkPortsReachTheSea(std::wstring* error) const;

  std::vector<std::unique_ptr<sWezelGrafuMorz>> nodes;
  int viewingCountryId = 0;

  // A node's ships as a sighting pass (not rolling) sorted them for a viewer: own and allied,
  // then enemy ones, in the pass's order, with the counts before any enemy was rolled for.
  struct sKeptSightings {
    int viewer = 0;
    uint64_t fleetChanges = 0;
    const std::vector<cFleet*>* here = nullptr;
    size_t fleets = 0;
    std::array<std::array<int, kShipTypes>, 3> counts{};
    std::vector<cJednostkaMorska*> own;
    std::vector<cJednostkaMorska*> enemy;
  };
  // While one lives, a pass that does not roll, made again at a node for the viewer of that
  // node's last pass, takes the ships' sides from that pass instead of going through every ship
  // again: a carrier's search repeats its passes over the same nodes for every carrier, and a
  // node may hold every ship of the game. Its owner vouches that nothing but those passes changes
  // the fleets, the relations or the ships' spotted levels while it lives (one worker step).
  class cRepeatedSightings {
   public:
    explicit cRepeatedSightings(cSeaGraph& graph) : graph_(graph) { ++graph_.repeatedSightings_; }
    ~cRepeatedSightings() {
      if (--graph_.repeatedSightings_ == 0) graph_.keptSightings_.clear();
    }
    cRepeatedSightings(const cRepeatedSightings&) = delete;
    cRepeatedSightings& operator=(const cRepeatedSightings&) = delete;

   private:
    cSeaGraph& graph_;
  };
  // The sides a pass at the node kept for the viewer over these fleets, or null.
  const sKeptSightings* keptSightings(int nodeId, int viewer, const std::vector<cFleet*>& here) const;
  // Where a pass that does not roll keeps its sides, while a cRepeatedSightings lives; else null.
  // Any other pass at the node forgets them (forgetSightings).
  sKeptSightings* keepSightings(int nodeId, int viewer, const std::vector<cFleet*>& here);
  void forgetSightings(int nodeId);

 private:
  struct sFleetIndex {
    uint64_t changes = 0;
    const void* list = nullptr;  // the game's fleet list it was made of
    size_t count = 0;
    bool made = false;
    std::unordered_map<int, std::vector<cFleet*>> at;
  };
  int lastVisits_ = 0;
  mutable sFleetIndex fleetIndex_;
  int repeatedSightings_ = 0;
  std::unordered_map<int, sKeptSightings> keptSightings_;
};

// The chance in percent that a strike takes a size point off a port: the attacker's aircraft
// level against the controller's artillery level, each times its country's multiplier, 0..100.
int portDamageChance(const cCountry* attacker, const cCountry* controller);
// A ship's chance to be hit by a strike on its node before the drop for ships already hit.
int shipStrikeBaseChance(const cUnit& attacker, const cJednostkaMorska& ship);

// Links to the nearest port held by the country or an ally; -1 when none is reachable.
int seaDistanceToFriendlyPort(int fromId, int countryId, int nodeCount);

// Reads the scenario's sea graph: "sea_nodes.csv" from the folder and "sea_edges.csv" from the
// scenario folder, places it on the live map and checks the map's sea zones against it.
bool loadSeaGraph(cSeaGraph& graph, const std::filesystem::path& nodesFile,
                  const std::filesystem::path& edgesFile, std::wstring* error,
                  std::vector<std::wstring>* warnings = nullptr);

}  // namespace vh
