// The country's month: army size and upkeep, production by city class, research with queued
// dice, the doctrine step and its dialog, and the shares of a surrender.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/locks.h"
#include "base/random.h"
#include "countries/world.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "units/unit_fixture.h"

using namespace vh;

namespace {

// Sets a real constant in the global record and every country's copy.
void setReal(vhtest::UnitWorld& w, int slot, float v) {
  w.model().consts.setReal(slot, v);
  for (auto& c : w.model().countries) c->consts.setReal(slot, v);
}

// The five limits lie one stride apart in the constants. The vector is indexed without a bounds
// check, so a caller must pass at least five.
void setArmyLimits(vhtest::UnitWorld& w, std::vector<int> limits) {
  for (int i = 0; i < 5; ++i)
    w.setInt(kSlot_UpkeepCost_MaximumSupportedSizeOfArmy + kStride_UpkeepCost_MaximumSupportedSizeOfArmy * i,
             limits[static_cast<size_t>(i)]);
}

bool contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

}  // namespace

// --- army size and upkeep

TEST(Economy, ArmySizeLevelsAgainstTheFiveLimits) {
  // The size is strength times the type's upkeep value, summed over the country's own units; the
  // level is how many limits it exceeds. A size of 500 passes four of 100 to 500, and 600 passes
  // five.
  struct Case {
    int strength;
    int typeValue;
    int size;
    int level;
  };
  const Case cases[] = {
      {100, 1, 100, 0},  // exactly the first limit
      {101, 1, 101, 1},  // one more
      {60, 2, 120, 1},   // the type's upkeep value weighs the strength
      {100, 5, 500, 4},  // exactly the fifth limit
      {100, 6, 600, 5},  // above the fifth
  };
  for (const Case& k : cases) {
    vhtest::UnitWorld w;
    setArmyLimits(w, {100, 200, 300, 400, 500});
    w.setInt(kSlot_UpkeepCost_UpkeepValueUnitType0 + UT_ARMOURED_DIVISION, k.typeValue);
    w.land(1, 2, 2, UT_ARMOURED_DIVISION)->strengthValue = k.strength;
    w.land(2, 3, 3, UT_ARMOURED_DIVISION)->strengthValue = 100;  // another country's
    w.land<cMulberry>(1, 4, 4, UT_MULBERRY);                     // no upkeep value: no part of the army
    w.country(1).updateArmySize();
    EXPECT_EQ(w.country(1).armySize, k.size) << k.strength << " x " << k.typeValue;
    EXPECT_EQ(w.country(1).armySizeLevel, k.level) << k.strength << " x " << k.typeValue;
  }
}

// Land units pay for the size of the army, with 2.0 x level + the country's modifier as the
// factor, air units for the modifier alone. At strength 10 the land unit costs 10 x 0.5 x 3 = 15
// and the air unit 4 x 0.5 = 2.
TEST(Economy, UpkeepChargesLandByLevelAndAirByModifierOnly) {
  vhtest::UnitWorld w;
  setArmyLimits(w, {100, 200, 300, 400, 500});
  setReal(w, kSlot_UpkeepCost_UpkeepPerOneStrengthPoint, 0.5f);
  setReal(w, kSlot_UpkeepCost_UpkeepCostModifierForArmy, 2.0f);
  cCountry& c = w.country(1);
  c.unitUpkeepModifier = 1.0f;
  // Set by hand without a call of updateArmySize, so the level rules the price on its own; the
  // report accordingly shows a size of 0 beside level 1.
  c.armySizeLevel = 1;
  c.productionPoints = 100.0;
  auto* land = w.land(1, 2, 2);
  land->level = 1;  // strength 10 at 100 %
  w.air(1, 3, 3)->strengthValue = 4;
  w.land(2, 5, 5);  // another country's pays nothing here
  const float landStrength = land->getStrength();
  std::wstring title, body;
  c.payUnitUpkeep(title, body);
  // land: strength x 0.5 x (2 x 1 + 1); air: 4 x 0.5 x 1
  const double expected = landStrength * 0.5 * 3.0 + 4 * 0.5;
  EXPECT_NEAR(c.productionPoints, 100.0 - expected, 1e-4);
  EXPECT_EQ(title, L"unit_upkeep_summary_for_Country1");
  EXPECT_TRUE(contains(body, L"\n\ncurrent_pp_size:_0\ncurrent_pp_level:_1\nlevel_pp_1:_1")) << body;

  // Level 0 and modifier 0: free.
  c.armySizeLevel = 0;
  c.unitUpkeepModifier = 0.0f;
  const double before = c.productionPoints;
  c.payUnitUpkeep();
  EXPECT_DOUBLE_EQ(c.productionPoints, before);
}

