// Convoys: creation and removal, the port highlights of the convoys dialog, the execution of a
// country's convoys in its supply pass, and convoys.csv.
#include "turn/convoys.h"

#include <algorithm>
#include <cmath>

#include "base/csv_reader.h"
#include "base/fatal.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// Only a default-constructed cKonwoj asks the game's counter for its ID; load() passes the saved
// ID instead. Without a game the ID is 0.
int nextConvoyIdOfGame() {
  cGra* game = gGame();
  return game ? handOutId(game->nextConvoyId) : 0;
}

// Null stands for no game, no map, a hex off the map and a hex without a city alike. The bounds
// are checked before getHex is asked.
cCity* cityAt(int col, int row) {
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(col, row)) return nullptr;
  return game->map->getHex(col, row)->city;
}

// The city on a port node's main hex; null when the node names none or holds no city.
cCity* portCityOfNode(int nodeId, bool* nodeExists) {
  cModel* game = gModel();
  const sWezelGrafuMorz* node = game ? game->seaGraph.getNode(nodeId) : nullptr;
  *nodeExists = node != nullptr;
  // Both failures return null, so the flag set above is what lets callers report a missing node
  // and a node without a port city as different errors.
  if (!node) return nullptr;
  cCity* city = cityAt(node->mainColumn, node->mainRow);
  return city && city->isPort() ? city : nullptr;
}

// Country IDs start at 1 and the list at 0, so country 3 reads supplyInfo[2]. The list may be
// shorter than the number of countries; a country past its end has supply 0.
int supplyValueOf(const cCity* city, int countryId) {
  size_t i = static_cast<size_t>(countryId - 1);
  return countryId >= 1 && i < city->supplyInfo.size() ? city->supplyInfo[i] : 0;
}
// The mark is set by setSupplyOf when a convoy's supply is taken. refusedBySupplyPorts reads it to
// keep that port from sending supplies on.
bool markOf(const cCity* city, int countryId) {
  size_t i = static_cast<size_t>(countryId - 1);
  return countryId >= 1 && i < city->convoyInfo.size() && city->convoyInfo[i];
}
// Grows both lists to reach the country, for example from 2 entries to 5 for country 5, with 0 and
// false for the countries between. Value and mark are written together, so use this only for
// supply that came by convoy.
void setSupplyOf(cCity* city, int countryId, int value) {
  size_t i = static_cast<size_t>(countryId - 1);
  if (countryId < 1) return;
  if (city->supplyInfo.size() <= i) city->supplyInfo.resize(i + 1, 0);
  if (city->convoyInfo.size() <= i) city->convoyInfo.resize(i + 1, false);
  city->supplyInfo[i] = value;
  city->convoyInfo[i] = true;
}

// ConvoyTransportCost/SupplyUnitType<T> of the owner's constants; a harbour costs nothing.
float unitSupplyCost(const sGameConsts& k, int type) {
  // The constants' slots must follow each other in the order of the unit types: the offset from
  // UT_FIGHTER, or the type itself in the range 0 to 6 below, is added to the first slot. A type
  // outside both ranges costs 0.
  if (type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER)
    return k.getReal(kSlot_ConvoyTransportCost_SupplyUnitType20 + (type - UT_FIGHTER));
  if (type >= 0 && type <= 6) return k.getReal(kSlot_ConvoyTransportCost_SupplyUnitType0 + type);
  return 0.0f;
}

// Within cConvoysManager's methods the plain name finds the member text(), which builds
// convoys.csv, so this helper serves the code outside that class.
std::wstring text(const char* key) { return stringBase().getText(key); }

// One convoy run: what its steps share.
struct sConvoyRun {
  cModel& game;
  cKonwoj& convoy;
  cCountry& owner;
  sConvoyResult& out;
  const sGameConsts& k;
  // The owner's full supply level: the least a departure port must have, and what a convoy
  // delivers when nothing is lost or short.
  int maxSupply = 0;
  // The result a refusal would give. Notes gathered on the way go into out instead, so the two
  // differ until the run ends.
  sConvoyResult work{};
  // The convoy's value as ordered. A run may lower convoy.value to what the owner can afford, and
  // this puts it back at the end.
  int storedValue = 0;
  std::wstring ownerName{};
  int depController = 0;
  int arrController = 0;
  int arrivalNode = 0;
  // Sea transport points: those the cargo asks for, those the owner paid, and those sunk on the
  // way. Once paid, needed and used are at least 1 and used is at most needed; the divisions in
  // deliverResources and deliverSupplies depend on it.
  int needed = 0;
  int used = 0;
  int lost = 0;

  // The result so far with these details; the run ends.
  void refuse(std::wstring details) {
    work.details = std::move(details);
    // Overwrites the whole result, notes already in out.details included. A step that wants to
    // keep them must put them in front of its own details, as paySeaTransport does.
    out = work;
  }
};

// Prepares work as a complete "not executed" result, so each later refusal has to supply only its
// details. It also takes the values the checks share: the ordered value, the owner's name and the
// two ports' controllers. Both cities must exist, which execute() has checked.
void beginConvoyResult(sConvoyRun& run) {
  cKonwoj& c = run.convoy;
  logLine(L"KONWOJ: Wykonanie konwoju z %s do %s", c.departure->name, c.arrival->name);
  run.work.departureName = c.departure->name;
  run.work.arrivalName = c.arrival->name;
  run.work.cargo = c.kind == CK_SUPPLY ? text("supplies") : formatText("resources_(%i_pp)", c.value);
  run.work.outcome = text("convoy_not_executed");
  run.work.details = text("details_here...");
  run.out.details.clear();
  run.storedValue = c.value;
  run.ownerName = run.owner.getDisplayName();
  run.depController = c.departure->getControllerId();
  run.arrController = c.arrival->getControllerId();
}

