// A land unit crossing the sea aboard a cargo (44) or amphibious (45) ship: embarking, the
// link restored after a load, unloading at a port, the hexes a ship can put its unit ashore
// on, and the human and computer landings on a coast.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/format.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "world/assault_plan.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Passed with a line number to the traced sleeps and the application lock as the label of the
// place.
constexpr const char* kTrace = "jednostka_ladowa.cpp";
constexpr std::wstring_view kAssaultStyle = L"amphibious assault";
constexpr std::wstring_view kLandingStyle = L"amphibious landing";
// Loss captions get this delay while the opening caption of a landing gets 0, so the title comes
// before the result.
constexpr float kLossCaptionDelay = 600.0f;

using LandList = std::vector<std::unique_ptr<cJednostkaLadowa>>;

// The list that owns a unit aboard a ship of that type; null for any other type.
LandList* carriedList(cModel& game, int shipType) {
  // The ship's type alone decides which list owns the passenger. Callers use a null result to
  // refuse ship types that carry no land unit.
  if (shipType == UT_CARGO) return &game.seaTransportedUnits;
  if (shipType == UT_AMPHIBIOUS) return &game.amphibiousUnits;
  return nullptr;
}

// Moves the owning entry of the unit from wherever the land lists hold it to the end of `to`.
void moveOwnership(cModel& game, cJednostkaLadowa* unit, LandList& to) {
  // Just the owning entry moves; the unit keeps its address, so pointers to it stay valid. A unit
  // already in the target list keeps its place, and one found in none of the three lists is left
  // alone.
  for (LandList* from : {&game.landUnits, &game.seaTransportedUnits, &game.amphibiousUnits}) {
    auto it = std::find_if(from->begin(), from->end(), [unit](const auto& p) { return p.get() == unit; });
    if (it == from->end()) continue;
    if (from == &to) return;
    // The pointer is moved out before the erase, which would otherwise free the unit together with
    // its entry.
    std::unique_ptr<cJednostkaLadowa> owned = std::move(*it);
    from->erase(it);
    to.push_back(std::move(owned));
    return;
  }
}

// The transport cost of the unit's type (0..6) from a per-type table of the owner's constants.
int costOf(const cJednostkaLadowa& unit, int firstSlot) {
  // The table has one slot per land type, so type 2 reads firstSlot + 2. A type outside the table,
  // or an owner without constants, costs 0.
  const sGameConsts* k = unit.ownerConsts();
  if (!k || unit.type < UT_INFANTRY_DIVISION || unit.type > UT_AIRBORNE_DIVISION) return 0;
  return k->getInt(firstSlot + unit.type);
}

const cCity* cityAt(const cModel& game, int column, int row) {
  return game.map && game.map->isInside(column, row) ? game.map->getHex(column, row)->city : nullptr;
}

int citySupplyFor(const cCity* city, int countryId) {
  // Country IDs start at 1 and the list at 0, so country 3 reads entry 2. For ID 0 the index would
  // wrap to a huge number; the countryId test and the size test keep the read inside the list.
  const size_t i = static_cast<size_t>(countryId - 1);
  return city && countryId >= 1 && i < city->supplyInfo.size() ? city->supplyInfo[i] : 0;
}

void pause(eDelay which, int line) { sleepTraced(static_cast<int>(getDelay(which)), kTrace, line); }

// Where a landing's losses at sea are shown: the marker hex of the ship's node.
void seaPosition(const cJednostkaMorska* ship, int* column, int* row) {
  *column = *row = -1;
  // Must be called while the unit is still aboard, because leaveShip removes the ship that leads
  // to the node. Without a fleet or a node both coordinates stay -1.
  const sWezelGrafuMorz* node = ship && ship->fleet ? ship->fleet->getSeaNode() : nullptr;
  if (node) {
    *column = node->ownUnitColumn;
    *row = node->ownUnitRow;
  }
}

}  // namespace

// ============================== embarking and loading

