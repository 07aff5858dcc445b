// The computer's economy on small worlds built in code: the purchase queue, the research and
// category choices, diplomacy and declarations of war, replacements, commanders and the model
// check that a self-played game runs after every turn.
#include <gtest/gtest.h>

#include "ai/ai_economy.h"
#include "ai/country_ai.h"
#include "ai_test_countries.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/text.h"
#include "countries/world.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "text_dialog_catcher.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model_check.h"

using namespace vh;

namespace {

using aitest::GAL;
using aitest::GER;
using aitest::ITA;
// Has to match Hispania's place in the list the constructor adds: it is the fourth country there.
constexpr int HIS = 4;

// A world of 8 by 4 plain hexes that the tests bend to their case. Germania and Gallia split the
// map and are at war; Italia and Hispania start without a hex, so a test that needs them on the
// map has to hand them one. Germania begins with no wish for research or movement points, which
// leaves a single outcome for the purchase choice until a test changes a field.
class EconomyWorld : public vhtest::World {
 public:
  // The text dialogs the steps show, by body.
  vhtest::TextDialogCatcher dialogs;
  EconomyWorld() {
    add({{L"Germania", 5, 1, 0, 80, 0},
         {L"Gallia", 4, 0, 0, 70, 0},
         {L"Italia", 2, 1, 0, 60, 0},
         {L"Hispania", 0, 1, 0, 50, 0}});
    setWarBoth(GER, GAL);
    game->map = std::make_unique<cMap>(8, 4);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 8; ++c) {
        sHex* h = game->map->getHex(c, r);
        h->terrain = HT_PLAIN;
        // Columns 0 to 3 go to Germania and 4 to 7 to Gallia, so hex (5, 1) is Gallia's. Several
        // tests place units and targets by this split.
        const int id = c < 4 ? GER : GAL;
        h->controllerId = h->ownerId = h->originalOwnerId = static_cast<uint8_t>(id);
      }
    // Zero delays keep the AI steps from pausing the test run. The settings are shared by the
    // whole process, not held by this world.
    for (auto& d : settings().delays) d.store(0.0f);
    cCountry& g = c(GER);
    g.techLevels = {1, 1, 0, 1, 1, 1, 0};
    // No research, no movement points wished: a wish is a new unit unless a test says otherwise.
    g.aiData.DesiredTechLevels = {1, 1, 0, 1, 1, 1, 0};
    g.aiData.DesiredStrategicMovementPoints = 0;
    // The whole weight lies on category 0, so each draw ends there whatever the random number is.
    // The tests therefore set or read the price in slot 0 of NewUnitPurchaseData.
    g.aiData.NewUnitPurchasePreferences = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  }

  // Puts a full-supplied land unit on the map. The game's list owns it, and the returned pointer
  // stays good as long as the unit remains in that list. The hex holds one unit pointer, so a
  // second call for the same hex would replace the first unit there while that unit still claims
  // the place; callers spread their units over different hexes.
  cJednostkaLadowa* land(int owner, int type, int col, int row, int strength = 100) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->ownerId = owner;
    u->setType(type);
    u->id = ++game->nextLandUnitId;
    u->name = L"land" + std::to_wstring(u->id);
    u->col = col;
    u->row = row;
    u->strengthValue = strength;
    u->actionPoints = u->startingActionPoints = 6;
    u->supply = 10;
    u->turnsWithoutSupply = 0;
    u->effectiveness = 100;
    // Taken before the move below, which leaves u empty.
    cJednostkaLadowa* raw = u.get();
    game->landUnits.push_back(std::move(u));
    game->map->getHex(col, row)->unit = raw;
    return raw;
  }

  // The air counterpart of land(). It fills the same unit pointer of the hex, so land and air
  // units in a test need separate hexes too.
  cJednostkaLotnicza* air(int owner, int type, int col, int row, int strength) {
    auto u = std::make_unique<cJednostkaLotnicza>();
    u->ownerId = owner;
    u->setType(type);
    u->id = ++game->nextAirUnitId;
    u->name = L"air" + std::to_wstring(u->id);
    u->col = col;
    u->row = row;
    u->strengthValue = strength;
    u->actionPoints = u->startingActionPoints = 6;
    u->supply = 10;
    u->turnsWithoutSupply = 0;
    cJednostkaLotnicza* raw = u.get();
    game->airUnits.push_back(std::move(u));
    game->map->getHex(col, row)->unit = raw;
    return raw;
  }

  // Gives the AI of the world, made on the first call and reused afterwards. Each call points it
  // at the wanted country and rebuilds its unit lists, so units have to be placed before the call
  // if the steps are to see them.
  cCountryAI& ai(int id = GER) {
    if (!ai_) ai_ = std::make_unique<cCountryAI>(id);
    ai_->country = game->country(id);
    ai_->buildUnitLists();
    return *ai_;
  }

  // Being a member of the derived class, it is destroyed before the base world, so the AI goes
  // before the game whose country it points to.
  std::unique_ptr<cCountryAI> ai_;
};

