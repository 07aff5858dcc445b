// Air rebasing: air units that enemy land units could soon reach fall back, as far as they can
// where no base lies at the safe distance; the others move to bases from which they reach more
// enemy land units. Then the fixed rule a few scenarios keep for one country.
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
// The enemy land units by column, for the rebase's questions about many hexes (every candidate
// of every air unit): a unit dc columns away is at least dc hexes away (hexDistance), so a
// question reads only the columns that can still hold an answer, not the whole list.
class cEnemiesByColumn {
 public:
  explicit cEnemiesByColumn(const std::vector<cJednostkaLadowa*>& units) {
    if (units.empty()) return;
    const auto [low, high] = std::minmax_element(
        units.begin(), units.end(), [](const auto* a, const auto* b) { return a->col < b->col; });
    first_ = (*low)->col;
    columns_.resize(static_cast<size_t>((*high)->col - first_) + 1);
    cModel* game = gModel();
    for (const cJednostkaLadowa* u : units) {
      const bool fortified = game && game->map && game->map->isInside(u->col, u->row) &&
                             game->map->getHex(u->col, u->row)->fortification >= 5;
      columns_[static_cast<size_t>(u->col - first_)].push_back({u->col, u->row, fortified});
    }
  }

  // INT_MAX with no enemy.
  int nearest(int column, int row) const {
    int best = INT_MAX;
    if (columns_.empty()) return best;
    const int last = first_ + static_cast<int>(columns_.size()) - 1;
    // Columns outward from the nearest one the units hold; a column no nearer than the best so
    // far is passed over.
    const int start = std::clamp(column, first_, last);
    for (int dc = 0;; ++dc) {
      const int left = start - dc, right = start + dc;
      if (left < first_ && right > last) break;
      if (left >= first_ && std::abs(column - left) < best)
        best = std::min(best, nearestIn(left, column, row));
      if (dc > 0 && right <= last && std::abs(column - right) < best)
        best = std::min(best, nearestIn(right, column, row));
    }
    return best;
  }

  // The units within range whose hex is not fortified to level 5 or more.
  int countInRange(int column, int row, int range) const {
    int count = 0;
    const int from = std::max(first_, column - range);
    const int to = std::min(first_ + static_cast<int>(columns_.size()) - 1, column + range);
    for (int c = from; c <= to; ++c)
      for (const sEnemy& e : columns_[static_cast<size_t>(c - first_)])
        if (!e.fortified && hexDistance(column, row, e.column, e.row) <= range) ++count;
    return count;
  }

 private:
  struct sEnemy {
    int column, row;
    bool fortified;
  };
  int nearestIn(int c, int column, int row) const {
    int best = INT_MAX;
    for (const sEnemy& e : columns_[static_cast<size_t>(c - first_)])
      best = std::min(best, hexDistance(column, row, e.column, e.row));
    return best;
  }
  int first_ = 0;
  std::vector<std::vector<sEnemy>> columns_;
};

// What the air unit's list of rebase hexes asks about each candidate.
class cRebaseScorer final : public iRebaseScorer {
 public:
  explicit cRebaseScorer(const std::vector<cJednostkaLadowa*>& enemies) : enemies_(enemies) {}
  int distanceToNearestEnemyLandUnit(int column, int row) override { return enemies_.nearest(column, row); }
  int countEnemyLandUnitsInRange(int column, int row, int range) override {
    return enemies_.countInRange(column, row, range);
  }

 private:
  const cEnemiesByColumn enemies_;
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
  return cEnemiesByColumn(enemyLandUnits).nearest(column, row);
}

int cCountryAI::countEnemyLandUnitsInRange(int column, int row, int range) const {
  return cEnemiesByColumn(enemyLandUnits).countInRange(column, row, range);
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

sRebaseCandidate cCountryAI::chooseFallbackHex(const std::vector<sRebaseCandidate>& candidates,
                                               int ownDistance) const {
  sRebaseCandidate best{-1, -1, ownDistance, 0};
  for (const sRebaseCandidate& c : candidates)
    if (c.distanceToEnemy > best.distanceToEnemy ||
        (best.column != -1 && c.distanceToEnemy == best.distanceToEnemy &&
         c.enemiesInRange > best.enemiesInRange))
      best = c;
  return best;
}

void cCountryAI::rebaseAirUnits() {
  cModel* game = gModel();
  if (!game || !country) return;
  const int danger = country->consts.armourMovementAtDoctrineTwo();
  // The enemy land units stand still while the air units rebase.
  cRebaseScorer scorer(enemyLandUnits);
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
      const int d = scorer.distanceToNearestEnemyLandUnit(air->col, air->row);
      if (d < danger) {
        const int safe = static_cast<int>(static_cast<float>(danger) *
                                          country->aiData.SafeDistanceMultiplierForAirUnitWithdraw);
        to = chooseWithdrawalHex(candidates, safe);
        if (to.column != -1) {
          logLine(L"[AI] %s: %s withdraws from (%i, %i) to (%i, %i)", country->getDisplayName(), air->name,
                  air->col, air->row, to.column, to.row);
        } else {
          // A narrow country's airfields may all lie nearer the front than the safe distance: left
          // where it stands the unit is overrun, so it falls back as far as it can, a step a turn.
          to = chooseFallbackHex(candidates, d);
          if (to.column != -1)
            logLine(L"[AI] %s: %s falls back from (%i, %i) to (%i, %i), %i hexes from the enemy",
                    country->getDisplayName(), air->name, air->col, air->row, to.column, to.row,
                    to.distanceToEnemy);
        }
      } else {
        const int c = scorer.countEnemyLandUnitsInRange(air->col, air->row, air->getAttackRange());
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