cFleet* cJednostkaLadowa::embark(int shipType, int seaNodeId, int aiOrder) {
  // Puts the unit straight to sea at the given node, with a new ship and a new fleet of its own.
  // Unlike loadOntoNewShip it looks for no port and joins no existing fleet; the node is the
  // caller's choice.
  cModel* game = gModel();
  cCountry* owner = getCountry();
  LandList* list = game ? carriedList(*game, shipType) : nullptr;
  // Room for both the ship and the fleet is checked before points are taken or objects made, so a
  // refusal here changes nothing but the log.
  if (!list || !owner || !game->roomFor(eMadeKind::Ship) || !game->roomFor(eMadeKind::Fleet)) {
    logLine(L"ERROR: %s cannot embark on a ship of type %i", name, shipType);
    return nullptr;
  }
  logLine(L"%s", formatText("loading_%s_onto_transport/amphibious_fleet...", name));
  // Cargo and amphibious crossings draw on different pools. The sea transport points come back in
  // unloadTo, while that function returns no amphibious ones.
  if (shipType == UT_CARGO)
    owner->addSeaTransportPoints(-costOf(*this, kSlot_SeaTransportCost_UnitType0));
  else
    owner->addAmphibiousPoints(-costOf(*this, kSlot_AmphibiousInvasionCost_UnitType0));
  inReserve = false;
  spottedLevel = SL_NOT_SEEN;

  // The ship is filled in completely before takeIn receives it; from then on the model owns it and
  // carrier is a plain pointer.
  auto ship = std::make_unique<cJednostkaMorska>();
  ship->id = handOutId(game->nextShipId);
  ship->ownerId = ownerId;
  ship->carriedUnit = this;
  ship->inReserve = false;
  ship->shoreBombardmentDone = ship->airstrikeDone = ship->reconDone = false;
  ship->canBeRepaired = true;
  ship->availableInTurns = 0;
  ship->commander = nullptr;
  ship->commanderInRangeId = -1;
  ship->setType(shipType);
  ship->hp = ship->maxHp =
      owner->consts.getInt(shipType == UT_CARGO ? kSlot_MaximumStrengthOfNavalUnits_UnitType44
                                                : kSlot_MaximumStrengthOfNavalUnits_UnitType45);
  const std::wstring* pattern = owner->getUnitNamePattern(shipType);
  ship->setName(wformat(L"#%i %s %s", ship->id, name, pattern ? *pattern : std::wstring()));
  cJednostkaMorska* carrier = game->takeIn(game->ships, std::move(ship));

  logLine(L"Loading unit: new fleet will be created");
  auto fleet = std::make_unique<cFleet>();
  fleet->id = handOutId(game->fleetIdCounter);
  fleet->ownerId = ownerId;
  fleet->seaNodeId = seaNodeId;
  fleet->formation = FF_REGULAR;
  fleet->hasMoved = true;
  fleet->order = aiOrder;
  fleet->name =
      formatText(shipType == UT_CARGO ? "fleet_transporter_#%i" : "fleet_amphibious_#%i", fleet->id);
  // Fleet and ship must point at each other: the fleet lists its ships, and the ship finds its sea
  // node through the fleet.
  fleet->ships.push_back(carrier);
  carrier->fleet = fleet.get();
  cFleet* created = game->takeIn(std::move(fleet));

  // The hex is cleared only if it really names this unit, so another unit standing there is not
  // erased. This must come before col and row become -1, since they are what finds the hex.
  if (game->map && game->map->isInside(col, row) && game->map->getHex(col, row)->unit == this)
    game->map->getHex(col, row)->unit = nullptr;
  col = row = -1;
  transporter = carrier;
  moveOwnership(*game, this, *list);  // this unit is now owned by the carried list
  return created;
}

