// Sound effects with a fixed number of buffers, and music streams, on the dummy audio driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/detail/sdl_setup.h"
#include "test_util.h"

namespace {

// A 16-bit 22050 Hz WAV of the given length (a quiet square wave), mono unless told.
std::string makeWav(double seconds, int channels = 1) {
  const uint32_t rate = 22050, samples = static_cast<uint32_t>(rate * seconds);
  const uint32_t frame = 2 * static_cast<uint32_t>(channels), dataBytes = samples * frame;
  std::string w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    w += static_cast<char>(v & 0xFF);
    w += static_cast<char>(v >> 8);
  };
  w += "RIFF";
  u32(36 + dataBytes);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(rate);
  u32(rate * frame);
  u16(static_cast<uint16_t>(frame));
  u16(16);
  w += "data";
  u32(dataBytes);
  for (uint32_t i = 0; i < samples; ++i)
    for (int c = 0; c < channels; ++c) u16(static_cast<uint16_t>((i / 50) % 2 ? 800 : -800));
  return w;
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plat::initAudio()); }
  void TearDown() override { plat::shutdownAudio(); }
  vhtest::TempDir dir_;
};

// A file already in the mixer's format (22050 Hz stereo) plays its own samples unconverted; the
// mono files of the other tests go through the mixer's conversion.
TEST_F(Audio, ASoundInTheMixersFormatPlays) {
  vhtest::writeFile(dir_ / "stereo.wav", makeWav(0.5, 2));
  auto sound = plat::loadSound((dir_ / "stereo.wav").string(), 2);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->play(-10000));
  EXPECT_TRUE(sound->play(-10000));
  EXPECT_EQ(sound->buffersPlaying(), 2);
  sound.reset();  // its samples go back while the mixer is open
}

TEST_F(Audio, ASixthPlayOfAFiveBufferSoundIsDropped) {
  vhtest::writeFile(dir_ / "long.wav", makeWav(3.0));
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
  vhtest::writeFile(dir_ / "long.wav", makeWav(3.0));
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
  vhtest::writeFile(dir_ / "short.wav", makeWav(0.02));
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
  vhtest::writeFile(dir_ / "a.wav", makeWav(3.0));
  vhtest::writeFile(dir_ / "b.wav", makeWav(3.0));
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

}  // namespace

namespace {
// The device opens on a thread of its own; music opened and played meanwhile waits for it and
// then starts as its play asked, while what was stopped or never played stays silent. The
// start is held at SDL's set-up lock, where it opens the device.
TEST(AudioStart, MusicPlayedWhileTheDeviceOpensStartsOnceItIsOpen) {
  plat::shutdownAudio();
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "a.wav", makeWav(3.0));
  vhtest::writeFile(dir / "b.wav", makeWav(3.0));
  struct Case {
    const char* name;
    bool playA, stopA, playB;
    bool aPlays, bPlays;
  };
  const Case cases[] = {
      {"played", true, false, false, true, false},
      {"played then stopped", true, true, false, false, false},
      {"the last played", true, false, true, false, true},
      {"none played", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<plat::MusicStream> a, b;
    {
      std::lock_guard<std::mutex> held(plat::detail::sdlSetupLock());
      plat::initAudioInBackground();
      a = plat::openMusic((dir / "a.wav").string());
      b = plat::openMusic((dir / "b.wav").string());
      ASSERT_TRUE(a && b) << c.name;
      EXPECT_FALSE(plat::audioReady()) << c.name;
      a->setRepeat(true);
      a->setVolume(0.0f);
      if (c.playA) a->play();
      if (c.stopA) a->stop();
      if (c.playB) b->play();
      a->setRepeat(false);  // from the next play on: the waiting play keeps its repeat
      EXPECT_EQ(a->isPlaying(), c.playA && !c.stopA && !c.playB) << c.name;  // it will
    }
    plat::waitForAudio();
    ASSERT_TRUE(plat::audioReady()) << c.name;
    EXPECT_EQ(a->isPlaying(), c.aPlays) << c.name;
    EXPECT_EQ(b->isPlaying(), c.bPlays) << c.name;
    // Opened on the device: a stream played now starts at once.
    b->play();
    EXPECT_TRUE(b->isPlaying()) << c.name;
    EXPECT_FALSE(a->isPlaying()) << c.name;
    a.reset();
    b.reset();
    plat::shutdownAudio();
  }
}

TEST(AudioStart, SoundsLoadOnceTheDeviceIsOpen) {
  plat::shutdownAudio();
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "s.wav", makeWav(0.2));
  std::unique_ptr<plat::Sound> sound;
  std::atomic<bool> loaded{false};
  std::unique_lock<std::mutex> held(plat::detail::sdlSetupLock());
  plat::initAudioInBackground();
  std::thread loader([&] {
    sound = plat::loadSound((dir / "s.wav").string(), 1);
    loaded = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(loaded);  // the device is not open yet: the load waits for it
  held.unlock();
  loader.join();
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->play(-10000));
  sound.reset();
  plat::shutdownAudio();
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
  vhtest::writeFile(dir / "s.wav", makeWav(0.2));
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
