// Type upgrades, corps upgrades, level-ups and the unit panel's fifteen checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/string_base.h"
#include "units/unit_fixture.h"
#include "units/unit_texts.h"
#include "world/hex.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

// Hints with values show "key(values)".
void loadHintTexts(const vhtest::TempDir& dir) {
  // The conversions must agree in type and order with the values the hint code passes, because
  // PanelChecks.Table compares the finished text. A cost of 140 with 40 missing then shows as
  // "key(140.00,40.00)".
  static const std::pair<const char*, const char*> kKeys[] = {
      {"unitpanel_upgrade_hint_not_enough_pp", "%.2f,%.2f"},
      {"unitpanel_upgrade_hint", "%s,%s,%.2f,%.2f"},
      {"unitpanel_levelup_hint_no_technology", "%i,%s"},
      {"unitpanel_levelup_hint_not_enough_pp", "%.2f,%.2f"},
      {"unitpanel_levelup_icon_hint", "%.2f"},
      {"unitpanel_airborne_assault_hint_not_prepared", "%i"},
      {"unitpanel_amph_transport_icon_hint_not_enough_sea_invasion_points", "%i"},
      {"unitpanel_amph_transport_icon_hint", "%i"},
  };
  // The hints without values show their key alone, whatever texts other tests loaded.
  static const char* const kBare[] = {
      "unitpanel_strength_icon_hint_other_action_performed_or_frozen",
      "unitpanel_upgrade_hint_not_in_owned_hex",
      "unitpanel_typeupgrade_icon_hint",
      "not_enough_pp_for_upgrade:_at_least_%.2f_needed",
      "no_type_upgrades_available_for_this_unit_type",
      "unitpanel_upgrade_hint_air_unit",
      "unitpanel_upgrade_hint_mulberry",
      "unitpanel_upgrade_hint_airborne_division",
      "unitpanel_upgrade_hint_already_corp",
      "unitpanel_upgrade_hint_not_full_ap_or_frozen",
      "upgrade_disabled",
      "unitpanel_levelup_hint_mulberry",
      "unitpanel_levelup_hint_max_level",
      "unitpanel_levelup_hint_not_full_ap_or_frozen",
      "level_disabled",
      "unitpanel_strength_icon_hint_max_strength",
      "unitpanel_strength_icon_hint_no_supply",
      "unitpanel_strength_icon_frozen_units_reinforcement_possible_only_on_owned_terrrain",
      "unitpanel_strength_icon_hint",
      "unitpanel_strategic_move_icon_hint_no_smp",
      "unitpanel_strategic_move_icon_hint_no_supply_source_or_peace-time_supply",
      "unitpanel_airborne_assault_icon_hint_not_airborne",
      "unitpanel_airborne_assault_hint_supply_too_low",
      "unitpanel_airborne_assault_icon_hint",
      "unitpanel_sea_transport_icon_hint_not_in_or_near_friendly_port",
      "unitpanel_sea_transport_icon_hint",
      "unitpanel_amph_transport_icon_hint_not_land_unit",
      "unitpanel_airfight_icon_hint_not_airfighter_unit",
      "unitpanel_airfight_icon_hint_no_target",
      "unitpanel_bombardment_icon_hint_not_bomber_unit",
      "unitpanel_nuclear_icon_hint_no_nuclear_bomb",
      "unitpanel_recon_icon_hint_already_performed",
      "unitpanel_rebase_icon_hint_not_enough_ap",
      "unitpanel_rebase_icon_hint",
      "too_high_level_to_split",
      "unitpanel_split_icon_hint_unit_too_weak_to_split",
      "unitpanel_split_icon_hint",
      "unitpanel_split_icon_hint_split_not_possible_for_air_units",
      "unitpanel_mergeicon_no_neighbours_suitable_for_merge",
      "unitpanel_mergeicon_merge_unit_to_other",
  };
  std::vector<sLangDbRecord> records;
  for (const auto& [key, conv] : kKeys) records.push_back({key, widen(key) + L"(" + widen(conv) + L")"});
  // One of these keys has a conversion in its own name, so its text still prints a value:
  // "at_least_%.2f_needed" becomes "at_least_12.50_needed".
  for (const char* key : kBare) records.push_back({key, widen(key)});
  // These names fill the %s of the missing-technology hint, Artillery for the infantry row and
  // Aircraft for the fighter row.
  records.push_back({"research_artillery", L"Artillery"});
  records.push_back({"research_tanks", L"Tanks"});
  records.push_back({"research_aircraft", L"Aircraft"});
  // The file is written as lang_ENG.db but asked for as lang_LANGID.db, so the texts arrive only
  // if load() resolves LANGID to ENG. They go into the shared string table and stay there after
  // the test.
  vhtest::writeFile(dir.path() / "lang_ENG.db", *buildLangDb(records));
  stringBase().load(pathToWide(dir.path() / "lang_LANGID.db"), true);
}

