// The sound bank decodes its files beside start-up: two threads ask for sounds while it does,
// and each sounds once it is loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/sound_bank.h"
#include "platform/audio.h"
#include "wav_bytes.h"

namespace fs = std::filesystem;
using namespace vh;

namespace {
void writeWav(const fs::path& file, uint32_t frames) {
  std::ofstream(file, std::ios::binary) << vhtest::wavBytes(frames);
}
}  // namespace

TEST(SoundBankThreads, SoundsAskedForWhileTheyDecode) {
  ASSERT_TRUE(plat::initAudio());
  const fs::path dir = fs::temp_directory_path() / ("vh-bank-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<cSoundBank::sPending> files;
  for (int slot = 0; slot < 12; ++slot) {
    VH_GCC12_FALSE_RESTRICT_BEGIN;
    const fs::path wav = dir / ("s" + std::to_string(slot) + ".wav");
    VH_GCC12_FALSE_RESTRICT_END;
    if (slot != 5) writeWav(wav, 20000 + 1000 * slot);  // slot 5's file is missing
    files.push_back({slot, L"s.wav", wav.string(), 2});
  }
  cSoundBank bank;
  bank.loadInBackground(files);
  // While they decode, a sound is there or not yet; slot 5's never is.
  auto ask = [&bank](int from) {
    for (int i = 0; i < 12; ++i) {
      const int slot = (from + i) % 12;
      if (slot == 5) {
        EXPECT_EQ(bank.get(slot), nullptr);
      }
      if (plat::Sound* s = bank.get(slot)) {
        EXPECT_GT(s->frames(), 0u) << slot;
      }
    }
  };
  std::thread other(ask, 7);
  ask(0);
  bank.finishLoading();
  other.join();
  for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(bank.get(slot) == nullptr, slot == 5) << slot;
  bank.releaseAll();
  plat::shutdownAudio();
  fs::remove_all(dir);
}