// Who controls the two ports and who is at war; true when the convoy is refused.
bool refusedByControl(sConvoyRun& run) {
  const cKonwoj& c = run.convoy;
  const int ownerId = c.ownerId;
  // The order of the checks decides which reason the player reads when several hold, and later
  // checks build on what earlier ones ruled out.
  if (c.departure == c.arrival) {
    run.refuse(text("convoy_not_executed:_departure_city_is_the_same_like_arrival_city!"));
    return true;
  }
  // Being in no alliance is not enough for this refusal: a country without one that is at war
  // still sends supply convoys.
  if (c.kind == CK_SUPPLY && run.owner.alliance == AL_NONE && !run.owner.isAtWarWithAnyone()) {
    run.refuse(formatText(
        "convoy_not_executed:_supply_convoys_are_not_executed_for_neutral_countries_not_waging_war_(like_%s),"
        "_all_"
        "units_owned_by_such_countries_recieve_peace-time_supply_(half_of_max_supply)_automatically.",
        run.ownerName));
    return true;
  }
  if (c.kind == CK_RESOURCES && run.depController != ownerId) {
    run.refuse(
        formatText("convoy_not_executed:_for_resource_convoys,_departure_city_must_be_controlled_by_"
                   "convoy's_owner._%s_is_not_controlled_by_%s.",
                   c.departure->name, run.ownerName));
    return true;
  }
  // Holds for both kinds of convoy, so from here on the arrival port is not in enemy hands.
  if (run.game.relations.isAtWar(run.arrController, ownerId)) {
    run.refuse(formatText("convoy_not_executed:_%s_is_controlled_by_enemy.", c.arrival->name));
    return true;
  }
  // The departure port of a resource convoy is known to be the owner's by now, so equal
  // controllers mean that the owner holds both ports.
  if (c.kind == CK_RESOURCES && run.depController == run.arrController) {
    run.refuse(
        formatText("convoy_not_executed:_both_%s_and_%s_are_controlled_by_%s._transporting_resources_"
                   "within_one_country_is_not_needed.",
                   c.departure->name, c.arrival->name, run.ownerName));
    return true;
  }
  // Only a supply convoy can still fail here, since a resource convoy from a port that is not its
  // owner's was turned away above. A supply convoy may leave from an ally's port; a controller of
  // 0 or less is no country and is not asked about alliances.
  if (run.depController != ownerId && !(run.depController > 0 && run.owner.isAlliedWith(run.depController))) {
    run.refuse(
        formatText("convoy_not_executed:_invalid_departure_city._%s_must_be_friendly_controlled_to_serve_"
                   "as_a_departure_city_for_a_convoy",
                   c.departure->name));
    return true;
  }
  return false;
}

// A supply convoy leaves a fully supplied, unmarked port linked by land to a source, for a friend.
bool refusedBySupplyPorts(sConvoyRun& run) {
  const cKonwoj& c = run.convoy;
  const int ownerId = c.ownerId;
  // Supply is kept per country, so this is what the port holds for the convoy's owner, whoever
  // controls the port.
  const int depSupply = supplyValueOf(c.departure, ownerId);
  logLine(L" ZAOPMAX: %i %i", depSupply, run.maxSupply);
  logLine(L"Warun test");
  const bool below = depSupply < run.maxSupply, marked = markOf(c.departure, ownerId);
  // The kind is tested first, so the land link is looked up for supply convoys only. The log lines
  // below report the conditions for resource convoys too, but each refusal tests for CK_SUPPLY and
  // a resource convoy passes the whole function.
  const bool noLink = c.kind == CK_SUPPLY && !c.departure->hasLandLinkToSupplySource();
  if (c.kind == CK_SUPPLY) logLine(L"Jest zaop");
  if (below) logLine(L"Warun1 JEST");
  if (marked) logLine(L"Warun2 JEST");
  if (noLink) logLine(L"Warun3 JEST");
  // The refusal names the condition that held: a port linked to a source by land may still be
  // short of supply, or hold what a convoy brought.
  if (c.kind == CK_SUPPLY && noLink) {
    run.refuse(
        formatText("convoy_not_executed:_invalid_departure_city._%s_must_have_land_connection_with_valid_"
                   "supply_source_to_serve_as_a_departure_city_for_a_convoy",
                   c.departure->name));
    return true;
  }
  // An earlier convoy that raised this port's supply to the full level leaves it marked. Without
  // this check the same supply could be handed on from port to port.
  if (c.kind == CK_SUPPLY && marked) {
    run.refuse(
        formatText("convoy_not_executed:_%s_took_its_supply_from_a_convoy_this_turn_and_cannot_send_"
                   "supplies_on",
                   c.departure->name));
    return true;
  }
  // With a full level of 10, a port at 9 is refused and one at 10 may send.
  if (c.kind == CK_SUPPLY && below) {
    run.refuse(
        formatText("convoy_not_executed:_supply_of_%s_is_%i,_below_its_full_%i._supply_convoys_depart_"
                   "only_from_fully_supplied_ports",
                   c.departure->name, depSupply, run.maxSupply));
    return true;
  }
  // Enemy ports were refused in refusedByControl, so this turns away ports of countries that are
  // neither the owner nor its ally, and ports with no controller.
  if (c.kind == CK_SUPPLY && run.arrController != ownerId &&
      !(run.arrController > 0 && run.owner.isAlliedWith(run.arrController))) {
    run.refuse(text("convoy_not_executed:_cannot_send_supplies_to_enemy_or_neutral_countries"));
    return true;
  }
  return false;
}

// The sea route up to the arrival's node; false when there is none.
bool plotSeaRoute(sConvoyRun& run) {
  cKonwoj& c = run.convoy;
  // The route stays in the convoy after the run and is written to convoys.csv. Clearing it first
  // keeps an old voyage from standing when no way is found now.
  c.route.clear();
  run.arrivalNode = c.arrival->getSeaNodeId();
  if (!run.game.seaGraph.findPath(c.departure->getSeaNodeId(), run.arrivalNode, c.ownerId,
                                  c.kind == CK_SUPPLY, c.route))
    c.route.clear();
  // Ends the route at the first arrival node, so the convoy is not attacked beyond its port: 4, 9,
  // 12, 15 with arrival node 12 becomes 4, 9, 12.
  if (auto at = std::find(c.route.begin(), c.route.end(), run.arrivalNode); at != c.route.end())
    c.route.erase(at + 1, c.route.end());
  // An empty route is how a failed search shows. The steps after this one can count on at least
  // one node.
  if (c.route.empty()) {
    run.refuse(
        formatText("convoy_not_executed:_there_is_no_sea_connection_between_%s_and_%s_(at_least_one_"
                   "strait_on_the_way_is_not_friendly_controlled)",
                   c.departure->name, c.arrival->name));
    return false;
  }
  return true;
}

