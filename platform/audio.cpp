// Sound effects and music, mixed by the program itself into SDL's audio device, which is opened
// on a thread of its own (see initAudioInBackground). Each sound owns a fixed number of buffers; a
// buffer is a mixer channel it started and that still plays it. The one music stream is decoded
// ahead, a piece at a time, by the music thread into a ring that the device's callback plays.
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/detail/decoder.h"
#include "platform/detail/library.h"
#include "platform/detail/mixer.h"
#include "platform/detail/sdl_state.h"
#include "platform/detail/wav_file.h"
#include "platform/framework.h"
#include "platform/input_file.h"
#include "platform/media/media_codec.h"

namespace plat {

using detail::kMaxVolume;
using detail::kMixerChannels;
using detail::kMixerRate;

namespace {

constexpr size_t kFrameBytes = 2 * kMixerChannels;
constexpr int kFirstChannels = 32;
constexpr size_t kRingFrames = 32768;  // the music decoded ahead: about 1.5 s
constexpr size_t kPieceFrames = 4096;  // what the music thread decodes at a time
static_assert(kMixerFramesASecond == kMixerRate);

// The locks, always taken in this order: g_audioLock guards the calls' own state; the music
// thread's lock is held while it decodes a piece; the mix's lock guards what the device's
// callback reads and is held by it for a whole block. Everyone else holds the mix's lock only to
// set or copy a few values, never over a decode, a file read or a call into SDL's device.
std::recursive_mutex g_audioLock;
// Taken by whatever opens or closes the device, which is done outside the audio lock so that
// music played meanwhile does not wait for it.
std::mutex g_opening;
// The device closing at the end of the process, beside the rest of its end (see
// beginClosingAudio); under g_opening.
std::thread g_closing;
bool g_ready = false;
SDL_AudioDeviceID g_device = 0;  // set with g_ready
const void* g_currentMusic = nullptr;
bool g_silent = false;  // opened on the dummy driver because no real device would open
std::string g_silentReason;

// The start on a thread of its own. While it runs, music streams wait for the device (see
// openMusic); its end is told to those that wait for it. The thread is joined by the audio's
// shutdown, or by the next start.
struct sStart {
  bool begun = false;    // under g_audioLock, until the audio is shut down
  bool running = false;  // under g_audioLock
  std::mutex lock;
  std::condition_variable ended;
  bool over = true;    // under lock
  std::thread thread;  // under g_audioLock
};
sStart g_start;

// What the device's callback mixes.

// One play of a sound's samples, from their start to their end.
struct sChannel {
  const uint8_t* samples = nullptr;  // null: the channel is free
  size_t bytes = 0, at = 0;
  int volume = kMaxVolume;
  const void* sound = nullptr;  // which sound's buffer started it last
  int buffer = -1;
};

// The music playing: its decoded frames wait in a ring that the music thread fills.
struct sMusicMix {
  std::vector<int16_t> ring;  // kRingFrames frames once a stream has played
  size_t head = 0;            // the oldest waiting frame
  size_t frames = 0;          // how many wait
  uint64_t generation = 0;    // raised by every play and stop: pieces of an older play are dropped
  int volume = kMaxVolume;
  bool playing = false;  // from the play until its last decoded frame has sounded
  bool ended = false;    // the stream has no frames beyond those waiting
};

struct sMix {
  std::mutex lock;
  std::vector<sChannel> channels;
  sMusicMix music;
  detail::PostMixFn postMix = nullptr;
  void* postMixUser = nullptr;
};
// Never destroyed: the device's thread and the music thread may outlive the statics of a process
// that ends without shutting the audio down.
sMix& mixState() {
  static auto* mix = new sMix;
  return *mix;
}

void mixMusic(sMusicMix& m, uint8_t* stream, size_t frames) {
  if (!m.playing) return;
  for (size_t done = 0; done < frames && m.frames > 0;) {
    const size_t n = std::min({frames - done, m.frames, kRingFrames - m.head});
    SDL_MixAudioFormat(stream + done * kFrameBytes,
                       reinterpret_cast<const uint8_t*>(m.ring.data() + m.head * kMixerChannels),
                       AUDIO_S16SYS, static_cast<Uint32>(n * kFrameBytes), m.volume);
    m.head = (m.head + n) % kRingFrames;
    m.frames -= n;
    done += n;
  }
  if (m.frames == 0 && m.ended) m.playing = false;
}

void mixChannels(std::vector<sChannel>& channels, uint8_t* stream, size_t bytes) {
  for (sChannel& c : channels) {
    if (!c.samples) continue;
    const size_t n = std::min(bytes, c.bytes - c.at);
    SDL_MixAudioFormat(stream, c.samples + c.at, AUDIO_S16SYS, static_cast<Uint32>(n), c.volume);
    c.at += n;
    if (c.at == c.bytes) c.samples = nullptr;
  }
}

// The device's callback: the music, the effects over it, then the movie's sound.
void SDLCALL mixBlock(void*, Uint8* stream, int bytes) {
  std::memset(stream, 0, static_cast<size_t>(bytes));
  sMix& mix = mixState();
  std::lock_guard<std::mutex> g(mix.lock);
  mixMusic(mix.music, stream, static_cast<size_t>(bytes) / kFrameBytes);
  mixChannels(mix.channels, stream, static_cast<size_t>(bytes));
  if (mix.postMix) mix.postMix(mix.postMixUser, stream, bytes);
}

// The music thread.

struct sMusicThread {
  std::mutex lock;  // never held over a decode
  std::condition_variable wake;
  std::thread thread;
  bool stop = false;
  // The stream to decode, shared with its MusicStream: a stream stopped or put away while a
  // piece of it decodes is let go by the thread once the piece ends. Null when none plays.
  std::shared_ptr<media::SoundDecoder> source;
  bool repeat = false;
  bool restart = false;  // the source goes back to its start before its next piece
  uint64_t generation = 0;
};
// Set while the music thread ends with the game's sound: a read under way is cut short at once.
std::atomic<bool> g_musicEnding{false};
// A track put away while its decoder reads is let answer within this much of the wall clock,
// so that the decoder is kept for the next track rather than killed and replaced.
constexpr int kCancelledReadGraceMilliseconds = 250;

// Never destroyed, as the mix.
sMusicThread& musicThread() {
  static auto* t = new sMusicThread;
  return *t;
}

// Whether the play numbered generation has room in the ring for another piece.
bool ringHasRoom(uint64_t generation) {
  sMix& mix = mixState();
  std::lock_guard<std::mutex> g(mix.lock);
  const sMusicMix& m = mix.music;
  return m.generation == generation && m.playing && !m.ended && kRingFrames - m.frames >= kPieceFrames;
}

// What the music thread decodes next, copied out of its state so that it decodes unlocked.
struct sMusicJob {
  std::shared_ptr<media::SoundDecoder> source;
  bool repeat = false;
  bool restart = false;
  uint64_t generation = 0;
};

// A piece of the stream; one that repeats goes on from its start at its end. Fewer frames only
// at the end of one that does not (or that cannot be read again, or whose decoding failed).
// sinceStart: frames read since the source's start, so that an empty file does not repeat.
// Whether the play numbered generation still sounds: a stop or another play raises it.
bool stillPlayed(uint64_t generation) {
  sMix& mix = mixState();
  std::lock_guard<std::mutex> g(mix.lock);
  return mix.music.generation == generation;
}

size_t decodePiece(const sMusicJob& job, size_t& sinceStart, int16_t* out) {
  if (job.restart) {
    sinceStart = 0;
    if (!job.source->rewind()) return 0;
  }
  size_t got = 0;
  while (got < kPieceFrames) {
    const size_t n = job.source->read(out + got * kMixerChannels, kPieceFrames - got);
    got += n;
    sinceStart += n;
    // A stop while the track ended is kept: no fresh decoder reads it again from its start.
    if (got == kPieceFrames || !job.repeat || sinceStart == 0 || !job.source->failure().empty() ||
        !stillPlayed(job.generation) || !job.source->rewind())
      break;
    sinceStart = 0;
  }
  return got;
}

void appendPiece(uint64_t generation, const int16_t* piece, size_t frames, bool last) {
  sMix& mix = mixState();
  std::lock_guard<std::mutex> g(mix.lock);
  sMusicMix& m = mix.music;
  if (m.generation != generation) return;  // stopped or replaced meanwhile
  for (size_t done = 0; done < frames;) {
    const size_t tail = (m.head + m.frames) % kRingFrames;
    const size_t n = std::min(frames - done, kRingFrames - tail);
    std::copy_n(piece + done * kMixerChannels, n * kMixerChannels, m.ring.data() + tail * kMixerChannels);
    m.frames += n;
    done += n;
  }
  if (last) m.ended = true;
}

void runMusicThread(sMusicThread& t) {
  std::vector<int16_t> piece(kPieceFrames * kMixerChannels);
  size_t sinceStart = 0;
  std::unique_lock<std::mutex> l(t.lock);
  while (!t.stop) {
    if (!t.source) {
      t.wake.wait(l);
    } else if (!ringHasRoom(t.generation)) {
      // The callback takes a block every 12 ms; the ring holds some 1.5 s.
      t.wake.wait_for(l, std::chrono::milliseconds(20));
    } else {
      const sMusicJob job{t.source, t.repeat, t.restart, t.generation};
      t.restart = false;
      l.unlock();
      size_t n = 0;
      // Whatever goes wrong here ends this track, never the game.
      try {
        n = decodePiece(job, sinceStart, piece.data());
      } catch (const std::exception&) {
        n = 0;
      }
      const bool last = n < kPieceFrames;
      appendPiece(job.generation, piece.data(), n, last);
      l.lock();
      // Done with it until it is played again, unless it was played again meanwhile.
      if (last && t.generation == job.generation) t.source = nullptr;
    }
  }
}

// Under g_audioLock.
void startMusicThread() {
  sMusicThread& t = musicThread();
  if (t.thread.joinable()) return;
  t.stop = false;
  t.thread = std::thread([&t] {
    runMusicThread(t);
    forgetThreadState();
  });
}

// Under the music thread's lock: the piece decoding ends at once.
void dropMusicSource(sMusicThread& t) {
  if (t.source) t.source->cancel();
  t.source = nullptr;
}

void stopMusicThread() {
  sMusicThread& t = musicThread();
  if (!t.thread.joinable()) return;
  g_musicEnding = true;
  {
    std::lock_guard<std::mutex> l(t.lock);
    t.stop = true;
    dropMusicSource(t);
  }
  t.wake.notify_all();
  t.thread.join();
  g_musicEnding = false;
}

// The device.

int mixerVolumeFromUnit(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * kMaxVolume));
}