// --- purchases

TEST(AiPurchase, QueueTable) {
  // Each row loads a queue and a sum of PP, runs the whole purchase step and compares what is
  // left. In the amphibious row 46 PP pay for 10 + 15 + 20 = 45; the fourth point would cost 25
  // with 1 PP left, so that wish is dropped and a new unit is wished instead. One sea transport
  // purchase at 10 PP brings 10 points at once.
  struct Case {
    const char* name;
    std::list<int> queue;
    double pp;
    std::list<int> after;  // the queue when the step ends
    int reserve;           // units bought into the reserve
    int smp, aip, stp;     // points gained
  } cases[] = {
      // An empty queue and no PP: a new unit is wished, nothing is bought, the wish stays.
      {"empty, no PP", {}, 0.0, {NewLandUnit}, 0, 0, 0, 0},
      // The dear unit waits; the movement point behind it is bought.
      {"unit too dear, SMP affordable", {NewLandUnit, StrategicMovePoint}, 5.0, {NewLandUnit}, 0, 1, 0, 0},
      // Level-up wishes of a loaded queue go at once; a code outside the table stays.
      {"stale level-ups, unknown code", {AirLevelUp, 8, LandLevelUp}, 0.0, {8}, 0, 0, 0, 0},
      // Amphibious points at rising prices (10, 15, 20): three bought, then the code goes.
      {"amphibious points", {AmphibiousPoints}, 46.0, {NewLandUnit}, 0, 0, 3, 0},
      {"sea transport", {SeaTransportPoints}, 10.0, {NewLandUnit}, 0, 0, 0, 10},
  };
  for (const Case& c : cases) {
    // A new world per row, since points bought and PP spent would otherwise carry over into the
    // next case.
    EconomyWorld w;
    cCountry& g = w.c(GER);
    w.setCountryConst(GER, "CostOfOperationalMovementPoints/SMP", "5");
    // The first point costs the base price and each point already held adds this amount. With 5
    // and 100, a budget of 5 PP buys exactly one movement point.
    w.setCountryConst(GER, "CostOfAdditionalOperationalPoint/SMP", "100");
    w.setCountryConst(GER, "CostOfOperationalMovementPoints/AIP", "10");
    w.setCountryConst(GER, "CostOfAdditionalOperationalPoint/AIP", "5");
    w.setCountryConst(GER, "CostOfOperationalMovementPoints/STP", "10");
    w.setCountryConst(GER, "CostOfAdditionalOperationalPoint/STP", "100");
    g.aiData.PurchaseQueue = c.queue;
    // Prices the unit wish of a queue loaded by hand. At 1000 it is beyond the PP of every row,
    // the largest being 46, so the reserve has to stay empty.
    g.aiData.NewUnitPurchaseData[0] = {UT_INFANTRY_DIVISION, 1000.0f};
    g.productionPoints = c.pp;
    cCountryAI& ai = w.ai();
    ai.purchaseUnits();
    EXPECT_EQ(g.aiData.PurchaseQueue, c.after) << c.name;
    EXPECT_EQ(static_cast<int>(w.game->reservePool.size()), c.reserve) << c.name;
    EXPECT_EQ(g.strategicMovePointsMax, c.smp) << c.name;
    EXPECT_EQ(g.amphibiousPointsInUse, c.aip) << c.name;
    EXPECT_EQ(g.seaTransportPoints, c.stp) << c.name;
    // Whatever was bought, the step must not spend more than the country had.
    EXPECT_GE(g.productionPoints, 0.0) << c.name;
  }
}

