#pragma once
// The sample scenario loaded as a new game through the game's own loader; the live game while
// the object exists. Hex and node finders pick test places without knowing the map.
#include <filesystem>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "test_paths.h"
#include "test_util.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace vhtest {

namespace fs = std::filesystem;

inline fs::path sampleScenario() {
  return fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios" / "Sample1939";
}

// The sample scenario loaded as a new game, the live game while it exists.
class SampleGame {
 public:
  SampleGame() : old_(fs::current_path()) {
    resetLog(dir_);
    fs::current_path(fs::path(vhtest::binaryDir()) / "game");
    vh::sLoadRequest request{vh::pathToWide(sampleScenario()) + L"\\%s", vh::LM_NEW_SCENARIO};
    vh::sLoadResult r = vh::loadGameHeadless(request, game_);
    EXPECT_TRUE(r.ok()) << vh::toUtf8(r.message);
    if (!game_) return;
    // The sample ships no human country: the player takes Britannia, as the settings ask for one.
    game_->country(1)->humanControlled = true;
    vh::setGame(game_.get());
  }
  ~SampleGame() {
    game_.reset();
    vh::setGame(nullptr);
    fs::current_path(old_);
  }
  SampleGame(const SampleGame&) = delete;
  SampleGame& operator=(const SampleGame&) = delete;
  vh::cGra& g() { return *game_; }
  vh::sHex& hex(int c, int r) { return *game_->map->getHex(c, r); }

  // The first hex (column by column) that the test accepts; (-1, -1) when none.
  template <class Pred>
  std::pair<int, int> find(Pred pred) {
    for (int c = 0; c < game_->map->getWidth(); ++c)
      for (int r = 0; r < game_->map->getHeight(); ++r)
        if (pred(*game_->map->getHex(c, r))) return {c, r};
    return {-1, -1};
  }
  std::pair<int, int> freeLand() {
    return find([](const vh::sHex& h) { return h.isLand() && !h.unit && h.controllerId != 0; });
  }
  int nodeOf(int kind) {
    for (const auto& n : game_->seaGraph.nodes)
      if (n->kind == kind) return n->id;
    return -1;
  }

 private:
  TempDir dir_;
  fs::path old_;
  std::unique_ptr<vh::cGra> game_;
};

}  // namespace vhtest
