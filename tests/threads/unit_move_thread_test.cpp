// A computer move handed from a worker thread to the main thread: the worker asks for the move
// and waits, the test's main loop plays the frame move (one hex per frame) until the state
// drops back, and a stop request ends the worker's wait at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/helpers.h"
#include "base/locks.h"
#include "base/settings.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/temp.h"

using namespace vh;
using namespace std::chrono_literals;

namespace {

class UnitMoveThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createAppLock();
    setDelay(DELAY_AI_MOVE_AFTER, 0.0f);
    game = std::make_unique<cGra>();
    setGame(game.get());
    auto c = std::make_unique<cCountry>();
    c->id = 1;
    c->consts.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, 1);
    game->countries.push_back(std::move(c));
    game->relations.reset(1);
    game->map = std::make_unique<cMap>(8, 8);
    for (int r = 0; r < 8; ++r)
      for (int col = 0; col < 8; ++col) {
        sHex* h = game->map->getHex(col, r);
        h->terrain = HT_PLAIN;
        h->controllerId = h->ownerId = 1;
      }
    unit = std::make_unique<cJednostkaLadowa>();
    unit->ownerId = 1;
    unit->setType(UT_INFANTRY_DIVISION);
    unit->col = unit->row = 2;
    unit->actionPoints = unit->startingActionPoints = 3;
    unit->spottedLevel = 0;
    game->map->getHex(2, 2)->unit = unit.get();
    game->temp.showActions = false;
    game->setGameState(GS_COMPUTER_TURNS);
  }
  void TearDown() override {
    game->map->getHex(unit->col, unit->row)->unit = nullptr;
    setGame(nullptr);
    game.reset();
  }

  // The worker: the range, then the move toward (5, 2).
  void startWorker() {
    worker = std::thread([this] {
      setThreadStopFlag(&stop);
      unit->computeMovementRange(true);
      result.store(unit->aiMoveTo(5, 2) ? 1 : 0);
      setThreadStopFlag(nullptr);
      done.store(true);
    });
  }

  std::unique_ptr<cGra> game;
  std::unique_ptr<cJednostkaLadowa> unit;
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
};

TEST_F(UnitMoveThreadTest, MainThreadAnimatesTheHandedOverMove) {
  startWorker();
  int frames = 0;
  bool sawMoving = false;
  auto deadline = std::chrono::steady_clock::now() + 120s;  // a cap far past a loaded machine's time
  while (!done.load() && std::chrono::steady_clock::now() < deadline) {
    {
      // The frame move, under the application lock as the real loop holds it.
      AppLockGuard lock(nullptr, 0);
      if (game->getGameState() == GS_COMPUTER_MOVING) {
        sawMoving = true;
        ++frames;
        if (!game->temp.stepUnitMovement()) game->endMoveAnimationState();
      }
    }
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(done.load()) << "the worker did not finish in time";
  worker.join();
  EXPECT_TRUE(sawMoving);
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(frames, 3) << "one frame per hex";
  EXPECT_EQ(unit->col, 5);
  EXPECT_EQ(unit->row, 2);
  EXPECT_EQ(unit->actionPoints, 0);
  EXPECT_EQ(game->map->getHex(5, 2)->unit, unit.get());
  EXPECT_EQ(game->map->getHex(2, 2)->unit, nullptr);
  EXPECT_EQ(game->getGameState(), GS_COMPUTER_TURNS);
}

TEST_F(UnitMoveThreadTest, StopEndsTheWaitAtOnce) {
  startWorker();
  auto deadline = std::chrono::steady_clock::now() + 120s;  // a cap far past a loaded machine's time
  while (game->getGameState() != GS_COMPUTER_MOVING && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(game->getGameState(), GS_COMPUTER_MOVING);
  stop.store(true);
  worker.join();  // unstopped, the wait would never end: nothing animates the move
  EXPECT_EQ(result.load(), 0) << "the move was not completed";
  // The main thread may still finish the animation it was given.
  AppLockGuard lock(nullptr, 0);
  while (game->temp.stepUnitMovement()) {
  }
  EXPECT_EQ(game->map->getHex(unit->col, unit->row)->unit, unit.get());
}

}  // namespace
