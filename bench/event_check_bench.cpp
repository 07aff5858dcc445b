// One event check of a long list: N events whose condition stays false (oneTimeChecking 0)
// before N that are true, each of those setting the flag its own condition reads, so that every
// one fires once. A check whose searches started again at the first event would test the false
// ones again at every search (N * N tests); the 8,000 + 8,000 check should take about 8 times the
// 1,000 + 1,000 one. The log is off: both sides write the same lines per test. The counter
// "tests" gives the condition tests of one check.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/log.h"
#include "bounds_game.h"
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

// One check at its budget (kMostEventWorkPerCheck) in the game at every bound, the log written as
// the game writes it: 3,000 events whose condition reads the game through the operand and stays
// false, and 400 that fire, each option changing the game, so that every false one is tested
// again after each firing until the check runs out of work. The check should take at most about
// a quarter of a second of processor time whatever its conditions read; the counter "work" is
// the check's units of work.
void eventCheckAtItsBudget(benchmark::State& state, const std::string& operand) {
  constexpr int kFalse = 3000, kTrue = 400;
  if (vhbench::boundsGameFolder().empty()) {
    state.SkipWithError("the scenario at every bound could not be made");
    return;
  }
  const std::filesystem::path old = std::filesystem::current_path();
  vh::consoleLog().setEnabled(false);
  auto game = vhbench::loadBoundsGame();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vh_event_budget_bench";
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "event_files.txt") << "e.xml\n";
    std::ofstream xml(dir / "e.xml");
    xml << "<events>\n";
    for (int i = 0; i < kFalse; ++i)
      xml << "<event eventID=\"" << 100 + i
          << "\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"0\"><title>T</title><condition><and>"
             "<expression><leftOperand "
          << operand
          << "/><operator value=\"equals\"/><rightOperand "
             "constValue=\"-12345\"/></expression></and></condition>"
             "<options><option optionID=\"1\" chanceAI=\"10\"><effects><effect method=\"Flag.SetValue\" "
             "param0=\"1\" param1=\"1\"/></effects></option></options></event>\n";
    for (int i = 0; i < kTrue; ++i)
      xml << "<event eventID=\"" << kFirstTrueId + i
          << "\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"0\"><title>T</title><condition><and>"
             "<expression><leftOperand method=\"Flag.GetValue\" param0=\""
          << kFirstTrueId + i
          << "\"/><operator value=\"equals\"/><rightOperand constValue=\"0\"/></expression></and></condition>"
             "<options><option optionID=\"1\" chanceAI=\"10\"><effects><effect method=\"Flag.SetValue\" "
             "param0=\""
          << kFirstTrueId + i
          << "\" param1=\"1\"/><effect method=\"Country.ChangeProductionPoints\" param0=\"1\" param1=\"0\"/>"
             "</effects></option></options></event>\n";
    xml << "</events>\n";
  }
  vh::cEventsManager events;
  const bool loaded = game && events.loadEventFiles(dir) && events.validateEvents() && events.loadAllEvents();
  std::filesystem::remove_all(dir);
  vh::consoleLog().setEnabled(true);
  if (!loaded) state.SkipWithError("the game or the events were not loaded");
  for (auto _ : state) {
    if (!loaded) break;
    state.PauseTiming();
    std::fill(game->eventFlags.begin() + kFirstTrueId, game->eventFlags.begin() + kFirstTrueId + kTrue, 0);
    events.clearCheckMarks();
    state.ResumeTiming();
    while (events.findNextEventToFire()) events.executeOption(events.chooseOptionByAI());
    state.PauseTiming();
    vh::consoleLog().flush();
    state.ResumeTiming();
  }
  state.counters["work"] = static_cast<double>(events.workInCheck());
  state.counters["tests"] = static_cast<double>(events.testsInCheck());
  game.reset();
  vh::setGame(nullptr);
  std::filesystem::current_path(old);
}
BENCHMARK_CAPTURE(eventCheckAtItsBudget, value,
                  std::string("method=\"Country.GetProductionPoints\" param0=\"1\""))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(eventCheckAtItsBudget, victory_points, std::string("method=\"Country.GetVP\" param0=\"1\""))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(eventCheckAtItsBudget, at_war, std::string("method=\"Country.IsAtWar\" param0=\"255\""))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(eventCheckAtItsBudget, unit_count,
                  std::string("method=\"Country.GetUnitCount\" param0=\"1\" param1=\"1\""))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(eventCheckAtItsBudget, commander_level,
                  std::string("method=\"Commander.GetLevel\" param0=\"999999\""))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// The game's ships and the naval reserve, 20,000 in all, looked through for an ID.
BENCHMARK_CAPTURE(eventCheckAtItsBudget, ship_alive,
                  std::string("method=\"Unit.IsNavalUnitAlive\" param0=\"-5\""))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
