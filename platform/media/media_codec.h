#pragma once
// The seam between the platform layer and the movie codec module (varnhold_media.so), which
// alone links FFmpeg's libraries. The platform layer loads the module on the first movie or
// compressed music file it opens or encodes, so a start-up without them never pays for loading
// FFmpeg. Only standard headers here: the module includes this and FFmpeg, nothing else of ours.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// Encoding, for the tools that make sample data.
struct MovieFormat {
  int width = 320;
  int height = 240;
  int framesPerSecond = 25;
  int frames = 50;
  int audioRate = 22050;  // of the mono sound given to encodeMovie
};
// Fills the ARGB pixels of frame i.
using DrawFrameFn = void (*)(int frame, std::vector<uint32_t>& argb, int width, int height, void* user);

namespace media {

// What one step of a movie's decoding came to.
enum class MovieStep {
  kPicture,  // the next picture is given
  kSound,    // no picture yet: a step's worth of sound waits in takeAudio, to be taken first
  kEnd,      // the end of the movie, or a frame that ends it (see stopReason)
};

// Every step of decoding runs under a deadline, which FFmpeg checks during its reads and the
// decoders between packets: a file whose packets decode to nothing (frames that are dropped,
// chunks that hold no picture) is refused when it is past, whatever it holds. Opening reads the
// headers and probes the streams; a step is a movie's step or a read of sound.
constexpr int kOpenDeadlineMs = 4000;
constexpr int kStepDeadlineMs = 2000;
// A step reads at most this many packets: a file of tiny packets that decode to nothing ends
// long before the deadline.
constexpr int kMostPacketsAStep = 4096;
// The streams a file may have: the game plays one picture and one sound stream, and FFmpeg
// keeps a context for every stream a header declares.
constexpr int kMostStreams = 16;

// The most sound a decoder converts at a time, in frames at the rate asked for: a movie's step
// and a piece of music. A decoded frame may hold minutes of sound at a low rate; it is given out
// in pieces, never converted whole.
constexpr int kSoundPieceFrames = 4096;

// One open movie file, read step by step from any one thread. A step's work is bounded: at most
// one packet read, one picture or a step of sound decoded.
class MovieDecoder {
 public:
  virtual ~MovieDecoder() = default;
  // The frames' size as the movie declares it. A movie declaring frames past kLargestFrameSide
  // is opened without its decoder, so its caller refuses it by that size; it has no step.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual double framePeriod() const = 0;  // seconds per frame at the movie's own rate
  virtual bool hasAudio() const = 0;
  // Decodes on to the next picture (width × height, 0xAARRGGBB, with its time from the start in
  // seconds), or until a step of sound waits to be taken.
  virtual MovieStep step(std::vector<uint32_t>& argb, double* seconds) = 0;
  // Why frames were left out or the movie ended early (the first reason); empty when none were.
  virtual std::string stopReason() const = 0;
  // Why the movie plays without its sound track; empty when it has none or plays it.
  virtual std::string soundRefusal() const = 0;
  // The sound decoded since the last call as interleaved signed 16-bit, at most a step of it;
  // the first call fixes the rate and channels and switches sound decoding on.
  virtual void takeAudio(int rate, int channels, std::vector<int16_t>& out) = 0;
  // From any thread: the step under way ends at once, and so does every step after it.
  virtual void cancel() = 0;
};

// One open sound file (music), read piece by piece from any one thread.
class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  // Up to frames frames of interleaved signed 16-bit sound at the rate and channel count it was
  // opened for; fewer only at the end of the file or on a decoding error.
  virtual size_t read(int16_t* out, size_t frames) = 0;
  // Back to the start; false when the file cannot be read again.
  virtual bool rewind() = 0;
  // Why the sound ended before the end of the file (a step past its deadline, packets that
  // give no sound, a cancel); empty when it did not.
  virtual std::string failure() const = 0;
  // From any thread: the read under way ends at once, and so does every read after it until
  // the next rewind.
  virtual void cancel() = 0;
};

