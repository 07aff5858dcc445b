// vhtool event SCENARIO_DIR METHOD [NUMBER...] [--text S]...: loads a scenario headless, runs one
// event effect on it and prints what changed: the countries' figures (points, bloc, wars, units
// on the map and in the reserves), the game's unit lists, fleets and commanders, and the hexes,
// cities and ports, then the texts the effect left for the player.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "countries/country.h"
#include "events/event_effects.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "units/commander.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace {

namespace fs = std::filesystem;

// Builds an effect from the command line, runs it on a freshly loaded scenario and finds its
// results by comparing text. snapshot turns the game into lines before and after
// executeEventEffect, and printChanges prints those present on one side only, so a value that no
// snapshot line contains cannot show up as a change. The loaded game must be made current with
// setGame before the effect runs, as the effect is not handed one. The exit status tells whether
// the effect ran, not whether it changed anything: 0 if it ran, 1 if it was refused or the load
// failed, 2 for wrong usage.
int usage() {
  std::fprintf(stderr, "usage: vhtool event SCENARIO_DIR METHOD [NUMBER...] [--text S]...\n");
  return 2;
}

// A template because the unit lists hold different types; the elements only need to be pointers to
// something with an ownerId.
template <class List>
int countOf(const List& list, int id) {
  int n = 0;
  for (const auto& u : list) n += u->ownerId == id ? 1 : 0;
  return n;
}

// One line per thing the effects change; the lines before and after are compared.
std::vector<std::string> snapshot(const vh::cGra& game) {
  std::vector<std::string> out;
  // Reused for every line; snprintf cuts a longer line at 511 characters instead of overrunning
  // it.
  char buf[512];
  for (const auto& c : game.countries) {
    // The ids this country is at war with, such as "2,5", from its own side only. A war declared
    // one way therefore shows on one country's line.
    std::wstring wars;
    for (const auto& o : game.countries)
      if (game.relations.isAtWar(c->id, o->id)) wars += (wars.empty() ? L"" : L",") + std::to_wstring(o->id);
    int frozen = 0;
    for (const auto& u : game.landUnits) frozen += u->ownerId == c->id && u->freezeTime > 0 ? 1 : 0;
    // The format also sets what counts as a change: production points going from 10.02 to 10.04
    // print as 10.0 both times and are not reported.
    std::snprintf(
        buf, sizeof buf,
        "country %2d %-16s alliance %d entry %3d orientation %d PP %.1f DP %d  land %3d (frozen %d) air "
        "%3d ships %3d  reserve %3d naval reserve %2d  at war with [%s]",
        c->id, vh::toUtf8(c->getDisplayName()).c_str(), c->alliance, c->allianceEntry, c->orientation,
        c->productionPoints, c->diplomacyPoints, countOf(game.landUnits, c->id), frozen,
        countOf(game.airUnits, c->id), countOf(game.ships, c->id), countOf(game.reservePool, c->id),
        countOf(game.navalReserve, c->id), vh::toUtf8(wars).c_str());
    out.emplace_back(buf);
  }
  // Units aboard transports have no line of their own, so these totals are what shows them being
  // added or removed.
  std::snprintf(
      buf, sizeof buf,
      "lists: land %zu aboard cargo %zu aboard amphibious %zu air %zu ships %zu reserve %zu naval reserve "
      "%zu fleets %zu commanders %zu",
      game.landUnits.size(), game.seaTransportedUnits.size(), game.amphibiousUnits.size(),
      game.airUnits.size(), game.ships.size(), game.reservePool.size(), game.navalReserve.size(),
      game.fleets.size(), game.commanders.size());
  out.emplace_back(buf);
  for (const auto& u : game.landUnits) {
    std::snprintf(buf, sizeof buf, "land unit %d %s of %d at (%d, %d) freeze %d", u->id,
                  vh::toUtf8(u->name).c_str(), u->ownerId, u->col, u->row, u->freezeTime);
    out.emplace_back(buf);
  }
  for (const auto& u : game.airUnits) {
    std::snprintf(buf, sizeof buf, "air unit %d %s of %d at (%d, %d)", u->id, vh::toUtf8(u->name).c_str(),
                  u->ownerId, u->col, u->row);
    out.emplace_back(buf);
  }
  for (const auto& s : game.ships) {
    // Fleet -1 stands for a ship that belongs to no fleet.
    std::snprintf(buf, sizeof buf, "ship %d %s of %d hp %d fleet %d", s->id, vh::toUtf8(s->name).c_str(),
                  s->ownerId, s->hp, s->fleet ? s->fleet->id : -1);
    out.emplace_back(buf);
  }
  for (const auto& k : game.commanders) {
    std::snprintf(buf, sizeof buf, "commander %d %s of %d", k->id, vh::toUtf8(k->name).c_str(), k->countryId);
    out.emplace_back(buf);
  }
  // Without a map the hex lines are left out and the rest of the snapshot still works.
  if (game.map)
    for (int col = 0; col < game.map->getWidth(); ++col)
      for (int row = 0; row < game.map->getHeight(); ++row) {
        const vh::sHex& h = *game.map->getHex(col, row);
        std::snprintf(buf, sizeof buf,
                      "hex (%d, %d) controller %d owner %d original %d fort %d weather %d/%d rail %d", col,
                      row, h.controllerId, h.ownerId, h.originalOwnerId, h.fortification, h.weather,
                      h.weatherEnabled, h.rail);
        out.emplace_back(buf);
      }
  for (const auto& c : game.cities) {
    std::snprintf(buf, sizeof buf, "city %s type %d PP %.2f supply %d", vh::toUtf8(c->getName()).c_str(),
                  c->type, static_cast<double>(c->productionPoints), c->supply);
    out.emplace_back(buf);
  }
  for (const auto& n : game.seaGraph.nodes) {
    std::snprintf(buf, sizeof buf, "sea node %d %s size %d", n->id, vh::toUtf8(n->name).c_str(),
                  n->sizeCurrent);
    out.emplace_back(buf);
  }
  return out;
}

