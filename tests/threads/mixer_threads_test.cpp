// The music thread decodes the stream playing while the device's thread mixes and the caller
// plays, stops, replaces and closes streams and effects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "wav_bytes.h"

namespace fs = std::filesystem;

TEST(MixerThreads, StreamsAndSoundsChangedWhileTheMusicDecodes) {
  ASSERT_TRUE(plat::initAudio());
  const fs::path dir = fs::temp_directory_path() / ("vh-mixer-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.wav", std::ios::binary) << vhtest::wavOfSeconds(0.05);
  std::ofstream(dir / "b.wav", std::ios::binary) << vhtest::wavOfSeconds(2.0, 2);
  auto sound = plat::loadSound((dir / "a.wav").string(), 4);
  ASSERT_NE(sound, nullptr);
  auto b = plat::openMusic((dir / "b.wav").string());
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 60; ++i) {
    auto a = plat::openMusic((dir / "a.wav").string());
    ASSERT_NE(a, nullptr);
    a->setRepeat(i % 2 == 0);
    a->play();
    sound->play(-600);
    b->setVolume(0.1f * (i % 10));
    if (i % 3 == 0) b->play();
    a->isPlaying();
    if (i % 4 == 0) sound->stop();
    if (i % 5 == 0) b->stop();
    // a closes here, perhaps while the music thread reads it
  }
  b->play();
  sound.reset();
  b.reset();
  plat::shutdownAudio();
  fs::remove_all(dir);
}
