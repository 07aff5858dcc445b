// The computer opponent's per-country block and its form in ai_data.csv.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "base/text.h"
#include "countries/ai_data.h"

using vh::sCountryAiData;

namespace {

// Cities stand in as distinct addresses; the blocks never look inside them.
struct FakeCities {
  // Only the addresses of these ints are used. They are elements of one array, so the three
  // pointers differ, and they belong to this object: blocks can be compared city by city only if
  // both were filled through the same FakeCities.
  int storage[3] = {};
  // The two maps hold the same pairing in opposite directions, one for reading coordinates and one
  // for writing them; add() fills both, so neither may be changed alone.
  std::map<std::pair<int, int>, vh::cCity*> at;
  std::map<const vh::cCity*, std::pair<int, int>> pos;
  vh::sAiCityAccess access;

  FakeCities() {
    add(0, 10, 4);  // a port
    add(1, 11, 5);  // a port
    add(2, 20, 8);  // inland
    // The three callbacks capture this, so a copy of a FakeCities would go on asking the original.
    // The helpers take it by reference.
    access.cityAt = [this](int c, int r) {
      auto it = at.find({c, r});
      // Coordinates without a city give a null pointer, which the reader must turn into its "no
      // city at coords" error.
      return it == at.end() ? nullptr : it->second;
    };
    access.isPort = [this](const vh::cCity* c) { return c != city(2); };
    // at() throws for a pointer that add() never registered, so a stray city stops the test
    // instead of being written with made-up coordinates.
    access.position = [this](const vh::cCity* c) { return pos.at(c); };
  }
  vh::cCity* city(int i) { return reinterpret_cast<vh::cCity*>(&storage[i]); }
  void add(int i, int c, int r) {
    at[{c, r}] = city(i);
    pos[city(i)] = {c, r};
  }
};

// Reads the text into the blocks in place and returns the message, empty on success. Country n
// fills blocks[n - 1], so the vector's size sets which country numbers exist.
std::wstring read(const std::string& text, std::vector<sCountryAiData>& blocks, FakeCities& cities) {
  std::vector<sCountryAiData*> ptrs;
  for (auto& b : blocks) ptrs.push_back(&b);
  return vh::readAiDataBlocks(text, ptrs, cities.access).message;
}

}  // namespace