// No floor at 0: 5 x 1.0 x 1.0 is taken from a single point, and the shortage stays on the account
// as -4.
TEST(Economy, UpkeepMayTakeProductionBelowZero) {
  vhtest::UnitWorld w;
  setReal(w, kSlot_UpkeepCost_UpkeepPerOneStrengthPoint, 1.0f);
  w.country(1).unitUpkeepModifier = 1.0f;
  w.country(1).productionPoints = 1.0;
  w.air(1, 3, 3)->strengthValue = 5;
  w.country(1).payUnitUpkeep();
  EXPECT_DOUBLE_EQ(w.country(1).productionPoints, -4.0);
}

// --- production

namespace {

// A city worth 10 makes the shares readable: 10 for an own city, 5 occupied, 8 annexed. Another
// 0.2 of an annexed city is spread by who dealt its first owner the losses, so country 1 with 30
// of 40 gets 10 x 0.2 x 0.75 = 1.5.
struct ProductionWorld {
  ProductionWorld() {
    setReal(w, kSlot_ProductionPointsModifiers_PPFromOccupiedCity, 0.5f);
    setReal(w, kSlot_ProductionPointsModifiers_PPFromAnnexedCity, 0.8f);
    setReal(w, kSlot_ProductionPointsModifiers_PPDistributedFromAnnexedCity, 0.2f);
    for (int id = 1; id <= 3; ++id) {
      w.country(id).warEconomy = 100.0f;
      w.country(id).socialUnrest = 0.0f;
    }
    // Country 1 dealt 30 of the 40 losses of country 2: a share of 0.75.
    w.model().relations.addLosses(1, 2, 30.0f);
    w.model().relations.addLosses(3, 2, 10.0f);
    // The shares are worked out from the recorded losses here, so this has to follow both
    // addLosses calls.
    w.model().relations.updateLossShares();
  }
  // The three IDs on the hex decide the city's class: who holds it, whom it belongs to, and who
  // had it first.
  void cityAt(int c, int r, int controller, int owner, int original, int type = CT_NORMAL) {
    w.city(c, r, 1, 10.0f, type);
    sHex& h = w.hex(c, r);
    h.controllerId = static_cast<uint8_t>(controller);
    h.ownerId = static_cast<uint8_t>(owner);
    h.originalOwnerId = static_cast<uint8_t>(original);
  }
  double collect(int id = 1) {
    cCountry& c = w.country(id);
    const double before = c.productionPoints;
    std::wstring title, body;
    c.collectProduction(title, body);
    lastBody = body;
    return c.productionPoints - before;
  }
  vhtest::UnitWorld w;
  std::wstring lastBody;
};

}  // namespace

// First owner and holder together make a city own, even if the hex names another owner. An annexed
// city held by its new owner brings 8 + 1.5 = 9.5 here, while an ally's annexed city still brings
// the 1.5. Resource cities go by the holder alone and count in full.
TEST(Economy, ProductionByCityClass) {
  struct Case {
    const char* what;
    int controller, owner, original, type;
    double collected;
  };
  const Case cases[] = {
      {"own", 1, 1, 1, CT_NORMAL, 10.0},
      {"own though another owns it", 1, 2, 1, CT_NORMAL, 10.0},
      {"occupied", 1, 2, 2, CT_NORMAL, 5.0},
      {"annexed, with the loss share", 1, 1, 2, CT_NORMAL, 8.0 + 0.75 * 10 * 0.2},
      {"an ally's annexed city", 3, 3, 2, CT_NORMAL, 0.75 * 10 * 0.2},
      {"resources held", 1, 2, 2, CT_RESOURCES, 10.0},
      {"resources not held", 2, 1, 1, CT_RESOURCES, 0.0},
      {"own city the enemy holds", 2, 2, 1, CT_NORMAL, 0.0},
      {"annexed from a hex without first owner", 1, 1, 0, CT_NORMAL, 8.0},
  };
  for (const Case& k : cases) {
    ProductionWorld p;
    p.w.country(1).alliance = AL_ALLIES;
    p.w.country(3).alliance = AL_ALLIES;
    p.w.country(2).alliance = AL_AXIS;
    p.cityAt(4, 4, k.controller, k.owner, k.original, k.type);
    EXPECT_NEAR(p.collect(), k.collected, 1e-4) << k.what;
  }
}

