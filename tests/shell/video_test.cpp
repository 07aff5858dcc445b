// Movies: decoding headless with FFmpeg, the player's window playback, its failures and its
// volume rule.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "platform/audio.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/input_file.h"
#include "platform/video.h"
#include "shell/video.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;

namespace {

// Frame i of the test movie is one flat colour, so the decoded picture tells which frame it is.
uint32_t colourOf(int frame) { return frame % 2 ? 0xFF2040E0u : 0xFFE04020u; }
constexpr int kFrames = 8;

void drawFlat(int frame, std::vector<uint32_t>& argb, int, int, void*) {
  std::fill(argb.begin(), argb.end(), frame == kFrames - 1 ? 0xFF30C030u : colourOf(frame));
}

// Channels within a tolerance: the codec is lossy.
bool near(uint32_t a, uint32_t b, int tolerance = 24) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

std::filesystem::path makeMovie(const vhtest::TempDir& dir, bool sound) {
  plat::MovieFormat movie;
  movie.width = 64;
  movie.height = 48;
  movie.framesPerSecond = 25;
  movie.frames = kFrames;
  std::vector<int16_t> audio;
  if (sound)
    for (int i = 0; i < 22050 * kFrames / 25; ++i)
      audio.push_back(static_cast<int16_t>((i / 25) % 2 ? 3000 : -3000));
  const std::filesystem::path path = dir / "data" / "test.avi";
  std::filesystem::create_directories(path.parent_path());
  std::string why;
  EXPECT_TRUE(plat::encodeMovie(path.string(), movie, drawFlat, nullptr, audio, &why)) << why;
  return path;
}

TEST(VideoDecoder, AShortMovieDecodesToItsLastFrame) {
  vhtest::TempDir dir;
  auto decoder = plat::openVideo(makeMovie(dir, true).string());
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->width(), 64);
  EXPECT_EQ(decoder->height(), 48);
  EXPECT_NEAR(decoder->framePeriod(), 0.04, 1e-9);
  EXPECT_TRUE(decoder->hasAudio());
  std::vector<uint32_t> argb;
  std::vector<int16_t> sound;
  size_t soundSamples = 0;
  double t = -1;
  int frames = 0;
  while (decoder->nextFrame(argb, &t)) {
    ASSERT_EQ(argb.size(), 64u * 48u);
    if (frames < kFrames - 1) {
      EXPECT_TRUE(near(argb[32 * 64 + 32], colourOf(frames))) << frames;
    }
    EXPECT_NEAR(t, frames * 0.04, 1e-6);
    ++frames;
    decoder->takeAudio(22050, 2, sound);
    soundSamples += sound.size();
  }
  EXPECT_EQ(frames, kFrames);
  EXPECT_TRUE(near(argb[32 * 64 + 32], 0xFF30C030u));
  EXPECT_FALSE(decoder->nextFrame(argb, &t));  // the end stays the end
  EXPECT_GT(soundSamples, 0u);
}

TEST(VideoDecoder, TheSampleIntroMovieDecodesHeadless) {
  auto decoder = plat::openVideo((std::filesystem::path(vhtest::gameDir()) / "data" / "intro.avi").string());
  ASSERT_NE(decoder, nullptr);
  std::vector<uint32_t> argb;
  int frames = 0;
  double t = 0;
  while (decoder->nextFrame(argb, &t)) ++frames;
  EXPECT_EQ(frames, 100);
  EXPECT_NEAR(t, 99 * decoder->framePeriod(), 1e-6);
}

