// The country object: clamped adders, the play-by-e-mail rule, names, patterns and copies.
#include <gtest/gtest.h>

#include <functional>

#include "base/string_base.h"
#include "countries/world.h"
#include "dialogs/panel.h"
#include "gui/texture_slot.h"
#include "world/city.h"
#include "world/map.h"

using namespace vhtest;
using vh::cCountry;

// Alliance entry, political strength and unrest are held within 0 to 100, while the point stocks
// take any sum: 5 - 10 leaves -5 diplomacy points. Each row gets a new country, so those that set
// no starting value count from 0.
TEST(Country, AddersClampPoliticalValuesOnly) {
  struct Row {
    const char* what;
    std::function<void(cCountry&)> act;
    std::function<double(const cCountry&)> read;
    double expected;
  } rows[] = {
      {"entry beyond 100",
       [](cCountry& c) {
         c.allianceEntry = 90;
         c.addAllianceEntry(20);
       },
       [](const cCountry& c) { return c.allianceEntry; }, 100},
      {"entry below 0",
       [](cCountry& c) {
         c.allianceEntry = 10;
         c.addAllianceEntry(-20);
       },
       [](const cCountry& c) { return c.allianceEntry; }, 0},
      {"strength beyond 100",
       [](cCountry& c) {
         c.politicalStrength = 95;
         c.addPoliticalStrength(10);
       },
       [](const cCountry& c) { return c.politicalStrength; }, 100},
      {"strength below 0",
       [](cCountry& c) {
         c.politicalStrength = 5;
         c.addPoliticalStrength(-10);
       },
       [](const cCountry& c) { return c.politicalStrength; }, 0},
      {"unrest set to -5", [](cCountry& c) { c.setSocialUnrest(-5); },
       [](const cCountry& c) { return c.socialUnrest; }, 0},
      {"unrest set to 250", [](cCountry& c) { c.setSocialUnrest(250); },
       [](const cCountry& c) { return c.socialUnrest; }, 100},
      {"unrest added past 100",
       [](cCountry& c) {
         c.setSocialUnrest(99.5f);
         c.addSocialUnrest(1);
       },
       [](const cCountry& c) { return c.socialUnrest; }, 100},
      {"unrest added within",
       [](cCountry& c) {
         c.setSocialUnrest(10);
         c.addSocialUnrest(2.5f);
       },
       [](const cCountry& c) { return c.socialUnrest; }, 12.5},
      {"DP may go negative",
       [](cCountry& c) {
         c.diplomacyPoints = 5;
         c.addDiplomacyPoints(-10);
       },
       [](const cCountry& c) { return c.diplomacyPoints; }, -5},
      {"PP unclamped",
       [](cCountry& c) {
         c.productionPoints = 1.5;
         c.addProductionPoints(-3.25);
       },
       [](const cCountry& c) { return c.productionPoints; }, -1.75},
      {"SMP", [](cCountry& c) { c.addStrategicMovePoints(-4); },
       [](const cCountry& c) { return c.strategicMovePoints; }, -4},
      {"STP", [](cCountry& c) { c.addSeaTransportPoints(7); },
       [](const cCountry& c) { return c.seaTransportPoints; }, 7},
      {"AIP", [](cCountry& c) { c.addAmphibiousPoints(2); },
       [](const cCountry& c) { return c.amphibiousPoints; }, 2},
  };
  for (const Row& r : rows) {
    cCountry c;
    r.act(c);
    // Expected values such as 12.5 and -1.75 are exact in binary, so reading a float field as a
    // double does not disturb the comparison.
    EXPECT_DOUBLE_EQ(r.read(c), r.expected) << r.what;
  }
}