// Production is multiplied by war economy / 100 and by 1 - unrest / 100, and for a human country
// by the difficulty as well: levels 0 to 4 stand for 0.5, 0.75, 1, 1.5 and 2. War economy 50 with
// unrest 20 leaves 10 x 0.5 x 0.8 = 4.
TEST(Economy, ProductionModifiers) {
  struct Case {
    bool human;
    int difficulty;
    float warEconomy;
    float unrest;
    double collected;
  };
  const Case cases[] = {
      {false, 4, 100.0f, 0.0f, 10.0},  // a computer country ignores the difficulty
      {true, 4, 100.0f, 0.0f, 20.0},   // very easy doubles it
      {true, 0, 100.0f, 0.0f, 5.0},    // very hard halves it
      {true, 1, 100.0f, 0.0f, 7.5},   {true, 2, 100.0f, 0.0f, 10.0},
      {true, 3, 100.0f, 0.0f, 15.0},  {true, 9, 100.0f, 0.0f, 10.0},  // an unknown level counts as normal
      {false, 2, 0.0f, 0.0f, 0.0},                                    // no war economy, nothing
      {false, 2, 50.0f, 20.0f, 4.0},                                  // 0.8 x 0.5
  };
  for (const Case& k : cases) {
    ProductionWorld p;
    cCountry& c = p.w.country(1);
    c.humanControlled = k.human;
    c.difficultyLevel = k.difficulty;
    c.warEconomy = k.warEconomy;
    c.socialUnrest = k.unrest;
    p.cityAt(4, 4, 1, 1, 1);
    EXPECT_NEAR(p.collect(), k.collected, 1e-4) << k.human << " " << k.difficulty;
  }
}

// Half of the occupied city's 10 is listed under its class. Nothing reduces the production in this
// world, so the total and the amount collected agree at 15.
TEST(Economy, ProductionReportNamesEachClass) {
  ProductionWorld p;
  p.cityAt(4, 4, 1, 1, 1);
  p.cityAt(5, 5, 1, 2, 2);
  p.collect();
  EXPECT_TRUE(contains(p.lastBody, L"Own cities: 10.0 PP\nOccupied cities: 5.0 PP")) << p.lastBody;
  EXPECT_TRUE(contains(p.lastBody, L"Total production: 15.0 PP")) << p.lastBody;
  EXPECT_TRUE(contains(p.lastBody, L"Collected: 15.0 PP")) << p.lastBody;
}

// --- research

namespace {

// The queue of draws lives outside this object, so it's emptied on both sides of a test: left-over
// dice would otherwise be rolled by the next one. The branches set here need 10 points for a level
// and end at level 5.
struct ResearchWorld {
  ResearchWorld() {
    vh::clearQueuedRandomDraws();
    for (int slot : {kSlot_Technology_InfantryProgressNeeded, kSlot_Technology_TanksProgressNeeded,
                     kSlot_Technology_AircraftsProgressNeeded, kSlot_Technology_SubsProgressNeeded,
                     kSlot_Technology_NavalProgressNeeded, kSlot_Technology_NuclearProgressNeeded})
      w.setInt(slot, 10);
    for (int slot : {kSlot_Technology_InfantryMaxLevel, kSlot_Technology_TanksMaxLevel,
                     kSlot_Technology_AircraftsMaxLevel, kSlot_Technology_SubsMaxLevel,
                     kSlot_Technology_NavalMaxLevel, kSlot_Technology_NuclearMaxLevel})
      w.setInt(slot, 5);
  }
  ~ResearchWorld() { vh::clearQueuedRandomDraws(); }
  std::wstring research() {
    std::wstring title, body;
    w.country(1).advanceResearch(title, body);
    return body;
  }
  vhtest::UnitWorld w;
};

}  // namespace

