// The sample scenario's rule constants read the way their rules read them: the supply tables run
// with the supply, the combat tables with their dice and columns, and no value turns its rule
// off at the values a game holds. consts.ini is also the other samples' and the generated game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "countries/game_consts.h"
#include "test_paths.h"

namespace {

using namespace vh;

std::filesystem::path sampleDir() {
  return std::filesystem::path(vhtest::sourceDir()) / "data" / "scenarios" / "Sample1939";
}

// The global record and every country's own file beside a sample's countries, read over it.
struct SampleRecords {
  sGameConsts global;
  std::vector<std::pair<std::string, sGameConsts>> countries;
  SampleRecords() {
    EXPECT_TRUE(global.load(sampleDir()).ok());
    for (const auto& folder : std::filesystem::directory_iterator(sampleDir().parent_path())) {
      if (!folder.is_directory()) continue;
      for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = file.path().stem().string();
        if (name.rfind("consts_", 0) != 0 || file.path().extension() != ".ini") continue;
        const std::wstring country = widen(name.substr(7));
        auto& [who, k] =
            countries.emplace_back(folder.path().filename().string() + " " + name.substr(7), global);
        EXPECT_TRUE(k.load(folder.path(), &country, &global).ok()) << who;
      }
    }
    // Britannia and Germania at least, so the checks never run on no file.
    EXPECT_GE(countries.size(), 2u);
  }
  std::vector<std::pair<std::string, const sGameConsts*>> all() const {
    std::vector<std::pair<std::string, const sGameConsts*>> out{{"global", &global}};
    for (const auto& [who, k] : countries) out.emplace_back(who, &k);
    return out;
  }
};

double value(const sGameConsts& k, const std::string& name) {
  const std::optional<sConstKey> key = k.findKey(name);
  EXPECT_TRUE(key.has_value()) << name;
  return key ? k.readValue(*key) : 0.0;
}

TEST(SampleConsts, EverySupplyTableRunsWithTheSupply) {
  SampleRecords r;
  for (const auto& [who, k] : r.all()) {
    for (int s = 1; s < kSupplyLevels; ++s) {
      // A unit with some supply never fights worse than one with none or with less.
      EXPECT_GE(k->supplyRow(ST_EFFECTIVITY, s), k->supplyRow(ST_EFFECTIVITY, s - 1)) << who << " " << s;
      if (s == 1) continue;  // row 0 of the other tables is the loader's, not the file's
      EXPECT_LE(k->supplyRow(ST_ACTION_POINTS, s), k->supplyRow(ST_ACTION_POINTS, s - 1)) << who << " " << s;
      EXPECT_GE(k->supplyRow(ST_AIR_COLUMN_SHIFT, s), k->supplyRow(ST_AIR_COLUMN_SHIFT, s - 1))
          << who << " " << s;
      EXPECT_GE(k->supplyRow(ST_AIR_STRIKE, s), k->supplyRow(ST_AIR_STRIKE, s - 1)) << who << " " << s;
    }
    // The air strike's supply term multiplies the strike: a well-supplied bomber strikes whole.
    EXPECT_EQ(k->supplyRow(ST_AIR_STRIKE, 45), 100) << who;
    EXPECT_GT(k->supplyRow(ST_AIR_STRIKE, 5), 0) << who;
    EXPECT_GE(k->supplyRow(ST_EFFECTIVITY, 50), 90) << who;
  }
}

TEST(SampleConsts, CombatTablesRunWithTheirDiceAndColumns) {
  SampleRecords r;
  const sGameConsts& k = r.global;
  const std::string land = "CRTDefenderLossesInLandCombatForDiceRolls/Odds",
                    back = "CRTAttackerLossesInLandCombatForDiceRolls/Odds";
  for (int odds = 1; odds <= 7; ++odds)
    for (int die = 2; die <= 6; ++die) {
      auto at = [&](const std::string& table, int o, int d) {
        return value(k, table + std::to_string(o) + "to1[" + std::to_string(d) + "]");
      };
      // The defender's losses by the attacker's die, the attacker's by the defender's die: the
      // computer's die bonus must help the computer's side.
      EXPECT_GE(at(land, odds, die), at(land, odds, die - 1)) << odds << ":1 die " << die;
      EXPECT_GE(at(back, odds, die), at(back, odds, die - 1)) << odds << ":1 die " << die;
      if (odds > 1) {
        EXPECT_GE(at(land, odds, die), at(land, odds - 1, die)) << odds << ":1 die " << die;
        EXPECT_LE(at(back, odds, die), at(back, odds - 1, die)) << odds << ":1 die " << die;
      }
    }
  for (int column = -3; column <= 4; ++column)
    for (int die = 1; die <= 6; ++die) {
      auto at = [&](const char* side, int c) {
        return value(k, std::string("CRT") + side + "LossesInAirCombatForDiceRolls/Column" +
                            std::to_string(c) + "[" + std::to_string(die) + "]");
      };
      EXPECT_GE(at("Defender", column), at("Defender", column - 1)) << column << " die " << die;
      EXPECT_LE(at("Attacker", column), at("Attacker", column - 1)) << column << " die " << die;
    }
  // The strike's column grows with the struck unit's level and strength: the better unit fires
  // back more and is shaken less; and a strike never digs the unit in.
  for (int column = 2; column <= 5; ++column)
    for (int die = 1; die <= 6; ++die) {
      auto at = [&](const char* table, int c) {
        return value(k, std::string("CRTInAirStrikeForDiceRolls/") + table + std::to_string(c) + "[" +
                            std::to_string(die) + "]");
      };
      EXPECT_GE(at("AttackerLossesColumn", column), at("AttackerLossesColumn", column - 1))
          << column << " die " << die;
      EXPECT_LE(at("DefenderEffectivenessLossesColumn", column),
                at("DefenderEffectivenessLossesColumn", column - 1))
          << column << " die " << die;
    }
  EXPECT_LE(k.getInt(kSlot_CRTInAirStrikeForDiceRolls_FortsOrDigModifier), 0);
  for (int column = 2; column <= 7; ++column)
    EXPECT_GE(value(k, "LandUnitRetreat/AfterBattleRetreatModifierColumn" + std::to_string(column)),
              value(k, "LandUnitRetreat/AfterBattleRetreatModifierColumn" + std::to_string(column - 1)))
        << column;
}

TEST(SampleConsts, NoValueTurnsItsRuleOffAtTheValuesAGameHolds) {
  SampleRecords r;
  for (const auto& [who, k] : r.all()) {
    // A bomber against the best interceptor, both at full strength and of level 3: such a
    // supporting strike must count as effective.
    const double full = value(*k, "MaximumStrengthOfAirUnits/UnitType21") + 3;
    const double fighter = value(*k, "MaximumStrengthOfAirUnits/UnitType20") + 3;
    EXPECT_LE(value(*k, "AirstrikeConsideredEffective/StrengthAndLevel"), full / fighter) << who;
    // Each type upgrade leads from a division to its corps, never back to infantry.
    for (int from = 0; from < 7; ++from)
      for (int to = 0; to < 7; ++to)
        if (k->upgradeFlag(from, to)) {
          EXPECT_EQ(to, from + 1) << who << " " << from << " to " << to;
        }
  }
}

}  // namespace