TEST(VideoDecoder, FilesThatAreNoMovieAreRefused) {
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "text.avi", "RIFF but not a movie at all");
  std::string why;
  EXPECT_EQ(plat::openVideo((dir / "text.avi").string(), &why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(plat::openVideo((dir / "missing.avi").string(), &why), nullptr);
}

void u32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void u32be(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An AVI file of these frames, compressed as `compression` says (0: uncompressed 32-bit pixels),
// which its headers give the size width x height: each frame's own size is the codec's word.
std::string aviOf(uint32_t compression, uint32_t width, uint32_t height,
                  const std::vector<std::string>& frames) {
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  auto chunk = [&](const std::string& id, const std::string& body) {
    std::string c = id;
    u32(c, static_cast<uint32_t>(body.size()));
    return c + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
  };
  const uint32_t count = static_cast<uint32_t>(frames.size());
  const uint32_t frameBytes = width * height * 4;
  std::string main;  // the whole file's header
  for (uint32_t v : {40000u, 0u, 0u, 0u, count, 0u, 1u, frameBytes, width, height, 0u, 0u, 0u, 0u})
    u32(main, v);
  std::string stream = "vids";
  for (uint32_t v : {compression, 0u, 0u, 0u, 1u, 25u, 0u, count, frameBytes, 0xFFFFFFFFu, 0u})
    u32(stream, v);
  for (uint16_t v : {0, 0, 0, 0}) u16(stream, v);
  std::string format;  // the frames' pixels
  u32(format, 40);
  u32(format, width);
  u32(format, height);
  u16(format, 1);
  u16(format, 32);
  for (uint32_t v : {compression, frameBytes, 0u, 0u, 0u, 0u}) u32(format, v);
  const std::string header =
      chunk("LIST", "hdrl" + chunk("avih", main) +
                        chunk("LIST", "strl" + chunk("strh", stream) + chunk("strf", format)));
  std::string movi = "movi";
  for (const std::string& f : frames) movi += chunk(compression ? "00dc" : "00db", f);
  return chunk("RIFF", "AVI " + header + chunk("LIST", movi));
}

// An uncompressed AVI file of one frame of 32-bit pixels: the frame's size is the file's own
// word, beyond what any codec the tools encode with takes.
std::string rawAvi(uint32_t width, uint32_t height) {
  return aviOf(0, width, height, {std::string(size_t{width} * height * 4, '\x40')});
}

// A PNG picture of one grey, or (hostile) only the header of a large one and a few bytes of its
// pixels, which a decoder allocates the whole picture for before it finds them missing.
std::string pngFrame(uint32_t width, uint32_t height, bool whole = true) {
  auto pngChunk = [](const std::string& type, const std::string& body) {
    std::string c;
    u32be(c, static_cast<uint32_t>(body.size()));
    const std::string typed = type + body;
    u32be(c.append(typed), static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                       static_cast<uInt>(typed.size()))));
    return c;
  };
  std::string header;
  u32be(header, width);
  u32be(header, height);
  header += std::string("\x08\x02\0\0\0", 5);  // 8-bit RGB
  std::string raw;
  if (whole)
    for (uint32_t y = 0; y < height; ++y) raw += '\0' + std::string(size_t{width} * 3, '\x80');
  else
    raw = std::string(64, '\0');
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

constexpr uint32_t kPng = 0x474E504D;  // "MPNG"

// A frame is a texture's worth of pixels and several wait their turn: a movie whose frames are
// past the bound is refused with its size before one is decoded.
TEST(VideoDecoder, AMovieWhoseFramesArePastTheBoundIsRefused) {
  const struct {
    uint32_t width, height;
    const char* why;  // null: it plays
  } cases[] = {
      {2049, 1, "frames of 2049 x 1 pixels, more than the game takes (2048 x 2048)"},
      {1, 2049, "frames of 1 x 2049 pixels, more than the game takes (2048 x 2048)"},
      {16385, 1, "frames of 16385 x 1 pixels, more than the game takes (2048 x 2048)"},
      {2048, 1, nullptr},
  };
  vhtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    vhtest::writeFile(dir / "raw.avi", rawAvi(c.width, c.height));
    std::string why;
    auto decoder = plat::openVideo((dir / "raw.avi").string(), &why);
    if (c.why) {
      EXPECT_EQ(decoder, nullptr);
      EXPECT_EQ(why, c.why);
      continue;
    }
    ASSERT_NE(decoder, nullptr) << why;
    std::vector<uint32_t> argb;
    EXPECT_TRUE(decoder->nextFrame(argb, nullptr));
    EXPECT_EQ(argb.size(), size_t{c.width} * c.height);
  }
}

