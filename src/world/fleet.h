#pragma once
// cFleet: ships together at one sea node. The fleet points at its ships; the model owns them.
#include <string>
#include <vector>

namespace vh {

class cJednostkaMorska;

class cFleet {
 public:
  // Moves the fleet out of a port that fell to the enemy, to the port's first linked sea
  // zone; false when there is none.
  bool leaveEnemyPort();
  // The fleets dialog lets go of the fleet, which leaves the model's fleet list and is freed.
  void destroy();

  int ownerId = 0;
  int id = 0;
  std::wstring name;
  int seaNodeId = -1;
  int formation = 0;  // 0 regular, 1 raiders
  std::vector<cJednostkaMorska*> ships;
  bool hasMoved = false;
  bool active = true;
};

}  // namespace vh