// A resource convoy carries at most the owner's production points; true when it carries none.
bool refusedByProductionPoints(sConvoyRun& run) {
  cKonwoj& c = run.convoy;
  if (c.kind == CK_RESOURCES && c.value < 1) {
    run.refuse(text("convoy_not_executed:_convoy_cannot_transport_0_production_points"));
    return true;
  }
  // Less than one whole point would be cut to 0 by the conversion below, and the convoy would sail
  // empty.
  if (c.kind == CK_RESOURCES && run.owner.productionPoints < 1.0) {
    run.refuse(formatText("convoy_not_executed:_%s_has_no_production_points!", run.ownerName));
    return true;
  }
  if (c.kind == CK_RESOURCES && static_cast<double>(c.value) > run.owner.productionPoints) {
    // The fraction is dropped: an order of 10 with 6.8 points in hand carries 6. The note goes
    // into out, not work, so that it also stands in the report of a convoy that sails.
    int have = static_cast<int>(run.owner.productionPoints);
    run.out.details += formatText(
        "note:_this_convoy_was_supposed_to_carry_resources_worth_%i_pp,_while_%s_has_only_%i_"
        "pp._amount_of_pp_carried_by_convoy_has_been_set_to_%i._",
        c.value, run.ownerName, have, have);
    // Lowered for this run only; storedValue brings the order back. It must happen before
    // priceCargo, which works out the transport cost from this value.
    c.value = have;
  }
  return false;
}

// The city group the arrival port supplies; false (refused) when it is in none.
bool findArrivalGroup(sConvoyRun& run, const Topography& groups) {
  cKonwoj& c = run.convoy;
  // Points into the caller's groups, so it is good only as long as that list lives and is not
  // changed. It is looked up anew on each run, and the first group that holds the city is taken.
  c.arrivalGroup = nullptr;
  for (const CityGroup& g : groups)
    if (std::find(g.begin(), g.end(), c.arrival) != g.end()) {
      c.arrivalGroup = &g;
      break;
    }
  // A city outside every group (a resources city on a port's hex, one turned into resources
  // by an event) has no units to supply: the convoy is not executed and the game goes on.
  if (!c.arrivalGroup) {
    const std::wstring error = wformat(
        L"CRITICAL ERROR! City %s has not been found in any city group while determining supply "
        L"convoy cost. Country id=%i. Report this as a bug.",
        c.arrival->name, c.ownerId);
    logLine(L"%s", error);
    run.refuse(error);
    return false;
  }
  return true;
}

// The owner's units supplied through the arrival group and their transport cost.
void countSuppliedUnits(sConvoyRun& run, const SupplySourceList& sources) {
  // Adds up the supply sources whose unit belongs to the owner and whose city lies in the arrival
  // group. Entries without a unit are passed over. A unit type that costs nothing still counts:
  // costs of 0.5, 1.5 and 0 give a transportCost of 2.0 and a unitsCounted of 3.
  cKonwoj& c = run.convoy;
  c.unitsCounted = 0;
  c.transportCost = 0.0f;
  for (const cCity* city : *c.arrivalGroup) {
    logLine(L"KONWOJTEST: Konwoj z %s do %s zaopatruje :", c.departure->name, c.arrival->name);
    for (const sSupplySource& s : sources) {
      if (!s.unit || s.unit->ownerId != c.ownerId || s.city != city) continue;
      float cost = unitSupplyCost(run.k, s.unit->type);
      c.transportCost += cost;
      ++c.unitsCounted;
      logLine(L"%s [%s->%s] +%f", city->name, s.unit->name, s.city->name, static_cast<double>(cost));
    }
  }
  logLine(L" Liczba zaopatrywanych jednostek : %i ; Koszt zaopatrzenia dla tych jednostek : %f ",
          c.unitsCounted, static_cast<double>(c.transportCost));
}

// The cargo's caption and the sea transport points it needs; false when refused.
bool priceCargo(sConvoyRun& run, const Topography& groups, const SupplySourceList& sources) {
  cKonwoj& c = run.convoy;
  // A convoy that sails reports through out, which work never overwrites then, so the names and
  // the cargo have to be put there as well.
  run.out.departureName = c.departure->name;
  run.out.arrivalName = c.arrival->name;
  if (c.kind == CK_SUPPLY) {
    if (!findArrivalGroup(run, groups)) return false;
    countSuppliedUnits(run, sources);
    // The count decides here and not the cost, since units that cost nothing to supply are still
    // worth a voyage.
    if (c.unitsCounted == 0) {
      c.value = run.storedValue;
      run.refuse(
          text("convoy_not_executed:_there_aren't_any_units_that_could_use_supplies_provided_by_this_"
               "convoy!"));
      return false;
    }
    logLine(L" Wartosc zapisana w obiekcie cKonwoj: %i ; Wynik przeliczenia : %f", c.value,
            static_cast<double>(c.transportCost));
    run.work.cargo = formatText("supply_for_%i_units", c.unitsCounted);
    // The convoy's value is the upper bound of what it may use: a cost of 7.9 with a value of 5
    // needs min(7, 5) = 5 points. A cost of 0.4 is cut to 0 and raised to 1, because
    // deliverSupplies divides by this number.
    run.needed = std::max(1, std::min(static_cast<int>(c.transportCost), c.value));
  } else {
    run.work.cargo = formatText("resources_(%i_pp)", c.value);
    // The product is cut to a whole number, so at 0.5 points per production point a value of 7
    // needs 3. The lower bound of 1 keeps the division in deliverResources from meeting a zero.
    run.needed = std::max(1, static_cast<int>(run.k.getReal(kSlot_ConvoyTransportCost_ProductionPoints) *
                                              static_cast<float>(c.value)));
  }
  run.out.cargo = run.work.cargo;
  run.out.pointsNeeded = run.needed;
  return true;
}

