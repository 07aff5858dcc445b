#pragma once
// What the computer's economy steps share with their tests: the codes of its purchase queue
// (ai_data.csv's PurchaseQueue, saved with the game), the choice record that one purchase step
// fills for the wish it queued, and the figures its decisions turn on.
#include <array>
#include <vector>

namespace vh {

class cJednostkaLadowa;
class cJednostkaLotnicza;

// The values are stored in saved games.
enum eAiPurchaseCode : int {
  AmphibiousPoints = 0,
  SeaTransportPoints = 1,
  AirLevelUp = 2,
  LandLevelUp = 3,
  TechInvestment = 4,
  NewLandUnit = 5,
  NewAirUnit = 6,
  NewNavalUnit = 7,
  StrategicMovePoint = 10,
};

// What the queued wish of one pass needs; reset before every pass and never saved (its unit
// pointers do not outlive the step).
struct sAiPurchaseChoice {
  cJednostkaLotnicza* airUnit = nullptr;
  float airCost = 0.0f;
  cJednostkaLadowa* landUnit = nullptr;
  float landCost = 0.0f;
  float techCost = 0.0f;
  int tech = -1;
};

// A step buys at most this many things: points whose price is 0 would otherwise be bought
// for ever.
constexpr int kMaxPurchasesPerStep = 200;

// The category (0..13, an index of NewUnitPurchasePreferences) of a draw r in 0..1; -1 when
// no cumulative share reaches r (all weights 0, or rounding).
int newUnitCategoryOf(const std::array<int, 14>& weights, float r, float* cumulated = nullptr);

// The share of the build-up units that have arrived (AI order 13) among those on the way (12)
// and arrived; 0 when there are none.
float buildUpArrivedRatio(const std::vector<cJednostkaLadowa*>& units);

// The strength points an air unit gets in one replacement pass: the fewest of what the budget
// buys at the price, the supply limit (halved for fighters) and the room below the type's
// ceiling (4 points for fighters, 8 for the others). A price of 0 or less buys nothing: a free
// point has no sound count.
int airReplacementPoints(int type, int strength, float price, float budget, int supplyLimit);
// The same for a land unit in per-cent points (the supply limit whole, the ceiling 100).
int landReplacementPoints(int strength, float price, float budget, int supplyLimit);
// Whether a front's strongest node is strong enough against its weakest to send it units:
// strongest / weakest above the threshold (a weakest of 0 against a stronger is an infinite
// ratio, both 0 none).
bool frontNeedsPatch(float strongest, float weakest, float threshold);

}  // namespace vh
