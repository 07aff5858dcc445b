// Movies: the playback with its decoding thread over the movie codec module, which is loaded
// with FFmpeg's libraries from beside the program on the first movie opened or encoded.
#include "platform/video.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio.h"
#include "platform/detail/library.h"
#include "platform/detail/media.h"
#include "platform/detail/mixer.h"
#include "platform/detail/sdl_state.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input_file.h"

namespace plat {

// The codec module.

media::MediaCodec* loadMediaCodec(const std::string& folder, std::string* error) {
  const std::string path = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + VH_MEDIA_MODULE;
  // Never closed: decoders and the codec itself live in it until the process ends.
  std::string why;
  void* module = detail::openLibrary(path, &why);
  if (!module) {
    if (error) *error = "the movie codec " + path + " cannot be loaded: " + why;
    return nullptr;
  }
  decltype(&varnhold_media_codec) factory = nullptr;
  detail::bindFunction(module, VH_MEDIA_FACTORY, factory, nullptr);
  media::MediaCodec* codec = factory ? factory(media::kMediaInterfaceVersion) : nullptr;
  if (!codec && error)
    *error = "the movie codec " + path +
             (factory ? " was built for another version of the program" : " lacks " VH_MEDIA_FACTORY);
  return codec;
}

namespace {
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Each frame is a texture's worth of pixels and several wait their turn: a movie whose frames are
// larger than the bound, or than the device's textures, is refused before one is decoded.
std::string frameSizeRefusal(const media::MovieDecoder& movie) {
  const int width = maxTextureWidth(), height = maxTextureHeight();  // 0 without a device
  return sizeRefusal(movie.width(), movie.height(),
                     std::min(width > 0 ? width : INT32_MAX, media::kLargestFrameSide),
                     std::min(height > 0 ? height : INT32_MAX, media::kLargestFrameSide));
}

}  // namespace

namespace {
std::atomic<media::MediaCodec*> g_loadedCodec{nullptr};  // once the module is loaded
}

// The module beside the running program, loaded once by whichever thread first needs it.
media::MediaCodec* detail::mediaCodec(std::string* error) {
  struct Loaded {
    media::MediaCodec* codec = nullptr;
    std::string error;
  };
  static const Loaded loaded = [] {
    Loaded l;
    const std::string folder = programFolder(&l.error);
    if (!folder.empty()) l.codec = loadMediaCodec(folder, &l.error);
    // A broken installation, not a broken movie: said once, whatever the callers log.
    if (!l.codec) std::fprintf(stderr, "Movies are off: %s\n", l.error.c_str());
    g_loadedCodec = l.codec;
    return l;
  }();
  if (!loaded.codec) setError(error, loaded.error);
  return loaded.codec;
}

std::vector<std::string> takeCodecLogLines() {
  std::vector<std::string> lines;
  if (media::MediaCodec* codec = g_loadedCodec.load()) codec->takeLogLines(lines);
  return lines;
}

// Decoding.

struct VideoDecoder::Impl {
  std::unique_ptr<media::MovieDecoder> movie;
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const { return impl_->movie->width(); }
int VideoDecoder::height() const { return impl_->movie->height(); }
double VideoDecoder::framePeriod() const { return impl_->movie->framePeriod(); }
bool VideoDecoder::hasAudio() const { return impl_->movie->hasAudio(); }
media::MovieStep VideoDecoder::step(std::vector<uint32_t>& argb, double* seconds) {
  return impl_->movie->step(argb, seconds);
}
std::string VideoDecoder::stopReason() const { return impl_->movie->stopReason(); }
std::string VideoDecoder::soundRefusal() const { return impl_->movie->soundRefusal(); }
void VideoDecoder::takeAudio(int rate, int channels, std::vector<int16_t>& out) {
  impl_->movie->takeAudio(rate, channels, out);
}
void VideoDecoder::cancel() { impl_->movie->cancel(); }

std::unique_ptr<VideoDecoder> openVideo(const std::string& path, std::string* error) {
  InputFile file = openInputFile(path);
  if (!file) {
    setError(error, file.why());
    return nullptr;
  }
  media::MediaCodec* c = detail::mediaCodec(error);
  if (!c) return nullptr;
  auto impl = std::make_unique<VideoDecoder::Impl>();
  impl->movie = c->openDecoder(file.release(), path, error);
  if (!impl->movie) return nullptr;
  if (std::string tooLarge = frameSizeRefusal(*impl->movie); !tooLarge.empty()) {
    setError(error, "frames of " + tooLarge);
    return nullptr;
  }
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

// Playback.

namespace {
constexpr size_t kQueuedFrames = 6;
// The movie's sound decoded ahead of the mixer: two seconds at the mixer's rate, some eight times
// what the frames queued ahead hold. The decoding waits for room, so the sound a movie's packets
// hold never lies in memory whole.
constexpr size_t kMostQueuedSound = size_t{2} * detail::kMixerRate * detail::kMixerChannels;
// How often the decoding looks whether the mixer has made room, or the movie was stopped.
constexpr auto kSoundRoomPoll = std::chrono::milliseconds(10);

struct QueuedFrame {
  std::vector<uint32_t> pixels;
  double seconds = 0;
};

// The movie sound waiting for the mixer, mixed in after everything else.
struct SoundFeed {
  std::mutex lock;
  std::deque<int16_t> samples;
  int mixerVolume = detail::kMaxVolume;
  bool active = false;
};
SoundFeed g_feed;  // one movie sounds at a time

void mixMovieSound(void*, uint8_t* stream, int len) {
  std::lock_guard<std::mutex> g(g_feed.lock);
  if (!g_feed.active) return;
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t n = std::min(g_feed.samples.size(), static_cast<size_t>(len) / 2);
  for (size_t i = 0; i < n; ++i) {
    const int v = out[i] + g_feed.samples[i] * g_feed.mixerVolume / detail::kMaxVolume;
    out[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
  }
  g_feed.samples.erase(g_feed.samples.begin(), g_feed.samples.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

struct VideoPlayback::Impl {
  std::unique_ptr<VideoDecoder> decoder;
  int width = 0, height = 0;
  double period = 0;

  std::thread thread;
  mutable std::mutex lock;
  std::condition_variable wake;
  std::deque<QueuedFrame> queue;
  bool decodeDone = false;
  bool stopFlag = false;
  std::string stopReason;  // set with decodeDone

  bool started = false;
  bool playing = false;
  bool sounding = false;
  std::chrono::steady_clock::time_point start;
  double lastSeconds = 0;  // time of the newest frame taken from the queue
  std::vector<uint32_t> current;
  bool pending = false;  // current differs from the texture
  int shown = 0;
  int volume = 0;

  SDL_Texture* texture = nullptr;
  uint64_t textureGeneration = 0;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    halt();
    if (texture && detail::video().renderer && detail::video().generation == textureGeneration)
      SDL_DestroyTexture(texture);
  }

  void halt() {
    {
      std::lock_guard<std::mutex> g(lock);
      stopFlag = true;
    }
    wake.notify_all();
    // The step under way ends at once, whatever the decoder is reading or decoding.
    if (decoder && thread.joinable()) decoder->cancel();
    if (thread.joinable()) thread.join();
    if (sounding) {
      detail::setPostMix(nullptr, nullptr);  // waits for a running mix to end
      std::lock_guard<std::mutex> g(g_feed.lock);
      g_feed.active = false;
      g_feed.samples.clear();
      sounding = false;
    }
    playing = false;
  }

  // Queues a piece of sound for the mixer once it has room for it; false when stopped meanwhile.
  bool feedSound(const std::vector<int16_t>& sound) {
    for (;;) {
      {
        std::lock_guard<std::mutex> g(g_feed.lock);
        if (g_feed.samples.size() + sound.size() <= kMostQueuedSound) {
          g_feed.samples.insert(g_feed.samples.end(), sound.begin(), sound.end());
          return true;
        }
      }
      std::unique_lock<std::mutex> g(lock);
      if (wake.wait_for(g, kSoundRoomPoll, [&] { return stopFlag; })) return false;
    }
  }

  // A step at a time, each bounded, so that a stop is answered after the step being taken.
  void decodeLoop(int rate, int channels) {
    std::vector<int16_t> sound;
    if (rate > 0) decoder->takeAudio(rate, channels, sound);  // sound from the first packet on
    for (;;) {
      {
        std::unique_lock<std::mutex> g(lock);
        wake.wait(g, [&] { return stopFlag || queue.size() < kQueuedFrames; });
        if (stopFlag) return;
      }
      QueuedFrame f;
      const media::MovieStep step = decoder->step(f.pixels, &f.seconds);
      if (rate > 0) {
        decoder->takeAudio(rate, channels, sound);
        if (!sound.empty() && !feedSound(sound)) return;
      }
      std::lock_guard<std::mutex> g(lock);
      if (step == media::MovieStep::kEnd) {
        decodeDone = true;
        stopReason = decoder->stopReason();
        return;
      }
      if (step == media::MovieStep::kPicture) queue.push_back(std::move(f));
    }
  }

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Moves the frames that are due out of the queue; the newest becomes the current picture.
  void advance() {
    if (!playing) return;
    const double now = elapsed();
    bool took = false;
    {
      std::lock_guard<std::mutex> g(lock);
      while (!queue.empty() && queue.front().seconds <= now) {
        current.swap(queue.front().pixels);
        lastSeconds = queue.front().seconds;
        queue.pop_front();
        took = true;
      }
      if (took) wake.notify_all();
      if (decodeDone && queue.empty() && now >= lastSeconds + period) playing = false;
    }
    if (took) {
      pending = true;
      ++shown;
    }
  }
};

VideoPlayback::VideoPlayback(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoPlayback::~VideoPlayback() = default;

bool VideoPlayback::play() {
  Impl& p = *impl_;
  if (p.started) return p.playing;
  p.started = true;
  int rate = 0, channels = 0;
  // The sound device may still be opening beside the first frames: the movie's sound waits for it.
  if (p.decoder->hasAudio()) waitForAudio();
  if (p.decoder->hasAudio() && audioReady()) {
    rate = detail::kMixerRate;
    channels = detail::kMixerChannels;
    {
      std::lock_guard<std::mutex> g(g_feed.lock);
      g_feed.samples.clear();
      g_feed.mixerVolume = mixerVolumeFromHundredthsDb(p.volume);
      g_feed.active = true;
    }
    detail::setPostMix(mixMovieSound, nullptr);
    p.sounding = true;
  } else {
    rate = channels = 0;
  }
  p.start = std::chrono::steady_clock::now();
  p.playing = true;
  p.thread = std::thread([&p, rate, channels] { p.decodeLoop(rate, channels); });
  return true;
}

void VideoPlayback::stop() { impl_->halt(); }

bool VideoPlayback::isPlaying() {
  impl_->advance();
  return impl_->playing;
}

void VideoPlayback::setVolume(int hundredthsDb) {
  impl_->volume = std::clamp(hundredthsDb, -10000, 0);
  std::lock_guard<std::mutex> g(g_feed.lock);
  if (impl_->sounding) g_feed.mixerVolume = mixerVolumeFromHundredthsDb(impl_->volume);
}
int VideoPlayback::volume() const { return impl_->volume; }

bool VideoPlayback::update() {
  Impl& p = *impl_;
  p.advance();
  if (!p.pending) return false;
  auto& v = detail::video();
  if (!v.renderer) return false;
  if (!p.texture || p.textureGeneration != v.generation) {
    p.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p.width,
                                  p.height);
    p.textureGeneration = v.generation;
    if (!p.texture) return false;
  }
  // The decoder gives every frame at the opened size; a frame of any other is never copied.
  if (p.current.size() != static_cast<size_t>(p.width) * p.height) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(p.texture, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < p.height; ++y)
    std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                p.current.data() + static_cast<size_t>(y) * p.width, static_cast<size_t>(p.width) * 4);
  SDL_UnlockTexture(p.texture);
  p.pending = false;
  return true;
}

void VideoPlayback::draw() {
  Impl& p = *impl_;
  auto& v = detail::video();
  if (!v.renderer || !p.texture || p.textureGeneration != v.generation) return;
  SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(v.renderer, p.texture, nullptr, nullptr);  // stretched, the aspect not kept
}

void VideoPlayback::present(bool force) {
  if (!update() && !force) return;
  if (failed(beginScene())) return;
  clear(0xFF000000u);
  draw();
  endScene();
  plat::present();
}

int VideoPlayback::framesShown() const { return impl_->shown; }
std::string VideoPlayback::stopReason() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->stopReason;
}
std::string VideoPlayback::soundRefusal() const { return impl_->decoder->soundRefusal(); }
const std::vector<uint32_t>& VideoPlayback::currentPixels() const { return impl_->current; }
size_t VideoPlayback::queuedSoundSamples() const {
  std::lock_guard<std::mutex> g(g_feed.lock);
  return g_feed.samples.size();
}
int VideoPlayback::width() const { return impl_->width; }
int VideoPlayback::height() const { return impl_->height; }
double VideoPlayback::framePeriod() const { return impl_->period; }

std::unique_ptr<VideoPlayback> openVideoPlayback(const std::string& path, std::string* error) {
  auto decoder = openVideo(path, error);
  if (!decoder) return nullptr;
  auto p = std::make_unique<VideoPlayback::Impl>();
  p->width = decoder->width();
  p->height = decoder->height();
  p->period = decoder->framePeriod();
  p->decoder = std::move(decoder);
  return std::unique_ptr<VideoPlayback>(new VideoPlayback(std::move(p)));
}

// Encoding.

bool encodeMovie(const std::string& path, const MovieFormat& movie, DrawFrameFn drawFrame, void* user,
                 const std::vector<int16_t>& monoAudio, std::string* error) {
  media::MediaCodec* c = detail::mediaCodec(error);
  return c && c->encodeMovie(path, movie, drawFrame, user, monoAudio, error);
}

bool encodeOggVorbis(const std::string& path, const std::vector<int16_t>& mono, int rate,
                     std::string* error) {
  media::MediaCodec* c = detail::mediaCodec(error);
  return c && c->encodeOggVorbis(path, mono, rate, error);
}

}  // namespace plat