// Outside play by e-mail the human flag alone decides. In play by e-mail the country must also
// have an alliance other than 0, and an alliance without the flag is not enough, as the row with
// alliance 6 shows.
TEST(Country, HumanControlInPlayByEmailNeedsAnAlliance) {
  struct Row {
    bool pbem;
    int alliance;
    bool human, expected;
  } rows[] = {
      {false, 0, true, true}, {false, 1, true, true},  {true, 0, true, false},
      {true, 1, true, true},  {true, 6, false, false}, {false, 0, false, false},
  };
  for (const Row& r : rows) {
    World w;
    w.add({{L"Alpha", r.alliance, 0, 0, 50, 0}});
    w.game->playByEmail = r.pbem;
    w.c(1).humanControlled = r.human;
    EXPECT_EQ(w.c(1).isHumanControlled(), r.expected) << r.pbem << " " << r.alliance << " " << r.human;
  }
  // A neutral that joins its bloc becomes playable by its human.
  World w;
  w.add({{L"Lead", 4, 0, 1, 50, 0}, {L"Neutral", 0, 3, 1, 50, 0}});
  w.game->playByEmail = true;
  w.c(2).humanControlled = true;
  // Nothing but the alliance changes between the two checks and the flag stays set, so the answer
  // follows the present state and a remembered one would go stale.
  EXPECT_FALSE(w.c(2).isHumanControlled());
  w.c(2).joinAlliance(1);
  EXPECT_TRUE(w.c(2).isHumanControlled());
}

TEST(Country, DisplayNameIsTheStringBaseTextWhenThereIsOne) {
  World w;
  std::vector<vh::sLangDbRecord> records = {{"country_britannia", L"Britannia"}};
  writeFile(w.dir / "lang_ENG.db", *vh::buildLangDb(records));
  vh::stringBase().load(vh::pathToWide(w.dir.path() / "lang_LANGID.db"), true);
  cCountry keyed, plain;
  keyed.name = L"country_britannia";
  plain.name = L"Gallia";
  // The log starts afresh here, so what is found below comes from the two getDisplayName calls.
  // The plain name has no text in the string base; it is returned as it is and logs no marker.
  resetLog(w.dir);
  EXPECT_EQ(plain.getDisplayName(), L"Gallia");
  EXPECT_EQ(readLogText().find(L"TESTTESTTEST"), std::wstring::npos);
  EXPECT_EQ(keyed.getDisplayName(), L"Britannia");
  std::wstring log = readLogText();
  // Each search starts where the one before it hit, so the three must appear in this order:
  // marker, the text found, second marker.
  size_t a = log.find(L"TESTTESTTEST"), b = log.find(L"Britannia", a), c = log.find(L"TESTTESTTEST 2", b);
  EXPECT_TRUE(a != std::wstring::npos && b != std::wstring::npos && c != std::wstring::npos)
      << vh::toUtf8(log);
}

// The setter takes a slot but the getter takes a unit type, and the two number ranges differ: type
// 60 reads slot 16, type 22 slot 9 and type 45 slot 15.
TEST(Country, UnitNamePatternsBySlot) {
  cCountry c;
  c.setUnitNamePattern(16, L"%i. Garrison");
  c.setUnitNamePattern(9, L"%i. Air Fleet");
  c.setUnitNamePattern(15, L"HMS %s");
  c.setUnitNamePattern(17, L"nowhere");  // no such slot
  EXPECT_EQ(*c.getUnitNamePattern(60), L"%i. Garrison");
  EXPECT_EQ(*c.getUnitNamePattern(22), L"%i. Air Fleet");
  EXPECT_EQ(*c.getUnitNamePattern(45), L"HMS %s");
  EXPECT_EQ(*c.getUnitNamePattern(7), L"Unknown");
  EXPECT_EQ(*c.getUnitNamePattern(23), L"Unknown");
  // A lookup can miss in two ways: types 7 and 23 give a pointer to "Unknown", but type 0 gives
  // null, so a caller has to test the pointer before dereferencing it.
  EXPECT_EQ(c.getUnitNamePattern(0), nullptr);
}