// Loads the unit at a port, checking in order the ship type, the room, the port and its sea node.
// After that the owner pays, the ship is made and joins or founds a fleet, and the unit leaves its
// hex for the carried list.
bool cJednostkaLadowa::loadOntoNewShip(int shipType) {
  cModel* game = gModel();
  cCountry* owner = getCountry();
  LandList* list = game ? carriedList(*game, shipType) : nullptr;
  if (!list || !owner || !game->roomFor(eMadeKind::Ship) || !game->roomFor(eMadeKind::Fleet)) return false;
  if (game->map) game->map->clearHighlights(28, true);
  // The port and its node are checked before the owner pays: a refused load costs nothing.
  int portCol = -1, portRow = -1;
  if (!findEmbarkPort(&portCol, &portRow)) {
    logLine(L"ERROR! Unit tries to load into transport but isn't in or near friendle port");  // sic
    return false;
  }
  // The fleet will lie at this node, so a port hex without a node cannot serve. The function
  // returns before any payment.
  const int nodeId = game->seaGraph.findNodeAtHex(portCol, portRow);
  if (nodeId == -1) {
    logLine(L"ERROR! While loading unit to transporter or amphibious, there is no port at coordinates %i %i",
            portCol, portRow);
    return false;
  }
  // The unit's owner pays, even when the ship below is made for another country.
  if (shipType == UT_CARGO)
    owner->addSeaTransportPoints(-costOf(*this, kSlot_SeaTransportCost_UnitType0));
  else
    owner->addAmphibiousPoints(-costOf(*this, kSlot_AmphibiousInvasionCost_UnitType0));

  auto ship = std::make_unique<cJednostkaMorska>();
  ship->id = handOutId(game->nextShipId);
  // The ship belongs to the country whose turn it is, or to the unit's owner when there is none.
  // The fleet takes its owner from the ship, so the two agree.
  ship->ownerId = game->temp.currentCountry ? game->temp.currentCountry->id : ownerId;
  ship->carriedUnit = this;
  ship->inReserve = false;
  ship->canBeRepaired = true;
  ship->setType(shipType);
  ship->hp = ship->maxHp =
      owner->consts.getInt(shipType == UT_CARGO ? kSlot_MaximumStrengthOfNavalUnits_UnitType44
                                                : kSlot_MaximumStrengthOfNavalUnits_UnitType45);
  ship->spottedLevel = SL_FULL;
  // The ship's name is a text of the string base with its number: never a file name.
  ship->setName(formatText(shipType == UT_CARGO ? "transport_#%i" : "landing_task_force_#%i", ship->id));
  cJednostkaMorska* carrier = game->takeIn(game->ships, std::move(ship));

  // A matching fleet must lie at the same node under the ship's owner, have moved and no longer be
  // active. Otherwise the ship gets a fleet of its own.
  if (cFleet* fleet = game->findMovedFleet(nodeId, carrier->ownerId)) {
    logLine(L"Loading unit: transport will be added to existing fleet");
    fleet->ships.push_back(carrier);
    carrier->fleet = fleet;
  } else {
    logLine(L"Loading unit: new fleet will be created");
    auto made = std::make_unique<cFleet>();
    made->id = handOutId(game->fleetIdCounter);
    made->ownerId = carrier->ownerId;
    made->seaNodeId = nodeId;
    made->formation = FF_REGULAR;
    made->name = formatText("fleet_#%i", made->id);
    // findMovedFleet passes over active fleets, so a second unit loaded at this port does not join
    // this one while it stays active.
    made->active = true;
    made->ships.push_back(carrier);
    carrier->fleet = made.get();
    game->takeIn(std::move(made));
  }

  // As in embark, the hex is released while col and row still point to it, and the unit is then
  // off the map.
  if (game->map && game->map->isInside(col, row) && game->map->getHex(col, row)->unit == this)
    game->map->getHex(col, row)->unit = nullptr;
  col = row = -1;
  transporter = carrier;
  const int viewer = game->temp.currentCountry ? game->temp.currentCountry->id : ownerId;
  moveOwnership(*game, this, *list);  // this unit is now owned by the carried list
  game->temp.resetSelection();
  game->seaGraph.updateAllVisibility(viewer, false);
  return true;
}

// Rebuilds the links between unit and ship from the ID read from the file. The ships must be in
// the model already, at sea or in the naval reserve, or the unit is left unlinked and false is
// returned.
bool cJednostkaLadowa::attachToTransport() {
  cModel* game = gModel();
  cJednostkaMorska* ship = game ? game->findShip(transporterIdFromFile) : nullptr;
  // findShip covers just the ships at sea, so the reserve is searched when it finds nothing.
  if (game && !ship)
    for (cJednostkaMorska* s : pointers(game->navalReserve))
      if (s->id == transporterIdFromFile) ship = s;
  if (!ship) {
    // The unit files refuse such an ID when they load; nothing is linked here either.
    logLine(L"ERROR: %s (ID=%i) is aboard ship %i, which does not exist", name, id, transporterIdFromFile);
    return false;
  }
  logLine(L"%s", formatText("loading_%s_into_%s", name, ship->name));
  ship->carriedUnit = this;
  transporter = ship;
  inReserve = false;
  if (game->map && game->map->isInside(col, row) && game->map->getHex(col, row)->unit == this)
    game->map->getHex(col, row)->unit = nullptr;
  col = row = -1;
  spottedLevel = SL_NOT_SEEN;
  // A missing ship is reported and survived, but a ship of a type that carries no land units ends
  // the program: no list could own the passenger. The move below therefore has a list to work
  // with.
  LandList* list = carriedList(*game, ship->type);
  if (!list) {
    logLine(L"%s", formatText("%s_is_supposed_to_be_loaded_into_%s", name, ship->name));
    fatalExit(1, stringBase().getText(
                     "but_this_isn't_transport_or_amphib._fleet._data_integrity_error!_game_terminated."));
  }
  moveOwnership(*game, this, *list);
  return true;
}

