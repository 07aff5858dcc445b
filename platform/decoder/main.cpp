// The decoder process: decodes the media files the game hands it, one request at a time, under
// the limits it sets itself before it reads a byte of any: its memory and address space and, for
// each request, a share of processor time past which the system ends it (SIGXCPU). It opens no
// file and starts no program: every file comes as a descriptor the game opened. It ends with the
// game, however the game ends: the pipe it was given closes then, and its signal ends it.
//
// Started by the game as: varnhold_decoder <processor seconds> <memory bytes> <kind>
// (picture, wav or codec: see eDecoderKind), with the requests' socket and the game's pipe as
// descriptors 3 and 4. Before the first file is read it loads what its kind needs and enters its
// sandbox (platform/decoder/sandbox.cpp).
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/detail/decoder.h"
#include "platform/detail/library.h"
#include "platform/detail/media.h"
#include "platform/detail/mixer.h"
#include "platform/detail/picture_decoding.h"
#include "platform/detail/sandbox.h"
#include "platform/detail/sound_source.h"
#include "platform/detail/wav_file.h"
#include "platform/input_file.h"

namespace {

using namespace plat;
using namespace plat::detail;

int g_processorSeconds = 10;
uint64_t g_memory = uint64_t{1} << 30;

[[noreturn]] void outOfMemory() { _exit(kOutOfMemoryExit); }

// The allocator's bound and its end, before any file is read: an address space that cannot
// be lifted is set with the other limits (setLastingLimits).
void setAllocation() {
#if !defined(__SANITIZE_ADDRESS__)
  // One arena: each thread's own would reserve 64 MB of the address space.
  mallopt(M_ARENA_MAX, 1);
#endif
  std::set_new_handler(outOfMemory);
}

// SIGIO when the game's end of the pipe closes; its default ends the process.
void endWithTheGame() {
  fcntl(kLifeLine, F_SETOWN, getpid());
  fcntl(kLifeLine, F_SETFL, fcntl(kLifeLine, F_GETFL) | O_ASYNC);
  pollfd p{kLifeLine, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLIN))) _exit(0);  // already gone
}

struct sAnswer {
  sReply reply;
  std::string text, moreText;
  const void* bytes = nullptr;
  const void* moreBytes = nullptr;
};

bool send(sAnswer& a) {
  std::string log;
  for (const std::string& line : takeModuleLogLines()) log += line + '\n';
  if (!log.empty()) log.pop_back();
  a.reply.textBytes = static_cast<uint32_t>(a.text.size());
  a.reply.moreTextBytes = static_cast<uint32_t>(a.moreText.size());
  a.reply.logBytes = static_cast<uint32_t>(log.size());
  // One message for the whole answer: the game is woken once, not once for each part.
  return sendParts(kRequestSocket, {{&a.reply, sizeof a.reply},
                                    {a.text.data(), a.text.size()},
                                    {a.moreText.data(), a.moreText.size()},
                                    {log.data(), log.size()},
                                    {a.bytes, a.reply.bytes},
                                    {a.moreBytes, a.reply.moreBytes}});
}

sAnswer refusal(std::string reason, bool ofTheFile) {
  sAnswer a;
  a.text = std::move(reason);
  a.reply.ofTheFile = ofTheFile ? 1 : 0;
  return a;
}

// What decodes on between requests: the music or the movie of this decoder.
std::unique_ptr<media::SoundDecoder> g_sound;
std::unique_ptr<media::MovieDecoder> g_movie;
std::vector<int16_t> g_samples;
std::vector<uint32_t> g_argb;
bool g_movieSounds = false;

