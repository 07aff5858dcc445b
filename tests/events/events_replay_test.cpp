// The sample scenario's events over several ends of impulse: the same seed fires the same events
// with the same options, and a save and its reload in the middle change nothing after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/random.h"
#include "base/text.h"
#include "events/events_manager.h"
#include "events/sample_game.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

using Fired = std::vector<std::pair<int, int>>;  // event ID, option, in firing order

// As in the headless tools: no dialog is shown, the computer chooses for the player too.
struct Headless {
  cLoggedGameMessages messages;
  cNoEndOfTurnDialogs endOfTurn;
  cNoEventDialogs eventDialogs;
  tScopedService<iGameMessages> scopedMessages{gameMessagesSlot(), messages};
  tScopedService<iEndOfTurnDialogs> scopedEndOfTurn{endOfTurnDialogsSlot(), endOfTurn};
  tScopedService<iEventDialogs> scopedEvents{eventDialogsSlot(), eventDialogs};
};

// n full ends of impulse from the seed; the events they fired.
Fired play(cGra& game, unsigned seed, int n) {
  seedRandom(seed);
  auto* events = dynamic_cast<cEventsManager*>(game.events.get());
  EXPECT_NE(events, nullptr);
  if (!events) return {};
  const size_t before = events->history().size();
  for (int i = 0; i < n && !game.gameOver; ++i) {
    game.setGameStateQuiet(GS_BETWEEN_TURNS);
    game.endImpulse(true);
  }
  return Fired(events->history().begin() + static_cast<std::ptrdiff_t>(before), events->history().end());
}

// The game's start draws too (the fleets' first sightings): each run is seeded before it, so
// that what earlier tests left in the generator plays no part.
TEST(EventsReplay, SameSeedSameEventsAndOptions) {
  Headless headless;
  Fired first, second;
  {
    vhtest::SampleGame s;
    seedRandom(7);
    s.g().startGame();
    first = play(s.g(), 7, 6);
  }
  {
    vhtest::SampleGame s;
    seedRandom(7);
    s.g().startGame();
    second = play(s.g(), 7, 6);
  }
  EXPECT_GE(first.size(), 2u) << "the sample fires events in its first impulses";
  EXPECT_EQ(first, second);
}

TEST(EventsReplay, ASaveAndReloadInTheMiddleFireTheSameAfterIt) {
  Headless headless;
  vhtest::TempDir dir;
  const fs::path save = dir / "middle";
  Fired before, goingOn, reloaded;
  {
    vhtest::SampleGame s;
    s.g().startGame();
    before = play(s.g(), 7, 3);
    ASSERT_TRUE(s.g().saveWriter->writeSaveFolder(save).ok());
    goingOn = play(s.g(), 99, 3);
  }
  {
    const fs::path old = fs::current_path();
    fs::current_path(fs::path(vhtest::binaryDir()) / "game");  // the save names its scenario there
    std::unique_ptr<cGra> game;
    sLoadRequest request{folderPattern(pathToWide(save)), LM_SAVED_GAME};
    sLoadResult r = loadGameHeadless(request, game);
    ASSERT_TRUE(r.ok()) << toUtf8(r.message);
    setGame(game.get());
    reloaded = play(*game, 99, 3);
    game.reset();
    setGame(nullptr);
    fs::current_path(old);
  }
  EXPECT_FALSE(before.empty());
  EXPECT_FALSE(goingOn.empty()) << "an event fires after the save";
  EXPECT_EQ(goingOn, reloaded);
}

}  // namespace
