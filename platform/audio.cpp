// Sound effects and music over SDL_mixer, whose library is loaded with its device opened on a
// thread of its own (see initAudioInBackground). Each sound owns a fixed number of buffers; a
// buffer is a mixer channel it started and that still plays it. Music is SDL_mixer's one stream.
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/detail/library.h"
#include "platform/detail/mixer.h"
#include "platform/detail/sdl_state.h"
#include "platform/detail/wav_file.h"
#include "platform/framework.h"

namespace plat {

namespace detail {

namespace {
struct sLoadedMixer {
  sMixerLibrary functions;
  bool loaded = false;
  std::string error;
};

const sLoadedMixer& loadedMixer() {
  static const sLoadedMixer mixer = [] {
    sLoadedMixer m;
    void* lib = openLibrary("libSDL2_mixer-2.0.so.0", &m.error);
    m.loaded = lib != nullptr;
#define VH_MIXER_BIND(name) \
  m.loaded = m.loaded && bindFunction(lib, "Mix_" #name, m.functions.name, &m.error);
    VH_MIXER_FUNCTIONS(VH_MIXER_BIND)
#undef VH_MIXER_BIND
    return m;
  }();
  return mixer;
}
}  // namespace

const sMixerLibrary* mixerLibrary() {
  const sLoadedMixer& m = loadedMixer();
  return m.loaded ? &m.functions : nullptr;
}

std::string mixerLibraryError() { return loadedMixer().error; }

}  // namespace detail

namespace {

std::recursive_mutex g_audioLock;
// Held shared while a sound decodes outside the audio lock, and exclusively while the mixer
// closes, so that no decoding outlives the mixer it reads.
std::shared_mutex g_decoding;
// Taken by whatever opens or closes the device, which is done outside the audio lock so that
// music played meanwhile does not wait for it.
std::mutex g_opening;
const detail::sMixerLibrary* g_mix = nullptr;  // set with g_ready
bool g_ready = false;
// Which sound's buffer started each mixer channel last.
struct ChannelOwner {
  const void* sound = nullptr;
  int buffer = -1;
};
std::vector<ChannelOwner> g_owners;
const void* g_currentMusic = nullptr;
bool g_silent = false;  // opened on the dummy driver because no real device would open
std::string g_silentReason;

// The start on a thread of its own. While it runs, music streams wait for the device (see
// openMusic); its end is told to those that wait for it. The thread is detached: a process that
// ends without shutting the audio down (a failed test, say) must not end on a joinable thread.
struct sStart {
  bool begun = false;    // under g_audioLock, until the audio is shut down
  bool running = false;  // under g_audioLock
  std::mutex lock;
  std::condition_variable ended;
  bool over = true;  // under lock
};
sStart g_start;

int mixerVolumeFromUnit(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int freeChannel() {
  const int n = static_cast<int>(g_owners.size());
  for (int i = 0; i < n; ++i)
    if (!g_mix->Playing(i)) return i;
  const int grown = g_mix->AllocateChannels(n * 2);
  g_owners.resize(static_cast<size_t>(grown));
  return grown > n ? n : -1;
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

// Opens the device on SDL's choice of driver, or on the one named. The name is given as an
// overriding hint rather than in the environment, which another thread may be reading.
bool openMixer(const char* driver) {
  silenceAlsaErrors();
  std::lock_guard<std::mutex> setup(detail::sdlSetupLock());
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  bool opened = SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (opened) {
    g_mix->Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (g_mix->OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      opened = false;
    }
  }
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

std::vector<MusicStream::Impl*> g_waitingMusic;  // streams opened while the start ran
void openWaitingMusic();

}  // namespace

bool initAudio() {
  std::lock_guard<std::mutex> opening(g_opening);
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    if (g_ready) return true;
    g_mix = detail::mixerLibrary();
    if (!g_mix) return false;
  }
  bool silent = false;
  std::string reason;
  if (!openMixer(nullptr)) {
    // No sound card (a container, a remote desktop): the dummy driver mixes into nothing, so
    // sounds, music and movies keep their timing without being heard.
    reason = SDL_GetError();
    if (!openMixer("dummy")) return false;
    silent = true;
  }
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  g_silent = silent;
  g_silentReason = reason;
  g_owners.assign(static_cast<size_t>(g_mix->AllocateChannels(32)), ChannelOwner{});
  g_ready = true;
  openWaitingMusic();
  return true;
}

void initAudioInBackground() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  // A start that ended without a device is not tried again until the audio is shut down.
  if (g_ready || g_start.begun) return;
  g_start.begun = true;
  g_start.running = true;
  {
    std::lock_guard<std::mutex> l(g_start.lock);
    g_start.over = false;
  }
  std::thread([] {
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
  }).detach();
}

void waitForAudio() {
  std::unique_lock<std::mutex> l(g_start.lock);
  g_start.ended.wait(l, [] { return g_start.over; });
}

std::string audioLibraryError() {
  return detail::mixerLibrary() ? std::string() : detail::mixerLibraryError();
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

void shutdownAudio() {
  waitForAudio();  // the start is over before the device closes
  std::unique_lock<std::shared_mutex> closing(g_decoding);
  std::lock_guard<std::mutex> opening(g_opening);
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  g_start.begun = false;
  if (!g_ready) return;
  g_mix->HaltChannel(-1);
  g_mix->HaltMusic();
  g_mix->CloseAudio();
  g_mix->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_owners.clear();
  g_currentMusic = nullptr;
  g_ready = false;
}

void silenceAudioForExit() {
  waitForAudio();
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return;
  g_mix->HaltChannel(-1);
  g_mix->HaltMusic();
  // A paused device no longer calls the mixer: nothing of the process runs on its thread.
  g_mix->Pause(-1);
  g_mix->PauseMusic();
  SDL_PauseAudio(1);
  g_currentMusic = nullptr;
}

int mixerVolumeFromHundredthsDb(int hundredthsDb) {
  if (hundredthsDb >= 0) return MIX_MAX_VOLUME;
  if (hundredthsDb <= -10000) return 0;
  const double gain = std::pow(10.0, hundredthsDb / 2000.0);
  return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

// Sound effects.

struct Sound::Impl {
  Mix_Chunk* chunk = nullptr;
  std::vector<int> channels;  // per buffer: the mixer channel it last started, -1 none
  detail::sWavSamples file;   // the file's samples the chunk plays, when the mixer made no copy

  bool busy(int b) const {
    const int ch = channels[b];
    return ch >= 0 && ch < static_cast<int>(g_owners.size()) && g_owners[ch].sound == this &&
           g_owners[ch].buffer == b && g_mix->Playing(ch) && g_mix->GetChunk(ch) == chunk;
  }
};

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Sound::~Sound() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  stop();
  for (auto& o : g_owners)
    if (o.sound == impl_.get()) o = ChannelOwner{};
  if (impl_->chunk && g_ready) g_mix->FreeChunk(impl_->chunk);
  detail::releaseWavSamples(impl_->file);
}

bool Sound::play(int volumeHundredthsDb) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready || !impl_->chunk) return false;
  int buffer = -1;
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b)
    if (!impl_->busy(b)) {
      buffer = b;
      break;
    }
  if (buffer < 0) return false;  // every copy still sounds: this play is dropped
  const int ch = freeChannel();
  if (ch < 0) return false;
  g_mix->Volume(ch, mixerVolumeFromHundredthsDb(volumeHundredthsDb));
  if (g_mix->PlayChannel(ch, impl_->chunk, 0) < 0) return false;
  g_owners[ch] = ChannelOwner{impl_.get(), buffer};
  impl_->channels[buffer] = ch;
  return true;
}

void Sound::stop() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return;
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b) {
    if (impl_->busy(b)) g_mix->HaltChannel(impl_->channels[b]);
    impl_->channels[b] = -1;
  }
}