// ALSA writes its own error lines to standard error when no device opens; the game already
// logs one line saying it plays silently. SDL loads the library itself later, which shares the
// handler set here. Without the library nothing is done.
void quietAlsaLib(const char*, int, const char*, int, const char*, ...) {}
void silenceAlsaErrors() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = detail::openLibrary("libasound.so.2", nullptr);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  int (*set)(Handler) = nullptr;
  if (detail::bindFunction(lib, "snd_lib_error_set_handler", set, nullptr)) set(quietAlsaLib);
}

// Opens the device, paused, on SDL's choice of driver or on the one named; 0 when it does not
// open. The name is given as an overriding hint rather than in the environment, which another
// thread may be reading. SDL converts to the device's own format where it differs.
SDL_AudioDeviceID openDevice(const char* driver) {
  silenceAlsaErrors();
  std::lock_guard<std::mutex> setup(detail::sdlSetupLock());
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  SDL_AudioDeviceID device = 0;
  if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kMixerRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixerChannels;
    // A block of 12 ms: closing the device waits for two of them to drain, and the music's ring
    // and the effects' mix keep far more than a block ahead.
    want.samples = 256;
    want.callback = mixBlock;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return device;
}

std::vector<MusicStream::Impl*> g_waitingMusic;  // streams opened while the start ran
void openWaitingMusic();

}  // namespace

