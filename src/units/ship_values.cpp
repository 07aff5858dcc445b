// A ship's combat values taken from its type's rule constants and its owner's technology, and
// the surprise attack of a carrier or a raiding submarine before the sea battles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/report.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

// The bounds check guards every lookup that uses type - UT_FIRST_SHIP as an offset into the rule
// slots; another unit type would read a slot that isn't its own.
bool isShip(int type) { return type >= UT_FIRST_SHIP && type <= UT_LAST_SHIP; }

// The owner's rule constants; the game's global ones for an owner no country has.
const sGameConsts* shipConsts(const cJednostkaMorska& ship) {
  // The result points into the country or the game and isn't owned by the caller. It is null only
  // when there is neither an owner nor a game, so callers test it before reading a slot.
  if (const cCountry* owner = ship.getCountry()) return &owner->consts;
  cModel* game = gModel();
  return game ? &game->consts : nullptr;
}

// A penalty of the rule constants scaled to whole points, truncated (the constants are floats).
// A real rule constant (anything a float holds) scaled: held at the int's ends.
int scaledPenalty(float value, float scale, int times = 1) {
  // Multiplying by times before truncating lets fractions add up: 0.0025 at scale 1000 over 3
  // zones gives 7.5 and so 7, whereas truncating per zone would give 6.
  return truncateSaturated(static_cast<double>(value * scale * static_cast<float>(times)));
}

}  // namespace

// A ship whose owner isn't found counts as level 1, which getAttackValue turns into its factor of
// one half.
int cJednostkaMorska::getTechLevel() const {
  const cCountry* owner = getCountry();
  return owner ? owner->getTechLevel(type == UT_SUBMARINE ? TB_SUBMARINES : TB_NAVY) : 1;
}

float cJednostkaMorska::getAttackValue() const {
  const sGameConsts* k = shipConsts(*this);
  if (!isShip(type) || !k) return 0.0f;
  const int t = type - UT_FIRST_SHIP;
  // The slots are addressed by the ship type's offset, so their order must follow the unit types.
  // Integer division drops a half: a range of 3 to 6 has a mean of 4.
  const int mean = (k->getInt(kSlot_MinimalDamageDealtByNavalUnits_UnitType40 + t) +
                    k->getInt(kSlot_MaximalDamageDealtByNavalUnits_UnitType40 + t)) /
                   2;
  // Level 1 gives half the mean and each further level a tenth more, so level 6 reaches the full
  // mean. A mean of 4 at level 3 yields 4 * 0.7 = 2.8.
  return static_cast<float>(mean) * (static_cast<float>(getTechLevel() - 1) * 0.1f + 0.5f);
}

int cJednostkaMorska::rollDamage() const {
  const sGameConsts* k = shipConsts(*this);
  if (!isShip(type) || !k) return 0;
  // The convoy ranges stand minimum, maximum per type.
  const int t = 2 * (type - UT_FIRST_SHIP);
  // Both slots shift by the same doubled offset: the third ship type has index 2 and reads 4 slots
  // past each named one.
  return randomInt(k->getInt(kSlot_ConvoysInterception_MinimalDestroyedSTPUnitType40 + t),
                   k->getInt(kSlot_ConvoysInterception_MaximalDestroyedSTPUnitType40 + t));
}

void cJednostkaMorska::addHp(float delta) {
  // The sum is truncated, not the delta, so fractions work against the ship: 5 hp with -0.5
  // becomes 4, while 5 hp with +0.5 stays 5.
  const int sum = static_cast<int>(static_cast<float>(hp) + delta);
  hp = std::max(0, std::min(sum, maxHp));
}

void cJednostkaMorska::ensureMinimumHealth() {
  const sGameConsts* k = shipConsts(*this);
  if (!k) return;
  // The floor rounds the limit down: 50 percent of 15 hp is 7. Health is only ever raised here,
  // never cut.
  const int least = static_cast<int>(std::floor(
      static_cast<float>(maxHp) * k->getReal(kSlot_CarrierAirStrike_MinimumHealthPercentage) / 100.0f));
  if (hp < least) hp = least;
}

void cJednostkaMorska::resetStrikeFlags() {
  battleFlags[1] = true;
  battleFlags[2] = false;
  const sGameConsts* k = shipConsts(*this);
  // Strength equal to the limit already counts as too weak. Without rule constants a carrier keeps
  // its flag.
  const bool weakCarrier = type == UT_AIRCRAFT_CARRIER && k &&
                           hp <= k->getInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack);
  if (weakCarrier || type == UT_CARGO || type == UT_AMPHIBIOUS) battleFlags[1] = false;
}

int cJednostkaMorska::getTurnsAtSea() const {
  cModel* game = gModel();
  return (game ? game->turnNumber() : 0) - lastTurnInPort;
}

