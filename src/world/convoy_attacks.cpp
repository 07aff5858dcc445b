// Attacks on convoys at sea: at every node of its route a convoy may be found by one enemy
// fleet lying there and by each enemy raider there; escorts of the owner's side may each
// take one point off a raider's damage.
#include <algorithm>
#include <vector>

#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// The commander's skill times the detection bonus of the ship's country; 0 without one.
int commanderDetectionBonus(const cJednostkaMorska& ship) {
  const cCountry* c = ship.getCountry();
  if (!ship.commander || !c) return 0;
  return ship.commander->skill * c->consts.getInt(kSlot_PortStrike_DetectingConvoyBonusForEachSkillPoint);
}

// The chance in percent that an escort takes one point off a raider's damage.
int escortChance(const cJednostkaMorska& escort) {
  const cCountry* c = escort.getCountry();
  if (!c) return 0;
  static_assert(kSlot_ReduceRaiderLosses_Long_range_submarine ==
                kSlot_ReduceRaidersLossesSubtypes_Light_carrier + NK_LONG_RANGE_SUBMARINE);
  if (escort.navalKind >= NK_LIGHT_CARRIER && escort.navalKind <= NK_LONG_RANGE_SUBMARINE)
    return c->consts.getInt(kSlot_ReduceRaidersLossesSubtypes_Light_carrier + escort.navalKind);
  int t = escort.type - UT_FIRST_SHIP;
  return t >= 0 && t < kShipTypes ? c->consts.getInt(kSlot_ReduceRaiderLosses_UnitType40 + t) : 0;
}

void reportAttack(cModel& game, const sWezelGrafuMorz& node, int attackerOwner, int convoyOwner,
                  const std::wstring& attackerName, int loss) {
  if (game.turnNumber() <= 0) return;
  const cCountry* owner = game.country(convoyOwner);
  sReport toAttacker;
  toAttacker.type = RT_RAIDER_ACTIVITY;
  toAttacker.countryId = attackerOwner;
  toAttacker.text = formatText("attacked_convoys_inflicted_STP_loss", attackerName, node.name, loss);
  toAttacker.col = node.ownUnitColumn;
  toAttacker.row = node.ownUnitRow;
  game.addReport(toAttacker);
  sReport toOwner;
  toOwner.type = RT_DESTROYED_CONVOYS;
  toOwner.countryId = convoyOwner;
  toOwner.text = formatText("attacked_convoys_convoy_owner_STP_lost", attackerName, node.name,
                            owner ? owner->getDisplayName() : std::wstring(), loss);
  toOwner.col = node.ownUnitColumn;
  toOwner.row = node.ownUnitRow;
  game.addReport(toOwner);
}

}  // namespace

int cSeaGraph::convoyInterceptionChance(int pointsCarried, int pointsLost) {
  cModel* game = gModel();
  if (!game) return 0;
  const sGameConsts& k = game->consts;
  int remaining = pointsCarried - pointsLost;
  float modifier = remaining <= 10   ? k.getReal(kSlot_ConvoysInterception_SmallConvoyModifier)
                   : remaining <= 20 ? k.getReal(kSlot_ConvoysInterception_MediumConvoyModifier)
                                     : k.getReal(kSlot_ConvoysInterception_LargeConvoyModifier);
  int base = static_cast<int>(k.getReal(kSlot_ConvoysInterception_BaseChancePercentage));
  return static_cast<int>(static_cast<float>(base) * modifier);
}

void cSeaGraph::attackConvoy(int ownerId, int nodeId, int pointsUsed, int& pointsLost, std::wstring& details,
                             bool endWithNewline) const {
  cModel* game = gModel();
  const sWezelGrafuMorz* node = getNode(nodeId);
  if (!game || !node) return;  // the routes hold only the graph's own nodes
  details += L"\n>>> ";
  details += node->name;
  auto finish = [&] {
    if (endWithNewline) details += L"\n";
  };
  if (node->kind == SNK_PORT || pointsLost >= pointsUsed) return finish();
  const cRelationsMatrix& rel = game->relations;

  // One enemy fleet, picked at random among those at the node.
  std::vector<cFleet*> enemies;
  for (cFleet* f : pointers(game->fleets))
    if (f->seaNodeId == nodeId && rel.isAtWar(f->ownerId, ownerId)) enemies.push_back(f);
  if (!enemies.empty()) {
    cFleet* f = enemies[static_cast<size_t>(randomInt(1, static_cast<int>(enemies.size())) - 1)];
    int chance = convoyInterceptionChance(pointsUsed, pointsLost);
    if (!f->ships.empty()) chance += commanderDetectionBonus(*f->ships.front());
    if (chance >= randomInt(1, 100)) {
      int loss = std::clamp(f->rollDamage(), 0, pointsUsed - pointsLost);
      pointsLost += loss;
      details += formatText("attacked_by_enemy_fleet", static_cast<int>(f->ships.size()), loss);
      reportAttack(*game, *node, f->ownerId, ownerId, f->name, loss);
    }
  }

  // Every raider at the node, while there is something left to lose.
  for (const cJednostkaMorska* raider : pointers(game->ships)) {
    if (pointsLost >= pointsUsed) break;
    if (!raider->fleet || raider->fleet->seaNodeId != nodeId || raider->fleet->formation != FF_RAIDERS ||
        !rel.isAtWar(raider->ownerId, ownerId))
      continue;
    int chance = static_cast<int>(static_cast<float>(convoyInterceptionChance(pointsUsed, pointsLost)) *
                                  game->consts.getReal(kSlot_ConvoysInterception_ModifierForRaider));
    chance += commanderDetectionBonus(*raider);
    if (chance < randomInt(1, 100)) continue;
    int damage = raider->rollDamage();
    logLine(L"TEST: Atak rajder\u0102\u0142w");  // the garbled letters are kept as the log has them
    for (const cJednostkaMorska* escort : pointers(game->ships)) {
      const cFleet* ef = escort->fleet;
      if (!ef || !ef->active || ef->seaNodeId != nodeId) continue;
      const cCountry* escortOwner = escort->getCountry();
      if (escort->ownerId != ownerId && !(escortOwner && escortOwner->isAlliedWith(ownerId))) continue;
      logLine(L" Jednostka %s moze pomoc %i %i", escort->name, escort->type,
              escort->navalKind == NK_NONE ? -1 : escort->navalKind);
      int roll = randomInt(1, 100);
      int escortOdds = escortChance(*escort);
      logLine(L"Losowanie : %i Szansa : %i", roll, escortOdds);
      if (roll <= escortOdds) --damage;
      logLine(L" Damage : %i", damage);
    }
    damage = std::clamp(damage, 0, pointsUsed - pointsLost);
    pointsLost += damage;
    details += formatText("attacked_by_enemy_raider", damage);
    reportAttack(*game, *node, raider->ownerId, ownerId, raider->name, damage);
  }
  finish();
}

}  // namespace vh