// An investment buys that many dice a month, and the sum is added to the progress. At 10 the level
// rises and both progress and investment go back to 0; the 2 points over from 6 + 6 are lost. The
// estimate divides what is missing by 3.5 a die: 7 / 3.5 + 0.5 = 2.5 gives 2 months.
TEST(Economy, ResearchProgressAndEstimates) {
  struct Case {
    int investment, progress, level;
    std::vector<int> dice;
    int progressAfter, levelAfter, investmentAfter;
    const wchar_t* text;
  };
  const Case cases[] = {
      // 4 of 10 with 2 dice a month: truncate(6 / 7 + 0.5) = 1 month
      {2, 0, 1, {1, 3}, 4, 1, 2, L"progress_increased_from_0_to_4._estimated_completion_time:_1_months."},
      {1, 2, 1, {1}, 3, 1, 1, L"progress_increased_from_2_to_3._estimated_completion_time:_2_months."},
      {2, 0, 1, {6, 6}, 0, 2, 0, L"level_2_reached!"},
      {2, 5, 1, {2, 3}, 0, 2, 0, L"level_2_reached!"},  // exactly the progress needed
      {0, 3, 1, {}, 3, 1, 0, L"tanks:_ no_investments."},
      {2, 3, 5, {}, 3, 5, 2, L"tanks:_ maximum_level_reached."},
  };
  for (const Case& k : cases) {
    ResearchWorld r;
    cCountry& c = r.w.country(1);
    c.techInvestments[TB_TANKS] = k.investment;
    c.researchProgress[TB_TANKS] = k.progress;
    c.techLevels[TB_TANKS] = k.level;
    vhtest::queueDice(1, 6, k.dice);
    const std::wstring body = r.research();
    EXPECT_EQ(c.researchProgress[TB_TANKS], k.progressAfter) << k.text;
    EXPECT_EQ(c.techLevels[TB_TANKS], k.levelAfter) << k.text;
    EXPECT_EQ(c.techInvestments[TB_TANKS], k.investmentAfter) << k.text;
    EXPECT_TRUE(contains(body, k.text)) << body;
    EXPECT_TRUE(contains(body, L"artillery:_ no_investments.tanks:_ "))
        << "each label and a space, then its text, no separator";
  }
}

// The month's bomb depends on the level at the end of the research step, so a country gets it both
// while staying at level 5 and in the month it arrives there.
TEST(Economy, TopNuclearLevelGivesABombAMonthWithoutInvestment) {
  ResearchWorld r;
  cCountry& c = r.w.country(1);
  c.techLevels[TB_NUKES] = 5;
  c.nuclearBombs = 1;
  std::wstring body = r.research();
  EXPECT_EQ(c.nuclearBombs, 2);
  EXPECT_TRUE(contains(body, L"nuclear_bomb:_ _Country1_aquires_new_nuclear_bomb.")) << body;
  r.research();
  EXPECT_EQ(c.nuclearBombs, 3);
  EXPECT_EQ(c.researchProgress[TB_NUKES], 0);

  // Reaching the level with this month's dice gives the first bomb at once.
  ResearchWorld first;
  cCountry& d = first.w.country(1);
  d.techLevels[TB_NUKES] = 4;
  d.techInvestments[TB_NUKES] = 2;
  // Queued after the second ResearchWorld exists, because its constructor empties the queue. 5 + 5
  // is exactly the 10 needed.
  vhtest::queueDice(1, 6, {5, 5});
  body = first.research();
  EXPECT_EQ(d.techLevels[TB_NUKES], 5);
  EXPECT_EQ(d.nuclearBombs, 1);
  EXPECT_TRUE(contains(body, L"level_5_reached!_Country1_aquires_new_nuclear_bomb.")) << body;
}

// --- doctrine

TEST(Economy, DoctrineCountersRaiseTheLevelOneOrMoreAtOnce) {
  // The five counters drop by one each month, and those at 0 or below decide the level: 0, 1, 1
  // become -1, 0, 0, so three levels come at once. They run on below 0, and level 5 isn't
  // exceeded.
  struct Case {
    std::array<int, 5> months;
    int level;
    int levelAfter;
  };
  const Case cases[] = {
      {{5, 10, 15, 20, 25}, 0, 0},  // nothing has run out
      {{1, 10, 15, 20, 25}, 0, 1},  // the first counter reaches 0
      {{0, 1, 1, 20, 25}, 0, 3},    // three at once
      {{-3, -2, -1, 0, 1}, 5, 5},   // the top level stays
  };
  for (const Case& k : cases) {
    vhtest::UnitWorld w;
    cCountry& c = w.country(1);
    c.doctrineMonths = k.months;
    c.techLevels[TB_LAND_DOCTRINE] = k.level;
    c.advanceDoctrine();
    EXPECT_EQ(c.techLevels[TB_LAND_DOCTRINE], k.levelAfter);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(c.doctrineMonths[static_cast<size_t>(i)], k.months[static_cast<size_t>(i)] - 1);
  }
}