// The largest movie frame, a side in pixels: the largest screen the game lays out (1920 x 1080)
// with room to spare. Frames wait their turn in a queue, each also held by the decoder, the
// converter and the texture, so a dozen copies of one frame (16 MB each at this size) are in
// memory at once: the side is kept this small so that they stay some 200 MB.
constexpr int kLargestFrameSide = 2048;
constexpr int64_t kLargestFramePixels = int64_t{kLargestFrameSide} * kLargestFrameSide;

// The sample rates of sound files, from the lowest of speech to the highest of studio masters.
// A file that declares another is none: at 1 Hz a few kilobytes convert to gigabytes.
constexpr int kLowestSoundRate = 1000;
constexpr int kHighestSoundRate = 768000;
inline bool isSoundRate(int64_t rate) { return rate >= kLowestSoundRate && rate <= kHighestSoundRate; }
inline std::string soundRateRefusal(int64_t rate) {
  return "a sample rate of " + std::to_string(rate) + " Hz, outside the " + std::to_string(kLowestSoundRate) +
         " to " + std::to_string(kHighestSoundRate) + " Hz of sound files";
}

// The module's one codec, which lives as long as the process. The decoders read a file the
// program opened and checked itself: they take its descriptor, and close it; the name only
// helps to tell the file's kind.
class MediaCodec {
 public:
  virtual ~MediaCodec() = default;
  // Null with a short reason when the file cannot be read or has no video stream of the kind the
  // game plays (MPEG-4 part 2 pictures, MPEG audio layer II sound: what its tools make).
  virtual std::unique_ptr<MovieDecoder> openDecoder(int fd, const std::string& name, std::string* error) = 0;
  // A sound file's first audio stream, converted to the rate and channel count given; null with
  // a short reason when it has none that can be decoded.
  virtual std::unique_ptr<SoundDecoder> openSoundDecoder(int fd, const std::string& name, int rate,
                                                         int channels, std::string* error) = 0;
  // An AVI file: MPEG-4 part 2 video, MPEG audio layer II sound when monoAudio is not empty.
  virtual bool encodeMovie(const std::string& path, const MovieFormat& movie, DrawFrameFn drawFrame,
                           void* user, const std::vector<int16_t>& monoAudio, std::string* error) = 0;
  // An OGG Vorbis file from mono 16-bit samples.
  virtual bool encodeOggVorbis(const std::string& path, const std::vector<int16_t>& mono, int rate,
                               std::string* error) = 0;
  // FFmpeg's own error lines since the last call, for the program's log: at most
  // kMostCodecLinesKept of them, with a last line counting those left out.
  virtual void takeLogLines(std::vector<std::string>& out) = 0;
};

// FFmpeg writes a line for every broken packet: a hostile file makes thousands. They wait for
// the program's log, a few dozen at a time.
constexpr size_t kMostCodecLinesKept = 32;
constexpr size_t kLongestCodecLine = 240;

// The codec's lines waiting for the program's log (in the process that decodes, and in the game
// for those its decoders sent): the first kMostCodecLinesKept, each cut at kLongestCodecLine, and
// a count of those left out. Any thread may keep and take them.
class KeptCodecLines {
 public:
  void keep(std::string_view line) {
    std::lock_guard<std::mutex> guard(lock_);
    if (lines_.size() < kMostCodecLinesKept)
      lines_.emplace_back(line.substr(0, kLongestCodecLine));
    else
      ++leftOut_;
  }
  // The lines kept since the last call, the last of them counting those left out.
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> lines = std::exchange(lines_, {});
    if (leftOut_ > 0) {
      // Appended, not "(" + ...: GCC 12 warns falsely (-Wrestrict) of the string that operator+ makes.
      std::string count = std::to_string(leftOut_);
      lines.push_back(std::string("(").append(count).append(" more lines of the codec left out)"));
    }
    leftOut_ = 0;
    return lines;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
  size_t leftOut_ = 0;
};

// Raised whenever a class above changes, so a module left from an older build is refused
// instead of called through a different layout.
constexpr int kMediaInterfaceVersion = 6;

}  // namespace media
}  // namespace plat

// The module's one export: its codec, or null when it was built for another interface version.
#define VH_MEDIA_FACTORY "varnhold_media_codec"
extern "C" plat::media::MediaCodec* varnhold_media_codec(int interfaceVersion);
