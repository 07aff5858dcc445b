// vhtool events-check SCENARIO_DIR: reads, validates and builds a scenario's events as a game
// load does, prints every message as the game logs it, then a summary. Exit 1 on an error.
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "events/event_methods.h"
#include "events/events_manager.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

// Takes a scenario's events through reading, validating and building, each stage run only if the
// one before succeeded, and then totals what was built. Conditions form a tree, so they are
// counted by recursion: two expressions plus one subcondition holding three make 5. Messages are
// printed before the result is judged, so a failed load still shows them.
int countConditions(const vh::sEventCondition& c) {
  int n = static_cast<int>(c.expressions.size());
  for (const vh::sEventCondition& s : c.subConditions) n += countConditions(s);
  return n;
}

int runEventsCheck(const vhtool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: vhtool events-check SCENARIO_DIR\n");
    return 2;
  }
  const fs::path folder = fs::absolute(fs::path(args[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool events-check: %s is not a folder\n", args[0].c_str());
    return 1;
  }
  vh::cEventsManager manager;
  vh::sLoadResult r;
  {
    // Has to exist before the first stage, or that stage's messages would not be collected.
    vh::cEventMessageCapture capture;
    r = manager.loadEventFiles(folder);
    if (r) r = manager.validateEvents();
    if (r) r = manager.loadAllEvents();
    for (const std::wstring& line : capture.lines) std::printf("%s\n", vh::toUtf8(line).c_str());
  }
  if (!r) {
    std::fprintf(stderr, "vhtool events-check: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  int options = 0, conditions = 0, effects = 0, notBuilt = 0;
  for (const vh::sEvent& ev : manager.events()) {
    options += static_cast<int>(ev.options.size());
    conditions += countConditions(ev.condition);
    for (const vh::sEventOption& o : ev.options) {
      effects += static_cast<int>(o.effects.size());
      // Counts uses, not distinct methods: one method without a built effect, used three times,
      // adds 3. The number is only reported and leaves the exit status at 0.
      for (const vh::sEventEffect& e : o.effects) notBuilt += vh::isBuiltEventEffect(e.method) ? 0 : 1;
    }
  }
  std::printf("files %zu  events %zu  options %d  conditions %d  effects %d (%d not built yet)\n",
              manager.documentCount(), manager.events().size(), options, conditions, effects, notBuilt);
  return 0;
}

const bool registeredEventsCheck =
    vhtool::registerCommand("events-check", "events-check SCENARIO_DIR", &runEventsCheck);

}  // namespace
