// The unit panel's questions: may this action be taken now, and if not, why. Each check runs
// its tests in a fixed order; the first that fails writes its hint, else the success hint is
// written. Without a buffer only the answer is given.
#include <climits>
#include <string>
#include <vector>

#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/unit_texts.h"
#include "world/map.h"
#include "world/model.h"
#include "world/strategic_moves.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Lets a check set its text and its result in one return statement. The text is formatted only
// when a buffer is given, but the arguments are evaluated either way.
template <class... A>
bool answer(std::wstring* hint, bool result, std::string_view key, const A&... args) {
  if (hint) *hint = formatText(key, args...);
  return result;
}

// A unit whose starting allowance is 0 also counts as fresh, since 0 equals 0. That is why several
// checks test actionPoints == 0 as well.
bool isFresh(const cJednostka& u) { return u.actionPoints == u.startingActionPoints; }
// Both conditions are needed: some supply now, and not a single turn counted without it.
bool isSupplied(const cJednostka& u) { return u.supply != 0 && u.turnsWithoutSupply < 1; }
bool isFrozen(const cJednostka& u) { return u.freezeTime >= 1; }
// Not fresh, or without action points and not frozen: the upgrade checks' "acted" test.
bool actedOrIdle(const cJednostka& u) { return !isFresh(u) || (u.actionPoints == 0 && !isFrozen(u)); }

// The owner of the unit's hex; a unit off the map reads the map's first hex.
int hexOwnerOf(const cUnit& u) {
  cModel* game = gModel();
  // Returns 0 when there is no hex to read; the count test protects the fallback to the first hex
  // on an empty map.
  if (!game || !game->map || game->map->hexCount() == 0) return 0;
  return game->map->getHex(u.col, u.row)->ownerId;
}

double productionPointsOf(const cUnit& u) {
  const cCountry* c = u.getCountry();
  // A unit without an owner has nothing to spend, so any positive cost fails.
  return c ? c->productionPoints : 0.0;
}

int landTech(const cUnit& u) {
  const cCountry* c = u.getCountry();
  if (!c) return 0;
  // Only the two armoured types follow the tank branch; every other land type is measured by
  // artillery.
  return c->getTechLevel(u.type == UT_ARMOURED_DIVISION || u.type == UT_ARMOURED_CORPS ? TB_TANKS
                                                                                       : TB_ARTILLERY);
}

int ownerConst(const cJednostka& u, int slot) {
  const sGameConsts* k = u.ownerConsts();
  // Without an owner's constants the value reads as 0, so callers need no null test of their own.
  return k ? k->getInt(slot) : 0;
}

// A per-land-type constant; INT_MAX for a type the table has no row for, so no check passes.
int landTypeConst(const cJednostka& u, int slotOfType0) {
  if (u.type < 0 || u.type > UT_AIRBORNE_DIVISION) return INT_MAX;
  // The slots of one table lie in type order, so the type is simply added to the slot of type 0.
  return ownerConst(u, slotOfType0 + u.type);
}

// SupplyLevels/MaximumSupply x 0.66, truncated: the supply an airborne or amphibious landing needs.
int landingSupply(const cJednostka& u) {
  // A maximum supply of 10 gives 6.6, which truncates to 6, so a unit with supply 6 may still
  // land.
  return static_cast<int>(static_cast<float>(ownerConst(u, kSlot_SupplyLevels_MaximumSupply)) * 0.66f);
}

bool landingPort(const cJednostka& u) {
  int c, r;
  // The port's position is thrown away; the checks only need to know that one was found.
  return u.findEmbarkPort(&c, &r);
}

}  // namespace

// --- land units (and the harbour)