// ============================== unloading

bool cJednostkaMorska::unloadTo(int column, int row, int portColumn, int portRow) {
  cModel* game = gModel();
  // Kept in a local because carriedUnit is cleared at the end while the unit lives on.
  cJednostkaLadowa* unit = carriedUnit;
  if (!game || !unit) {
    logLine(L"ERROR! Trying to unload non-existing unit from transport!");
    return false;
  }
  if (type == UT_AMPHIBIOUS) {
    logLine(
        L"Unloading sea transport into friendly-controlled hex %d, %d with land unit %s [ID %d] transported "
        L"by "
        L"amphibious unit %s [ID %d]",
        column, row, unit->name, unit->id, name, id);
  } else if (type == UT_CARGO) {
    logLine(
        L"Unloading sea transport into friendly-controlled hex %d, %d with land unit %s [ID %d] transported "
        L"by "
        L"cargo unit %s [ID %d]",
        column, row, unit->name, unit->id, name, id);
    if (cCountry* owner = unit->getCountry())
      owner->addSeaTransportPoints(costOf(*unit, kSlot_SeaTransportCost_UnitType0));
  } else {
    // Refused, not fatal: the unit stays aboard and the caller decides what follows.
    logLine(
        L"ERR: Trying to unload sea transport from sea unit of subtype of neither cargo nor amphibious! "
        L"Details below");
    logLine(
        L"ERR: Unloading sea transport into friendly-controlled hex %d, %d with land unit %s [ID %d] "
        L"transported by sea unit %s [ID %d] of subtype %d (INVALID SUBTYPE FOR THIS ACTION!)",
        column, row, unit->name, unit->id, name, id, type);
    return false;
  }
  if (!game->map || !game->map->isInside(column, row)) {
    logLine(L"ERROR: %s cannot be unloaded outside the map (%d, %d)", unit->name, column, row);
    return false;
  }
  // A unit set ashore here cannot act until its action points are renewed, unlike one that lands
  // through landOn, which gets them at once.
  unit->setActionPoints(0);
  // The unit takes the supply its country has in the port's city; without a city at those
  // coordinates it gets 0. The port may differ from the hex where the unit is put.
  unit->setSupply(citySupplyFor(cityAt(*game, portColumn, portRow), unit->ownerId));
  unit->updateEffectiveness();
  unit->col = column;
  unit->row = row;
  // The port also becomes the unit's supply source, even when the unit stands on a hex beside it.
  unit->setSupplySourceX(portColumn);
  unit->setSupplySourceY(portRow);
  unit->transporter = nullptr;
  game->map->getHex(column, row)->unit = unit;
  // Hands the unit back to the list of units on the map; until then the carried list owns it. The
  // ship is not removed and stays in its fleet, empty.
  moveOwnership(*game, unit, game->landUnits);
  unit->spotAround(false);
  carriedUnit = nullptr;
  return true;
}