// With both prices at 0 the point stays affordable however many are held, so a loop that buys
// while the money lasts would never end. One point is taken and the wish leaves the queue.
TEST(AiPurchase, FreePointsEndTheirWish) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  w.setCountryConst(GER, "CostOfOperationalMovementPoints/AIP", "0");
  w.setCountryConst(GER, "CostOfAdditionalOperationalPoint/AIP", "0");
  g.aiData.PurchaseQueue = {AmphibiousPoints};
  g.aiData.NewUnitPurchaseData[0] = {UT_INFANTRY_DIVISION, 1000.0f};
  g.productionPoints = 1.0;
  w.ai().purchaseUnits();
  EXPECT_EQ(g.amphibiousPointsInUse, 1);
  EXPECT_EQ(g.aiData.PurchaseQueue, (std::list<int>{NewLandUnit}));
}

TEST(AiPurchase, NewLandUnitGoesToTheReserveAtTheArtilleryLevel) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  g.techLevels[TB_ARTILLERY] = 2;
  // Raised together with the level reached, so that no research wish gets in ahead of the new
  // unit.
  g.aiData.DesiredTechLevels[TB_ARTILLERY] = 2;
  g.productionPoints = 100000.0;
  cCountryAI& ai = w.ai();
  // Carries the details of the wish from chooseNextPurchase to executeQueuedPurchase, while the
  // queue holds just its code. The two calls belong together and in this order.
  sAiPurchaseChoice choice;
  ai.chooseNextPurchase(choice);
  ASSERT_EQ(g.aiData.PurchaseQueue, (std::list<int>{NewLandUnit}));
  const float cost = g.aiData.NewUnitPurchaseData[0].value;
  // One stride past the first slot reads the strength for level 2. The price is that full strength
  // times the cost of one strength point, so a unit bought at a higher level costs accordingly.
  const float expected = g.consts.getReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 +
                                          kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0) *
                         g.consts.getReal(kSlot_CostOfNewStrengthPointForLandUnit_UnitType0);
  EXPECT_FLOAT_EQ(cost, expected);
  EXPECT_TRUE(ai.executeQueuedPurchase(choice));
  // Stops the test here on failure, because the next line indexes the pool.
  ASSERT_EQ(w.game->reservePool.size(), 1u);
  const cJednostka& u = *w.game->reservePool[0];
  EXPECT_EQ(u.type, UT_INFANTRY_DIVISION);
  EXPECT_EQ(u.level, 2);
  EXPECT_EQ(u.ownerId, GER);
  EXPECT_TRUE(u.inReserve);
  // A unit in the reserve stands on no hex.
  EXPECT_EQ(u.col, -1);
  // The cost is a float and the PP a double, hence the tolerance.
  EXPECT_NEAR(g.productionPoints, 100000.0 - cost, 0.01);
  EXPECT_TRUE(g.aiData.PurchaseQueue.empty());
}

TEST(AiPurchase, AirLevelUpsOneUnitPerPass) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  // Far above the units' level, so technology does not hold back the level-up.
  g.techLevels[TB_AIRCRAFT] = 5;
  cJednostkaLotnicza* first = w.air(GER, UT_FIGHTER, 1, 1, 4);
  cJednostkaLotnicza* second = w.air(GER, UT_FIGHTER, 2, 1, 4);
  g.productionPoints = 100000.0;
  cCountryAI& ai = w.ai();
  // Whether a level-up is allowed depends on the rule data loaded. Without one the checks below
  // would have nothing to find, so the test is skipped, not failed.
  if (!first->getLevelUpHint(nullptr)) GTEST_SKIP() << "the sample rules allow no air level-up here";
  sAiPurchaseChoice choice;
  EXPECT_EQ(ai.findAirUnitToLevelUp(), first);
  ai.chooseNextPurchase(choice);
  EXPECT_EQ(choice.airUnit, first);
  EXPECT_TRUE(ai.executeQueuedPurchase(choice));
  EXPECT_EQ(first->level, 2);
  // The level-up uses up the unit's turn. The next search then passes over it and finds the second
  // fighter, which is how repeated passes work through the list one unit at a time.
  EXPECT_EQ(first->actionPoints, 0);
  EXPECT_EQ(ai.findAirUnitToLevelUp(), second);
}

