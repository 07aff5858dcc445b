// Sound effects with a fixed number of buffers, and music streams, on the dummy audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "test_util.h"
#include "wav_bytes.h"

namespace {

class Audio : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plat::initAudio()); }
  void TearDown() override { plat::shutdownAudio(); }
  vhtest::TempDir dir_;
};

// A file already in the mixer's format (22050 Hz stereo) plays its own samples unconverted; the
// mono files of the other tests go through the mixer's conversion.
TEST_F(Audio, ASoundInTheMixersFormatPlays) {
  vhtest::writeFile(dir_ / "stereo.wav", vhtest::wavOfSeconds(0.5, 2));
  auto sound = plat::loadSound((dir_ / "stereo.wav").string(), 2);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->play(-10000));
  EXPECT_TRUE(sound->play(-10000));
  EXPECT_EQ(sound->buffersPlaying(), 2);
  sound.reset();  // its samples go back while the mixer is open
}

TEST_F(Audio, ASixthPlayOfAFiveBufferSoundIsDropped) {
  vhtest::writeFile(dir_ / "long.wav", vhtest::wavOfSeconds(3.0));
  auto sound = plat::loadSound((dir_ / "long.wav").string(), 5);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->buffers(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(sound->play(-600)) << i;
  EXPECT_EQ(sound->buffersPlaying(), 5);
  EXPECT_FALSE(sound->play(0));
  EXPECT_EQ(sound->buffersPlaying(), 5);
  sound->stop();
  EXPECT_EQ(sound->buffersPlaying(), 0);
  EXPECT_TRUE(sound->play(0));
}

TEST_F(Audio, SoundsKeepTheirOwnBuffers) {
  vhtest::writeFile(dir_ / "long.wav", vhtest::wavOfSeconds(3.0));
  auto one = plat::loadSound((dir_ / "long.wav").string(), 1);
  auto other = plat::loadSound((dir_ / "long.wav").string(), 1);
  ASSERT_TRUE(one && other);
  EXPECT_TRUE(one->play(0));
  EXPECT_FALSE(one->play(0));
  EXPECT_TRUE(other->play(0)) << "another sound's busy buffer does not count";
  // Many plays over many sounds need more mixer channels than the first allocation.
  std::vector<std::unique_ptr<plat::Sound>> many;
  for (int i = 0; i < 40; ++i) {
    many.push_back(plat::loadSound((dir_ / "long.wav").string(), 1));
    EXPECT_TRUE(many.back()->play(0)) << i;
  }
}

TEST_F(Audio, ShortSoundFreesItsBufferWhenDone) {
  vhtest::writeFile(dir_ / "short.wav", vhtest::wavOfSeconds(0.02));
  auto sound = plat::loadSound((dir_ / "short.wav").string(), 1);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->play(0));
  // The dummy driver mixes in real time: the buffer frees itself within a few blocks.
  for (int i = 0; i < 300 && sound->buffersPlaying() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sound->buffersPlaying(), 0);
  EXPECT_TRUE(sound->play(0));
}

TEST_F(Audio, MissingOrBrokenFilesLoadNothing) {
  vhtest::writeFile(dir_ / "broken.wav", "RIFF not really");
  EXPECT_EQ(plat::loadSound((dir_ / "missing.wav").string(), 1), nullptr);
  EXPECT_EQ(plat::loadSound((dir_ / "broken.wav").string(), 1), nullptr);
  EXPECT_EQ(plat::openMusic((dir_ / "missing.ogg").string()), nullptr);
}

TEST_F(Audio, MusicStreamsPlayOneAtATime) {
  vhtest::writeFile(dir_ / "a.wav", vhtest::wavOfSeconds(3.0));
  vhtest::writeFile(dir_ / "b.wav", vhtest::wavOfSeconds(3.0));
  auto a = plat::openMusic((dir_ / "a.wav").string());
  auto b = plat::openMusic((dir_ / "b.wav").string());
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->isPlaying());
  a->setRepeat(true);
  a->setVolume(0.5f);
  a->play();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(a->repeat());
  EXPECT_FLOAT_EQ(a->volume(), 0.5f);
  b->play();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  a->stop();  // stopping a stream that is not sounding leaves the other alone
  EXPECT_TRUE(b->isPlaying());
  b->stop();
  EXPECT_FALSE(b->isPlaying());
  a->setVolume(7.0f);
  EXPECT_FLOAT_EQ(a->volume(), 1.0f);
}

TEST(AudioVolume, HundredthsOfADecibelToMixerVolume) {
  struct Case {
    int hundredthsDb, mixer;
  };
  const Case cases[] = {{0, 128},   {100, 128},  {-600, 64},  {-2000, 13},
                        {-5000, 0}, {-10000, 0}, {-20000, 0}, {-1, 128}};
  for (const Case& c : cases)
    EXPECT_EQ(plat::mixerVolumeFromHundredthsDb(c.hundredthsDb), c.mixer) << c.hundredthsDb;
}

TEST(AudioVolume, NothingLoadsWithoutTheDevice) {
  plat::shutdownAudio();
  EXPECT_FALSE(plat::audioReady());
  EXPECT_EQ(plat::loadSound("/nonexistent.wav", 1), nullptr);
}

TEST(AudioFallback, WithoutADeviceTheMixerRunsSilently) {
  plat::shutdownAudio();
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no_such_sound_card", 1);  // as on a machine without a device
  const bool opened = plat::initAudio();
  const bool silent = plat::audioSilent();
  const std::string reason = plat::audioSilentReason();
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "s.wav", vhtest::wavOfSeconds(0.2));
  const bool loaded = plat::loadSound((dir / "s.wav").string(), 1) != nullptr;
  plat::shutdownAudio();
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(opened);
  EXPECT_TRUE(silent);
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(loaded);  // effects still load and play, unheard
  // With a device the mixer is not silent.
  ASSERT_TRUE(plat::initAudio());
  EXPECT_FALSE(plat::audioSilent());
  plat::shutdownAudio();
}
}  // namespace
