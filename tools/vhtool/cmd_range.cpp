// vhtool range SCENARIO_DIR UNIT_ID: the hexes a unit of the scenario can reach this turn, in
// the order the search finds them (column;row;direction back;cost), and for an air unit the
// hexes of each of its ranges and target marks. UNIT_ID is a land unit's ID, or A<ID> for an
// air unit (plain numbers fall back to an air unit when no land unit has the ID).
// vhtool checks SCENARIO_DIR UNIT_ID: the unit panel's fifteen checks with answer and hint.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "scenario_units.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/hex.h"
#include "world/map.h"

namespace {

using namespace vh;

using vhtool::u8;

cJednostka* findUnit(cGra& g, const std::string& text) {
  bool airOnly = !text.empty() && (text[0] == 'A' || text[0] == 'a');
  std::string digits = airOnly ? text.substr(1) : text;
  char* end = nullptr;
  long id = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0') return nullptr;
  if (!airOnly)
    for (cJednostkaLadowa* u : pointers(g.landUnits))
      if (u->id == id) return u;
  for (cJednostkaLotnicza* u : pointers(g.airUnits))
    if (u->id == id) return u;
  return nullptr;
}

// The hexes that carry the mask, in map order.
void printMarked(cMap& map, uint32_t mask) {
  for (size_t i = 0; i < map.hexCount(); ++i) {
    const sHex& h = map.hexData()[i];
    if (h.highlight & mask) std::printf("  %d;%d\n", h.column, h.row);
  }
}

struct Loaded {
  std::unique_ptr<cGra> game;
  cJednostka* unit = nullptr;
};

Loaded load(const vhtool::Args& a, const char* tool) {
  Loaded l;
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool %s SCENARIO_DIR UNIT_ID\n", tool);
    return l;
  }
  l.game = std::make_unique<cGra>();
  setGame(l.game.get());
  if (!vhtool::loadScenarioWithUnits(a[0], *l.game, tool)) return l;
  l.unit = findUnit(*l.game, a[1]);
  if (!l.unit) {
    std::fprintf(stderr, "vhtool %s: no unit with ID %s on the map\n", tool, a[1].c_str());
    return l;
  }
  l.game->temp.currentCountry = l.unit->getCountry();
  return l;
}

int runRange(const vhtool::Args& a) {
  Loaded l = load(a, "range");
  if (!l.unit) {
    setGame(nullptr);
    return a.size() == 2 ? 1 : 2;
  }
  cJednostka& u = *l.unit;
  cMap& map = *l.game->map;
  std::printf("Unit %d %s type %d at (%d,%d), action points %d/%d\n", u.id, u8(u.name).c_str(), u.type, u.col,
              u.row, u.actionPoints, u.startingActionPoints);
  if (auto* air = dynamic_cast<cJednostkaLotnicza*>(&u)) {
    std::printf("Attack range %d, rebase range %d\n", air->getAttackRange(), air->getRebaseRange());
    struct Mark {
      const char* what;
      uint32_t mask;
      int (*run)(cJednostkaLotnicza&);
    };
    const Mark marks[] = {
        {"rebase", HL_REBASE, [](cJednostkaLotnicza& p) { return p.markRebaseRange(true); }},
        {"recon", HL_RECON | HL_SEA_ZONE, [](cJednostkaLotnicza& p) { return p.markReconRange(true); }},
        {"air fight", HL_AIR_FIGHT, [](cJednostkaLotnicza& p) { return p.markAirFightTargets(true); }},
        {"bombardment", HL_BOMBARD | HL_FLEET_BOMBARD,
         [](cJednostkaLotnicza& p) { return p.markBombardmentTargets(true); }},
        {"nuclear", HL_NUCLEAR, [](cJednostkaLotnicza& p) { return p.markNuclearTargets(true); }},
    };
    for (const Mark& m : marks) {
      map.clearHighlights(0xFFFFFFFFu, true);
      std::printf("%s: %d\n", m.what, m.run(*air));
      printMarked(map, m.mask);
    }
  } else {
    int n = u.computeMovementRange(true);
    std::printf("Reachable hexes: %d\ncolumn;row;direction;cost\n", n);
    for (const sReachableHex& h : u.rangeWithDirections())
      std::printf("%d;%d;%d;%d\n", h.column, h.row, h.direction, h.cost);
  }
  setGame(nullptr);
  return 0;
}

int runChecks(const vhtool::Args& a) {
  Loaded l = load(a, "checks");
  if (!l.unit) {
    setGame(nullptr);
    return a.size() == 2 ? 1 : 2;
  }
  std::printf("Unit %d %s type %d\nslot;action;answer;hint\n", l.unit->id, u8(l.unit->name).c_str(),
              l.unit->type);
  for (const sPanelCheck& c : panelChecks()) {
    std::wstring hint;
    bool yes = c.ask(*l.unit, &hint);
    std::printf("%d;%s;%s;%s\n", c.slot, c.action, yes ? "yes" : "no", u8(hint).c_str());
  }
  setGame(nullptr);
  return 0;
}

const bool registeredRange = vhtool::registerCommand("range", "range SCENARIO_DIR UNIT_ID", &runRange);
const bool registeredChecks = vhtool::registerCommand("checks", "checks SCENARIO_DIR UNIT_ID", &runChecks);

}  // namespace