int Sound::buffers() const { return static_cast<int>(impl_->channels.size()); }

int Sound::buffersPlaying() const {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return 0;
  int n = 0;
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b) n += impl_->busy(b) ? 1 : 0;
  return n;
}

std::unique_ptr<Sound> loadSound(const std::string& path, int buffers) {
  waitForAudio();
  std::shared_lock<std::shared_mutex> open(g_decoding);
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    if (!g_ready) return nullptr;
  }
  // Decoding reads only the mixer's format: the music and the effects play on meanwhile (the
  // sound bank decodes beside start-up's first frames, which start the logos' music). A file
  // already in that format is played from memory shared with the sounds loaded before it; any
  // other is read and converted by the mixer into memory of its own.
  auto impl = std::make_unique<Sound::Impl>();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (g_mix->QuerySpec(&rate, &format, &channels) && format == AUDIO_S16LSB)
    impl->file = detail::readWavOfFormat(path, rate, channels);
  if (impl->file.samples)
    impl->chunk = g_mix->QuickLoad_RAW(const_cast<Uint8*>(impl->file.samples), impl->file.bytes);
  if (!impl->chunk) {
    detail::releaseWavSamples(impl->file);
    impl->chunk = g_mix->LoadWAV(path.c_str());
  }
  if (!impl->chunk) return nullptr;
  impl->channels.assign(static_cast<size_t>(std::clamp(buffers, 1, 64)), -1);
  return std::unique_ptr<Sound>(new Sound(std::move(impl)));
}

