// The computer's replacements (strength bought back for its air and land units, the ships'
// repair roll), its commanders for the strongest units, and strategic moves that patch the
// weakest city of a front from its units elsewhere.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/ai_economy.h"
#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_actions.h"
#include "units/worker_step.h"
#include "world/cities_diagram.h"
#include "world/model.h"

namespace vh {

namespace {

// What the budget buys at the price. Replacements at a price of 0 are free: the budget sets no
// limit then, the supply and the ceiling do.
int affordable(float price, float budget) {
  // The callers take the smallest of several limits, so the largest int here drops out and leaves
  // the others to decide.
  if (price <= 0.0f) return std::numeric_limits<int>::max();
  const float n = budget / price;
  // Written as a negation so that a NaN is caught along with a budget of zero or less; both buy
  // nothing.
  if (!(n > 0.0f)) return 0;
  // A float beyond the int range can't be cast, so huge quotients are capped first. The cast drops
  // the fraction: a budget of 50 at a price of 12 gives 4.16 and buys 4.
  return n >= static_cast<float>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                  : static_cast<int>(n);
}

// Supply serves as a column of the supply tables, so values outside them are pulled to the nearest
// end instead of reading past it.
int supplyIndex(int supply) { return std::clamp(supply, 0, kSupplyLevels - 1); }

// The unit's replacement through the replacements dialog's purchase, with the log line when
// the player may see it.
void replace(cJednostka& unit, const cCountry& country, int points, float price) {
  cModel* game = gModel();
  cWorkerStep step;
  // Only a unit spotted at one of the two full levels is logged and centred on, and only while
  // actions are shown; the purchase below happens either way.
  if (game && (unit.spottedLevel == SL_SHORT_FULL || unit.spottedLevel == SL_FULL) &&
      game->temp.showActions) {
    logLine(L"[AI]: %s - Replacements for %s (%i strength, cost %.1f PP)", country.getDisplayName(),
            unit.name, points, static_cast<double>(price) * points);
    if (game->map) game->map->centerAtHex(unit.col, unit.row, true);
  }
  buyReplacements(unit, points, price);
}

}  // namespace

// The smallest of money, supply and room decides. With a supply limit of 5, a fighter of strength
// 1 may take 5 / 2 = 2 points while its room is 3, so it gets 2; another type of strength 1 has
// room for 7 and gets 5, if the budget allows.
int airReplacementPoints(int type, int strength, float price, float budget, int supplyLimit) {
  const bool fighter = type == UT_FIGHTER;
  const int supply = fighter ? supplyLimit / 2 : supplyLimit;
  // A unit already above 4 or 8 has negative room, which the max with 0 below turns into no
  // purchase.
  const int room = (fighter ? 4 : 8) - strength;
  return std::max(0, std::min({affordable(price, budget), supply, room}));
}

// At strength 70, price 2, budget 50 and a supply limit of 20, money allows 25 and room 30, so
// supply decides and 20 points are bought. A strength above 100 gives 0.
int landReplacementPoints(int strength, float price, float budget, int supplyLimit) {
  return std::max(0, std::min({affordable(price, budget), supplyLimit, 100 - strength}));
}

bool frontNeedsPatch(float strongest, float weakest, float threshold) {
  // Both 0 is no number and nothing to patch; a weakest of 0 against a stronger is infinite.
  if (weakest == 0.0f) return strongest > 0.0f;
  // The comparison is strict: with a threshold of 2, strengths of 300 and 100 call for a patch,
  // 200 and 100 don't.
  return strongest / weakest > threshold;
}

// The cap bounds each single purchase, not the sum over all units. The production points are read
// again for every unit, so each offer is measured against what the country holds at that moment.
void cCountryAI::replaceAirLosses(float factor, float cap) {
  if (!country) return;
  std::vector<cJednostka*> units = ownAirUnits;
  // The arguments are swapped, which reverses the order assignCommanders uses for the same air
  // units.
  std::stable_sort(units.begin(), units.end(),
                   [](const cJednostka* a, const cJednostka* b) { return compareByStrengthAndLevel(b, a); });
  const sGameConsts& k = country->consts;
  for (cJednostka* u : units) {
    if (threadStopRequested()) return;
    int n = 0;
    float price = 0.0f;
    {
      cWorkerStep step;
      // The type range has to be checked before the slot below is computed, since the slot is an
      // offset from UT_FIGHTER.
      if (u->type < UT_FIGHTER || u->type > UT_STRATEGIC_BOMBER || !u->getReinforceHint(nullptr)) continue;
      const float ceiling =
          static_cast<float>(k.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + u->type - UT_FIGHTER));
      // A unit exactly at the mark still qualifies: with a ceiling of 8 and a factor of 0.5,
      // strength 4 goes on and 5 is skipped.
      if (static_cast<float>(u->getStrengthValue()) > ceiling * factor) continue;
      price = replacementOffer(*u).price;
      const float budget = std::min(cap, static_cast<float>(country->productionPoints));
      n = airReplacementPoints(u->type, u->getStrengthValue(), price, budget,
                               k.supplyRow(ST_AIR_REPLACEMENTS, supplyIndex(u->supply)));
    }
    // The purchase stands outside the block because replace opens a cWorkerStep of its own.
    if (n > 0) replace(*u, *country, n, price);
  }
}

