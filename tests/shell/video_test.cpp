// Movies: decoding headless with FFmpeg, the player's window playback, its failures and its
// volume rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <zlib.h>

#include "gui/texture_slot.h"
#include "platform/audio.h"
#include "platform/detail/decoder.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/image.h"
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

// Steps to the next picture as the player does; the sound decoded on the way is taken, and its
// samples counted, when sound is given. False at the end.
bool nextPicture(plat::VideoDecoder& decoder, std::vector<uint32_t>& argb, double* t,
                 std::vector<size_t>* sound = nullptr) {
  std::vector<int16_t> taken;
  for (;;) {
    const plat::media::MovieStep step = decoder.step(argb, t);
    if (sound) {
      decoder.takeAudio(22050, 2, taken);
      if (!taken.empty()) sound->push_back(taken.size());
    }
    if (step != plat::media::MovieStep::kSound) return step == plat::media::MovieStep::kPicture;
  }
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
  std::vector<size_t> sound;
  double t = -1;
  int frames = 0;
  while (nextPicture(*decoder, argb, &t, &sound)) {
    ASSERT_EQ(argb.size(), 64u * 48u);
    if (frames < kFrames - 1) {
      EXPECT_TRUE(near(argb[32 * 64 + 32], colourOf(frames))) << frames;
    }
    EXPECT_NEAR(t, frames * 0.04, 1e-6);
    ++frames;
  }
  EXPECT_EQ(frames, kFrames);
  EXPECT_TRUE(near(argb[32 * 64 + 32], 0xFF30C030u));
  EXPECT_FALSE(nextPicture(*decoder, argb, &t));  // the end stays the end
  EXPECT_FALSE(sound.empty());
}