// Looks for a place at the ship's node and unloads there. With testOnly it answers whether a place
// exists and changes nothing.
bool cJednostkaMorska::aiUnloadTo(bool testOnly) {
  if (!carriedUnit) {
    logLine(L"ERROR! Trying to unload non-existing unit from transport!");
    return false;
  }
  cModel* game = gModel();
  const sWezelGrafuMorz* node = fleet ? fleet->getSeaNode() : nullptr;
  if (!game || !game->map || !node || !game->map->isInside(node->mainColumn, node->mainRow)) return false;
  cMap& map = *game->map;
  // Friendliness is judged for the country whose turn it is, with the ship's owner as the
  // substitute when there is none.
  const int side = game->temp.currentCountry ? game->temp.currentCountry->id : ownerId;
  auto fits = [&](const sHex* h) { return h && h->isLand() && h->isFriendlyTo(side) && !h->unit; };
  const int c = node->mainColumn, d = node->mainRow;
  const sHex* target = map.getHex(c, d);
  // The node's main hex is preferred. If it does not fit, the six neighbours are tried in order of
  // direction and the first that fits ends the loop.
  if (!fits(target)) {
    target = nullptr;
    for (int dir = 0; dir < 6 && !target; ++dir)
      if (fits(map.getNeighbour(c, d, dir))) target = map.getNeighbour(c, d, dir);
  }
  if (!target) return false;
  if (testOnly) return true;
  // The main hex is passed as the port in either case, so a unit put on a neighbour still draws
  // its supply from there.
  return unloadTo(target->column, target->row, c, d);
}

// Returns the number of hexes where the passenger could go ashore. With mark false nothing is
// highlighted or cleared, so it also serves as a plain question.
int cJednostkaMorska::markLandingHexes(bool mark) {
  cModel* game = gModel();
  if (!game || !game->map) return 0;
  cMap& map = *game->map;
  // Old highlights go before the node is looked up, so a ship without a node leaves none of them
  // on the map.
  if (mark) map.clearHighlights(0xFFFFFFFFu, true);
  const sWezelGrafuMorz* node = fleet ? fleet->getSeaNode() : nullptr;
  if (!node) return 0;
  int count = 0;
  auto take = [&](sHex& h) {
    ++count;
    if (mark) h.setHighlight(HL_DEPLOY, 0);
  };
  // From a sea zone just an amphibious ship can land units, on hostile coast. From a port either
  // type can unload, on friendly ground. Other combinations give 0.
  if (node->kind == SNK_SEA_ZONE && type == UT_AMPHIBIOUS) {
    for (int c = 0; c < map.getWidth() - 1; ++c)
      for (int r = 0; r < map.getHeight() - 1; ++r) {
        sHex& h = *map.getHex(c, r);
        // The hex must border this very zone; a coast that belongs to a neighbouring zone does not
        // count.
        if (!h.isLand() || h.ownerId == 0 || h.seaZoneId != node->id || !h.isCoastal()) continue;
        // It is enough that either the holder or the owner is at war with the ship's country. Home
        // ground taken by an enemy qualifies through its controller.
        if (!countriesAtWar(h.controllerId, ownerId) && !countriesAtWar(h.ownerId, ownerId)) continue;
        // An enemy on the hex is allowed, since the landing becomes an assault. A unit of one's
        // own or of a neutral blocks it, in line with refusedFriendlyTarget.
        if (!h.unit || countriesAtWar(h.unit->ownerId, ownerId)) take(h);
      }
  } else if (node->kind == SNK_PORT && map.isInside(node->mainColumn, node->mainRow)) {
    // Same conditions as in aiUnloadTo, but measured against the ship's owner. The port and its
    // six neighbours give at most seven hexes.
    auto consider = [&](sHex* h) {
      if (h && h->isLand() && !h->unit && h->isFriendlyTo(ownerId)) take(*h);
    };
    consider(map.getHex(node->mainColumn, node->mainRow));
    for (int dir = 0; dir < 6; ++dir) consider(map.getNeighbour(node->mainColumn, node->mainRow, dir));
  }
  return count;
}

// ============================== landings

