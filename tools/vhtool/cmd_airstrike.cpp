// vhtool airstrike SCENARIO_DIR ATTACKER_ID COL ROW [--seed S]: resolves one air strike
// headless by the air unit (or, when no air unit has the ID, the ship) with that ID on the hex,
// and prints the attack terms, the dice, the column and the result texts. With one seed the
// output is the same on every run. The units are the scenario's (vhtool units lists them with
// their IDs); the strike is made whatever the two countries' relations.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/string_base.h"
#include "base/text.h"
#include "game/gra.h"
#include "scenario_units.h"
#include "units/air_strike.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/map.h"

namespace {

using namespace vh;

using vhtool::parseInt;
using vhtool::u8;

// Air units are searched first, so they win if a ship has the same ID.
cUnit* attackerById(cGra& g, int id) {
  for (cJednostkaLotnicza* u : pointers(g.airUnits))
    if (u->id == id) return u;
  for (cJednostkaMorska* s : pointers(g.ships))
    if (s->id == id) return s;
  return nullptr;
}

// Ships have no getStrength here, so their hit points stand in for it. A null pointer or another
// kind of unit gives 0.
double strengthOf(const cUnit* u) {
  if (auto* j = dynamic_cast<const cJednostka*>(u)) return j->getStrength();
  if (auto* s = dynamic_cast<const cJednostkaMorska*>(u)) return s->hp;
  return 0.0;
}

// Exit status 2 means wrong arguments, while fail gives 1 for a strike that cannot be made.
int usage() {
  std::fprintf(stderr, "usage: vhtool airstrike SCENARIO_DIR ATTACKER_ID COL ROW [--seed S]\n");
  return 2;
}

// Only for use once the game is installed: it clears the global pointer, because run returns
// straight after and its local game is destroyed.
int fail(const char* what) {
  std::fprintf(stderr, "vhtool airstrike: %s\n", what);
  setGame(nullptr);
  return 1;
}

// Which part of the trace is printed depends on the kind of target struck. A negative target is
// the mark set by run before the strike, still there when no unit was hit.
void printTrace(const sAirStrikeTrace& t) {
  if (t.target < 0) {
    std::printf("no strike on a unit (intercepted, or nothing to strike)\n");
    return;
  }
  if (t.target == UC_LAND) {
    const sAirStrikeTerms& k = t.terms;
    std::printf(
        "terms: strength %.1f level %.0f supply %.0f terrain %.0f weather %.0f city %.0f fort %.0f "
        "entrenchment %.0f\n",
        static_cast<double>(k.strength), static_cast<double>(k.level), static_cast<double>(k.supply),
        static_cast<double>(k.terrain), static_cast<double>(k.weather), static_cast<double>(k.city),
        static_cast<double>(k.fort), static_cast<double>(k.entrenchment));
    std::printf("attack effectiveness %.1f\n", static_cast<double>(t.effectiveness));
    std::printf("dice: attacker %d defender %d\n", t.attackerDie, t.defenderDie);
    std::printf("column %d (penalty %d)\n", t.column, t.penalty);
    std::printf("defender loss %.2f strength points (%d%%)%s%s\n", static_cast<double>(t.loss), t.lossPercent,
                t.doubled ? ", doubled by the commander" : "",
                t.floored ? ", cut by the minimum strength" : "");
    std::printf("defender effectiveness penalty %.0f\n", static_cast<double>(t.effectivenessPenalty));
    std::printf("attacker loss %d%s\n", t.attackerLoss, t.avoided ? " (avoided by the commander)" : "");
  } else if (t.target == UC_NAVAL) {
    std::printf("hit points lost %d\n", t.hitPoints);
    // The roll must be below the chance: with chance 30 a roll of 29 hits and a roll of 30 does
    // not.
    std::printf("anti-aircraft: chance %d roll %d%s\n", t.antiAircraftChance, t.antiAircraftRoll,
                t.antiAircraftRoll < t.antiAircraftChance ? " (hit)" : "");
  }
}

int run(const vhtool::Args& a) {
  std::vector<std::string> words = a;
  unsigned seed = 1;
  // Taken out before the words are counted, so the check for exactly four words holds with or
  // without a seed.
  if (!vhtool::takeSeedOption(words, seed)) return usage();
  int id = 0, col = 0, row = 0;
  if (words.size() != 4 || !parseInt(words[1], id) || !parseInt(words[2], col) || !parseInt(words[3], row))
    return usage();

  auto game = std::make_unique<cGra>();
  // From here on, each return must be preceded by setGame(nullptr), directly or through fail,
  // since the game dies with this function.
  setGame(game.get());
  if (!vhtool::loadScenarioWithUnits(words[0], *game, "airstrike")) {
    setGame(nullptr);
    return 1;
  }
  cGra& g = *game;
  cUnit* attacker = attackerById(g, id);
  if (!attacker) return fail("no air unit or ship has that ID");
  // The position comes from the command line, so it is checked before getHex is asked for the hex.
  if (!g.map || !g.map->isInside(col, row)) return fail("the hex lies outside the map");
  sHex* hex = g.map->getHex(col, row);
  // May be null. The strike is still carried out on an empty hex, and the trace then tells whether
  // anything was hit.
  cUnit* target = hex->unit;
  std::printf("attacker: %s (ID %d) of %d, type %d, strength %.2f\n", u8(attacker->name).c_str(),
              attacker->id, attacker->ownerId, attacker->type, strengthOf(attacker));
  if (target)
    std::printf("target: %s (ID %d) of %d on (%d, %d), type %d, strength %.2f\n", u8(target->name).c_str(),
                target->id, target->ownerId, col, row, target->type, strengthOf(target));
  else
    std::printf("target: no unit on (%d, %d)\n", col, row);
  if (target == attacker) return fail("the attacker cannot strike itself");

  // Seeded after loading and right before the strike, so random numbers drawn earlier cannot shift
  // the dice.
  seedRandom(seed);
  // The trace is shared state that outlives a strike, so it is emptied first; otherwise old values
  // could be printed as this strike's.
  lastAirStrike() = {};
  lastAirStrike().target = -1;  // stays so when no unit is struck
  sCombatResult result;
  hex->airStrike(&result, attacker);
  printTrace(lastAirStrike());
  std::printf("losses: attacker %.2f defender %.2f\n", static_cast<double>(result.attackerLosses),
              static_cast<double>(result.defenderLosses));
  std::printf("defender destroyed %d; attacker unit destroyed %d\n", result.defenderDestroyed,
              result.attackerUnitDestroyed);
  // Reads the unit from the hex again instead of using target, because the strike may have
  // destroyed it.
  if (hex->unit) std::printf("target now: strength %.2f\n", strengthOf(hex->unit));
  vhtool::printCombatReports(result);
  setGame(nullptr);
  return 0;
}

// Initialising this constant is what registers the command, so run needs no call by name elsewhere
// in the file.
const bool registered =
    vhtool::registerCommand("airstrike", "airstrike SCENARIO_DIR ATTACKER_ID COL ROW [--seed S]", &run);

}  // namespace