// Music.

struct MusicStream::Impl {
  std::string path;
  Mix_Music* music = nullptr;  // null while it waits for the device
  bool repeat = false;
  float volume = 1.0f;
  int waitingLoops = 0;  // how the play asked for while waiting repeats
};

namespace {
void startMusic(MusicStream::Impl& m, int loops) {
  g_mix->VolumeMusic(mixerVolumeFromUnit(m.volume));
  if (g_mix->PlayMusic(m.music, loops) == 0) g_currentMusic = &m;
}

// On the start's thread once the device is open: the streams opened meanwhile are opened on it,
// and the one last played starts as its play would have started it.
void openWaitingMusic() {
  const void* wanted = g_currentMusic;
  g_currentMusic = nullptr;
  for (MusicStream::Impl* m : g_waitingMusic) {
    m->music = g_mix->LoadMUS(m->path.c_str());
    if (m->music && m == wanted) startMusic(*m, m->waitingLoops);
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
  if (g_currentMusic == impl_.get()) {
    if (g_ready) g_mix->HaltMusic();
    g_currentMusic = nullptr;
  }
  std::erase(g_waitingMusic, impl_.get());
  if (impl_->music && g_ready) g_mix->FreeMusic(impl_->music);
}

void MusicStream::play() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  const int loops = impl_->repeat ? -1 : 0;
  if (waiting(*impl_)) {
    impl_->waitingLoops = loops;
    g_currentMusic = impl_.get();
    return;
  }
  if (!g_ready || !impl_->music) return;
  startMusic(*impl_, loops);
}

void MusicStream::stop() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic != impl_.get()) return;
  if (g_ready) g_mix->HaltMusic();
  g_currentMusic = nullptr;
}

bool MusicStream::isPlaying() const {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic != impl_.get()) return false;
  // A stream waiting for the device plays as soon as it is open.
  return waiting(*impl_) || (g_ready && g_mix->PlayingMusic() && !g_mix->PausedMusic());
}

void MusicStream::setRepeat(bool repeat) { impl_->repeat = repeat; }
bool MusicStream::repeat() const { return impl_->repeat; }

void MusicStream::setVolume(float volume) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  impl_->volume = std::clamp(volume, 0.0f, 1.0f);
  if (g_ready && g_currentMusic == impl_.get()) g_mix->VolumeMusic(mixerVolumeFromUnit(impl_->volume));
}
float MusicStream::volume() const { return impl_->volume; }

std::unique_ptr<MusicStream> openMusic(const std::string& path) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  auto impl = std::make_unique<MusicStream::Impl>();
  impl->path = path;
  if (g_ready) {
    impl->music = g_mix->LoadMUS(path.c_str());
    if (!impl->music) return nullptr;
  } else if (g_start.running) {
    g_waitingMusic.push_back(impl.get());
  } else {
    return nullptr;
  }
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(impl)));
}

}  // namespace plat