// The rows fit one rule: progress plus 25 per running investment has to stay below 75. So 24% with
// 2 investments gives 74 and the field is chosen, while 25% with 2 gives 75 and it is not.
TEST(AiPurchase, TechnologyThresholds) {
  struct Case {
    int progress, investment;
    bool chosen;
  } cases[] = {
      {0, 0, true},  {0, 2, true},  {0, 3, false},  {24, 2, true}, {25, 1, true},  {25, 2, false},
      {49, 1, true}, {50, 0, true}, {50, 1, false}, {74, 0, true}, {75, 0, false},
  };
  for (const Case& c : cases) {
    EconomyWorld w;
    cCountry& g = w.c(GER);
    // A need of 100 makes the progress column read directly as percent.
    w.setCountryConst(GER, "Technology/InfantryProgressNeeded", "100");
    // One level above the current 1, which makes this the only field still wanted; the answer is
    // therefore this field or -1.
    g.aiData.DesiredTechLevels[TB_ARTILLERY] = 2;
    g.researchProgress[TB_ARTILLERY] = c.progress;
    g.techInvestments[TB_ARTILLERY] = c.investment;
    EXPECT_EQ(w.ai().chooseTechnologyToInvest(), c.chosen ? TB_ARTILLERY : -1)
        << c.progress << "% " << c.investment;
  }
}

TEST(AiPurchase, TechnologyOrderSkipsTheDoctrineAndReachedLevels) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  g.aiData.DesiredTechLevels = {1, 1, 5, 2, 1, 1, 0};  // the doctrine is no research field
  cCountryAI& ai = w.ai();
  // The third entry lags by five levels and comes first in the array, yet the search goes past it
  // to the aircraft field, wanted at 2 and standing at 1.
  EXPECT_EQ(ai.chooseTechnologyToInvest(), TB_AIRCRAFT);
  g.techLevels[TB_AIRCRAFT] = 2;
  EXPECT_EQ(ai.chooseTechnologyToInvest(), -1);
  // A research wish buys one investment at the full cost of investment.
  g.aiData.DesiredTechLevels[TB_NAVY] = 3;
  g.productionPoints = 1000.0;
  sAiPurchaseChoice choice;
  ai.chooseNextPurchase(choice);
  ASSERT_EQ(choice.tech, TB_NAVY);
  EXPECT_TRUE(ai.executeQueuedPurchase(choice));
  EXPECT_EQ(g.techInvestments[TB_NAVY], 1);
  // The investment prices lie side by side in the order of the fields, so the field number is the
  // offset from the first slot.
  EXPECT_NEAR(g.productionPoints,
              1000.0 - g.consts.getReal(kSlot_Technology_InfantryCostOfInvestment + TB_NAVY), 0.01);
}

