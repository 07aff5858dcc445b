// A WAV file's samples read unconverted when the file is in the mixer's format, and converted
// by our own code when it is plain PCM at the mixer's rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/detail/sound_source.h"
#include "platform/detail/wav_file.h"
#include "platform/input_file.h"
#include "test_util.h"

namespace {

// The file's samples when it is in the mixer's format (22050 Hz stereo), of any length.
plat::detail::sWavSamples readStereo(const std::filesystem::path& file) {
  return plat::detail::readWavOfFormat(plat::openInputFile(file.string()), 22050, 2, UINT64_MAX, nullptr);
}

std::string samplesOf(const plat::detail::sWavSamples& wav) {
  return wav.samples ? std::string(reinterpret_cast<const char*>(wav.samples), wav.bytes) : "";
}

std::string littleEndian(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string chunk(const std::string& id, const std::string& body, uint32_t declared = UINT32_MAX) {
  return id + littleEndian(declared == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared, 4) + body +
         (body.size() % 2 ? std::string(1, '\0') : std::string());
}

std::string fmt(int channels, uint32_t rate, int bits, int format = 1) {
  const int align = channels * bits / 8;
  return chunk("fmt ", littleEndian(format, 2) + littleEndian(channels, 2) + littleEndian(rate, 4) +
                           littleEndian(rate * align, 4) + littleEndian(align, 2) + littleEndian(bits, 2));
}

std::string riff(const std::string& chunks) {
  return "RIFF" + littleEndian(4 + chunks.size(), 4) + "WAVE" + chunks;
}

TEST(WavSamples, OnlyPlainPcmOfTheAskedFormatIsReadAndInWholeFrames) {
  const std::string samples = "abcdefghijklmnopqrstuvwx";  // six stereo 16-bit frames
  struct Case {
    const char* name;
    std::string file;
    std::string read;  // empty: left to the mixer
  };
  const std::vector<Case> cases = {
      {"stereo at the rate", riff(fmt(2, 22050, 16) + chunk("data", samples)), samples},
      {"a padded chunk before the data",
       riff(fmt(2, 22050, 16) + chunk("LIST", "odd") + chunk("data", samples)), samples},
      {"data longer than the file", riff(fmt(2, 22050, 16) + chunk("data", samples.substr(0, 10), 24)),
       samples.substr(0, 8)},
      {"mono", riff(fmt(1, 22050, 16) + chunk("data", samples)), ""},
      {"another rate", riff(fmt(2, 44100, 16) + chunk("data", samples)), ""},
      {"8-bit", riff(fmt(2, 22050, 8) + chunk("data", samples)), ""},
      {"compressed", riff(fmt(2, 22050, 16, 2) + chunk("data", samples)), ""},
      {"data before the format", riff(chunk("data", samples) + fmt(2, 22050, 16)), ""},
      {"no data", riff(fmt(2, 22050, 16)), ""},
      {"empty data", riff(fmt(2, 22050, 16) + chunk("data", "")), ""},
      {"less than a frame", riff(fmt(2, 22050, 16) + chunk("data", "abc")), ""},
      {"a format chunk past the end", riff(chunk("fmt ", "", 400)), ""},
      {"not a WAV file", "RIFX" + std::string(40, '\0'), ""},
      {"too short", "RIFF", ""},
  };
  vhtest::TempDir dir;
  std::vector<plat::detail::sWavSamples> kept;
  for (const Case& c : cases) {
    vhtest::writeFile(dir / "s.wav", c.file);
    plat::detail::sWavSamples wav = readStereo(dir / "s.wav");
    EXPECT_EQ(samplesOf(wav), c.read) << c.name;
    EXPECT_EQ(wav.block != nullptr, !c.read.empty()) << c.name;
    kept.push_back(wav);  // several at once share memory
  }
  for (const plat::detail::sWavSamples& wav : kept)
    if (wav.samples) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(wav.samples), 4), "abcd");
    }
  for (plat::detail::sWavSamples& wav : kept) plat::detail::releaseWavSamples(wav);
  EXPECT_EQ(readStereo(dir / "missing.wav").samples, nullptr);
}

// A file whose last chunk has an odd size and no pad byte ends there: what follows it in memory
// (here the samples of the file read before it into the same room) is never taken for a chunk.
TEST(WavSamples, AnOddLastChunkWithoutItsPadEndsTheFile) {
  const std::string samples = "abcdefgh";
  const std::string cut = riff(fmt(2, 22050, 16) + "LIST" + littleEndian(3, 4) + "odd");
  const std::string whole = cut + std::string(1, '\0') + chunk("data", samples);
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "s.wav", whole);
  plat::detail::sWavSamples first = readStereo(dir / "s.wav");
  ASSERT_NE(first.samples, nullptr);
  plat::detail::releaseWavSamples(first);
  vhtest::writeFile(dir / "s.wav", cut);
  plat::detail::sWavSamples second = readStereo(dir / "s.wav");
  EXPECT_EQ(second.samples, nullptr);
  plat::detail::releaseWavSamples(second);
}

