#pragma once
// The program's entry: start-up in its fixed order, the message loop, shutdown; the random
// seeds and "seed.txt"; the window title; destroyGame, which every way of leaving a game uses.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/version.h"

namespace vh {

struct sSeeds {
  int32_t seed = 0;    // seeds the main thread's generator
  int32_t aiSeed = 0;  // only logged and saved; it seeds nothing
};

// The seeds from the clock: the calendar seconds and the tick count, each as 32 bits.
sSeeds clockSeeds();

// When the file opens: each of its two little-endian int32 values that is present and
// differs from its preset (0xBAADF00D, 0xDEADC0DE) replaces the computed seed, and the file
// is rewritten with the seeds in use. A missing file changes nothing and is not created.
inline constexpr uint32_t kSeedPreset = 0xBAADF00Du;
inline constexpr uint32_t kAiSeedPreset = 0xDEADC0DEu;
sSeeds applySeedFile(const std::filesystem::path& file, sSeeds computed);

// Ends the current game, if any (its teardown stops the worker first), and releases the
// game graphics. Safe to call without a game.
void destroyGame();

int WinMain();

}  // namespace vh