// The comparison is strict: with 5 free turns, the fifth turn at sea carries no penalty and the
// sixth does. A ship without a fleet is never on a long cruise, since the allowance depends on the
// formation.
bool cJednostkaMorska::isOnLongCruise() const {
  const sGameConsts* k = shipConsts(*this);
  if (!fleet || !k) return false;
  const int free = k->getInt(fleet->formation == FF_RAIDERS
                                 ? kSlot_NavalUnit_TimeOnSeaPenalties_TurnsWithoutPenalty_InRaiderFleet
                                 : kSlot_NavalUnit_TimeOnSeaPenalties_TurnsWithoutPenalty_InRegularFleet);
  return getTurnsAtSea() > free;
}

int cJednostkaMorska::getExcessPortDistance() const {
  const sGameConsts* k = shipConsts(*this);
  if (!fleet || !k) return 0;
  const int free =
      k->getInt(fleet->formation == FF_RAIDERS
                    ? kSlot_NavalUnit_DistanceFromPortPenalties_DistanceWithoutPenalty_InRaiderFleet
                    : kSlot_NavalUnit_DistanceFromPortPenalties_DistanceWithoutPenalty_InRegularFleet);
  // Distances within the allowance clamp to 0, so callers can multiply by the result directly:
  // distance 5 with 3 free gives 2.
  return std::max(0, fleet->distanceToFriendlyPort() - free);
}

int cJednostkaMorska::getHitChance() const {
  // The chance is in percent and truncated after each penalty. Level 3 starts at 60; a cruise
  // penalty of 0.25 leaves 35, and 0.0625 per zone over 2 excess zones takes 12.5 more, leaving
  // 22. The result isn't clamped; against a roll of 1 to 100, 0 or less can't hit and 100 or more
  // can't miss.
  int c = getTechLevel() * 10 + 30;
  const sGameConsts* k = shipConsts(*this);
  if (!k) return c;
  if (isOnLongCruise())
    c = static_cast<int>(static_cast<float>(c) -
                         k->getReal(kSlot_NavalUnit_TimeOnSeaPenalties_HitChanceInSeaBattlePenalty) * 100.0f);
  c = static_cast<int>(
      static_cast<float>(c) -
      k->getReal(kSlot_NavalUnit_DistanceFromPortPenalties_HitChanceInSeaBattlePenaltyPerSeaZone) * 100.0f *
          static_cast<float>(getExcessPortDistance()));
  return c;
}

// At level 3 rolls below 80 pass; from level 6 on the threshold is above every possible roll.
bool cJednostkaMorska::rollTechCheck() const { return randomInt(0, 100) < getTechLevel() * 10 + 50; }

int cJednostkaMorska::getDetectingAbility() const {
  const sGameConsts* k = shipConsts(*this);
  if (!isShip(type) || !k) return 0;
  int ability = k->getInt(kSlot_DetectingAbilityOfNavalUnits_UnitType40 + (type - UT_FIRST_SHIP));
  // Penalties are fractions scaled to thousandths, so 0.25 costs 250 points. Widening to 64 bits
  // before negating matters because the lowest int has no positive counterpart in 32 bits.
  if (isOnLongCruise())
    ability = addSaturated(
        ability, -int64_t{scaledPenalty(
                     k->getReal(kSlot_NavalUnit_TimeOnSeaPenalties_DetectingAbilityPenalty), 1000.0f)});
  const int excess = getExcessPortDistance();
  if (excess > 0)
    ability = addSaturated(
        ability, -int64_t{scaledPenalty(
                     k->getReal(kSlot_NavalUnit_DistanceFromPortPenalties_DetectingAbilityPenaltyPerSeaZone),
                     1000.0f, excess)});
  return ability;
}

void cJednostkaMorska::reconSeaNode(int seaNodeId, int /*unused*/) {
  if (isFullySpotted()) playSoundEffect(kSoundAirRecon);
  cModel* game = gModel();
  if (sWezelGrafuMorz* node = game ? game->seaGraph.getNode(seaNodeId) : nullptr) {
    // The port markers may show the enemy ships the recon found.
    portMarkersOwnShipsOnly = false;
    // The flag must be down only while this update runs; it is then set to true whatever it was
    // before.
    node->updateNavalVisibility(false);
    portMarkersOwnShipsOnly = true;
  }
  // The recon is spent even when the node ID finds no node.
  reconDone = true;
}

