// What the decoder processes cost the media the game opens, each beside the same work done in
// this process, the yardstick, in the same run: the sound bank's effects decoded, and a movie
// opened to its first picture. The counters give each side's milliseconds and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/detail/media.h"
#include "platform/detail/sound_source.h"
#include "platform/input_file.h"
#include "platform/media/media_codec.h"
#include "platform/video.h"

namespace {

std::string gameFolder() {
  const char* dir = std::getenv("VH_GAME_DIR");
  return dir && *dir ? dir : VH_GAME_DIR;
}

std::vector<std::string> soundBankFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(gameFolder() + "/data/sound"))
    if (e.path().extension() == ".wav") files.push_back(e.path().string());
  return files;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration decodes every effect of the sound bank twice: by the effects' decoders, as the
// game loads them, and in this process by the same reader.
void BM_SoundBankLoad(benchmark::State& state) {
  if (!plat::initAudio()) {
    state.SkipWithError("no sound device, not even the dummy driver");
    return;
  }
  const std::vector<std::string> files = soundBankFiles();
  double remote = 0, local = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& f : files) {
      std::unique_ptr<plat::Sound> s = plat::loadSound(f, 1);
      if (!s) {
        state.SkipWithError(("an effect was refused: " + f).c_str());
        return;
      }
      benchmark::DoNotOptimize(s.get());
    }
    remote += millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (const std::string& f : files) {
      std::vector<int16_t> samples;
      std::string why;
      if (!plat::detail::decodeEffect(plat::openInputFile(f), f, plat::kLongestEffectFrames, samples, why)) {
        state.SkipWithError(("an effect was refused in this process: " + f).c_str());
        return;
      }
      benchmark::DoNotOptimize(samples.data());
    }
    local += millisecondsSince(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["decoders_ms"] = remote / n;
  state.counters["in_process_ms"] = local / n;
  state.counters["ratio"] = local > 0 ? remote / local : 0.0;
  plat::shutdownAudio();
}
BENCHMARK(BM_SoundBankLoad)->Unit(benchmark::kMillisecond)->Iterations(15);

// Each iteration opens the sample intro movie to its first picture twice: through its decoder
// process, as the game plays it, and by the codec module loaded in this process.
void BM_MovieOpen(benchmark::State& state) {
  const std::string movie = gameFolder() + "/data/intro.avi";
  std::string why;
  plat::media::MediaCodec* codec = plat::detail::mediaCodec(&why);
  if (!codec) {
    state.SkipWithError(("no codec module: " + why).c_str());
    return;
  }
  double remote = 0, local = 0;
  std::vector<uint32_t> argb;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      std::unique_ptr<plat::VideoDecoder> v = plat::openVideo(movie, &why);
      double t = 0;
      if (!v || v->step(argb, &t) == plat::media::MovieStep::kEnd) {
        state.SkipWithError(("the sample intro movie did not open: " + why).c_str());
        return;
      }
    }
    remote += millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    {
      const int fd = ::open(movie.c_str(), O_RDONLY | O_CLOEXEC);
      std::unique_ptr<plat::media::MovieDecoder> v = codec->openDecoder(fd, movie, &why);
      double t = 0;
      if (!v || v->step(argb, &t) == plat::media::MovieStep::kEnd) {
        state.SkipWithError(("the sample intro movie did not open in this process: " + why).c_str());
        return;
      }
    }
    local += millisecondsSince(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["decoder_ms"] = remote / n;
  state.counters["in_process_ms"] = local / n;
  state.counters["ratio"] = local > 0 ? remote / local : 0.0;
}
BENCHMARK(BM_MovieOpen)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