namespace {
// These are globals because the local classes in the test can't use its local variables.
std::vector<std::wstring> g_doctrineTexts;
std::vector<bool> g_heldAtPush, g_heldAtWait;
struct CaughtDialog : iModalDialog {};
}  // namespace

// The lock must be held while the dialog goes onto the stack and let go during the wait, or
// whoever closes the dialog could be kept out by the waiting thread. The fakes record whether this
// thread holds it at both moments.
TEST(Economy, DoctrineDialogIsPushedUnderTheLockAndWaitedForWithoutIt) {
  vhtest::World world;
  world.add({{L"Gallia", AL_ALLIES, OR_FIRM_DEMOCRACY, ZI_ALLIED, 50, 0},
             {L"Russia", AL_NONE, OR_COMMUNIST_REGIME, ZI_NONE, 50, 0}});
  g_doctrineTexts.clear();
  g_heldAtPush.clear();
  g_heldAtWait.clear();
  struct Messages : cLoggedGameMessages {
    std::unique_ptr<iModalDialog> makeTextDialog(std::wstring_view body, std::wstring_view title,
                                                 int) override {
      g_doctrineTexts.emplace_back(std::wstring(title) + L"|" + std::wstring(body));
      return std::make_unique<CaughtDialog>();
    }
  } messages;
  struct Stack : cNoModalStack {
    // The dialog is destroyed as this call returns, since the parameter owns it; the pointer later
    // handed to waitUntilClosed must not be followed.
    void pushModal(std::unique_ptr<iModalDialog>, int) override { g_heldAtPush.push_back(appLockHeldByMe()); }
    bool waitUntilClosed(const iModalDialog*) override {
      g_heldAtWait.push_back(appLockHeldByMe());
      return true;
    }
  } stack;
  struct Worker : cNoWorkerLink {
    bool onWorkerThread() override { return true; }
  } worker;
  std::optional<tScopedService<iGameMessages>> scopedMessages;
  std::optional<tScopedService<iModalStack>> scopedStack;
  std::optional<tScopedService<iWorkerLink>> scopedWorker;
  scopedMessages.emplace(gameMessagesSlot(), messages);
  scopedStack.emplace(modalStackSlot(), stack);
  scopedWorker.emplace(workerLinkSlot(), worker);
  createAppLock();
  {
    cCountry& human = world.c(1);
    human.humanControlled = true;
    // The first two become -1 and 0 after the step, so two levels and two dialogs follow; the
    // computer's country gains a level in silence.
    human.doctrineMonths = {0, 1, 9, 9, 9};
    human.techLevels[TB_LAND_DOCTRINE] = 0;
    cCountry& computer = world.c(2);
    computer.doctrineMonths = {0, 9, 9, 9, 9};
    // The caller's step holds the lock; the wait lets it go and takes it back.
    enterAppLock(nullptr, 0);
    human.advanceDoctrine();
    computer.advanceDoctrine();
    EXPECT_TRUE(appLockHeldByMe());
    leaveAppLock(nullptr, 0);
    EXPECT_EQ(human.techLevels[TB_LAND_DOCTRINE], 2);
    EXPECT_EQ(computer.techLevels[TB_LAND_DOCTRINE], 1);
  }
  deleteAppLock();
  // Taken down in the reverse order of setting up, and before the assertion, which may leave the
  // test early.
  scopedWorker.reset();
  scopedStack.reset();
  scopedMessages.reset();
  ASSERT_EQ(g_doctrineTexts.size(), 2u) << "one dialog per level gained, none for the computer";
  EXPECT_EQ(
      g_doctrineTexts[0],
      L"new_doctrine_level!|Gallia_reached_level_1_of_land_warfare_doctrine._all_land_units_will_now_have_"
      L"higher_effectivity.");
  EXPECT_EQ(g_heldAtPush, (std::vector<bool>{true, true}));
  EXPECT_EQ(g_heldAtWait, (std::vector<bool>{false, false}));
}