// The owner pays the sea transport points; a supply convoy sails with what there is.
bool paySeaTransport(sConvoyRun& run) {
  cKonwoj& c = run.convoy;
  cCountry& owner = run.owner;
  run.used = run.needed;
  // Convoys of one country draw on the same points one after another, so an earlier convoy in the
  // list may have left nothing for this one.
  if (owner.seaTransportPoints <= 0) {
    c.value = run.storedValue;
    run.work.pointsNeeded = run.needed;
    // refuse() replaces out, so the note about a lowered cargo is saved and put in front of the
    // reason.
    std::wstring keep = run.out.details;
    run.refuse(keep + formatText("convoy_not_executed:_%s_has_no_sea_transport_points", run.ownerName));
    return false;
  }
  // With 8 points needed and 5 at hand, a resource convoy is refused and pays nothing, while a
  // supply convoy sails with used = 5 and delivers less.
  if (owner.seaTransportPoints < run.needed) {
    if (c.kind == CK_RESOURCES) {
      c.value = run.storedValue;
      run.work.pointsNeeded = run.needed;
      std::wstring keep = run.out.details;
      run.refuse(
          keep +
          formatText("convoy_not_executed:_%s_doesn't_have_enough_sea_transport_points_to_execute_this_"
                     "convoy_(%i_available,_%i_needed)",
                     run.ownerName, owner.seaTransportPoints, run.needed));
      return false;
    }
    run.out.details += formatText(
        "warning:_%s_doesn't_have_enough_sea_transport_points_to_carry_all_needed_supplies_(%i_"
        "available,_%i_needed)._all_available_sea_transport_points_have_been_used._",
        run.ownerName, owner.seaTransportPoints, run.needed);
    run.used = owner.seaTransportPoints;
  }
  run.out.pointsUsed = run.used;
  // Paid before sailing and for the whole voyage. The points that survive are counted in
  // deliverCargo and come back to the owner at its next convoy pass.
  owner.addSeaTransportPoints(-run.used);
  return true;
}

// Each node of the route records the passage and may attack the convoy.
void sailRoute(sConvoyRun& run) {
  const cKonwoj& c = run.convoy;
  // Appended, so that the notes and warnings of the earlier steps stay in front of the voyage.
  run.out.details += text("convoy_route:_");
  run.lost = 0;
  const int depNode = c.departure->getSeaNodeId();
  for (size_t i = 0; i < c.route.size(); ++i) {
    // The passage is recorded before the attack at the same node, so a convoy that is sunk there
    // has still been noted. The losses run on in run.lost from node to node, and the last argument
    // is true only at the route's last node.
    if (sWezelGrafuMorz* node = run.game.seaGraph.getNode(c.route[i]))
      node->recordConvoyPassage({c.ownerId, depNode, run.arrivalNode});
    run.game.seaGraph.attackConvoy(c.ownerId, c.route[i], run.used, run.lost, run.out.details,
                                   i + 1 == c.route.size());
  }
  // Attacks may add up to more than sailed: 7 lost of 5 used counts as 5. Otherwise the part that
  // arrives would be negative.
  run.lost = std::min(run.lost, run.used);
}

// The arrival's controller collects the production points that got through.
void deliverResources(sConvoyRun& run) {
  const cKonwoj& c = run.convoy;
  // Whole numbers, multiplied before dividing: with 4 points used, 1 lost and a value of 10 this
  // is 3 * 10 / 4 = 7. Dividing first would give 0. used is at least 1 after paySeaTransport.
  int delivered = (run.used - run.lost) * c.value / run.used;
  // The owner pays for all that was loaded, after any lowering to what it has, while the receiver
  // gets only what arrived.
  run.owner.addProductionPoints(-static_cast<double>(c.value));
  cCountry* receiver = run.game.country(c.arrival->getControllerId());
  if (receiver) receiver->addProductionPoints(static_cast<double>(delivered));
  run.out.details +=
      formatText("convoy_arrives,_carrying_resources_worth_%.1f_production_points._%s_collects_%.1f_pp._",
                 static_cast<double>(delivered), receiver ? receiver->getDisplayName() : std::wstring(L"???"),
                 static_cast<double>(delivered));
}

// A city of the group takes the convoy's supply (a part of it without a rail link) above its own.
void offerSupplyToCity(sConvoyRun& run, cCity* city, int s) {
  const cKonwoj& c = run.convoy;
  int offer = s;
  // The arrival port takes the full supply without a look at the railways. For the other cities
  // the link is judged for the arrival's controller, not for the convoy's owner.
  if (city != c.arrival && !areCitiesRailConnected(c.arrival, city, c.arrival->getControllerId())) {
    const cCountry* cityOwner = run.game.country(city->getOwnerId());
    // The reduction follows the constants of the city's owner, and the convoy owner's when there
    // is none. With a supply of 8 and a part of 0.5 the city is offered 4; fractions are dropped.
    const sGameConsts& ck = cityOwner ? cityOwner->consts : run.k;
    offer = static_cast<int>(static_cast<float>(s) *
                             ck.getReal(kSlot_RailroadSupply_SupplyPartWithNoRailroadLandConnectionWithMSS));
  }
  int own = supplyValueOf(city, c.ownerId);
  // The offer replaces the city's supply and is not added to it: 3 with an offer of 8 becomes 8,
  // not 11. At an equal or higher supply nothing changes, and the city is not marked as supplied
  // by convoy.
  if (own < offer) {
    setSupplyOf(city, c.ownerId, offer);
    logLine(formatText("%s_takes_supply_from_convoy_(%i)_because_its_own_supply_is_lower_(%i)", city->name,
                       offer, own));
  } else {
    logLine(
        formatText("%s_does_not_take_supply_from_convoy_(%i)_because_its_own_supply_is_already_higher_(%i)",
                   city->name, offer, own));
  }
}