void detail::setPostMix(PostMixFn fn, void* user) {
  sMix& mix = mixState();
  std::lock_guard<std::mutex> g(mix.lock);
  mix.postMix = fn;
  mix.postMixUser = user;
}

bool initAudio() {
  std::lock_guard<std::mutex> opening(g_opening);
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    if (g_ready) return true;
  }
  bool silent = false;
  std::string reason;
  SDL_AudioDeviceID device = openDevice(nullptr);
  if (!device) {
    // No sound card (a container, a remote desktop): the dummy driver mixes into nothing, so
    // sounds, music and movies keep their timing without being heard.
    reason = SDL_GetError();
    device = openDevice("dummy");
    if (!device) return false;
    silent = true;
  }
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  g_silent = silent;
  g_silentReason = reason;
  {
    sMix& mix = mixState();
    std::lock_guard<std::mutex> m(mix.lock);
    mix.channels.assign(kFirstChannels, sChannel{});
  }
  g_device = device;
  g_ready = true;
  openWaitingMusic();
  SDL_PauseAudioDevice(device, 0);
  return true;
}

namespace {
// Once its start is over, it is joined at once.
void joinAudioStart() {
  waitForAudio();
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_start.thread.joinable()) g_start.thread.join();
}
}  // namespace

void initAudioInBackground() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  // A start that ended without a device is not tried again until the audio is shut down.
  if (g_ready || g_start.begun) return;
  // The last start was joined by the shutdown that cleared begun.
  if (g_start.thread.joinable()) g_start.thread.join();
  g_start.begun = true;
  g_start.running = true;
  {
    std::lock_guard<std::mutex> l(g_start.lock);
    g_start.over = false;
  }
  g_start.thread = std::thread([] {
    initAudio();
    {
      std::lock_guard<std::recursive_mutex> g(g_audioLock);
      g_start.running = false;
      // Streams still waiting have no device to play on: they stay silent.
      g_waitingMusic.clear();
    }
    forgetThreadState();
    // Told under the lock: once a waiter goes on, this thread touches nothing of the process's.
    std::lock_guard<std::mutex> l(g_start.lock);
    g_start.over = true;
    g_start.ended.notify_all();
  });
}

