// Unit texts: type and naval-kind names, composition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string_base.h"
#include "unit_fixture.h"
#include "units/unit.h"
#include "units/unit_texts.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

// Expected strings come from the same text table as the results, so a test holds whichever texts
// are loaded.
std::wstring text(const std::string& key) { return stringBase().getText(key); }

TEST(UnitTextTest, TypeKeys) {
  UnitWorld w;
  // The number at the end of an expected key is the size setting plus one: small units at 0 give
  // size_1, large units at 2 give size_3.
  w.model().smallUnitsSize = 0;
  w.model().largeUnitsSize = 2;
  struct Case {
    int type;
    const char* key;
  } cases[] = {{0, "unit_subtype_infantry_size_1"},
               {1, "unit_subtype_infantry_size_3"},
               {2, "unit_subtype_mechanized_size_1"},
               {3, "unit_subtype_mechanized_size_3"},
               {4, "unit_subtype_armoured_size_1"},
               {5, "unit_subtype_armoured_size_3"},
               {6, "unit_subtype_airborne_size_1"},
               {20, "unit_subtype_air_fighter"},
               {21, "unit_subtype_tactical_bomber"},
               {22, "unit_subtype_strategic_bomber"},
               {40, "unit_subtype_aircraft_carrier"},
               {41, "unit_subtype_battleship"},
               {42, "unit_subtype_cruiser"},
               {43, "unit_subtype_submarine"},
               {44, "unit_subtype_cargo"},
               {45, "unit_subtype_amphibious"},
               {60, "unit_subtype_mulberry"},
               {99, "unit_subtype_unknown"}};
  for (const Case& c : cases) EXPECT_EQ(unitTypeTextKey(c.type), text(c.key)) << c.type;
}

TEST(UnitTextTest, NavalKindNames) {
  UnitWorld w;
  struct Case {
    int type, kind;
    const char* key;
    bool logged;
  } cases[] = {{UT_AIRCRAFT_CARRIER, 2, "nuk_fleet_carrier", false},
               {UT_SUBMARINE, 10, "nuk_long_range_submarine", false},
               {UT_BATTLESHIP, NK_NONE, "unit_subtype_battleship", false},
               {UT_CRUISER, 12, "unit_subtype_cruiser", true},
               {UT_CRUISER, -1, "unit_subtype_cruiser", true}};
  for (const Case& c : cases) {
    // A fresh log for each case matters because the last two cases both expect the error: a line
    // left by kind 12 would let kind -1 pass without logging anything.
    vhtest::TempDir logDir;
    vhtest::resetLog(logDir);
    cJednostkaMorska s;
    s.setType(c.type);
    s.navalKind = c.kind;
    // NK_NONE and the out-of-range kinds 12 and -1 all fall back to the name of the type, but
    // NK_NONE is a legal value and logs nothing.
    EXPECT_EQ(s.getNavalKindName(), text(c.key)) << c.kind;
    EXPECT_EQ(
        vhtest::readLogText().find(L"ERROR: invalid naval unit kind, kraszkraszkrasz") != std::wstring::npos,
        c.logged)
        << c.kind;
  }
  auto* u = w.land(1, 1, 1, UT_ARMOURED_DIVISION);
  EXPECT_EQ(u->getNavalKindName(), text("unit_subtype_armoured_size_1"));
  EXPECT_EQ(navalKindDisplayName(0), text("nuk_light_carrier"));
  EXPECT_EQ(navalKindDisplayName(11), L"");
}

