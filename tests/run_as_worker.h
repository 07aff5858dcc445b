#pragma once
// Runs a computer step on a thread of its own while this thread animates the moves it hands
// over (the main thread's part), as the game's worker and frame loop do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "base/locks.h"
#include "game/gra.h"

namespace vhtest {

inline void runAsWorker(vh::cGra& game, const std::function<void()>& step) {
  using namespace std::chrono_literals;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    step();
    done = true;
  });
  auto deadline = std::chrono::steady_clock::now() + 20s;
  uint32_t clock = 1;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    if (game.getGameState() == vh::GS_COMPUTER_MOVING) {
      vh::AppLockGuard lock(nullptr, 0);
      while (game.getGameState() == vh::GS_COMPUTER_MOVING && game.paceUnitMovement(clock += 1000)) {
      }
    }
    std::this_thread::sleep_for(100us);
  }
  worker.join();
  ASSERT_TRUE(done.load());
}

}  // namespace vhtest
