// The computer's purchases: one wish is queued when the queue is empty (levels, research,
// strategic movement, a new unit by the country's preferences) and the first affordable entry
// is bought, pass after pass, through the same purchase operations as the purchase dialog's.
#include "ai/ai_economy.h"

#include <algorithm>

#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "countries/rule_values.h"
#include "units/purchases.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/model.h"

namespace vh {

namespace {

// The research fields the computer invests in, in the order it considers them (the land
// warfare doctrine is no research field).
constexpr int kResearchOrder[] = {TB_ARTILLERY, TB_TANKS, TB_AIRCRAFT, TB_SUBMARINES, TB_NAVY, TB_NUKES};

// Removes every copy of the code and does nothing if there is none. Iterators to the removed
// entries become invalid, so a caller walking the queue has to leave it afterwards.
void removeAll(std::list<int>& queue, int code) { queue.remove(code); }

// A unit whose action points are still untouched this turn.
bool untouched(const cJednostka& u) { return u.actionPoints == u.startingActionPoints; }

// Armour follows the tank level, other land units the artillery level. The clamp makes level 1 the
// least even without research, which keeps the level usable for the price slots. Price and
// template both use this function.
int landLevelOf(const cCountry& country, int type) {
  const int branch = type == UT_ARMOURED_DIVISION || type == UT_ARMOURED_CORPS ? TB_TANKS : TB_ARTILLERY;
  return std::clamp(country.getTechLevel(branch), 1, 5);
}

}  // namespace

// Draws an index in proportion to the weights. With 2, 0, 3 and the rest 0 the cumulated shares
// are 0.4, 0.4 and 1.0, so r = 0.5 gives index 2. The result is -1 if the weights are all 0;
// cumulated may be null and otherwise receives the last share reached.
int newUnitCategoryOf(const std::array<int, 14>& weights, float r, float* cumulated) {
  float total = 0.0f;
  for (int w : weights) total += static_cast<float>(w);
  float sum = 0.0f;
  float share = 0.0f;
  // No weight at all: nothing to draw, and a chance of 0 rather than a NaN for the log.
  for (size_t i = 0; total > 0.0f && i < weights.size(); ++i) {
    sum += static_cast<float>(weights[i]);
    share = sum / total;
    // Inclusive, so that r = 1 still finds an entry: sum adds the same values in the same order as
    // total and ends equal to it.
    if (r <= share) {
      if (cumulated) *cumulated = share;
      return static_cast<int>(i);
    }
  }
  if (cumulated) *cumulated = share;
  return -1;
}

// Returns the first air unit below level 5 that has not acted and gets a level-up hint. The test
// for 0 points is needed because a unit that starts with 0 also looks untouched.
cJednostkaLotnicza* cCountryAI::findAirUnitToLevelUp() const {
  for (cJednostka* u : ownAirUnits) {
    auto* air = dynamic_cast<cJednostkaLotnicza*>(u);
    if (air && air->level < 5 && untouched(*air) && air->actionPoints != 0 && air->getLevelUpHint(nullptr))
      return air;
  }
  return nullptr;
}

// Armour is taken in list order, without regard to the wished structure that governs the other
// land units.
cJednostkaLadowa* cCountryAI::findArmouredUnitToLevelUp() const {
  for (cJednostkaLadowa* u : ownLandUnits)
    if ((u->type == UT_ARMOURED_DIVISION || u->type == UT_ARMOURED_CORPS) && u->level < 5 && untouched(*u) &&
        u->actionPoints != 0 && u->getLevelUpHint(nullptr))
      return u;
  return nullptr;
}

// Sorts the units that are not armour by level and compares the share of each level with the
// wished one, from the top down. Where a level is short, a unit one level lower is raised. With 5,
// 3, 2 wished and 6, 4, 0 present, level 3 lacks units and one of level 2 is sought.
cJednostkaLadowa* cCountryAI::findLandUnitToLevelUpByStructure() const {
  if (!country) return nullptr;
  std::array<std::vector<cJednostkaLadowa*>, 5> groups;
  for (cJednostkaLadowa* u : ownLandUnits)
    if (u->type != UT_ARMOURED_DIVISION && u->type != UT_ARMOURED_CORPS && u->level >= 1 && u->level <= 5)
      groups[static_cast<size_t>(u->level - 1)].push_back(u);
  // Only levels within the artillery technology are compared, for both sums. With technology 0 or
  // 1 the search below has nothing to do.
  const int levels = std::clamp(country->getTechLevel(TB_ARTILLERY), 0, 5);
  const auto& wished = country->aiData.DesiredLandForcesStructure;
  float desiredSum = 0.0f, actualSum = 0.0f;
  for (int g = 0; g < levels; ++g) {
    desiredSum += static_cast<float>(wished[static_cast<size_t>(g)]);
    actualSum += static_cast<float>(groups[static_cast<size_t>(g)].size());
  }
  // A tiny divisor in place of 0 turns the shares into 0 instead of NaN; no level then looks short
  // because of an empty wish.
  if (desiredSum == 0.0f) desiredSum = 0.00001f;
  if (actualSum == 0.0f) actualSum = 0.00001f;
  for (int t = levels - 1; t >= 1; --t) {
    const float desired = static_cast<float>(wished[static_cast<size_t>(t)]) / desiredSum;
    const float actual = static_cast<float>(groups[static_cast<size_t>(t)].size()) / actualSum;
    // A level that has its share is passed over. If it is short but nobody below it qualifies, the
    // search goes on one level down. A frozen unit may qualify here with 0 action points, unlike
    // armour.
    if (desired <= actual) continue;
    for (cJednostkaLadowa* u : groups[static_cast<size_t>(t - 1)])
      if (u->level < 5 && untouched(*u) && (u->actionPoints != 0 || u->freezeTime > 0) &&
          u->getLevelUpHint(nullptr))
        return u;
  }
  return nullptr;
}

// Takes the first field in the fixed order that is below both its maximum and the wished level and
// still has room for an investment. The slots of the rules are found by adding the field's number
// to the first one.
int cCountryAI::chooseTechnologyToInvest() const {
  if (!country) return -1;
  const sGameConsts& k = country->consts;
  for (int i : kResearchOrder) {
    const size_t f = static_cast<size_t>(i);
    const int level = country->techLevels[f];
    if (level >= k.getInt(kSlot_Technology_InfantryMaxLevel + i) ||
        level >= country->aiData.DesiredTechLevels[f])
      continue;
    const int needed = k.getInt(kSlot_Technology_InfantryProgressNeeded + i);
    if (needed <= 0) continue;  // a field that needs nothing cannot be researched
    const float r = static_cast<float>(country->researchProgress[f]) / static_cast<float>(needed);
    // The more progress, the fewer parallel investments: up to 3 below a quarter, 2 below a half,
    // 1 below three quarters, then none. With 60 of 200 done (0.3) a field holding one investment
    // is chosen, one holding two is not.
    const int v = country->techInvestments[f];
    if ((r < 0.25f && v < 3) || (r >= 0.25f && r < 0.5f && v < 2) || (r >= 0.5f && r < 0.75f && v < 1))
      return i;
  }
  return -1;
}

// Scales a random number for the cumulated shares and returns the drawn index: 0 to 6 for land, 7
// to 9 for air and 10 to 13 for naval units, as chooseNextPurchase splits them.
int cCountryAI::drawNewUnitCategory() const {
  if (!country) return -1;
  const float r = static_cast<float>(rawRandom()) / 32767.0f;
  float cumulated = 0.0f;
  const int k = newUnitCategoryOf(country->aiData.NewUnitPurchasePreferences, r, &cumulated);
  // Every weight 0 (a scenario or an event may set them so) queues no new unit this turn; the
  // game goes on.
  if (k < 0)
    logLine(L"Error in determining purchase. Random no = %.2f. Cumulated chance = %.2f",
            static_cast<double>(r), static_cast<double>(cumulated));
  return k;
}

// Adds at most one wish, and only to an empty queue, so older wishes are settled first. The order
// of the checks is the priority. The queue holds bare codes; the unit or field and its cost travel
// in choice, which must therefore go to executeQueuedPurchase in the same pass.
void cCountryAI::chooseNextPurchase(sAiPurchaseChoice& choice) {
  if (!country || !country->aiData.PurchaseQueue.empty()) return;
  sCountryAiData& data = country->aiData;
  std::list<int>& queue = data.PurchaseQueue;
  if (cJednostkaLotnicza* air = findAirUnitToLevelUp()) {
    queue.push_back(AirLevelUp);
    choice.airUnit = air;
    choice.airCost = air->getLevelUpCost();
    return;
  }
  cJednostkaLadowa* land = findArmouredUnitToLevelUp();
  if (!land) land = findLandUnitToLevelUpByStructure();
  if (land) {
    queue.push_back(LandLevelUp);
    choice.landUnit = land;
    choice.landCost = land->getLevelUpCost();
    return;
  }
  if (int tech = chooseTechnologyToInvest(); tech >= 0) {
    queue.push_back(TechInvestment);
    choice.tech = tech;
    choice.techCost = country->consts.getReal(kSlot_Technology_InfantryCostOfInvestment + tech);
    return;
  }
  // No cost is noted here, as the price of the point is computed when it is bought.
  if (country->strategicMovePointsMax < data.DesiredStrategicMovementPoints) {
    queue.push_back(StrategicMovePoint);
    return;
  }
  // With nothing drawn the queue stays empty, executeQueuedPurchase returns false and the buying
  // ends.
  const int k = drawNewUnitCategory();
  if (k < 0) return;
  const sGameConsts& c = country->consts;
  if (k <= 6) {
    const int t = k;
    const int level = landLevelOf(*country, t);
    // The price is the full strength at the unit's level times the cost per point: 10 points at
    // 2.5 make 25. The strength table has one stride per level, so level 3 lies two strides after
    // the first.
    data.NewUnitPurchaseData[0] = {t,
                                   c.getReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + t +
                                             kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (level - 1)) *
                                       c.getReal(kSlot_CostOfNewStrengthPointForLandUnit_UnitType0 + t)};
    queue.push_back(NewLandUnit);
  } else if (k <= 9) {
    // Index 7 to 9 becomes unit type 20 to 22, while k - 7 counts the slots from 0.
    const int t = k + 13;
    data.NewUnitPurchaseData[1] = {
        t, static_cast<float>(c.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + k - 7)) *
               c.getReal(kSlot_CostOfNewStrengthPointForAirUnit_UnitType20 + k - 7)};
    queue.push_back(NewAirUnit);
  } else {
    // Index 10 to 13 becomes unit type 40 to 43. Ships have one price per type, without a strength
    // factor.
    const int t = k + 30;
    data.NewUnitPurchaseData[2] = {t, c.getReal(kSlot_CostOfNavalUnit_UnitType40 + k - 10)};
    queue.push_back(NewNavalUnit);
  }
}