// Files larger than what is left of a block, and larger than a block, each get room of their own.
TEST(WavSamples, FilesOfAnySizeGetRoomOfTheirOwn) {
  vhtest::TempDir dir;
  std::vector<plat::detail::sWavSamples> kept;
  for (size_t frames : {size_t(300000), size_t(300000), size_t(700000), size_t(10)}) {
    std::string samples(frames * 4, '\0');
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7 + frames);
    vhtest::writeFile(dir / "s.wav", riff(fmt(2, 22050, 16) + chunk("data", samples)));
    kept.push_back(readStereo(dir / "s.wav"));
    ASSERT_NE(kept.back().samples, nullptr) << frames;
    EXPECT_EQ(samplesOf(kept.back()), samples) << frames;
  }
  for (plat::detail::sWavSamples& wav : kept) plat::detail::releaseWavSamples(wav);
}

// Sounds longer than a block, one after another, as an effects folder of long sounds loads them
// (30 s each, sizes that are no whole number of 16-byte steps): each keeps its own samples,
// the ones after it too, and every one still holds them once all are read.
TEST(WavSamples, LongSoundsInARowEachKeepTheirSamples) {
  vhtest::TempDir dir;
  std::vector<std::string> written;
  std::vector<plat::detail::sWavSamples> kept;
  for (size_t frames : {size_t(661500), size_t(661502), size_t(661500), size_t(10), size_t(661500)}) {
    std::string samples(frames * 4, '\0');
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 13 + written.size());
    vhtest::writeFile(dir / "s.wav", riff(fmt(2, 22050, 16) + chunk("data", samples)));
    kept.push_back(readStereo(dir / "s.wav"));
    ASSERT_NE(kept.back().samples, nullptr) << written.size();
    written.push_back(samples);
  }
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(samplesOf(kept[i]) == written[i]) << i;
  for (plat::detail::sWavSamples& wav : kept) plat::detail::releaseWavSamples(wav);
}

// A file whose samples are longer than the bound is refused with the reason, before its samples
// are read: the 4 GiB file here is sparse, and nothing of it is allocated.
TEST(WavSamples, SamplesLongerThanTheBoundAreRefusedUnread) {
  vhtest::TempDir dir;
  const std::string head = riff(fmt(2, 22050, 16) + chunk("data", "", 0xFFFFFFF0u));
  vhtest::writeFile(dir / "huge.wav", head);
  std::filesystem::resize_file(dir / "huge.wav", head.size() + 0xFFFFFFF0ull);
  vhtest::writeFile(dir / "ten.wav", riff(fmt(2, 22050, 16) + chunk("data", std::string(40, 'x'))));
  struct Case {
    const char* file;
    uint64_t mostFrames;
    bool read;
  } cases[] = {{"huge.wav", 22050 * 300, false}, {"ten.wav", 9, false}, {"ten.wav", 10, true}};
  for (const Case& c : cases) {
    std::string why;
    // Opened past the opener's own bound of a file, to reach the reader's.
    plat::detail::sWavSamples wav = plat::detail::readWavOfFormat(
        plat::openInputFile((dir / c.file).string(), plat::InputRules{UINT64_MAX}), 22050, 2, c.mostFrames,
        &why);
    EXPECT_EQ(wav.samples != nullptr, c.read) << c.file;
    EXPECT_EQ(why.empty(), c.read) << c.file;
    if (!c.read) {
      EXPECT_EQ(why, plat::detail::longerThanText(c.mostFrames, 22050));
    }
    plat::detail::releaseWavSamples(wav);
  }
  EXPECT_EQ(plat::detail::longerThanText(22050 * 300, 22050),
            "it lasts longer than 300 s, the longest sound the mixer holds whole");
}

}  // namespace

// A PCM file at the mixer's rate in each sample format and with one or two channels reads as
// 16-bit stereo: a mono sample on both sides, 8-bit samples centred on 128, wider ones by their
// top bits, floats clamped to -1..1 (NaN silent).
TEST(WavSamples, PlainPcmAtTheMixersRateIsConvertedToItsSixteenBitStereo) {
  vhtest::TempDir dir;
  auto f32 = [](float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return littleEndian(bits, 4);
  };
  const struct {
    const char* name;
    int format, channels, bits;
    std::string data;
    std::vector<int16_t> stereo;
  } cases[] = {
      {"u8 mono", 1, 1, 8, std::string("\x00\x80\xFF", 3), {-32768, -32768, 0, 0, 32512, 32512}},
      {"u8 stereo", 1, 2, 8, std::string("\x00\xFF", 2), {-32768, 32512}},
      {"s16 mono",
       1,
       1,
       16,
       littleEndian(0x8000, 2) + littleEndian(0x1234, 2),
       {-32768, -32768, 0x1234, 0x1234}},
      {"s32 stereo", 1, 2, 32, littleEndian(0x80000000u, 4) + littleEndian(0x1234FFFF, 4), {-32768, 0x1234}},
      {"f32 mono",
       3,
       1,
       32,
       f32(-1.0f) + f32(0.5f) + f32(2.0f) + f32(NAN),
       {-32767, -32767, 16383, 16383, 32767, 32767, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto file = dir / "sound.wav";
    vhtest::writeFile(file, riff(fmt(c.channels, 22050, c.bits, c.format) + chunk("data", c.data)));
    std::vector<int16_t> out;
    std::string why;
    EXPECT_TRUE(
        plat::detail::decodeEffect(plat::openInputFile(file.string()), file.string(), UINT64_MAX, out, why))
        << c.name << ": " << why;
    EXPECT_EQ(out, c.stereo) << c.name;
  }
}
