#pragma once
// sCountryAiData: the per-country parameters that steer the computer opponent, and the
// block form in which ai_data.csv stores them.
#include <array>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/load_result.h"

namespace vh {

class cCity;

struct sAiTriple {
  int a = 0, b = 0, c = 0;
  bool operator==(const sAiTriple&) const = default;
};
struct sAiPair {
  int key = 0, value = 0;
  bool operator==(const sAiPair&) const = default;
};
struct sAiPurchaseData {
  int type = 99;
  float value = -1.0f;
  bool operator==(const sAiPurchaseData&) const = default;
};

// AllianceEntryPolicy: what the computer does with its own country's alliance entry. The file
// holds the number; any other value does nothing.
enum eAllianceEntryPolicy : int {
  AEP_DELAY_OWN_ENTRY = 0,   // keeps the country out of its alliance
  AEP_HASTEN_OWN_ENTRY = 1,  // brings it in
};

// Field names are the variable names of ai_data.csv.
struct sCountryAiData {
  bool MakesSeaInvasions = false;
  int MaxNumberOfFrontsForSeaInvasion = 2;
  int CurrentSeaInvasionTarget = -1;
  std::list<cCity*> ObligatorySeaInvasionTargets;  // ports
  std::list<sAiTriple> CurrentTargets;
  std::vector<cCity*> DoNotAttackCities;
  std::vector<cCity*> ExtraCitiesToGarrison;
  std::list<sAiPair> SeaZonesToPatrol;
  std::list<int> PurchaseQueue;
  int FortLevelToHoldAtAllCost = 5;
  std::array<int, 5> DesiredLandForcesStructure{10, 20, 30, 20, 10};
  std::array<int, 7> DesiredTechLevels{1, 1, 1, 1, 1, 1, 0};
  int DesiredStrategicMovementPoints = 0;
  std::array<int, 14> NewUnitPurchasePreferences{10, 10, 5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  std::array<sAiPurchaseData, 3> NewUnitPurchaseData{};
  std::array<int, 3> MultipleSideAttackPreferences{5, 3, 4};
  std::array<int, 3> OneSideAttackPreferences{4, 2, 2};
  int AllianceEntryPolicy = AEP_DELAY_OWN_ENTRY;  // an eAllianceEntryPolicy, or another value
  std::list<int> CountriesToPress;                // country IDs
  bool TransportsUnitsToFrontsBySea = false;
  float MinRatioToPatchFront = 2.5f;
  int MaxUnitCountOnFront = 15;
  int MaxCoveringUnitDistance = 3;
  int MaxSafeMoveCost = 5;
  std::array<float, 2> ShoreBombardmentSingleUse{1.0f, 1.0f};  // fractions; the file holds percent
  std::array<int, 9> CarrierTargetsPriorities{90, 80, 70, 60, 50, 40, 30, 20, 10};
  int DoNotAttackCitiesMode = 0;  // 0, 1 or 2
  float SeaZoneToPatrolEnemyBomberMaxValue = 90.0f;
  float MaxPPPerUnitInInitialReinforcement = 60.0f;
  float SafeDistanceMultiplierForAirUnitWithdraw = 0.7f;
  std::array<int, 6> CoastDefense_ChanceForPatrolWhenEnemyShipPresent{75, 75, 75, 75, 100, 100};
  bool OverrideNavalSupremacy = false;

  // The value of the first SeaZonesToPatrol pair with this key; 0 when there is none.
  int findListValue(int key) const;
};

// What the ai_data.csv reader and writer need of the map: the city on a hex, whether it is
// a port, and where a city stands. The game object supplies these from its map and cities.
struct sAiCityAccess {
  std::function<cCity*(int column, int row)> cityAt;
  std::function<bool(const cCity*)> isPort;
  std::function<std::pair<int, int>(const cCity*)> position;
};

// The running game's cities (tests and tools may set their own functions).
sAiCityAccess& gameAiCityAccess();

// Reads ai_data.csv text into the blocks (blocks[i] belongs to country ID i + 1). Malformed
// data is a failure whose message names the file and line (and the column of a value that is
// no number, by `file`); loading a game ends with it (exit code 1).
sLoadResult readAiDataBlocks(std::string_view text, const std::vector<sCountryAiData*>& blocks,
                             const sAiCityAccess& cities, std::wstring_view file = L"ai_data.csv");
// The whole file, "# ai data" and one block per country in list order.
std::string writeAiDataBlocks(const std::vector<const sCountryAiData*>& blocks, const sAiCityAccess& cities);

}  // namespace vh
