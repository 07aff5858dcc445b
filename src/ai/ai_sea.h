#pragma once
// The naval building blocks of the computer player that need no player object: the naval
// deficit, the advantage decision, the targets around a fleet, the carriers' category order and
// the coastal patrol chance.
#include <array>
#include <string>
#include <vector>

namespace vh {

class cCountry;
class cFleet;
struct sCountryAiData;

// A target around a fleet: a hex (modes 0 and 5-8) or a sea node (modes 1-4, nodeId set and the
// node's main hex as the position).
struct sFleetTarget {
  int column = -1;
  int row = -1;
  int nodeId = -1;
  bool operator==(const sFleetTarget&) const = default;
};

// The hit points the country lacks against the ships of its enemies, at least `minimum` counted
// for the enemy; never below 0.
int computeNavalDeficit(const cCountry* country, int minimum);

// Whether the fleet entering a sea zone has the advantage: attack and defence are the values of
// the joining own and reacting enemy ships. No own ship or no attack at all is no advantage
// (decided here, never by an infinite or undefined ratio).
bool seaAdvantage(float attack, float defence, size_t ownShips, size_t enemyShips, int transports);

// The targets of one category (0..8) around the fleet, after its node's and neighbours' naval
// visibility was updated for its owner.
void collectFleetTargets(const cFleet* fleet, std::vector<sFleetTarget>& out, int mode);

// The target categories by priority, highest first; equal priorities keep the lower category
// first.
std::array<int, 9> carrierCategoryOrder(const std::array<int, 9>& priorities);

// The chance (percent) that a coastal zone holding enemy ships of these types (40..45) gets a
// patrol: the highest of the types' chances, -1 without a ship.
int coastalPatrolChance(const sCountryAiData& data, const std::vector<int>& enemyShipTypes);

// The weight a convoy route gives its node j of L: 25 inside the route, 100 near its ends.
int convoyRouteWeight(int j, int length);

// Scenarios whose one country keeps a fixed air rebase rule (see applyScenarioRebaseRule).
struct sScenarioRebaseRule {
  std::wstring scenarioFolder;  // compared exactly, letter case included
  int countryId;
  int maxColumn;  // own air units at this column or west of it are sent
  int toColumn;
  int toRow;
};
const std::vector<sScenarioRebaseRule>& scenarioRebaseRules();

}  // namespace vh