namespace {

// The common end of a landing: supply, effectiveness, the hex and its control, action points.
void landOn(cJednostkaLadowa& unit, cModel& game, int column, int row) {
  // Expects a hex inside the map whose defender is already gone, because the hex's unit pointer is
  // overwritten. The unit arrives with full supply, whatever ports are near.
  const sGameConsts* k = unit.ownerConsts();
  unit.setSupply(k ? k->getInt(kSlot_SupplyLevels_MaximumSupply) : 0);
  unit.updateEffectiveness();
  unit.transporter = nullptr;
  unit.col = column;
  unit.row = row;
  sHex& hex = *game.map->getHex(column, row);
  hex.unit = &unit;
  // Landing takes the hex for the unit's owner, also when nobody defended it.
  hex.setController(unit.ownerId);
  unit.resetActionPoints();
}

// The landing loss of a die roll, in percent of the strength value (the owner's table).
int landingLoss(const cJednostkaLadowa& unit, int die) {
  // The die must be 1..6, as the table starts with the loss for a 1: a roll of 4 reads the entry
  // three slots further on. Without constants the loss is 0.
  const sGameConsts* k = unit.ownerConsts();
  return k ? k->getInt(kSlot_AmphibiousInvasion_StrengthLostPercentageForDiceRolls + (die - 1)) : 0;
}

// Takes the unit off its ship into the on-map list; the emptied ship leaves the game.
cJednostkaMorska* leaveShip(cJednostkaLadowa& unit, cModel& game) {
  // After this the unit is owned by the land list but still stands on no hex. The caller must then
  // either place it with landOn or see it destroyed. It must also have read the ship's position
  // beforehand.
  cJednostkaMorska* ship = unit.transporter;
  moveOwnership(game, &unit, game.landUnits);
  if (ship) ship->kill(false);
  unit.transporter = nullptr;
  return ship;
}

// On each way out of fightLanding exactly one of the two is true. After attackerGone the caller
// must not touch the unit again, not even its members.
struct sAssaultOutcome {
  bool landed = false;
  bool attackerGone = false;  // the unit no longer exists
};

// The battle of an assault landing against the defender and its aftermath. Captions only when
// shown; the battle under the application lock on the worker.
sAssaultOutcome fightLanding(cJednostkaLadowa& unit, cUnit* defender, int column, int row, int seaColumn,
                             int seaRow, bool shown, bool underLock, sCombatResult& result) {
  // The model is used without a test, as both callers have checked it. The constants come from the
  // defender's country, or from the game when he has none.
  cModel& game = *gModel();
  const cCountry* defenderCountry = defender->getCountry();
  const sGameConsts& dk = defenderCountry ? defenderCountry->consts : game.consts;
  // The modifier is a fraction taken off 100: 0.25 leaves the lander an effectiveness of 75 for
  // this battle.
  unit.effectiveness =
      static_cast<int>(100.0f - dk.getReal(kSlot_AmphibiousInvasion_EffectivenessModifier) * 100.0f);
  // A defender of another class has no strength to read. It counts as 0, so it loses the
  // comparison that settles an open battle.
  auto* defenderUnit = dynamic_cast<cJednostka*>(defender);
  const float defenderBefore = defenderUnit ? defenderUnit->getStrength() : 0.0f;
  sAssaultPlan plan;
  plan.defender = defender;
  plan.targetCol = column;
  plan.targetRow = row;
  plan.setAttacker(0, &unit);
  if (underLock) {
    AppLockGuard lock(kTrace, 2140);
    plan.resolveBattle(&result);
  } else {
    plan.resolveBattle(&result);
  }
  auto caption = [&](std::wstring_view text, int c, int r, float delay) {
    if (shown) game.addCaption(kAssaultStyle, text, nullptr, c, r, delay);
  };
  const std::wstring destroyed = stringBase().getText("destroyed_!_");
  sAssaultOutcome out;
  // Tested before the rest, because the lander has been removed and the code below reads it.
  if (result.attackerUnitDestroyed) {
    caption(destroyed, seaColumn, seaRow, kLossCaptionDelay);
    out.attackerGone = true;  // the battle removed it
    return out;
  }
  if (result.defenderDestroyed || result.defenderSurrendered) {
    caption(destroyed, column, row, kLossCaptionDelay);
    unit.effectiveness = 100;
    out.landed = true;
    return out;
  }
  // Reached when both sides survived the battle. The lander wins if its effective strength is at
  // least the defender's times the modifier: with 2 against 30 it needs 60, and exactly 60
  // suffices.
  const int advantage = dk.getInt(kSlot_AmphibiousInvasion_AttackersAdvantageModifier);
  const float defenderStrength = defenderUnit ? defenderUnit->getEffectiveStrength() : 0.0f;
  if (static_cast<float>(advantage) * defenderStrength <= unit.getEffectiveStrength()) {
    caption(destroyed, column, row, kLossCaptionDelay);
    defender->kill();
    out.landed = true;
    return out;
  }
  // Shows the defender's change of strength as a signed number: from 40 to 36.5 it reads -3.5.
  if (defenderUnit && defenderUnit->getStrength() != defenderBefore)
    caption(wformat(L"%.1f", static_cast<double>(defenderUnit->getStrength() - defenderBefore)),
            defender->col, defender->row, kLossCaptionDelay);
  caption(destroyed, seaColumn, seaRow, kLossCaptionDelay);
  // The ship has already left the game, so a lander that fails to take the hex has nowhere to
  // return to and is lost.
  unit.kill();
  out.attackerGone = true;
  return out;
}

// A unit on the landing hex that is not an enemy: the landing cannot be fought. It is refused
// before the unit leaves its ship, so nothing has changed (it once ended the program here, the
// ship already gone).
bool refusedFriendlyTarget(const cJednostkaLadowa& unit, const sHex& hex) {
  // A hex without a unit passes, and so does one held by an enemy. An occupant that is not at war
  // with the lander stops the landing, be it its own, allied or neutral.
  if (!hex.unit || countriesAtWar(hex.unit->ownerId, unit.ownerId)) return false;
  logLine(L"ERROR: %s (ID=%i) cannot land on (%i, %i): %s there is no enemy; the landing is refused",
          unit.name, unit.id, static_cast<int>(hex.column), static_cast<int>(hex.row), hex.unit->name);
  return true;
}

}  // namespace