TEST(AiPurchase, CategoryDraw) {
  const std::array<int, 14> weights{2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};  // shares .5 .75 1
  // The upper edge of a share belongs to it: 0.5 still gives category 0 and 0.51 gives 2. Category
  // 1 has no weight and is never met, and a draw of exactly 1.0 ends in the last weighted
  // category, not past the end.
  struct Case {
    float r;
    int k;
  } cases[] = {{0.0f, 0}, {0.5f, 0}, {0.51f, 2}, {0.75f, 2}, {0.76f, 7}, {1.0f, 7}};
  for (const Case& c : cases) EXPECT_EQ(newUnitCategoryOf(weights, c.r), c.k) << c.r;
  // A cumulated chance of 0 would already satisfy a draw of 0, so without its own treatment an
  // empty table would yield category 0.
  EXPECT_EQ(newUnitCategoryOf({}, 0.0f), -1);
  // Every weight 0: no category, and a cumulated chance of 0 for the log, not a NaN.
  float cumulated = -1.0f;
  // The variable starts at -1, so reading 0 afterwards proves that the function wrote it.
  EXPECT_EQ(newUnitCategoryOf({}, 0.5f, &cumulated), -1);
  EXPECT_EQ(cumulated, 0.0f);

  // The same seed draws the same categories.
  EconomyWorld w;
  w.c(GER).aiData.NewUnitPurchasePreferences = {3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0};
  cCountryAI& ai = w.ai();
  // The generator is shared by the process; seeding it again before the second run makes both runs
  // start from the same state.
  seedRandom(7);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(ai.drawNewUnitCategory());
  seedRandom(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ai.drawNewUnitCategory(), first[static_cast<size_t>(i)]);
  for (int k : first) EXPECT_TRUE(k == 0 || k == 7 || k == 10) << k;
  // Queued draws are used in place of random ones. 0 becomes 0.0 and picks the first weighted
  // category; 32767 becomes 1.0 and picks the last, here 10.
  queueRandomDraws({0, 32767});
  EXPECT_EQ(ai.drawNewUnitCategory(), 0);
  EXPECT_EQ(ai.drawNewUnitCategory(), 10);
}

// There is money but no category to spend it on. The purchase step has to return with an empty
// queue instead of looking for a wish forever, and leave a readable line in the log.
TEST(AiPurchase, AllWeightsZeroQueueNothingAndTheGameGoesOn) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  g.aiData.NewUnitPurchasePreferences = {};
  g.productionPoints = 1000.0;
  w.ai().purchaseUnits();
  EXPECT_TRUE(g.aiData.PurchaseQueue.empty());
  EXPECT_TRUE(w.game->reservePool.empty());
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Error in determining purchase"), std::wstring::npos);
  EXPECT_NE(log.find(L"Cumulated chance = 0.00"), std::wstring::npos) << toUtf8(log);
  EXPECT_EQ(log.find(L"nan"), std::wstring::npos) << toUtf8(log);
}

// --- diplomacy

TEST(AiDiplomacy, AllianceEntryPolicyThresholds) {
  // Policy 0 delays the entry once it is above 20, so 20 itself does nothing. Policy 1 hastens it,
  // and policy 2 leaves it alone even at 50.
  struct Case {
    int policy, entry;
    bool delayed, hastened;
  } cases[] = {
      {0, 20, false, false},
      {0, 21, true, false},
      {1, 20, false, true},
      {2, 50, false, false},
  };
  for (const Case& c : cases) {
    EconomyWorld w;
    cCountry& h = w.c(HIS);
    h.aiData.AllianceEntryPolicy = c.policy;
    h.allianceEntry = c.entry;
    // Plenty of points, so that the policy and the entry value decide the outcome, not the price
    // of the action.
    h.diplomacyPoints = 1000;
    w.ai(HIS).diplomacy();
    // The || binds tighter than the ?:, so this expects one dialog if either action was taken and
    // none otherwise.
    EXPECT_EQ(w.dialogs.shown().size(), c.delayed || c.hastened ? 1u : 0u) << c.policy << " " << c.entry;
    EXPECT_EQ(h.doneDelayWarEntry, c.delayed) << c.policy << " " << c.entry;
    EXPECT_EQ(h.doneHasteWarEntry, c.hastened) << c.policy << " " << c.entry;
  }
}

TEST(AiDiplomacy, PressureByOrientationAndEntry) {
  // A country of orientation 1 is pressed even at entry 0, one of orientation 0 only from 30
  // upwards.
  struct Case {
    int orientation, entry;
    bool pressed;
  } cases[] = {{1, 0, true}, {0, 29, false}, {0, 30, true}};
  for (const Case& c : cases) {
    EconomyWorld w;
    cCountry& g = w.c(GER);
    cCountry& h = w.c(HIS);
    g.diplomacyPoints = 1000;
    // Policy 2 takes no entry action, which keeps Germania's points and dialogs to the pressure
    // alone.
    g.aiData.AllianceEntryPolicy = 2;
    g.aiData.CountriesToPress = {HIS, 99, GER};  // no such country, and itself: passed over
    h.orientation = c.orientation;
    h.allianceEntry = c.entry;
    w.ai().diplomacy();
    // The mark is kept on the country under pressure, not on the one exerting it.
    EXPECT_EQ(h.doneExertPressureAxis, c.pressed) << c.orientation << " " << c.entry;
  }
}

