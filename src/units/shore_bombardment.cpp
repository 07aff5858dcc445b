// A fleet's guns against a land unit on the coast. The unit loses no strength: the strength the
// battleships and cruisers would have destroyed becomes a penalty on its effectiveness until the
// end of the impulse.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/report.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr std::wstring_view kBombardmentStyle = L"shore bombardment";
constexpr float kCaptionStep = 600.0f;

// The strength points one ship takes of the unit: the die's loss of its type, scaled by the
// per-ship share and by the ship's hit points against its type's full hit points.
float shipShare(const cJednostkaMorska& ship, const sGameConsts& global, int lossSlot, int fullSlot, int die,
                float share) {
  const float perDie = global.getReal(lossSlot + (die - 1));
  float ratio = 1.0f;
  const cCountry* owner = ship.getCountry();
  const int full = owner ? owner->consts.getInt(fullSlot) : global.getInt(fullSlot);
  // A ship without full hit points, or a type whose full hit points are unset, counts whole.
  if (ship.maxHp > 0 && full > 0) ratio = static_cast<float>(ship.hp) / static_cast<float>(full);
  return perDie * share * ratio;
}

}  // namespace

void cJednostkaLadowa::sufferShoreBombardment(cFleet* fleet, sCombatResult* result, bool allShips) {
  cModel* game = gModel();
  if (!game || !fleet || !result) return;
  game->waitBeforeAiAction();
  game->addCaption(kBombardmentStyle, stringBase().getText("shore_bombardment"), nullptr, col, row, 0.0f);
  float delay = kCaptionStep;

  result->kind = CK_SHORE_BOMBARDMENT;
  result->attackerCountryId = fleet->ownerId;
  result->defenderCountryId = ownerId;

  std::vector<cJednostkaMorska*> battleships, cruisers;
  for (cJednostkaMorska* s : fleet->ships) {
    if (!(s->battleFlags[0] || allShips) || s->shoreBombardmentDone) continue;
    if (s->type == UT_BATTLESHIP) battleships.push_back(s);
    if (s->type == UT_CRUISER) cruisers.push_back(s);
  }
  const int die = randomInt(1, 6);
  const sGameConsts& global = game->consts;
  const auto n = static_cast<float>(battleships.size() + cruisers.size());
  const float share =
      n > 0.0f ? std::pow(n, -1.0f / global.getReal(kSlot_ShoreBombardment_EffectivenessReduction)) : 0.0f;
  result->attackerInfoText += L"Shore bombardment\n----------\n Fleet: " + fleet->name + L"\n";
  float total = 0.0f;
  auto fire = [&](const std::vector<cJednostkaMorska*>& group, int lossSlot, int fullSlot) {
    for (cJednostkaMorska* s : group) {
      s->shoreBombardmentDone = true;
      result->attackerInfoText += s->name + L"\n  ";
      total += shipShare(*s, global, lossSlot, fullSlot, die, share);
    }
  };
  if (!battleships.empty()) {
    result->attackerInfoText += L" Battleships:\n  ";
    fire(battleships, kSlot_ShoreBombardment_StrengthLossesByUnitType41ForDiceRolls,
         kSlot_MaximumStrengthOfNavalUnits_UnitType41);
    result->attackerInfoText += L"\n";
  }
  if (!cruisers.empty()) {
    result->attackerInfoText += L" Cruisers:\n  ";
    fire(cruisers, kSlot_ShoreBombardment_StrengthLossesByUnitType42ForDiceRolls,
         kSlot_MaximumStrengthOfNavalUnits_UnitType42);
  }

  const float strength = getStrength();
  const float loss = std::min(total, strength);
  const cCountry* fleetOwner = countryById(fleet->ownerId);
  const int navy = std::clamp(fleetOwner ? fleetOwner->getTechLevel(TB_NAVY) : 1, 1, 5);
  const float modifier = (fleetOwner ? fleetOwner->consts : global)
                             .getReal(kSlot_ShoreBombardment_EffectivityModifierOnLevels + (navy - 1));
  // A unit without strength has nothing left to lose effectiveness over.
  const float penalty =
      strength > 0.0f ? modifier * 0.01f * loss / strength * static_cast<float>(effectiveness) : 0.0f;
  shoreBombardmentEffect = penalty;  // replaces any earlier penalty

  const std::wstring head = wformat(L"Shore bombardment: hex (%d, %d)\n\n", col, row);
  sReport attackerReport;
  attackerReport.type = RT_SHORE_BOMBARDMENT;
  attackerReport.countryId = fleet->ownerId;
  attackerReport.col = col;
  attackerReport.row = row;
  attackerReport.text = head + wformat(L"Attacked unit %s (%s) from sea with %s\n\n", name,
                                       countryDisplayName(ownerId), fleet->name);
  sReport defenderReport;
  defenderReport.type = RT_SHORE_BOMBARDMENT_DEFENCE;
  defenderReport.countryId = ownerId;
  defenderReport.col = col;
  defenderReport.row = row;
  defenderReport.text = head + wformat(L"Unit %s was attacked from sea by %s (%s)\n\n", name, fleet->name,
                                       countryDisplayName(fleet->ownerId));

  const int shown = static_cast<int>(penalty);
  result->defenderInfoText += formatText("report_details_shorebombardment_def", shown);
  game->addCaption(kBombardmentStyle, wformat(L"-%i%%", shown), this, -1, -1, delay);
  delay += kCaptionStep;
  updateEffectiveness();
  if (getStrength() < 0.1f) {
    game->addCaption(kBombardmentStyle, stringBase().getText("destroyed_!_"), nullptr, col, row, delay);
    kill();  // this unit no longer exists
    result->defenderDestroyed = true;
  }
  defenderReport.text += result->defenderInfoText;
  attackerReport.text += result->attackerLossText;
  game->addReport(attackerReport);
  game->addReport(defenderReport);
  game->waitAfterAiAction();
}

}  // namespace vh