// The pixels into the block the game made for them, at the size it was made for.
bool writePictureBlock(int block, const DecodedImage& image) {
  const size_t bytes = size_t(image.width) * size_t(image.height) * 4;
  struct stat made {};
  if (block < 0 || fstat(block, &made) != 0 || made.st_size < 0 || uint64_t(made.st_size) != bytes)
    return false;
  // Written, not mapped: the system fills the block's pages as it makes them, where a mapping
  // would fault each in or take as long to map them.
  const auto* from = reinterpret_cast<const char*>(image.pixels.get());
  for (size_t at = 0; at < bytes;) {
    const ssize_t n = pwrite(block, from + at, bytes - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

bool answerPicture(const sRequest& r, const sRequestFds& fds) {
  // The block is closed before any answer: the game ends a decoder that still holds it then.
  struct sBlock {
    int fd;
    explicit sBlock(int f) : fd(f) {}
    sBlock(const sBlock&) = delete;
    sBlock& operator=(const sBlock&) = delete;
    ~sBlock() { close(); }
    void close() {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  } block{fds.pixels};
  auto answerWith = [&](sAnswer& a) {
    block.close();
    return send(a);
  };
  const InputFile file = adoptInputFile(fds.file);
  DecodedImage image;
  sPictureRefusal why;
  if (!decodePicture(file, image, why, r.a, r.b)) {
    // Within this process's address space, memory left short is the file's doing.
    if (why.reason.find("more than the memory left can hold") != std::string::npos)
      why = {memoryRefusal(g_memory), true};
    sAnswer a = refusal(why.reason, why.ofTheFile);
    return answerWith(a);
  }
  if (!writePictureBlock(block.fd, image)) {
    // The game made no block at this size: its header told another, or memory ran short.
    sAnswer a = refusal(std::to_string(image.width) + " x " + std::to_string(image.height) +
                            " pixels, more than the memory left can hold",
                        false);
    return answerWith(a);
  }
  sAnswer a;
  a.reply.done = 1;
  a.reply.a = image.width;
  a.reply.b = image.height;
  return answerWith(a);
}

bool answerEffect(const sRequest& r, int fd, const std::string& name) {
  std::string why;
  if (!decodeEffect(adoptInputFile(fd), name, r.c, g_samples, why)) {
    if (takeCodecWantedAfterTheEnd()) {
      sAnswer a = refusal("it needs the movie codec", false);
      a.reply.flag = kNeedsTheCodec;
      return send(a);
    }
    // Longer than the room its asker has left: the asker's bound, not the file's fault.
    const bool ofTheFile = !why.empty() && why != longerThanText(r.c, kMixerRate);
    sAnswer a = refusal(why, ofTheFile);
    return send(a);
  }
  sAnswer a;
  a.reply.done = 1;
  a.reply.bytes = g_samples.size() * sizeof(int16_t);
  a.bytes = g_samples.data();
  return send(a);
}

bool answerSoundOpen(int fd, const std::string& name) {
  g_movie.reset();
  std::string why;
  g_sound = openSoundSource(adoptInputFile(fd), name, UINT64_MAX, &why);
  if (!g_sound && takeCodecWantedAfterTheEnd()) {
    sAnswer a = refusal("it needs the movie codec", false);
    a.reply.flag = kNeedsTheCodec;
    return send(a);
  }
  if (!g_sound) {
    std::string codec;
    // No codec module: the installation's fault, not the file's.
    const bool ofTheFile = !why.empty() || mediaCodec(&codec);
    sAnswer a = refusal(why.empty() ? codec : why, ofTheFile);
    return send(a);
  }
  sAnswer a;
  a.reply.done = 1;
  return send(a);
}

bool answerSoundRead(const sRequest& r) {
  sAnswer a;
  a.reply.done = 1;
  const size_t frames = std::min<uint64_t>(r.c, media::kSoundPieceFrames);
  g_samples.resize(frames * kMixerChannels);
  const size_t got = g_sound ? g_sound->read(g_samples.data(), frames) : 0;
  a.reply.bytes = got * kMixerChannels * sizeof(int16_t);
  a.bytes = g_samples.data();
  if (g_sound) a.text = g_sound->failure();
  return send(a);
}

bool answerSoundRewind() {
  sAnswer a;
  a.reply.done = 1;
  a.reply.a = g_sound && g_sound->rewind() ? 1 : 0;
  return send(a);
}

bool answerMovieOpen(int fd, const std::string& name) {
  g_sound.reset();
  g_movie.reset();
  g_movieSounds = false;
  std::string why;
  media::MediaCodec* codec = mediaCodec(&why);
  if (!codec) {
    if (fd >= 0) ::close(fd);
    sAnswer a = refusal(why, false);
    return send(a);
  }
  g_movie = codec->openDecoder(fd, name, &why);
  if (!g_movie) {
    sAnswer a = refusal(why, true);
    return send(a);
  }
  sAnswer a;
  a.reply.done = 1;
  a.reply.a = g_movie->width();
  a.reply.b = g_movie->height();
  a.reply.seconds = g_movie->framePeriod();
  a.reply.flag = g_movie->hasAudio() ? 1 : 0;
  a.moreText = g_movie->soundRefusal();
  return send(a);
}

bool answerMovieStep(const sRequest& r) {
  sAnswer a;
  a.reply.done = 1;
  if (!g_movie) {
    a.reply.a = static_cast<int32_t>(media::MovieStep::kEnd);
    return send(a);
  }
  std::vector<int16_t> sound, more;
  const bool sounds = r.a > 0 && r.b > 0;
  // The first take switches the sound on: what the first packets hold comes with this step.
  if (sounds && !g_movieSounds) g_movie->takeAudio(r.a, r.b, sound);
  g_movieSounds = g_movieSounds || sounds;
  double seconds = 0;
  const media::MovieStep step = g_movie->step(g_argb, &seconds);
  if (sounds) g_movie->takeAudio(r.a, r.b, more);
  sound.insert(sound.end(), more.begin(), more.end());
  a.reply.a = static_cast<int32_t>(step);
  a.reply.seconds = seconds;
  if (step == media::MovieStep::kPicture) {
    a.reply.bytes = g_argb.size() * sizeof(uint32_t);
    a.bytes = g_argb.data();
  }
  a.reply.moreBytes = sound.size() * sizeof(int16_t);
  a.moreBytes = sound.data();
  a.text = g_movie->stopReason();
  a.moreText = g_movie->soundRefusal();
  return send(a);
}

// Each request's processor time is kept by the game, on this process's processor clock; the
// limit on its whole life is a bound behind it.
bool answer(const sRequest& r, const sRequestFds& fds, const std::string& name) {
  const int fd = fds.file;
  switch (r.ask) {
    case eAsk::kPicture:
      return answerPicture(r, fds);
    case eAsk::kEffect:
      return answerEffect(r, fd, name);
    case eAsk::kSoundOpen:
      return answerSoundOpen(fd, name);
    case eAsk::kSoundRead:
      return answerSoundRead(r);
    case eAsk::kSoundRewind:
      return answerSoundRewind();
    case eAsk::kMovieOpen:
      return answerMovieOpen(fd, name);
    case eAsk::kMovieStep:
      return answerMovieStep(r);
  }
  return false;
}

// The decoder carries its own copy of the C++ library (it starts faster without loading the
// shared one), while the codec module and FFmpeg's C++ libraries load the shared one: memory
// that runs out there ends the decoder with the same code as here, not an exception.
void endTheSharedLibraryOnMemoryOut() {
  void* shared = dlopen("libstdc++.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!shared) return;
  using SetHandler = std::new_handler(std::new_handler);
  SetHandler* set = nullptr;
  if (bindFunction(shared, "_ZSt15set_new_handlerPFvvE", set, nullptr)) set(outOfMemory);
}

// What its kind needs, loaded before the first request: the one place this process loads a
// library or a module. Past it, nothing more is loaded.
void loadWhatItsKindNeeds(eDecoderKind kind) {
  if (kind == eDecoderKind::kCodec) {
    mediaCodec(nullptr);  // its refusal, if any, is told per request
    endTheSharedLibraryOnMemoryOut();
  }
  endModuleLoading();
}

bool kindNamed(const char* name, eDecoderKind& kind) {
  for (const eDecoderKind k : {eDecoderKind::kPicture, eDecoderKind::kWav, eDecoderKind::kCodec})
    if (std::strcmp(name, decoderKindName(k)) == 0) {
      kind = k;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check-sandbox") == 0) return checkSandbox(argc, argv);
  eDecoderKind kind{};
  if (argc < 4 || !kindNamed(argv[3], kind)) return 2;
  g_processorSeconds = std::max(1, std::atoi(argv[1]));
  g_memory = std::strtoull(argv[2], nullptr, 10);
  // A stranger to the game, under limits it cannot lift, before it loads anything: each part
  // that fails keeps it from running.
  std::string failed;
  if (!becomeAStranger(kLifeLine, &failed)) return kSandboxFailedExit;
  endWithTheGame();
  if (!setLastingLimits(g_memory, decoderAddressSpace(kind, g_memory),
                        lifetimeProcessorSeconds(kind, g_processorSeconds), &failed))
    return kSandboxFailedExit;
  setAllocation();
  signal(SIGPIPE, SIG_IGN);
  loadWhatItsKindNeeds(kind);
  if (!enterSandbox({}, &failed)) return kSandboxFailedExit;
  sRequest request;
  sRequestFds fds;
  std::string name;
  while (receiveRequest(kRequestSocket, request, fds, name))
    if (!answer(request, fds, name)) return 1;
  return 0;
}