// The lines that differ, as "- before" and "+ after"; a line that only moved in its list counts.
int printChanges(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Only presence is compared, not position: a line found in both lists is printed by neither
  // loop, wherever it stands. A unit whose freeze goes from 0 to 2 gives one "-" and one "+" line
  // and adds 2 to the count.
  std::multiset<std::string> a(before.begin(), before.end()), b(after.begin(), after.end());
  int changes = 0;
  for (const std::string& line : before)
    if (b.count(line) == 0) {
      std::printf("- %s\n", line.c_str());
      ++changes;
    }
  for (const std::string& line : after)
    if (a.count(line) == 0) {
      std::printf("+ %s\n", line.c_str());
      ++changes;
    }
  return changes;
}

int runEvent(const vhtool::Args& args) {
  if (args.size() < 2) return usage();
  vh::sEventEffect effect;
  effect.method = vh::fromUtf8(args[1]);
  size_t number = 0, texts = 0;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--text") {
      // At most two texts are taken, the first into paramString0 and the second into paramString1.
      // The ++i below steps over the text so that it is not read as a number next.
      if (i + 1 >= args.size() || texts >= 2) return usage();
      (texts++ == 0 ? effect.paramString0 : effect.paramString1) = vh::fromUtf8(args[++i]);
      continue;
    }
    char* end = nullptr;
    double v = std::strtod(args[i].c_str(), &end);
    // Refuses an argument with no number in it, one with trailing characters such as "12x", and
    // more numbers than params can hold. A negative number such as -5 passes, since "--text" is
    // the only option word.
    if (end == args[i].c_str() || *end || number >= effect.params.size()) return usage();
    effect.params[number++] = v;
  }
  // Made absolute first, so the folder no longer depends on the working directory.
  const fs::path folder = fs::absolute(fs::path(args[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool event: %s is not a folder\n", args[0].c_str());
    return 1;
  }
  if (!vhtool::enterGameFolderOf("event", folder)) return 1;
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool event: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  // Must be taken before the effect runs; the lines are copies, so later changes to the game leave
  // them alone.
  const std::vector<std::string> before = snapshot(*game);
  std::vector<std::wstring> info;
  std::vector<std::wstring> messages;
  bool ran = false;
  {
    // The capture lives only in this block, so its lines are copied out before it ends and printed
    // later, after the verdict.
    vh::cEventMessageCapture capture;
    ran = vh::executeEventEffect(effect, info);
    messages = capture.lines;
  }
  std::printf("%s %s\n", args[1].c_str(), ran ? "ran" : "was refused");
  for (const std::wstring& m : messages) std::printf("message: %s\n", vh::toUtf8(m).c_str());
  // The second snapshot is taken even when the effect was refused, so anything it altered before
  // refusing is still listed.
  if (printChanges(before, snapshot(*game)) == 0) std::printf("nothing changed\n");
  for (const std::wstring& t : info) std::printf("info: %s\n", vh::toUtf8(t).c_str());
  game.reset();
  vh::setGame(nullptr);
  return ran ? 0 : 1;
}

const bool registered =
    vhtool::registerCommand("event", "event SCENARIO_DIR METHOD [NUMBER...] [--text S]...", &runEvent);

}  // namespace
