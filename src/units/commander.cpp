#include "units/commander.h"

#include "base/helpers.h"
#include "base/log.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {
// The rule constants of a country, the game's global ones for an ID no country has.
const sGameConsts* constsOf(int countryId) {
  if (const cCountry* c = countryById(countryId)) return &c->consts;
  cModel* game = gModel();
  return game ? &game->consts : nullptr;
}
}  // namespace

void cCommander::setName(std::wstring_view text) { name = rowSafeName(text.substr(0, kCommanderNameMax)); }

void cCommander::assignUnit(cUnit* u) {
  if (unit) {
    if (u)
      logLine(L"WARNING: Commander %s already have assigned unit!",
              name);  // sic: the log text stays as it is
    unit->commander = nullptr;
    unit->commanderInRangeId = -1;
  }
  unit = u;
  if (u) {
    u->commander = this;
    u->commanderInRangeId = -1;
  }
}

float cCommander::getBonus(int distance) const {
  const sGameConsts* k = constsOf(countryId);
  if (!k) return distance == 0 ? 1.0f : 0.0f;
  float skillTerm =
      static_cast<float>(k->getInt(kSlot_Commander_EffectivenessBonusForSkill) * skill) / 100.0f;
  float expTerm =
      static_cast<float>(k->getInt(kSlot_Commander_EffectivenessBonusForEachExpPoint) * experience) / 100.0f;
  float r = skillTerm + expTerm;
  if (distance == 0) return r + 1.0f;
  // Out of range a commander lends nothing: the factor 1 + bonus must stay 1.
  if (distance > k->getInt(kSlot_Commander_InfluenceRange)) return 0.0f;
  float share = static_cast<float>(k->getInt(kSlot_Commander_MaximumEffectivityForIndirect)) * 0.01f;
  return share / static_cast<float>(distance) * r;
}

// --- the unit's side of the commander links

std::vector<const cJednostkaLadowa*> commandedLandUnits() {
  std::vector<const cJednostkaLadowa*> out;
  cModel* game = gModel();
  if (!game) return out;
  for (const cJednostkaLadowa* w : pointers(game->landUnits))
    if (w->commander) out.push_back(w);
  return out;
}

void cUnit::updateCommanderInRange() { updateCommanderInRange(commandedLandUnits()); }

void cUnit::updateCommanderInRange(const std::vector<const cJednostkaLadowa*>& commanded) {
  if (col < 0 || row < 0 || commander) return;
  const sGameConsts* k = constsOf(ownerId);
  if (!gModel() || !k) return;
  int range = k->getInt(kSlot_Commander_InfluenceRange);
  int best = 0;
  int chosen = -1;
  // In the land units' order: of equal bonuses the first unit's commander is chosen.
  for (const cJednostkaLadowa* w : commanded) {
    const cCommander* c = w->commander;
    if (w->ownerId != ownerId || !c || c->kind != category) continue;
    int d = hexDistance(col, row, w->col, w->row);
    if (d > range) continue;
    int e = static_cast<int>(c->getBonus(d) * 100.0f);
    if (e > best) {
      best = e;
      chosen = c->id;
    }
  }
  commanderInRangeId = chosen;
}

cCommander* cUnit::getCommanderInRange() const {
  cModel* game = gModel();
  return game ? game->findCommander(commanderInRangeId) : nullptr;
}

void cUnit::setCommanderInRangeId(const cCommander* c) { commanderInRangeId = c ? c->id : -1; }

float cUnit::getCommanderInRangeBonus() const {
  const cCommander* c = getCommanderInRange();
  if (!c || !c->unit) return 0.0f;
  return c->getBonus(hexDistance(col, row, c->unit->col, c->unit->row));
}

int cUnit::getDistanceToCommander() const {
  const cCommander* c = commander ? commander : getCommanderInRange();
  if (!c || !c->unit) return 100;
  return hexDistance(col, row, c->unit->col, c->unit->row);
}

float cUnit::getCommanderInfluenceFactor() const {
  if (commander || commanderInRangeId <= 0) return 1.0f;
  const sGameConsts* k = constsOf(ownerId);
  if (!k) return 1.0f;
  // The constant is a percentage, as getBonus reads it: read bare it made a commander four hexes
  // away weigh fifteen times an attached one in the air-strike chances.
  const float share = static_cast<float>(k->getInt(kSlot_Commander_MaximumEffectivityForIndirect)) * 0.01f;
  return share / static_cast<float>(getDistanceToCommander());
}

}  // namespace vh