TEST(CompositionTest, PerTenPointsAndOfTheUnit) {
  struct Case {
    const char* what;
    int type, level, strength;
    int values[5];  // UnitComposition/UnitType<type>_Level<level>
    int per10[5];
    int whole[5];
  } cases[] = {
      {"land at half",
       UT_INFANTRY_DIVISION,
       1,
       50,
       {1000, 0, 40, 5, 0},
       {100, 0, 4, 0, 0},
       {500, 0, 20, 0, 0}},
      {"land at full",
       UT_ARMOURED_CORPS,
       3,
       100,
       {800, 120, 60, 35, 0},
       {80, 12, 6, 3, 0},
       {800, 120, 60, 30, 0}},
      {"land rounds half up",
       UT_MECHANIZED_DIVISION,
       2,
       15,
       {30, 0, 0, 0, 0},
       {3, 0, 0, 0, 0},
       {5, 0, 0, 0, 0}},
      {"air unscaled", UT_FIGHTER, 2, 8, {0, 0, 0, 0, 3}, {0, 0, 0, 0, 3}, {0, 0, 0, 0, 2}},
      {"bomber", UT_STRATEGIC_BOMBER, 5, 12, {20, 0, 0, 0, 4}, {20, 0, 0, 0, 4}, {24, 0, 0, 0, 5}},
  };
  // For land units the per-ten value is the table value divided by 10 with the rest dropped, and
  // the whole is that times strength / 10, rounded half up. So 35 gives 3, then 30 at strength
  // 100, and 30 at strength 15 gives 3, then 4.5, which becomes 5. Air units skip the first
  // division: 4 at strength 12 gives 4.8, so 5.
  for (const Case& c : cases) {
    UnitWorld w;
    // A type takes 25 slots, five levels of five counters, and the air types have their own table
    // starting at type 20. Type 2 at level 2 lies 2 x 25 + 5 = 55 slots after the land base.
    int slot = c.type < 20 ? kSlot_UnitComposition_UnitType0_Level1 + c.type * 25 + (c.level - 1) * 5
                           : kSlot_UnitComposition_UnitType20_Level1 + (c.type - 20) * 25 + (c.level - 1) * 5;
    for (int i = 0; i < 5; ++i) w.setInt(slot + i, c.values[i]);
    cJednostka* u = c.type < 20 ? static_cast<cJednostka*>(w.land(1, 1, 1, c.type)) : w.air(1, 1, 1, c.type);
    u->level = c.level;
    u->strengthValue = c.strength;
    int32_t per10[5];
    u->getCompositionPer10(per10);
    sUnitComposition whole;
    u->getComposition(whole);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(per10[i], c.per10[i]) << c.what << " counter " << i;
      EXPECT_EQ(whole[i], c.whole[i]) << c.what << " counter " << i;
    }
  }
  UnitWorld w;
  // Type 0 is filled here so that a harbour reading that table would come out with soldiers
  // instead of empty.
  w.setInt(kSlot_UnitComposition_UnitType0_Level1, 1000);
  sUnitComposition none;
  w.land<cMulberry>(1, 2, 2, UT_MULBERRY)->getComposition(none);
  EXPECT_TRUE(none.isEmpty());
}

TEST(CompositionTest, Formatting) {
  sUnitComposition air{0, 0, 0, 0, 7};
  std::wstring out;
  formatComposition(out, air, false);
  EXPECT_EQ(out, text("composition_planes") + L" 7");
  formatComposition(out, air, true);
  EXPECT_EQ(out, text("composition_soldiers") + L" 0\n" + text("composition_tanks") + L" 0\n" +
                     text("composition_artillery") + L" 0\n" + text("composition_afv") + L" 0\n" +
                     text("composition_planes") + L" 7");
  sUnitComposition land{500, 3, 0, 2, 0};
  // The newline belongs to the first four counters and not to the planes, so this text ends with
  // one while the air texts above do not.
  formatComposition(out, land, false);
  EXPECT_EQ(out, text("composition_soldiers") + L" 500\n" + text("composition_tanks") + L" 3\n" +
                     text("composition_afv") + L" 2\n");
  std::vector<std::wstring> rows;
  formatCompositionCsv(land, false, rows);
  EXPECT_EQ(rows, (std::vector<std::wstring>{text("composition_soldiers_csv") + L";500",
                                             text("composition_tanks_csv") + L";3",
                                             text("composition_afv_csv") + L";2"}));
  // The call replaces the rows: the three from before are gone, and the flag gives a row to each
  // of the five zero counters.
  formatCompositionCsv(sUnitComposition{}, true, rows);
  EXPECT_EQ(rows.size(), 5u);
  // The result is the argument minus the object: 0 - 500 = -500 soldiers, 7 - 0 = 7 planes. The
  // object keeps its values, which sum() reads next.
  EXPECT_EQ(land.difference(air), (sUnitComposition{-500, -3, 0, -2, 7}));
  EXPECT_EQ(land.sum(air), (sUnitComposition{500, 3, 0, 2, 7}));
  land.clear();
  EXPECT_TRUE(land.isEmpty());
  EXPECT_FLOAT_EQ(ceilFloat(2.1f), 3.0f);
  EXPECT_FLOAT_EQ(ceilFloat(-2.1f), -2.0f);
}

}  // namespace
