// The game object's unit files: the readers in the loader's order and the writers of a save.
#include <algorithm>
#include <vector>

#include "base/fatal.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "turn/convoys.h"
#include "units/unit.h"
#include "units/unit_files.h"
#include "units/unit_hooks.h"
#include "world/fleet.h"

namespace vh {

namespace {
void orFatal(const sLoadResult& r) {
  if (!r) fatalDataError(r);
}
}  // namespace

void cGra::loadCommanders(std::wstring_view folderFormat) {
  orFatal(vh::loadCommanders(folderFormat, commanders));
}

void cGra::loadLandUnits(std::wstring_view folderFormat) {
  orFatal(vh::loadLandUnits(folderFormat, landUnits));
  orFatal(placeLoadedLandUnits(*this, landUnits));
}

void cGra::loadAirUnits(std::wstring_view folderFormat) {
  Warnings warnings;
  orFatal(vh::loadAirUnits(folderFormat, airUnits, &warnings));
  // Rows left out for their reserve flag: one box after the file, and the load goes on.
  if (sLoadResult left = airUnitsLeftOut(warnings); !left)
    unitMessages().warningBox(L"air_units.csv", left.message);
  orFatal(placeLoadedAirUnits(*this, airUnits));
}

void cGra::loadFleets(std::wstring_view folderFormat) { orFatal(vh::loadFleets(folderFormat, *this)); }

void cGra::loadNavalUnits(std::wstring_view folderFormat) {
  orFatal(vh::loadNavalUnits(folderFormat, ships));
  orFatal(linkCarriedUnits(*this));
}

void cGra::loadUnitNames(std::wstring_view folderFormat) {
  orFatal(vh::loadUnitNames(folderFormat, *this, unitNamesData));
}

void cGra::loadAirshipAttacks(std::wstring_view folderFormat) {
  orFatal(vh::loadAirshipAttacks(folderFormat, *this));
}

void cGra::loadTemporaryVisible(std::wstring_view folderFormat) {
  orFatal(vh::loadTemporaryVisible(folderFormat, *this));
}

void cGra::checkFleetMembership() { orFatal(vh::checkFleetMembership(*this)); }

void cGra::initNextIds() {
  // A save's lists are in the order of play (sea-battle pairs are drawn by index).
  vh::initNextIds(*this, !isSavedGameMode(loadMode));
  // One past the highest loaded convoy ID, so a new convoy never takes a loaded one's.
  int highest = 0;
  if (convoys)
    for (const std::vector<cKonwoj>& list : convoys->convoys)
      for (const cKonwoj& k : list) highest = std::max(highest, k.id);
  nextConvoyId = std::min(highest + 1, limits::kLargestReadId);
  // The counters a save kept go on where they were, never below an ID that is in use.
  int ships = 0;
  for (const auto* list : {&this->ships, &navalReserve})
    for (const cJednostkaMorska* s : pointers(*list)) ships = std::max(ships, s->id);
  int fleets = 0;
  for (const cFleet* f : pointers(this->fleets)) fleets = std::max(fleets, f->id);
  auto keep = [](int& counter, int kept, int inUse) {
    if (kept >= 0) counter = std::max(kept, inUse);
  };
  keep(fleetIdCounter, keptIdCounters.fleet, fleets);
  keep(nextShipId, keptIdCounters.ship, ships);
  keep(nextLandUnitId, keptIdCounters.land, nextLandUnitId);
  keep(nextAirUnitId, keptIdCounters.air, nextAirUnitId);
  keep(nextConvoyId, keptIdCounters.convoy, highest);
}

}  // namespace vh