TEST(AiDiplomacy, DeclarationRatio) {
  // Arrived units over all units with a build-up order: 7 of 3 + 7 gives 0.7. With no such unit
  // the ratio is 0, not a division by zero.
  struct Case {
    int going, arrived;
    float ratio;
  } cases[] = {{3, 7, 0.7f}, {2, 8, 0.8f}, {0, 0, 0.0f}, {0, 1, 1.0f}};
  for (const Case& c : cases) {
    EconomyWorld w;
    // The moving units take row 0 and the arrived ones fill four columns per row from row 1 on, so
    // no two share a hex.
    for (int i = 0; i < c.going; ++i) w.land(GER, UT_INFANTRY_DIVISION, i % 4, 0)->aiOrder = AIO_BUILD_UP;
    for (int i = 0; i < c.arrived; ++i)
      w.land(GER, UT_INFANTRY_DIVISION, i % 4, 1 + i / 4)->aiOrder = AIO_BUILD_UP_STUCK;
    EXPECT_FLOAT_EQ(buildUpArrivedRatio(w.ai().ownLandUnits), c.ratio) << c.going << "/" << c.arrived;
  }
}

TEST(AiDiplomacy, WarIsDeclaredOncePerControllerAndShownByTheNextEventsCheck) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  g.diplomacyPoints = 1000;
  // Hispania holds two target hexes; Gallia (at war already), Germania itself and a hex off
  // the map are no targets.
  w.game->map->getHex(2, 3)->controllerId = HIS;
  // Only the controller changes; the owner stays Germania. The declaration goes by who holds the
  // target now.
  w.game->map->getHex(3, 3)->controllerId = HIS;
  g.aiData.CurrentTargets = {{2, 3, 0}, {5, 1, 0}, {3, 3, 0}, {0, 0, 0}, {-1, 0, 0}};
  // Both units have arrived, so the ratio is 1.0 and the threshold is passed.
  w.land(GER, UT_INFANTRY_DIVISION, 1, 1)->aiOrder = AIO_BUILD_UP_STUCK;
  w.land(GER, UT_INFANTRY_DIVISION, 1, 2)->aiOrder = AIO_BUILD_UP_STUCK;
  cCountryAI& ai = w.ai();
  ai.declareWars();
  EXPECT_TRUE(w.war(GER, HIS));
  // Two of the targets are Hispania's, but the first one already brings the war, so the second
  // adds no text.
  ASSERT_EQ(w.game->warDeclarationTexts.size(), 1u);
  EXPECT_EQ(w.game->warDeclarationTexts[0], L"Germania declares war on Hispania!");
  EXPECT_EQ(g.aiData.CurrentTargets.size(), 5u);  // the list is never shortened here
  // The next turn finds Hispania at war: nothing more is declared.
  ai.declareWars();
  EXPECT_EQ(w.game->warDeclarationTexts.size(), 1u);
}

TEST(AiDiplomacy, NoDeclarationAtTheThresholdRatio) {
  EconomyWorld w;
  w.game->map->getHex(2, 3)->controllerId = HIS;
  w.c(GER).aiData.CurrentTargets = {{2, 3, 0}};
  // Three on the way and seven arrived give exactly 0.7. The ratio has to exceed the threshold, so
  // Hispania is left in peace although it holds a target.
  for (int i = 0; i < 3; ++i) w.land(GER, UT_INFANTRY_DIVISION, i, 0)->aiOrder = AIO_BUILD_UP;
  for (int i = 0; i < 7; ++i)
    w.land(GER, UT_INFANTRY_DIVISION, i % 4, 1 + i / 4)->aiOrder = AIO_BUILD_UP_STUCK;
  w.ai().declareWars();
  EXPECT_FALSE(w.war(GER, HIS));
  EXPECT_TRUE(w.game->warDeclarationTexts.empty());
}