// The supply that got through goes to the arrival and the cities of its group.
void deliverSupplies(sConvoyRun& run) {
  const cKonwoj& c = run.convoy;
  // Divided by the points needed, not by those used, so a shortage of transport lowers the supply
  // just as losses do. With 8 needed, 6 used, 2 lost and a full level of 10 the cities are offered
  // 4 * 10 / 8 = 5.
  int s = (run.used - run.lost) * run.maxSupply / run.needed;
  run.out.details += formatText(
      "convoy_arrives,_carrying_supplies_worth_%i._%s_and_all_cities_with_land_connection_"
      "recieve_supply_%i_unless_their_own_supply_value_is_higher._",
      s, c.arrival->name, s);
  // The arrival port is itself in this group, so it gets its supply here too.
  for (cCity* city : *c.arrivalGroup) offerSupplyToCity(run, city, s);
}

// What got through is delivered; a convoy that lost everything is destroyed.
void deliverCargo(sConvoyRun& run) {
  cKonwoj& c = run.convoy;
  // sailRoute has capped the losses at the points used, so the other branch means that all were
  // lost.
  if (run.lost < run.used) {
    run.out.outcome = text(run.lost == 0 ? "success" : "partial_success");
    if (c.kind == CK_RESOURCES)
      deliverResources(run);
    else
      deliverSupplies(run);
  } else {
    run.lost = run.used;
    run.out.details += text("convoy_was_destroyed_and_did_not_reach_its_destination._");
    run.out.outcome = text("failure");
  }
  run.out.pointsLost = run.lost;
  // A lowering to the owner's production points holds for one voyage: an order of 10 that sailed
  // with 6 asks for 10 again next time.
  c.value = run.storedValue;
  // Of 5 points used and 2 lost, 3 are booked here. executeCountryConvoys gives them back before
  // the country's next convoys sail.
  run.owner.seaTransportPointsOnConvoys += run.used - run.lost;
}

}  // namespace

cKonwoj::cKonwoj() : id(nextConvoyIdOfGame()) {}

// Runs the convoy as a chain of steps over one sConvoyRun. The first step that refuses has already
// written the result through refuse(), and the run ends there.
void cKonwoj::execute(sConvoyResult& out, const Topography& groups, const SupplySourceList& sources) {
  cModel* game = gModel();
  cCountry* owner = game ? game->country(ownerId) : nullptr;
  // With the owner or a city missing the result is left as the caller made it.
  if (!owner || !departure || !arrival) return;
  const sGameConsts& k = owner->consts;
  // Filled by position: the values must follow the order of the struct's members, the last one
  // here being maxSupply. The members are references, so the run must not outlive this call.
  sConvoyRun run{*game, *this, *owner, out, k, k.getInt(kSlot_SupplyLevels_MaximumSupply)};
  beginConvoyResult(run);
  // Mind the two senses: the refusedBy steps return true to stop, the others return false. Payment
  // is the last step that can refuse, so a refused convoy has cost the owner nothing.
  if (refusedByControl(run) || refusedBySupplyPorts(run)) return;
  if (!plotSeaRoute(run) || refusedByProductionPoints(run)) return;
  if (!priceCargo(run, groups, sources) || !paySeaTransport(run)) return;
  sailRoute(run);
  deliverCargo(run);
}

// ---- the manager

void cConvoysManager::resize(int countries) {
  // Both lists keep the same length, because a country's index into one is used for the other
  // without another check. A smaller count drops the convoys of the countries beyond it.
  convoys.resize(static_cast<size_t>(std::max(0, countries)));
  results.resize(static_cast<size_t>(std::max(0, countries)));
}

std::vector<cKonwoj>* cConvoysManager::of(int countryId) {
  if (countryId < 1) return nullptr;
  if (static_cast<size_t>(countryId) > convoys.size()) {
    // A country beyond the list gets its entry: the countries may have been read after the manager.
    cModel* game = gModel();
    if (!game || countryId > game->countryCount()) return nullptr;
    // May move all the lists in memory, so a pointer got from an earlier of() must not be used
    // after a call that grows them.
    resize(game->countryCount());
  }
  return &convoys[static_cast<size_t>(countryId - 1)];
}
// Cannot grow the list as the other overload does, so a country that is not listed yet gives null
// here. Callers treat that as no convoys.
const std::vector<cKonwoj>* cConvoysManager::of(int countryId) const {
  if (countryId < 1 || static_cast<size_t>(countryId) > convoys.size()) return nullptr;
  return &convoys[static_cast<size_t>(countryId - 1)];
}
const std::vector<sConvoyResult>* cConvoysManager::resultsOf(int countryId) const {
  if (countryId < 1 || static_cast<size_t>(countryId) > results.size()) return nullptr;
  return &results[static_cast<size_t>(countryId - 1)];
}
// Counts over all countries, since the limit in append is one for the whole game.
int cConvoysManager::convoyCount() const {
  size_t n = 0;
  for (const auto& v : convoys) n += v.size();
  return static_cast<int>(n);
}

// The common way in for newly made convoys: it picks the list by ownerId, which must be set
// before, and returns the new convoy's ID or -1. Adding may move the convoys of that list, so
// references to them end here.
int cConvoysManager::append(cKonwoj convoy) {
  std::vector<cKonwoj>* list = of(convoy.ownerId);
  if (!list) return -1;
  // Past the table of limits no convoy sails, so that the save holds every one it reads back.
  if (convoyCount() >= limits::kMostConvoys) {
    // One flag serves both limits, so whichever is met first is logged and the other then stays
    // quiet.
    if (!toldFull_)
      logLine(L"WARNING: %i convoys sail, the most a game may hold: no more are formed", convoyCount());
    toldFull_ = true;
    return -1;
  }
  // Nor one with an ID past the largest a save keeps: the counter goes back to it.
  if (convoy.id > limits::kLargestReadId) {
    // Without this the counter would stay past the largest ID that load() accepts. min leaves a
    // counter that is already lower alone.
    if (cGra* game = gGame()) game->nextConvoyId = std::min(game->nextConvoyId, limits::kLargestReadId);
    if (!toldFull_)
      logLine(
          L"WARNING: the convoy IDs are handed out up to %i, the largest a save keeps: no more are formed",
          limits::kLargestReadId);
    toldFull_ = true;
    return -1;
  }
  list->push_back(std::move(convoy));
  // Read from the list, because the parameter has been moved from.
  return list->back().id;
}

