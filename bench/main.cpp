// The benchmarks' entry: Google Benchmark's own, and then no thread outlives main.
#include <benchmark/benchmark.h>

#include "base/threads.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vh::endBackgroundThreads();
  return 0;
}
