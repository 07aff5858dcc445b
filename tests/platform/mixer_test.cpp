// What the mixer writes to the device: SDL's disk driver writes every block it is given to a
// file, which is read back once the device is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/video.h"
#include "test_util.h"
#include "wav_bytes.h"

namespace {

// A 16-bit 22050 Hz PCM WAV file whose every sample is value.
std::string constantWav(uint32_t frames, int channels, int16_t value) {
  return vhtest::pcmWav(frames, channels, [value](uint32_t) { return value; });
}

// Waits for done, up to a cap far past what a loaded machine takes: the outcome is judged by what
// was sounded, never by the time it took.
bool waitFor(const std::function<bool()>& done) {
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < cap)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// Plays the stream to its end; one that repeats plays until the device has sounded past its length
// (repeatedEnough), still playing, and is stopped.
void playThrough(plat::MusicStream& music, bool repeat, const std::function<bool()>& repeatedEnough = {}) {
  music.setRepeat(repeat);
  music.play();
  if (repeat) {
    EXPECT_TRUE(waitFor(repeatedEnough));
    EXPECT_TRUE(music.isPlaying());
    music.stop();
  } else {
    EXPECT_TRUE(waitFor([&] { return !music.isPlaying(); }));
  }
}

class DiskMix : public ::testing::Test {
 protected:
  DiskMix() {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    hadDriver_ = before != nullptr;
    if (before) savedDriver_ = before;
  }
  // A device of its own, writing to a new file (a case may open one again).
  void SetUp() override {
    plat::shutdownAudio();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);  // a block every 5 ms: twice as fast as it sounds
    ASSERT_TRUE(plat::initAudio());
    ASSERT_FALSE(plat::audioSilent());
  }
  void TearDown() override {
    plat::shutdownAudio();
    if (hadDriver_)
      setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
  // Every sample the device was given; the device is closed first.
  std::vector<int16_t> written() {
    plat::shutdownAudio();
    return writtenSoFar();
  }
  // The samples the device has written so far (it may still be writing).
  std::vector<int16_t> writtenSoFar() {
    const std::string bytes = vhtest::readFile(dir_ / "out.raw");
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  // A conversion may leave a frame at a converted file's end a step off its value.
  static bool near(int16_t s, int value) { return std::abs(s - value) <= 1; }
  static size_t countOf(const std::vector<int16_t>& samples, const std::function<bool(int16_t)>& is) {
    size_t n = 0;
    for (int16_t s : samples) n += is(s) ? 1 : 0;
    return n;
  }
  // The stereo frames whose samples `is` counts that the open device has written so far.
  size_t framesSoFar(const std::function<bool(int16_t)>& is) { return countOf(writtenSoFar(), is) / 2; }
  std::string path(const char* name) { return (dir_ / name).string(); }

  vhtest::TempDir dir_;
  bool hadDriver_ = false;
  std::string savedDriver_;
};

// One sound in the mixer's own format, one converted from mono, each played once at its volume
// (0 dB is 128 of 128, -6 dB 64): where they overlap their samples add.
TEST_F(DiskMix, TwoChannelsAddAtTheirVolumes) {
  const uint32_t frames = 4410;
  vhtest::writeFile(dir_ / "a.wav", constantWav(frames, 2, 8000));
  vhtest::writeFile(dir_ / "b.wav", constantWav(frames, 1, 4000));
  auto a = plat::loadSound(path("a.wav"), 1);
  auto b = plat::loadSound(path("b.wav"), 1);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->play(0));
  EXPECT_TRUE(b->play(-600));
  EXPECT_TRUE(waitFor([&] { return a->buffersPlaying() + b->buffersPlaying() == 0; }));
  const std::vector<int16_t> out = written();
  const auto fromA = [](int16_t s) { return near(s, 8000) || near(s, 10000); };
  const auto fromB = [](int16_t s) { return near(s, 2000) || near(s, 10000); };
  EXPECT_EQ(countOf(out, [&](int16_t s) { return s != 0 && !fromA(s) && !fromB(s); }), 0u);
  EXPECT_EQ(countOf(out, fromA), 2 * frames);
  EXPECT_EQ(countOf(out, fromB), 2 * frames);
  EXPECT_GE(countOf(out, [](int16_t s) { return near(s, 10000); }), 2 * (frames - 1024));
}

// A stream that does not repeat sounds once, whole, and is then over; one that repeats starts
// again at its end until it is stopped.
TEST_F(DiskMix, AMusicStreamEndsOrRepeats) {
  const uint32_t frames = 2205;
  vhtest::writeFile(dir_ / "m.wav", constantWav(frames, 1, 3000));
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeats" : "once");
    if (repeat) SetUp();
    auto music = plat::openMusic(path("m.wav"));
    ASSERT_NE(music, nullptr);
    music->setVolume(0.5f);  // 64 of 128
    const auto sounds = [](int16_t s) { return near(s, 1500); };
    playThrough(*music, repeat, [&] { return framesSoFar(sounds) > 3 * frames; });
    music.reset();
    const std::vector<int16_t> out = written();
    EXPECT_EQ(countOf(out, [](int16_t s) { return s != 0 && !near(s, 1500); }), 0u);
    const size_t sounded = countOf(out, sounds) / 2;
    if (repeat)
      EXPECT_GT(sounded, 3 * frames);
    else
      EXPECT_EQ(sounded, frames);
  }
}

