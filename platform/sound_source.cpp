#include "platform/detail/sound_source.h"

#include <SDL.h>

#include <cstring>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <vector>

#include "platform/audio.h"
#include "platform/detail/media.h"
#include "platform/detail/mixer.h"
#include "platform/detail/wav_file.h"
#include "platform/input_file.h"

namespace plat::detail {

namespace {

// SDL's name for a WAV file's sample format; 0 for one SDL's conversion does not take (24-bit
// samples, compressed formats).
SDL_AudioFormat sdlFormatOf(const sWavLayout& wav) {
  if (wav.channels == 0 || wav.channels > 8 || wav.rate == 0 || wav.blockAlign != wav.channels * wav.bits / 8)
    return 0;
  if (wav.tag == 1 && wav.bits == 8) return AUDIO_U8;
  if (wav.tag == 1 && wav.bits == 16) return AUDIO_S16LSB;
  if (wav.tag == 1 && wav.bits == 32) return AUDIO_S32LSB;
  if (wav.tag == 3 && wav.bits == 32) return AUDIO_F32LSB;
  return 0;
}

// A PCM WAV file's data chunk read a piece at a time into SDL's stream converter.
class WavSource final : public media::SoundDecoder {
 public:
  WavSource(InputFile file, const sWavLayout& wav, SDL_AudioStream* stream)
      : file_(std::move(file)), wav_(wav), stream_(stream) {}
  WavSource(const WavSource&) = delete;
  WavSource& operator=(const WavSource&) = delete;
  ~WavSource() override { SDL_FreeAudioStream(stream_); }

  size_t read(int16_t* out, size_t frames) override {
    const int frameBytes = kMixerChannels * 2;
    const int wanted = static_cast<int>(frames) * frameBytes;
    while (SDL_AudioStreamAvailable(stream_) < wanted && !flushed_ && !cancelled_) feedPiece();
    if (cancelled_) return 0;
    const int got = SDL_AudioStreamGet(stream_, out, wanted);
    return got > 0 ? static_cast<size_t>(got / frameBytes) : 0;
  }

  bool rewind() override {
    SDL_AudioStreamClear(stream_);
    at_ = 0;
    flushed_ = false;
    cancelled_ = false;
    return true;
  }
  // A plain WAV file's pieces are read from the file as they are: no step decodes on.
  std::string failure() const override { return {}; }
  void cancel() override { cancelled_ = true; }

 private:
  // The next piece of the file into the converter; at the end (or a read error) what the
  // converter holds is let out.
  void feedPiece() {
    const size_t piece = std::min(wav_.dataBytes - at_, size_t(16384) / wav_.blockAlign * wav_.blockAlign);
    ssize_t n = piece > 0 ? pread(file_.fd(), buffer_, piece, static_cast<off_t>(wav_.dataAt + at_)) : 0;
    n = n > 0 ? n / wav_.blockAlign * wav_.blockAlign : 0;
    if (n <= 0 || SDL_AudioStreamPut(stream_, buffer_, static_cast<int>(n)) != 0) {
      SDL_AudioStreamFlush(stream_);
      flushed_ = true;
      return;
    }
    at_ += static_cast<size_t>(n);
  }

  InputFile file_;
  sWavLayout wav_;
  SDL_AudioStream* stream_;
  size_t at_ = 0;  // bytes of the data chunk read
  bool flushed_ = false;
  std::atomic<bool> cancelled_{false};
  uint8_t buffer_[16384]{};
};

// The frames a WAV file's data make in the mixer's format.
uint64_t framesInMixerFormat(const sWavLayout& wav) {
  const uint64_t frames = wav.dataBytes / wav.blockAlign;
  return (frames * kMixerRate + wav.rate - 1) / wav.rate;
}

}  // namespace

std::unique_ptr<media::SoundDecoder> openSoundSource(InputFile file, const std::string& path,
                                                     uint64_t mostFrames, std::string* why) {
  auto refuse = [why](std::string reason) -> std::unique_ptr<media::SoundDecoder> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (!file) return refuse(file.refused() ? file.why() : std::string());
  sWavLayout wav;
  if (readWavLayout(file, wav)) {
    if (!media::isSoundRate(wav.rate)) return refuse(media::soundRateRefusal(wav.rate));
    if (const SDL_AudioFormat format = sdlFormatOf(wav)) {
      if (framesInMixerFormat(wav) > mostFrames) return refuse(longerThanText(mostFrames, kMixerRate));
      SDL_AudioStream* stream =
          SDL_NewAudioStream(format, static_cast<Uint8>(wav.channels), static_cast<int>(wav.rate),
                             AUDIO_S16SYS, kMixerChannels, kMixerRate);
      if (stream) return std::make_unique<WavSource>(std::move(file), wav, stream);
    }
  }
  media::MediaCodec* codec = mediaCodec(nullptr);
  if (!codec) return nullptr;
  std::string error;
  auto decoder = codec->openSoundDecoder(file.release(), path, kMixerRate, kMixerChannels, &error);
  if (!decoder) return refuse(error);
  return decoder;
}

namespace {
std::chrono::nanoseconds effectThreadTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The whole file in the mixer's format, read as music is; false when it cannot be read, with the
// reason in why when there is one.
bool readConverted(InputFile file, const std::string& path, uint64_t mostFrames, std::vector<int16_t>& out,
                   std::string& why) {
  const std::unique_ptr<media::SoundDecoder> source =
      openSoundSource(std::move(file), path, mostFrames, &why);
  if (!source) return false;
  // On the processor time of the decoding itself: a paused or starved process refuses nothing.
  const auto until = effectThreadTime() + std::chrono::seconds(kEffectDecodingSeconds);
  constexpr size_t kPiece = media::kSoundPieceFrames;
  for (size_t n = kPiece; n == kPiece;) {
    if (effectThreadTime() > until) {
      why = "decoding it took more than " + std::to_string(kEffectDecodingSeconds) +
            " s of processor time, the most an effect's may take";
      out = {};
      return false;
    }
    const size_t at = out.size();
    out.resize(at + kPiece * kMixerChannels);
    n = source->read(out.data() + at, kPiece);
    out.resize(at + n * kMixerChannels);
    if (out.size() / kMixerChannels > mostFrames) {
      why = longerThanText(mostFrames, kMixerRate);
      out = {};
      return false;
    }
  }
  if (why = source->failure(); !why.empty()) {
    out = {};
    return false;
  }
  return true;
}
}  // namespace

bool decodeEffect(InputFile file, const std::string& path, uint64_t mostFrames, std::vector<int16_t>& out,
                  std::string& why) {
  out.clear();
  sWavSamples wav = readWavOfFormat(file, kMixerRate, kMixerChannels, mostFrames, &why);
  if (wav.samples) {
    out.resize(wav.bytes / sizeof(int16_t));
    std::memcpy(out.data(), wav.samples, out.size() * sizeof(int16_t));
    releaseWavSamples(wav);
    return true;
  }
  return why.empty() && readConverted(std::move(file), path, mostFrames, out, why);
}

}  // namespace plat::detail
