// vhtool battle SCENARIO_DIR DEF_COL DEF_ROW ATTACKER_ID... [--seed S]: resolves one land
// battle headless against the unit on the given hex and prints the odds, the column, the dice,
// the losses, the retreat and the result texts. With one seed the output is the same on every
// run. The units are the scenario's sample units (vhtool units lists them with their IDs); an
// attacker that does not stand next to the defender is first put on a free land hex next to
// it, and the line "staged" says so.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "scenario_units.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/assault_plan.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/map.h"

namespace {

using namespace vh;

using vhtool::parseInt;
using vhtool::u8;

// Looks through the land units only, so the ID of an aircraft or a ship gives nullptr and is
// refused as an attacker.
cJednostkaLadowa* landUnitById(cGra& g, int id) {
  for (cJednostkaLadowa* u : pointers(g.landUnits))
    if (u->id == id) return u;
  return nullptr;
}

int usage() {
  std::fprintf(stderr, "usage: vhtool battle SCENARIO_DIR DEF_COL DEF_ROW ATTACKER_ID... [--seed S]\n");
  return 2;
}

// Checks the arguments, loads the scenario, fills an assault plan with one attacker per
// neighbouring hex, then fights and prints. The status is 2 for wrong arguments, 1 when the battle
// cannot be set up or fought, and 0 otherwise. Once the game is installed, every return clears the
// global pointer first, because the game is local.
int run(const vhtool::Args& a) {
  std::vector<std::string> words = a;
  unsigned seed = 1;
  if (!vhtool::takeSeedOption(words, seed)) return usage();
  int col = 0, row = 0;
  // Four words is the least that makes sense: the folder, the column, the row and one attacker.
  if (words.size() < 4 || !parseInt(words[1], col) || !parseInt(words[2], row)) return usage();
  std::vector<int> ids;
  for (size_t i = 3; i < words.size(); ++i) {
    int id = 0;
    if (!parseInt(words[i], id)) return usage();
    ids.push_back(id);
  }

  auto game = std::make_unique<cGra>();
  setGame(game.get());
  if (!vhtool::loadScenarioWithUnits(words[0], *game, "battle")) {
    setGame(nullptr);
    return 1;
  }
  cGra& g = *game;
  // The order of the tests matters: the map must exist and contain the hex before the hex is read.
  if (!g.map || !g.map->isInside(col, row) || !g.map->getHex(col, row)->unit) {
    std::fprintf(stderr, "vhtool battle: no unit on hex (%d, %d)\n", col, row);
    setGame(nullptr);
    return 1;
  }
  cUnit* defender = g.map->getHex(col, row)->unit;
  sAssaultPlan plan;
  plan.defender = defender;
  plan.targetCol = col;
  plan.targetRow = row;
  for (int id : ids) {
    cJednostkaLadowa* u = landUnitById(g, id);
    if (!u || u == defender) {
      std::fprintf(stderr, "vhtool battle: %d is not a land unit on the map other than the defender\n", id);
      setGame(nullptr);
      return 1;
    }
    // directionBetween counts from 1 and the plan's slots from 0, so direction 1 becomes slot 0. A
    // result of 0 becomes -1, which is treated as not standing next to the defender.
    int d = g.map->directionBetween(col, row, u->col, u->row) - 1;
    // A unit whose slot is already taken is staged again too, like one that stands too far away.
    if (d < 0 || plan.attackers[d]) {
      d = -1;
      // Takes the first slot that fits and then stops, as d is no longer negative. The neighbour
      // may be null at the map's edge; otherwise it must be land, without a unit and not yet used
      // in the plan.
      for (int k = 0; k < 6 && d < 0; ++k) {
        sHex* n = g.map->getNeighbour(col, row, k);
        if (n && n->isLand() && !n->unit && !plan.attackers[k]) d = k;
      }
      if (d < 0) {
        std::fprintf(stderr, "vhtool battle: no free hex next to (%d, %d) for unit %d\n", col, row, id);
        setGame(nullptr);
        return 1;
      }
      sHex* to = g.map->getNeighbour(col, row, d);
      // The old hex is emptied before col and row change, because those coordinates are what finds
      // it. Hex and unit must agree on the position afterwards.
      g.map->getHex(u->col, u->row)->unit = nullptr;
      u->col = to->column;
      u->row = to->row;
      to->unit = u;
      std::printf("staged: %s moved to (%d, %d)\n", u8(u->name).c_str(), u->col, u->row);
    }
    plan.setAttacker(d, u);
  }
  std::printf("defender: %s of %d on (%d, %d), strength %.2f\n", u8(defender->name).c_str(),
              defender->ownerId, col, row,
              static_cast<double>(dynamic_cast<cJednostka*>(defender)->getStrength()));
  // Listed by direction slot, which can differ from the order of the IDs on the command line.
  for (int d = 0; d < 6; ++d)
    if (cUnit* u = plan.attackers[d])
      std::printf("attacker %d: %s of %d, strength %.2f\n", d, u8(u->name).c_str(), u->ownerId,
                  static_cast<double>(dynamic_cast<cJednostka*>(u)->getStrength()));
  // Computed before the battle, while the strengths are still untouched, so it can be compared
  // with the column printed afterwards.
  std::printf("shown column: %d\n", plan.computeColumn());

  // Seeded only now, so nothing drawn while loading or planning can change the dice.
  seedRandom(seed);
  sCombatResult result;
  if (!plan.resolveBattle(&result)) {
    std::fprintf(stderr, "vhtool battle: the battle could not be fought\n");
    setGame(nullptr);
    return 1;
  }
  const sLandBattleTrace& t = lastLandBattle();
  std::printf("attack %.3f defence %.3f odds %.3f%s\n", static_cast<double>(t.attack),
              static_cast<double>(t.defence), static_cast<double>(t.odds),
              t.weakerThanOneToOne ? " (weaker than 1:1)" : "");
  // An overrun is printed as column 7, whatever column the trace holds.
  std::printf("column %d%s\n", t.overrun ? 7 : t.column, t.overrun ? " (overrun)" : "");
  std::printf("dice: attacker %d defender %d\n", t.attackerDie, t.defenderDie);
  std::printf("losses: attacker %.2f defender %.2f\n", static_cast<double>(result.attackerLosses),
              static_cast<double>(result.defenderLosses));
  std::printf("defender destroyed %d surrendered %d retreated %d; attacker unit destroyed %d\n",
              result.defenderDestroyed, result.defenderSurrendered, result.defenderRetreated,
              result.attackerUnitDestroyed);
  // The plan is asked again rather than the local defender pointer, since the battle can leave the
  // plan without a defender. After a retreat this shows the new hex.
  if (plan.defender) std::printf("defender now on (%d, %d)\n", plan.defender->col, plan.defender->row);
  vhtool::printCombatReports(result);
  setGame(nullptr);
  return 0;
}

// Registers the command as the constant is initialised; the text is its usage line.
const bool registered =
    vhtool::registerCommand("battle", "battle SCENARIO_DIR DEF_COL DEF_ROW ATTACKER_ID... [--seed S]", &run);

}  // namespace