bool cJednostkaLadowa::canTypeUpgrade(std::wstring* hint) const {
  // Examples for the test: 4 of 4 action points passes, 2 of 4 fails, 0 of 0 fails unless the unit
  // is frozen. A frozen unit that has not acted therefore passes.
  if (actedOrIdle(*this))
    return answer(hint, false, "unitpanel_strength_icon_hint_other_action_performed_or_frozen");
  int hexOwner = hexOwnerOf(*this);
  // An ally's hex is good enough here, while the corps upgrade below insists on the unit's own
  // country.
  if (hexOwner != ownerId && !countryAlliedWith(hexOwner, ownerId))
    return answer(hint, false, "unitpanel_upgrade_hint_not_in_owned_hex");
  sTypeUpgradeList list;
  getTypeUpgrades(list);
  // A single affordable upgrade is enough; the shortfall is worked out only when every listed
  // option is too expensive.
  if (list.availableCount > 0) return answer(hint, true, "unitpanel_typeupgrade_icon_hint");
  if (list.unaffordableCount > 0) {
    double least = 2147483648.0;
    // Finds the smallest real shortfall, so the hint names the cheapest way forward: 0, 12.5 and
    // 4.25 missing give 4.25. Entries of 0.01 or less are ignored, as they would show as nothing
    // missing.
    for (float missing : list.missingPP)
      if (missing > 0.01f && missing < least) least = missing;
    return answer(hint, false, "not_enough_pp_for_upgrade:_at_least_%.2f_needed", least);
  }
  return answer(hint, false, "no_type_upgrades_available_for_this_unit_type");
}

bool cJednostkaLadowa::getCorpsUpgradeHint(std::wstring* hint) const {
  if (type == UT_MULBERRY) return answer(hint, false, "unitpanel_upgrade_hint_mulberry");
  if (type == UT_AIRBORNE_DIVISION) return answer(hint, false, "unitpanel_upgrade_hint_airborne_division");
  if (isCorps()) return answer(hint, false, "unitpanel_upgrade_hint_already_corp");
  if (hexOwnerOf(*this) != ownerId) return answer(hint, false, "unitpanel_upgrade_hint_not_in_owned_hex");
  if (actedOrIdle(*this)) return answer(hint, false, "unitpanel_upgrade_hint_not_full_ap_or_frozen");
  // A negative cost marks a type that has no corps, so it must be caught before the comparison
  // with production points, which it would always pass.
  double cost = getCorpsUpgradeCost();
  if (cost < 0.0)
    return answer(hint, false, "unitpanel_upgrade_hint_already_corp");  // a type without a corps
  double pp = productionPointsOf(*this);
  // The hint gets the full cost and the missing part: a cost of 30 with 22 available reports 30
  // and 8.
  if (cost > pp) return answer(hint, false, "unitpanel_upgrade_hint_not_enough_pp", cost, cost - pp);
  cModel* game = gModel();
  // Tested last, so this reason appears only when the unit itself qualifies in every other way.
  if (game && game->disabledTechChange) return answer(hint, false, "upgrade_disabled");
  // The text for the result is taken from type + 1, which relies on each corps type following its
  // division in the type numbering.
  return answer(hint, true, "unitpanel_upgrade_hint", unitTypeTextKey(type), unitTypeTextKey(type + 1), cost,
                pp - cost);
}

bool cJednostkaLadowa::getLevelUpHint(std::wstring* hint) const {
  if (type == UT_MULBERRY) return answer(hint, false, "unitpanel_levelup_hint_mulberry");
  if (level >= 5) return answer(hint, false, "unitpanel_levelup_hint_max_level");
  // The level must be below the technology, not equal to it: with technology 3 a level 2 unit may
  // rise, while a level 3 unit is told that it needs 4.
  if (level >= landTech(*this)) {
    // Repeats the type test of landTech, so the branch named in the hint is the one that was
    // measured. Change both together.
    bool tanks = type == UT_ARMOURED_DIVISION || type == UT_ARMOURED_CORPS;
    std::wstring branch = stringBase().getText(tanks ? "research_tanks" : "research_artillery");
    return answer(hint, false, "unitpanel_levelup_hint_no_technology", level + 1, branch);
  }
  // The second test catches a frozen unit with no starting allowance, which actedOrIdle lets
  // through.
  if (actedOrIdle(*this) || startingActionPoints == 0)
    return answer(hint, false, "unitpanel_levelup_hint_not_full_ap_or_frozen");
  double cost = getLevelUpCost();
  double pp = productionPointsOf(*this);
  if (cost > pp) return answer(hint, false, "unitpanel_levelup_hint_not_enough_pp", cost, cost - pp);
  cModel* game = gModel();
  if (game && game->disabledLevel) return answer(hint, false, "level_disabled");
  return answer(hint, true, "unitpanel_levelup_icon_hint", cost);
}

