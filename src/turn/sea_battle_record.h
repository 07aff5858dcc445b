#pragma once
// sSeaBattleRecord: what a sea battle of a play-by-e-mail game leaves for the other player:
// the attackers' and the defenders' names (one per line) and the stage lines. The game object
// keeps one copy per battle; the battle's ship maps join it with the sea battles.
#include <string>

namespace vh {

struct sSeaBattleRecord {
  std::wstring attackers;
  std::wstring defenders;
  std::wstring stages;
};

}  // namespace vh
