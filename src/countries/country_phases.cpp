// The country's side of the end-of-turn phases: production, upkeep, research, doctrine,
// surrender and the per-impulse counts. Each monthly rule returns the title and body of its
// report. The levels and counts used as table indices here were checked when they were read
// (countries.csv, consts.ini), so no rule clamps them again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/convoys.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace {

std::wstring text(const char* key) { return stringBase().getText(key); }

// The upkeep or army-size slot of a land type, -1 for a type without one (the harbour).
int landTypeIndex(int type) {
  // The type number itself is the index, added to the base slot of a constants table that starts
  // at unit type 0. Callers test for -1 before adding, otherwise the harbour would read the slot
  // in front of the table.
  return type >= UT_INFANTRY_DIVISION && type <= UT_AIRBORNE_DIVISION ? type : -1;
}

// The branches that research, with the label of each and its two constants.
struct sBranchRule {
  int branch;
  // A string-base key, resolved through text() when the report line is built.
  const char* label;
  // One threshold serves every level of the branch; it is compared with progress that restarts
  // from 0 after each level.
  int progressSlot;
  int maxLevelSlot;
};
// The order here is the order of the lines in the monthly report. Land doctrine has no row because
// advanceDoctrine raises it by counting months, not by investment and dice.
constexpr sBranchRule kResearchBranches[] = {
    {TB_ARTILLERY, "artillery:_", kSlot_Technology_InfantryProgressNeeded, kSlot_Technology_InfantryMaxLevel},
    {TB_TANKS, "tanks:_", kSlot_Technology_TanksProgressNeeded, kSlot_Technology_TanksMaxLevel},
    {TB_AIRCRAFT, "aircrafts:_", kSlot_Technology_AircraftsProgressNeeded,
     kSlot_Technology_AircraftsMaxLevel},
    {TB_SUBMARINES, "submarines:_", kSlot_Technology_SubsProgressNeeded, kSlot_Technology_SubsMaxLevel},
    {TB_NAVY, "warships:_", kSlot_Technology_NavalProgressNeeded, kSlot_Technology_NavalMaxLevel},
    {TB_NUKES, "nuclear_bomb:_", kSlot_Technology_NuclearProgressNeeded, kSlot_Technology_NuclearMaxLevel},
};

// The production percent of a human player's difficulty; a computer country produces 100 %.
double difficultyPercent(bool human, int difficulty) {
  if (!human) return 100.0;
  switch (difficulty) {
    case 0:
      return 50.0;
    case 1:
      return 75.0;
    case 3:
      return 150.0;
    case 4:
      return 200.0;
    // Level 2 and values outside 0..4 leave production unscaled.
    default:
      return 100.0;
  }
}

}  // namespace

