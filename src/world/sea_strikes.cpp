// Strikes on sea nodes: an aircraft's strike on a port or a sea zone (the port may lose a
// size point; the enemy ships there may be hit and fire back) and a nuclear strike on a port.
#include <algorithm>
#include <set>
#include <vector>

#include "base/format.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

std::wstring text(std::string_view key) { return stringBase().getText(key); }

// An ID that names no country gives an empty string, so a headline can still be built for a port
// without controller.
std::wstring displayNameOf(const cModel& game, int countryId) {
  const cCountry* c = game.country(countryId);
  return c ? c->getDisplayName() : std::wstring();
}

std::wstring currentCountryName(const cModel& game) {
  return game.temp.currentCountry ? game.temp.currentCountry->getDisplayName() : std::wstring();
}

// The report goes to the fleet's owner: the ship on the first line, then fleet, current country
// and node parted by semicolons, then how it was lost. The country named is the model's current
// one, not one taken from the striking unit. Both strikes call this before kill, while the ship
// and its fleet can still be read.
void reportLostShip(cModel& game, const cJednostkaMorska& ship, const cFleet& fleet,
                    const std::wstring& nodeName, const wchar_t* how) {
  sReport r;
  r.type = RT_LOST_NAVAL_UNITS;
  r.countryId = fleet.ownerId;
  r.text = wformat(L"%s\n%s;%s;%s\n%s", ship.name, fleet.name, currentCountryName(game), nodeName, how);
  game.addReport(r);
}

}  // namespace

// Each side counts its tech level times the multiplier from its own constants, and a missing
// country counts 0. Air level 6 at multiplier 10 against artillery level 4 at multiplier 5 gives
// 60 - 20 = 40 percent; a stronger defence is held at 0.
int portDamageChance(const cCountry* attacker, const cCountry* controller) {
  int offence = attacker ? attacker->getTechLevel(TB_AIRCRAFT) *
                               attacker->consts.getInt(kSlot_PortStrike_AttackersAirTechLevelMultiplier)
                         : 0;
  int defence = controller ? controller->getTechLevel(TB_ARTILLERY) *
                                 controller->consts.getInt(kSlot_PortStrike_DefendersLandTechLevelMultiplier)
                           : 0;
  return std::clamp(offence - defence, 0, 100);
}

// Integer percent, built from the constants of the attacker's country, hence 0 without one. With
// 20 for a visible ship, 2 per hp, 10 hp and an air bonus of 5, the base is 20 + 20 + 5 = 45.
int shipStrikeBaseChance(const cUnit& attacker, const cJednostkaMorska& ship) {
  const cCountry* c = attacker.getCountry();
  if (!c) return 0;
  const sGameConsts& k = c->consts;
  int base = ship.isFullySpotted() ? k.getInt(kSlot_PortStrike_ChanceToHitVisibleVessel)
                                   : k.getInt(kSlot_PortStrike_ChanceToHitNotVisibleVessel);
  base += k.getInt(kSlot_PortStrike_HpForEveryOneHp) * ship.hp;
  if (attacker.category == UC_AIR) base += attacker.getShipHitBonus();
  // Scaled last, so the accuracy also applies to the hp part and the air bonus. The division
  // truncates: 45 at an accuracy of 50 gives 22.
  if (attacker.type == UT_STRATEGIC_BOMBER)
    base = base * k.getInt(kSlot_PortStrike_StrategicBombersAccuracy) / 100;
  return base;
}

std::vector<cJednostkaMorska*> sWezelGrafuMorz::chooseStrikeTargets(const cUnit& attacker) const {
  std::vector<cJednostkaMorska*> chosen;
  cModel* game = gModel();
  if (!game) return chosen;
  // Each examined ship's chance drops by a quarter of the chance of the ship examined before
  // it for every ship already chosen.
  int previous = 0;
  // The order of fleets and ships matters, since the reduction grows with the ships chosen so far.
  // Three ships of base 60, with the first two chosen, get 60, then 60 - 1 x 0.25 x 60 = 45, then
  // 60 - 2 x 0.25 x 45 = 37 after truncation.
  for (cFleet* f : pointers(game->fleets)) {
    if (f->seaNodeId != id || !game->relations.isAtWar(f->ownerId, attacker.ownerId)) continue;
    for (cJednostkaMorska* ship : f->ships) {
      int base = shipStrikeBaseChance(attacker, *ship);
      int chance = static_cast<int>(static_cast<double>(base) - static_cast<double>(chosen.size()) * 0.25 *
                                                                    static_cast<double>(previous));
      // This keeps the reduced chance, not the base, and does so for a ship that is not chosen
      // too.
      previous = chance;
      if (randomInt(1, 100) < chance) chosen.push_back(ship);
    }
  }
  return chosen;
}

