// Text services on the hot paths: a string-base lookup per drawn text, a CSV table read.
#include <benchmark/benchmark.h>

#include <string>

#include "base/csv_reader.h"
#include "base/string_base.h"

namespace {

void BM_StringBasePresentKey(benchmark::State& state) {
  vh::cStringBase base;
  // These 2000 lookups run before the timed loop, and the key below has number 1234, within 0 to
  // 1999, so it has been asked for once already when timing starts.
  for (int i = 0; i < 2000; ++i) base.getText("some_interface_text_" + std::to_string(i));
  const std::string key = "some_interface_text_1234";
  for (auto _ : state) benchmark::DoNotOptimize(base.getText(key));
}
BENCHMARK(BM_StringBasePresentKey);

void BM_CsvReadTable(benchmark::State& state) {
  std::string table;
  for (int row = 0; row < 5000; ++row)
    table += std::to_string(row) + ";Unit name " + std::to_string(row) + ";12;34;1;0;;5\r\n";
  for (auto _ : state) {
    // A fresh reader each time round, because the last one was read to its end; loading is
    // therefore timed together with parsing.
    vh::cCsvReader csv;
    csv.loadFromMemory(table);
    size_t fields = 0;
    while (!csv.isAtEnd()) fields += csv.readRecord(false);
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_CsvReadTable);

}  // namespace