// Sums strength times the type's upkeep value over the country's own land units on the map, then
// finds the level for that sum. payUnitUpkeep reads the stored level and does not recount, so this
// has to run first for a charge that reflects the present army.
void cCountry::updateArmySize() {
  cModel* game = gModel();
  // Summed wide: the game's units at their most, each at a rule's largest upkeep value, pass an
  // int; the size held stops at the int's end, past every supported size.
  int64_t size = 0;
  if (game)
    for (const cJednostkaLadowa* u : pointers(game->landUnits)) {
      const int t = landTypeIndex(u->type);
      // The harbour has no upkeep value: it is no part of the army.
      if (u->ownerId != id || !u->isOnMap() || t < 0) continue;
      // The strength is widened before the multiplication, so the product is 64-bit as well as the
      // sum.
      size += int64_t{u->getStrengthValue()} * consts.getInt(kSlot_UpkeepCost_UpkeepValueUnitType0 + t);
    }
  armySize = static_cast<int>(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
  // Level 5 stands when the army exceeds all five limits. Otherwise the first limit that is not
  // below the size decides: with limits of 100, 200, 300, 400 and 500, a size of 250 gives level
  // 2, and exactly 200 gives level 1. The search relies on limits that rise with the index.
  armySizeLevel = 5;
  for (int i = 0; i < 5; ++i)
    if (consts.getInt(kSlot_UpkeepCost_MaximumSupportedSizeOfArmy +
                      kStride_UpkeepCost_MaximumSupportedSizeOfArmy * i) >= armySize) {
      armySizeLevel = i;
      break;
    }
}

// Adds to the running field without clearing it, so the field must be reset before a recount; a
// second call in a row would count the same ships twice.
void cCountry::countAmphibiousPointsInUse() {
  cModel* game = gModel();
  if (!game) return;
  for (const cJednostkaMorska* ship : pointers(game->ships)) {
    if (ship->ownerId != id || ship->type != UT_AMPHIBIOUS || !ship->carriedUnit) continue;
    const int t = landTypeIndex(ship->carriedUnit->type);
    if (t >= 0) amphibiousPointsInUse += consts.getInt(kSlot_AmphibiousInvasionCost_UnitType0 + t);
  }
}

// Works out the sum afresh on each call and changes no field, unlike countAmphibiousPointsInUse.
// Without a game object only the two stored amounts are returned.
int cCountry::getTotalSeaTransportPoints() const {
  int total = seaTransportPoints + seaTransportPointsOnConvoys;
  cModel* game = gModel();
  if (!game) return total;
  for (const cJednostkaMorska* ship : pointers(game->ships)) {
    if (ship->ownerId != id || ship->type != UT_CARGO || !ship->carriedUnit) continue;
    const int t = landTypeIndex(ship->carriedUnit->type);
    if (t >= 0) total += consts.getInt(kSlot_SeaTransportCost_UnitType0 + t);
  }
  return total;
}

// The three ranges of type numbers are packed one after another behind the 16 statistics slots:
// type 0 gives 16, type 6 gives 22 and the fighter gives 23.
int unitCountSlotOfType(int type) {
  if (type >= 0 && type <= 6) return 16 + type;
  if (type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER) return 23 + type - UT_FIGHTER;
  if (type >= UT_FIRST_SHIP && type <= UT_LAST_SHIP) return type - 14;
  return -1;
}

namespace {

// The statistics panel's slot (0..15) of a unit type and its type slot (16..31); -1 for none.
std::pair<int, int> countSlots(int type) {
  int statistics = -1;
  if (type >= 0 && type <= 6) {
    statistics = type;
  } else {
    // The panel lists the bombers before the fighters and the cruisers first of the ships.
    switch (type) {
      case UT_STRATEGIC_BOMBER:
        statistics = 7;
        break;
      case UT_TACTICAL_BOMBER:
        statistics = 8;
        break;
      case UT_FIGHTER:
        statistics = 9;
        break;
      case UT_CRUISER:
        statistics = 10;
        break;
      case UT_BATTLESHIP:
        statistics = 11;
        break;
      case UT_AIRCRAFT_CARRIER:
        statistics = 12;
        break;
      case UT_SUBMARINE:
        statistics = 13;
        break;
      case UT_CARGO:
        statistics = 14;
        break;
      case UT_AMPHIBIOUS:
        statistics = 15;
        break;
      default:
        return {-1, -1};
    }
  }
  // A type accepted above must have a slot in unitCountSlotOfType too, because countList tests
  // only the statistics slot before it uses both as indices.
  return {statistics, unitCountSlotOfType(type)};
}

template <class T>
void countList(std::array<std::pair<int, int>, 32>& out, const std::vector<std::unique_ptr<T>>& list,
               int owner, bool reserve) {
  // A counted unit raises two entries, one in each half of the table: a type 3 unit outside the
  // reserve adds one to out[3].first and one to out[19].first.
  for (const auto& u : list) {
    if (!u || u->ownerId != owner) continue;
    auto [statistics, byType] = countSlots(u->type);
    if (statistics < 0) continue;
    (reserve ? out[statistics].second : out[statistics].first) += 1;
    (reserve ? out[byType].second : out[byType].first) += 1;
  }
}

}  // namespace

void cCountry::countUnits(std::array<std::pair<int, int>, 32>& out) const {
  out.fill({0, 0});
  cModel* game = gModel();
  if (!game) return;
  // Units aboard ships are held in lists of their own, so the three land lists are added up to
  // give the units on the map or in transit. The reserve pool mixes land and air units, which
  // countList tells apart by type.
  countList(out, game->landUnits, id, false);
  countList(out, game->seaTransportedUnits, id, false);
  countList(out, game->amphibiousUnits, id, false);
  countList(out, game->airUnits, id, false);
  countList(out, game->reservePool, id, true);
  countList(out, game->ships, id, false);
  countList(out, game->navalReserve, id, true);
}

// Charges exactly as the reporting form does and drops the texts, so call one form or the other
// for a month, not both.
void cCountry::payUnitUpkeep() {
  std::wstring title, body;
  payUnitUpkeep(title, body);
}

void cCountry::payUnitUpkeep(std::wstring& title, std::wstring& body) {
  cModel* game = gModel();
  const double perPoint = consts.getReal(kSlot_UpkeepCost_UpkeepPerOneStrengthPoint);
  // The surcharge for a large army is added to the country's modifier for land units only. With a
  // modifier of 1.0, a constant of 0.1 and level 2, land units pay at 1.2 and air units at 1.0; a
  // land unit of strength 10 at 0.1 PP per point then costs 1.2 PP.
  const double a = consts.getReal(kSlot_UpkeepCost_UpkeepCostModifierForArmy) * armySizeLevel;
  const double ppBefore = productionPoints;
  double strengths = 0.0, upkeep = 0.0;
  // Each unit is charged at once while the totals build up for the report, which is why the
  // balance before the charge was saved in ppBefore.
  auto pay = [&](const cJednostka* u, double modifier) {
    const double strength = u->getStrength();
    const double cost = strength * perPoint * modifier;
    strengths += strength;
    upkeep += cost;
    addProductionPoints(-cost);  // PP may go below 0
  };
  if (game) {
    const double land = a + unitUpkeepModifier, air = unitUpkeepModifier;
    for (const cJednostkaLadowa* u : pointers(game->landUnits))
      if (u->ownerId == id) pay(u, land);
    for (const cJednostka* u : pointers(game->reservePool))
      if (u->ownerId == id && u->category == UC_LAND) pay(u, land);
    for (const cJednostkaLotnicza* u : pointers(game->airUnits))
      if (u->ownerId == id) pay(u, air);
    for (const cJednostka* u : pointers(game->reservePool))
      if (u->ownerId == id && u->category == UC_AIR) pay(u, air);
  }
  title = formatText("unit_upkeep_summary_for_%s", name);
  body = formatText("total_units'_strength:_%.2f", strengths) + formatText("total_upkeep:_%.2f", upkeep) +
         formatText("pp_after_upkeep_substraction:_%.2f", ppBefore - upkeep) +
         formatText("current_pp:_%.2f", productionPoints);
  // Dividing by 100.0 keeps the fraction for the rounding up, so a size of 250 is shown as 3. The
  // limits listed below use integer division and are cut down instead.
  body += L"\n\n" + formatText("current_pp_size:_%d", static_cast<int>(std::ceil(armySize / 100.0)));
  body += L"\n" + formatText("current_pp_level:_%d", armySizeLevel);
  for (int i = 1; i <= 5; ++i)
    body += L"\n" + formatText("level_pp_%d:_%d", i,
                               consts.getInt(kSlot_UpkeepCost_MaximumSupportedSizeOfArmy +
                                             kStride_UpkeepCost_MaximumSupportedSizeOfArmy * (i - 1)) /
                                   100);
}

// Sorts each city into one group by the controller, owner and original owner of its hex, sums the
// groups, and adds the scaled total to the country's PP. The report shows the groups before
// scaling.
void cCountry::collectProduction(std::wstring& title, std::wstring& body) {
  cModel* game = gModel();
  title = text("report_production_main_content");
  const double occupiedShare = consts.getReal(kSlot_ProductionPointsModifiers_PPFromOccupiedCity);
  const double annexedShare = consts.getReal(kSlot_ProductionPointsModifiers_PPFromAnnexedCity);
  const double distributed = consts.getReal(kSlot_ProductionPointsModifiers_PPDistributedFromAnnexedCity);
  double resources = 0.0, own = 0.0, occupied = 0.0, annexed = 0.0, share = 0.0;
  // The share of an annexed city goes by the losses dealt to its first owner; a hex that never
  // had one (0) has no losses to share out.
  auto lossShare = [&](int original) {
    return original >= 1 && original <= game->relations.count()
               ? static_cast<double>(game->relations.getLossShare(id, original))
               : 0.0;
  };
  if (game && game->map)
    for (const cCity* city : pointers(game->cities)) {
      const sHex* hex = game->map->getHex(city->col, city->row);
      const int c = hex->controllerId, o = hex->ownerId, r = hex->originalOwnerId;
      const double pp = city->productionPoints;
      if (city->type == CT_RESOURCES) {
        // A resources city counts in full for whoever controls it, whoever owns the hex, and pays
        // no share to others. Testing its type first keeps it out of the groups below.
        if (c == id) resources += pp;
      } else if (c == id && r == id) {
        // The original owner in control gets full production, even where the hex is owned by
        // another country at present. The later branches for controlled cities can therefore take
        // it that the city was first another country's.
        own += pp;
      } else if (c == id && o != id) {
        occupied += occupiedShare * pp;
      } else if (c == id && o == id) {
        annexed += annexedShare * pp;
        // The annexing country also takes its own part of the distributed production. For a city
        // of 10 PP, with both constants at 0.5 and a loss share of 0.4, it gets 5 PP as annexed
        // and 2 PP as share.
        share += lossShare(r) * pp * distributed;
      } else if (c != id && c != 0 && isAlliedWith(c) && c == o && c != r) {
        // A city annexed by an ally pays this country by the losses it dealt to the first owner.
        // The ally must both own and control the hex, so a merely occupied city pays nothing here.
        share += lossShare(r) * pp * distributed;
      }
    }
  const double total = own + resources + occupied + annexed + share;
  const double civilOrder = 100.0 - socialUnrest;
  const double difficulty = difficultyPercent(humanControlled, difficultyLevel);
  // The three percentages multiply: unrest 20, war economy 50 and difficulty 150 give 0.8 * 0.5 *
  // 1.5 = 0.6, so 100 PP become 60.
  const double factor =
      (civilOrder / 100.0) * (static_cast<double>(warEconomy) / 100.0) * (difficulty / 100.0);
  const double collected = factor * total;
  addProductionPoints(collected);
  body = wformat(
      L"Resources: %.1f PP\nOwn cities: %.1f PP\nOccupied cities: %.1f PP\nAnnexed cities: %.1f PP\n"
      L"Share from annexed cities: %.1f PP\n\nTotal production: %.1f PP\n\n\nModifiers:\nCivil Order: "
      L"%.1f%%\nWar Economy: %.1f%%\nDifficulty level: %.1f%%\n\nTotal modifier: %.1f%%\n\n\nCollected: %.1f "
      L"PP",
      resources, own, occupied, annexed, share, total, civilOrder, static_cast<double>(warEconomy),
      difficulty, factor * 100.0, collected);
}

void cCountry::advanceResearch(std::wstring& title, std::wstring& body) {
  title = formatText("monthly_research_report_for_%s", name);
  body.clear();
  const std::wstring newBomb = formatText("_%s_aquires_new_nuclear_bomb.", name);  // sic: the key's spelling
  for (const sBranchRule& rule : kResearchBranches) {
    const int b = rule.branch;
    body += text(rule.label) + L" ";
    const int maxLevel = consts.getInt(rule.maxLevelSlot);
    // This comes before the investment test because reaching a level sets the investment to 0; a
    // finished nuclear branch would otherwise report no investments and yield no bomb.
    if (b == TB_NUKES && techLevels[b] >= maxLevel) {
      body += newBomb;
      ++nuclearBombs;
      continue;
    }
    const int investment = techInvestments[b];
    // Besides choosing the message, this keeps a zero out of the division in the months estimate.
    if (investment == 0) {
      body += text("no_investments.");
      continue;
    }
    if (techLevels[b] >= maxLevel) {
      body += text("maximum_level_reached.");
      continue;
    }
    const int before = researchProgress[b];
    researchProgress[b] += randomSum(investment, 1, 6);
    const int needed = consts.getInt(rule.progressSlot);
    if (researchProgress[b] < needed) {
      // The estimate takes 3.5, the mean of a die from 1 to 6, for each point invested: with 70
      // still needed and an investment of 4, that is 70 / 14 = 5 months.
      const int months = addHalfAndTruncate((needed - researchProgress[b]) / (investment * 3.5));
      body += formatText("progress_increased_from_%i_to_%i._estimated_completion_time:_%i_months.", before,
                         researchProgress[b], months);
      continue;
    }
    ++techLevels[b];
    // Progress beyond the threshold is lost and the investment ends, so a branch gains at most one
    // level a month and has to be funded anew for the next.
    techInvestments[b] = 0;
    researchProgress[b] = 0;
    body += formatText("level_%i_reached!", techLevels[b]);
    // Each nuclear level gained brings a bomb at once, including those below the top. The monthly
    // bomb at the top level starts with the next call, so one month does not give two.
    if (b == TB_NUKES) {
      body += newBomb;
      ++nuclearBombs;
    }
  }
}

void cCountry::advanceDoctrine() {
  cModel* game = gModel();
  // Each pass takes a month off one counter, then tests the counter of the current level. At level
  // 2 the counter at index 2 decides: if it stands at 1, the third pass brings it to 0 and the
  // level becomes 3. Later passes test the next counter, so two levels can fall in the same month.
  for (int k = 1; k <= 5; ++k) {
    int reached = 0;
    {
      // The inner block ends the step before the dialog opens; the level to announce is carried
      // out of it in reached.
      cWorkerStep step;
      doctrineMonths[k - 1] -= 1;
      const int level = techLevels[TB_LAND_DOCTRINE];  // 0..5, checked by the countries reader
      // The level is compared first because doctrineMonths has five entries and level 5 would
      // index past its end.
      if (level < kMaxTechLevel && doctrineMonths[level] < 1) {
        techLevels[TB_LAND_DOCTRINE] = level + 1;
        if (isHumanControlled()) reached = level + 1;
      }
    }
    if (reached && game &&
        !game->showInformation(
            formatText("%s_reached_level_%i_of_land_warfare_doctrine._all_land_units_will_now_have_higher_"
                       "effectivity.",
                       getDisplayName(), reached),
            text("new_doctrine_level!"), 684))
      return;  // the worker was told to stop
  }
}

// Works out the shares of victory first, while the wars and losses are still on record, then
// removes the forces, hands over the hexes, makes peace and marks the country inactive. Making
// peace earlier would leave the fallback for a country without losses no enemies to find.
void cCountry::surrender(std::wstring& title, std::wstring& body) {
  cModel* game = gModel();
  if (!game) return;
  cRelationsMatrix& relations = game->relations;
  const int s = id;
  double total = relations.sumLossesInflictedOn(s);
  // Nobody dealt any loss: every active enemy shares the victory alike.
  if (total == 0.0)
    for (int i = 1; i <= relations.count(); ++i) {
      const cCountry* other = game->country(i);
      if (other && other->isActive && relations.isAtWar(i, s)) {
        // The token loss is stored in the relations as well as in the total, so the loop below
        // finds it: three such enemies get 33.33 percent each.
        relations.addLosses(i, s, 1.0f);
        total += 1.0;
      }
    }
  std::vector<std::pair<cCountry*, double>> effort;
  for (int i = 1; i <= relations.count(); ++i) {
    cCountry* other = game->country(i);
    const double losses = relations.getLosses(i, s);
    // Losses of 30 and 10 out of a total of 40 become shares of 75 and 25 percent. Inactive
    // countries are left out and so cannot become the victor.
    if (other && losses > 0.0 && other->isActive) effort.emplace_back(other, losses * 100.0 / total);
  }
  // The list was filled in ID order and the sort is stable, so among equal shares the country with
  // the lowest ID is the victor.
  std::stable_sort(effort.begin(), effort.end(),
                   [](const auto& l, const auto& r) { return l.second > r.second; });
  cCountry* victor = effort.empty() ? nullptr : effort.front().first;

  // A surrender nobody can claim (no enemy, no losses) names no victor and leaves the hexes.
  title = victor ? formatText("%s_surrenders_to_%s", name, victor->getDisplayName())
                 : formatText("%s_surrenders!", name);
  body = formatText("distribution_of_effort_in_victory_over_%s:", name);
  for (const auto& [country, share] : effort)
    body += formatText("%s:_%.2f%%", country->getDisplayName(), share);

  // Each call deals with one unit and its result tells whether to go on, so the loops end when no
  // unit of that kind is left to remove.
  while (game->killFirstLandUnitOf(s)) {
  }
  while (game->sinkFirstSeaTransportOf(s)) {
  }
  while (game->sinkFirstAmphibiousTransportOf(s)) {
  }
  while (game->killFirstAirUnitOf(s)) {
  }
  game->killReserveUnitsOf(s);
  game->detachCommandersOfCountry(s);
  while (game->sinkFirstShipOf(s)) {
  }
  game->killNavalReserveOf(s);
  if (game->convoyRules) game->convoyRules->removeFirstConvoy(s);
  if (victor && game->map) game->map->annexHexesOf(s, victor->id);
  game->revokeSupplySourceCities(s);
  relations.makePeaceWithAll(s);
  isActive = false;
}

}  // namespace vh