// --- replacements, commanders, reinforcement

TEST(AiReinforce, ReplacementCaps) {
  // The result is the smallest of three limits: the room up to the ceiling, the whole points the
  // budget pays for, and the supply. Aircraft may use half their supply, so 4 allows 2 points,
  // while a land unit with 20 may take 20. A budget of 10 at 3 PP gives 3, and 2.9 gives none. At
  // price 0 the budget does not count, which also avoids dividing by zero.
  struct Case {
    const char* name;
    bool air;
    int type, strength;
    float price, budget;
    int supply, points;
  } cases[] = {
      {"fighter: four-point ceiling", true, UT_FIGHTER, 1, 1.0f, 100.0f, 10, 3},
      {"fighter: halved supply limit", true, UT_FIGHTER, 1, 1.0f, 100.0f, 4, 2},
      {"bomber: eight-point ceiling", true, UT_TACTICAL_BOMBER, 3, 1.0f, 100.0f, 20, 5},
      {"budget 10 at 3 PP", true, UT_TACTICAL_BOMBER, 1, 3.0f, 10.0f, 20, 3},
      {"budget below one point", false, 0, 40, 3.0f, 2.9f, 50, 0},
      {"land: ceiling 100", false, 0, 95, 1.0f, 100.0f, 50, 5},
      {"land: supply limit", false, 0, 40, 1.0f, 100.0f, 20, 20},
      {"land: free points limited by supply", false, 0, 40, 0.0f, 0.0f, 20, 20},
  };
  for (const Case& c : cases) {
    const int n = c.air ? airReplacementPoints(c.type, c.strength, c.price, c.budget, c.supply)
                        : landReplacementPoints(c.strength, c.price, c.budget, c.supply);
    EXPECT_EQ(n, c.points) << c.name;
  }
}

TEST(AiReinforce, HalfStrengthIsNotBelowHalf) {
  EconomyWorld w;
  cCountry& g = w.c(GER);
  g.productionPoints = 100000.0;
  cJednostkaLadowa* half = w.land(GER, UT_INFANTRY_DIVISION, 1, 1, 50);
  cJednostkaLadowa* weak = w.land(GER, UT_INFANTRY_DIVISION, 2, 1, 30);
  cCountryAI& ai = w.ai();
  // The first argument is the share of full strength below which a unit is refilled, the second
  // the PP it may spend. At 0.5 the unit with 50 sits on the limit and is passed over, while the
  // one with 30 is refilled.
  ai.replaceLandLosses(0.5f, 100000.0f);
  EXPECT_EQ(half->strengthValue, 50);
  EXPECT_GT(weak->strengthValue, 30);
  // Taking replacements costs the unit its remaining action points.
  EXPECT_EQ(weak->actionPoints, 0);
  ai.replaceLandLosses(0.98f, 100000.0f);
  EXPECT_GT(half->strengthValue, 50);
  EXPECT_LT(g.productionPoints, 100000.0);
}

TEST(AiReinforce, FrontPatchThreshold) {
  // The first value divided by the second has to exceed the third: 25 / 10 is just 2.5, 26 / 10 is
  // 2.6. A zero divisor counts as a need only if there is something above it.
  EXPECT_FALSE(frontNeedsPatch(25.0f, 10.0f, 2.5f));  // equal to the threshold
  EXPECT_TRUE(frontNeedsPatch(26.0f, 10.0f, 2.5f));
  EXPECT_TRUE(frontNeedsPatch(5.0f, 0.0f, 2.5f));  // infinite
  EXPECT_FALSE(frontNeedsPatch(0.0f, 0.0f, 2.5f));
}

