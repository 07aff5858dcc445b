#include "platform/detail/sound_source.h"

#include <unistd.h>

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

// The sample formats of a PCM WAV file read by our own code: those at the mixer's rate with one
// or two channels, which need no resampling. Any other (another rate, more channels, 24-bit
// samples, compressed formats) is the codec module's to decode and convert.
enum class eSampleFormat { kNone, kU8, kS16, kS32, kF32 };

// Samples of 8, 16 or 32 bits or 32-bit floats, in whole frames.
bool isPcm(const sWavLayout& wav) {
  return wav.channels > 0 && wav.channels <= 8 && wav.rate > 0 &&
         wav.blockAlign == wav.channels * wav.bits / 8 &&
         ((wav.tag == 1 && (wav.bits == 8 || wav.bits == 16 || wav.bits == 32)) ||
          (wav.tag == 3 && wav.bits == 32));
}

eSampleFormat plainFormatOf(const sWavLayout& wav) {
  if (!isPcm(wav) || wav.rate != kMixerRate || wav.channels > kMixerChannels) return eSampleFormat::kNone;
  if (wav.tag == 1 && wav.bits == 8) return eSampleFormat::kU8;
  if (wav.tag == 1 && wav.bits == 16) return eSampleFormat::kS16;
  if (wav.tag == 1 && wav.bits == 32) return eSampleFormat::kS32;
  if (wav.tag == 3 && wav.bits == 32) return eSampleFormat::kF32;
  return eSampleFormat::kNone;
}

// One sample of the file as a 16-bit one.
int16_t toS16(eSampleFormat format, const uint8_t* p) {
  switch (format) {
    case eSampleFormat::kU8:
      return static_cast<int16_t>((int(p[0]) - 128) * 256);
    case eSampleFormat::kS16:
      return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
    case eSampleFormat::kS32:
      return static_cast<int16_t>(uint16_t(p[2]) | uint16_t(p[3]) << 8);
    case eSampleFormat::kF32: {
      uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      float f = 0;
      std::memcpy(&f, &bits, sizeof f);
      // NaN reads as silence.
      f = f == f ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
      return static_cast<int16_t>(f * 32767.0f);
    }
    case eSampleFormat::kNone:
      break;
  }
  return 0;
}

// A PCM WAV file's data chunk read a piece at a time and converted to the mixer's format.
class WavSource final : public media::SoundDecoder {
 public:
  WavSource(InputFile file, const sWavLayout& wav, eSampleFormat format)
      : file_(std::move(file)), wav_(wav), format_(format) {}

  size_t read(int16_t* out, size_t frames) override {
    const size_t sampleBytes = wav_.bits / 8;
    size_t done = 0;
    while (done < frames && !cancelled_) {
      const size_t left = (wav_.dataBytes - at_) / wav_.blockAlign;
      const size_t piece = std::min({frames - done, left, sizeof buffer_ / wav_.blockAlign});
      const ssize_t n = piece > 0 ? pread(file_.fd(), buffer_, piece * wav_.blockAlign,
                                          static_cast<off_t>(wav_.dataAt + at_))
                                  : 0;
      const size_t got = n > 0 ? static_cast<size_t>(n) / wav_.blockAlign : 0;
      if (got == 0) break;  // the end, or a read error
      for (size_t f = 0; f < got; ++f) {
        const uint8_t* frame = buffer_ + f * wav_.blockAlign;
        const int16_t first = toS16(format_, frame);
        // A mono file sounds on both sides.
        const int16_t second = wav_.channels > 1 ? toS16(format_, frame + sampleBytes) : first;
        out[(done + f) * kMixerChannels] = first;
        out[(done + f) * kMixerChannels + 1] = second;
      }
      done += got;
      at_ += got * wav_.blockAlign;
    }
    return cancelled_ ? 0 : done;
  }

  bool rewind() override {
    at_ = 0;
    cancelled_ = false;
    return true;
  }
  // A plain WAV file's pieces are read from the file as they are: no step decodes on.
  std::string failure() const override { return {}; }
  void cancel() override { cancelled_ = true; }

 private:
  InputFile file_;
  sWavLayout wav_;
  eSampleFormat format_;
  size_t at_ = 0;  // bytes of the data chunk read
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
    // Uncompressed samples tell their length: one too long is refused before it is read,
    // whoever converts it.
    if (isPcm(wav) && framesInMixerFormat(wav) > mostFrames)
      return refuse(longerThanText(mostFrames, kMixerRate));
    if (const eSampleFormat format = plainFormatOf(wav); format != eSampleFormat::kNone)
      return std::make_unique<WavSource>(std::move(file), wav, format);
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