TEST(Country, MoveTakesOverTheTexturesAndTheRest) {
  cCountry a;
  a.name = L"Alpha";
  a.setUnitNamePattern(3, L"%i. Corps");
  a.flagTexture = std::make_unique<vh::cTextureSlot>();
  a.unitsSkinTexture = std::make_unique<vh::cTextureSlot>();
  a.armySize = 12;
  a.aiData.CountriesToPress = {3, 4};
  a.consts.setByName("Diplomacy/ElectionsAdd", "7");
  // The raw pointer is taken before the move because a's unique_ptr is empty afterwards. Equal
  // addresses show that the texture changed owner and was not copied.
  vh::cTextureSlot* flag = a.flagTexture.get();
  cCountry b(std::move(a));
  EXPECT_EQ(b.flagTexture.get(), flag);
  EXPECT_NE(b.unitsSkinTexture, nullptr);
  // The army size is not taken over: b has 0 although a held 12.
  EXPECT_EQ(b.armySize, 0);
  EXPECT_EQ(b.name, L"Alpha");
  ASSERT_NE(b.getUnitNamePattern(3), nullptr);
  EXPECT_EQ(*b.getUnitNamePattern(3), L"%i. Corps");
  EXPECT_EQ(b.aiData.CountriesToPress, (std::list<int>{3, 4}));
  // The constant was set by its path name as text and is read here through its slot, so name and
  // slot must go on meaning the same entry.
  EXPECT_FLOAT_EQ(b.consts.getReal(vh::kSlot_Diplomacy_ElectionsAdd), 7.0f);
  // Without a flag of its own a country shows the game-wide default.
  EXPECT_EQ(cCountry().getFlagTexture(), vh::globalTextureSlot(vh::kSlotUnknownFlag).texture.get());
}

TEST(Country, AiCityListsAndBlocPresence) {
  World w;
  w.add({{L"Alpha", 1, 0, 1, 50, 0}, {L"Beta", 0, 1, 0, 50, 0}});
  EXPECT_TRUE(w.c(1).isBlocRepresented());   // a member alone counts itself
  EXPECT_FALSE(w.c(2).isBlocRepresented());  // never without alliance

  // The game owns the cities, while the AI lists hold plain pointers to them, so a city has to
  // outlive its entries in those lists.
  auto* a = w.game->cities.emplace_back(std::make_unique<vh::cCity>()).get();
  a->col = 3, a->row = 4;
  auto* b = w.game->cities.emplace_back(std::make_unique<vh::cCity>()).get();
  b->col = 5, b->row = 6;
  w.c(1).aiData.ExtraCitiesToGarrison = {b};
  w.c(1).aiData.DoNotAttackCities = {a, b, a};
  // b is found through ExtraCitiesToGarrison. a stands twice in DoNotAttackCities and is still not
  // found, so that list plays no part in this check.
  EXPECT_TRUE(w.c(1).isCityInAiList(b));
  EXPECT_FALSE(w.c(1).isCityInAiList(a));
  // Removal goes by coordinates, not by pointer: (3, 4) is a's hex, so {a, b, a} becomes {b, a}. A
  // hex with no listed city, such as (9, 9) below, leaves the list as it was.
  w.c(1).removeAiCoordinate(3, 4);  // the first city on that hex only
  EXPECT_EQ(w.c(1).aiData.DoNotAttackCities, (std::vector<vh::cCity*>{b, a}));
  w.c(1).removeAiCoordinate(9, 9);
  EXPECT_EQ(w.c(1).aiData.DoNotAttackCities.size(), 2u);
}

// The areas are numbered 0 to 6. A write to area 7 is dropped and a read of it gives 0.
TEST(Country, TechLevelsAndDoctrineMonths) {
  cCountry c;
  c.setTechLevel(6, 2);
  c.setTechLevel(7, 9);
  EXPECT_EQ(c.getTechLevel(6), 2);
  EXPECT_EQ(c.getTechLevel(7), 0);
  // The current level is the index into this table, so level 2 gives 14. Level 5 lies past the
  // last of the five entries and gives -1, meaning there is no further level.
  c.doctrineMonths = {0, 6, 14, 24, 36};
  c.setTechLevel(vh::TB_LAND_DOCTRINE, 2);
  EXPECT_EQ(c.getMonthsToNextDoctrineLevel(), 14);
  c.setTechLevel(vh::TB_LAND_DOCTRINE, 5);
  EXPECT_EQ(c.getMonthsToNextDoctrineLevel(), -1);
}

TEST(Country, UnsafeNamesNeverBecomeFlagPaths) {
  World w;
  // The flags folder is created first so that its absence cannot explain the null texture; the log
  // line then ties the result to the refused name.
  std::filesystem::create_directories(w.dir / "data/gfx/Flags");
  cCountry c;
  c.name = L"..";
  c.loadFlagTexture(L"Sample1939");
  EXPECT_EQ(c.flagTexture, nullptr);
  EXPECT_NE(readLogText().find(L"refused as a file name"), std::wstring::npos);
}

