// What the start of a country's turn asks of the country: its capital and its units' view.
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "world/city.h"

namespace vh {

cCity* cCountry::getLargestSupplyCity() const {
  cGra* game = gGame();
  if (!game) return nullptr;
  cCity* bestSupply = nullptr;
  cCity* bestOther = nullptr;
  for (cCity* city : game->cities) {
    if (city->getControllerId() != id) continue;
    bool supply = city->type == CT_SUPPLY || city->type == CT_SUPPLY_PORT;
    bool other = city->type == CT_NORMAL || city->type == CT_PORT;
    if (!supply && !other) continue;
    cCity*& best = supply ? bestSupply : bestOther;
    // Ties keep the city met first.
    if (!best || city->productionPoints > best->productionPoints) best = city;
  }
  return bestSupply ? bestSupply : bestOther;
}

void cCountry::recalculateUnitsVisibility() {
  cGra* game = gGame();
  if (!game) return;
  // Each unit sees its own hex and the hexes next to it until the unit types give recon ranges.
  auto spot = [&](const cUnit* u) {
    if (u->ownerId == id && u->isOnMap()) game->temp.discoverHexesInRange(u->col, u->row, 1, 3);
  };
  for (const cUnit* u : game->landUnits) spot(u);
  for (const cUnit* u : game->airUnits) spot(u);
}

}  // namespace vh