bool cJednostkaLadowa::getReinforceHint(std::wstring* hint) const {
  // Strength of a land unit is kept in percent, so full strength is 100 whatever the type.
  if (strengthValue == 100) return answer(hint, false, "unitpanel_strength_icon_hint_max_strength");
  if (!isSupplied(*this)) return answer(hint, false, "unitpanel_strength_icon_hint_no_supply");
  // A frozen unit may take replacements, but only in a hex its own country owns; an ally's hex
  // does not count.
  if (isFrozen(*this) && hexOwnerOf(*this) != ownerId)
    // The key's spelling is the string base's own, kept on purpose.
    return answer(hint, false,
                  "unitpanel_strength_icon_frozen_units_reinforcement_possible_only_on_owned_terrrain");
  // Being frozen excuses a unit that is not fresh. Only an unfrozen unit that has already spent
  // action points is turned away.
  if (!isFresh(*this) && !isFrozen(*this))
    return answer(hint, false, "unitpanel_strength_icon_hint_other_action_performed_or_frozen");
  return answer(hint, true, "unitpanel_strength_icon_hint");
}

bool cJednostkaLadowa::getStrategicMoveHint(std::wstring* hint) const {
  const cCountry* owner = getCountry();
  int smp = owner ? owner->strategicMovePoints : 0;
  // A type without a row in the cost table costs INT_MAX, so it always stops at this test.
  if (smp < landTypeConst(*this, kSlot_StrategicMovementCost_UnitType0))
    return answer(hint, false, "unitpanel_strategic_move_icon_hint_no_smp");
  // Stricter than reinforcement: a frozen unit is refused even if it has not acted.
  if (!isFresh(*this) || isFrozen(*this))
    return answer(hint, false, "unitpanel_strategic_move_icon_hint_not_full_ap_or_frozen");
  // Either coordinate at -1 means that no supply source is set.
  if (supplySourceCol == -1 || supplySourceRow == -1)
    return answer(hint, false, "unitpanel_strategic_move_icon_hint_no_supply_source_or_peace-time_supply");
  if (!isSupplied(*this)) return answer(hint, false, "unitpanel_strategic_move_icon_out_of_supply");
  cModel* game = gModel();
  // The search for destinations runs only after the simple tests have passed; a count of 0 means
  // there is nowhere to go.
  if (!game || game->strategicMoves.markRailReachableHexes(this, false) == 0)
    return answer(hint, false, "unitpanel_strategic_move_icon_no_destination_hex");
  return answer(hint, true, "unitpanel_strategic_move_icon_hint");
}

bool cJednostkaLadowa::getAirborneAssaultHint(std::wstring* hint) const {
  if (type != UT_AIRBORNE_DIVISION)
    return answer(hint, false, "unitpanel_airborne_assault_icon_hint_not_airborne");
  if (!isFresh(*this) || isFrozen(*this))
    return answer(hint, false, "unitpanel_airborne_assault_hint_not_full_ap_or_frozen");
  if (supply < landingSupply(*this))
    return answer(hint, false, "unitpanel_airborne_assault_hint_supply_too_low");
  int needed = ownerConst(*this, kSlot_Paratroopers_NumberOfTurnsBetweenParadrop);
  // The hint reports the turns still to wait: 5 needed and 3 passed gives 2.
  if (turnsSinceParadrop < needed)
    return answer(hint, false, "unitpanel_airborne_assault_hint_not_prepared", needed - turnsSinceParadrop);
  return answer(hint, true, "unitpanel_airborne_assault_icon_hint");
}