// A movie checked at open whose frames then change size: every frame comes out at the size it
// was opened at (the player's texture and queue count on it), one past the bound is never
// decoded, and the player copies every frame it shows whole.
TEST(VideoDecoder, FramesThatChangeSizeComeOutAtTheOpenedSize) {
  const struct {
    const char* what;
    std::vector<std::string> frames;
    int fewest;  // frames shown: a frame past the bound is left out, or ends the movie
    bool leftOut;
  } cases[] = {
      {"shrinking", {pngFrame(64, 48), pngFrame(64, 48), pngFrame(16, 16), pngFrame(16, 16)}, 4, false},
      {"growing within the bound", {pngFrame(16, 16), pngFrame(640, 480), pngFrame(16, 16)}, 3, false},
      {"growing past the bound", {pngFrame(16, 16), pngFrame(2050, 2050), pngFrame(16, 16)}, 1, true},
      {"growing far past the bound",
       {pngFrame(16, 16), pngFrame(16000, 16000, false), pngFrame(16, 16)},
       1,
       true},
  };
  vhtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t width = 0, height = 0;  // of the first frame, from its header
    for (int i = 0; i < 4; ++i) {
      width = width << 8 | static_cast<uint8_t>(c.frames[0][16 + i]);
      height = height << 8 | static_cast<uint8_t>(c.frames[0][20 + i]);
    }
    vhtest::writeFile(dir / "changing.avi", aviOf(kPng, width, height, c.frames));
    std::string why;
    auto decoder = plat::openVideo((dir / "changing.avi").string(), &why);
    ASSERT_NE(decoder, nullptr) << why;
    ASSERT_EQ(decoder->width(), static_cast<int>(width));
    ASSERT_EQ(decoder->height(), static_cast<int>(height));
    std::vector<uint32_t> argb;
    int frames = 0;
    while (decoder->nextFrame(argb, nullptr)) {
      ++frames;
      ASSERT_EQ(argb.size(), size_t{width} * height) << "frame " << frames;
      EXPECT_EQ(decoder->width(), static_cast<int>(width));
      EXPECT_EQ(decoder->height(), static_cast<int>(height));
    }
    EXPECT_GE(frames, c.fewest);
    if (c.leftOut)
      EXPECT_NE(decoder->stopReason().find("frame 2 cannot be decoded"), std::string::npos)
          << decoder->stopReason();
    else
      EXPECT_EQ(decoder->stopReason(), "");
  }
}

// The codec module that FFmpeg comes with: a folder without it is a clear refusal naming the
// file and the loader's reason, not a crash.
TEST(MediaModule, AFolderWithoutAUsableModuleIsRefusedWithTheFileAndTheReason) {
  vhtest::TempDir dir;
  const std::string file = (dir / "varnhold_media.so").string();
  std::string why;
  EXPECT_EQ(plat::loadMediaCodec(dir.path().string(), &why), nullptr);
  EXPECT_NE(why.find(file), std::string::npos) << why;
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  vhtest::writeFile(file, "not a shared object");
  why.clear();
  EXPECT_EQ(plat::loadMediaCodec(dir.path().string(), &why), nullptr);
  EXPECT_NE(why.find(file), std::string::npos) << why;
}

TEST(MediaModule, TheOneBesideTheProgramsIsOneCodecHoweverOftenLoaded) {
  std::string why;
  plat::media::MediaCodec* codec = plat::loadMediaCodec(vhtest::binaryDir(), &why);
  ASSERT_NE(codec, nullptr) << why;
  EXPECT_EQ(plat::loadMediaCodec(vhtest::binaryDir() + "/", &why), codec);
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "text.avi", "no movie");
  // The codec takes the descriptor of a file the program opened, and closes it.
  EXPECT_EQ(codec->openDecoder(plat::openInputFile((dir / "text.avi").string()).release(), "text.avi", &why),
            nullptr);
  EXPECT_FALSE(why.empty());
}

class VideoPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    ASSERT_TRUE(plat::createWindow(L"movie", 128, 96, false));
    ASSERT_FALSE(plat::failed(plat::createDevice()));
  }
  void TearDown() override { plat::destroyWindowAndDevice(); }
  // Polls as the intro does until the movie ends; the deadline only guards a hang.
  static int playToTheEnd(cVideoPlayer& p) {
    int polls = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p.isPlaying() && std::chrono::steady_clock::now() < deadline) {
      p.present();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++polls;
    }
    return polls;
  }
  vhtest::TempDir dir_{true};
};

TEST_F(VideoPlayer, AMissingFileLogsItsLineAndTheControlsDoNothing) {
  cVideoPlayer p;
  EXPECT_FALSE(p.open(L"data\\nothing.avi"));
  const std::wstring before = vhtest::readLogText();
  EXPECT_NE(before.find(L"-----Could not open video file: data\\nothing.avi\r\n"), std::wstring::npos);
  p.play();
  p.setVolume(50);
  p.present();
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(vhtest::readLogText(), before);  // play afterwards logs nothing
}

TEST_F(VideoPlayer, VolumeIsClampedToZeroToAHundredPercent) {
  makeMovie(dir_, false);
  cVideoPlayer p;
  ASSERT_TRUE(p.open(L"data\\test.avi"));
  const std::vector<std::pair<int, int>> cases = {{150, 0}, {100, 0}, {50, -5000}, {0, -10000}, {-5, -10000}};
  for (const auto& [percent, db] : cases) {
    p.setVolume(percent);
    EXPECT_EQ(p.volumeHundredthsDb(), db) << percent;
    EXPECT_EQ(p.playback()->volume(), db) << percent;
  }
}

TEST_F(VideoPlayer, PlaysIntoTheWindowToTheLastFrameAndStopsBeingPlaying) {
  ASSERT_TRUE(plat::initAudio());  // the sound goes to the dummy device
  makeMovie(dir_, true);
  cVideoPlayer p;
  ASSERT_TRUE(p.open(L"data/test.avi"));
  p.setVolume(100);
  EXPECT_FALSE(p.isPlaying());  // not before play
  p.play();
  EXPECT_TRUE(p.isPlaying());
  playToTheEnd(p);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_GE(p.playback()->framesShown(), 1);
  ASSERT_FALSE(p.playback()->currentPixels().empty());
  EXPECT_TRUE(near(p.playback()->currentPixels()[32 * 64 + 32], 0xFF30C030u));
  // The last frame fills the window, stretched.
  p.playback()->present(true);
  EXPECT_TRUE(near(plat::readPixel(5, 5), 0xFF30C030u));
  EXPECT_TRUE(near(plat::readPixel(120, 90), 0xFF30C030u));
  plat::shutdownAudio();
}

// Asking whether a movie plays logs nothing; a movie that ended at a refused frame is logged
// once, when it is put away.
TEST_F(VideoPlayer, AskingLogsNothingAndARefusedFrameIsToldOnceAtTheEnd) {
  std::filesystem::create_directories(dir_ / "data");
  vhtest::writeFile(dir_ / "data" / "refused.avi",
                    aviOf(kPng, 16, 16, {pngFrame(16, 16), pngFrame(2050, 2050), pngFrame(16, 16)}));
  const std::wstring told = L"refused.avi is not read: ";
  auto count = [&told] {
    const std::wstring log = vhtest::readLogText();
    int n = 0;
    for (size_t at = log.find(told); at != std::wstring::npos; at = log.find(told, at + 1)) ++n;
    return n;
  };
  {
    cVideoPlayer p;
    ASSERT_TRUE(p.open(L"data\\refused.avi"));
    p.play();
    playToTheEnd(p);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(count(), 0) << "a question logs nothing";
  }
  EXPECT_EQ(count(), 1);
}

TEST_F(VideoPlayer, StopEndsTheMovieAtOnce) {
  makeMovie(dir_, false);
  cVideoPlayer p;
  ASSERT_TRUE(p.open(L"data\\test.avi"));
  p.play();
  p.present();
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  p.stop();  // twice is fine
  EXPECT_FALSE(p.isPlaying());
}

}  // namespace