TEST(Country, SurrenderTestAndLargestSupplyCity) {
  World w;
  w.add({{L"Alpha", 4, 0, 1, 50, 0}, {L"Beta", 5, 1, 2, 50, 0}, {L"End", 0, 0, 0, -1, 0}});
  w.game->map = std::make_unique<vh::cMap>(6, 1);
  struct C {
    int col, type, vp;
    float pp;
    int owner, controller;
  } cities[] = {
      {0, vh::CT_RESOURCES, 5, 90, 1, 1},  // a resources city does not count for surrender
      {1, vh::CT_NORMAL, 0, 80, 1, 1},     // nor one without victory points
      {2, vh::CT_SUPPLY, 3, 10, 1, 2},     // owned but lost
      {3, vh::CT_PORT, 2, 40, 2, 1},       // held but not owned
      {4, vh::CT_SUPPLY_PORT, 1, 5, 2, 1},
  };
  for (const C& c : cities) {
    auto* city = new vh::cCity();
    city->col = c.col;
    city->type = c.type;
    city->victoryPoints = c.vp;
    city->productionPoints = c.pp;
    // Owner and controller are kept on the map hex and not in the city, so the later steps change
    // a city's side by writing to its hex.
    w.game->map->getHex(c.col, 0)->ownerId = static_cast<uint8_t>(c.owner);
    w.game->map->getHex(c.col, 0)->controllerId = static_cast<uint8_t>(c.controller);
    w.game->cities.emplace_back(city);
  }
  EXPECT_FALSE(w.c(1).hasLostAllOwnCities());  // at peace
  w.setWarBoth(1, 2);
  // Of the three cities Alpha owns, only the one at column 2 has a type and victory points that
  // count, and country 2 controls it. Taking it back below is enough to turn the answer to false.
  EXPECT_TRUE(w.c(1).hasLostAllOwnCities());
  w.game->map->getHex(2, 0)->controllerId = 1;
  EXPECT_FALSE(w.c(1).hasLostAllOwnCities());
  w.setWarBoth(3, 2);
  EXPECT_FALSE(w.c(3).hasLostAllOwnCities());  // never the pseudo-country

  // Supply cities first (the supply port at column 4 beats the larger port), then the rest.
  EXPECT_EQ(w.c(1).getLargestSupplyCity(), w.game->cities[2].get());
  // Control decides here, not ownership: with column 2 lost, Alpha gets the supply port at column
  // 4, which it holds but does not own. Its 5 production points beat the port's 40 because supply
  // cities rank first.
  w.game->map->getHex(2, 0)->controllerId = 2;
  EXPECT_EQ(w.c(1).getLargestSupplyCity(), w.game->cities[4].get());
  // With both supply cities gone the rest are compared by production. The resources city at column
  // 0 has 90 and is still held, yet the normal city with 80 is chosen, so resources cities are
  // left out.
  w.game->map->getHex(4, 0)->controllerId = 2;
  EXPECT_EQ(w.c(1).getLargestSupplyCity(), w.game->cities[1].get());  // normal 80 beats port 40
  EXPECT_EQ(w.c(3).getLargestSupplyCity(), nullptr);
}

// The five refreshes come from the five point adders called while the panel is set. The first
// call, made without a panel, and the alliance entry add nothing to the count.
TEST(Country, PointAddersRefreshTheInfoPanelWhenItExists) {
  cCountry c;
  c.addDiplomacyPoints(1);  // no panel: nothing to refresh
  vh::cInfoPanel panel;
  vh::gInfoPanel = &panel;
  c.addDiplomacyPoints(1);
  c.addProductionPoints(1);
  c.addStrategicMovePoints(1);
  c.addSeaTransportPoints(1);
  c.addAmphibiousPoints(1);
  c.addAllianceEntry(1);  // not a point stock
  // The panel is a local object, so the global pointer has to be cleared before it goes out of
  // scope, or a later adder would refresh a destroyed panel.
  vh::gInfoPanel = nullptr;
  EXPECT_EQ(panel.valueRefreshes, 5);
}