// Values for the cost formulas: a point costs 5 (corps 6), the strength maximum is 10 x level
// (corps 20 at level 1, 24 at level 2), build times 4 (division) and 6 (corps), 7 (mechanised).
void upgradeConsts(UnitWorld& w) {
  for (int t = 0; t < 7; ++t) {
    for (auto& c : w.model().countries) {
      // Each country gets the same values, so a test may use whichever it likes. Technology 3 is
      // the limit the panel checks work against: a unit of level 3 cannot go to 4.
      c->consts.setReal(kSlot_CostOfNewStrengthPointForLandUnit_UnitType0 + t, t == 1 ? 6.0f : 5.0f);
      c->setTechLevel(TB_ARTILLERY, 3);
      c->setTechLevel(TB_TANKS, 3);
      c->setTechLevel(TB_AIRCRAFT, 3);
    }
  }
  // The table holds one block per level with the types side by side, so type 1 at level 2 lies one
  // stride plus 1 after the base. Pairs not set below keep the value from UnitWorld, among them
  // type 0 at level 1, which the worked costs take as 10.
  auto setMax = [&](int t, int level, float v) {
    for (auto& c : w.model().countries)
      c->consts.setReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + t +
                            kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (level - 1),
                        v);
  };
  setMax(1, 1, 20.0f);
  setMax(1, 2, 24.0f);
  setMax(0, 2, 12.0f);
  w.setInt(kSlot_UnitsBuildTime_UnitType0, 4);
  w.setInt(kSlot_UnitsBuildTime_UnitType1, 6);
  w.setInt(kSlot_UnitsBuildTime_UnitType2, 7);
  w.setInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits, 10);
  for (auto& c : w.model().countries) {
    c->consts.setReal(kSlot_UnitUpgrade_CostModifierOfTypeUpgrade, 0.6f);
    c->consts.setReal(kSlot_UnitsBuildTime_UpgradeCostModifier, 2.0f);
    // The flags form rows of seven target types, one row per source type, so the index is 7 x
    // source + target. No other upgrade is opened here.
    c->consts.setFlagByte(7 * 0 + 2, 1);  // infantry division -> mechanised division
    c->productionPoints = 1000.0;
  }
}

}  // namespace

TEST(Upgrades, CorpsKeepsItsStrengthAndSetsFreeze) {
  UnitWorld w(1);
  upgradeConsts(w);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  u->strengthValue = 50;
  u->freezeTime = 5;
  u->actionPoints = u->startingActionPoints = 4;
  // (5 x 1) + 6 x 10 = 65, level 1: no level share; x 2 = 130.
  EXPECT_FLOAT_EQ(u->getCorpsUpgradeCost(), 130.0f);
  // The strength is a percentage of the maximum, and the points that were missing stay missing.
  // Half of 10 is 5 points, the corps adds 20 - 10 = 10, and 15 of 20 is 75. The freeze is the
  // difference of the build times, 6 - 4 = 2, and replaces the old 5.
  u->upgradeToCorps();
  EXPECT_EQ(u->type, UT_INFANTRY_CORPS);
  EXPECT_EQ(u->strengthValue, 75);
  EXPECT_EQ(u->freezeTime, 2) << "set, not added";
  EXPECT_EQ(u->actionPoints, 0);
  EXPECT_DOUBLE_EQ(w.country(1).productionPoints, 870.0);
}

TEST(Upgrades, CorpsCostOfAnUnlistedTypeIsRefused) {
  UnitWorld w(1);
  upgradeConsts(w);
  cJednostkaLadowa* u = w.land(1, 2, 2, UT_INFANTRY_CORPS);
  EXPECT_LT(u->getCorpsUpgradeCost(), 0.0f);
  // The negative cost has to be read as a refusal before anything is paid. Subtracting it would
  // raise the production points above 1000.
  u->upgradeToCorps();
  EXPECT_EQ(u->type, UT_INFANTRY_CORPS);
  EXPECT_DOUBLE_EQ(w.country(1).productionPoints, 1000.0);
}