bool cJednostkaLadowa::getSeaTransportHint(std::wstring* hint) const {
  if (!landingPort(*this))
    return answer(hint, false, "unitpanel_sea_transport_icon_hint_not_in_or_near_friendly_port");
  // Some action points must be left, but the unit need not be fresh: 2 of 4 is enough to embark.
  if (actionPoints == 0 || isFrozen(*this))
    return answer(hint, false, "unitpanel_sea_transport_hint_not_enough_ap_or_frozen");
  const cCountry* owner = getCountry();
  // Having exactly the required points is enough. Without an owner the available points count as
  // 0.
  if ((owner ? owner->seaTransportPoints : 0) < landTypeConst(*this, kSlot_SeaTransportCost_UnitType0))
    return answer(hint, false, "unitpanel_sea_transport_icon_hint_not_enough_sea_transport_points");
  return answer(hint, true, "unitpanel_sea_transport_icon_hint");
}

bool cJednostkaLadowa::getAmphibiousTransportHint(std::wstring* hint) const {
  if (!landingPort(*this))
    return answer(hint, false, "unitpanel_amph_transport_icon_hint_not_in_or_near_friendly_port");
  if (actionPoints == 0 || isFrozen(*this))
    return answer(hint, false, "unitpanel_amph_transport_hint_not_enough_ap_or_frozen");
  const cCountry* owner = getCountry();
  // Kept in a variable because both the refusal and the success text show it.
  int cost = landTypeConst(*this, kSlot_AmphibiousInvasionCost_UnitType0);
  if ((owner ? owner->amphibiousPoints : 0) < cost)
    return answer(hint, false, "unitpanel_amph_transport_icon_hint_not_enough_sea_invasion_points", cost);
  // The same supply threshold as for an airborne assault; plain sea transport has no such demand.
  if (supply < landingSupply(*this))
    return answer(hint, false, "unitpanel_amph_transport_icon_hint_not_enough_supply");
  return answer(hint, true, "unitpanel_amph_transport_icon_hint", cost);
}

bool cJednostkaLadowa::getAirFightHint(std::wstring* hint) const {
  // Air actions have fixed refusals for land units, each with its own text, so the panel can put
  // every question to every unit without looking at its class first.
  return answer(hint, false, "unitpanel_airfight_icon_hint_not_airfighter_unit");
}
bool cJednostkaLadowa::getBombardmentHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_bombardment_icon_hint_not_bomber_unit");
}
bool cJednostkaLadowa::getNuclearHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_nuclear_icon_hint_not_strategic_bomber");
}
bool cJednostkaLadowa::getReconHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_recon_icon_hint_not_air_unit");
}
bool cJednostkaLadowa::getRebaseHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_rebase_icon_hint_not_air_unit");
}

bool cJednostkaLadowa::getSplitHint(std::wstring* hint) const {
  // A split creates another land unit, so the game's room for one is tested before anything about
  // this unit. Without a game the limit is not applied.
  if (cModel* game = gModel(); game && !game->roomFor(eMadeKind::LandUnit))
    return answer(hint, false, "unitpanel_split_icon_hint_game_holds_most_land_units");
  // Being level with the technology is allowed here, unlike in the level-up check: at technology 3
  // a level 3 unit may split and a level 4 unit may not.
  if (level > landTech(*this)) return answer(hint, false, "too_high_level_to_split");
  // The separate action point test is needed because a unit with a starting allowance of 0 counts
  // as fresh.
  if (!isFresh(*this) || actionPoints == 0 || isFrozen(*this))
    return answer(hint, false, "unitpanel_strength_icon_hint_other_action_performed_or_frozen");
  double cost = getSplitCost();
  if (cost > productionPointsOf(*this))
    return answer(hint, false, "unitpanel_split_icon_hint_%.1f_pp_needed", cost);
  // The new unit needs a hex of its own, so at least one free friendly neighbour must exist.
  if (getFreeFriendlyNeighbours().empty())
    return answer(hint, false, "unitpanel_split_icon_hint_no_dest_hexes_available");
  // This measures getStrength(), not the percentage in strengthValue, and exactly 0.2 is still too
  // weak.
  if (getStrength() <= 0.2f) return answer(hint, false, "unitpanel_split_icon_hint_unit_too_weak_to_split");
  if (!isSupplied(*this))
    return answer(hint, false, "unitpanel_split_icon_hint_unit_has_to_be_supplied_to_split");
  return answer(hint, true, "unitpanel_split_icon_hint");
}