TEST(VideoDecoder, TheSampleIntroMovieDecodesHeadless) {
  auto decoder = plat::openVideo((std::filesystem::path(vhtest::gameDir()) / "data" / "intro.avi").string());
  ASSERT_NE(decoder, nullptr);
  std::vector<uint32_t> argb;
  int frames = 0;
  double t = 0;
  while (nextPicture(*decoder, argb, &t)) ++frames;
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

void u16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void u32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void u32be(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::string riffChunk(const std::string& id, const std::string& body) {
  std::string c = id;
  u32(c, static_cast<uint32_t>(body.size()));
  return c + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
}

// A movie's sound stream as its headers describe it (a WAVEFORMATEX), and its chunks.
struct SoundStream {
  uint16_t tag;  // 1: PCM
  uint32_t rate;
  uint16_t channels, bits, blockAlign;
  uint32_t sampleSize;  // 1 or 0 for chunks of any size
  std::vector<std::string> chunks;
};

// An AVI file of these frames, compressed as `compression` says (0: uncompressed 32-bit pixels),
// which its headers give the size width x height: each frame's own size is the codec's word. The
// sound's chunks, if any, follow the first frame.
std::string aviOf(uint32_t compression, uint32_t width, uint32_t height,
                  const std::vector<std::string>& frames, const SoundStream* sound = nullptr) {
  const uint32_t count = static_cast<uint32_t>(frames.size());
  const uint32_t frameBytes = width * height * 4;
  std::string main;  // the whole file's header
  for (uint32_t v :
       {40000u, 0u, 0u, 0u, count, 0u, sound ? 2u : 1u, frameBytes, width, height, 0u, 0u, 0u, 0u})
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
  std::string header = "hdrl" + riffChunk("avih", main) +
                       riffChunk("LIST", "strl" + riffChunk("strh", stream) + riffChunk("strf", format));
  if (sound) {
    std::string soundHeader = "auds";
    const uint32_t perSecond = sound->rate * sound->blockAlign;
    for (uint32_t v :
         {0u, 0u, 0u, 0u, sound->sampleSize ? 1u : uint32_t{sound->blockAlign},
          sound->sampleSize ? sound->rate : perSecond, 0u, 0u, 0u, 0xFFFFFFFFu, sound->sampleSize})
      u32(soundHeader, v);
    for (uint16_t v : {0, 0, 0, 0}) u16(soundHeader, v);
    std::string wave;
    u16(wave, sound->tag);
    u16(wave, sound->channels);
    u32(wave, sound->rate);
    u32(wave, perSecond);
    u16(wave, sound->blockAlign);
    u16(wave, sound->bits);
    u16(wave, 0);
    header += riffChunk("LIST", "strl" + riffChunk("strh", soundHeader) + riffChunk("strf", wave));
  }
  std::string movi = "movi";
  for (size_t i = 0; i < frames.size(); ++i) {
    movi += riffChunk(compression ? "00dc" : "00db", frames[i]);
    if (i == 0 && sound)
      for (const std::string& c : sound->chunks) movi += riffChunk("01wb", c);
  }
  return riffChunk("RIFF", "AVI " + riffChunk("LIST", header) + riffChunk("LIST", movi));
}

// The chunks of an AVI file's "movi" list, in their order.
std::vector<std::pair<std::string, std::string>> moviChunks(const std::string& avi) {
  std::vector<std::pair<std::string, std::string>> chunks;
  const size_t movi = avi.find("movi");
  if (movi == std::string::npos || movi < 8) return chunks;
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(avi[at + i]);
    return v;
  };
  const size_t end = std::min(avi.size(), movi + le32(movi - 4));
  for (size_t at = movi + 4; at + 8 <= end;) {
    const uint32_t size = le32(at + 4);
    chunks.emplace_back(avi.substr(at, 4), avi.substr(at + 8, size));
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// The AVI file with these chunks in its "movi" list, and no index: FFmpeg finds them in order.
std::string withMovi(const std::string& avi, const std::vector<std::pair<std::string, std::string>>& chunks) {
  std::string movi = "movi";
  for (const auto& [id, body] : chunks) movi += riffChunk(id, body);
  std::string out = avi.substr(0, avi.find("movi") - 8) + riffChunk("LIST", movi);
  std::string size;
  u32(size, static_cast<uint32_t>(out.size() - 8));
  return out.replace(4, 4, size);
}

// An uncompressed AVI file of one frame of 32-bit pixels: the frame's size is the file's own
// word.
std::string rawAvi(uint32_t width, uint32_t height) {
  return aviOf(0, width, height, {std::string(size_t{width} * height * 4, '\x40')});
}

// A PNG picture of one grey.
std::string pngFrame(uint32_t width, uint32_t height) {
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
  for (uint32_t y = 0; y < height; ++y) raw += '\0' + std::string(size_t{width} * 3, '\x80');
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

constexpr uint32_t kPng = 0x474E504D;    // "MPNG"
constexpr uint32_t kMpeg4 = 0x34504D46;  // "FMP4", as the game's own movies name their pictures

// A movie of the game's own kind encoded in dir: frames pictures, and seconds of sound at
// 22050 Hz (MPEG audio layer II) when not 0.
std::string encodedMovie(const vhtest::TempDir& dir, int width, int height, int frames, double seconds = 0) {
  plat::MovieFormat movie;
  movie.width = width;
  movie.height = height;
  movie.frames = frames;
  std::vector<int16_t> sound(static_cast<size_t>(seconds * 22050));
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(i / 50 % 2 ? 4000 : -4000);
  std::string why;
  EXPECT_TRUE(plat::encodeMovie((dir / "encoded.avi").string(), movie, drawFlat, nullptr, sound, &why))
      << why;
  return vhtest::readFile(dir / "encoded.avi");
}

// One MPEG-4 picture of that size, with the headers that give its size: a key frame of its own.
std::string mpeg4Frame(int width, int height) {
  vhtest::TempDir dir;
  for (const auto& [id, body] : moviChunks(encodedMovie(dir, width, height, 1)))
    if (id == "00dc") return body;
  ADD_FAILURE() << "no picture encoded";
  return {};
}

// A key frame whose header declares another size than its pictures have, as a hand-made file
// may: the size's two 13-bit fields, each between marker bits, rewritten.
std::string withDeclaredSize(std::string frame, int width, int height, int newWidth, int newHeight) {
  auto bit = [&](size_t i) { return (static_cast<uint8_t>(frame[i / 8]) >> (7 - i % 8)) & 1; };
  auto pattern = [](int w, int h) {
    std::vector<int> bits{1};
    for (int v : {w, h}) {
      for (int b = 12; b >= 0; --b) bits.push_back((v >> b) & 1);
      bits.push_back(1);
    }
    return bits;
  };
  const std::vector<int> from = pattern(width, height), to = pattern(newWidth, newHeight);
  for (size_t at = 0; at + from.size() <= std::min<size_t>(frame.size(), 64) * 8; ++at) {
    size_t same = 0;
    while (same < from.size() && bit(at + same) == from[same]) ++same;
    if (same < from.size()) continue;
    for (size_t i = 0; i < to.size(); ++i) {
      const size_t b = at + i;
      const char mask = static_cast<char>(1 << (7 - b % 8));
      frame[b / 8] = static_cast<char>(to[i] ? frame[b / 8] | mask : frame[b / 8] & ~mask);
    }
    return frame;
  }
  ADD_FAILURE() << "no size field found";
  return frame;
}

// A frame is a texture's worth of pixels and several wait their turn: a movie whose frames are
// past the bound is refused with its size before one is decoded, whatever their kind.
TEST(VideoDecoder, AMovieWhoseFramesArePastTheBoundIsRefused) {
  const std::string small = mpeg4Frame(16, 16);
  const struct {
    std::string file;
    const char* why;  // null: it plays
    uint32_t width = 0, height = 0;
  } cases[] = {
      {rawAvi(2049, 1), "frames of 2049 x 1 pixels, more than the game takes (2048 x 2048)"},
      {rawAvi(1, 2049), "frames of 1 x 2049 pixels, more than the game takes (2048 x 2048)"},
      {rawAvi(16385, 1), "frames of 16385 x 1 pixels, more than the game takes (2048 x 2048)"},
      {aviOf(kMpeg4, 16000, 16000, {withDeclaredSize(small, 16, 16, 8000, 8000)}),
       "frames of 16000 x 16000 pixels, more than the game takes (2048 x 2048)"},
      {aviOf(kMpeg4, 2048, 2, {mpeg4Frame(2048, 2)}), nullptr, 2048, 2},
  };
  vhtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why ? c.why : "plays");
    vhtest::writeFile(dir / "movie.avi", c.file);
    std::string why;
    auto decoder = plat::openVideo((dir / "movie.avi").string(), &why);
    if (c.why) {
      EXPECT_EQ(decoder, nullptr);
      EXPECT_EQ(why, c.why);
      continue;
    }
    ASSERT_NE(decoder, nullptr) << why;
    std::vector<uint32_t> argb;
    EXPECT_TRUE(nextPicture(*decoder, argb, nullptr));
    EXPECT_EQ(argb.size(), size_t{c.width} * c.height);
  }
}

// A movie is made of the kinds the game's own movies are: its pictures of another kind refuse it;
// its sound of another kind is not decoded at all (a chunk of a few kilobytes of it at 1 kHz would
// be minutes of sound), and the movie plays silently, saying why.
TEST(VideoDecoder, OnlyTheKindsOfTheGamesOwnMoviesAreDecoded) {
  const std::string picture = mpeg4Frame(16, 16);
  const SoundStream pcm{1, 1000, 1, 8, 1, 1, {std::string(64 << 10, '\x80')}};
  const SoundStream flac{0xF1AC, 1000, 1, 8, 1, 0, {std::string("\xFF\xF8\x7C\x02\x00\xFF\xFE\x01", 8)}};
  const struct {
    const char* what;
    std::string file;
    const char* refused;  // the movie's refusal; null: it plays
    const char* silent;   // the sound's refusal
  } cases[] = {
      {"raw pictures", rawAvi(64, 48),
       "pictures of the kind \"raw video\", which the game does not play in a movie (MPEG-4 part 2)",
       nullptr},
      {"PNG pictures", aviOf(kPng, 64, 48, {pngFrame(64, 48)}),
       "pictures of the kind \"PNG (Portable Network Graphics) image\", which the game does not play in a "
       "movie "
       "(MPEG-4 part 2)",
       nullptr},
      {"PCM sound at 1 kHz", aviOf(kMpeg4, 16, 16, {picture, picture}, &pcm), nullptr,
       "sound of the kind \"PCM unsigned 8-bit\", which the game does not play in a movie (MP2 (MPEG audio "
       "layer "
       "2))"},
      {"FLAC sound at 1 kHz", aviOf(kMpeg4, 16, 16, {picture, picture}, &flac), nullptr,
       "sound of the kind \"FLAC (Free Lossless Audio Codec)\", which the game does not play in a movie (MP2 "
       "(MPEG audio layer 2))"},
  };
  vhtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vhtest::writeFile(dir / "movie.avi", c.file);
    std::string why;
    auto decoder = plat::openVideo((dir / "movie.avi").string(), &why);
    if (c.refused) {
      EXPECT_EQ(decoder, nullptr);
      EXPECT_EQ(why, c.refused);
      continue;
    }
    ASSERT_NE(decoder, nullptr) << why;
    EXPECT_FALSE(decoder->hasAudio());
    EXPECT_EQ(decoder->soundRefusal(), c.silent);
    std::vector<uint32_t> argb;
    std::vector<size_t> sound;
    int frames = 0;
    while (nextPicture(*decoder, argb, nullptr, &sound)) ++frames;
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(sound.empty());
  }
}

// The sound of a movie comes in pieces, however much one of its chunks holds.
TEST(VideoDecoder, SoundComesInPiecesHoweverLargeItsChunks) {
  vhtest::TempDir dir;
  const std::string movie = encodedMovie(dir, 64, 48, 2, 2.0);
  std::vector<std::pair<std::string, std::string>> pictures;
  std::string sound;  // MPEG audio frames of 1152 samples, two seconds of them
  int soundFrames = 0;
  for (auto& chunk : moviChunks(movie)) {
    if (chunk.first != "01wb") {
      pictures.push_back(chunk);
      continue;
    }
    sound += chunk.second;
    ++soundFrames;
  }
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_GE(soundFrames, 38);
  vhtest::writeFile(dir / "movie.avi", withMovi(movie, {pictures[0], {"01wb", sound}, pictures[1]}));
  std::string why;
  auto decoder = plat::openVideo((dir / "movie.avi").string(), &why);
  ASSERT_NE(decoder, nullptr) << why;
  std::vector<int16_t> none;
  decoder->takeAudio(22050, 2, none);  // sound on from the start
  std::vector<uint32_t> argb;
  std::vector<size_t> pieces;
  int frames = 0;
  while (nextPicture(*decoder, argb, nullptr, &pieces)) ++frames;
  EXPECT_EQ(frames, 2);
  size_t samples = 0;
  for (size_t piece : pieces) {
    EXPECT_LE(piece, size_t{plat::media::kSoundPieceFrames} * 2);
    samples += piece;
  }
  EXPECT_GE(samples, size_t(soundFrames - 1) * 1152 * 2);
  EXPECT_EQ(decoder->stopReason(), "");
}

// A movie checked at open whose frames then change size: every frame comes out at the size it
// was opened at (the player's texture and queue count on it), and a frame past the bound ends the
// movie there, saying so; a frame that cannot be decoded is left out, and the movie goes on.
// A movie of the largest frames, with its sound, plays to its end within the share of memory its
// decoder has of the decoders' bound.
TEST(VideoDecoder, AMovieOfTheLargestFramesPlaysWithinItsDecodersShare) {
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "large.avi", encodedMovie(dir, 2048, 2048, 6, 0.3));
  std::string why;
  auto decoder = plat::openVideo((dir / "large.avi").string(), &why);
  ASSERT_NE(decoder, nullptr) << why;
  std::vector<uint32_t> argb;
  double t = -1;
  int frames = 0;
  while (nextPicture(*decoder, argb, &t)) {
    ASSERT_EQ(argb.size(), size_t{2048} * 2048);
    ++frames;
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(decoder->stopReason(), "");
}

TEST(VideoDecoder, FramesThatChangeSizeComeOutAtTheOpenedSize) {
  const std::string f16 = mpeg4Frame(16, 16), f64 = mpeg4Frame(64, 48);
  const std::string pastTheBound =
      "frame 2 is larger than the game takes (2048 x 2048 pixels): the movie ends there";
  const struct {
    const char* what;
    std::vector<std::string> frames;
    int shown;
    std::string reason;  // the start of it
  } cases[] = {
      {"shrinking", {f64, f64, f16, f16}, 4, ""},
      {"growing within the bound", {f16, mpeg4Frame(640, 480), mpeg4Frame(640, 480)}, 3, ""},
      {"growing past the bound", {f16, mpeg4Frame(2050, 2050), f16}, 1, pastTheBound},
      {"growing far past the bound", {f16, withDeclaredSize(f16, 16, 16, 8000, 8000), f16}, 1, pastTheBound},
      {"broken", {f16, std::string(300, '\x55'), f16, f16}, 3, "frame 2 cannot be decoded ("},
  };
  vhtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool small = c.frames[0] == f16;
    const uint32_t width = small ? 16 : 64, height = small ? 16 : 48;
    vhtest::writeFile(dir / "changing.avi", aviOf(kMpeg4, width, height, c.frames));
    std::string why;
    auto decoder = plat::openVideo((dir / "changing.avi").string(), &why);
    ASSERT_NE(decoder, nullptr) << why;
    ASSERT_EQ(decoder->width(), static_cast<int>(width));
    ASSERT_EQ(decoder->height(), static_cast<int>(height));
    std::vector<uint32_t> argb;
    int frames = 0;
    while (nextPicture(*decoder, argb, nullptr)) {
      ++frames;
      ASSERT_EQ(argb.size(), size_t{width} * height) << "frame " << frames;
    }
    EXPECT_EQ(frames, c.shown);
    EXPECT_EQ(decoder->stopReason().substr(0, c.reason.size()), c.reason) << decoder->stopReason();
    if (c.reason.empty()) {
      EXPECT_EQ(decoder->stopReason(), "");
    }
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
  const std::string small = mpeg4Frame(16, 16);
  vhtest::writeFile(dir_ / "data" / "refused.avi",
                    aviOf(kMpeg4, 16, 16, {small, withDeclaredSize(small, 16, 16, 2050, 2050), small}));
  const std::wstring told = L"refused.avi: frame ";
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

// The sound decoded ahead waits for the mixer within a bound, however far it runs ahead of the
// pictures (here twenty seconds of it after the last), and a stop ends the movie while the
// decoding waits.
TEST_F(VideoPlayer, TheSoundAheadOfTheMixerIsBoundedAndAStopEndsTheMovie) {
  ASSERT_TRUE(plat::initAudio());  // the dummy device takes the sound at its own pace
  std::filesystem::create_directories(dir_ / "data");
  vhtest::writeFile(dir_ / "data" / "long.avi", encodedMovie(dir_, 64, 48, 2, 20.0));
  cVideoPlayer p;
  ASSERT_TRUE(p.open(L"data\\long.avi"));
  p.play();
  const size_t bound = size_t{2} * 22050 * 2;  // two seconds at the mixer's rate
  // Waiting for room, the decoding holds the queue within a piece of its bound, less what the
  // device took meanwhile: its progress, however slowly a loaded machine decodes, is awaited.
  const size_t nearTheBound = bound - size_t{3} * plat::media::kSoundPieceFrames * 2;
  size_t most = 0;
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (most < nearTheBound && p.isPlaying() && std::chrono::steady_clock::now() < cap) {
    p.present();
    most = std::max(most, p.playback()->queuedSoundSamples());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(most, nearTheBound) << "the decoding never came near its bound";
  for (int polls = 0; polls < 20; ++polls) {  // and stays within it while it waits
    p.present();
    most = std::max(most, p.playback()->queuedSoundSamples());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(most, bound);
  EXPECT_TRUE(p.isPlaying());  // the sound plays on past the pictures
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  plat::shutdownAudio();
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

namespace {

// How a run of the game ended and what it logged.
struct GameRun {
  vhtest::BoundedRun run;
  std::wstring log;
};
// The game run in a copy of the game folder with these files in place; it ends at its main menu,
// or as `howItEnds` (environment switches) has it.
GameRun runTheGameWith(const std::vector<std::pair<std::string, std::string>>& files,
                       const std::string& howItEnds = "VARNHOLD_QUIT_AT_MAIN_MENU=1");
GameRun runTheGameWithIntro(const std::string& intro) { return runTheGameWith({{"data/intro.avi", intro}}); }

}  // namespace

// A handed intro movie of 16 MB of sound at 1 kHz in one chunk (three gigabytes once converted)
// and a broken frame: the game plays it silently, leaves the frame out and reaches its menu
// within the budget of a hostile file; FFmpeg's own lines go to the game's log, none to its
// standard error.
TEST(HostileMedia, AnIntroOfForeignSoundAndABrokenFramePlaysWithinTheBudget) {
  const std::string picture = mpeg4Frame(16, 16);
  const SoundStream pcm{1, 1000, 1, 8, 1, 1, {std::string(16 << 20, '\x80')}};
  const GameRun r =
      runTheGameWithIntro(aviOf(kMpeg4, 16, 16, {picture, std::string(300, '\x55'), picture}, &pcm));
  ASSERT_TRUE(r.run.exited) << "signal " << r.run.signal << (r.run.timedOut ? ", timed out" : "");
  EXPECT_EQ(r.run.status, 0);
  EXPECT_LT(r.run.peakBytes, vhtest::kHostileFileBudget);
  EXPECT_EQ(r.run.out.find(" @ 0x"), std::string::npos) << r.run.out;  // "[mpeg4 @ 0x...] ..."
  EXPECT_NE(r.log.find(L"data/intro.avi plays without its sound: sound of the kind \"PCM unsigned 8-bit\""),
            std::wstring::npos);
  EXPECT_NE(r.log.find(L"WARNING: data/intro.avi: frame 2 cannot be decoded ("), std::wstring::npos);
  EXPECT_NE(r.log.find(L"Movie and music codec: [mpeg4 @ 0x"), std::wstring::npos);
  EXPECT_NE(r.log.find(L"Loading intro movie from data\\intro.avi [OK]"), std::wstring::npos);
}

namespace {

// The game as a player starts it, in a copy of the built game folder with these files in it
// (paths below the folder) and no intro but data/intro.avi, until its main menu.
GameRun runTheGameWith(const std::vector<std::pair<std::string, std::string>>& files,
                       const std::string& howItEnds) {
  vhtest::TempDir dir;
  std::error_code ec;
  std::filesystem::copy(vhtest::gameDir(), dir.path(), std::filesystem::copy_options::recursive, ec);
  vhtest::writeFile(dir / "CoreSettings.ini", "[Main]\nSavesInPersonalDocuments = false\n");
  for (const char* other : {"intro2.avi", "intro3.avi"}) std::filesystem::remove(dir / "data" / other, ec);
  for (const auto& [path, bytes] : files) vhtest::writeFile(dir / path, bytes);
  std::filesystem::create_directories(dir / "docs");
  GameRun r;
  r.run = vhtest::runBounded(
      "cd " + vhtest::quoted(dir.path()) +
      " && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_VIDEODRIVER=dummy "
      "SDL_AUDIODRIVER=dummy " +
      howItEnds + " XDG_DOCUMENTS_DIR=" + vhtest::quoted(dir / "docs") + " " +
      vhtest::quoted(vhtest::binaryDir() + "/varnwar"));
  const std::string bytes = vhtest::readFile(dir / "docs" / "My Games" / "Varnhold" / "ConsoleOut.txt");
  r.log = fromUtf16le(bytes.data(), bytes.size());
  return r;
}

uint8_t flacCrc8(const std::string& s) {
  uint8_t crc = 0;
  for (unsigned char c : s) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}
uint16_t flacCrc16(const std::string& s) {
  uint16_t crc = 0;
  for (unsigned char c : s) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  return crc;
}

// A FLAC file of mono 16-bit frames of 256 samples, each one constant value: the first at
// 22050 Hz, every one after it declaring `laterRate` Hz in its own header.
std::string flacWithLaterRate(int frames, uint16_t laterRate) {
  std::string info;  // STREAMINFO: block sizes, frame sizes unknown, 22050 Hz, mono, 16-bit
  u32be(info, (256u << 16) | 256u);
  info += std::string(6, '\0');
  u32be(info, (22050u << 12) | (0u << 9) | (15u << 4));
  u32be(info, 0);
  info += std::string(16, '\0');
  std::string out = "fLaC";
  u32be(out, (0x80u << 24) | static_cast<uint32_t>(info.size()));  // the last metadata block
  out += info;
  for (int i = 0; i < frames; ++i) {
    const bool later = i > 0;
    std::string h("\xFF\xF8", 2);
    h += static_cast<char>(0x80 | (later ? 0x0D : 0x00));  // 256 samples; the rate in the header
    h += '\x08';                                           // mono, 16-bit
    h += static_cast<char>(i & 0x7F);                      // the frame's number, as UTF-8
    if (later) h += std::string{static_cast<char>(laterRate >> 8), static_cast<char>(laterRate & 0xFF)};
    h += static_cast<char>(flacCrc8(h));
    std::string frame = h + std::string("\x00\x10\x00", 3);  // a constant subframe
    const uint16_t crc = flacCrc16(frame);
    frame += std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
    out += frame;
  }
  return out;
}

// An MP3 file of silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) behind an ID3v2 tag
// holding a cover picture of pictureBytes.
std::string mp3WithCover(int frames, size_t pictureBytes) {
  std::string apic =
      std::string("\0image/png\0\x03\0", 13) + "\x89PNG\r\n\x1A\n" + std::string(pictureBytes, 'P');
  std::string frame = "APIC";
  u32be(frame, static_cast<uint32_t>(apic.size()));
  frame += std::string(2, '\0') + apic;
  std::string tag("ID3\x03\0\0", 6);
  const uint32_t size = static_cast<uint32_t>(frame.size());
  for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((size >> shift) & 0x7F);
  std::string out = tag + frame;
  for (int i = 0; i < frames; ++i) out += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  return out;
}

}  // namespace

// An effect, the menu's music and both at once, each a FLAC file whose frames after the first
// declare 999 Hz: every one of them is dropped, so decoding reads on and on. The effect is
// refused with its name and reason, the music ends, and the game reaches its menu and ends.
TEST(HostileMedia, SoundThatDecodesToNothingIsRefusedAndTheMenuIsReached) {
  const std::string flac = flacWithLaterRate(60000, 999);
  const GameRun r = runTheGameWith({{"data/sound/ButtonClick.wav", flac},
                                    {"data/Music/MainMenuMusicLoop.wav", flac},
                                    {"data/Music/IntroLogo.wav", flac}});
  ASSERT_TRUE(r.run.exited) << "signal " << r.run.signal << (r.run.timedOut ? ", timed out" : "");
  EXPECT_EQ(r.run.status, 0);
  EXPECT_LT(r.run.peakBytes, vhtest::kHostileFileBudget);
  EXPECT_NE(r.log.find(L"Error while loading ButtonClick.wav!"), std::wstring::npos) << toUtf8(r.log);
  EXPECT_NE(r.log.find(L"ButtonClick.wav is not read: "), std::wstring::npos);
}

// An intro of junk video chunks (none gives a picture) ends by itself within its step's bound;
// one declaring a thousand streams is refused with that reason, not FFmpeg's "Cannot allocate
// memory".
TEST(HostileMedia, AnIntroOfJunkChunksOrOfManyStreamsLeavesForTheMenu) {
  const std::string picture = mpeg4Frame(16, 16);
  std::vector<std::string> junk{picture};
  for (int i = 0; i < 20000; ++i) junk.push_back(std::string(16, '\x55'));
  // The video stream's list repeated: a header of 1,001 streams.
  const std::string avi = aviOf(kMpeg4, 16, 16, {picture, picture});
  const size_t streams = avi.find("hdrl") + 4 + 8 + 56, movi = avi.find("movi") - 8;
  std::string header = avi.substr(avi.find("hdrl"), streams - avi.find("hdrl"));
  for (int i = 0; i < 1001; ++i) header += avi.substr(streams, movi - streams);
  const std::string manyStreams = riffChunk("RIFF", "AVI " + riffChunk("LIST", header) + avi.substr(movi));
  {
    const GameRun r = runTheGameWithIntro(aviOf(kMpeg4, 16, 16, junk));
    ASSERT_TRUE(r.run.exited) << "signal " << r.run.signal << (r.run.timedOut ? ", timed out" : "");
    EXPECT_EQ(r.run.status, 0);
    EXPECT_LT(r.run.peakBytes, vhtest::kHostileFileBudget);
    EXPECT_NE(
        r.log.find(
            L"data/intro.avi: after frame 1, 4096 packets in a row give no picture: the movie ends there"),
        std::wstring::npos)
        << toUtf8(r.log);
  }
  {
    const GameRun r = runTheGameWithIntro(manyStreams);
    ASSERT_TRUE(r.run.exited) << "signal " << r.run.signal << (r.run.timedOut ? ", timed out" : "");
    EXPECT_EQ(r.run.status, 0);
    EXPECT_NE(r.log.find(L"more than 16 streams, the most a file the game plays may have"),
              std::wstring::npos)
        << toUtf8(r.log);
  }
}

// A track keeps no picture: forty tracks open at once, each behind a tag of a 16 MB cover, hold
// far less than their covers would, and each plays its sound.
TEST(HostileMedia, TracksWithLargeCoversKeepNoPicture) {
  ASSERT_TRUE(plat::initAudio());
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "cover.mp3", mp3WithCover(40, size_t{16} << 20));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  std::vector<std::unique_ptr<plat::MusicStream>> tracks;
  for (int i = 0; i < 40; ++i) {
    std::string why;
    tracks.push_back(plat::openMusic((dir / "cover.mp3").string(), &why));
    ASSERT_NE(tracks.back(), nullptr) << why;
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024);  // kilobytes: 40 covers are 640 MB
  tracks.clear();
  plat::shutdownAudio();
}

// A stop is answered at once while the music's decoder reads packets that give nothing.
TEST(HostileMedia, StoppingMusicThatDecodesToNothingReturnsAtOnce) {
  ASSERT_TRUE(plat::initAudio());
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "nothing.flac", flacWithLaterRate(60000, 999));
  std::string why;
  auto music = plat::openMusic((dir / "nothing.flac").string(), &why);
  ASSERT_NE(music, nullptr) << why;
  music->play();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  music->stop();
  music.reset();
  // Not the decoder's minutes; the cap is far past a loaded machine's stop, not a measure of it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  plat::shutdownAudio();
}

// Files that each hold a decoder in a way no bound the decoding code counts can see, made here:
// they are decoded in a process of the game's own, which the system limits and the game kills.
namespace {

void u32le(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A FLAC file whose comment block holds `keys` distinct keys: the parse of the header grows
// faster than the keys and reads nothing meanwhile.
std::string flacWithManyKeys(uint32_t keys) {
  std::string comments;
  u32le(comments, 0);  // no vendor
  u32le(comments, keys);
  for (uint32_t i = 0; i < keys; ++i) {
    const std::string c = "K" + std::to_string(i) + "=v";
    u32le(comments, static_cast<uint32_t>(c.size()));
    comments += c;
  }
  std::string flac = flacWithLaterRate(8, 22050);
  flac[4] = static_cast<char>(flac[4] & 0x7F);  // STREAMINFO is no longer the last block
  std::string block(1, '\x84');                 // the last block: comments
  for (int shift : {16, 8, 0}) block += static_cast<char>((comments.size() >> shift) & 0xFF);
  return flac.insert(4 + 4 + 34, block + comments);
}

// An ID3v2 tag of `covers` compressed cover pictures of `coverBytes` each: a few megabytes that
// inflate to gigabytes. Each frame's flags as the tag's version 2.3 has them, or as the codec
// reads them (compressed, with the length inflated in front), so that it inflates every cover
// while it reads the headers.
std::string tagOfCompressedCovers(int covers, size_t coverBytes, bool asTheCodecReadsThem = false);

// An MP3 file behind an empty ID3v2 tag and a second tag of `covers` compressed cover pictures of
// `coverBytes` each.
std::string mp3WithCompressedCovers(int covers, size_t coverBytes) {
  std::string out = std::string("ID3\x03\0\0\0\0\0\0", 10) + tagOfCompressedCovers(covers, coverBytes);
  for (int i = 0; i < 40; ++i) out += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  return out;
}

std::string tagOfCompressedCovers(int covers, size_t coverBytes, bool asTheCodecReadsThem) {
  const std::string apic = std::string("\0image/png\0\x03\0", 13) + std::string(coverBytes, 'P');
  std::string packed(compressBound(static_cast<uLong>(apic.size())), '\0');
  uLongf packedBytes = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedBytes,
            reinterpret_cast<const Bytef*>(apic.data()), static_cast<uLong>(apic.size()), 9);
  packed.resize(packedBytes);
  std::string frames;
  for (int i = 0; i < covers; ++i) {
    frames += "APIC";
    u32be(frames, static_cast<uint32_t>(4 + packed.size()));
    frames += asTheCodecReadsThem ? std::string("\0\x09", 2) : std::string("\0\x80", 2);  // compressed
    u32be(frames, static_cast<uint32_t>(apic.size()));
    frames += packed;
  }
  std::string tag("ID3\x03\0\0", 6);
  const auto size = static_cast<uint32_t>(frames.size());
  for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((size >> shift) & 0x7F);
  return tag + frames;
}

// A WAV file of a second of 44.1 kHz stereo (not the mixer's rate: the codec reads it) with an
// "ID3 " chunk of the tag before its samples.
std::string wavWithTag(const std::string& tag) {
  std::string body = "WAVEfmt ";
  u32le(body, 16);
  body += std::string("\x01\0\x02\0", 4);  // PCM, stereo
  u32le(body, 44100);
  u32le(body, 44100 * 4);
  body += std::string("\x04\0\x10\0", 4);
  body += riffChunk("ID3 ", tag) + riffChunk("data", std::string(44100 * 4, '\0'));
  return riffChunk("RIFF", body);
}

// A valid WAV file in the mixer's own format with `chunks` empty chunks before its data.
std::string wavWithEmptyChunks(uint32_t chunks) {
  std::string body = "WAVEfmt ";
  u32le(body, 16);
  body += std::string("\x01\0\x02\0", 4);  // PCM, stereo
  u32le(body, 22050);
  u32le(body, 22050 * 4);
  body += std::string("\x04\0\x10\0", 4);  // 4-byte frames of 16-bit samples
  body.reserve(body.size() + size_t{8} * chunks + 4096);
  for (uint32_t i = 0; i < chunks; ++i) body += std::string("junk\0\0\0\0", 8);
  body += "data";
  u32le(body, 2048);
  body += std::string(2048, '\0');
  std::string out = "RIFF";
  u32le(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

using vhtest::decoderProcesses;
using vhtest::isCodecDecoder;

}  // namespace

// Each of the files as the menu's music, as an effect and as every playlist's tracks, behind an
// intro whose tag of covers inflates to gigabytes: the menu comes, a quick game starts from it
// and plays with the playlist, and the game ends, its whole process tree (the game and its
// decoders) within the budget of a hostile file, whatever its decoders do meanwhile.
TEST(HostileMedia, FilesThatHoldTheirDecoderLeaveTheGameItsMenuAGameAndItsEnd) {
  const std::string covers = tagOfCompressedCovers(60, size_t{64} << 20, true);
  const std::string intro = covers + vhtest::readFile(vhtest::gameDir() + "/data/intro.avi");
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"keys.flac", flacWithManyKeys(400000)},
      {"covers.mp3", mp3WithCompressedCovers(60, size_t{64} << 20)},
      {"chunks.wav", wavWithEmptyChunks(2000000)},
      {"tagged.wav", wavWithTag(covers)},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string track = std::string("data/Music/") + f.name + "\n";
    const GameRun r = runTheGameWith({{"data/intro.avi", intro},
                                      {"data/sound/ButtonClick.wav", f.bytes},
                                      {"data/Music/MainMenuMusicLoop.wav", f.bytes},
                                      {"data/Music/IntroLogo.wav", f.bytes},
                                      {std::string("data/Music/") + f.name, f.bytes},
                                      {"data/Music/default.txt", track + track + track},
                                      {"data/Music/britannia.txt", track},
                                      {"data/Music/germania.txt", track}},
                                     "VARNHOLD_QUICK_GAME='Allies:Breakthrough (sample)' "
                                     "VARNHOLD_AUTOCLOSE_FRAMES=30");
    ASSERT_TRUE(r.run.exited) << "signal " << r.run.signal << (r.run.timedOut ? ", timed out" : "");
    EXPECT_EQ(r.run.status, 0);
    EXPECT_LT(r.run.peakBytes, vhtest::kHostileFileBudget);
    EXPECT_LT(r.run.treePeakBytes, vhtest::kHostileFileBudget);
    EXPECT_NE(r.log.find(L"----- Main Menu -----"), std::wstring::npos) << toUtf8(r.log);
    EXPECT_NE(r.log.find(L"Enjoy your game"), std::wstring::npos) << toUtf8(r.log);
  }
}

namespace {
// What a process's status tells of a field in kB, as bytes (0 for one gone meanwhile).
uint64_t statusBytes(pid_t pid, const char* field) {
  std::istringstream status(vhtest::readFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0)
      return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
  return 0;
}
}  // namespace

// Hostile music, effects and movies all at once, beside two of the largest pictures: tags of
// compressed covers in front of a track and of both movies and inside WAV files, which the codec
// reads with their headers. No decoder holds more than its share, the decoders together no more
// than the memory all of them may hold, and the game plays on: a picture and an effect are read
// after them.
TEST(HostileMedia, HostileMusicEffectsAndMoviesAtOnceKeepTheDecodersWithinTheirBound) {
  ASSERT_TRUE(plat::initAudio());
  plat::forgetRefusals();
  vhtest::TempDir dir;
  const std::string covers = tagOfCompressedCovers(60, size_t{64} << 20, true);
  const std::string frame = mpeg4Frame(16, 16);
  const auto path = [&](const char* name) { return (dir / name).string(); };
  vhtest::writeFile(path("tagged.wav"), wavWithTag(covers));
  vhtest::writeFile(path("effect.wav"), wavWithTag(covers));
  vhtest::writeFile(path("covers.mp3"),
                    std::string("ID3\x03\0\0\0\0\0\0", 10) + covers + mp3WithCompressedCovers(0, 0));
  vhtest::writeFile(path("intro.avi"), covers + aviOf(kMpeg4, 16, 16, {frame, frame}));
  vhtest::writeFile(path("credits.avi"), covers + aviOf(kMpeg4, 16, 16, {frame, frame}));
  const std::vector<uint32_t> pixels(size_t{4096} * 4096, 0xFF336699u);
  ASSERT_TRUE(plat::savePng(path("large.png"), pixels.data(), 4096, 4096));
  ASSERT_TRUE(plat::savePng(path("small.png"), pixels.data(), 16, 16));

  std::atomic<bool> over{false};
  uint64_t mostData = 0, mostResident = 0;
  std::thread sampler([&] {
    while (!over) {
      uint64_t data = 0, resident = 0;
      for (const pid_t pid : decoderProcesses()) {
        data += statusBytes(pid, "VmData:");
        resident += statusBytes(pid, "VmHWM:");
      }
      mostData = std::max(mostData, data);
      mostResident = std::max(mostResident, resident);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::string why;
  std::unique_ptr<plat::MusicStream> music = plat::openMusic(path("tagged.wav"), &why);
  ASSERT_NE(music, nullptr) << why;
  music->setRepeat(true);
  music->play();
  std::vector<std::thread> asked;
  // Each is answered, none left without a decoder: those waiting for room get it.
  std::mutex told;
  std::vector<std::string> reasons;
  auto tell = [&](const std::string& reason) {
    std::lock_guard<std::mutex> g(told);
    reasons.push_back(reason);
  };
  for (const char* effect : {"tagged.wav", "effect.wav", "covers.mp3"})
    asked.emplace_back([&, effect] {
      std::string refused;
      plat::loadSound(path(effect), 1, &refused);
      tell(refused);
    });
  for (const char* movie : {"intro.avi", "credits.avi"})
    asked.emplace_back([&, movie] {
      std::string refused;
      std::unique_ptr<plat::VideoDecoder> played = plat::openVideo(path(movie), &refused);
      tell(refused);
      std::vector<uint32_t> argb;
      double seconds = 0;
      while (played && played->step(argb, &seconds) != plat::media::MovieStep::kEnd) {
      }
    });
  for (int i = 0; i < 2; ++i)
    asked.emplace_back([&] {
      plat::DecodedImage image;
      plat::decodeImage(path("large.png"), image);
    });
  for (std::thread& t : asked) t.join();
  music.reset();
  over = true;
  sampler.join();
  for (const std::string& reason : reasons)
    EXPECT_EQ(reason.find("no decoder could be started"), std::string::npos);
  EXPECT_LE(mostData, plat::detail::kMostDecodersMemory);
  EXPECT_LE(mostResident, plat::detail::kMostDecodersMemory);
  EXPECT_EQ(plat::detail::decodersMemoryHeld() % (uint64_t{1} << 20), 0u);

  plat::DecodedImage image;
  EXPECT_TRUE(plat::decodeImage(path("small.png"), image, &why)) << why;
  vhtest::writeFile(path("click.wav"), wavWithEmptyChunks(1));
  EXPECT_NE(plat::loadSound(path("click.wav"), 1, &why), nullptr) << why;
  plat::forgetRefusals();
  plat::shutdownAudio();
}

// A decoder past its processor time or its address space is killed and its file refused with
// the reason, remembered for the file whatever kind of media asks for it next; the next file
// gets a fresh decoder.
TEST(HostileMedia, ADecoderPastItsLimitsIsKilledAndItsFileRefusedForEveryKind) {
  ASSERT_TRUE(plat::initAudio());
  vhtest::TempDir dir;
  const std::string keys = (dir / "keys.flac").string(), large = (dir / "large.png").string(),
                    small = (dir / "small.png").string();
  vhtest::writeFile(keys, flacWithManyKeys(400000));
  const std::vector<uint32_t> pixels(size_t{4096} * 4096, 0xFF336699u);
  ASSERT_TRUE(plat::savePng(large, pixels.data(), 4096, 4096));
  ASSERT_TRUE(plat::savePng(small, pixels.data(), 1024, 1024));
  plat::forgetRefusals();
  plat::detail::setDecoderLimits({1, uint64_t{1} << 30});
  std::string why;
  EXPECT_EQ(plat::loadSound(keys, 1, &why), nullptr);
  EXPECT_EQ(why, "takes more than 1 s of processor time");
  why.clear();
  EXPECT_EQ(plat::openMusic(keys, &why), nullptr);  // refused before it is read again
  EXPECT_EQ(why, "takes more than 1 s of processor time");
  // An address space that holds the small picture, not the large one.
  plat::detail::setDecoderLimits({10, uint64_t{64} << 20});
  plat::DecodedImage image;
  EXPECT_FALSE(plat::decodeImage(large, image, &why));
  EXPECT_EQ(why, "takes more than 64 MB to decode");
  EXPECT_TRUE(plat::decodeImage(small, image, &why)) << why;
  EXPECT_EQ(image.width, 1024);
  why.clear();
  EXPECT_FALSE(plat::decodeImage(large, image, &why));
  EXPECT_EQ(why, "takes more than 64 MB to decode");
  plat::detail::setDecoderLimits({});
  plat::forgetRefusals();
  plat::shutdownAudio();
}

// A picture's decoder stopped for longer than its processor time (a paused machine, a starved
// core): nothing is counted while it is stopped, and the picture is shown when it goes on.
TEST(HostileMedia, APictureDecodedWhileItsDecoderIsStoppedIsShownWhenNextAsked) {
  vhtest::TempDir dir;
  const std::string picture = (dir / "picture.png").string();
  const std::vector<uint32_t> pixels(size_t{256} * 256, 0xFF102030u);
  ASSERT_TRUE(plat::savePng(picture, pixels.data(), 256, 256));
  plat::detail::setDecoderLimits({1, uint64_t{1} << 30});
  plat::DecodedImage image;
  ASSERT_TRUE(plat::decodeImage(picture, image));  // a decoder waits in the pool
  const std::vector<pid_t> decoders = decoderProcesses();
  ASSERT_FALSE(decoders.empty());
  for (pid_t pid : decoders) ::kill(pid, SIGSTOP);
  bool shown = false;
  std::string why;
  std::thread asker([&] { shown = plat::decodeImage(picture, image, &why); });
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  for (pid_t pid : decoders) ::kill(pid, SIGCONT);
  asker.join();
  EXPECT_TRUE(shown) << why;
  EXPECT_EQ(image.width, 256);
  plat::detail::setDecoderLimits({});
}

// A picture's decoder that dies half way through writing the picture into the block the game
// made for it (here ended by the system past what it may write): the picture is refused with
// the reason and the game keeps none of it; the next decoder gives the picture whole.
TEST(HostileMedia, APictureWhoseDecoderDiesWhileWritingItIsRefusedThenShownWhole) {
  vhtest::TempDir dir;
  const std::string small = (dir / "small.png").string(), large = (dir / "large.png").string();
  constexpr int kSide = 1024;
  std::vector<uint32_t> pixels(size_t{kSide} * kSide);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  ASSERT_TRUE(plat::savePng(large, pixels.data(), kSide, kSide));
  ASSERT_TRUE(plat::savePng(small, pixels.data(), 16, 16));
  plat::detail::setDecoderLimits({});  // none kept from before
  plat::DecodedImage image;
  ASSERT_TRUE(plat::decodeImage(small, image));  // its decoder waits in the pool
  // A quarter of the picture's 4 MiB written, the system ends the decoder (SIGXFSZ).
  for (pid_t pid : decoderProcesses()) {
    const rlimit written{1 << 20, 1 << 20};
    ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &written, nullptr), 0);
  }
  std::string why;
  EXPECT_FALSE(plat::decodeImage(large, image, &why));
  EXPECT_FALSE(image.pixels);
  EXPECT_EQ(why, "its decoder wrote past the file-size limit of this session");
  plat::forgetRefusals();
  ASSERT_TRUE(plat::decodeImage(large, image, &why)) << why;
  ASSERT_EQ(image.width, kSide);
  ASSERT_EQ(image.height, kSide);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.pixels.get()));
  plat::forgetRefusals();
}

namespace {
// A window whose textures come from the files of a folder of its own, a picture's decoder
// waiting in the pool; stopped (as by SIGSTOP) with stopDecoders.
struct PictureWindow {
  vhtest::TempDir dir{true};
  std::vector<pid_t> stopped;
  explicit PictureWindow(plat::detail::sDecoderLimits limits = {}) {
    plat::detail::setDecoderLimits(limits);  // before the decoder kept is started
    vhtest::resetLog(dir);
    EXPECT_TRUE(plat::createWindow(L"pictures", 320, 240, false));
    EXPECT_EQ(plat::createDevice(), plat::kOk);
    write("warm.png", 8, 0xFF000000u);
    plat::DecodedImage image;
    EXPECT_TRUE(plat::decodeImage((dir / "data/warm.png").string(), image));  // the one decoder kept
  }
  ~PictureWindow() {
    for (pid_t pid : stopped) ::kill(pid, SIGCONT);
    plat::destroyWindowAndDevice();
    plat::forgetRefusals();
    plat::detail::setDecoderLimits({});
  }
  void write(const char* name, int side, uint32_t argb) {
    std::filesystem::create_directories(dir / "data");
    const std::vector<uint32_t> pixels(static_cast<size_t>(side) * side, argb);
    ASSERT_TRUE(plat::savePng((dir / "data" / name).string(), pixels.data(), side, side));
  }
  void stopDecoders() {
    stopped = decoderProcesses();
    ASSERT_FALSE(stopped.empty());
    for (pid_t pid : stopped) ::kill(pid, SIGSTOP);
  }
  void goOn() {
    for (pid_t pid : std::exchange(stopped, {})) ::kill(pid, SIGCONT);
  }
  // Whether this process holds a file of that name open.
  static bool openHere(const std::string& name) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
      const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
      if (!ec && target.filename() == name) return true;
    }
    return false;
  }
  static void frames(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(plat::beginScene(), plat::kOk);
      plat::endScene();
    }
  }
  static uint32_t drawn(plat::Texture* texture) {
    std::unique_ptr<plat::Sprite> sprite = plat::createSprite();
    EXPECT_EQ(plat::beginScene(), plat::kOk);
    plat::clear(0xFF000000u);
    sprite->begin(plat::SPRITE_ALPHABLEND);
    sprite->draw(texture, nullptr, 0, 0, 0, 0xFFFFFFFFu);
    sprite->end();
    const uint32_t pixel = plat::readPixel(4, 4);
    plat::endScene();
    return pixel;
  }
};
}  // namespace

