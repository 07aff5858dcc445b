// One log line as the supply pass writes thousands of them an impulse: a unit's and a city's
// names and three numbers, formatted and handed to the log's buffer; and a line of plain text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/log.h"

namespace {

void useBenchLog() {
  static const bool logSet =
      (vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_log_bench_log.txt"), true);
  (void)logSet;
}

void BM_LogLineWithNumbers(benchmark::State& state) {
  useBenchLog();
  const std::wstring unit = L"Unit1234";
  const std::wstring city = L"City12_7";
  int v = 0;
  for (auto _ : state) {
    ++v;
    vh::logLine(L"%s ciagnie zaop z %s(%i). Odl.%i daje zaop = %i", unit, city, v & 1023, 7, (v & 1023) - 7);
  }
  vh::consoleLog().flush();
}
BENCHMARK(BM_LogLineWithNumbers);

void BM_LogLinePlain(benchmark::State& state) {
  useBenchLog();
  for (auto _ : state) vh::logLine(L"Jednostka nie ma połączenia z żadnym własnym/sojuszniczym miastem!");
  vh::consoleLog().flush();
}
BENCHMARK(BM_LogLinePlain);

}  // namespace
