#pragma once
// sAssaultPlan: a planned land attack: the defender on its hex and the attacker standing on
// each of the hex's six neighbours (slot = direction from the defender's hex). The land battle
// that resolves it grows with the turn resolution.

namespace vh {

class cUnit;

struct sAssaultPlan {
  cUnit* defender = nullptr;
  int targetCol = -1;
  int targetRow = -1;
  cUnit* attackers[6] = {};

  int countAttackers() const {
    int n = 0;
    for (cUnit* a : attackers)
      if (a) ++n;
    return n;
  }
  // The defender and the filled attacker slots.
  int participantCount() const { return (defender ? 1 : 0) + countAttackers(); }
};

}  // namespace vh