// A picture's decoder stopped (a paused machine, a starved core) holds no frame: its texture
// is handed out at once and sized, frames go on drawing it empty while the decoder is stopped,
// and its pixels are shown from the frame after it goes on, past its processor time meanwhile.
TEST(PicturesBesideThePlayingThread, ADecoderStoppedHoldsNoFrameAndItsPictureComesWhenItGoesOn) {
  PictureWindow w({1, uint64_t{1} << 30});
  w.write("picture.png", 64, 0xFF102030u);
  w.stopDecoders();
  cTextureSlot slot;
  ASSERT_EQ(slot.load(L"data\\picture.png", cTextureSlot::KIND_FILE, 1), S_OK);
  EXPECT_EQ(plat::textureWidth(slot.texture.get()), 64);
  EXPECT_EQ(plat::pictureState(slot.texture.get()), plat::ePictureState::kAwaiting);
  const auto stoppedSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - stoppedSince < std::chrono::milliseconds(1500)) {
    PictureWindow::frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(PictureWindow::drawn(slot.texture.get()), 0xFF000000u) << "nothing drawn while it decodes";
  EXPECT_EQ(plat::pictureState(slot.texture.get()), plat::ePictureState::kAwaiting);
  w.goOn();
  ASSERT_TRUE(vhtest::finishPictureLoads());
  EXPECT_EQ(plat::pictureState(slot.texture.get()), plat::ePictureState::kShown);
  EXPECT_EQ(PictureWindow::drawn(slot.texture.get()), 0xFF102030u);
}