// Text gathers in result as the steps run, and the finished defender text is copied into the
// reports of step 7, so whatever the owners should read must be appended before that. Without a
// model or an attacker nothing is changed.
void sWezelGrafuMorz::bombard(sCombatResult& result, cUnit* attacker, sHex* hex) {
  cModel* game = gModel();
  if (!game || !attacker) return;
  // Governs the waits and captions; damage, experience and reports do not depend on it.
  const bool shown = (game->temp.currentCountry && game->temp.currentCountry->isHumanControlled()) ||
                     settings().showAlliesActions.load();
  if (shown) game->waitBeforeAiAction();
  const bool port = kind == SNK_PORT;
  const cCountry* attackerCountry = attacker->getCountry();
  // An attacker without country falls back to the model's constants, so the experience award below
  // has a table to read.
  const sGameConsts* k = attackerCountry ? &attackerCountry->consts : &game->consts;
  std::wstring& main = result.defenderInfoText;

  // 1. the headline, after the port's damage roll
  if (port) {
    // A port hex without controller has no defender term: only the attacker's counts.
    int controllerId = hex ? hex->controllerId : 0;
    int chance = portDamageChance(attackerCountry, game->country(controllerId));
    // Kept so that the headline can show the size before and after the roll, such as 4 of 5 and
    // then 3 of 5.
    int before = sizeCurrent;
    // The number is drawn before the size is tested, so a port of size 1 also uses up a roll,
    // though it cannot shrink further.
    if (randomInt(1, 100) < chance && sizeCurrent > 1) {
      sizeCurrent = std::max(1, sizeCurrent - 1);
      result.portHit = true;
    }
    main += formatText("report_bombardment_port", name, displayNameOf(*game, controllerId), before, sizeMax,
                       sizeCurrent, sizeMax);
  } else {
    main += formatText("report_bombardment_sea_zone", name);
  }
  main += L"\n";
  attacker->addExperience(static_cast<int>(k->getReal(kSlot_UnitExperience_Air_PointsForAirStrike)));

  // 2.
  std::vector<cJednostkaMorska*> chosen = chooseStrikeTargets(*attacker);

  // 3.
  auto* airAttacker = attacker->category == UC_AIR ? dynamic_cast<cJednostka*>(attacker) : nullptr;
  float strengthBefore = 0.0f;
  if (chosen.empty()) {
    main += text(port ? "report_bombardment_port_no_naval_units_affected"
                      : "report_bombardment_sea_zone_no_naval_units_affected");
  } else {
    result.shipsHit = true;
    main += text(port ? "report_bombardment_port_naval_units_affected"
                      : "report_bombardment_sea_zone_naval_units_affected");
    main += L"\n";
    if (airAttacker) {
      result.attackerLossText += text("losses_incurred_during_the_attack_on_the_ships");
      // Taken before the ships are struck: step 5 measures their fire as the drop in strength
      // across the loop of step 4.
      strengthBefore = airAttacker->getStrength();
    }
  }

  // 4. the chosen ships take the strike, the last chosen first
  std::set<int> informed;
  int totalLost = 0;
  float delay = 0.0f;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    cJednostkaMorska* ship = *it;
    // A set, so an owner with several ships hit gets one report.
    informed.insert(ship->ownerId);
    main += L"\n";
    int before = ship->hp;
    ship->sufferAirStrike(&result, attacker, hex);
    // Overkill is not counted: a ship going from 3 hp to -4 adds 3 to the total, not 7.
    totalLost += before - std::max(ship->hp, 0);
    if (ship->hp < 1) {
      main += wformat(L"\n%s destroyed!\n", ship->name);
      // Done ahead of kill, because the report reads the ship's fleet; a ship without fleet gets
      // no such report.
      if (ship->fleet)
        reportLostShip(*game, *ship, *ship->fleet, name, port ? L"Port bombardment" : L"Sea bombardment");
      if (shown)
        game->addCaption(L"naval bombardment", formatText("%s_sunk_!_", ship->name), nullptr, enemyUnitColumn,
                         enemyUnitRow, delay);
      ship->kill(true);
      result.navalDefenderDestroyed = true;
    } else if (shown && shownEnemyShip) {
      game->addCaption(L"naval bombardment", formatText("%s_hit_!_", ship->name), shownEnemyShip, -1, -1,
                       delay);
    }
    // Raised for each ship struck, so the captions follow one another: the first has delay 0, the
    // third 1200.
    delay += 600.0f;
  }

  // 5. what the ships' fire cost the aircraft
  if (!chosen.empty() && airAttacker) {
    float now = airAttacker->getStrength();
    float lost = strengthBefore - now;
    result.attackerLossText +=
        wformat(L"\n\n%s %.1f\n%s %.1f\n", text("losses_from_ship"), static_cast<double>(lost),
                text("strength_left"), static_cast<double>(now));
    // A strike that cost no strength still has its lines in the loss text, but no caption.
    if (lost != 0.0f && shown)
      game->addCaption(L"air combat", wformat(L"-%.1f", static_cast<double>(lost)), attacker, -1, -1, 0.0f);
  }

  // 6.
  main += L"\n\n";
  result.defenderLossText +=
      formatText("report_looses_sea_zone_port_bombardment", static_cast<double>(totalLost)) + L"\n";

  // 7. the attacker's country first, then every owner of a ship hit, by ID
  sReport r;
  r.type = RT_SEA_ZONE_ATTACKS;
  r.text =
      wformat(L"%s (%s) attacked %s\n\n", attacker->name, displayNameOf(*game, attacker->ownerId), name) +
      main;
  // One report object is sent repeatedly with just the country changed, so the attacker and the
  // ship owners read the same text.
  r.countryId = attacker->ownerId;
  game->addReport(r);
  for (int owner : informed) {
    r.countryId = owner;
    game->addReport(r);
  }
  if (shown) game->waitAfterAiAction();
}

