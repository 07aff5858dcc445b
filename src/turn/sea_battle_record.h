#pragma once
// sSeaBattleRecord: what a sea battle of a play-by-e-mail game leaves for the other player:
// the attackers' and the defenders' names (one per line), the stage lines and the ships of each
// side. The game object keeps one copy per battle.
#include <map>
#include <string>

namespace vh {

struct sSeaBattleRecord {
  std::wstring attackers;
  std::wstring defenders;
  std::wstring stages;
  // The ships of each side by unit ID (names repeat), with their names.
  std::map<int, std::wstring> attackerShips;
  std::map<int, std::wstring> defenderShips;
};

}  // namespace vh