// A texture dropped while its picture decodes is never uploaded, and its decoder, asked by no
// one else, is stopped; a picture its decoder refuses leaves its texture empty, told with the file.
TEST(PicturesBesideThePlayingThread, ADroppedPictureIsNotUploadedAndARefusedOneIsTold) {
  PictureWindow w;
  w.write("dropped.png", 64, 0xFF102030u);
  const uint64_t heldBefore = plat::pictureBytesHeld();
  w.stopDecoders();
  const std::vector<pid_t> held = w.stopped;
  {
    cTextureSlot slot;
    ASSERT_EQ(slot.load(L"data\\dropped.png", cTextureSlot::KIND_FILE, 1), S_OK);
    EXPECT_EQ(plat::texturesAwaitingPictures(), 1);
    // Its picture thread opens the file to hand it to the decoder.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!PictureWindow::openHere("dropped.png") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(PictureWindow::openHere("dropped.png"));
  }
  EXPECT_EQ(plat::texturesAwaitingPictures(), 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (decoderProcesses() == held && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(decoderProcesses(), held) << "the stopped decoder of the dropped picture is ended";
  w.goOn();
  PictureWindow::frames(2);
  EXPECT_EQ(plat::pictureBytesHeld(), heldBefore);

  std::string broken = vhtest::readFile(w.dir / "data/dropped.png");
  broken[broken.size() - 20] ^= 0x55;  // inside the pixels' chunk: its checksum no longer matches
  vhtest::writeFile(w.dir / "data/broken.png", broken);
  cTextureSlot slot;
  ASSERT_EQ(slot.load(L"data\\broken.png", cTextureSlot::KIND_FILE, 1), S_OK);
  ASSERT_TRUE(vhtest::finishPictureLoads());
  EXPECT_EQ(plat::pictureState(slot.texture.get()), plat::ePictureState::kRefused);
  EXPECT_FALSE(plat::textureValid(slot.texture.get()));
  EXPECT_EQ(PictureWindow::drawn(slot.texture.get()), 0xFF000000u);
  EXPECT_NE(vhtest::readLogText().find(L"broken.png is not read: "), std::wstring::npos)
      << toUtf8(vhtest::readLogText());
}

// A movie's decoder killed while it plays (by the system past a limit, or crashed): the movie ends
// with the reason, told when it is put away, and the game goes on to what follows it.
TEST_F(VideoPlayer, ADecoderKilledDuringTheMovieEndsItWithItsReason) {
  plat::detail::stopStreamDecoders();  // none kept from an earlier movie: this one starts its own
  const std::vector<pid_t> before = decoderProcesses();
  auto player = std::make_unique<cVideoPlayer>();
  cVideoPlayer& p = *player;
  plat::MovieFormat format;
  format.width = 64;
  format.height = 48;
  format.frames = 500;  // 20 s: far longer than the test
  std::string why;
  std::filesystem::create_directories(dir_ / "data");
  ASSERT_TRUE(plat::encodeMovie((dir_ / "data" / "long.avi").string(), format, drawFlat, nullptr, {}, &why))
      << why;
  ASSERT_TRUE(p.open(L"data\\long.avi"));
  p.play();
  // The movie's decoders are codec ones (its pictures' and its sound's, started in either order);
  // a picture decoder the pool replaces meanwhile is not. Each is killed as it appears, until the
  // movie ends.
  std::vector<pid_t> killed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (p.isPlaying() && std::chrono::steady_clock::now() < deadline) {
    p.present();
    for (pid_t pid : decoderProcesses())
      if (std::find(before.begin(), before.end(), pid) == before.end() &&
          std::find(killed.begin(), killed.end(), pid) == killed.end() && isCodecDecoder(pid)) {
        ::kill(pid, SIGKILL);
        killed.push_back(pid);
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(killed.empty());
  playToTheEnd(p);
  EXPECT_FALSE(p.isPlaying());
  player.reset();  // put away: its end is told
  EXPECT_NE(vhtest::readLogText().find(L"long.avi: its decoder was ended from outside (Killed)"),
            std::wstring::npos)
      << toUtf8(vhtest::readLogText());
}

// The intro's movies one after another, as the intro plays them: each played to its end gives its
// decoder to the next, which loads no codec anew; none is started or killed.
TEST_F(VideoPlayer, MoviesPlayedOneAfterAnotherAreDecodedByOneProcess) {
  plat::detail::stopStreamDecoders();  // none kept from an earlier test
  const std::vector<pid_t> before = decoderProcesses();
  plat::MovieFormat format;
  format.width = 64;
  format.height = 48;
  format.frames = 10;
  std::filesystem::create_directories(dir_ / "data");
  std::vector<pid_t> first;
  for (const char* name : {"first.avi", "second.avi", "third.avi"}) {
    std::string why;
    ASSERT_TRUE(plat::encodeMovie((dir_ / "data" / name).string(), format, drawFlat, nullptr, {}, &why))
        << why;
    cVideoPlayer p;
    ASSERT_TRUE(p.open(L"data\\" + std::wstring(name, name + std::strlen(name))));
    p.play();
    playToTheEnd(p);
    EXPECT_FALSE(p.isPlaying());
    p.stop();
    if (first.empty()) first = vhtest::codecDecodersNotIn(before);
    EXPECT_EQ(first.size(), 1u) << name;
    EXPECT_EQ(vhtest::codecDecodersNotIn(before), first) << name;
  }
}

// A movie decoder started early is kept as one a movie put away is: it holds its share of the
// decoders' memory, an early start while it is kept starts no other, the next movie is opened on
// it, and a stop of the kept decoders ends it and gives its share back.
TEST_F(VideoPlayer, AMovieDecoderStartedEarlyIsTakenByTheNextMovieAndEndedAsAKeptOne) {
  using namespace plat::detail;
  stopStreamDecoders();  // none kept from an earlier test
  const uint64_t held = decodersMemoryHeld();
  const std::vector<pid_t> before = decoderProcesses();
  plat::startMovieDecoderEarly();
  plat::startMovieDecoderEarly();
  const std::vector<pid_t> early = vhtest::codecDecodersNotIn(before);
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(decodersMemoryHeld(), held + decoderMemory(eDecoderKind::kCodec, true));
  plat::MovieFormat format;
  format.width = 64;
  format.height = 48;
  format.frames = 10;
  std::filesystem::create_directories(dir_ / "data");
  std::string why;
  ASSERT_TRUE(plat::encodeMovie((dir_ / "data" / "early.avi").string(), format, drawFlat, nullptr, {}, &why))
      << why;
  {
    cVideoPlayer p;
    ASSERT_TRUE(p.open(L"data\\early.avi"));
    p.play();
    playToTheEnd(p);
    ASSERT_NE(p.playback(), nullptr);
    EXPECT_GT(p.playback()->framesShown(), 0);
    p.stop();
  }
  EXPECT_EQ(vhtest::codecDecodersNotIn(before), early);
  stopStreamDecoders();
  EXPECT_TRUE(vhtest::codecDecodersNotIn(before).empty());
  EXPECT_EQ(decodersMemoryHeld(), held);
}
