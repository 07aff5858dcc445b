// Sound effects and music over SDL_mixer. Each sound owns a fixed number of buffers; a buffer
// is a mixer channel it started and that still plays it. Music is SDL_mixer's one stream.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/detail/library.h"

namespace plat {
namespace {

std::recursive_mutex g_audioLock;
// Held shared while a sound decodes outside the audio lock, and exclusively while the mixer
// closes, so that no decoding outlives the mixer it reads.
std::shared_mutex g_decoding;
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

int mixerVolumeFromUnit(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int freeChannel() {
  const int n = static_cast<int>(g_owners.size());
  for (int i = 0; i < n; ++i)
    if (!Mix_Playing(i)) return i;
  const int grown = Mix_AllocateChannels(n * 2);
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
  // The handle stays open: the handler must outlive SDL's use of the library.
}

bool openMixer() {
  silenceAlsaErrors();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool initAudio() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_ready) return true;
  g_silent = false;
  if (!openMixer()) {
    // No sound card (a container, a remote desktop): the dummy driver mixes into nothing, so
    // sounds, music and movies keep their timing without being heard.
    std::string reason = SDL_GetError();
    const char* before = SDL_getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = openMixer();
    if (before)
      SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
      SDL_setenv("SDL_AUDIODRIVER", "", 1);
    if (!opened) return false;
    g_silent = true;
    g_silentReason = reason;
  }
  g_owners.assign(static_cast<size_t>(Mix_AllocateChannels(32)), ChannelOwner{});
  g_ready = true;
  return true;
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
  std::unique_lock<std::shared_mutex> closing(g_decoding);
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_owners.clear();
  g_currentMusic = nullptr;
  g_ready = false;
}

void silenceAudioForExit() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  // A paused device no longer calls the mixer: nothing of the process runs on its thread.
  Mix_Pause(-1);
  Mix_PauseMusic();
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

  bool busy(int b) const {
    const int ch = channels[b];
    return ch >= 0 && ch < static_cast<int>(g_owners.size()) && g_owners[ch].sound == this &&
           g_owners[ch].buffer == b && Mix_Playing(ch) && Mix_GetChunk(ch) == chunk;
  }
};

Sound::Sound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Sound::~Sound() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  stop();
  for (auto& o : g_owners)
    if (o.sound == impl_.get()) o = ChannelOwner{};
  if (impl_->chunk && g_ready) Mix_FreeChunk(impl_->chunk);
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
  Mix_Volume(ch, mixerVolumeFromHundredthsDb(volumeHundredthsDb));
  if (Mix_PlayChannel(ch, impl_->chunk, 0) < 0) return false;
  g_owners[ch] = ChannelOwner{impl_.get(), buffer};
  impl_->channels[buffer] = ch;
  return true;
}

void Sound::stop() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return;
  for (int b = 0; b < static_cast<int>(impl_->channels.size()); ++b) {
    if (impl_->busy(b)) Mix_HaltChannel(impl_->channels[b]);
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
  std::shared_lock<std::shared_mutex> open(g_decoding);
  {
    std::lock_guard<std::recursive_mutex> g(g_audioLock);
    if (!g_ready) return nullptr;
  }
  // Decoding reads only the mixer's format: the music and the effects play on meanwhile (the
  // sound bank decodes beside start-up's first frames, which start the logos' music).
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) return nullptr;
  auto impl = std::make_unique<Sound::Impl>();
  impl->chunk = chunk;
  impl->channels.assign(static_cast<size_t>(std::clamp(buffers, 1, 64)), -1);
  return std::unique_ptr<Sound>(new Sound(std::move(impl)));
}

// Music.

struct MusicStream::Impl {
  Mix_Music* music = nullptr;
  bool repeat = false;
  float volume = 1.0f;
};

MusicStream::MusicStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MusicStream::~MusicStream() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic == impl_.get()) {
    if (g_ready) Mix_HaltMusic();
    g_currentMusic = nullptr;
  }
  if (impl_->music && g_ready) Mix_FreeMusic(impl_->music);
}

void MusicStream::play() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready || !impl_->music) return;
  Mix_VolumeMusic(mixerVolumeFromUnit(impl_->volume));
  if (Mix_PlayMusic(impl_->music, impl_->repeat ? -1 : 0) == 0) g_currentMusic = impl_.get();
}

void MusicStream::stop() {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (g_currentMusic != impl_.get()) return;
  if (g_ready) Mix_HaltMusic();
  g_currentMusic = nullptr;
}

bool MusicStream::isPlaying() const {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  return g_ready && g_currentMusic == impl_.get() && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void MusicStream::setRepeat(bool repeat) { impl_->repeat = repeat; }
bool MusicStream::repeat() const { return impl_->repeat; }

void MusicStream::setVolume(float volume) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  impl_->volume = std::clamp(volume, 0.0f, 1.0f);
  if (g_ready && g_currentMusic == impl_.get()) Mix_VolumeMusic(mixerVolumeFromUnit(impl_->volume));
}
float MusicStream::volume() const { return impl_->volume; }

std::unique_ptr<MusicStream> openMusic(const std::string& path) {
  std::lock_guard<std::recursive_mutex> g(g_audioLock);
  if (!g_ready) return nullptr;
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) return nullptr;
  auto impl = std::make_unique<MusicStream::Impl>();
  impl->music = m;
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(impl)));
}

}  // namespace plat