// An OGG Vorbis file is decoded by the codec module a piece at a time: it sounds for its length
// and ends, or repeats.
TEST_F(DiskMix, ACompressedStreamPlaysToItsEndOrRepeats) {
  const size_t frames = 6615;  // 0.3 s
  std::vector<int16_t> tone(frames);
  for (size_t i = 0; i < frames; ++i)
    tone[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 441 / 22050));
  std::string error;
  ASSERT_TRUE(plat::encodeOggVorbis(path("t.ogg"), tone, 22050, &error)) << error;
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeats" : "once");
    if (repeat) SetUp();
    auto music = plat::openMusic(path("t.ogg"));
    ASSERT_NE(music, nullptr);
    const auto sounds = [](int16_t s) { return std::abs(s) > 100; };
    playThrough(*music, repeat, [&] { return framesSoFar(sounds) > 2 * frames; });
    music.reset();
    const std::vector<int16_t> out = written();
    const size_t sounded = countOf(out, sounds) / 2;
    if (repeat) {
      EXPECT_GT(sounded, 2 * frames);
    } else {
      EXPECT_GT(sounded, frames * 8 / 10);
      EXPECT_LT(sounded, frames * 11 / 10);
    }
  }
}

// A chained file whose second part has another rate: its sound is converted by a converter of
// its own, not read by the first part's.
TEST_F(DiskMix, AChainedStreamOfTwoRatesPlaysBothParts) {
  std::string bytes;
  size_t frames = 0;  // at the mixer's 22050 Hz
  for (int rate : {22050, 44100}) {
    std::vector<int16_t> tone(static_cast<size_t>(rate) * 3 / 10);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 441 / rate));
    std::string error;
    ASSERT_TRUE(plat::encodeOggVorbis(path("part.ogg"), tone, rate, &error)) << error;
    bytes += vhtest::readFile(dir_ / "part.ogg");
    frames += 6615;
  }
  vhtest::writeFile(dir_ / "chained.ogg", bytes);
  auto music = plat::openMusic(path("chained.ogg"));
  ASSERT_NE(music, nullptr);
  playThrough(*music, false);
  music.reset();
  const std::vector<int16_t> out = written();
  const size_t sounded = countOf(out, [](int16_t s) { return std::abs(s) > 100; }) / 2;
  EXPECT_GT(sounded, frames * 8 / 10);
  EXPECT_LT(sounded, frames * 11 / 10);
}

}  // namespace