// The landing with captions and dialogs. An occupied hex leads to a battle, an empty one to a die
// roll for losses; in both cases the unit ends up either on the hex or destroyed, because its ship
// is given up first.
void cJednostkaLadowa::amphibiousAssault(int column, int row) {
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(column, row) || !transporter) return;
  sHex& hex = *game->map->getHex(column, row);
  if (refusedFriendlyTarget(*this, hex)) return;
  game->waitBeforeAiAction();
  int seaColumn, seaRow;
  seaPosition(transporter, &seaColumn, &seaRow);
  leaveShip(*this, *game);
  spottedLevel = SL_FULL;

  bool landed = false;
  if (hex.unit) {
    playSoundEffect(kSoundInvasion);
    game->addCaption(kAssaultStyle, stringBase().getText("amphibious_assault"), nullptr, column, row, 0.0f);
    sCombatResult result;
    const sAssaultOutcome out =
        fightLanding(*this, hex.unit, column, row, seaColumn, seaRow, true, false, result);
    // A delay of 0 turns the result display off.
    const float delay = getDelay(DELAY_HUMAN_COMBAT_RESULT);
    if (delay != 0.0f) combatResultView().showCombatResult(result, delay, false);
    // The unit may already be freed, so nothing but the local game pointer is used before
    // returning.
    if (out.attackerGone) {
      game->temp.resetSelection();
      game->waitAfterAiAction();
      return;
    }
    landed = out.landed;
  } else {
    game->addCaption(kLandingStyle, stringBase().getText("amphibious_landing"), nullptr, column, row, 0.0f);
    const float before = getStrength();
    // A hex that is fully friendly costs nothing. Otherwise the loss comes off the strength value:
    // a roll worth 15 takes it from 100 to 85, and this landing does not give it back.
    if (!hex.isFullyFriendlyTo(ownerId)) strengthValue -= landingLoss(*this, randomInt(1, 6));
    const float after = getStrength();
    const std::wstring unitName = name;
    const sWezelGrafuMorz* zone = game->seaGraph.getNode(hex.seaZoneId);
    const std::wstring title = formatText("invasion_no_enemy_title", zone ? zone->name : std::wstring());
    const char* key = "invasion_no_enemy_success_unit_losses_strength";
    // Strength below 0.1 counts as destroyed. The caption then appears at the ship's marker hex,
    // as the unit never reached the shore.
    if (after < 0.1f) {
      game->addCaption(kLandingStyle, stringBase().getText("destroyed_!_"), nullptr, seaColumn, seaRow,
                       kLossCaptionDelay);
      key = "invasion_no_enemy_fail_unit_losses_strength";
    } else {
      if (after != before)
        game->addCaption(kLandingStyle, wformat(L"%.1f", static_cast<double>(after - before)), nullptr,
                         column, row, kLossCaptionDelay);
      landed = true;
    }
    const std::wstring message = formatText(key, unitName, static_cast<double>(before - after));
    unitMessages().showTextDialog(message, title);
    // Comes after the message, and the code that follows touches the unit only when it has landed.
    if (!landed) kill();  // this unit no longer exists
  }
  if (landed) {
    // The unit gets its hex first, so that spotAround works from the new position.
    landOn(*this, *game, column, row);
    spotAround(true);
  }
  game->temp.resetSelection();
  game->waitAfterAiAction();
}