// Needs no attacker: the port drops straight to size 1, without a roll, and that happens even when
// there is no model. The ships are handled only with a model.
void sWezelGrafuMorz::nuclearStrike(sCombatResult& result) {
  if (kind != SNK_PORT) return;
  cModel* game = gModel();
  // The city's nuclear lines go to the loss text; the port's follow them there.
  std::wstring& main = result.defenderLossText;
  sizeCurrent = 1;
  result.portHit = true;
  main += text("report_nuclear_on_port_size_decreased") + L"\n";
  if (!game) return;
  // Ships are picked first and killed in a second loop, so whatever kill does to a fleet cannot
  // disturb the lists while they are being walked.
  std::vector<cJednostkaMorska*> destroyed;
  for (cFleet* f : pointers(game->fleets)) {
    // There is no war test here, unlike in chooseStrikeTargets: ships of whatever owner lying in
    // the port are at risk.
    if (f->seaNodeId != id) continue;
    for (cJednostkaMorska* ship : f->ships)
      if (randomInt(1, 100) < 50) destroyed.push_back(ship);
  }
  if (destroyed.empty()) {
    main += text("report_nuclear_on_port_no_naval_units_destroyed") + L"\n";
  } else {
    result.navalDefenderDestroyed = true;
    main += text("report_nuclear_on_port_destroyed_naval_units") + L"\n";
    for (cJednostkaMorska* ship : destroyed) {
      const cFleet& f = *ship->fleet;
      main += wformat(L" %s - %s (%s)\n", f.name, ship->name, displayNameOf(*game, ship->ownerId));
      reportLostShip(*game, *ship, f, name, L"Nuclear hit");
      ship->kill(true);
    }
  }
  main += L"\n";
}

}  // namespace vh
