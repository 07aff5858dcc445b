#pragma once
// sCombatResult: the outcome of one combat, carried from the code that fights it to the combat
// result dialog. The code that starts the combat owns it and resets it before; the combat only
// adds to the losses, appends to the texts and sets flags.
#include <cstdint>
#include <string>

namespace vh {

enum eCombatKind : int {
  CK_LAND_BATTLE = 0,
  CK_AIR_FIGHT = 1,
  CK_AIR_STRIKE_LAND = 2,
  CK_AIR_STRIKE_SEA_ZONE = 3,
  CK_NUCLEAR = 4,
  CK_RECON = 5,
  CK_INTERCEPTION = 6,
  CK_SHORE_BOMBARDMENT = 7,
  CK_CARRIER_AIR_STRIKE_LAND = 8,
  CK_CARRIER_AIR_STRIKE_SEA_ZONE = 9,
};

struct sCombatResult {
  sCombatResult() { reset(); }

  // Every field back to its start value but col and row, which only the land battle writes.
  // The texts keep their storage.
  int reset() {
    kind = CK_LAND_BATTLE;
    attackerLosses = 0.0f;
    defenderLosses = 0.0f;
    attackerLossText.clear();
    defenderLossText.clear();
    attackerInfoText.clear();
    defenderInfoText.clear();
    attackerCountryId = -1;
    defenderCountryId = -1;
    attackerUnitDestroyed = defenderDestroyed = defenderSurrendered = defenderRetreated = false;
    cityHit = portHit = navalDefenderDestroyed = shipsHit = false;
    interceptionFought = interceptionDecided = false;
    oddsColumn = 0;
    return 0;
  }

  int32_t kind = CK_LAND_BATTLE;  // eCombatKind
  float attackerLosses = 0.0f;
  float defenderLosses = 0.0f;
  std::wstring attackerLossText;
  std::wstring defenderLossText;
  std::wstring attackerInfoText;
  std::wstring defenderInfoText;
  int32_t attackerCountryId = -1;  // -1: none
  int32_t defenderCountryId = -1;
  int32_t col = -1;  // the battle hex (land battle only; a reset keeps them)
  int32_t row = -1;
  int32_t oddsColumn = 0;  // the land battle's odds column, n to 1; above 7 an overrun
  bool attackerUnitDestroyed = false;
  bool defenderDestroyed = false;
  bool defenderSurrendered = false;
  bool defenderRetreated = false;
  bool cityHit = false;
  bool portHit = false;
  bool navalDefenderDestroyed = false;
  bool shipsHit = false;  // a strike on a sea node chose ships to hit
  bool interceptionFought = false;
  bool interceptionDecided = false;
};

// The string-base key of the combat result dialog's title for a kind; any kind outside 0..9
// gets "combatresult_unknown_battle_title".
const char* combatResultTitleKey(int kind);

}  // namespace vh