TEST(Upgrades, LevelUpStrength) {
  struct Case {
    int before;
    int after;
  };
  for (Case c : {Case{100, 100}, Case{50, 59}}) {
    UnitWorld w(1);
    upgradeConsts(w);
    cJednostkaLadowa* u = w.land(1, 2, 2);
    u->strengthValue = c.before;
    u->actionPoints = 3;
    // The maximum grows from 10 to 12 and the two new points come filled. At 50 the unit has 5
    // points, then 7 of 12 = 58.3, rounded up to 59; at 100 it stays full. The price is taken from
    // the maxima and not from the present strength, so both cases pay 16.
    u->levelUp();
    EXPECT_EQ(u->level, 2);
    EXPECT_EQ(u->strengthValue, c.after) << c.before;
    EXPECT_EQ(u->actionPoints, 0);
    // V(0,2) - V(0,1) = 12 x 5 x 1.1 - 10 x 5 = 16
    EXPECT_NEAR(w.country(1).productionPoints, 1000.0 - 16.0, 1e-4);
  }
}

// At the last level of the tables a level-up is not available: the cost says so (-1) and nothing
// is paid or changed, for land and air units alike.
TEST(Upgrades, NoLevelUpBeyondTheLastLevel) {
  struct Case {
    bool air;
    int level;
    bool available;
  } cases[] = {{false, 4, true}, {false, 5, false}, {true, 4, true}, {true, 5, false}};
  for (const Case& c : cases) {
    UnitWorld w(1);
    upgradeConsts(w);
    // The maxima rise with the level so that the step from 4 to 5 has a cost of zero or more. A
    // falling maximum could give a negative price, which would look like the refusal value.
    for (int l = 1; l <= 5; ++l)
      for (auto& k : w.model().countries)
        k->consts.setReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 +
                              kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (l - 1),
                          10.0f * static_cast<float>(l));
    cJednostka* u = c.air ? static_cast<cJednostka*>(w.air(1, 2, 2)) : w.land(1, 2, 2);
    u->level = c.level;
    // The cost is read first because levelUp() changes the level it depends on.
    const float cost = u->getLevelUpCost();
    u->levelUp();
    if (c.available) {
      EXPECT_GE(cost, 0.0f) << c.air << c.level;
      // Level 5 is reached although upgradeConsts leaves the technology at 3, so levelUp() does
      // not test the technology itself. That is done by the panel check of slot 31, which a caller
      // has to ask beforehand.
      EXPECT_EQ(u->level, c.level + 1) << c.air;
    } else {
      EXPECT_FLOAT_EQ(cost, -1.0f) << c.air;
      EXPECT_EQ(u->level, c.level) << c.air;
      EXPECT_DOUBLE_EQ(w.country(1).productionPoints, 1000.0) << c.air;
    }
  }
}

TEST(Upgrades, TypeUpgradeAddsFreezeAndMissingPoints) {
  UnitWorld w(1);
  upgradeConsts(w);
  cJednostkaLadowa* u = w.land(1, 2, 2);
  u->actionPoints = u->startingActionPoints = 4;
  u->freezeTime = 1;
  w.country(1).productionPoints = 17.5;  // the mechanised division costs 10 x 5 x 0.6 = 30
  sTypeUpgradeList list;
  u->getTypeUpgrades(list);
  // A target that the flags allow but the country cannot pay is counted as unaffordable, with the
  // shortfall stored under the target type: 30 - 17.5 = 12.5.
  EXPECT_EQ(list.availableCount, 0);
  EXPECT_EQ(list.unaffordableCount, 1);
  EXPECT_FALSE(list.allowed[2]);
  EXPECT_FLOAT_EQ(list.missingPP[2], 12.5f);
  u->upgradeType(2);
  EXPECT_EQ(u->type, UT_INFANTRY_DIVISION) << "not allowed: logged and ignored";

  w.country(1).productionPoints = 100.0;
  // The list was not built again after the points were raised, so upgradeType() judges by the
  // present state of the country. Here the build time difference, 7 - 4 = 3, is added to the
  // freeze, where upgradeToCorps() sets it.
  u->upgradeType(2);
  EXPECT_EQ(u->type, UT_MECHANIZED_DIVISION);
  EXPECT_EQ(u->freezeTime, 1 + 3);
  EXPECT_EQ(u->actionPoints, 0);
  EXPECT_NEAR(w.country(1).productionPoints, 70.0, 1e-4);

  cJednostkaLadowa* moved = w.land(1, 4, 4);
  moved->startingActionPoints = 4;
  moved->actionPoints = 3;
  // The list is reused, so the call must clear the counts from before. For a unit with 3 of 4
  // points left it enters no target at all, not even an unaffordable one.
  moved->getTypeUpgrades(list);
  EXPECT_EQ(list.availableCount + list.unaffordableCount, 0) << "a unit that has moved";
  cJednostkaLadowa* frozen = w.land(1, 5, 5);
  frozen->freezeTime = 2;
  // Being frozen excuses the missing action points, and the 70 points left from the upgrade above
  // cover the price of 30.
  frozen->getTypeUpgrades(list);
  EXPECT_EQ(list.availableCount, 1) << "frozen with 0 action points";
}

