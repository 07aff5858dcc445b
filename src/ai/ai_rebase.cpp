// Air rebasing: air units that enemy land units could soon reach fall back; the others move to
// bases from which they reach more enemy land units. Then the fixed rule a few scenarios keep for
// one country.
#include <algorithm>
#include <climits>

#include "ai/ai_sea.h"
#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {
// What the air unit's list of rebase hexes asks about each candidate.
class cRebaseScorer final : public iRebaseScorer {
 public:
  explicit cRebaseScorer(const cCountryAI& ai) : ai_(ai) {}
  int distanceToNearestEnemyLandUnit(int column, int row) override {
    return ai_.distanceToNearestEnemyLandUnit(column, row);
  }
  int countEnemyLandUnitsInRange(int column, int row, int range) override {
    return ai_.countEnemyLandUnitsInRange(column, row, range);
  }

 private:
  const cCountryAI& ai_;
};
}  // namespace

const std::vector<sScenarioRebaseRule>& scenarioRebaseRules() {
  // The three European campaigns pull one country's western air units back to a home base every
  // turn. The rule was written for those scenario folders by name, so it stays keyed on the folder
  // name (exact, letter case included) as data here rather than as a general behaviour.
  static const std::vector<sScenarioRebaseRule> kRules = {
      {L"EUROPE 1939", 53, 15, 37, 78},
      {L"EUROPE 1940", 53, 15, 37, 78},
      {L"EUROPE 1941", 53, 15, 37, 78},
  };
  return kRules;
}

int cCountryAI::distanceToNearestEnemyLandUnit(int column, int row) const {
  int best = INT_MAX;
  for (const cJednostkaLadowa* u : enemyLandUnits)
    best = std::min(best, hexDistance(column, row, u->col, u->row));
  return best;
}

int cCountryAI::countEnemyLandUnitsInRange(int column, int row, int range) const {
  cModel* game = gModel();
  int count = 0;
  for (const cJednostkaLadowa* u : enemyLandUnits) {
    if (hexDistance(column, row, u->col, u->row) > range) continue;
    const bool fortified = game && game->map && game->map->isInside(u->col, u->row) &&
                           game->map->getHex(u->col, u->row)->fortification >= 5;
    if (!fortified) ++count;
  }
  return count;
}

sRebaseCandidate cCountryAI::chooseWithdrawalHex(const std::vector<sRebaseCandidate>& candidates,
                                                 int safeDistance) const {
  sRebaseCandidate best{-1, -1, 0, 0};
  for (const sRebaseCandidate& c : candidates) {
    if (c.distanceToEnemy < safeDistance) continue;
    if (best.column == -1 || c.distanceToEnemy < best.distanceToEnemy ||
        (c.distanceToEnemy == best.distanceToEnemy && c.enemiesInRange > best.enemiesInRange))
      best = c;
  }
  return best;
}

sRebaseCandidate cCountryAI::chooseForwardHex(const std::vector<sRebaseCandidate>& candidates,
                                              int dangerDistance) const {
  sRebaseCandidate best{-1, -1, 0, 0};
  for (const sRebaseCandidate& c : candidates)
    if (c.distanceToEnemy > dangerDistance && c.enemiesInRange > best.enemiesInRange) best = c;
  return best;
}

void cCountryAI::rebaseAirUnits() {
  cModel* game = gModel();
  if (!game || !country) return;
  const int danger = country->consts.getInt(kSlot_MovementPointsForLandUnitOnWarfareLevels_UnitType4 +
                                            3 * kStride_MovementPointsForLandUnitOnWarfareLevels_UnitType4);
  cRebaseScorer scorer(*this);
  for (cJednostka* a : std::vector<cJednostka*>(ownAirUnits)) {
    if (threadStopRequested()) return;
    auto* air = dynamic_cast<cJednostkaLotnicza*>(a);
    if (!air) continue;
    sRebaseCandidate to{-1, -1, 0, 0};
    {
      cWorkerStep step;
      if (air->actionPoints == 0 || air->actionPoints != air->startingActionPoints) continue;
      if (air->type < UT_FIGHTER || air->type > UT_STRATEGIC_BOMBER) continue;
      const int minimum = country->consts.getInt(kSlot_AirUnitsStrategicMovement_MinimumSupplyUnitType20 +
                                                 2 * (air->type - UT_FIGHTER));
      if (air->supply < minimum) continue;
      std::vector<sRebaseCandidate> candidates;
      air->aiListRebaseHexes(candidates, &scorer);
      const int d = distanceToNearestEnemyLandUnit(air->col, air->row);
      if (d < danger) {
        const int safe = static_cast<int>(static_cast<float>(danger) *
                                          country->aiData.SafeDistanceMultiplierForAirUnitWithdraw);
        to = chooseWithdrawalHex(candidates, safe);
        if (to.column != -1)
          logLine(L"[AI] %s: %s withdraws from (%i, %i) to (%i, %i)", country->getDisplayName(), air->name,
                  air->col, air->row, to.column, to.row);
      } else {
        const int c = countEnemyLandUnitsInRange(air->col, air->row, air->getAttackRange());
        const sRebaseCandidate forward = chooseForwardHex(candidates, danger);
        if (forward.column != -1 && forward.column != air->col && forward.row != air->row &&
            c * 3 < forward.enemiesInRange) {
          to = forward;
          logLine(L"[AI] %s: %s moves forward from (%i, %i) to (%i, %i)", country->getDisplayName(),
                  air->name, air->col, air->row, to.column, to.row);
        }
      }
    }
    if (to.column != -1) air->aiRebaseTo(to.column, to.row);
  }
}

void cCountryAI::applyScenarioRebaseRule() {
  cGra* game = gGame();
  if (!game || !country || !game->map) return;
  for (const sScenarioRebaseRule& rule : scenarioRebaseRules()) {
    if (game->scenarioName != rule.scenarioFolder || country->id != rule.countryId) continue;
    if (!game->map->isInside(rule.toColumn, rule.toRow)) return;
    for (cJednostka* a : std::vector<cJednostka*>(ownAirUnits)) {
      auto* air = dynamic_cast<cJednostkaLotnicza*>(a);
      if (!air || air->col > rule.maxColumn) continue;
      if (game->map->getHex(rule.toColumn, rule.toRow)->unit) continue;
      air->aiRebaseTo(rule.toColumn, rule.toRow);
    }
    return;
  }
}

}  // namespace vh