void waitForAudio() {
  std::unique_lock<std::mutex> l(g_start.lock);
  g_start.ended.wait(l, [] { return g_start.over; });
}

bool audioSilent() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  return g_ready && g_silent;
}

std::string audioSilentReason() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  return g_silent ? g_silentReason : std::string();
}

bool audioReady() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  return g_ready;
}

namespace {
// Under g_audioLock: no channel and no music sounds on.
void haltEverything() {
  stopMusicThread();
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  for (sChannel& c : mix.channels) c.samples = nullptr;
  ++mix.music.generation;
  mix.music.playing = false;
  mix.music.frames = 0;
  g_currentMusic = nullptr;
}
}  // namespace

void beginClosingAudio() {
  joinAudioStart();
  std::lock_guard<std::mutex> opening(g_opening);
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready || g_closing.joinable()) return;
  haltEverything();
  // Still ready for what is put away meanwhile (sounds, streams, the bank's last word on the
  // start): the mixer's state lives until shutdownAudio.
  const SDL_AudioDeviceID device = g_device;
  // SDL lets the device's last blocks drain before its thread ends: some 25 ms, taken here.
  g_closing = std::thread([device] {
    SDL_CloseAudioDevice(device);
    forgetThreadState();
  });
}

void shutdownAudio() {
  joinAudioStart();  // the start is over before the device closes
  detail::stopEffectDecoders();
  std::lock_guard<std::mutex> opening(g_opening);
  const bool closed = g_closing.joinable();
  if (closed) g_closing.join();
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  g_start.begun = false;
  if (!g_ready) return;
  haltEverything();
  detail::stopStreamDecoders();                 // the music's decoders kept for a next track
  if (!closed) SDL_CloseAudioDevice(g_device);  // waits for a running mix to end
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_device = 0;
  g_ready = false;
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  mix.channels.clear();
  mix.music = sMusicMix{};
  mix.postMix = nullptr;
  mix.postMixUser = nullptr;
}

void silenceAudioForExit() {
  // Closed, not paused: SDL's thread of the device is ended and joined before the process ends.
  shutdownAudio();
}

int mixerVolumeFromHundredthsDb(int hundredthsDb) {
  if (hundredthsDb >= 0) return kMaxVolume;
  if (hundredthsDb <= -10000) return 0;
  const double gain = std::pow(10.0, hundredthsDb / 2000.0);
  return static_cast<int>(std::lround(gain * kMaxVolume));
}

// Sound effects.

struct Sound::Impl {
  // The file in the mixer's format, as its decoder gave it, in the memory the sounds loaded one
  // after another share (a huge page, where a block of its own would fault in each 4 KiB page).
  detail::sWavSamples held;
  const uint8_t* samples = nullptr;
  size_t bytes = 0;           // whole frames
  std::vector<int> channels;  // per buffer: the mixer channel it last started, -1 none

