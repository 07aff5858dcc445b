// One event check of a long list: N events whose condition stays false (oneTimeChecking 0)
// before N that are true, each of those setting the flag its own condition reads, so that every
// one fires once. A check whose searches started again at the first event would test the false
// ones again at every search (N * N tests); the 8,000 + 8,000 check should take about 8 times the
// 1,000 + 1,000 one. The log is off: both sides write the same lines per test. The counter
// "tests" gives the condition tests of one check.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/log.h"
#include "countries/country.h"
#include "events/events_manager.h"
#include "game/gra.h"

namespace {

constexpr int kFirstTrueId = 20000;  // also the first flag the true events set

std::string eventXml(int id, int flag, int equals) {
  return "<event eventID=\"" + std::to_string(id) +
         "\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"0\"><title>T</title><condition><and>"
         "<expression><leftOperand method=\"Flag.GetValue\" param0=\"" +
         std::to_string(flag) + "\"/><operator value=\"equals\"/><rightOperand constValue=\"" +
         std::to_string(equals) +
         "\"/></expression></and></condition><options><option optionID=\"1\" chanceAI=\"10\"><effects>"
         "<effect method=\"Flag.SetValue\" param0=\"" +
         std::to_string(id) + "\" param1=\"1\"/></effects></option></options></event>\n";
}

void BM_EventCheck(benchmark::State& state) {
  static const bool logSet =
      (vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_event_check_bench_log.txt"), true);
  (void)logSet;
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vh_event_check_bench_" + std::to_string(n));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "event_files.txt") << "e.xml\n";
    std::ofstream xml(dir / "e.xml");
    xml << "<events>\n";
    for (int i = 0; i < n; ++i) xml << eventXml(100 + i, vh::kEventFlagCount - 1, 1);
    for (int i = 0; i < n; ++i) xml << eventXml(kFirstTrueId + i, kFirstTrueId + i, 0);
    xml << "</events>\n";
  }
  auto game = std::make_unique<vh::cGra>();
  vh::setGame(game.get());
  auto country = std::make_unique<vh::cCountry>();
  country->id = 1;
  game->countries.push_back(std::move(country));
  vh::cEventsManager events;
  vh::consoleLog().setEnabled(false);
  const bool loaded = events.loadEventFiles(dir) && events.validateEvents() && events.loadAllEvents();
  std::filesystem::remove_all(dir);
  if (!loaded) state.SkipWithError("the events were not loaded");
  for (auto _ : state) {
    if (!loaded) break;
    std::fill(game->eventFlags.begin() + kFirstTrueId, game->eventFlags.begin() + kFirstTrueId + n, 0);
    events.clearCheckMarks();
    int fired = 0;
    while (events.findNextEventToFire()) {
      events.executeOption(events.chooseOptionByAI());
      ++fired;
    }
    if (fired != n) {
      state.SkipWithError("not every true event fired");
      break;
    }
  }
  state.counters["tests"] = static_cast<double>(events.testsInCheck());
  vh::consoleLog().setEnabled(true);
  vh::setGame(nullptr);
}
BENCHMARK(BM_EventCheck)->ArgName("events")->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
