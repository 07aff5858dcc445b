// The airborne assault: the air situation over the target hex decides the enemy air activity,
// the activity the paratroopers' losses, and a unit that keeps any strength lands on the hex.
// The caller shows the report and removes a unit that did not land.
#include <algorithm>
#include <string>

#include "base/random.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

std::wstring airborneText(const char* key) { return stringBase().getText(key); }

struct sSuperiorityBand {
  const char* key;
  int shift;
};

sSuperiorityBand superiorityBand(float ratio) {
  if (ratio < 0.33333334f) return {"enemy_has_total_air_superiority_over_target_hex", 2};
  if (ratio < 0.5f) return {"enemy_has_an_air_superiority_over_target_hex", 1};
  if (ratio < 2.0f) return {"neither_side_has_an_air_superiority_over_target_hex", 0};
  if (ratio < 3.0f) return {"you_have_an_air_superiority_over_target_hex", -1};
  return {"you_have_total_air_superiority_over_target_hex", -2};
}

const char* activityKey(int activity) {
  static const char* const kKeys[] = {"none", "very_low", "low", "medium", "high", "very_high"};
  return kKeys[std::clamp(activity, 1, 6) - 1];
}

const char* lossLevelKey(int loss) {
  if (loss <= 0) return "none";
  if (loss <= 32) return "light";
  if (loss <= 65) return "medium";
  return "high";
}

}  // namespace

int airborneActivityShift(float ratio) { return superiorityBand(ratio).shift; }

void cJednostkaLadowa::airborneAssault(int targetCol, int targetRow, std::wstring* report, bool* landed) {
  if (landed) *landed = false;
  cModel* g = gModel();
  if (!g || !g->map || !report || !landed || !g->map->isInside(targetCol, targetRow)) return;
  // The drop is heard when the unit is fully seen.
  if (isFullySpotted()) playSoundEffect(kSoundParadrop);
  // The air superiority over the target, as the country whose turn it is sees it.
  const cCountry* current = g->temp.currentCountry;
  const float ratio = current ? current->getAirSuperiorityRatio(targetCol, targetRow) : -1.0f;
  // No enemy aircraft over the hex: the drop lands unopposed.
  if (ratio == -1.0f) {
    *report = airborneText("enemy_has_no_air_forces_over_this_hexlanding_was_successful");
    landOnHex(targetCol, targetRow);
    *landed = true;
    return;
  }
  // The superiority shifts the enemy air activity roll; the activity sets the paratroopers' losses.
  const sSuperiorityBand band = superiorityBand(ratio);
  *report = airborneText(band.key);
  const int activity = std::clamp(band.shift + randomInt(1, 6), 1, 6);
  const int loss = g->consts.getInt(kSlot_Paratroopers_StrengthLostPercentageForDiceRolls +
                                    kStride_Paratroopers_StrengthLostPercentageForDiceRolls * (activity - 1));
  *report += airborneText("enemy_air_activity:_") + L" " + airborneText(activityKey(activity));
  *report += airborneText("paratroops_losses:_") + L" " + airborneText(lossLevelKey(loss));
  // The paratroopers' losses.
  strengthValue = std::max(0, strengthValue - loss);
  // Paratroopers with strength left land; an eliminated unit stays where it was for the caller to remove.
  if (getStrength() < 0.1f) {
    *report += airborneText("airborne_unit_eliminated");
    return;
  }
  *report += airborneText("troops_have_landed");
  *landed = true;
  landOnHex(targetCol, targetRow);
}

void cJednostkaLadowa::landOnHex(int targetCol, int targetRow) {
  cModel* g = gModel();
  if (!g || !g->map) return;
  if (sHex* from = g->map->getHex(col, row); from && from->unit == this && g->map->isInside(col, row))
    from->unit = nullptr;
  col = targetCol;
  row = targetRow;
  sHex* to = g->map->getHex(targetCol, targetRow);
  to->unit = this;
  if (countriesAtWar(to->controllerId, ownerId)) to->setController(ownerId);
  addActionPoints(-1);
  spotAround(true);
}

}  // namespace vh
