// The diplomatic actions: each check's reasons in their order, each deed with exact dice.
#include <gtest/gtest.h>

#include <functional>

#include "base/string_base.h"
#include "countries/diplomacy.h"
#include "countries/world.h"
#include "test_paths.h"

using namespace vhtest;
using vh::cCountry;

namespace {

// Pins down the diplomatic actions in two halves: the checks, which answer whether a country may
// act and leave the reason or price as text, and the deeds, which pay, roll and change the
// countries. A check case adds its setup to a common small world, and runChecks compares answer
// and text in a world of its own. The deed tests share a fixture built on that same world and must
// queue their dice before the call, in the order the rolls are taken. Echoed texts show key and
// arguments, so a changed price or reason alters the string.
struct CheckCase {
  const char* what;
  std::function<void(World&)> setup;
  bool allowed;
  std::wstring text;
};

// Builds a new World for every case, so points spent or flags set by one setup can't reach the
// next. The check under test has its countries bound in by the caller's lambda and receives just
// the text to fill.
void runChecks(const std::vector<CheckCase>& cases, const std::function<bool(std::wstring&)>& check,
               const std::function<void(World&)>& base) {
  for (const CheckCase& c : cases) {
    World w;
    loadEchoTexts(w.dir);
    base(w);
    c.setup(w);
    // A marker instead of an empty string: a check that allows the deed without writing a text
    // hands it back, as the case with unrest 74.9 expects.
    std::wstring text = L"untouched";
    EXPECT_EQ(check(text), c.allowed) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

}  // namespace

// Every check case starts from the same small world and removes the reasons before it.
void standardWorld(World& w) {
  addNineCountries(w);
  // The price modifiers here are multiplied with a political strength: for Suecia's 60 that makes
  // 30 DP for delaying or hastening, 90 for pressure from a different orientation and 150 for a
  // coup.
  w.setConst("Diplomacy/DelayWarEntryModifierForDemoCrasiesAndProallies", "0.5");
  w.setConst("Diplomacy/HasteWarEntryModifierForDemoCrasiesAndProallies", "0.5");
  w.setConst("ExertPressure/SuccessModifierForDifferent", "1.5");
  // A success modifier scales the chance, which starts at 100 less the target's strength. Suecia
  // leaves 40, so pressure keeps 40 with a factor of 1, while a coup with 0.8 falls to 32.
  w.setConst("ExertPressure/SuccessModifierForNonFirm", "1");
  w.setConst("CoupDEtat/CostModifier", "2.5");
  w.setConst("CoupDEtat/ModifierForTargetWithNonFirm", "0.8");
}

// Where a setup breaks two rules, the text expected is that of the earlier one; this is what fixes
// the order alliance, minimum entry, once per turn, price.
TEST(DiplomacyChecks, DelayWarEntryReasonsInOrder) {
  runChecks(
      {
          {"in an alliance", [](World& w) { w.c(SUE).alliance = 1; }, false,
           L"diplomacy_country_already_in_alliance(Suecia)"},
          {"entry at 0",
           [](World& w) {
             w.c(SUE).allianceEntry = 0;
             w.c(SUE).doneDelayWarEntry = true;
           },
           false, L"diplomacy_alliance_already_at_minimum_level"},
          {"done this turn",
           [](World& w) {
             w.c(SUE).doneDelayWarEntry = true;
             w.c(SUE).diplomacyPoints = 0;
           },
           false, L"diplomacy_delaying_alliance_entry_only_once_per_turn"},
          {"price 60 x 0.5", [](World&) {}, true,
           L"diplomacy_attempt_to_keep_away_from_joining_alliance(30)"},
          {"too few DP", [](World& w) { w.c(SUE).diplomacyPoints = 29; }, false,
           L"diplomacy_not_enough_dp(30,29)"},
          {"price at least 1",
           [](World& w) {
             // Strength 0 would make the price 0 x 0.5 = 0, and 0 points would then be enough. The
             // expected text asks for 1 instead, which proves the lower limit on the price.
             w.c(SUE).politicalStrength = 0;
             w.c(SUE).diplomacyPoints = 0;
           },
           false, L"diplomacy_not_enough_dp(1,0)"},
      },
      [](std::wstring& t) { return vh::canDelayWarEntry(SUE, t); }, standardWorld);
}

// Follows the same order as delaying, but without a minimum: an entry of 0 refuses a delay, since
// it can't fall further, yet doesn't stand in the way of hastening.
TEST(DiplomacyChecks, HasteWarEntryReasonsInOrder) {
  runChecks(
      {
          {"in an alliance",
           [](World& w) {
             w.c(SUE).alliance = 1;
             w.c(SUE).doneHasteWarEntry = true;
           },
           false, L"diplomacy_country_already_in_alliance(Suecia)"},
          {"done this turn",
           [](World& w) {
             w.c(SUE).doneHasteWarEntry = true;
             w.c(SUE).diplomacyPoints = 0;
           },
           false, L"diplomacy_hasting_alliance_entry_only_once_per_turn"},
          {"entry 0 is no reason", [](World& w) { w.c(SUE).allianceEntry = 0; }, true,
           L"diplomacy_attempt_to_bring_closer_to_alliance(30)"},
          {"too few DP", [](World& w) { w.c(SUE).diplomacyPoints = 3; }, false,
           L"diplomacy_not_enough_dp(30,3)"},
      },
      [](std::wstring& t) { return vh::canHasteWarEntry(SUE, t); }, standardWorld);
}

// The order is regime, once per game, war, alliance. No case touches the diplomacy points, as
// elections have no price; the two allowed cases differ in text alone, because a firm democracy
// gets its own wording.
TEST(DiplomacyChecks, ElectionsReasonsInOrder) {
  runChecks(
      {
          {"regime",
           [](World& w) {
             w.c(SUE).orientation = 1;
             w.c(SUE).doneParliamentaryElections = true;
           },
           false, L"diplomacy_elections_not_possible_in_regimes"},
          {"held before",
           [](World& w) {
             w.c(SUE).doneParliamentaryElections = true;
             w.setWarBoth(SUE, RUS);
           },
           false, L"diplomacy_elections_only_once_per_game"},
          {"at war",
           [](World& w) {
             w.setWarBoth(SUE, RUS);
             w.c(SUE).alliance = 1;
           },
           false, L"diplomacy_elections_not_possible_during_war"},
          {"in an alliance", [](World& w) { w.c(SUE).alliance = 1; }, false,
           L"diplomacy_elections_not_possible_only_neutral"},
          {"pro-allied", [](World&) {}, true, L"diplomacy_elections_choose_winning_orientation"},
          {"firm democracy", [](World& w) { w.c(SUE).orientation = 0; }, true,
           L"diplomacy_elections_firm_democracies_only_to_weaker"},
      },
      [](std::wstring& t) { return vh::canHoldElections(SUE, t); }, standardWorld);
}

// The price is the country's whole political strength, 60 for Suecia, against the 50 points it
// starts with. Every case that means to get past the price must therefore raise the points to 60
// first.
TEST(DiplomacyChecks, ChangeOrientationReasonsInOrder) {
  runChecks(
      {
          {"done this turn",
           [](World& w) {
             w.c(SUE).doneTurnInOrientation = true;
             w.c(SUE).diplomacyPoints = 0;
           },
           false, L"diplomacy_can_change_orientation_only_once_per_turn"},
          {"too few DP",
           [](World& w) {
             w.c(SUE).diplomacyPoints = 59;
             w.setWarBoth(SUE, RUS);
           },
           false, L"diplomacy_not_enough_dp(60,59)"},
          {"at war",
           [](World& w) {
             w.setWarBoth(SUE, RUS);
             w.c(SUE).alliance = 1;
             w.c(SUE).diplomacyPoints = 60;
           },
           false, L"diplomacy_can_change_orientation_not_possible_during_war"},
          {"in an alliance",
           [](World& w) {
             w.c(SUE).alliance = 1;
             w.c(SUE).socialUnrest = 80;
             w.c(SUE).diplomacyPoints = 60;
           },
           false, L"diplomacy_can_change_orientation_not_possible_in_alliance"},
          {"unrest 75",
           [](World& w) {
             // The limit itself already refuses: 75.0 is too much, while the 74.9 of the next case
             // passes and no text is written.
             w.c(SUE).socialUnrest = 75.0f;
             w.c(SUE).diplomacyPoints = 60;
           },
           false, L"diplomacy_can_change_orientation_not_possible_social_unrest"},
          {"unrest 74.9 leaves the text",
           [](World& w) {
             w.c(SUE).socialUnrest = 74.9f;
             w.c(SUE).diplomacyPoints = 60;
           },
           true, L"untouched"},
      },
      [](std::wstring& t) { return vh::canChangeOrientation(SUE, t); }, standardWorld);
}

// Each reason needs its own relation between the two countries, so the pairs change: a partner, a
// neutral of similar orientation, an enemy, and a member of another alliance who isn't its leader.
TEST(DiplomacyChecks, DeclareWarReasonsInOrder) {
  std::vector<CheckCase> cases = {
      {"ally", [](World& w) { w.c(BRI).orientation = 1; }, false, L"diplomacy_can_declare_war_not_on_ally"},
  };
  runChecks(
      cases, [](std::wstring& t) { return vh::canDeclareWar(BRI, GAL, t); }, standardWorld);
  runChecks(
      {{"similar orientation", [](World&) {}, false, L"diplomacy_can_declare_war_similar_orientation"}},
      [](std::wstring& t) { return vh::canDeclareWar(BRI, SUE, t); }, standardWorld);
  runChecks(
      {{"at war already", [](World& w) { w.c(GER).alliance = 2; }, false,
        L"diplomacy_can_declare_war_already_war_with_country(Germania)"}},
      [](std::wstring& t) { return vh::canDeclareWar(BRI, GER, t); }, standardWorld);
  runChecks(
      {{"member", [](World& w) { w.c(BRI).diplomacyPoints = 0; }, false,
        L"diplomacy_can_declare_war_country_is_member_of_alliance_declare_war_on_leader(Mongolia)"}},
      [](std::wstring& t) { return vh::canDeclareWar(BRI, MON, t); }, standardWorld);
}

// The two constants of a pair of roles supply the price, as a percentage of the target's strength,
// and the rise of unrest. An allowed text names both, and when the target would enter an alliance
// it adds the country and the bloc.
TEST(DiplomacyChecks, DeclareWarAllowedTextsNameTheUnrestAndTheJoining) {
  World w;
  loadEchoTexts(w.dir);
  standardWorld(w);
  w.setConst("WarDeclarationCost/AlliesLeaderOnLeaderOfComintern", "50");
  w.setConst("RiseOfSocialUnrestAfterWarDeclaration/AlliesLeaderOnLeaderOfComintern", "7");
  w.setConst("WarDeclarationCost/AlliesLeaderOnNeutralWithNationalistOrProaxis", "100");
  w.setConst("RiseOfSocialUnrestAfterWarDeclaration/AlliesLeaderOnNeutralWithNationalistOrProaxis", "3");
  std::wstring t;
  EXPECT_TRUE(vh::canDeclareWar(BRI, RUS, t));
  EXPECT_EQ(t, L"diplomacy_can_declare_war_on_country_social_unrest_increase(Russia,42,7)");  // 50 x 85 / 100
  EXPECT_TRUE(vh::canDeclareWar(BRI, HIS, t));
  EXPECT_EQ(
      t,
      L"diplomacy_can_declare_war_on_country_social_unrest_increase_country_join_alliance(Hispania,40,3,"
      L"Hispania,axis)");
  // A neutral whose zone is not its orientation's bloc will not join.
  w.setConst("WarDeclarationCost/AlliesLeaderOnNeutralWithCommieOrProcommie", "10");
  EXPECT_TRUE(vh::canDeclareWar(BRI, TUR, t));
  // Searching backwards from position 0 can match at the start alone, so this tests a prefix. The
  // opening bracket after the key excludes the longer key about joining; the final argument stays
  // open because no unrest constant was set for this pair.
  EXPECT_EQ(t.rfind(L"diplomacy_can_declare_war_on_country_social_unrest_increase(Turcia,5,", 0), 0u)
      << vh::toUtf8(t);
  // One below the truncated price of 42, out of 50 x 85 / 100 = 42.5.
  w.c(BRI).diplomacyPoints = 41;
  EXPECT_FALSE(vh::canDeclareWar(BRI, RUS, t));
  EXPECT_EQ(t, L"diplomacy_not_enough_dp(42,41)");
}

// The once-per-turn rule is kept on the target with one flag for each bloc, so pressure by
// Britannia doesn't block Germania's. A similar orientation pays 60 and hastens the entry; a
// different one pays 90 and has a chance of 40 to lower it.
TEST(DiplomacyChecks, ExertPressureReasonsInOrder) {
  auto check = [](int initiator) {
    return [initiator](std::wstring& t) { return vh::canExertPressure(initiator, SUE, t); };
  };
  runChecks({{"target in an alliance",
              [](World& w) {
                w.c(SUE).alliance = 1;
                w.c(SUE).doneExertPressureAllied = true;
              },
              false, L"diplomacy_can_extern_pressure_country_already_in_alliance(Suecia)"},
             {"allied flag",
              [](World& w) {
                w.c(SUE).doneExertPressureAllied = true;
                w.c(BRI).diplomacyPoints = 0;
              },
              false, L"diplomacy_can_exert_pressure_only_once_per_turn_note_allies(Suecia)"},
             {"another bloc's flag is no reason", [](World& w) { w.c(SUE).doneExertPressureAxis = true; },
              true, L"diplomacy_can_exert_pressure_hasten_alliance_entry_of_country_cost(Suecia,60)"},
             {"too few DP", [](World& w) { w.c(BRI).diplomacyPoints = 59; }, false,
              L"diplomacy_not_enough_dp(60,59)"}},
            check(BRI), standardWorld);
  runChecks({{"axis flag", [](World& w) { w.c(SUE).doneExertPressureAxis = true; }, false,
              L"diplomacy_can_exert_pressure_only_once_per_turn_note_axis(Suecia)"},
             // 1.5 x 60 DP; chance (100 - 60) x 1 for a non-firm target
             {"different orientation", [](World&) {}, true,
              L"diplomacy_can_exert_pressure_decrease_alliance_entry_of_country_cost_chance(Suecia,90,40)"}},
            check(GER), standardWorld);
  runChecks({{"comintern flag", [](World& w) { w.c(SUE).doneExertPressureComintern = true; }, false,
              L"diplomacy_can_exert_pressure_only_once_per_turn_note_comintern(Suecia)"}},
            check(RUS), standardWorld);
}

// The initiator is Germania with 100 points, too few for the price of 150, so the case without a
// setup already ends at the last reason. The order before that is alliance, war, same orientation.
TEST(DiplomacyChecks, CoupReasonsInOrder) {
  runChecks(
      {
          {"target in an alliance",
           [](World& w) {
             w.c(SUE).alliance = 1;
             w.setWarBoth(SUE, RUS);
           },
           false, L"diplomacy_can_coup_detat_only_in_neutral"},
          {"target at war",
           [](World& w) {
             w.setWarBoth(SUE, RUS);
             w.c(SUE).orientation = 1;
           },
           false, L"diplomacy_can_coup_detat_only_in_countries_not_at_war"},
          {"same orientation",
           [](World& w) {
             w.c(SUE).orientation = 1;
             w.c(GER).diplomacyPoints = 0;
           },
           false, L"diplomacy_can_coup_detat_same_orientation_of_country(Suecia)"},
          // price 2.5 x 60; chance (100 - 60) x 0.8
          {"too few DP", [](World&) {}, false, L"diplomacy_not_enough_dp(150,100)"},
          {"allowed", [](World& w) { w.c(GER).diplomacyPoints = 150; }, true,
           L"diplomacy_can_coup_detat_try_to_stage_in_country_cost_chance(Suecia,32,150)"},
      },
      [](std::wstring& t) { return vh::canStageCoup(GER, SUE, t); }, standardWorld);
}

// ------------------------------------------------------------------- deeds

class DiplomacyDeeds : public ::testing::Test {
 protected:
  void SetUp() override {
    loadEchoTexts(w.dir);
    standardWorld(w);
  }
  World w;
  std::wstring t;
};

// The count of 1.5 isn't rounded down: counting dice while the index is below it gives 0 and 1,
// two rolls. Cut to one die, the sum would be 3 + 0.5, and the entry would end at 47 instead of
// 43.
TEST_F(DiplomacyDeeds, DelayWarEntryCountsDiceOneByOneAndAddsBeforeTruncating) {
  w.setConst("Diplomacy/DelayWarEntryNumberOfDices", "1.5");  // two dice
  w.setConst("Diplomacy/DelayWarEntrySidesOfDice", "6");
  w.setConst("Diplomacy/DelayWarEntryAdd", "0.5");
  queueDice(1, 6, {3, 4});
  vh::delayWarEntry(SUE, t);
  EXPECT_EQ(t, L"diplomacy_country_delay_alliance_entry(Suecia,50,43)");  // 3 + 4 + 0.5 -> 7
  EXPECT_EQ(w.c(SUE).diplomacyPoints, 20);
  EXPECT_TRUE(w.c(SUE).doneDelayWarEntry);
}

// Unlike delaying, the same 1.5 is truncated to one die here, giving 5 + 2 = 7 and an entry of 57.
TEST_F(DiplomacyDeeds, HasteWarEntryTruncatesTheDiceCountAndJoinsAt100) {
  w.setConst("Diplomacy/HasteWarEntryNumberOfDices", "1.5");  // one die
  w.setConst("Diplomacy/HasteWarEntrySidesOfDice", "6");
  w.setConst("Diplomacy/HasteWarEntryAdd", "2");
  queueDice(1, 6, {5});
  vh::hasteWarEntry(SUE, t);
  EXPECT_EQ(t, L"diplomacy_haste_war_entry_country_increase_alliance_entry(Suecia,50,57)");
  EXPECT_EQ(w.c(SUE).diplomacyPoints, 20);
  EXPECT_TRUE(w.c(SUE).doneHasteWarEntry);

  // The flag is set and the 20 points left don't cover 30, yet the second call goes through: the
  // deed leaves the rules to canHasteWarEntry, which a caller has to ask first. 95 + 7 passes 100,
  // so the entry stops there and Suecia joins.
  w.c(SUE).allianceEntry = 95;
  queueDice(1, 6, {5});
  vh::hasteWarEntry(SUE, t);
  EXPECT_EQ(t,
            L"diplomacy_haste_war_entry_country_join_alliance(Suecia,"
            L"diplomacy_haste_war_entry_joined_alliance_name_allies)");
  EXPECT_EQ(w.c(SUE).alliance, 1);
  EXPECT_EQ(w.c(SUE).allianceEntry, 100);
  EXPECT_TRUE(w.war(SUE, GER) && w.war(GER, SUE) && w.war(SUE, ITA));  // the leader's wars
}

// The drop of 4 applies when the vote moves a country from one pro- orientation to another. Coming
// from a firm democracy, going to a firm one or a regime, and keeping the same orientation leave
// the entry at 50.
TEST_F(DiplomacyDeeds, ElectionsByChosenAndCurrentOrientation) {
  struct Row {
    int chosen, current, after, entryAfter;
    std::wstring text;
  } rows[] = {
      {3, 4, 3, 46,
       L"diplomacy_elections_in_country_orientation_changed_to_pro_allied_alliance_entry_dropped(Suecia,50,"
       L"46)"},
      {3, 0, 3, 50, L"diplomacy_elections_in_country_orientation_changed_to_pro_allied(Suecia)"},
      {4, 5, 4, 46,
       L"diplomacy_elections_in_country_orientation_changed_to_pro_axis_alliance_entry_dropped(Suecia,50,"
       L"46)"},
      {4, 0, 4, 50, L"diplomacy_elections_in_country_orientation_changed_to_pro_axis_report_bug(Suecia)"},
      {5, 3, 5, 46,
       L"diplomacy_elections_in_country_orientation_changed_to_pro_communist_alliance_entry_dropped(Suecia,"
       L"50,46)"},
      {5, 5, 5, 50,
       L"diplomacy_elections_in_country_orientation_changed_to_pro_communist_report_bug(Suecia)"},
      {0, 3, 0, 50,
       L"diplomacy_elections_in_country_country_becomes_orientation(Suecia,Suecia,firm_democracy)"},
      {1, 3, 1, 50,
       L"diplomacy_elections_in_country_country_becomes_orientation(Suecia,Suecia,nationalist_regime)"},
  };
  w.setConst("Diplomacy/ElectionsNumberOfDices", "1");
  w.setConst("Diplomacy/ElectionsSidesOfDice", "6");
  w.setConst("Diplomacy/ElectionsAdd", "0");
  for (const Row& r : rows) {
    cCountry& c = w.c(SUE);
    c.orientation = r.current;
    c.allianceEntry = 50;
    c.doneParliamentaryElections = false;
    queueDice(1, 6, {4});  // the drop is always rolled
    vh::holdElections(SUE, r.chosen, t);
    EXPECT_EQ(c.orientation, r.after) << r.chosen << " from " << r.current;
    EXPECT_EQ(c.allianceEntry, r.entryAfter) << r.chosen << " from " << r.current;
    EXPECT_EQ(t, r.text);
    EXPECT_TRUE(c.doneParliamentaryElections);
    EXPECT_EQ(c.diplomacyPoints, 50);  // elections cost nothing
  }
}

// Orientations 0 to 2 are firm and can just loosen to the pro- form of their own bloc, 3 to 5,
// whatever was chosen: 0 with choice 4 ends at 3. From a pro- form a country may harden to its own
// firm one or move to another bloc, which costs more unrest and some entry.
TEST_F(DiplomacyDeeds, ChangeOrientationByCurrentAndChosenOrientation) {
  for (const char* k : {"OrientationChangeEntryDropdown", "OrientationChangeSocialUnrest",
                        "OrientationNotChangeSocialUnrest"}) {
    w.setConst((std::string("Diplomacy/") + k + "NumberOfDices").c_str(), "1");
    w.setConst((std::string("Diplomacy/") + k + "SidesOfDice").c_str(), "6");
    w.setConst((std::string("Diplomacy/") + k + "Add").c_str(), "0");
  }
  struct Row {
    int current, chosen, after;
    float unrestAfter;
    int entryAfter;
    std::wstring text;
  } rows[] = {
      {0, 4, 3, 12, 50, L"diplomacy_change_orientation_to_pro_allied(Suecia,10.0,12.0)"},
      {1, 0, 4, 12, 50, L"diplomacy_change_orientation_to_pro_axis(Suecia,10.0,12.0)"},
      {2, 0, 5, 12, 50, L"diplomacy_change_orientation_to_pro_communist(Suecia,10.0,12.0)"},
      {3, 0, 0, 12, 50, L"diplomacy_change_orientation_to_firm_democracy(Suecia,10.0,12.0)"},
      {4, 1, 1, 12, 50, L"diplomacy_change_orientation_to_nationalist_regime(Suecia,10.0,12.0)"},
      {5, 2, 2, 12, 50, L"diplomacy_change_orientation_to_communist_regime(Suecia,10.0,12.0)"},
      {3, 4, 4, 15, 47,
       L"diplomacy_change_orientation_to_other_then_pro_orientation(Suecia,pro-axis,10.0,15.0,50,47)"},
      {3, 3, 3, 15, 47,
       L"diplomacy_change_orientation_to_other_then_pro_orientation(Suecia,pro-allied,10.0,15.0,50,47)"},
      {4, 7, 4, 10, 50, L"untouched"},  // an unknown orientation changes nothing after the payment
  };
  for (const Row& r : rows) {
    cCountry& c = w.c(SUE);
    c.orientation = r.current;
    c.socialUnrest = 10.0f;
    c.allianceEntry = 50;
    c.diplomacyPoints = 100;
    c.doneTurnInOrientation = false;
    // A step within the bloc takes the third number, 10 + 2 = 12, so the first two have been drawn
    // by then even though that step doesn't use them. A change of bloc gives 10 + 5 = 15 and 50 -
    // 3 = 47.
    queueDice(1, 6, {3, 5, 2});  // entry drop, unrest for a change of bloc, unrest within the bloc
    t = L"untouched";
    vh::changeOrientation(SUE, r.chosen, t);
    EXPECT_EQ(c.orientation, r.after) << r.current << " to " << r.chosen;
    EXPECT_FLOAT_EQ(c.socialUnrest, r.unrestAfter) << r.current << " to " << r.chosen;
    EXPECT_EQ(c.allianceEntry, r.entryAfter) << r.current << " to " << r.chosen;
    EXPECT_EQ(t, r.text);
    // 100 less the strength of 60, and for the unknown orientation too, since payment comes before
    // the choice is looked at.
    EXPECT_EQ(c.diplomacyPoints, 40);  // the own political strength
    EXPECT_TRUE(c.doneTurnInOrientation);
  }
}

// One draw from 1 to 100 decides success when it's not above the chance; the three dice of the
// change follow in a queue of their own range. Payment and the bloc's flag come with failure as
// well.
TEST_F(DiplomacyDeeds, ExertPressure) {
  w.setConst("ExertPressure/NumberOfDices", "3");
  w.setConst("ExertPressure/SidesOfDice", "3");
  w.setConst("ExertPressure/Add", "3");
  // Similar orientations always succeed (chance 100) and raise the entry: 1 + 2 + 3 + 3.
  queueDice(1, 100, {100});
  queueDice(1, 3, {1, 2, 3});
  vh::exertPressure(BRI, SUE, t);
  EXPECT_EQ(t,
            L"diplomacy_exert_pressure_alliance_entry_of_country_changed_pressure_from_country(Suecia,50,59,"
            L"Britannia)");
  EXPECT_EQ(w.c(BRI).diplomacyPoints, 40);
  EXPECT_TRUE(w.c(SUE).doneExertPressureAllied);
  EXPECT_FALSE(w.c(SUE).doneExertPressureAxis);

  // A different orientation: chance 40; a draw of 41 fails and changes nothing but the payment.
  queueDice(1, 100, {41});
  vh::exertPressure(GER, SUE, t);
  EXPECT_EQ(
      t, L"diplomacy_exert_pressure_country_tries_to_exert_pressure_on_country_but_fails(Germania,Suecia)");
  EXPECT_EQ(w.c(SUE).allianceEntry, 59);
  // A failure still costs 1.5 x 60 = 90 of the 100 points.
  EXPECT_EQ(w.c(GER).diplomacyPoints, 10);
  EXPECT_TRUE(w.c(SUE).doneExertPressureAxis);

  // 40 succeeds and lowers the entry.
  w.c(GER).diplomacyPoints = 100;
  // A draw equal to the chance still succeeds, which with the 41 above fixes the boundary.
  queueDice(1, 100, {40});
  queueDice(1, 3, {3, 3, 3});
  vh::exertPressure(GER, SUE, t);
  EXPECT_EQ(t,
            L"diplomacy_exert_pressure_alliance_entry_of_country_changed_pressure_from_country(Suecia,59,47,"
            L"Germania)");

  // Reaching 100: the target joins its orientation's bloc and inherits the bloc's wars.
  w.c(SUE).allianceEntry = 95;
  w.c(BRI).diplomacyPoints = 100;
  queueDice(1, 100, {1});
  queueDice(1, 3, {1, 1, 1});
  vh::exertPressure(BRI, SUE, t);
  EXPECT_EQ(
      t, L"diplomacy_exert_pressure_country_joins_alliance_pressure_from_country(Suecia,allies,Britannia)");
  EXPECT_EQ(w.c(SUE).alliance, 1);
  EXPECT_TRUE(w.war(SUE, GER) && w.war(ITA, SUE));
}

TEST_F(DiplomacyDeeds, CoupSucceedsShiftingTheOrientation) {
  // Though the name speaks of failure, this is the entry a successful coup takes away. As with
  // delaying, the fraction counts as a whole die: 1 + 2 + 3 + 0.5 = 6.5, truncated to 6, so 50
  // falls to 44.
  w.setConst("CoupDEtat/LossOfAlianceEntryInCaseOfFailNumberOfDices", "2.5");  // three dice
  w.setConst("CoupDEtat/LossOfAlianceEntryInCaseOfFailSidesOfDice", "6");
  w.setConst("CoupDEtat/LossOfAlianceEntryInCaseOfFailAdd", "0.5");
  w.c(GER).diplomacyPoints = 200;
  queueDice(1, 100, {32});  // chance 32
  queueDice(1, 6, {1, 2, 3});
  vh::stageCoup(GER, SUE, t);
  EXPECT_EQ(t,
            L"diplomacy_coup_detat_in_country_orientation_changed_alliance_entry_dropped(Suecia,pro-allied,"
            L"pro-axis,50,44)");
  EXPECT_EQ(w.c(SUE).orientation, 4);
  EXPECT_EQ(w.c(GER).diplomacyPoints, 50);
}

// A failure raises the target's strength, and its entry too if the initiator has a different
// orientation. The gain of 10.7 counts as 10, and the dice give 1 + 1 + 1 + 0.5 = 3.5, counted as
// 3.
TEST_F(DiplomacyDeeds, FailedCoupRaisesStrengthAndTheEntryOfADifferentOrientation) {
  w.setConst("CoupDEtat/GrowthOfAlianceEntryInCaseOfFailNumberOfDices", "2.5");
  w.setConst("CoupDEtat/GrowthOfAlianceEntryInCaseOfFailSidesOfDice", "6");
  w.setConst("CoupDEtat/GrowthOfAlianceEntryInCaseOfFailAdd", "0.5");
  w.setConst("CoupDEtat/PoliticalStrenghtInTargetGrowthInCaseOfFail", "10.7");
  w.c(GER).diplomacyPoints = 200;
  queueDice(1, 100, {33});
  queueDice(1, 6, {1, 1, 1});
  vh::stageCoup(GER, SUE, t);
  EXPECT_EQ(
      t,
      L"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased_alliance_entry_increased"
      L"(Suecia,Suecia,10,50,53)");
  EXPECT_EQ(w.c(SUE).politicalStrength, 70);
  EXPECT_EQ(w.c(SUE).orientation, 3);

  // Against a similar orientation only the strength rises; no dice beyond the chance.
  w.c(BRI).diplomacyPoints = 500;
  w.c(SUE).politicalStrength = 60;
  queueDice(1, 100, {100});
  vh::stageCoup(BRI, SUE, t);
  EXPECT_EQ(
      t, L"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased(Suecia,Suecia,10)");
  EXPECT_EQ(w.c(SUE).allianceEntry, 53);
  EXPECT_EQ(w.c(SUE).politicalStrength, 70);

  // An entry driven to 100 makes the target join its orientation's bloc.
  w.c(SUE).allianceEntry = 98;
  // 98 + 3 passes 100. The bloc joined follows Suecia's own orientation, pro-allied, although it
  // was Germania whose coup failed.
  queueDice(1, 100, {100});
  queueDice(1, 6, {1, 1, 1});
  vh::stageCoup(GER, SUE, t);
  EXPECT_EQ(
      t,
      L"diplomacy_coup_detat_attempt_in_country_failed_strength_of_country_increased_country_joins_alliance"
      L"(Suecia,Suecia,10,Suecia,allies)");
  EXPECT_EQ(w.c(SUE).alliance, 1);
}

// A firm target, 0 to 2, first weakens to its own pro- form, 3 to 5, whichever other orientation
// stages the coup. A pro- target of another bloc turns to the initiator's pro- form, and one of
// the same bloc hardens if the initiator is firm: initiator 1 turns 3 into 4 and 4 into 1. With
// equal orientations nothing changes.
TEST(CoupShift, TableOfOrientations) {
  // Row: initiator; column: target before; -1 unchanged.
  const int expected[6][6] = {{-1, 4, 5, 0, 3, 3}, {3, -1, 5, 4, 1, 4}, {3, 4, -1, 5, 5, 2},
                              {3, 4, 5, -1, 3, 3}, {3, 4, 5, 4, -1, 4}, {3, 4, 5, 5, 5, -1}};
  for (int i = 0; i < 6; ++i)
    for (int t = 0; t < 6; ++t) {
      cCountry c;
      c.orientation = t;
      c.shiftOrientationAfterCoup(i);
      EXPECT_EQ(c.orientation, expected[i][t] < 0 ? t : expected[i][t]) << i << "," << t;
    }
  cCountry c;
  c.orientation = 2;
  c.shiftOrientationAfterCoup(6);
  EXPECT_EQ(c.orientation, 2);
}

// The shipped English texts take the arguments the actions give them (a text whose
// conversions do not fit would show its key instead).
TEST(DiplomacyTexts, ShippedTextsFitTheirArguments) {
  World w;
  standardWorld(w);
  ASSERT_TRUE(vh::stringBase().load(vh::widen(vhtest::gameDir()) + L"/lang_LANGID.db", true));
  std::vector<std::wstring> texts;
  auto keep = [&](bool, const std::wstring& t) { texts.push_back(t); };
  std::wstring t;
  auto check = [&](auto fn) {
    // Cleared before each check, so one that writes nothing leaves an empty string, which the loop
    // at the end rejects.
    t.clear();
    bool ok = fn(t);
    keep(ok, t);
  };
  check([](std::wstring& s) { return vh::canDelayWarEntry(SUE, s); });
  check([](std::wstring& s) { return vh::canDelayWarEntry(GAL, s); });
  check([](std::wstring& s) { return vh::canHasteWarEntry(SUE, s); });
  check([](std::wstring& s) { return vh::canHoldElections(SUE, s); });
  check([](std::wstring& s) { return vh::canDeclareWar(BRI, RUS, s); });
  check([](std::wstring& s) { return vh::canDeclareWar(BRI, HIS, s); });
  check([](std::wstring& s) { return vh::canDeclareWar(BRI, MON, s); });
  check([](std::wstring& s) { return vh::canDeclareWar(BRI, GER, s); });
  check([](std::wstring& s) { return vh::canExertPressure(BRI, SUE, s); });
  check([](std::wstring& s) { return vh::canExertPressure(GER, SUE, s); });
  check([](std::wstring& s) { return vh::canStageCoup(GER, SUE, s); });
  w.c(GER).diplomacyPoints = 1000;
  check([](std::wstring& s) { return vh::canStageCoup(GER, SUE, s); });
  queueDice(1, 6, {1, 1, 1, 1, 1, 1});
  vh::delayWarEntry(SUE, t), keep(true, t);
  vh::hasteWarEntry(SUE, t), keep(true, t);
  vh::holdElections(SUE, 4, t), keep(true, t);
  vh::holdElections(SUE, 0, t), keep(true, t);
  vh::changeOrientation(SUE, 4, t), keep(true, t);
  // Back to pro-allied, so that choosing 4 is a change of bloc with its longer text; the call
  // before loosened a firm democracy instead.
  w.c(SUE).orientation = 3;
  vh::changeOrientation(SUE, 4, t), keep(true, t);
  queueDice(1, 100, {100, 1});
  vh::exertPressure(GER, TUR, t), keep(true, t);
  vh::exertPressure(RUS, TUR, t), keep(true, t);
  queueDice(1, 100, {1, 100, 100});
  vh::stageCoup(GER, HIS, t), keep(true, t);
  vh::stageCoup(GER, TUR, t), keep(true, t);
  vh::stageCoup(RUS, TUR, t), keep(true, t);
  for (const std::wstring& s : texts) {
    EXPECT_FALSE(s.empty());
    // A text key left in the string, or a conversion below still standing, means that the
    // arguments didn't fit.
    EXPECT_EQ(s.find(L"diplomacy_"), std::wstring::npos) << vh::toUtf8(s);
    for (const wchar_t* conv : {L"%i", L"%s", L"%.1f"})
      EXPECT_EQ(s.find(conv), std::wstring::npos) << vh::toUtf8(s);
  }
}
