// A generated scenario written through the saved-game writer loads as the game loads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/generated_game.h"
#include "units/unit.h"
#include "world/map.h"

namespace {

namespace fs = std::filesystem;

fs::path sampleScenario() {
  return fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios" / "Sample1939";
}

TEST(GeneratedScenario, WrittenFolderLoadsWithItsSizes) {
  vhtest::TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  const fs::path folder = dir.path() / "data" / "scenarios" / "Gen20";
  {
    std::wstring error;
    auto game = vh::makeGeneratedGame({20, 20, 4, 40, 7}, sampleScenario(), &error);
    ASSERT_NE(game, nullptr) << vh::toUtf8(error);
    vh::sLoadResult w = vh::writeGeneratedScenario(*game, folder, sampleScenario());
    ASSERT_TRUE(w.ok()) << vh::toUtf8(w.message);
    game.reset();
    vh::setGame(nullptr);
  }
  for (const char* file :
       {"Info.ini", "consts.ini", "map.wim", "countries.csv", "land_units.csv", "cities.csv", "sea_nodes.csv",
        "sea_edges.csv", "fleets.csv", "commanders.csv", "flags.txt"})
    EXPECT_TRUE(fs::exists(folder / file)) << file;
  vh::sLoadRequest request{vh::pathToWide(folder) + L"\\%s", vh::LM_NEW_SCENARIO};
  std::unique_ptr<vh::cGra> game;
  vh::sLoadResult r = vh::loadGameHeadless(request, game);
  ASSERT_TRUE(r.ok()) << vh::toUtf8(r.message);
  EXPECT_EQ(game->scenarioName, L"Gen20");
  EXPECT_EQ(game->countryCount(), 4);
  EXPECT_EQ(game->map->getWidth(), 20);
  EXPECT_EQ(game->map->getHeight(), 20);
  EXPECT_EQ(game->landUnits.size(), 40u);
  EXPECT_EQ(game->cities.size(), 12u);
  game.reset();
  vh::setGame(nullptr);
  fs::current_path(old);
}

TEST(GeneratedScenario, SameSeedSameGameOtherSeedOtherScatter) {
  auto unitsOf = [](unsigned seed) {
    std::wstring error;
    auto game = vh::makeGeneratedGame({20, 20, 4, 40, seed}, sampleScenario(), &error);
    std::vector<std::pair<int, int>> at;
    if (game)
      for (const auto& u : game->landUnits) at.emplace_back(u->col, u->row);
    vh::setGame(nullptr);
    return at;
  };
  EXPECT_EQ(unitsOf(3), unitsOf(3));
  EXPECT_NE(unitsOf(3), unitsOf(4));
  EXPECT_EQ(unitsOf(3).size(), 40u);
}

}  // namespace
