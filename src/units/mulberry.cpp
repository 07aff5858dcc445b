// The artificial harbour put on a coast: by the player from the hex panel, by the computer after
// a landing.
#include "countries/country.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

// Returns null with the hex untouched when the place is off the map or occupied, or when the model
// has no room or refuses the harbour.
cMulberry* installMulberry(int ownerId, int column, int row, std::wstring_view name) {
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(column, row)) return nullptr;
  sHex* hex = game->map->getHex(column, row);
  if (hex->unit || !game->roomFor(eMadeKind::LandUnit)) return nullptr;
  const cCountry* owner = game->country(ownerId);
  // An owner ID that no country has falls back to the game's own constants.
  const sGameConsts& k = owner ? owner->consts : game->consts;
  auto harbour = std::make_unique<cMulberry>();
  harbour->ownerId = ownerId;
  harbour->setName(name);
  harbour->level = 1;
  harbour->strengthValue = 100;
  harbour->remainingMonths = static_cast<int>(k.getReal(kSlot_Mulberry_MonthsRunning));
  harbour->supply = k.getInt(kSlot_SupplyLevels_MaximumSupply);
  harbour->supplySourceCol = harbour->supplySourceRow = -1;
  harbour->actionPoints = 0;
  harbour->col = column;
  harbour->row = row;
  harbour->updateEffectiveness();
  // The plain pointer is taken before the move, which empties harbour. The hex is linked after the
  // model has accepted ownership, so a refusal leaves no dangling pointer on the map.
  cMulberry* made = harbour.get();
  if (!game->takeIn(game->landUnits, std::move(harbour))) return nullptr;
  hex->unit = made;
  return made;
}

}  // namespace vh
