#pragma once
// Internal to the platform layer: the decoder process, which alone decodes the media files a
// player can be handed (pictures, effects, music, movies). The game opens each file itself and
// hands the decoder its descriptor over a socket; the decoder opens no file of its own and runs
// under the limits the system sets before it reads a byte (its address space and its processor
// time for each file). Whatever a file does to it, the game kills it, refuses the file with the
// reason and starts another for the next file.
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::detail {

// What is asked of a decoder; the name of the file follows a request, and the file's descriptor
// comes with it where there is one (and a picture's block, see sRequestFds).
enum class eAsk : uint32_t {
  kPicture = 1,  // a: most width, b: most height; its pixels written into the block it comes with
  kEffect,       // c: most frames at the mixer's rate
  kSoundOpen,    // music: opened for the mixer's rate and channels
  kSoundRead,    // c: frames
  kSoundRewind,
  kMovieOpen,
  kMovieStep,  // a: rate, b: channels of the sound taken with it (0: none)
};
struct sRequest {
  eAsk ask = eAsk::kPicture;
  int32_t a = 0, b = 0;
  uint64_t c = 0;
  uint32_t nameBytes = 0;
};

// What a decoder loads at its start, before it reads a byte, and nothing after: a picture's
// decoder neither SDL nor the codec module; an effect's our WAV reader alone, answering an effect
// it cannot read without the codec with sReply::flag set (kNeedsTheCodec), to be asked again of
// a decoder of the codec's; music and movies the codec module.
enum class eDecoderKind : uint32_t { kPicture, kWav, kCodec };
const char* decoderKindName(eDecoderKind kind);
constexpr uint32_t kNeedsTheCodec = 1;

// The answer: its texts, then its two runs of bytes (a movie's pixels, samples) follow it; a
// picture's pixels are in its block.
struct sReply {
  uint32_t done = 0;       // else refused, with the reason in the first text
  uint32_t ofTheFile = 0;  // a refusal for what the file holds, remembered for it
  int32_t a = 0, b = 0;    // a picture's or a movie's size; a movie's step; a rewind's success
  uint32_t flag = 0;       // a movie's sound track; an effect's kNeedsTheCodec
  double seconds = 0;      // a movie's frame period, or its picture's time
  uint64_t bytes = 0, moreBytes = 0;
  uint32_t textBytes = 0, moreTextBytes = 0, logBytes = 0;
};

// The longest file name a request carries.
constexpr uint32_t kLongestName = 4096;

// The socket's talk: whole runs of bytes, and a request with its name and the descriptor that
// comes with it (-1: none). False once the other side has gone.
bool sendAll(int socket, const void* data, size_t count);
// Runs of bytes sent as one message where the socket's buffer holds them all.
struct sPart {
  const void* data;
  size_t count;
};
bool sendParts(int socket, std::initializer_list<sPart> parts);
bool receiveAll(int socket, void* to, size_t count);
// The descriptors a request carries (-1: none): the file, and for a picture the block its pixels
// are written into (see makePictureBlock).
struct sRequestFds {
  int file = -1;
  int pixels = -1;
};
bool sendRequest(int socket, const sRequest& request, const sRequestFds& fds, const std::string& name);
bool receiveRequest(int socket, sRequest& request, sRequestFds& fds, std::string& name);

// The block a picture's pixels are written into by its decoder: a memory file of exactly that
// size, sealed against shrinking and growing, which the game reads once the answer has come
// (readSharedBlock), so the pixels never pass through the socket and no decoder can change the
// size the game reads. -1 when none can be made.
int makePictureBlock(uint64_t bytes);

// What the decoders may hold together, and each one's share by what it decodes: the memory it
// may allocate (its data, the libraries' own writable pages included), a limit of its own that it
// cannot lift. A decoder is started only where its share fits beside those of the decoders
// running; a start past it lets go of the decoders kept unused, then waits for one to end.
// Pictures: a file of the largest picture's bytes and 16 MiB more read whole, and its pixels.
// Effects: five minutes at the mixer's rate read, converted and copied. A stream of the codec's
// (music, a movie): frames of the largest side, their pictures and the codec's own buffers.
constexpr uint64_t kMostDecodersMemory = uint64_t{768} << 20;
uint64_t decoderMemory(eDecoderKind kind, bool stream);
// The address space around that memory: the libraries' code and read-only pages.
inline uint64_t decoderAddressSpace(eDecoderKind kind, uint64_t memory) {
  return memory + (kind == eDecoderKind::kCodec ? uint64_t{256} << 20 : uint64_t{64} << 20);
}
// The memory the decoders running now have taken of kMostDecodersMemory.
uint64_t decodersMemoryHeld();

// The limits each decoder runs under.
struct sDecoderLimits {
  int processorSeconds = 10;  // for each file (each request of a stream)
  uint64_t memory = 0;        // each decoder's memory; 0: its share (decoderMemory)
  // The wall-clock time the game waits for an answer however little processor time the decoder
  // spends: well above the processor time, so that a slow or paused machine refuses nothing,
  // while a decoder that sleeps is killed.
  int wallSeconds = 60;
};
// A decoder kept between pictures or effects answers this many requests, then another is started.
constexpr int kRequestsPerDecoder = 32;
// The processor time a decoder may spend in its whole life, as a hard limit of its own that it
// cannot lift; the game keeps each request's share (processorSeconds) on the decoder's clock.
// A decoder of the codec may serve a whole movie or a track played for an hour.
inline uint64_t lifetimeProcessorSeconds(eDecoderKind kind, int processorSeconds) {
  const uint64_t each = static_cast<uint64_t>(processorSeconds > 0 ? processorSeconds : 1);
  return kind == eDecoderKind::kCodec ? each * 360 : each * (kRequestsPerDecoder + 1);
}
// The reasons a decoder past them gives its file.
inline std::string processorTimeRefusal(int seconds) {
  return "takes more than " + std::to_string(seconds) + " s of processor time";
}
inline std::string memoryRefusal(uint64_t bytes) {
  const uint64_t mb = bytes >> 20;
  return "takes more than " +
         (mb % 1024 == 0 ? std::to_string(mb / 1024) + " GB" : std::to_string(mb) + " MB") + " to decode";
}
// Tests shorten them; the decoders started after take them (those the pools keep are ended).
void setDecoderLimits(const sDecoderLimits& limits);
sDecoderLimits decoderLimits();

// The code a decoder ends with when its memory is used up.
constexpr int kOutOfMemoryExit = 86;
// The decoder's descriptors: the requests' socket, and the read end of a pipe of its own whose
// write end only the game holds: it closes when the game ends, however it ends.
constexpr int kRequestSocket = 3;
constexpr int kLifeLine = 4;

// One decoder process, used by one thread at a time and stopped from any.
// A movie's or a track's decoder (stream) must give its first picture or sound within a short
// first allowance of processor time: a file that spends it on its headers is refused at once.
constexpr int kFirstAllowanceSeconds = 3;

// The processor time a track's decoders spend on it, counted across its loops and whichever
// decoders open it again: past the first allowance, no more than the sound it gave lasts, so
// that a track decoded slower than it plays is refused rather than given a fresh allowance at
// every loop.
class TrackCharge {
 public:
  // A request's processor time and the seconds of sound it gave; false once the track has spent
  // more than it may (refusal() then says so).
  bool add(int64_t nanoseconds, double soundSeconds);
  std::string refusal() const;

 private:
  int64_t spent_ = 0;
  double soundSeconds_ = 0;
};

class Decoder {
 public:
  explicit Decoder(eDecoderKind kind, bool stream = false) : kind_(kind), stream_(stream) {}
  ~Decoder();  // kills it, if it runs
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Sends a request with the file's descriptor (or -1), starting the process first when none
  // runs. The answer, its texts and its bytes are then read in that order. Each is false once the
  // process has ended: its reason is then in ended().
  bool ask(const sRequest& request, int fd, const std::string& name, int pixelsFd = -1);
  bool answer(sReply& reply, std::string& text, std::string& moreText);
  bool bytes(void* to, size_t count);
  // Each read waits under the request's deadlines: the decoder's processor time since the
  // request (on its own clock) and the wall clock's cap (see sDecoderLimits). Past either it is
  // killed, and ended() names the limit.
  // Why the process ended (empty while it runs), and whether that is the fault of the file it
  // was decoding rather than a stop or a start that failed.
  const std::string& ended() const { return ended_; }
  bool endedForTheFile() const { return endedForTheFile_; }
  // Ended by a signal the game did not send (a user's kill, the out-of-memory killer): its
  // asker tries the file once more before it refuses it.
  bool endedFromOutside() const { return endedFromOutside_; }
  // From any thread: the process is killed and what its user waits for ends at once. A stop
  // while it starts is kept.
  void stop();
  bool stopped();
  // By its user: killed and waited for; the next request starts another.
  void end();
  // The requests asked of the process now running.
  int requests() const { return requests_; }
  // The processor time the process now running has spent, on its own clock (0: none runs).
  int64_t processorNanoseconds();
  eDecoderKind kind() const { return kind_; }
  // A stream's decoder kept between tracks (see keepStreamDecoder): another file is opened on it
  // from here, with its own first allowance. The streams opened on the process now running.
  void beginStream();
  int streams() const { return streams_; }
  // Whether its process runs (started, and not yet seen to end).
  bool running() const { return socket_ >= 0; }
  // From any thread, for a file no longer wanted: an answer within this many milliseconds of
  // the wall clock keeps the decoder for the next file; past them it is stopped.
  void stopUnlessAnsweredWithin(int milliseconds);
  // By its user once the file it was asked for is done with: a grace asked for it is forgotten.
  void forgetStopGrace();
  // A stream's decoder started before its first stream is opened (see startStreamDecoderEarly):
  // false where none could start, or it was stopped.
  bool startBeforeItsFirstStream();

 private:
  bool start();
  // Its share of kMostDecodersMemory, taken before it starts (false: stopped meanwhile, or no
  // room within the wall-clock cap) and given back once it is reaped.
  bool takeMemory(uint64_t share);
  void giveBackMemory();
  void reap();  // after its socket broke: waits for the (killed) process and names why it ended
  void killUnderLock(bool deliberate);
  bool receive(void* to, size_t count);
  bool pastDeadline();  // killed if so, with the reason kept for reap()
  const eDecoderKind kind_;
  const bool stream_;
  std::mutex lock_;  // for stop() from another thread
  pid_t pid_ = 0;
  int pidfd_ = -1;  // -1 where the kernel has no pidfds
  bool reaping_ = false, stopped_ = false, killedByUs_ = false;
  clockid_t cpuClock_{};
  bool clocked_ = false;
  int64_t cpuAtAsk_ = -1, wallAtAsk_ = 0;
  std::string deadlineReason_;
  int requests_ = 0;
  int streamRequests_ = 0;  // requests_ when the stream being read was opened
  int streams_ = 0;
  int64_t stopAtWall_ = 0;    // under lock_; 0: no stop asked
  uint64_t memory_ = 0;       // the limit the process runs under
  uint64_t memoryTaken_ = 0;  // of kMostDecodersMemory, while it runs
  int socket_ = -1;
  int lifeLine_ = -1;  // the write end of its pipe (see kLifeLine)
  // The picture's block handed with the request being answered: its decoder closes it before it
  // answers, and one that keeps it (its memory would outlive the picture) is ended.
  bool blockHanded_ = false;
  dev_t blockDevice_ = 0;
  ino_t blockInode_ = 0;
  std::string ended_;
  bool endedForTheFile_ = false, endedFromOutside_ = false;
};

// A text of a decoder's, up to its first control character: a name or a reason shown and logged.
std::string cleanDecoderText(const std::string& text);

// Starts a decoder's `program` as a stranger to the game (standard descriptors on /dev/null, a
// session of its own, no environment, signals at their defaults and unblocked) with `given` as
// descriptors 3, 4, ..., from the one thread that starts them all. The posix_spawn error, or 0.
int startDecoderProcess(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<int>& given, pid_t& pid);
// Ends the thread that starts the decoders, and so every decoder it started (the game's exit).
void endDecoderStarter();
// Tests start another program (a decoder that lies) in the decoder's place; empty: the decoder.
void setDecoderProgramForTests(const std::string& path);

// Decoders kept between pictures or effects: one is taken for a file and given back after it.
// Those in use are listed, so that a stop reaches them.
class DecoderPool {
 public:
  explicit DecoderPool(eDecoderKind kind) : kind_(kind) {}
  std::shared_ptr<Decoder> take();
  void giveBack(std::shared_ptr<Decoder> decoder);  // a stopped or ended one is dropped
  void stopAll();                                   // those in use and those kept
  void letGoOfKept();                               // those kept, so that their memory is free
 private:
  const eDecoderKind kind_;
  std::mutex lock_;
  std::vector<std::shared_ptr<Decoder>> idle_, busy_;
};
// A stream's decoder (music, a movie) kept when its track ends or is put away while it is idle,
// so that the next track of that kind is opened on it rather than by a process started anew:
// a change of the menu's music starts and kills nothing. One of each kind is kept, each for at
// most kRequestsPerDecoder streams.
std::shared_ptr<Decoder> takeStreamDecoder(eDecoderKind kind);  // the kept one, or a new one
void keepStreamDecoder(std::shared_ptr<Decoder> decoder);       // a stopped or ended one is dropped
void stopStreamDecoders();
// Starts the kind's stream decoder now and keeps it, unless one is kept already, so that the
// libraries it loads at its start (the codec module's) load while the game does other work; the
// next takeStreamDecoder of that kind takes it. Its share is taken as any decoder's, and it is let
// go of, stopped and ended as a kept one is.
void startStreamDecoderEarly(eDecoderKind kind);
DecoderPool& pictureDecoders();
DecoderPool& effectDecoders();       // WAV files
DecoderPool& codecEffectDecoders();  // the effects that need the codec
// Those of the effects, both kinds.
void stopEffectDecoders();

// The codec's log lines the decoders sent with their answers, for takeCodecLogLines.
void keepCodecLines(const std::string& lines);
std::vector<std::string> takeDecoderLogLines();

}  // namespace plat::detail