int cConvoysManager::createSupplyConvoy(cCity* from, cCity* to, int countryId) {
  if (!from || !to || !from->isPort() || !to->isPort()) return -1;
  cModel* game = gModel();
  const cCountry* owner = game ? game->country(countryId) : nullptr;
  if (!owner) return -1;
  // Constructing a cKonwoj asks for an ID, so it comes after the checks and a call turned away
  // above uses none.
  cKonwoj c;
  c.ownerId = countryId;
  c.departure = from;
  c.arrival = to;
  c.kind = CK_SUPPLY;
  // What the arrival lacks to its full level: a maximum of 10 and a supply of 4 give a value of 6.
  // A port that lacks nothing still gets its convoy, with a value of 0.
  c.value = owner->consts.getInt(kSlot_SupplyLevels_MaximumSupply) - supplyValueOf(to, countryId);
  if (c.value < 1) {
    logLine(L"Znowu k*wa jakis konwoj z wartoscia <= 0");  // the log's own text, kept on purpose
    c.value = 0;
  }
  if (const sWezelGrafuMorz* node =
          game->seaGraph.getNode(game->seaGraph.findNodeAtHex(from->col, from->row)))
    c.departurePortSize = node->sizeCurrent;
  return append(std::move(c));
}

int cConvoysManager::createConvoyBetweenNodes(int departureNodeId, int destinationNodeId, int countryId) {
  bool exists = false;
  cCity* from = portCityOfNode(departureNodeId, &exists);
  if (!exists) {
    logLine(L"ERROR: New convoy has departure sea node with ID=%i, there's no such sea node!",
            departureNodeId);
    return -1;
  }
  // The flag is used again for the second node, so the first answer has to be examined before this
  // call. A missing destination node is therefore reported ahead of a departure node without a
  // port.
  cCity* to = portCityOfNode(destinationNodeId, &exists);
  if (!exists) {
    logLine(L"ERROR: New convoy has destination sea node with ID=%i, there's no such sea node!",
            destinationNodeId);
    return -1;
  }
  if (!from) {
    logLine(L"ERROR: New convoy has departure sea node with ID=%i, there's no port city for this sea node!",
            departureNodeId);
    return -1;
  }
  if (!to) {
    logLine(L"ERROR: New convoy has destination sea node with ID=%i, there's no port city for this sea node!",
            destinationNodeId);
    return -1;
  }
  // The kind and the value are not set here and stay as cKonwoj's own defaults.
  cKonwoj c;
  c.ownerId = countryId;
  c.departure = from;
  c.arrival = to;
  // The value's range is the departure port's size times the points per size: without the
  // size a convoy made on the map could carry nothing.
  if (const sWezelGrafuMorz* node = gModel()->seaGraph.getNode(departureNodeId))
    c.departurePortSize = node->sizeCurrent;
  return append(std::move(c));
}

int cConvoysManager::addConvoy(int countryId, int kind, int value, int fromCol, int fromRow, int toCol,
                               int toRow) {
  cCity* from = cityAt(fromCol, fromRow);
  cCity* to = cityAt(toCol, toRow);
  if (!from || !to) return -1;
  cKonwoj c;
  c.ownerId = countryId;
  c.departure = from;
  c.arrival = to;
  // A kind other than CK_RESOURCES is taken as a supply convoy.
  c.kind = kind == CK_RESOURCES ? CK_RESOURCES : CK_SUPPLY;
  // Taken as given, even 0 or less; refusedByProductionPoints turns down a resource convoy below 1
  // when it is about to sail.
  c.value = value;
  return append(std::move(c));
}

void cConvoysManager::removeConvoys(int countryId, int kind, int fromCol, int fromRow, int toCol, int toRow) {
  std::vector<cKonwoj>* list = of(countryId);
  if (!list) return;
  // Four times -1 means all the country's convoys of this kind. Any other set of numbers must name
  // two cities exactly; if either hex has none, nothing is removed.
  if (fromCol == -1 && fromRow == -1 && toCol == -1 && toRow == -1) {
    std::erase_if(*list, [&](const cKonwoj& c) { return c.kind == kind; });
    return;
  }
  cCity* from = cityAt(fromCol, fromRow);
  cCity* to = cityAt(toCol, toRow);
  if (!from || !to) return;
  // Removes each convoy that matches, so duplicates between the same two cities go together.
  std::erase_if(*list,
                [&](const cKonwoj& c) { return c.kind == kind && c.departure == from && c.arrival == to; });
}

void cConvoysManager::removeFirstConvoy(int countryId) {
  std::vector<cKonwoj>* list = of(countryId);
  // append adds at the end, so the first convoy is the one that has been in the list longest.
  if (list && !list->empty()) list->erase(list->begin());
}

bool cConvoysManager::hasConvoyToCity(const cCity* city, int countryId) const {
  const std::vector<cKonwoj>* list = of(countryId);
  return list && std::any_of(list->begin(), list->end(), [&](const cKonwoj& c) { return c.arrival == city; });
}

namespace {

// Marks the ports a country may choose and returns how many there are. The old highlights are
// cleared first, so the marks of an earlier call do not add to these, and they are gone even when
// nothing is marked now.
int markPorts(const cCountry& country, int excludedNodeId, bool destinations) {
  cModel* game = gModel();
  if (!game || !game->map) return 0;
  int marked = 0;
  game->map->clearHighlights(0xC000, true);
  for (const auto& node : game->seaGraph.nodes) {
    if (node->kind != SNK_PORT || node->id == excludedNodeId) continue;
    const cCity* city = cityAt(node->mainColumn, node->mainRow);
    if (!city) continue;
    int controller = city->getControllerId();
    bool take = controller > 0 && country.isAlliedWith(controller);
    // A destination has a wider choice for a country in no alliance: a port whose controller it is
    // not at war with will do.
    if (!take && destinations && country.alliance == AL_NONE && controller > 0)
      take = !country.isAtWarWith(controller);
    // The mark goes on the node's own unit hex, not on the city's. A port whose unit hex lies off
    // the map is neither marked nor counted.
    if (take && game->map->isInside(node->ownUnitColumn, node->ownUnitRow)) {
      game->map->getHex(node->ownUnitColumn, node->ownUnitRow)->setHighlight(0x8000, -1);
      ++marked;
    }
  }
  return marked;
}

}  // namespace