bool cJednostkaLadowa::getMergeHint(std::wstring* hint) const {
  if (!isFresh(*this) || actionPoints == 0 || isFrozen(*this))
    return answer(hint, false, "unitpanel_mergeicon_unit_acted_this_turn_or_frozen");
  // The unit's own state is settled first; neighbours are looked through only for a unit that
  // could act.
  if (listMergeCandidates().empty())
    return answer(hint, false, "unitpanel_mergeicon_no_neighbours_suitable_for_merge");
  return answer(hint, true, "unitpanel_mergeicon_merge_unit_to_other");
}

// --- air units

bool cJednostkaLotnicza::getCorpsUpgradeHint(std::wstring* hint) const {
  // Corps exist for land units only, so the answer does not depend on the unit's state.
  return answer(hint, false, "unitpanel_upgrade_hint_air_unit");
}

bool cJednostkaLotnicza::getLevelUpHint(std::wstring* hint) const {
  if (level >= 5) return answer(hint, false, "unitpanel_levelup_hint_max_level");
  const cCountry* owner = getCountry();
  // One technology branch covers all air types, and as for land units the level must stay below
  // it. Without an owner the technology is 0.
  if (level >= (owner ? owner->getTechLevel(TB_AIRCRAFT) : 0)) {
    std::wstring branch = stringBase().getText("research_aircraft");
    return answer(hint, false, "unitpanel_levelup_hint_no_technology", level + 1, branch);
  }
  // No freeze test here: for air units only spent action points block the level-up.
  if (!isFresh(*this)) return answer(hint, false, "unitpanel_levelup_hint_not_full_ap_or_frozen");
  double cost = getLevelUpCost();
  double pp = productionPointsOf(*this);
  if (cost > pp) return answer(hint, false, "unitpanel_levelup_hint_not_enough_pp", cost, cost - pp);
  // Unlike the land version, the success text also gets the production points left after paying.
  return answer(hint, true, "unitpanel_levelup_icon_hint", cost, pp - cost);
}

bool cJednostkaLotnicza::getReinforceHint(std::wstring* hint) const {
  // Spent action points are reported before full strength or missing supply, so a unit that has
  // acted sees this reason first.
  if (!isFresh(*this) || actionPoints == 0)
    return answer(hint, false, "unitpanel_strength_icon_hint_other_action_performed_or_no_ap");
  // Air strength is held in strength points, so it is compared with the type's maximum and not
  // with 100. Only an exact match counts as full.
  if (static_cast<float>(strengthValue) == getMaxStrength())
    return answer(hint, false, "unitpanel_strength_icon_hint_max_strength");
  if (!isSupplied(*this)) return answer(hint, false, "unitpanel_strength_icon_hint_no_supply");
  return answer(hint, true, "unitpanel_strength_icon_hint");
}

