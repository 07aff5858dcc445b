// What the start of a country's turn asks of the country: its units' view of the map.
#include "countries/country.h"
#include "units/unit.h"
#include "world/model.h"

namespace vh {

void cCountry::recalculateUnitsVisibility() {
  cModel* game = gModel();
  if (!game) return;
  // Each unit sees its own hex and the hexes next to it until the unit types give recon ranges.
  auto spot = [&](const cUnit* u) {
    if (u->ownerId == id && u->isOnMap()) game->temp.discoverHexesInRange(u->col, u->row, 1, 3);
  };
  for (const auto& u : game->landUnits) spot(u.get());
  for (const auto& u : game->airUnits) spot(u.get());
}

}  // namespace vh