void cCountryAI::replaceLandLosses(float factor, float cap) {
  if (!country) return;
  std::vector<cJednostkaLadowa*> units = ownLandUnits;
  sortByEffectiveStrength(units, true);
  const sGameConsts& k = country->consts;
  // Strength is out of 100 here. A factor of 0.75 gives 75, and the test below is strict, so 74
  // qualifies and 75 doesn't, unlike the air units, where the mark itself still counts.
  const int below = static_cast<int>(factor * 100.0f);
  for (cJednostkaLadowa* u : units) {
    if (threadStopRequested()) return;
    int n = 0;
    float price = 0.0f;
    {
      cWorkerStep step;
      if (u->getStrengthValue() >= below || !u->getReinforceHint(nullptr)) continue;
      price = replacementOffer(*u).price;
      const float budget = std::min(cap, static_cast<float>(country->productionPoints));
      n = landReplacementPoints(u->getStrengthValue(), price, budget,
                                k.supplyRow(ST_LAND_REPLACEMENTS, supplyIndex(u->supply)));
    }
    if (n > 0) replace(*u, *country, n, price);
  }
}

// Ships cost no production points here: each damaged one gets a single draw per call and gains at
// most one hit point.
void cCountryAI::replaceNavalLosses() {
  if (!country) return;
  cWorkerStep step;
  std::vector<cJednostkaMorska*> ships;
  for (cUnit* u : ownNavalUnits)
    if (auto* s = dynamic_cast<cJednostkaMorska*>(u)) ships.push_back(s);
  std::stable_sort(ships.begin(), ships.end(),
                   [](const cJednostkaMorska* a, const cJednostkaMorska* b) { return a->hp > b->hp; });
  // The chance is compared with a draw of 0..1 as the rule table gives it.
  const float chance = country->consts.getReal(kSlot_SeaZoneStrike_ChanceForDestroying);
  for (cJednostkaMorska* s : ships) {
    if (s->hp >= s->maxHp) continue;
    // With a chance of 0.25, a draw of 0.2 repairs the ship and 0.3 leaves it as it is.
    if (chance >= randomUnitFloat()) s->addHp(1.0f);
  }
}

// The list is emptied before the early return, so a caller reusing one vector never sees the
// previous kind's commanders.
void cCountryAI::collectFreeCommanders(std::vector<cCommander*>& out, int kind) const {
  out.clear();
  cModel* game = gModel();
  if (!game || !country) return;
  for (cCommander* c : pointers(game->commanders))
    if (c->countryId == country->id && c->state == CS_NOT_ASSIGNED && c->kind == kind) out.push_back(c);
}