// The -1 leaves no port out.
int cConvoysManager::markPortNodesOfCountry(const cCountry& country) { return markPorts(country, -1, false); }
int cConvoysManager::markDestinationPortNodes(const cCountry& country, int excludedNodeId) {
  return markPorts(country, excludedNodeId, true);
}

void cConvoysManager::executeCountryConvoys(int countryId, const Topography& groups,
                                            const SupplySourceList& sources) {
  cModel* game = gModel();
  cCountry* country = game ? game->country(countryId) : nullptr;
  if (!country) return;
  logLine(formatText("executing_all_convoys_for_%s", country->getDisplayName()));
  logLine(L"Dodaje krajowi STPz konwojow wykonanych z poprzedniej tury");
  // The points that survived the last voyages come back before the first convoy sails, so this
  // pass can spend them.
  country->addSeaTransportPoints(country->seaTransportPointsOnConvoys);
  logLine(L"Ustawiam krajowi STP uzyte przez konwoje na 0");
  // Must come between the return above and the runs below: deliverCargo adds the new survivors to
  // this sum, and points left in it would be given back twice.
  country->seaTransportPointsOnConvoys = 0;
  std::vector<cKonwoj>* list = of(countryId);
  if (!list) return;
  // of() has just made sure that the country is within the lists, and the two have the same
  // length. The old results go before the new run.
  std::vector<sConvoyResult>& out = results[static_cast<size_t>(countryId - 1)];
  out.clear();
  cGra* gra = gGame();
  // In list order, which matters when points are short: the first convoys take the transport and
  // production points the later ones would need. Result i belongs to convoy i.
  for (size_t i = 0; i < list->size(); ++i) {
    cKonwoj& convoy = (*list)[i];
    sConvoyResult r;
    convoy.execute(r, groups, sources);
    out.push_back(r);
    // No report without a game or before turn 1; the results are kept all the same.
    if (gra && gra->turn > 0) {
      logLine(L"Dodawanie raportu o wykonanym konwoju (indeks %d)", static_cast<int>(i));
      sReport report;
      report.type = RT_CONVOYS;
      report.countryId = countryId;
      std::wstring fmt = L"Convoy with %1% of %2% from %3% to %4%\n\nResult: %5%\n\nDetails: %6%";
      // The value is the one ordered, since execute() has restored it, even if less was carried;
      // the details tell of that. A part's place in the list gives its tag, so the first fills
      // %1%.
      const std::wstring parts[6] = {
          std::to_wstring(convoy.value),
          convoy.kind == CK_RESOURCES ? std::wstring(L"PP") : std::wstring(L"supply"),
          r.departureName,
          r.arrivalName,
          r.outcome,
          r.details};
      // Numbered places are filled as plain text, so nothing in the names can act as a format.
      for (int p = 0; p < 6; ++p) {
        std::wstring tag = L"%" + std::to_wstring(p + 1) + L"%";
        // The search goes on behind the text just put in. A part that contained its own tag would
        // otherwise be replaced in itself without end.
        for (size_t at = fmt.find(tag); at != std::wstring::npos; at = fmt.find(tag, at + parts[p].size())) {
          fmt.replace(at, tag.size(), parts[p]);
        }
      }
      report.text = fmt;
      game->addReport(report);
    }
  }
}

// ---- convoys.csv

namespace {

// One row as the file holds it: the cities as their port nodes.
struct sConvoyRow {
  int id = 0;
  int owner = 0;
  int kind = 0;
  int value = 0;
  int departureNode = 0;
  int destinationNode = 0;
  std::wstring route;  // the sea nodes of the last voyage, separated by spaces
};
using ConvoyCol = sCsvColumn<sConvoyRow>;
// The order here is the order of the fields in the file, for reading and writing alike, so moving
// an entry changes the format. The ID's upper bound is the one append holds new convoys to.
const ConvoyCol kConvoyColumns[] = {
    ConvoyCol::member<&sConvoyRow::id>(L"ID").only(0, limits::kLargestReadId),
    ConvoyCol::member<&sConvoyRow::owner>(L"Owner ID"),
    ConvoyCol::member<&sConvoyRow::kind>(L"Type [0=supplies 1=PP]"),
    ConvoyCol::member<&sConvoyRow::value>(L"Value (PP amount)"),
    ConvoyCol::member<&sConvoyRow::departureNode>(L"Departure port ID"),
    ConvoyCol::member<&sConvoyRow::destinationNode>(L"Destination port ID"),
    // Added later: the computer plans its escorts and raids by the routes. Older saves leave
    // it out and their routes come with the next voyage.
    ConvoyCol::member<&sConvoyRow::route>(L"Route (sea node IDs)").leftOutAllowed(),
};

std::wstring routeText(const std::vector<int>& route) {
  // The nodes 4, 9 and 12 give "4 9 12", and a convoy that has no route gives an empty field.
  std::wstring out;
  for (int node : route) out += (out.empty() ? L"" : L" ") + std::to_wstring(node);
  return out;
}

// The route of a row: every item a sea node of the graph, else the row is refused.
sLoadResult readRoute(const sConvoyRow& row, std::wstring_view file, int line, std::vector<int>& route) {
  cModel* game = gModel();
  for (const std::wstring& item : listFieldItems(row.route)) {
    int node = 0;
    // A lone dash stands for no route. It is passed over only while no node has been read, so a
    // dash after a node is refused as no number.
    if (item == L"-" && route.empty()) continue;
    // One bad item refuses the row, and load() then refuses the file. Each node must exist in the
    // sea graph; whether neighbouring nodes are linked is not checked.
    if (parseIntField(item, node) != eNumberError::None || !game || !game->seaGraph.getNode(node))
      return sLoadResult::malformed(
          wformat(L"ERROR: %s line %i: convoy %i has \"%s\" in its route, no sea node", std::wstring(file),
                  line, row.id, excerpt(item)));
    route.push_back(node);
  }
  return sLoadResult::success();
}

// Turns a city back into the node at its hex, the form the file uses. Without a game or a city it
// gives -1.
int portNodeOf(const cCity* city) {
  cModel* game = gModel();
  return game && city ? game->seaGraph.findNodeAtHex(city->col, city->row) : -1;
}

}  // namespace