bool cJednostkaLotnicza::getStrategicMoveHint(std::wstring* hint) const {
  // The supply tests come first here, while for land units the cost is asked first; with several
  // failures the two classes show different hints.
  if (supplySourceCol == -1 || supplySourceRow == -1)
    return answer(hint, false, "unitpanel_strategic_move_icon_hint_no_supply_source_or_peace-time_supply");
  if (!isSupplied(*this)) return answer(hint, false, "unitpanel_strategic_move_icon_out_of_supply");
  if (!isFresh(*this)) return answer(hint, false, "unitpanel_strategic_move_icon_hint_not_full_ap_or_frozen");
  const cCountry* owner = getCountry();
  // The distance between the first two cost slots is used as the step, so the third air type reads
  // the first slot plus two steps. Types outside the range cost INT_MAX and can never be paid for.
  int cost =
      type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER
          ? ownerConst(*this, kSlot_AirUnitsStrategicMovement_CostUnitType20 +
                                  (type - UT_FIGHTER) * (kSlot_AirUnitsStrategicMovement_CostUnitType21 -
                                                         kSlot_AirUnitsStrategicMovement_CostUnitType20))
          : INT_MAX;
  if ((owner ? owner->strategicMovePoints : 0) < cost)
    return answer(hint, false, "unitpanel_strategic_move_icon_hint_no_smp");
  return answer(hint, true, "unitpanel_strategic_move_icon_hint");
}

bool cJednostkaLotnicza::getAirborneAssaultHint(std::wstring* hint) const {
  // Landing and sea transport are closed to air units whatever their supply or action points.
  return answer(hint, false, "unitpanel_airborne_assault_icon_hint_not_airborne");
}
bool cJednostkaLotnicza::getSeaTransportHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_sea_transport_icon_hint_not_land_unit");
}
bool cJednostkaLotnicza::getAmphibiousTransportHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_amph_transport_icon_hint_not_land_unit");
}

// The counting calls below change nothing: without marking they only count.
bool cJednostkaLotnicza::getAirFightHint(std::wstring* hint) const {
  // Only fighters may start an air fight; the type is tested first so that other aircraft get the
  // reason that cannot change.
  if (type != UT_FIGHTER) return answer(hint, false, "unitpanel_airfight_icon_hint_not_airfighter_unit");
  if (actionPoints == 0) return answer(hint, false, "unitpanel_airfight_icon_hint_not_enough_ap_or_frozen");
  // The cast is needed because the target methods are not const, while this check is.
  if (const_cast<cJednostkaLotnicza*>(this)->markAirFightTargets(false) == 0)
    return answer(hint, false, "unitpanel_airfight_icon_hint_no_target");
  return answer(hint, true, "unitpanel_airfight_icon_hint");
}

bool cJednostkaLotnicza::getBombardmentHint(std::wstring* hint) const {
  // Both tactical and strategic bombers qualify here, while the nuclear strike accepts only the
  // strategic one.
  if (type != UT_TACTICAL_BOMBER && type != UT_STRATEGIC_BOMBER)
    return answer(hint, false, "unitpanel_bombardment_icon_hint_not_bomber_unit");
  if (actionPoints == 0)
    return answer(hint, false, "unitpanel_bombardment_icon_hint_not_enough_ap_or_frozen");
  // Targets are counted only for a bomber that still has action points; a count of 0 refuses the
  // action.
  if (const_cast<cJednostkaLotnicza*>(this)->markBombardmentTargets(false) == 0)
    return answer(hint, false, "unitpanel_bombardment_icon_hint_no_target");
  return answer(hint, true, "unitpanel_bombardment_icon_hint");
}

bool cJednostkaLotnicza::getNuclearHint(std::wstring* hint) const {
  if (type != UT_STRATEGIC_BOMBER)
    return answer(hint, false, "unitpanel_nuclear_icon_hint_not_strategic_bomber");
  const cCountry* owner = getCountry();
  // Bombs are a stock of the country, not of the unit, so one is enough for any of its strategic
  // bombers to pass. A missing owner counts as having none.
  if (!owner || owner->nuclearBombs < 1)
    return answer(hint, false, "unitpanel_nuclear_icon_hint_no_nuclear_bomb");
  if (actionPoints <= 0) return answer(hint, false, "unitpanel_nuclear_icon_hint_not_enough_ap_or_frozen");
  if (const_cast<cJednostkaLotnicza*>(this)->markNuclearTargets(false) == 0)
    return answer(hint, false, "unitpanel_nuclear_icon_hint_no_target");
  return answer(hint, true, "unitpanel_nuclear_icon_hint");
}

