#pragma once
// cFleet: ships together at one sea node.
#include <string>

namespace vh {

class cFleet {
 public:
  // Moves the fleet out of a port that fell to the enemy, to the port's first linked sea
  // zone; false when there is none.
  bool leaveEnemyPort();

  int ownerId = 0;
  int id = 0;
  std::wstring name;
  int seaNodeId = -1;
  bool hasMoved = false;
  bool active = true;
};

}  // namespace vh
