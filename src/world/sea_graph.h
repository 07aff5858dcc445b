#pragma once
// The sea graph: sea zones and ports (node ID = position + 1) and their links. A link through
// a strait hex is open only to that hex's controller and its allies.
#include <string>
#include <vector>

namespace vh {

class cJednostkaMorska;

enum eSeaNodeKind : int {
  SNK_PORT = 0,
  SNK_SEA_ZONE = 1,
};

struct sSeaLink {
  int neighbourId = 0;
  int straitColumn = -1;
  int straitRow = -1;
};

struct sWezelGrafuMorz {
  int id = 0;
  int kind = SNK_SEA_ZONE;
  int sizeMax = 0;
  int sizeCurrent = 0;
  std::wstring name;
  int mainColumn = 0;
  int mainRow = 0;
  std::vector<sSeaLink> links;
  // The ships the node shows for the viewing country: one of its own and one of an enemy.
  cJednostkaMorska* ownMarkerShip = nullptr;
  cJednostkaMorska* enemyMarkerShip = nullptr;

  // Chooses the shown own and/or enemy ship again among the fleets at the node.
  void chooseMarkerShips(bool pickOwn, bool pickEnemy);
  // Ships at the node without a commander get the best free one (countryId <= 0: every
  // country with fleets here).
  void assignBestCommander(int countryId);
};

class cSeaGraph {
 public:
  int nodeCount() const { return static_cast<int>(nodes.size()); }
  // The node of that ID; null for an ID that names none.
  sWezelGrafuMorz* getNode(int id);
  const sWezelGrafuMorz* getNode(int id) const;
  int findNodeAtHex(int column, int row) const;  // ID of the first node whose main hex it is, else -1
  int adjacentSeaZone(int nodeId) const;         // first linked sea zone, else -1
  bool isPassageOpen(int fromId, int toId, int countryId) const;
  void clear() { nodes.clear(); }

  std::vector<sWezelGrafuMorz> nodes;
  int viewingCountryId = 0;
};

}  // namespace vh