// --- the checks

namespace {

// One row of the table: make() changes the prepared world and returns the unit to ask about, then
// the answer and the exact hint are compared. The names in what repeat between slots, so failures
// are told apart by slot and name together.
struct CheckCase {
  const char* what;
  int slot;
  std::function<cJednostka*(UnitWorld&)> make;
  bool answer;
  std::wstring hint;
};

// Gives a unit that passes the common conditions, so that a row has to spoil just the one it is
// about. Strength is left as UnitWorld sets it, which is full. The place is (2, 2), and rows that
// change the hex or put something near it rely on that.
cJednostkaLadowa* freshLand(UnitWorld& w, int type = UT_INFANTRY_DIVISION) {
  cJednostkaLadowa* u = w.land(1, 2, 2, type);
  u->actionPoints = u->startingActionPoints = 4;
  u->supply = 10;
  u->turnsWithoutSupply = 0;
  return u;
}

cJednostkaLotnicza* freshAir(UnitWorld& w, int type = UT_FIGHTER) {
  cJednostkaLotnicza* u = w.air(1, 5, 5, type);
  u->actionPoints = u->startingActionPoints = 4;
  u->supply = 10;
  return u;
}

}  // namespace

TEST(PanelChecks, Table) {
  vhtest::TempDir dir;
  // This must come before the table is built, because the corps success row looks up its type
  // names while the vector is filled.
  loadHintTexts(dir);
  const std::vector<CheckCase> cases = {
      // slot 8, type upgrade
      {"moved", 8,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->actionPoints = 2;
         return u;
       },
       false, L"unitpanel_strength_icon_hint_other_action_performed_or_frozen"},
      {"foreign hex", 8,
       [](UnitWorld& w) {
         w.hex(2, 2).ownerId = 2;
         return freshLand(w);
       },
       false, L"unitpanel_upgrade_hint_not_in_owned_hex"},
      {"affordable", 8, [](UnitWorld& w) { return freshLand(w); }, true, L"unitpanel_typeupgrade_icon_hint"},
      {"missing", 8,
       [](UnitWorld& w) {
         w.country(1).productionPoints = 17.5;
         return freshLand(w);
       },
       false, L"not_enough_pp_for_upgrade:_at_least_12.50_needed"},
      {"no target", 8, [](UnitWorld& w) { return freshLand(w, UT_ARMOURED_CORPS); }, false,
       L"no_type_upgrades_available_for_this_unit_type"},
      {"air", 8, [](UnitWorld& w) { return freshAir(w); }, false, L"unitpanel_upgrade_hint_air_unit"},
      // slot 28, corps upgrade
      {"harbour", 28, [](UnitWorld& w) { return freshLand(w, UT_MULBERRY); }, false,
       L"unitpanel_upgrade_hint_mulberry"},
      {"airborne", 28, [](UnitWorld& w) { return freshLand(w, UT_AIRBORNE_DIVISION); }, false,
       L"unitpanel_upgrade_hint_airborne_division"},
      {"corps", 28, [](UnitWorld& w) { return freshLand(w, UT_INFANTRY_CORPS); }, false,
       L"unitpanel_upgrade_hint_already_corp"},
      {"allied hex", 28,
       [](UnitWorld& w) {
         w.hex(2, 2).ownerId = 2;
         return freshLand(w);
       },
       false, L"unitpanel_upgrade_hint_not_in_owned_hex"},
      {"moved", 28,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->actionPoints = 1;
         return u;
       },
       false, L"unitpanel_upgrade_hint_not_full_ap_or_frozen"},
      {"poor", 28,
       [](UnitWorld& w) {
         // At full strength the ten existing points cost 1 more each and ten new ones cost 6: (10
         // + 60) x 2 = 140, so 40 are missing. The second value of the success row is what remains
         // instead, 1000 - 140 = 860.
         w.country(1).productionPoints = 100.0;
         return freshLand(w);
       },
       false, L"unitpanel_upgrade_hint_not_enough_pp(140.00,40.00)"},
      {"disabled", 28,
       [](UnitWorld& w) {
         w.model().disabledTechChange = true;
         return freshLand(w);
       },
       false, L"upgrade_disabled"},
      {"success", 28, [](UnitWorld& w) { return freshLand(w); }, true,
       L"unitpanel_upgrade_hint(" + unitTypeTextKey(0) + L"," + unitTypeTextKey(1) + L",140.00,860.00)"},
      {"air", 28, [](UnitWorld& w) { return freshAir(w); }, false, L"unitpanel_upgrade_hint_air_unit"},
      // slot 31, level-up
      {"harbour", 31, [](UnitWorld& w) { return freshLand(w, UT_MULBERRY); }, false,
       L"unitpanel_levelup_hint_mulberry"},
      {"max", 31,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         // Level 5 is also above the technology, so this row fixes the order: the maximum level is
         // tested first.
         u->level = 5;
         return u;
       },
       false, L"unitpanel_levelup_hint_max_level"},
      {"tech", 31,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->level = 3;
         return u;
       },
       false, L"unitpanel_levelup_hint_no_technology(4,Artillery)"},
      {"no start points", 31,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         // With 0 of 0 the points are equal but the unit is still not ready. A freeze does not
         // help here, unlike for the type upgrade.
         u->actionPoints = u->startingActionPoints = 0;
         u->freezeTime = 1;
         return u;
       },
       false, L"unitpanel_levelup_hint_not_full_ap_or_frozen"},
      {"poor", 31,
       [](UnitWorld& w) {
         // The level-up costs 12 x 5 x 1.1 - 10 x 5 = 16, which leaves 6 missing.
         w.country(1).productionPoints = 10.0;
         return freshLand(w);
       },
       false, L"unitpanel_levelup_hint_not_enough_pp(16.00,6.00)"},
      {"disabled", 31,
       [](UnitWorld& w) {
         w.model().disabledLevel = true;
         return freshLand(w);
       },
       false, L"level_disabled"},
      {"success", 31, [](UnitWorld& w) { return freshLand(w); }, true, L"unitpanel_levelup_icon_hint(16.00)"},
      {"air tech", 31,
       [](UnitWorld& w) {
         auto* u = freshAir(w);
         u->level = 3;
         return u;
       },
       false, L"unitpanel_levelup_hint_no_technology(4,Aircraft)"},
      {"air ignores the switch", 31,
       [](UnitWorld& w) {
         // The switch that stops land units has no effect on air units. upgradeConsts sets prices
         // for land types alone, and the cost shown here is 0.00.
         w.model().disabledLevel = true;
         return freshAir(w);
       },
       true, L"unitpanel_levelup_icon_hint(0.00)"},
      // slot 34, reinforce
      {"full", 34,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         // A full unit without supply gets the strength hint, so full strength is tested before
         // supply.
         u->supply = 0;
         return u;
       },
       false, L"unitpanel_strength_icon_hint_max_strength"},
      {"unsupplied", 34,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->strengthValue = 50;
         u->supply = 0;
         return u;
       },
       false, L"unitpanel_strength_icon_hint_no_supply"},
      {"frozen abroad", 34,
       [](UnitWorld& w) {
         w.hex(2, 2).ownerId = 2;
         auto* u = freshLand(w);
         u->strengthValue = 50;
         u->freezeTime = 2;
         return u;
       },
       false, L"unitpanel_strength_icon_frozen_units_reinforcement_possible_only_on_owned_terrrain"},
      {"moved", 34,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->strengthValue = 50;
         u->actionPoints = 1;
         return u;
       },
       false, L"unitpanel_strength_icon_hint_other_action_performed_or_frozen"},
      {"success", 34,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->strengthValue = 50;
         return u;
       },
       true, L"unitpanel_strength_icon_hint"},
      {"air full", 34,
       [](UnitWorld& w) {
         auto* u = freshAir(w);
         // Air strength is counted in points, so 10 is already full, while a land unit at 50 is
         // half strength.
         u->strengthValue = 10;
         return u;
       },
       false, L"unitpanel_strength_icon_hint_max_strength"},
      // slot 35, strategic move
      {"no points", 35,
       [](UnitWorld& w) {
         // With this cost the row stops at the missing points. The next row leaves the cost alone,
         // gets past that test and is refused for its supply source.
         w.setInt(kSlot_StrategicMovementCost_UnitType0, 2);
         return freshLand(w);
       },
       false, L"unitpanel_strategic_move_icon_hint_no_smp"},
      {"no source", 35, [](UnitWorld& w) { return freshLand(w); }, false,
       L"unitpanel_strategic_move_icon_hint_no_supply_source_or_peace-time_supply"},
      // slot 36, airborne assault
      {"not airborne", 36, [](UnitWorld& w) { return freshLand(w); }, false,
       L"unitpanel_airborne_assault_icon_hint_not_airborne"},
      {"supply 18", 36,
       [](UnitWorld& w) {
         // 18 is exactly 60 percent of 30 and still too low, and 19 in the next row is enough.
         w.setInt(kSlot_SupplyLevels_MaximumSupply, 30);
         auto* u = freshLand(w, UT_AIRBORNE_DIVISION);
         u->supply = 18;
         return u;
       },
       false, L"unitpanel_airborne_assault_hint_supply_too_low"},
      {"supply 19, dropped two turns ago", 36,
       [](UnitWorld& w) {
         w.setInt(kSlot_SupplyLevels_MaximumSupply, 30);
         w.setInt(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop, 5);
         auto* u = freshLand(w, UT_AIRBORNE_DIVISION);
         u->supply = 19;
         // Five turns are needed between drops and two have passed, so the hint gives the 3 that
         // remain.
         u->turnsSinceParadrop = 2;
         return u;
       },
       false, L"unitpanel_airborne_assault_hint_not_prepared(3)"},
      {"ready", 36,
       [](UnitWorld& w) {
         auto* u = freshLand(w, UT_AIRBORNE_DIVISION);
         u->turnsSinceParadrop = 9;
         return u;
       },
       true, L"unitpanel_airborne_assault_icon_hint"},
      // slots 37 and 38, sea transport
      {"no port", 37, [](UnitWorld& w) { return freshLand(w); }, false,
       L"unitpanel_sea_transport_icon_hint_not_in_or_near_friendly_port"},
      {"port", 37,
       [](UnitWorld& w) {
         w.city(2, 2, 1, 0.0f, CT_PORT);
         w.country(1).seaTransportPoints = 1;
         return freshLand(w);
       },
       true, L"unitpanel_sea_transport_icon_hint"},
      {"invasion points", 38,
       [](UnitWorld& w) {
         // The 2 in the hint comes from the cost set here.
         w.setInt(kSlot_AmphibiousInvasionCost_UnitType0, 2);
         w.city(2, 3, 1, 0.0f, CT_PORT);
         return freshLand(w);
       },
       false, L"unitpanel_amph_transport_icon_hint_not_enough_sea_invasion_points(2)"},
      {"air", 38, [](UnitWorld& w) { return freshAir(w); }, false,
       L"unitpanel_amph_transport_icon_hint_not_land_unit"},
      // slots 39 to 43, air actions
      {"land", 39, [](UnitWorld& w) { return freshLand(w); }, false,
       L"unitpanel_airfight_icon_hint_not_airfighter_unit"},
      {"no target", 39, [](UnitWorld& w) { return freshAir(w); }, false,
       L"unitpanel_airfight_icon_hint_no_target"},
      {"fighter", 40, [](UnitWorld& w) { return freshAir(w); }, false,
       L"unitpanel_bombardment_icon_hint_not_bomber_unit"},
      {"no bomb", 41, [](UnitWorld& w) { return freshAir(w, UT_STRATEGIC_BOMBER); }, false,
       L"unitpanel_nuclear_icon_hint_no_nuclear_bomb"},
      {"recon done", 42,
       [](UnitWorld& w) {
         auto* u = freshAir(w);
         u->airReconDone = true;
         return u;
       },
       false, L"unitpanel_recon_icon_hint_already_performed"},
      {"rebase acted", 43,
       [](UnitWorld& w) {
         auto* u = freshAir(w);
         // A rebase needs the full action points: 2 of 4 is refused, 4 of 4 in the next row is
         // accepted.
         u->actionPoints = 2;
         return u;
       },
       false, L"unitpanel_rebase_icon_hint_not_enough_ap"},
      {"rebase", 43, [](UnitWorld& w) { return freshAir(w); }, true, L"unitpanel_rebase_icon_hint"},
      // slot 44, split
      {"level above tech", 44,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->level = 4;
         return u;
       },
       false, L"too_high_level_to_split"},
      {"weak", 44,
       [](UnitWorld& w) {
         auto* u = freshLand(w);
         u->strengthValue = 2;
         return u;
       },
       false, L"unitpanel_split_icon_hint_unit_too_weak_to_split"},
      {"split", 44, [](UnitWorld& w) { return freshLand(w); }, true, L"unitpanel_split_icon_hint"},
      {"air", 44, [](UnitWorld& w) { return freshAir(w); }, false,
       L"unitpanel_split_icon_hint_split_not_possible_for_air_units"},
      // slot 49, merge
      {"alone", 49, [](UnitWorld& w) { return freshLand(w); }, false,
       L"unitpanel_mergeicon_no_neighbours_suitable_for_merge"},
      {"neighbour", 49,
       [](UnitWorld& w) {
         auto* o = w.land(1, 2, 3);
         o->strengthValue = 50;
         // A neighbour that has already spent points is still accepted as the target of a merge.
         o->actionPoints = 1;
         return freshLand(w);
       },
       true, L"unitpanel_mergeicon_merge_unit_to_other"},
  };
  for (const CheckCase& c : cases) {
    UnitWorld w(2);
    // The constants go in before make(), since rows override some of them. In the other order a
    // row's 17.5 production points would be set back to 1000.
    upgradeConsts(w);
    cJednostka* u = c.make(w);
    const sPanelCheck* check = nullptr;
    for (const sPanelCheck& p : panelChecks())
      if (p.slot == c.slot) check = &p;
    // An ASSERT is needed because the pointer is used right below; a slot without a check ends the
    // test here.
    ASSERT_NE(check, nullptr) << c.slot;
    // The old text must be gone afterwards, because land and air units replace the hint.
    std::wstring hint = L"old";
    EXPECT_EQ(check->ask(*u, &hint), c.answer) << c.slot << " " << c.what;
    EXPECT_EQ(hint, c.hint) << c.slot << " " << c.what;
    EXPECT_EQ(check->ask(*u, nullptr), c.answer) << "a null buffer changes no answer: " << c.what;
  }
  // The rows name fifteen different slots and each was found, so this size means that no check is
  // left without a row.
  EXPECT_EQ(panelChecks().size(), 15u);
}