TEST(AiData, DefaultsAndListLookup) {
  sCountryAiData d;
  EXPECT_EQ(d.MaxNumberOfFrontsForSeaInvasion, 2);
  EXPECT_EQ(d.CurrentSeaInvasionTarget, -1);
  EXPECT_EQ(d.DesiredTechLevels, (std::array<int, 7>{1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(d.NewUnitPurchaseData[2], (vh::sAiPurchaseData{99, -1.0f}));
  EXPECT_FLOAT_EQ(d.SafeDistanceMultiplierForAirUnitWithdraw, 0.7f);
  EXPECT_EQ(d.findListValue(3), 0);
  d.SeaZonesToPatrol = {{3, 7}, {3, 9}};
  // Key 3 is listed twice, and the first pair wins: 7, not 9. A key that is missing gives 0, as
  // checked above on the empty list.
  EXPECT_EQ(d.findListValue(3), 7);
}

TEST(AiData, BlockLines) {
  struct Row {
    const char* line;
    std::function<void(const sCountryAiData&)> check;
  } rows[] = {
      {"DesiredLandForcesStructure;1;2;3;4;5;6",
       [](const sCountryAiData& d) {
         // Five slots take six values: the sixth wraps round to slot 0 and replaces the 1.
         EXPECT_EQ(d.DesiredLandForcesStructure, (std::array<int, 5>{6, 2, 3, 4, 5}));
       }},
      {"DesiredTechLevels;1;2;3;4;5;6;7;8",
       [](const sCountryAiData& d) {
         // The same wrap with seven slots: the eighth value, at index 7, lands in slot 7 % 7 = 0.
         EXPECT_EQ(d.DesiredTechLevels, (std::array<int, 7>{8, 2, 3, 4, 5, 6, 7}));
       }},
      {"ShoreBombardmentSingleUse;50;25;75",
       [](const sCountryAiData& d) {
         // The file holds percentages, the block fractions: 50 becomes 0.5. The surplus 75 is
         // dropped here; had it wrapped, slot 0 would hold 0.75.
         EXPECT_FLOAT_EQ(d.ShoreBombardmentSingleUse[0], 0.5f);
         EXPECT_FLOAT_EQ(d.ShoreBombardmentSingleUse[1], 0.25f);
       }},
      {"CurrentTargets;1;2;3;4;5",
       [](const sCountryAiData& d) {
         // Values are taken three at a time, and the incomplete group 4;5 adds nothing.
         EXPECT_EQ(d.CurrentTargets, (std::list<vh::sAiTriple>{{1, 2, 3}}));
       }},
      {"DoNotAttackCities;10", [](const sCountryAiData& d) { EXPECT_TRUE(d.DoNotAttackCities.empty()); }},
      {"SeaZonesToPatrol;4;40;5", [](const sCountryAiData& d) { EXPECT_EQ(d.findListValue(4), 40); }},
      {"NewUnitPurchaseData;1;0.5;2;1.5;3;2.5;9",
       [](const sCountryAiData& d) {
         // Values pair up as count and fraction slot by slot; the lone 9 has no partner and leaves
         // slot 0 as it was.
         EXPECT_EQ(d.NewUnitPurchaseData[0], (vh::sAiPurchaseData{1, 0.5f}));
         EXPECT_EQ(d.NewUnitPurchaseData[2], (vh::sAiPurchaseData{3, 2.5f}));
       }},
      {"MaxSafeMoveCost;4;6", [](const sCountryAiData& d) { EXPECT_EQ(d.MaxSafeMoveCost, 6); }},
      {"MakesSeaInvasions;2", [](const sCountryAiData& d) { EXPECT_TRUE(d.MakesSeaInvasions); }},
      {"CarrierTargetsPriorities;9;8;7;6;5;4;3;2;1;0",
       [](const sCountryAiData& d) { EXPECT_EQ(d.CarrierTargetsPriorities[8], 1); }},
      {"CountriesToPress;3;;4",
       [](const sCountryAiData& d) {
         // An empty column is skipped, not read as country 0.
         EXPECT_EQ(d.CountriesToPress, (std::list<int>{3, 4}));
       }},
      {"Unknown", [](const sCountryAiData& d) { EXPECT_EQ(d.MaxSafeMoveCost, 5); }},  // a name without value
  };
  for (const Row& r : rows) {
    // Cities and blocks are made afresh for each row, so a value set by one line can't satisfy the
    // check of another.
    FakeCities cities;
    std::vector<sCountryAiData> blocks(2);
    EXPECT_EQ(read(std::string("# ai data\r\nCountry;2\r\n") + r.line + "\r\n", blocks, cities), L"")
        << r.line;
    r.check(blocks[1]);
    EXPECT_EQ(blocks[0].DesiredLandForcesStructure, sCountryAiData().DesiredLandForcesStructure) << r.line;
  }
}

TEST(AiData, ErrorsNameTheLine) {
  struct Row {
    const char* text;
    std::wstring error;
  } rows[] = {
      {"# ai data\r\nCountry;1\r\nMakesSeaInvasions;1\r\nFlies;1",
       L"ERROR: line 4 in ai_data.csv has incorrect variable name (Flies)!"},
      {"Country;1\r\nDoNotAttackCitiesMode;3",
       L"ERROR (air_data.csv, line 2): nieprawidlowy tryb '3' miast obronnych"},
      {"Country;1\r\nExtraCitiesToGarrison;10;4;9;9",
       L"ERROR (ai_data.csv, line 2): There is no city at coords (9,9)"},
      {"Country;1\r\n\r\nObligatorySeaInvasionTargets;20;8",
       L"ERROR(ai_data.csv, line 3): City at coords (20, 8) is not a port"},
      {"Country;3\r\nMaxSafeMoveCost;1",
       L"ERROR: line 1 in ai_data.csv names country 3, which is not in the country list"},
      {"MaxSafeMoveCost;1", L"ERROR: line 1 in ai_data.csv sets MaxSafeMoveCost before a Country line"},
  };
  for (const Row& r : rows) {
    FakeCities cities;
    std::vector<sCountryAiData> blocks(2);
    EXPECT_EQ(read(r.text, blocks, cities), r.error) << r.text;
  }
}

TEST(AiData, WrittenBlocksReadBackToTheSameValues) {
  FakeCities cities;
  std::vector<sCountryAiData> blocks(2);
  sCountryAiData& d = blocks[1];
  d.MakesSeaInvasions = true;
  d.DoNotAttackCities = {cities.city(2)};
  d.ExtraCitiesToGarrison = {cities.city(0), cities.city(2)};
  d.ObligatorySeaInvasionTargets = {cities.city(1)};
  d.CurrentTargets = {{1, 2, 3}};
  d.SeaZonesToPatrol = {{5, 50}};
  d.PurchaseQueue = {2, 2, 40};
  d.CountriesToPress = {1};
  d.ShoreBombardmentSingleUse = {0.5f, 0.25f};
  d.NewUnitPurchaseData[1] = {4, 0.75f};
  d.DoNotAttackCitiesMode = 2;
  // 0.8125 is 13/16, exact in binary and short in decimal, so a difference after the round trip
  // comes from the format and not from rounding.
  d.SafeDistanceMultiplierForAirUnitWithdraw = 0.8125f;
  d.SeaZoneToPatrolEnemyBomberMaxValue = 80.5f;

  std::string text = vh::writeAiDataBlocks({&blocks[0], &blocks[1]}, cities.access);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this prefix.
  EXPECT_EQ(
      text.rfind("# ai data\r\nCountry;1\r\nMakesSeaInvasions;0\r\nMaxNumberOfFrontsForSeaInvasion;2\r\n"
                 "FortLevelToHoldAtAllCost;5\r\nDesiredLandForcesStructure;10;20;30;20;10\r\n",
                 0),
      0u)
      << text;  // empty lists are left out
  EXPECT_NE(text.find("\r\nShoreBombardmentSingleUse;50.000000;25.000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nExtraCitiesToGarrison;10;4;20;8\r\n"), std::string::npos);
  // The tail is 27 characters: 2 for the line break, 22 for the name and 3 for ";0;". The text
  // thus ends in a semicolon without a line break, and the reader must accept that.
  EXPECT_EQ(text.substr(text.size() - 27), "\r\nOverrideNavalSupremacy;0;");

  std::vector<sCountryAiData> back(2);
  // The same cities object serves both directions, since the city lists below are compared by
  // pointer.
  ASSERT_EQ(read(text, back, cities), L"");
  const sCountryAiData& b = back[1];
  EXPECT_EQ(b.MakesSeaInvasions, true);
  EXPECT_EQ(b.DoNotAttackCities, d.DoNotAttackCities);
  EXPECT_EQ(b.ExtraCitiesToGarrison, d.ExtraCitiesToGarrison);
  EXPECT_EQ(b.ObligatorySeaInvasionTargets, d.ObligatorySeaInvasionTargets);
  EXPECT_EQ(b.CurrentTargets, d.CurrentTargets);
  EXPECT_EQ(b.SeaZonesToPatrol, d.SeaZonesToPatrol);
  EXPECT_EQ(b.PurchaseQueue, d.PurchaseQueue);
  EXPECT_EQ(b.CountriesToPress, d.CountriesToPress);
  EXPECT_EQ(b.ShoreBombardmentSingleUse, d.ShoreBombardmentSingleUse);
  EXPECT_EQ(b.NewUnitPurchaseData, d.NewUnitPurchaseData);
  EXPECT_EQ(b.DoNotAttackCitiesMode, 2);
  EXPECT_FLOAT_EQ(b.SafeDistanceMultiplierForAirUnitWithdraw, 0.8125f);
  EXPECT_FLOAT_EQ(b.SeaZoneToPatrolEnemyBomberMaxValue, 80.5f);
  // Country 2's list must not spill into the block of country 1.
  EXPECT_TRUE(back[0].CountriesToPress.empty());
}

// A field must be a number to its last character, so "4x" and the decimal comma in "2,5" are
// refused. Columns count from 1 with the name as the first; in the pair 10;x4 the bad half is
// therefore column 3.
TEST(AiData, AValueThatIsNoNumberNamesLineAndColumn) {
  struct Row {
    const char* text;
    std::wstring error;
  } rows[] = {
      {"Country;1\r\nMaxSafeMoveCost;4x",
       L"ERROR: ai_data.csv line 2, column 2 (MaxSafeMoveCost): \"4x\" is not a number"},
      {"Country;1\r\nDesiredTechLevels;1;2;three",
       L"ERROR: ai_data.csv line 2, column 4 (DesiredTechLevels): \"three\" is not a number"},
      {"Country;1\r\nMinRatioToPatchFront;2,5",
       L"ERROR: ai_data.csv line 2, column 2 (MinRatioToPatchFront): \"2,5\" is not a number"},
      {"Country;one\r\nMaxSafeMoveCost;1",
       L"ERROR: ai_data.csv line 1, column 2 (Country): \"one\" is not a number"},
      {"Country;1\r\nDoNotAttackCities;10;x4",
       L"ERROR: ai_data.csv line 2, column 3 (DoNotAttackCities): \"x4\" is not a number"},
  };
  for (const Row& r : rows) {
    FakeCities cities;
    std::vector<sCountryAiData> blocks(2);
    EXPECT_EQ(read(r.text, blocks, cities), r.error) << r.text;
  }
}

// Lists longer than one record the reader takes (the targets: 1.2 MB on one line) are written
// over several lines and read back whole.
TEST(AiData, LongListsReadBackWhole) {
  FakeCities cities;
  std::vector<sCountryAiData> blocks(1);
  sCountryAiData& d = blocks[0];
  for (int i = 0; i < 50000; ++i) d.CurrentTargets.push_back({i, -i, 1000000 + i});
  for (int i = 0; i < 3000; ++i) {
    // The three cities repeat a thousand times each, so the reader must keep duplicates and their
    // order.
    d.ExtraCitiesToGarrison.push_back(cities.city(i % 3));
    d.SeaZonesToPatrol.push_back({i, 2 * i});
    // Seven digits and a separator make 8 characters an entry, about 24,000 for this queue.
    d.PurchaseQueue.push_back(1000000 + i);
  }
  const std::string text = vh::writeAiDataBlocks({&blocks[0]}, cities.access);
  std::vector<sCountryAiData> back(1);
  // A list split over several lines repeats its name, so each further line must append to the list
  // and not replace it.
  ASSERT_EQ(read(text, back, cities), L"");
  EXPECT_EQ(back[0].ExtraCitiesToGarrison, d.ExtraCitiesToGarrison);
  EXPECT_EQ(back[0].CurrentTargets, d.CurrentTargets);
  EXPECT_EQ(back[0].SeaZonesToPatrol, d.SeaZonesToPatrol);
  EXPECT_EQ(back[0].PurchaseQueue, d.PurchaseQueue);
}