// Reads all rows into a list of its own and puts it in place only when the whole file has passed,
// so a refused file leaves the present convoys and results as they were. The countries, the map
// and the sea graph must be loaded before, because owners, ports and routes are checked against
// them.
sLoadResult cConvoysManager::load(std::wstring_view pathPattern) {
  std::wstring path = fillPathPattern(pathPattern, L"convoys.csv");
  logLine(L"Otwieram plik z miastami ze sciezka...");  // the log's own text names cities here
  logLine(L"%s", path);
  cCsvReader reader(path);
  if (!reader.ok) return sLoadResult::cannotOpen(cannotOpenText(path));
  logLine(L"Otwarcie OK");
  cModel* game = gModel();
  int countries = game ? game->countryCount() : 0;
  std::vector<std::vector<cKonwoj>> read(static_cast<size_t>(countries));
  const std::span<const ConvoyCol> columns(kConvoyColumns);
  int line = 0;
  size_t made = 0;
  while (!reader.isAtEnd()) {
    int n = reader.readRecord(false);
    ++line;
    // Six fields are required and the route is the seventh, so older rows pass without it. Shorter
    // records, such as blank lines, are skipped; they count for the line number in messages but
    // not toward the limit.
    if (n < 6) continue;
    // Compares before counting: with a limit of 3 the fourth row finds made at 3 and is refused,
    // while a file with exactly 3 is read.
    if (made++ == static_cast<size_t>(limits::kMostConvoys))
      return sLoadResult::malformed(wformat(L"ERROR: %s line %i: more than the %i convoys a game may hold",
                                            path, line, limits::kMostConvoys));
    sConvoyRow row;
    if (sLoadResult r = readCsvRow(columns, reader.fields, row, path, line); !r) return r;
    bool exists = false;
    cCity* from = portCityOfNode(row.departureNode, &exists);
    if (!exists)
      return sLoadResult::malformed(
          wformat(L"ERROR: Convoy with ID=%i has departure sea node with ID=%i, there's no such sea node! "
                  L"(%s line %i)",
                  row.id, row.departureNode, path, line));
    if (!from)
      return sLoadResult::malformed(
          wformat(L"ERROR: Convoy with ID=%i has departure sea node with ID=%i, there's no "
                  L"port city for this sea node! (%s line %i)",
                  row.id, row.departureNode, path, line));
    cCity* to = portCityOfNode(row.destinationNode, &exists);
    if (!exists)
      return sLoadResult::malformed(
          wformat(L"ERROR: Convoy with ID=%i has destination sea node with ID=%i, there's no such sea node! "
                  L"(%s line %i)",
                  row.id, row.destinationNode, path, line));
    if (!to)
      return sLoadResult::malformed(
          wformat(L"ERROR: Convoy with ID=%i has destination sea node with ID=%i, there's "
                  L"no port city for this sea node! (%s line %i)",
                  row.id, row.destinationNode, path, line));
    // The owner becomes an index further down, so it must be within 1 and the number of countries.
    if (row.owner < 1 || row.owner > countries)
      return sLoadResult::malformed(
          wformat(L"ERROR: %s line %i: convoy %i has owner ID %i, which no country has", path, line, row.id,
                  row.owner));
    if (row.kind != CK_SUPPLY && row.kind != CK_RESOURCES)
      return sLoadResult::malformed(wformat(L"ERROR: %s line %i: convoy %i has type %i (0 or 1 expected)",
                                            path, line, row.id, row.kind));
    // Keeps the saved ID, where the default constructor would ask the game for a new one.
    cKonwoj c(row.id);
    c.ownerId = row.owner;
    c.kind = row.kind;
    c.value = row.value;
    c.departure = from;
    c.arrival = to;
    if (sLoadResult r = readRoute(row, path, line, c.route); !r) return r;
    read[static_cast<size_t>(row.owner - 1)].push_back(std::move(c));
  }
  // A fault in the reading itself also ends up here, and it has to be asked for before the convoys
  // are replaced.
  if (sLoadResult r = reader.refusal(); !r) return r;
  convoys = std::move(read);
  // The results are not part of the file, so they start empty, one list for each country to match
  // convoys.
  results.assign(static_cast<size_t>(countries), {});
  return sLoadResult::success();
}

// For callers that cannot go on without the file: a refusal by load() becomes a fatal data error.
void cConvoysManager::loadFromCsv(std::wstring_view pathPattern) {
  sLoadResult r = load(pathPattern);
  if (!r) fatalDataError(r);
}

std::string cConvoysManager::text() const {
  // Lines are separated, not ended: like the other files of a save, no final line break.
  std::string out =
      toCp1252(L"#Convoys\r\n" + csvHeaderLine(std::span<const ConvoyCol>(kConvoyColumns)) + L";");
  for (const auto& list : convoys)
    for (const cKonwoj& c : list) {
      // Filled by position, so the values must follow the order of sConvoyRow's members.
      sConvoyRow row{c.id,
                     c.ownerId,
                     c.kind,
                     c.value,
                     portNodeOf(c.departure),
                     portNodeOf(c.arrival),
                     routeText(c.route)};
      appendCsvRowLine(out, std::span<const ConvoyCol>(kConvoyColumns), row);
    }
  return out;
}

sLoadResult cConvoysManager::write(std::wstring_view folder) const {
  std::wstring path = pathInFolder(folder, L"convoys.csv");
  logLine(L"Opening file for writing...");
  logLine(L"%s", path);
  // The whole text is built before the file is touched, and a failure is handed back to the
  // caller; writeConvoys makes it fatal.
  if (!writeFileReplacing(resolvePath(path), text()))
    return sLoadResult::cannotWrite(L"Error opening file for writing");
  logLine(L"File opened OK");
  return sLoadResult::success();
}

void cConvoysManager::writeConvoys(std::wstring_view folder) const {
  sLoadResult r = write(folder);
  if (!r) fatalDataError(r);
}

}  // namespace vh
