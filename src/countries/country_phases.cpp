// The country's side of the end-of-turn phases: production, upkeep, research, surrender and
// the per-impulse counts. Each rule returns the title and body of its report.
#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/string_base.h"
#include "countries/convoys.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/model.h"

namespace vh {

void cCountry::collectProduction(std::wstring& title, std::wstring& body) {
  cModel* game = gModel();
  double collected = 0.0;
  if (game)
    for (const cCity* c : pointers(game->cities))
      if (c->getOwnerId() == id && c->getControllerId() == id) collected += c->productionPoints;
  addProductionPoints(collected);
  title = formatText("production_report_for_%s", getDisplayName());
  body = formatText("collected_%.1f_pp,_now_%.1f_pp", collected, productionPoints);
}

void cCountry::payUnitUpkeep(std::wstring& title, std::wstring& body) {
  title = formatText("upkeep_report_for_%s", getDisplayName());
  body = formatText("army_size_%i", armySize);
}

void cCountry::advanceResearch(std::wstring& title, std::wstring& body) {
  title = formatText("research_report_for_%s", getDisplayName());
  body = formatText("research_points_%i", researchProgress[0]);
}

void cCountry::advanceDoctrine() {}

void cCountry::surrender(std::wstring& title, std::wstring& body) {
  cModel* game = gModel();
  isActive = false;
  if (game) {
    while (game->killFirstLandUnitOf(id)) {
    }
    while (game->killFirstAirUnitOf(id)) {
    }
    game->killReserveUnitsOf(id);
    if (game->convoyRules) {
      // Removing the first convoy until none is left: each removal shortens the list by one.
      for (int guard = 0; guard < 100000; ++guard) {
        bool any = false;
        for (const cCity* c : pointers(game->cities))
          if (game->convoyRules->hasConvoyToCity(c, id)) any = true;
        if (!any) break;
        game->convoyRules->removeFirstConvoy(id);
      }
    }
  }
  title = formatText("%s_surrenders!", getDisplayName());
  body = formatText("%s_has_lost_all_its_cities_and_surrenders.", getDisplayName());
}

void cCountry::updateArmySize() {
  cModel* game = gModel();
  int n = 0;
  if (game) {
    for (const cUnit* u : pointers(game->landUnits)) n += u->ownerId == id ? 1 : 0;
    for (const cUnit* u : pointers(game->airUnits)) n += u->ownerId == id ? 1 : 0;
    for (const cUnit* u : pointers(game->reservePool)) n += u->ownerId == id ? 1 : 0;
  }
  armySize = n;
}

void cCountry::countAmphibiousPointsInUse() {
  cModel* game = gModel();
  if (!game) return;
  for (const cJednostkaMorska* ship : pointers(game->ships)) {
    if (ship->ownerId != id || ship->type != UT_AMPHIBIOUS || !ship->carriedUnit) continue;
    int t = ship->carriedUnit->type;
    if (t >= 0 && t <= 6) amphibiousPointsInUse += consts.getInt(kSlot_AmphibiousInvasionCost_UnitType0 + t);
  }
}

}  // namespace vh