void cCountryAI::assignCommanders() {
  if (!country) return;
  cWorkerStep step;
  std::vector<cJednostkaLadowa*> strongestFirst = ownLandUnits;
  sortByEffectiveStrength(strongestFirst);
  std::vector<cUnit*> land(strongestFirst.begin(), strongestFirst.end());
  std::vector<cUnit*> air(ownAirUnits.begin(), ownAirUnits.end());
  std::stable_sort(air.begin(), air.end(), compareByStrengthAndLevel);
  // A ship's level is its hit points here.
  std::vector<cUnit*> naval = ownNavalUnits;
  std::stable_sort(naval.begin(), naval.end(), [](const cUnit* a, const cUnit* b) {
    const auto* x = dynamic_cast<const cJednostkaMorska*>(a);
    const auto* y = dynamic_cast<const cJednostkaMorska*>(b);
    return (x ? x->hp : 0) > (y ? y->hp : 0);
  });
  // The position is the commander kind passed to collectFreeCommanders: 0 land, 1 air, 2 naval.
  // Reordering this array would put commanders over the wrong units.
  const std::vector<cUnit*>* lists[3] = {&land, &air, &naval};
  std::vector<cCommander*> free;
  for (int kind = 0; kind < 3; ++kind) {
    collectFreeCommanders(free, kind);
    std::stable_sort(free.begin(), free.end(), compareCommandersBySkill);
    // Commanders are taken in skill order, and each goes to the first unit in the list without
    // one. Those left when every unit has a commander stay unassigned.
    for (cCommander* c : free)
      for (cUnit* u : *lists[kind]) {
        if (u->commander) continue;
        assignCommander(*u, c);
        logLine(L"%s has been assigned to command %s", c->name, u->name);
        break;
      }
  }
}

void cCountryAI::reinforceFronts() {
  cModel* game = gModel();
  if (!game || !country) return;
  const float threshold = country->aiData.MinRatioToPatchFront;
  for (size_t f = 0; f < fronts.size(); ++f) {
    if (threadStopRequested()) return;
    const int weak = getWeakestFrontNode(fronts[f]);
    const int strong = getStrongestFrontNode(fronts[f]);
    if (weak < 0 || strong < 0 || weak == strong) continue;
    // The two nodes stay fixed for the whole front, but their strengths are looked up on each
    // call, so the answer follows every recount made in the loop below.
    auto needed = [&] {
      return frontNeedsPatch(nodeForces[static_cast<size_t>(strong)].friendlyLandStrength,
                             nodeForces[static_cast<size_t>(weak)].friendlyLandStrength, threshold);
    };
    if (!needed()) continue;
    cCity* target = static_cast<size_t>(weak) < game->citiesDiagram.nodes.size()
                        ? game->citiesDiagram.nodes[static_cast<size_t>(weak)].city
                        : nullptr;
    if (!target) continue;
    // A copy, so that the walk doesn't depend on ownLandUnits staying unchanged during the moves.
    const std::vector<cJednostkaLadowa*> units = ownLandUnits;
    for (cJednostkaLadowa* u : units) {
      if (threadStopRequested()) return;
      int c = -1, r = -1;
      bool found;
      {
        cWorkerStep step;
        found = u->aiStrategicMoveTo(target, &c, &r);
      }
      if (found) {
        // The search and the bookkeeping each have their own cWorkerStep; the move itself runs
        // between them, outside both.
        PrzeniesStrategicznieJednostke(this, u, target, c, r);
        cWorkerStep step;
        u->aiTargetCol = c;
        u->aiTargetRow = r;
        // Without this recount needed() would go on seeing the strengths from before the move, and
        // units would keep being sent after the gap had closed.
        computeNodeStrengths();
      }
      if (!needed()) break;
    }
  }
}

}  // namespace vh