TEST(AiReinforce, CommandersBySkill) {
  EconomyWorld w;
  // Adds a free commander of Germania to the game's list, which owns him. Kind 0 serves with land
  // units and kind 1 with aircraft.
  auto commander = [&](int id, int skill, int kind) {
    auto c = std::make_unique<cCommander>();
    c->id = id;
    c->name = L"General" + std::to_wstring(id);
    c->countryId = GER;
    c->kind = kind;
    c->skill = skill;
    cCommander* raw = c.get();
    w.game->commanders.push_back(std::move(c));
    return raw;
  };
  cCommander* weak = commander(1, 2, 0);
  cCommander* strong = commander(2, 5, 0);
  cCommander* airman = commander(3, 1, 1);
  cJednostkaLadowa* big = w.land(GER, UT_INFANTRY_CORPS, 1, 1);
  w.land(GER, UT_INFANTRY_DIVISION, 2, 1)->commander = weak;  // has one already
  // Set by hand, because the line above only fills the unit's pointer; without it he would still
  // count as free.
  weak->state = CS_ASSIGNED;
  cCommander* spare = commander(4, 9, 0);
  // His skill of 9 beats everyone else's, so he would get the corps if the country were not
  // checked.
  spare->countryId = GAL;  // another country's
  w.ai().assignCommanders();
  // The link has to be set on both sides: the unit names its commander, and he names his unit and
  // is marked as assigned.
  EXPECT_EQ(big->commander, strong);
  EXPECT_EQ(strong->state, CS_ASSIGNED);
  EXPECT_EQ(strong->unit, big);
  EXPECT_EQ(airman->state, CS_NOT_ASSIGNED);  // no air unit
  EXPECT_EQ(spare->state, CS_NOT_ASSIGNED);
}

TEST(AiReinforce, ShipRepairRoll) {
  EconomyWorld w;
  auto ship = std::make_unique<cJednostkaMorska>();
  ship->ownerId = GER;
  ship->setType(UT_CRUISER);
  ship->maxHp = 10;
  ship->hp = 4;
  cJednostkaMorska* raw = ship.get();
  w.game->ships.push_back(std::move(ship));
  // The chance that the repair roll is compared with; a draw above it leaves the ship as it is.
  w.setCountryConst(GER, "SeaZoneStrike/ChanceForDestroying", "0.5");
  cCountryAI& ai = w.ai();
  queueRandomDraws({32767});  // 1.0 > 0.5: no repair
  ai.replaceNavalLosses();
  EXPECT_EQ(raw->hp, 4);
  queueRandomDraws({0});
  ai.replaceNavalLosses();
  // A successful roll restores one point, not the full 10.
  EXPECT_EQ(raw->hp, 5);
}

// --- the model check

TEST(ModelCheck, FindsBrokenRules) {
  EconomyWorld w;
  cJednostkaLadowa* a = w.land(GER, UT_INFANTRY_DIVISION, 1, 1);
  w.land(GAL, UT_INFANTRY_DIVISION, 5, 1);
  // The check returns its findings, so an empty result means every rule holds. Each break below
  // starts from a model that passes, otherwise an earlier fault could hide a rule that no longer
  // works.
  EXPECT_TRUE(checkModelInvariants(*w.game).empty());
  // Two units claim one hex.
  a->col = 5;
  // Only the unit's own column was changed. It now claims Gallia's hex (5, 1), while hex (1, 1)
  // still points to it.
  EXPECT_FALSE(checkModelInvariants(*w.game).empty());
  a->col = 1;
  // A fleet and its ship disagree.
  auto fleet = std::make_unique<cFleet>();
  fleet->ownerId = GER;
  auto ship = std::make_unique<cJednostkaMorska>();
  ship->ownerId = GER;
  ship->setType(UT_CRUISER);
  ship->hp = ship->maxHp = 5;
  // The fleet merely refers to the ship, whose owner is the game's list. The ship does not point
  // back to its fleet yet, and that one-sided link is what the check has to find.
  fleet->ships.push_back(ship.get());
  w.game->ships.push_back(std::move(ship));
  w.game->fleets.push_back(std::move(fleet));
  EXPECT_FALSE(checkModelInvariants(*w.game).empty());
  // Closing the link from the ship's side is enough to make the model pass again.
  w.game->ships[0]->fleet = w.game->fleets[0].get();
  EXPECT_TRUE(checkModelInvariants(*w.game).empty());
  a->ownerId = 77;
  // The world has four countries, so an owner of 77 refers to none of them.
  EXPECT_FALSE(checkModelInvariants(*w.game).empty());
}

}  // namespace