TEST(PanelChecks, FrozenOnAlliedHexMayStillUpgradeItsType) {
  UnitWorld w(2);
  upgradeConsts(w);
  w.country(1).alliance = AL_ALLIES_LEADER;
  w.country(2).alliance = AL_ALLIES;
  w.hex(2, 2).ownerId = 2;
  cJednostkaLadowa* u = w.land(1, 2, 2);
  u->freezeTime = 2;
  u->strengthValue = 50;
  u->supply = 10;
  std::wstring hint;
  // Both calls see the same frozen, supplied, half-strength unit on a hex of an ally. Reinforcing
  // a frozen unit needs its own country's ground, while the type upgrade accepts allied ground
  // too. The "foreign hex" row of the table sets no alliance and is refused.
  EXPECT_FALSE(u->getReinforceHint(&hint));
  EXPECT_TRUE(u->canTypeUpgrade(&hint));
}

TEST(PanelChecks, ShipAppendsItsHint) {
  UnitWorld w(1);
  cJednostkaMorska* s = w.ship(1, UT_CRUISER, nullptr);
  std::wstring hint = L"x:";
  // A ship adds its text to what the buffer already holds, so a caller that reuses a buffer has to
  // empty it first.
  EXPECT_FALSE(s->canTypeUpgrade(&hint));
  EXPECT_EQ(hint, L"x:" + std::wstring(stringBase().getText("type_upgrade_not_possible_for_naval_units")));
}
