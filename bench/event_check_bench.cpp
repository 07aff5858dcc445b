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
// the game writes it: events whose condition reads the game through the operand and stays false,
// then events that fire, each option running the effect, which changes the game, so that every
// false one is tested again after each firing until the check runs out of work. The check should
// take at most about a quarter of a second of processor time whatever its conditions read and
// its options do; the counter "work" is the check's units of work.
void eventCheckAtItsBudget(benchmark::State& state, const std::string& operand, const std::string& effect,
                           int falseEvents, int trueEvents) {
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
    for (int i = 0; i < falseEvents; ++i)
      xml << "<event eventID=\"" << 100 + i
          << "\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"0\"><title>T</title><condition><and>"
             "<expression><leftOperand "
          << operand
          << "/><operator value=\"equals\"/><rightOperand "
             "constValue=\"-12345\"/></expression></and></condition>"
             "<options><option optionID=\"1\" chanceAI=\"10\"><effects><effect method=\"Flag.SetValue\" "
             "param0=\"1\" param1=\"1\"/></effects></option></options></event>\n";
    for (int i = 0; i < trueEvents; ++i)
      xml << "<event eventID=\"" << kFirstTrueId + i
          << "\" countryID=\"1\" visibleByPlayer=\"0\" oneTimeChecking=\"0\"><title>T</title><condition><and>"
             "<expression><leftOperand method=\"Flag.GetValue\" param0=\""
          << kFirstTrueId + i
          << "\"/><operator value=\"equals\"/><rightOperand constValue=\"0\"/></expression></and></condition>"
             "<options><option optionID=\"1\" chanceAI=\"10\"><effects><effect method=\"Flag.SetValue\" "
             "param0=\""
          << kFirstTrueId + i << "\" param1=\"1\"/><effect " << effect
          << "/></effects></option></options></event>\n";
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
    std::fill(game->eventFlags.begin() + kFirstTrueId, game->eventFlags.begin() + kFirstTrueId + trueEvents,
              0);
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
// The shapes of a check at its budget: the operand the false events read, the effect each firing
// one runs, and how many of each.
struct sBudgetCase {
  const char* name;
  const char* operand;
  const char* effect;
  int falseEvents;
  int trueEvents;
};
constexpr const char* kPoints = R"(method="Country.ChangeProductionPoints" param0="1" param1="0")";
const sBudgetCase kBudgetCases[] = {
    {"value", R"(method="Country.GetProductionPoints" param0="1")", kPoints, 3000, 400},
    {"victory_points", R"(method="Country.GetVP" param0="1")", kPoints, 3000, 400},
    {"at_war", R"(method="Country.IsAtWar" param0="255")", kPoints, 3000, 400},
    {"unit_count", R"(method="Country.GetUnitCount" param0="1" param1="1")", kPoints, 3000, 400},
    {"commander_level", R"(method="Commander.GetLevel" param0="999999")", kPoints, 3000, 400},
    // The game's ships and the naval reserve, 20,000 in all, looked through for an ID.
    {"ship_alive", R"(method="Unit.IsNavalUnitAlive" param0="-5")", kPoints, 3000, 400},
    // Events that all fire, each option going through every unit of a country.
    {"units_effect", R"(method="Country.GetProductionPoints" param0="1")",
     R"(method="Country.ChangeEffectivityOfAllUnits" param0="1" param1="1" param2="0")", 0, 40000},
};
const bool kBudgetCasesRegistered = [] {
  for (const sBudgetCase& c : kBudgetCases)
    benchmark::RegisterBenchmark((std::string("BM_EventCheckAtItsBudget/") + c.name).c_str(),
                                 [c](benchmark::State& state) {
                                   eventCheckAtItsBudget(state, c.operand, c.effect, c.falseEvents,
                                                         c.trueEvents);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  return true;
}();

}  // namespace