// Returns true once an attack has been carried out, even if it missed. On every false return
// outText keeps the placeholder text.
bool cJednostkaMorska::trySurpriseAttack(std::wstring* outText) {
  if (outText) *outText = stringBase().getText("wait...");
  const sGameConsts* k = shipConsts(*this);
  cModel* game = gModel();
  if (!k || !game) return false;
  int chance = 0;
  if (type == UT_AIRCRAFT_CARRIER)
    chance = k->getInt(kSlot_ChanceOfSurpriseAttack_UnitType40);
  else if (type == UT_SUBMARINE && fleet && fleet->formation == FF_RAIDERS)
    chance = k->getInt(kSlot_ChanceOfSurpriseAttack_UnitType43);
  if (chance <= 0) return false;
  if (isOnLongCruise())
    chance -= scaledPenalty(k->getReal(kSlot_NavalUnit_TimeOnSeaPenalties_DetectingAbilityPenalty), 1000.0f);
  // Chances are in thousandths: 300 less a cruise penalty of 125 and 2 excess zones at 62.5 each
  // leaves 50, so rolls of 1 to 50 pass. No test for excess is needed, as 0 zones cost nothing.
  chance -=
      scaledPenalty(k->getReal(kSlot_NavalUnit_DistanceFromPortPenalties_DetectingAbilityPenaltyPerSeaZone),
                    1000.0f, getExcessPortDistance());
  if (chance <= 0) return false;

  if (randomInt(1, 1000) > chance) {
    logLine(L"%s", formatText("%s_tries_to_launch_a_surprise_attack._check_failed.", name));
    return false;
  }
  logLine(L"%s",
          formatText("%s_tries_to_launch_a_surprise_attack._check_passed._searching_for_enemies...", name));
  std::vector<cJednostkaMorska*> candidates;
  // A ship without a fleet gathers no candidates and returns below, which is what lets the later
  // code use fleet unchecked. Requiring s->fleet likewise covers the target's fleet in the loss
  // report.
  if (fleet)
    for (cJednostkaMorska* s : pointers(game->ships))
      if (s->hp > 0 && s->fleet && s->fleet->seaNodeId == fleet->seaNodeId &&
          countriesAtWar(ownerId, s->ownerId))
        candidates.push_back(s);
  if (candidates.empty()) {
    logLine(L"%s", stringBase().getText("no_enemy_ships_present_in_sea_zone"));
    return false;
  }
  cJednostkaMorska* target =
      candidates[static_cast<size_t>(randomInt(1, static_cast<int>(candidates.size())) - 1)];
  logLine(L"%s", formatText("target_chosen:_%s", target->name));

  const int hitChance = getHitChance();
  // Damage is at most 1 and candidates have hp above 0, so only a target at exactly 1 hp can be
  // destroyed.
  const int damage = rollTechCheck() ? 1 : 0;
  const bool hit = randomInt(1, 100) <= hitChance;
  if (hit) target->hp -= damage;

  const sWezelGrafuMorz* node = fleet->getSeaNode();
  const std::wstring nodeName = node ? node->name : std::wstring();
  const std::wstring ownName = countryDisplayName(ownerId);
  const std::wstring targetCountry = countryDisplayName(target->ownerId);
  const bool carrier = type == UT_AIRCRAFT_CARRIER;
  // All six texts take the same five strings in the same order: attacker, its country, sea node,
  // target, target's country. A new text must keep that order to suit the single formatText call
  // below.
  const char* key = nullptr;
  if (hit && target->hp <= 0) {
    key = carrier ? "aircraft_from_%s_(%s)_detected_in_%s_and_attacked_%s_(%s)._target_was_destroyed!"
                  : "%s_(%s)_detected_in_%s_%s_(%s)_and_launched_surprise_attack._target_was_destroyed!";
    sReport lost;
    lost.type = RT_LOST_NAVAL_UNITS;
    lost.countryId = target->fleet->ownerId;
    lost.text = wformat(L"%s\n%s;%s\n%s;%s\nSurprise attack", target->name, target->fleet->name, name,
                        ownName, nodeName);
    game->addReport(lost);
  } else if (hit) {
    key = carrier ? "aircraft_from_%s_(%s)_detected_in_%s_and_attacked_%s_(%s)._target_was_damaged."
                  : "%s_(%s)_detected_in_%s_%s_(%s)_and_launched_surprise_attack._target_was_damaged.";
  } else {
    key = carrier ? "aircraft_from_%s_(%s)_detected_in_%s_and_attacked_%s_(%s)._attack_failed."
                  : "%s_(%s)_detected_in_%s_%s_(%s)_and_launched_surprise_attack._attack_failed.";
  }
  const std::wstring outcome = formatText(key, name, ownName, nodeName, target->name, targetCountry);
  sReport report;
  report.type = RT_BATTLES_AT_SEA;
  // The battle report goes to the target's owner; the attacking side gets the same text through
  // outText.
  report.countryId = target->ownerId;
  report.text = outcome;
  game->addReport(report);
  if (outText) *outText = outcome;
  return true;
}

}  // namespace vh
