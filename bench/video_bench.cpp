// Decoding the sample intro movie headless, per frame: the decoder runs on a thread of its own
// during play and must keep well ahead of the movie's own rate (goal: under a tenth of the
// frame period). The counters give the frame period and the share of it one decode takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video.h"

namespace {

std::string introMovie() {
  const char* dir = std::getenv("VH_GAME_DIR");
  return std::string(dir && *dir ? dir : VH_GAME_DIR) + "/data/intro.avi";
}

void BM_DecodeIntroMovieFrame(benchmark::State& state) {
  auto decoder = plat::openVideo(introMovie());
  if (!decoder) {
    state.SkipWithError("the sample intro movie is missing: build the game folder first");
    return;
  }
  const double period = decoder->framePeriod();
  std::vector<uint32_t> argb;
  std::vector<int16_t> sound;
  double t = 0, decodeSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    plat::media::MovieStep step;
    do {
      step = decoder->step(argb, &t);
      decoder->takeAudio(22050, 2, sound);  // the sound is decoded alongside, as in play
    } while (step == plat::media::MovieStep::kSound);
    if (step == plat::media::MovieStep::kEnd) {
      // Start the movie again; the reopening is not counted.
      state.PauseTiming();
      decoder = plat::openVideo(introMovie());
      state.ResumeTiming();
      continue;
    }
    decodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
    benchmark::DoNotOptimize(argb.data());
  }
  state.counters["frame_period_ms"] = period * 1000;
  if (frames > 0) {
    state.counters["decode_ms_per_frame"] = decodeSeconds / frames * 1000;
    state.counters["share_of_period"] = decodeSeconds / frames / period;
  }
}
BENCHMARK(BM_DecodeIntroMovieFrame)->Unit(benchmark::kMillisecond);

}  // namespace
