// Sound effects with a fixed number of buffers, and music streams, on the dummy audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/detail/decoder.h"
#include "platform/detail/wav_file.h"
#include "platform/media/media_codec.h"
#include "test_util.h"
#include "wav_bytes.h"

namespace {

std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// A WAV file declaring dataBytes of samples in the format given; the bytes are a hole (a sparse
// file, nothing on disk) where the data are not given.
void writeWav(const std::filesystem::path& file, int tag, int channels, uint32_t rate, int bits,
              uint32_t dataBytes, const std::string& data = "") {
  const uint32_t align = static_cast<uint32_t>(channels * bits / 8);
  const std::string head = "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(tag, 2) +
                           le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2) +
                           "data" + le(dataBytes, 4);
  vhtest::writeFile(file, head + data);
  if (data.size() < dataBytes) std::filesystem::resize_file(file, head.size() + dataBytes);
}

// A Sun audio file of 16-bit mono samples at the rate given: read by the codec module.
void writeAu(const std::filesystem::path& file, uint32_t rate, uint32_t frames) {
  vhtest::writeFile(file, ".snd" + be32(24) + be32(2 * frames) + be32(3) + be32(rate) + be32(1) +
                              std::string(2 * size_t(frames), '\x10'));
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

// Files that declare more than a sound holds: a sample rate no sound file has (a few kilobytes
// at 1 Hz convert to gigabytes), or an effect longer than five minutes. Each is refused with
// the reason, before it is converted; only what decodes without telling its length is read up
// to the bound. Music is streamed: a long track plays, a rate out of bounds does not, nor a file
// past the opener's bound of a file.
TEST_F(Audio, SoundsBeyondWhatASoundFileHoldsAreRefusedWithTheReason) {
  const std::string longEffect = plat::detail::longerThanText(300 * 22050, 22050);
  writeWav(dir_ / "1hz.wav", 1, 1, 1, 16, 40000, std::string(40000, '\x20'));
  writeAu(dir_ / "1hz.au", 1, 20000);
  writeWav(dir_ / "301s.wav", 1, 2, 22050, 16, 301 * 88200);
  writeWav(dir_ / "4gib.wav", 1, 2, 22050, 16, 0xFFFFFFF0u);
  writeWav(dir_ / "301s-8khz.wav", 1, 1, 8000, 16, 301 * 16000);
  writeWav(dir_ / "301s-mulaw.wav", 7, 1, 8000, 8, 301 * 8000);
  struct Case {
    const char* file;
    std::string effect;  // the effect's refusal; empty: it loads
    std::string music;   // the music's
  } cases[] = {
      {"1hz.wav", plat::media::soundRateRefusal(1), plat::media::soundRateRefusal(1)},
      {"1hz.au", plat::media::soundRateRefusal(1), plat::media::soundRateRefusal(1)},
      {"301s.wav", longEffect, ""},
      {"4gib.wav", "larger than 67108864 bytes", "larger than 67108864 bytes"},
      {"301s-8khz.wav", longEffect, ""},
      {"301s-mulaw.wav", longEffect, ""},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.file).string();
    std::string why;
    EXPECT_EQ(plat::loadSound(path, 1, &why) != nullptr, c.effect.empty()) << c.file;
    EXPECT_EQ(why, c.effect) << c.file;
    why.clear();
    EXPECT_EQ(plat::openMusic(path, &why) != nullptr, c.music.empty()) << c.file;
    EXPECT_EQ(why, c.music) << c.file;
  }
  EXPECT_EQ(plat::media::soundRateRefusal(1),
            "a sample rate of 1 Hz, outside the 1000 to 768000 Hz of sound files");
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

namespace {
// The decoder processes of this process that hold the file open, by its path.
std::vector<pid_t> decodersHolding(const std::filesystem::path& file) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::istringstream children(vhtest::readFile(task.path() / "children"));
    for (pid_t pid = 0; children >> pid;)
      for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (std::filesystem::read_symlink(fd.path(), ec) == file) pids.push_back(pid);
  }
  return pids;
}

// The one decoder that holds the file, waited for under a cap far past a loaded machine's start
// of a decoder; 0 when none (or more than one) does.
pid_t decoderReading(const std::filesystem::path& file) {
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (; std::chrono::steady_clock::now() < cap; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    if (const std::vector<pid_t> pids = decodersHolding(file); pids.size() == 1) return pids[0];
  return 0;
}
}  // namespace

// The menu's music changing track, as the intro and the main menu do: the track put away gives
// its decoder to the next one, which reads on the same process; none is started or killed.
TEST_F(Audio, TracksPutAwayOneAfterAnotherAreReadByOneDecoder) {
  plat::detail::stopStreamDecoders();  // none kept from an earlier test
  const std::filesystem::path a = std::filesystem::canonical(dir_.path()) / "a.wav",
                              b = std::filesystem::canonical(dir_.path()) / "b.wav";
  vhtest::writeFile(a, vhtest::wavOfSeconds(3.0));
  vhtest::writeFile(b, vhtest::wavOfSeconds(3.0));
  auto first = plat::openMusic(a.string());
  ASSERT_TRUE(first);
  first->play();
  const pid_t reader = decoderReading(a);
  ASSERT_NE(reader, 0);
  first->stop();
  first.reset();
  auto second = plat::openMusic(b.string());
  ASSERT_TRUE(second);
  second->play();
  EXPECT_EQ(decoderReading(b), reader);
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
