// Movies: the playback with its decoding thread over the movie codec module, which is loaded
// with FFmpeg's libraries from beside the program on the first movie opened or encoded.
#include "platform/video.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio.h"
#include "platform/detail/decoder.h"
#include "platform/detail/media.h"
#include "platform/detail/mixer.h"
#include "platform/detail/sdl_state.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input_file.h"

namespace plat {

namespace {
void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Each frame is a texture's worth of pixels and several wait their turn: a movie whose frames are
// larger than the bound, or than the device's textures, is refused before one is decoded.
std::string frameSizeRefusal(int movieWidth, int movieHeight, int textureWidth, int textureHeight) {
  return sizeRefusal(movieWidth, movieHeight,
                     std::min(textureWidth > 0 ? textureWidth : INT32_MAX, media::kLargestFrameSide),
                     std::min(textureHeight > 0 ? textureHeight : INT32_MAX, media::kLargestFrameSide));
}

// A movie decoded by a decoder process, a step at a time: the codec's decoder kept from the last
// movie or track when there is one, kept again once the movie is put away (see
// keepStreamDecoder), so that the intro's next movie is not opened by a process that loads the
// codec anew. Its steps and its open come from one thread; a cancel from any kills the process,
// which ends the step under way at once.
class RemoteMovie final : public media::MovieDecoder {
 public:
  RemoteMovie(InputFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  ~RemoteMovie() override { detail::keepStreamDecoder(std::move(decoder_)); }
  RemoteMovie(const RemoteMovie&) = delete;
  RemoteMovie& operator=(const RemoteMovie&) = delete;

  // False, with the reason, when the decoder refuses the movie or its frames are past the bound
  // (textureWidth and textureHeight: the device's, 0 without one).
  bool open(int textureWidth, int textureHeight, std::string* error) {
    std::string why;
    if (refusedBefore(file_.identity(), &why)) return fail(why, error);
    detail::sReply reply;
    std::string silent;
    decoder_->beginStream();
    if (!decoder_->ask({detail::eAsk::kMovieOpen}, file_.fd(), path_) ||
        !decoder_->answer(reply, why, silent))
      return fail(ended(), error);
    if (!reply.done) {
      if (reply.ofTheFile) rememberRefusal(file_.identity(), why);
      return fail(why, error);
    }
    // Nothing the decoder says is believed unchecked: a side below 1 is no movie's, one past
    // the bound is refused below.
    if (reply.a < 1 || reply.b < 1) {
      decoder_->end();
      rememberRefusal(file_.identity(), "its decoder told a frame size that is no movie's");
      return fail("its decoder told a frame size that is no movie's (" + std::to_string(reply.a) + " x " +
                      std::to_string(reply.b) + ")",
                  error);
    }
    width_ = reply.a;
    height_ = reply.b;
    period_ =
        std::isfinite(reply.seconds) && reply.seconds > 0 && reply.seconds < 3600 ? reply.seconds : 0.04;
    hasAudio_ = reply.flag != 0;
    {
      std::lock_guard<std::mutex> g(lock_);
      soundRefusal_ = silent;
    }
    if (std::string tooLarge = frameSizeRefusal(width_, height_, textureWidth, textureHeight);
        !tooLarge.empty())
      return fail("frames of " + tooLarge, error);
    return true;
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  double framePeriod() const override { return period_; }
  bool hasAudio() const override { return hasAudio_; }

  media::MovieStep step(std::vector<uint32_t>& argb, double* seconds) override {
    detail::sReply reply;
    std::string stop, silent;
    if (!decoder_->ask({detail::eAsk::kMovieStep, rate_, channels_}, -1, {}) ||
        !decoder_->answer(reply, stop, silent))
      return endedStep();
    {
      std::lock_guard<std::mutex> g(lock_);
      if (!stop.empty()) stopReason_ = stop;
      if (!silent.empty()) soundRefusal_ = silent;
    }
    const auto step = static_cast<media::MovieStep>(reply.a);
    const uint64_t frameBytes = uint64_t(width_) * uint64_t(height_) * 4;
    // Two pieces at most: the first packets' and this step's.
    const uint64_t mostSound = uint64_t{2} * media::kSoundPieceFrames * std::max(channels_, 0) * 2;
    // A picture's time is finite and not negative; counts are those asked for.
    const bool fits =
        (step == media::MovieStep::kPicture ? reply.bytes == frameBytes : reply.bytes == 0) &&
        reply.moreBytes <= mostSound && reply.moreBytes % 2 == 0 &&
        (step == media::MovieStep::kPicture || step == media::MovieStep::kSound ||
         step == media::MovieStep::kEnd) &&
        (step != media::MovieStep::kPicture || (std::isfinite(reply.seconds) && reply.seconds >= 0));
    if (!fits) {
      decoder_->end();  // no answer of a decoder's
      return failedStep("its decoder sent a step that is no answer to what was asked");
    }
    argb.resize(reply.bytes / 4);
    const size_t at = sound_.size();
    sound_.resize(at + reply.moreBytes / 2);
    if (!decoder_->bytes(argb.data(), reply.bytes) || !decoder_->bytes(sound_.data() + at, reply.moreBytes))
      return endedStep();
    if (seconds && step == media::MovieStep::kPicture) *seconds = reply.seconds;
    return step;
  }

  std::string stopReason() const override {
    std::lock_guard<std::mutex> g(lock_);
    return stopReason_;
  }
  std::string soundRefusal() const override {
    std::lock_guard<std::mutex> g(lock_);
    return soundRefusal_;
  }
  void takeAudio(int rate, int channels, std::vector<int16_t>& out) override {
    rate_ = rate;
    channels_ = channels;
    out.swap(sound_);
    sound_.clear();
  }
  void cancel() override { decoder_->stop(); }

 private:
  bool fail(const std::string& why, std::string* error) {
    setError(error, why);
    std::lock_guard<std::mutex> g(lock_);
    stopReason_ = why;
    return false;
  }
  // The decoder's end, told as the movie's (and remembered for the file past a limit or in a crash).
  // A decoder ended from outside ends the movie, and the next play of it tries again.
  std::string ended() {
    if (decoder_->endedForTheFile() && !decoder_->endedFromOutside())
      rememberRefusal(file_.identity(), decoder_->ended());
    return decoder_->ended();
  }
  media::MovieStep failedStep(const std::string& why) {
    rememberRefusal(file_.identity(), why);
    std::lock_guard<std::mutex> g(lock_);
    stopReason_ = why;
    return media::MovieStep::kEnd;
  }
  media::MovieStep endedStep() {
    const std::string why = ended();
    std::lock_guard<std::mutex> g(lock_);
    if (stopReason_.empty() || why != "stopped") stopReason_ = why;
    return media::MovieStep::kEnd;
  }

  const InputFile file_;
  const std::string path_;
  std::shared_ptr<detail::Decoder> decoder_ = detail::takeStreamDecoder(detail::eDecoderKind::kCodec);
  int width_ = 0, height_ = 0;
  double period_ = 0.04;
  bool hasAudio_ = false;
  int rate_ = 0, channels_ = 0;
  std::vector<int16_t> sound_;
  mutable std::mutex lock_;
  std::string stopReason_, soundRefusal_;  // under lock_
};

}  // namespace

// Decoding.

struct VideoDecoder::Impl {
  std::unique_ptr<RemoteMovie> movie;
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

namespace {
// The movie's file opened here, not yet by its decoder; null, with the reason, when the opener
// refuses it.
std::unique_ptr<VideoDecoder::Impl> openMovieFile(const std::string& path, std::string* error) {
  InputFile file = openInputFile(path);
  if (!file) {
    setError(error, file.why());
    return nullptr;
  }
  auto impl = std::make_unique<VideoDecoder::Impl>();
  impl->movie = std::make_unique<RemoteMovie>(std::move(file), path);
  return impl;
}
}  // namespace

std::unique_ptr<VideoDecoder> openVideo(const std::string& path, std::string* error) {
  std::unique_ptr<VideoDecoder::Impl> impl = openMovieFile(path, error);
  if (!impl || !impl->movie->open(maxTextureWidth(), maxTextureHeight(), error)) return nullptr;
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

void startMovieDecoderEarly() { detail::startStreamDecoderEarly(detail::eDecoderKind::kCodec); }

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
  std::unique_ptr<RemoteMovie> decoder;  // opened by its decoder on the decoding thread
  int textureWidth = 0, textureHeight = 0;
  int width = 0, height = 0;  // under lock, once opened
  double period = 0;          // under lock, once opened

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
    bool decoding = false;
    {
      std::lock_guard<std::mutex> g(lock);
      stopFlag = true;
      decoding = !decodeDone;
    }
    wake.notify_all();
    // The step under way ends at once, whatever the decoder is reading or decoding. A movie
    // decoded to its end asks nothing more: its decoder is kept for the next movie.
    if (decoder && thread.joinable() && decoding) decoder->cancel();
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
    // Opened here, not on the playing thread: its decoder may take long over a file, and the
    // player may leave meanwhile.
    const bool opened = decoder->open(textureWidth, textureHeight, nullptr);
    {
      std::lock_guard<std::mutex> g(lock);
      if (!opened) {
        decodeDone = true;
        stopReason = decoder->stopReason();
        return;
      }
      width = decoder->width();
      height = decoder->height();
      period = decoder->framePeriod();
    }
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
  // Whether the movie has sound is known once its decoder has opened it: the mixer takes what comes.
  waitForAudio();
  p.textureWidth = maxTextureWidth();
  p.textureHeight = maxTextureHeight();
  if (audioReady()) {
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
  p.thread = std::thread([&p, rate, channels] {
    // Whatever goes wrong on this thread ends the movie with its reason, never the game.
    try {
      p.decodeLoop(rate, channels);
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> g(p.lock);
      p.decodeDone = true;
      p.stopReason = std::string("the movie cannot go on: ") + e.what();
    }
  });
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
  {
    std::lock_guard<std::mutex> g(p.lock);
    if (p.width <= 0 || p.height <= 0) return false;
  }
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
int VideoPlayback::width() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->width;
}
int VideoPlayback::height() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->height;
}
double VideoPlayback::framePeriod() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->period;
}

std::unique_ptr<VideoPlayback> openVideoPlayback(const std::string& path, std::string* error) {
  std::unique_ptr<VideoDecoder::Impl> movie = openMovieFile(path, error);
  if (!movie) return nullptr;
  auto p = std::make_unique<VideoPlayback::Impl>();
  p->decoder = std::move(movie->movie);
  return std::unique_ptr<VideoPlayback>(new VideoPlayback(std::move(p)));
}

std::vector<std::string> takeCodecLogLines() {
  std::vector<std::string> lines = detail::takeModuleLogLines();
  for (std::string& line : detail::takeDecoderLogLines()) lines.push_back(std::move(line));
  return lines;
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
