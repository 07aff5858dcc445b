// Attacks on convoys at sea: each ship of an enemy fleet at the node may intercept the convoy
// and sink part of its transport points.
#include <algorithm>

#include "base/format.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

void cSeaGraph::attackConvoy(int ownerId, int nodeId, int pointsUsed, int& pointsLost, std::wstring& details,
                             bool /*lastNode*/) const {
  cModel* game = gModel();
  if (!game || pointsLost >= pointsUsed) return;
  const cCountry* owner = game->country(ownerId);
  if (!owner) return;
  for (const auto& fleet : game->fleets) {
    if (fleet->seaNodeId != nodeId || !fleet->active || !owner->isAtWarWith(fleet->ownerId)) continue;
    const cCountry* attacker = game->country(fleet->ownerId);
    if (!attacker) continue;
    const sGameConsts& k = attacker->consts;
    float chance = k.getReal(kSlot_ConvoysInterception_BaseChancePercentage);
    if (fleet->formation == FF_RAIDERS) chance += k.getReal(kSlot_ConvoysInterception_ModifierForRaider);
    for (const cJednostkaMorska* ship : fleet->ships) {
      if (pointsLost >= pointsUsed) return;
      int t = ship->type - UT_AIRCRAFT_CARRIER;
      if (t < 0 || t >= kShipTypes) continue;
      if (static_cast<float>(randomInt(1, 100)) > chance) continue;
      int low = k.getInt(kSlot_ConvoysInterception_MinimalDestroyedSTPUnitType40 + 2 * t);
      int high = k.getInt(kSlot_ConvoysInterception_MaximalDestroyedSTPUnitType40 + 2 * t);
      int lost = std::min(randomInt(low, std::max(low, high)), pointsUsed - pointsLost);
      if (lost <= 0) continue;
      pointsLost += lost;
      details += formatText("convoy_attacked_by_%s_(%s)_losing_%i_stp._", ship->name,
                            attacker->getDisplayName(), lost);
    }
  }
}

}  // namespace vh