bool cJednostkaLotnicza::getReconHint(std::wstring* hint) const {
  // There is no type test: any air unit may reconnoitre while it has action points.
  if (actionPoints <= 0) return answer(hint, false, "unitpanel_recon_icon_hint_not_enough_ap");
  // The flag blocks a second flight even when action points are left.
  if (airReconDone) return answer(hint, false, "unitpanel_recon_icon_hint_already_performed");
  if (const_cast<cJednostkaLotnicza*>(this)->markReconRange(false) == 0)
    return answer(hint, false, "unitpanel_recon_icon_hint_no_hexes_in_range");
  return answer(hint, true, "unitpanel_recon_icon_hint");
}

bool cJednostkaLotnicza::getRebaseHint(std::wstring* hint) const {
  // No points at all and points partly spent give different hints: 0 of 4 stops here, 2 of 4 at
  // the next test. Passing does not mean that a destination exists, as none is looked for.
  if (actionPoints == 0) return answer(hint, false, "unitpanel_rebase_icon_hint_not_enough_ap_or_frozen");
  if (!isFresh(*this)) return answer(hint, false, "unitpanel_rebase_icon_hint_not_enough_ap");
  return answer(hint, true, "unitpanel_rebase_icon_hint");
}

bool cJednostkaLotnicza::getSplitHint(std::wstring* hint) const {
  // Air units can be neither split nor merged, so both checks refuse without reading the unit.
  return answer(hint, false, "unitpanel_split_icon_hint_split_not_possible_for_air_units");
}

bool cJednostkaLotnicza::getMergeHint(std::wstring* hint) const {
  return answer(hint, false, "unitpanel_merge_icon_not_available_for_air_units");
}

// --- all fifteen, for the tool and the panel

const std::vector<sPanelCheck>& panelChecks() {
  // Built once on the first call and shared by reference afterwards. Each entry asks through the
  // cJednostka reference, so the unit's own class gives the answer. The numbers rise from 8 to 49
  // with gaps, so they must not be used as positions in this list.
  static const std::vector<sPanelCheck> checks = {
      {8, "type upgrade", [](const cJednostka& u, std::wstring* h) { return u.canTypeUpgrade(h); }},
      {28, "corps upgrade", [](const cJednostka& u, std::wstring* h) { return u.getCorpsUpgradeHint(h); }},
      {31, "level-up", [](const cJednostka& u, std::wstring* h) { return u.getLevelUpHint(h); }},
      {34, "reinforce", [](const cJednostka& u, std::wstring* h) { return u.getReinforceHint(h); }},
      {35, "strategic move", [](const cJednostka& u, std::wstring* h) { return u.getStrategicMoveHint(h); }},
      {36, "airborne assault",
       [](const cJednostka& u, std::wstring* h) { return u.getAirborneAssaultHint(h); }},
      {37, "sea transport", [](const cJednostka& u, std::wstring* h) { return u.getSeaTransportHint(h); }},
      {38, "amphibious transport",
       [](const cJednostka& u, std::wstring* h) { return u.getAmphibiousTransportHint(h); }},
      {39, "air fight", [](const cJednostka& u, std::wstring* h) { return u.getAirFightHint(h); }},
      {40, "bombardment", [](const cJednostka& u, std::wstring* h) { return u.getBombardmentHint(h); }},
      {41, "nuclear strike", [](const cJednostka& u, std::wstring* h) { return u.getNuclearHint(h); }},
      {42, "reconnaissance", [](const cJednostka& u, std::wstring* h) { return u.getReconHint(h); }},
      {43, "rebase", [](const cJednostka& u, std::wstring* h) { return u.getRebaseHint(h); }},
      {44, "split", [](const cJednostka& u, std::wstring* h) { return u.getSplitHint(h); }},
      {49, "merge", [](const cJednostka& u, std::wstring* h) { return u.getMergeHint(h); }},
  };
  return checks;
}

}  // namespace vh