// The computer's landing, told on screen just as far as the last player can see it. Returns true
// when the unit stands on the hex, false when the landing was refused or the unit was lost.
bool cJednostkaLadowa::aiAmphibiousLanding(int column, int row) {
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(column, row) || !transporter) return false;
  if (refusedFriendlyTarget(*this, *game->map->getHex(column, row))) return false;
  game->waitBeforeAiAction();
  int seaColumn, seaRow;
  seaPosition(transporter, &seaColumn, &seaRow);
  logLine(L"%s", formatText("ai_unloading_amphib_unit_%s_to_hex_(%i,_%i)", name, column, row));
  leaveShip(*this, *game);

  // The unit is given the target's coordinates for a moment, so that its visibility to the last
  // player is worked out for that hex. The hex itself does not name the unit yet.
  spottedLevel = SL_NOT_SEEN;
  col = column;
  this->row = row;
  refreshSpottedLevel(game->temp.lastPlayerCountry);
  // Fixed here for the rest of the landing, since spottedLevel is changed again below.
  const bool shown = spottedLevel != SL_NOT_SEEN;
  if (shown && game->temp.showActions) {
    // Kept hidden while the view moves to the hex and for the first pause, then revealed for the
    // second.
    spottedLevel = SL_NOT_SEEN;
    CenterAtHex(column, row, true);
    pause(DELAY_AI_MOVE_BEFORE, __LINE__);
    spottedLevel = SL_FULL;
    pause(DELAY_AI_MOVE_AFTER, __LINE__);
  }
  // The borrowed position is taken back: until landOn the unit stands nowhere, and a lost landing
  // leaves no trace of it on the hex.
  col = this->row = -1;
  sHex& hex = *game->map->getHex(column, row);

  bool landed = false;
  if (hex.unit) {
    if (shown) {
      game->addCaption(kAssaultStyle, stringBase().getText("amphibious_assault"), nullptr, column, row, 0.0f);
      pause(DELAY_AI_COMBAT_BEFORE, __LINE__);
      hex.setHighlight(HL_AI_SCRATCH, 0);
      playSoundEffect(kSoundInvasion);
    }
    sCombatResult result;
    const sAssaultOutcome out =
        fightLanding(*this, hex.unit, column, row, seaColumn, seaRow, shown, true, result);
    if (shown) {
      pause(DELAY_AI_COMBAT_AFTER, __LINE__);
      const float delay = getDelay(DELAY_HUMAN_COMBAT_RESULT);
      if (delay != 0.0f) combatResultView().showCombatResult(result, delay, true);
    }
    // As in the other landing, the unit may be freed here, so just locals are used.
    if (out.attackerGone) {
      game->waitAfterAiAction();
      return false;
    }
    landed = out.landed;
  } else {
    if (shown)
      game->addCaption(kLandingStyle, stringBase().getText("amphibious_landing"), nullptr, column, row, 0.0f);
    const float before = getStrength();
    // The die is rolled even on a friendly hex, unlike in amphibiousAssault. The loss is taken off
    // to see whether the unit survives and is then restored: with 100 and a loss of 20, the test
    // and the caption see 80 and the landed unit has 100.
    const int loss = landingLoss(*this, randomInt(1, 6));
    strengthValue -= loss;
    const float after = getStrength();
    if (after < 0.1f) {
      if (shown)
        game->addCaption(kLandingStyle, stringBase().getText("destroyed_!_"), nullptr, seaColumn, seaRow,
                         kLossCaptionDelay);
      // The function must return without reaching the lines below, which write to the unit's
      // members.
      kill();  // this unit no longer exists
      game->waitAfterAiAction();
      return false;
    }
    if (shown && after != before)
      game->addCaption(kLandingStyle, wformat(L"%.1f", static_cast<double>(after - before)), nullptr, column,
                       row, kLossCaptionDelay);
    // The computer's landing costs nothing when the unit survives it.
    strengthValue += loss;
    landed = true;
  }
  if (landed) {
    // Reached with the defender gone or the hex empty, which is what landOn expects.
    landOn(*this, *game, column, row);
    if (shown) pause(DELAY_AI_MOVE_AFTER, __LINE__);
  }
  game->waitAfterAiAction();
  return landed;
}

}  // namespace vh