// --- surrender

namespace {

struct SurrenderCase {
  const char* what;
  std::vector<std::pair<int, float>> losses;  // dealer -> losses dealt to country 4
  std::vector<int> atWar;                     // at war with country 4
  std::vector<int> inactive;
  int victor;
  const wchar_t* body;
};

}  // namespace

// Shares follow the losses dealt by active countries: 30 and 10 give 75 and 25 percent. When none
// were dealt, the enemies at war share equally. The largest share takes the hexes, and a tie goes
// to the lower ID.
TEST(Economy, SurrenderSharesAndVictor) {
  const SurrenderCase cases[] = {
      {"75/25",
       {{2, 30.0f}, {3, 10.0f}},
       {2, 3},
       {},
       2,
       L"distribution_of_effort_in_victory_over_Country4:Country2:_75.00%Country3:_25.00%"},
      {"equal shares go to the lower ID",
       {{3, 10.0f}, {2, 10.0f}},
       {2, 3},
       {},
       2,
       L"distribution_of_effort_in_victory_over_Country4:Country2:_50.00%Country3:_50.00%"},
      {"nobody dealt losses",
       {},
       {1, 2, 3},
       {},
       1,
       L"distribution_of_effort_in_victory_over_Country4:Country1:_33.33%Country2:_33.33%Country3:_33.33%"},
      {"an inactive dealer counts for nothing",
       {{1, 30.0f}, {3, 10.0f}},
       {1, 3},
       {1},
       3,
       L"distribution_of_effort_in_victory_over_Country4:Country3:_100.00%"},
  };
  for (const SurrenderCase& k : cases) {
    vhtest::UnitWorld w(4, 6, 6);
    // Country 4 gets the right half of the map, so there's land to hand over, such as hex (4, 4)
    // checked below.
    for (int r = 0; r < 6; ++r)
      for (int c = 3; c < 6; ++c) w.hex(c, r).controllerId = w.hex(c, r).ownerId = 4;
    for (auto [dealer, value] : k.losses) w.model().relations.addLosses(dealer, 4, value);
    for (int id : k.atWar) {
      w.model().relations.setWar(id, 4, true);
      w.model().relations.setWar(4, id, true);
    }
    // With the 30 of country 1 left out, the 10 of country 3 are the whole sum.
    for (int id : k.inactive) w.country(id).isActive = false;
    w.land(4, 4, 4);
    w.air(4, 5, 5);
    std::wstring title, body;
    w.country(4).surrender(title, body);
    EXPECT_EQ(title, L"Country4_surrenders_to_Country" + std::to_wstring(k.victor)) << k.what;
    EXPECT_EQ(body, k.body) << k.what;
    EXPECT_FALSE(w.country(4).isActive) << k.what;
    EXPECT_EQ(w.hex(4, 4).ownerId, k.victor) << k.what;
    EXPECT_TRUE(w.model().landUnits.empty()) << k.what;
    EXPECT_TRUE(w.model().airUnits.empty()) << k.what;
    for (int id = 1; id <= 3; ++id) EXPECT_FALSE(w.model().relations.isAtWar(id, 4)) << k.what;
  }
}

// No war and no losses, so nobody shares and no victor is named. The country still goes inactive.
TEST(Economy, NobodyToClaimASurrender) {
  vhtest::UnitWorld w(3, 4, 4);
  std::wstring title, body;
  w.country(2).surrender(title, body);
  EXPECT_EQ(title, L"Country2_surrenders!");
  EXPECT_EQ(body, L"distribution_of_effort_in_victory_over_Country2:");
  EXPECT_FALSE(w.country(2).isActive);
}

// The unit of country 2 sits between the two, so both the filter and the order of the list are
// tested.
TEST(Economy, CollectCountryUnitsKeepsListOrder) {
  vhtest::UnitWorld w;
  cJednostkaLadowa* a = w.land(1, 1, 1);
  w.land(2, 2, 2);
  cJednostkaLadowa* b = w.land(1, 3, 3);
  std::vector<cJednostkaLadowa*> out{nullptr};
  collectCountryUnits(out, w.model().landUnits, 1);
  EXPECT_EQ(out, (std::vector<cJednostkaLadowa*>{nullptr, a, b})) << "appended after what was there";
}