  Impl() = default;
  ~Impl() { detail::releaseWavSamples(held); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Under the mix's lock.
  bool busy(const std::vector<sChannel>& all, int b) const {
    const int ch = channels[b];
    return ch >= 0 && ch < static_cast<int>(all.size()) && all[ch].sound == this && all[ch].buffer == b &&
           all[ch].samples;
  }
};

namespace {
// A free channel, the channels doubled when every one plays; under the mix's lock.
int freeChannel(std::vector<sChannel>& channels) {
  const int n = static_cast<int>(channels.size());
  for (int i = 0; i < n; ++i)
    if (!channels[i].samples) return i;
  channels.resize(std::max<size_t>(2 * channels.size(), kFirstChannels));
  return n;
}

// The whole file in the mixer's format, from a decoder of the effects'; false when it cannot be
// read, with the reason in why when there is one. A refusal for what the file holds (the
// decoder's, or its end past a limit or in a crash) is remembered for the file.
// A decoder ended by a signal the game did not send (a user's kill, the out-of-memory killer) is
// tried once more before the file is refused.
bool decodeEffectInADecoder(const InputFile& file, const std::string& path, const EffectRoom& room,
                            Sound::Impl& s, std::string& why, bool withTheCodec = false, bool again = false) {
  detail::DecoderPool& pool = withTheCodec ? detail::codecEffectDecoders() : detail::effectDecoders();
  std::shared_ptr<detail::Decoder> decoder = pool.take();
  detail::sReply reply;
  std::string unused;
  const bool answered = decoder->ask({detail::eAsk::kEffect, 0, 0, room.mostFrames}, file.fd(), path) &&
                        decoder->answer(reply, why, unused);
  if (answered && !reply.done && reply.flag == detail::kNeedsTheCodec && !withTheCodec) {
    pool.giveBack(std::move(decoder));
    return decodeEffectInADecoder(file, path, room, s, why, true, again);
  }
  if (!answered && decoder->endedFromOutside() && !again) {
    pool.giveBack(std::move(decoder));
    return decodeEffectInADecoder(file, path, room, s, why, withTheCodec, true);
  }
  bool done = answered && reply.done && reply.bytes % kFrameBytes == 0 &&
              reply.bytes / kFrameBytes <= room.mostFrames;
  bool lied = false, noRoom = false;
  if (done && reply.bytes > 0) {
    uint8_t* to = detail::takeSampleRoom(reply.bytes, s.held);
    // Its bytes are read nowhere then, so its decoder is not kept.
    noRoom = !to;
    if (noRoom) decoder->end();
    done = !noRoom && decoder->bytes(to, reply.bytes);
  } else if (answered && reply.done && !done) {
    decoder->end();  // more than it was asked for: no answer of a decoder's
    why = "its decoder answered with other than was asked for";
    lied = true;
  }
  // Ended before its answer or its bytes: the reason is the decoder's end.
  const bool endedMidway = !answered || (reply.done && !done && !lied && !noRoom);
  if (endedMidway) why = decoder->ended();
  if (noRoom) why = "its samples do not fit in the memory left";
  const bool ofTheFile =
      lied || (endedMidway ? decoder->endedForTheFile() : !noRoom && !reply.done && reply.ofTheFile);
  pool.giveBack(std::move(decoder));
  if (!done) {
    if (ofTheFile) rememberRefusal(file.identity(), why);
    detail::releaseWavSamples(s.held);
    return false;
  }
  s.samples = s.held.samples;
  s.bytes = s.held.bytes;
  return true;
}
}  // namespace

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Sound::~Sound() {
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    sMix& mix = mixState();
    std::lock_guard<std::mutex> m(mix.lock);
    for (sChannel& c : mix.channels)
      if (c.sound == impl_.get()) c = sChannel{};
  }
}

bool Sound::play(int volumeHundredthsDb) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready || !impl_->samples) return false;
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  int buffer = -1;
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b)
    if (!impl_->busy(mix.channels, b)) {
      buffer = b;
      break;
    }
  if (buffer < 0) return false;  // every copy still sounds: this play is dropped
  const int ch = freeChannel(mix.channels);
  mix.channels[ch] = sChannel{
      impl_->samples, impl_->bytes, 0, mixerVolumeFromHundredthsDb(volumeHundredthsDb), impl_.get(), buffer};
  impl_->channels[buffer] = ch;
  return true;
}

void Sound::stop() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return;
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b) {
    if (impl_->busy(mix.channels, b)) mix.channels[impl_->channels[b]].samples = nullptr;
    impl_->channels[b] = -1;
  }
}

int Sound::buffers() const { return static_cast<int>(impl_->channels.size()); }

uint64_t Sound::frames() const { return impl_->bytes / kFrameBytes; }

int Sound::buffersPlaying() const {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return 0;
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  int n = 0;
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b)
    n += impl_->busy(mix.channels, b) ? 1 : 0;
  return n;
}

