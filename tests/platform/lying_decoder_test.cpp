// The game believes nothing its decoders say: a decoder that lies (tests/programs/lying_decoder.cpp,
// started in the decoder's place) answers each file with the lie its name asks for, and the game
// refuses the file with a reason and plays on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/detail/decoder.h"
#include "platform/image.h"
#include "platform/input_file.h"
#include "platform/media/media_codec.h"
#include "platform/video.h"
#include "test_util.h"

namespace {

using namespace plat::detail;

// The lying decoder in the decoder's place, under a short wall-clock cap so that a silent one is
// killed soon; the decoder and its limits back after.
class LyingDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    setDecoderProgramForTests(vhtest::binaryDir() + "/varnhold_lying_decoder");
    sDecoderLimits limits;
    limits.wallSeconds = 1;
    setDecoderLimits(limits);
  }
  void TearDown() override {
    setDecoderProgramForTests("");
    setDecoderLimits({});
  }
  // A file named for the lie (its bytes are never read by the liar).
  std::string file(const std::string& name) {
    const std::string path = (dir_ / name).string();
    vhtest::writeFile(path, std::string(64, 'x'));
    return path;
  }
  vhtest::TempDir dir_;
};

// Each lie at a movie's open or at its first step: the movie is refused or ends with a reason,
// and no picture with a time that is no time is ever handed on.
TEST_F(LyingDecoder, MoviesItLiesAboutAreRefusedWithAReason) {
  const struct {
    const char* name;
    bool refusedAtOpen;
  } cases[] = {
      {"size-negative.avi", true},  {"size-huge.avi", true},       {"size-zero.avi", true},
      {"silent.avi", true},         {"ends-early.avi", true},      {"half-answer.avi", true},
      {"text-huge.avi", true},      {"text-forged.avi", true},     {"time-nan.avi", false},
      {"time-negative.avi", false}, {"bytes-too-many.avi", false}, {"bytes-too-few.avi", false},
      {"step-unknown.avi", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::unique_ptr<plat::VideoDecoder> movie = plat::openVideo(file(c.name), &error);
    if (c.refusedAtOpen) {
      EXPECT_EQ(movie, nullptr);
      EXPECT_FALSE(error.empty());
      // Its texts are cut at the first control character: no line is forged into the log.
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(movie, nullptr) << error;
    std::vector<uint32_t> argb;
    double seconds = 0;
    EXPECT_EQ(movie->step(argb, &seconds), plat::media::MovieStep::kEnd);
    EXPECT_TRUE(std::isfinite(seconds) && seconds >= 0) << seconds;
    EXPECT_FALSE(movie->stopReason().empty());
  }
  // A movie whose period is no time plays at the usual one.
  std::unique_ptr<plat::VideoDecoder> movie = plat::openVideo(file("period-nan.avi"));
  ASSERT_NE(movie, nullptr);
  EXPECT_TRUE(std::isfinite(movie->framePeriod()) && movie->framePeriod() > 0);
}

// A forged refusal reaches the player cut at its first control character; the silent decoder's
// file is refused for the wall-clock cap.
TEST_F(LyingDecoder, ItsTextsAreCutAndItsSilenceIsRefused) {
  std::string error;
  EXPECT_EQ(plat::openVideo(file("text-forged.avi"), &error), nullptr);
  EXPECT_EQ(error, "refused");
  EXPECT_EQ(plat::openVideo(file("silent.avi"), &error), nullptr);
  EXPECT_NE(error.find("answered nothing"), std::string::npos) << error;
}

// Pictures and effects it lies about are refused too, and the next file is asked of a decoder
// that answers.
TEST_F(LyingDecoder, PicturesAndEffectsItLiesAboutAreRefused) {
  for (const char* name :
       {"size-negative.png", "size-huge.png", "silent.png", "ends-early.png", "text-huge.png"}) {
    SCOPED_TRACE(name);
    plat::DecodedImage image;
    std::string why;
    EXPECT_FALSE(plat::decodeImage(file(name), image, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(image.pixels, nullptr);
  }
  ASSERT_TRUE(plat::initAudio());
  for (const char* name : {"sound-odd.wav", "sound-too-many.wav", "silent.wav", "half-answer.wav"}) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_EQ(plat::loadSound(file(name), 1, &why), nullptr);
    EXPECT_FALSE(why.empty());
  }
  plat::shutdownAudio();
}

// A decoder ended by a signal the game did not send (a user's kill, the out-of-memory killer) is
// tried once more: a picture whose first decoder is killed so is shown; one whose every decoder
// is, refused with the reason.
TEST_F(LyingDecoder, APictureWhoseDecoderIsKilledFromOutsideIsTriedOnceMore) {
  std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
  const std::string once = (dir_ / "killed-once.png").string(),
                    always = (dir_ / "killed-always.png").string();
  ASSERT_TRUE(plat::savePng(once, pixels.data(), 16, 16));
  ASSERT_TRUE(plat::savePng(always, pixels.data(), 16, 16));
  plat::DecodedImage image;
  std::string why;
  EXPECT_TRUE(plat::decodeImage(once, image, &why)) << why;
  EXPECT_EQ(image.width, 16);
  EXPECT_FALSE(plat::decodeImage(always, image, &why));
  EXPECT_EQ(why, "its decoder was ended from outside (Killed)");
}

// A picture's decoder that keeps the block it was handed past its answer (memory that would
// outlive the picture, counted nowhere) is ended there, its answer taken; one that closes it
// first is kept for the next file. One that sends it back to the game is refused by the socket
// (where the kernel can, from 6.16), so its answer comes in step.
TEST_F(LyingDecoder, ADecoderThatKeepsAPicturesBlockIsEnded) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  int passes = 1;
  socklen_t size = sizeof passes;
  const bool refusesDescriptors =
      ::getsockopt(ends[0], SOL_SOCKET, 83 /* SO_PASSRIGHTS */, &passes, &size) == 0;
  ::close(ends[0]);
  ::close(ends[1]);
  const struct {
    const char* name;
    bool keeps;
  } cases[] = {{"keeps-block.png", true}, {"sends-block.png", false}, {"slow.png", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "sends-block.png" && !refusesDescriptors) continue;
    const std::string path = file(c.name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int block = makePictureBlock(16 * 16 * 4);
    ASSERT_GE(fd, 0);
    ASSERT_GE(block, 0);
    Decoder decoder(eDecoderKind::kPicture);
    sReply reply;
    std::string text, moreText;
    EXPECT_TRUE(decoder.ask({eAsk::kPicture, 16, 16}, fd, path, block) &&
                decoder.answer(reply, text, moreText));
    EXPECT_EQ(reply.done, 1u);
    EXPECT_EQ(reply.a, 16);
    EXPECT_EQ(decoder.running(), !c.keeps);
    ::close(fd);
    ::close(block);
  }
}

// A picture a screen needs (the interface's atlas, the map's terrain) is decoded before the flags
// and list pictures waiting, however many: the two picture threads take it next.
TEST_F(LyingDecoder, APictureAScreenNeedsGoesBeforeTheFlagsWaiting) {
  const std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
  // The files first, then the pictures asked for one right after another.
  constexpr int kFlags = 8;
  auto path = [&](const std::string& name) { return (dir_ / ("slow." + name + ".png")).string(); };
  for (int i = 0; i <= kFlags; ++i)
    ASSERT_TRUE(
        plat::savePng(path(i < kFlags ? "flag" + std::to_string(i) : "screen"), pixels.data(), 16, 16));
  auto picture = [&](const std::string& name, bool behindScreens) {
    return std::make_unique<plat::PictureInBackground>(path(name), 16, 16,
                                                       plat::takePictureRoom(16, 16, 1 << 30), behindScreens);
  };
  std::vector<std::unique_ptr<plat::PictureInBackground>> flags;
  for (int i = 0; i < kFlags; ++i) flags.push_back(picture("flag" + std::to_string(i), true));
  const std::unique_ptr<plat::PictureInBackground> screen = picture("screen", false);
  // The flags that came before the screen's picture, in the order they come.
  std::vector<bool> taken(kFlags);
  int flagsTaken = 0, flagsBefore = -1;
  plat::DecodedImage out;
  while (flagsBefore < 0 || flagsTaken < kFlags) {
    if (flagsBefore < 0 && screen->take(out)) {
      flagsBefore = flagsTaken;
      EXPECT_NE(out.pixels, nullptr);
    }
    for (int i = 0; i < kFlags; ++i)
      if (!taken[i] && flags[i]->take(out)) {
        taken[i] = true;
        ++flagsTaken;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // At most the two the threads held when it came and one started beside it.
  EXPECT_LE(flagsBefore, 3);
}

// A decoder stopped once its answer came is never handed to the next file (which it would refuse
// as "stopped").
TEST(DecoderPool, AStoppedDecoderIsNotGivenToTheNextFile) {
  DecoderPool pool(eDecoderKind::kPicture);
  std::shared_ptr<Decoder> kept = pool.take();
  pool.giveBack(kept);
  EXPECT_EQ(pool.take(), kept);  // one that may go on is kept
  kept->stop();
  pool.giveBack(kept);
  EXPECT_NE(pool.take(), kept);
}

// Decoders that hold all the memory the decoders may hold together: the next one waits for room,
// gives up past the wall clock's cap without refusing its file, ends its wait at a stop, and
// starts once one of them ends.
TEST_F(LyingDecoder, ADecoderPastTheDecodersBoundWaitsForOneToEnd) {
  const std::string movie = file("silent.avi");
  const plat::InputFile opened = plat::openInputFile(movie);
  const uint64_t share = decoderMemory(eDecoderKind::kCodec, true);
  std::vector<std::unique_ptr<Decoder>> holding;
  while (decodersMemoryHeld() + share <= kMostDecodersMemory) {
    holding.push_back(std::make_unique<Decoder>(eDecoderKind::kCodec, true));
    ASSERT_TRUE(holding.back()->ask({eAsk::kMovieOpen}, opened.fd(), movie));  // never answered
  }
  Decoder waiting(eDecoderKind::kCodec, true);
  EXPECT_FALSE(waiting.ask({eAsk::kMovieOpen}, opened.fd(), movie));
  EXPECT_EQ(waiting.ended(), "no decoder could be started: those running hold the 768 MB all of them may");
  EXPECT_FALSE(waiting.endedForTheFile());

  sDecoderLimits patient;  // a wait far longer than the stop takes to come
  setDecoderLimits(patient);
  Decoder stopped(eDecoderKind::kCodec, true);
  std::thread asker([&] { EXPECT_FALSE(stopped.ask({eAsk::kMovieOpen}, opened.fd(), movie)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stopped.stop();
  asker.join();
  EXPECT_EQ(stopped.ended(), "stopped");

  holding.front()->end();
  EXPECT_TRUE(waiting.ask({eAsk::kMovieOpen}, opened.fd(), movie));
}

// A movie whose decoder spends its first allowance of processor time without a picture or a sound
// is refused then, not at the end of the whole allowance of a step.
TEST_F(LyingDecoder, AMovieThatSpendsItsFirstAllowanceIsRefusedThen) {
  sDecoderLimits limits;  // the wall clock's cap well past the first allowance
  setDecoderLimits(limits);
  ASSERT_LT(kFirstAllowanceSeconds, limits.processorSeconds);
  std::string error;
  EXPECT_EQ(plat::openVideo(file("busy-open.avi"), &error), nullptr);
  EXPECT_EQ(error, "takes more than " + std::to_string(kFirstAllowanceSeconds) +
                       " s of processor time before its first picture or sound");
}

// A track decoded slower than it plays, each of its loops within the first allowance: charged
// across its loops, it is refused once its processor time passes the sound it gave, and the
// refusal holds for the file.
TEST_F(LyingDecoder, ALoopingTrackDecodedSlowerThanItPlaysIsChargedAcrossItsLoops) {
  setDecoderLimits({});  // the wall clock's cap well past each read
  ASSERT_TRUE(plat::initAudio());
  const std::string track = file("slow-loop.ogg");
  std::string why;
  std::unique_ptr<plat::MusicStream> music = plat::openMusic(track, &why);
  ASSERT_NE(music, nullptr) << why;
  music->setRepeat(true);
  music->play();
  // A cap far past the few seconds of processor time the loops take, not a measure of them.
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (music->refusal().empty() && std::chrono::steady_clock::now() < cap)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string refusal = music->refusal();
  EXPECT_EQ(refusal.rfind("decoding it takes more processor time than its sound lasts: ", 0), 0u) << refusal;
  music.reset();
  EXPECT_EQ(plat::openMusic(track, &why), nullptr);
  EXPECT_EQ(why, refusal);
  plat::forgetRefusals();
  plat::shutdownAudio();
}

}  // namespace