// Entries 0, 1 and 2 of the purchase data belong to land, air and naval wishes, so the subtraction
// relies on the three codes following each other in that order. The country must not be null; the
// caller has tested it.
bool cCountryAI::buyNewUnit(int code) {
  const sAiPurchaseData& wish = country->aiData.NewUnitPurchaseData[static_cast<size_t>(code - NewLandUnit)];
  if (code == NewNavalUnit) {
    std::unique_ptr<cJednostkaMorska> ship = makeShipTemplate(*country, wish.type, NK_NONE);
    return ship && buyReserveShip(*country, *ship, wish.value);
  }
  const bool land = code == NewLandUnit;
  // The type is checked against the range of its kind before a template is built. Ships have no
  // such check and rely on the template being null.
  if (land ? (wish.type < UT_INFANTRY_DIVISION || wish.type > UT_AIRBORNE_DIVISION)
           : (wish.type < UT_FIGHTER || wish.type > UT_STRATEGIC_BOMBER))
    return false;
  std::unique_ptr<cJednostka> unit =
      makeUnitTemplate(*country, wish.type, land ? landLevelOf(*country, wish.type) : 1);
  return unit && buyReserveUnit(*country, *unit, wish.value);
}

// Settles the first entry that can be handled and returns true, even if the entry was merely
// dropped; false tells purchaseUnits to stop. Inside the switch, break leaves an unaffordable
// entry in the queue and moves on to the next one.
bool cCountryAI::executeQueuedPurchase(const sAiPurchaseChoice& choice) {
  if (!country) return false;
  std::list<int>& queue = country->aiData.PurchaseQueue;
  // Points and prices are read once, which is enough because a call makes at most one purchase.
  const float pp = static_cast<float>(country->productionPoints);
  const sPurchasePrices prices = computePurchasePrices(*country);
  // Each removal below is followed by a return, since it invalidates the iterator of this loop.
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    const int code = *it;
    switch (code) {
      case AmphibiousPoints:
      case SeaTransportPoints: {
        const bool amphibious = code == AmphibiousPoints;
        const float cost = amphibious ? prices.amphibiousPoint : prices.seaTransportPoints;
        // The purchase is attempted only if the points suffice. Unlike the other wishes, one for
        // points that cannot be paid is dropped at once and does not wait for a later turn.
        const bool bought = pp >= cost && (amphibious ? buyAmphibiousPoint(*country, cost)
                                                      : buySeaTransportPoints(*country, cost));
        if (bought) ++record_.purchases;
        // A bought entry stays for the next point at the next price; a free point would be
        // bought for ever, so it ends its wish.
        if (!bought || cost <= 0.0f) removeAll(queue, code);
        return true;
      }
      case AirLevelUp:
        // The unit is known only if it was chosen in this same pass; without it the entry is
        // passed over.
        if (!choice.airUnit || pp < choice.airCost) break;
        choice.airUnit->aiLevelUp();
        ++record_.purchases;
        removeAll(queue, AirLevelUp);
        return true;
      case LandLevelUp:
        if (!choice.landUnit || pp < choice.landCost) break;
        choice.landUnit->aiLevelUp();
        ++record_.purchases;
        removeAll(queue, LandLevelUp);
        return true;
      case TechInvestment:
        // A wish left from an earlier turn may come without a field in this pass's choice.
        // Dropping it and returning true lets the next pass choose again.
        if (choice.tech < 0 || choice.tech >= kTechBranches) {
          removeAll(queue, TechInvestment);
          return true;
        }
        if (pp < choice.techCost) break;
        {
          cWorkerStep step;
          // The investment and its cost are booked in the same step, so neither is seen without
          // the other.
          ++country->techInvestments[static_cast<size_t>(choice.tech)];
          country->addProductionPoints(-static_cast<double>(choice.techCost));
          logLine(L"Research: %s invests in field %i (level %i) for %.2f PP", country->name, choice.tech,
                  country->techInvestments[static_cast<size_t>(choice.tech)],
                  static_cast<double>(choice.techCost));
        }
        ++record_.research;
        removeAll(queue, TechInvestment);
        return true;
      case NewLandUnit:
      case NewAirUnit:
      case NewNavalUnit: {
        // Compared with the price noted when the wish was queued, which is also the price handed
        // to the purchase.
        if (pp < country->aiData.NewUnitPurchaseData[static_cast<size_t>(code - NewLandUnit)].value) break;
        bool bought;
        {
          cWorkerStep step;
          bought = buyNewUnit(code);
        }
        // A wish that cannot be made (a type outside its range) would block the queue for ever.
        removeAll(queue, code);
        if (bought) ++record_.purchases;
        return true;
      }
      case StrategicMovePoint: {
        if (pp < prices.strategicMovePoint) break;
        bool bought;
        {
          cWorkerStep step;
          bought = buyStrategicMovePoint(*country, prices.strategicMovePoint);
        }
        if (bought) ++record_.purchases;
        removeAll(queue, StrategicMovePoint);
        return true;
      }
      default:
        break;  // not a code of the table: left in the queue without effect
    }
  }
  return false;
}

// Alternates choosing and buying until a pass settles nothing, a stop is requested or the limit of
// passes is reached.
void cCountryAI::purchaseUnits() {
  if (!country) return;
  {
    cWorkerStep step;
    // Level-up codes from an earlier turn have lost the unit they were meant for. Left in the
    // queue, they would keep it from being empty and so block every new choice.
    removeAll(country->aiData.PurchaseQueue, AirLevelUp);
    removeAll(country->aiData.PurchaseQueue, LandLevelUp);
  }
  for (int pass = 0; pass < kMaxPurchasesPerStep; ++pass) {
    if (threadStopRequested()) return;
    sAiPurchaseChoice choice;
    {
      cWorkerStep step;
      chooseNextPurchase(choice);
    }
    if (!executeQueuedPurchase(choice)) return;
  }
  logLine(L"[AI] %s: purchases stopped after %i passes", country->getDisplayName(), kMaxPurchasesPerStep);
}

}  // namespace vh