std::unique_ptr<Sound> loadSound(const std::string& path, int buffers, std::string* why,
                                 const EffectRoom& room) {
  waitForAudio();
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    if (!g_ready) return nullptr;
  }
  // Read outside the locks: the music and the effects play on meanwhile (the sound bank decodes
  // beside start-up's first frames, which start the logos' music).
  InputFile file = openInputFile(path);
  std::string refusal = file.refused() ? file.why() : std::string();
  auto impl = std::make_unique<Sound::Impl>();
  if (!file || !decodeEffectInADecoder(file, path, room, *impl, refusal)) {
    // Too long for the room: told as its giver says.
    if (!room.longer.empty() && refusal == detail::longerThanText(room.mostFrames, kMixerRate))
      refusal = room.longer;
    if (why) *why = refusal;
    return nullptr;
  }
  impl->channels.assign(static_cast<size_t>(std::clamp(buffers, 1, 64)), -1);
  return std::unique_ptr<Sound>(new Sound(std::move(impl)));
}

void stopLoadingSounds() { detail::stopEffectDecoders(); }

// Music.

namespace {
// A music file read by a decoder process, opened by the first read (on the music thread: opening
// a file may take the decoder long). Its decoder is the one kept from the last track of its kind
// when there is one (see keepStreamDecoder), and is kept again when the track ends or is put
// away between two reads. Cancelled during a read, its process is killed; a rewind then opens
// the file again on another.
class RemoteSound final : public media::SoundDecoder {
 public:
  RemoteSound(InputFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  ~RemoteSound() override { detail::keepStreamDecoder(std::move(decoder_)); }
  RemoteSound(const RemoteSound&) = delete;
  RemoteSound& operator=(const RemoteSound&) = delete;

  size_t read(int16_t* out, size_t frames) override {
    frames = std::min(frames, kPieceFrames);
    bool opened = false;
    std::shared_ptr<detail::Decoder> decoder = begin(&opened);
    size_t got = 0;
    if (decoder && (opened || open(decoder))) got = readOn(*decoder, out, frames);
    finish();
    return got;
  }

  bool rewind() override {
    bool opened = false;
    std::shared_ptr<detail::Decoder> decoder = begin(&opened);
    if (opened && decoder->ended().empty()) {
      detail::sReply reply;
      std::string failure, unused;
      const bool asked =
          decoder->ask({detail::eAsk::kSoundRewind}, -1, {}) && decoder->answer(reply, failure, unused);
      finish();
      if (asked) return reply.a != 0;
    } else {
      finish();
    }
    // Stopped or ended: read again from the start, opened on another decoder.
    std::lock_guard<std::mutex> g(lock_);
    if (decoder_ && !decoder_->ended().empty()) decoder_ = nullptr;
    openedOn_ = nullptr;
    cancelled_ = false;
    failure_.clear();
    return !refusedForTheFile_;
  }

  std::string failure() const override {
    std::lock_guard<std::mutex> g(lock_);
    return failure_;
  }
  // Between two reads its decoder is kept for the next track; during one it is killed, which
  // ends the read at once.
  void cancel() override {
    std::shared_ptr<detail::Decoder> kept;
    {
      std::lock_guard<std::mutex> g(lock_);
      cancelled_ = true;
      if (!decoder_) return;
      if (reading_) {
        // At the game's end at once; else the read may answer within a short grace (the next
        // track's first piece waits no longer), and finish() keeps the decoder.
        if (g_musicEnding)
          decoder_->stop();
        else
          decoder_->stopUnlessAnsweredWithin(kCancelledReadGraceMilliseconds);
        return;
      }
      kept = std::move(decoder_);
      openedOn_ = nullptr;
    }
    detail::keepStreamDecoder(std::move(kept));
  }
  // Why the file is not played, when it was refused for what it holds.
  std::string refusal() const {
    std::lock_guard<std::mutex> g(lock_);
    return refusedForTheFile_ ? failure_ : std::string();
  }

 private:
  // The decoder to read with, taken when there is none, and whether the file is open on it;
  // null once refused or cancelled. finish() ends what begin() began.
  std::shared_ptr<detail::Decoder> begin(bool* opened) {
    std::lock_guard<std::mutex> g(lock_);
    if (refusedForTheFile_ || cancelled_) return nullptr;
    if (!decoder_) decoder_ = detail::takeStreamDecoder(kind_);
    reading_ = true;
    *opened = openedOn_ == decoder_.get();
    return decoder_;
  }
  void finish() {
    std::shared_ptr<detail::Decoder> kept;
    {
      std::lock_guard<std::mutex> g(lock_);
      reading_ = false;
      if (decoder_) decoder_->forgetStopGrace();
      if (!cancelled_ || !decoder_) return;
      kept = std::move(decoder_);  // cancelled during the read: kept for the next track
      openedOn_ = nullptr;
    }
    detail::keepStreamDecoder(std::move(kept));
  }

  size_t readOn(detail::Decoder& decoder, int16_t* out, size_t frames) {
    const int64_t before = decoder.processorNanoseconds();
    detail::sReply reply;
    std::string failure, unused;
    if (!decoder.ask({detail::eAsk::kSoundRead, 0, 0, frames}, -1, {}) ||
        !decoder.answer(reply, failure, unused))
      return ended(decoder);
    if (reply.bytes > frames * kFrameBytes || reply.bytes % kFrameBytes != 0) {
      decoder.end();  // more than it was asked for: no answer of a decoder's
      return 0;
    }
    if (!decoder.bytes(out, reply.bytes)) return ended(decoder);
    if (!failure.empty()) setFailure(failure, false);
    const size_t got = reply.bytes / kFrameBytes;
    return charged(decoder, before, got) ? got : 0;
  }

  // The processor time the decoder spent since `before` charged to the track, with the frames it
  // gave; past what the track may spend, it is refused.
  bool charged(detail::Decoder& decoder, int64_t before, size_t frames) {
    const double seconds = double(frames) / detail::kMixerRate;
    if (charge_.add(decoder.processorNanoseconds() - before, seconds)) return true;
    const std::string why = charge_.refusal();
    rememberRefusal(file_.identity(), why);
    setFailure(why, true);
    return false;
  }

  // Opened by a decoder of WAV files first; one that needs the codec is opened again by a
  // decoder of the codec's, which then reads it.
  bool open(std::shared_ptr<detail::Decoder>& decoder) {
    std::string before;
    if (refusedBefore(file_.identity(), &before)) {
      setFailure(before, true);
      return false;
    }
    detail::sReply reply;
    std::string refusal, unused;
    const int64_t spentBefore = decoder->processorNanoseconds();
    decoder->beginStream();
    if (!decoder->ask({detail::eAsk::kSoundOpen}, file_.fd(), path_) ||
        !decoder->answer(reply, refusal, unused))
      return ended(*decoder) > 0;
    if (!reply.done && reply.flag == detail::kNeedsTheCodec && kind_ != detail::eDecoderKind::kCodec) {
      std::shared_ptr<detail::Decoder> wav = decoder;
      {
        std::lock_guard<std::mutex> g(lock_);
        kind_ = detail::eDecoderKind::kCodec;
        decoder_ = detail::takeStreamDecoder(kind_);
        if (cancelled_) decoder_->stop();  // a cancel that reached the last one holds for this one
        decoder = decoder_;
      }
      detail::keepStreamDecoder(std::move(wav));  // it answered, and reads the next WAV track
      return open(decoder);
    }
    if (!reply.done) {
      if (reply.ofTheFile) rememberRefusal(file_.identity(), refusal);
      setFailure(refusal, reply.ofTheFile != 0);
      return false;
    }
    if (!charged(*decoder, spentBefore, 0)) return false;
    std::lock_guard<std::mutex> g(lock_);
    openedOn_ = decoder.get();
    return true;
  }

  // A decoder ended from outside ends the track, and the next play of it tries again.
  size_t ended(const detail::Decoder& decoder) {
    const bool ofTheFile = decoder.endedForTheFile() && !decoder.endedFromOutside();
    if (ofTheFile) rememberRefusal(file_.identity(), decoder.ended());
    setFailure(decoder.ended(), ofTheFile);
    return 0;
  }

  void setFailure(const std::string& why, bool ofTheFile) {
    std::lock_guard<std::mutex> g(lock_);
    if (failure_.empty()) failure_ = why;
    refusedForTheFile_ = refusedForTheFile_ || ofTheFile;
  }

  const InputFile file_;
  const std::string path_;
  mutable std::mutex lock_;
  detail::eDecoderKind kind_ = detail::eDecoderKind::kWav;  // under lock_ where it changes
  std::shared_ptr<detail::Decoder> decoder_;                // under lock_; null: none taken yet
  const detail::Decoder* openedOn_ = nullptr;               // under lock_: the decoder the file is open on
  bool reading_ = false;            // under lock_: a read or a rewind asks its decoder
  std::string failure_;             // under lock_
  bool refusedForTheFile_ = false;  // under lock_
  bool cancelled_ = false;          // under lock_

  // The music thread's, across the track's loops.
  detail::TrackCharge charge_;
};
}  // namespace

struct MusicStream::Impl {
  std::string path;
  InputFile file;                       // opened, while it waits for the device
  std::shared_ptr<RemoteSound> source;  // null while it waits for the device
  bool repeat = false;
  float volume = 1.0f;
  bool waitingRepeat = false;  // the repeat the play asked for while waiting
};

namespace {
// Under g_audioLock: the stream plays from its start, in place of any other. Never waits for
// the piece the music thread is decoding: a piece of another stream is cut short.
void startMusic(MusicStream::Impl& m, bool repeat) {
  sMusicThread& t = musicThread();
  {
    std::lock_guard<std::mutex> l(t.lock);
    sMix& mix = mixState();
    std::lock_guard<std::mutex> g(mix.lock);
    sMusicMix& music = mix.music;
    music.ring.resize(kRingFrames * kMixerChannels);
    music.head = music.frames = 0;
    music.volume = mixerVolumeFromUnit(m.volume);
    music.playing = true;
    music.ended = false;
    if (t.source != m.source) dropMusicSource(t);
    t.source = m.source;
    t.repeat = repeat;
    t.restart = true;
    t.generation = ++music.generation;
  }
  t.wake.notify_all();
  startMusicThread();
  g_currentMusic = &m;
}

// Under g_audioLock.
void haltMusic() {
  sMusicThread& t = musicThread();
  std::lock_guard<std::mutex> l(t.lock);
  dropMusicSource(t);
  sMix& mix = mixState();
  std::lock_guard<std::mutex> g(mix.lock);
  ++mix.music.generation;
  mix.music.playing = false;
  mix.music.frames = 0;
  g_currentMusic = nullptr;
}

// On the start's thread once the device is open: the streams opened meanwhile are opened on it,
// and the one last played starts as its play would have started it.
void openWaitingMusic() {
  const void* wanted = g_currentMusic;
  g_currentMusic = nullptr;
  for (MusicStream::Impl* m : g_waitingMusic) {
    m->source = std::make_shared<RemoteSound>(std::move(m->file), m->path);
    if (m == wanted) startMusic(*m, m->waitingRepeat);
  }
  g_waitingMusic.clear();
}

bool waiting(const MusicStream::Impl& m) {
  return std::find(g_waitingMusic.begin(), g_waitingMusic.end(), &m) != g_waitingMusic.end();
}
}  // namespace

MusicStream::MusicStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MusicStream::~MusicStream() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic == impl_.get()) haltMusic();
  std::erase(g_waitingMusic, impl_.get());
}

