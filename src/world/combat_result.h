#pragma once
// sCombatResult: what one attack did, filled by the rules and turned into reports by the turn.
#include <string>

namespace vh {

struct sCombatResult {
  int kind = 0;  // 2 strategic bombardment
  float losses = 0;
  std::wstring texts[4];
  bool attackerKilled = false;
  bool targetDestroyed = false;
  bool shipSunk = false;
  bool cityDamaged = false;
  bool portDamaged = false;
  bool shipsAffected = false;
  int attackerCountryId = 0;
  int defenderCountryId = 0;
};

}  // namespace vh