void MusicStream::play() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (waiting(*impl_)) {
    impl_->waitingRepeat = impl_->repeat;
    g_currentMusic = impl_.get();
    return;
  }
  if (!g_ready || !impl_->source) return;
  startMusic(*impl_, impl_->repeat);
}

void MusicStream::stop() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic != impl_.get()) return;
  haltMusic();
}

bool MusicStream::isPlaying() const {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic != impl_.get()) return false;
  // A stream waiting for the device plays as soon as it is open.
  if (waiting(*impl_)) return true;
  if (!g_ready) return false;
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  return mix.music.playing;
}

std::string MusicStream::refusal() const {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  return impl_->source ? impl_->source->refusal() : std::string();
}

void MusicStream::setRepeat(bool repeat) { impl_->repeat = repeat; }
bool MusicStream::repeat() const { return impl_->repeat; }

void MusicStream::setVolume(float volume) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  impl_->volume = std::clamp(volume, 0.0f, 1.0f);
  if (!g_ready || g_currentMusic != impl_.get()) return;
  sMix& mix = mixState();
  std::lock_guard<std::mutex> m(mix.lock);
  mix.music.volume = mixerVolumeFromUnit(impl_->volume);
}
float MusicStream::volume() const { return impl_->volume; }

std::unique_ptr<MusicStream> openMusic(const std::string& path, std::string* why) {
  InputFile file = openInputFile(path);
  if (!file) {
    if (why && file.refused()) *why = file.why();
    return nullptr;
  }
  auto impl = std::make_unique<MusicStream::Impl>();
  impl->path = path;
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    if (!g_ready) {
      if (!g_start.running) return nullptr;
      impl->file = std::move(file);
      g_waitingMusic.push_back(impl.get());
      return std::unique_ptr<MusicStream>(new MusicStream(std::move(impl)));
    }
  }
  impl->source = std::make_shared<RemoteSound>(std::move(file), path);
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(impl)));
}

}  // namespace plat
