// The search for sea battles at the end of an impulse: raiders strike first, sunk ships go,
// then every sea zone is searched by bloc, by neutral country and for raiders, and each
// meeting is fought at once.
#include <array>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "turn/sea_battle.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/model.h"
#include "world/report.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

std::wstring searchText(const char* key) { return stringBase().getText(key); }

// The game's ships by the node their fleet lies at, each node's in the list's order: a zone's
// search goes through the ships there, not through every ship of the game for every zone. Made
// again after a battle, which may sink ships and move fleets.
class cShipsAtNodes {
 public:
  explicit cShipsAtNodes(cModel& game) : game_(game) {}
  // The lists are made again at the first request after they went stale, so several battles in a
  // row cost one rebuild. The list returned lasts until such a rebuild, so callers finish their
  // loop over it before they start a battle.
  const std::vector<cJednostkaMorska*>& at(int nodeId) {
    static const std::vector<cJednostkaMorska*> kNone;
    if (stale_) {
      at_.clear();
      // Ships without a fleet are left out here, which is why the zone's tests may read s->fleet
      // without asking first.
      for (cJednostkaMorska* s : pointers(game_.ships))
        if (s->fleet) at_[s->fleet->seaNodeId].push_back(s);
      stale_ = false;
    }
    const auto it = at_.find(nodeId);
    return it == at_.end() ? kNone : it->second;
  }
  void battleFought() { stale_ = true; }

 private:
  cModel& game_;
  bool stale_ = true;
  std::unordered_map<int, std::vector<cJednostkaMorska*>> at_;
};

// One search's view of the zone being examined.
struct cZoneSearch {
  cModel& game;
  const sWezelGrafuMorz& node;
  cShipsAtNodes& ships;
  std::array<int, 4> leaders{-1, -1, -1, -1};  // [bloc 1..3]

  bool inZone(const cJednostkaMorska* s) const { return s->fleet && s->fleet->seaNodeId == node.id; }
  static bool regular(const cJednostkaMorska* s) { return s->fleet->formation == FF_REGULAR; }
  static bool active(const cJednostkaMorska* s) { return s->fleet->active; }
  int engagementChance(int countryId) const {
    const cCountry* c = game.country(countryId);
    return (c ? c->consts : game.consts).getInt(kSlot_NavalBattle_EngagementChance);
  }
  // A chance of 30 succeeds on a draw of 1 to 30 out of 100. Each call draws anew, so every ship
  // of a country decides for itself.
  bool engages(int countryId) const { return randomInt(1, 100) <= engagementChance(countryId); }
  bool atWar(int a, int b) const { return game.relations.isAtWar(a, b); }
  // A defender joins only when no ship already on that side is at war with it.
  bool conflictsWithDefenders(const cJednostkaMorska* s) const {
    // The first defender let in decides who may follow: if two enemies of the attackers are also
    // at war with each other, the one whose ship gets in first keeps the other out of this
    // meeting.
    const cCountry* c = s->getCountry();
    if (!c) return false;
    for (const cJednostkaMorska* d : seaBattleShared().defenders)
      if (c->isAtWarWith(d->ownerId)) return true;
    return false;
  }

  // The battle works on the shared lists themselves and takes ships out of them, so callers must
  // fill both sides afresh before the next meeting. The heading goes out as a report to all
  // countries before the battle runs.
  void fight(const std::wstring& heading) {
    sSeaBattleShared& shared = seaBattleShared();
    cSeaBattle battle(shared.attackers, shared.defenders);
    ++shared.battlesFought;
    shared.battleText = heading;
    logLine(L"%s", shared.battleText);
    addSeaBattleReportForAll(shared.battleText);
    battle.run();
    ships.battleFought();
  }

  // The side's ships (member) meet the enemies (enemyOf) that pass their rolls.
  template <class Member, class Enemy>
  int gather(Member member, Enemy enemy) {
    sSeaBattleShared& shared = seaBattleShared();
    shared.attackers.clear();
    shared.defenders.clear();
    int detection = 0;
    for (cJednostkaMorska* s : ships.at(node.id)) {
      if (member(s) && regular(s) && active(s)) {
        // Detection is added before the engagement roll: a ship of detecting ability 40 adds its
        // 40 even when the roll then keeps it out of the fight.
        detection = addSaturated(detection, s->getDetectingAbility());  // thousands of ships
        if (engages(s->ownerId)) shared.attackers.push_back(s);
      }
      // Enemies need not be active, unlike the searching side. The roll stands last, so a ship
      // that fails an earlier test uses no random number.
      if (enemy(s) && regular(s) && !conflictsWithDefenders(s) && engages(s->ownerId))
        shared.defenders.push_back(s);
    }
    return detection;
  }

  void blocBattles() {
    static const std::array<const char*, 4> keys = {"", "allied_fleets_have_met_enemy_formations_in_%s",
                                                    "axis_fleets_have_met_enemy_formations_in_%s",
                                                    "comintern_fleets_have_met_enemy_formations_in_%s"};
    sSeaBattleShared& shared = seaBattleShared();
    for (int bloc = 1; bloc <= 3; ++bloc) {
      const int leader = leaders[static_cast<size_t>(bloc)];
      if (leader < 0) break;
      int detection = gather(
          [&](const cJednostkaMorska* s) {
            const cCountry* c = s->getCountry();
            return c && c->isMemberOfBloc(bloc);
          },
          [&](const cJednostkaMorska* s) { return atWar(s->fleet->ownerId, leader); });
      if (shared.attackers.empty() || shared.defenders.empty()) continue;
      logLine(L"Possible battle (att=%i, def=%i). Chance=%i. Checking.",
              static_cast<int>(shared.attackers.size()), static_cast<int>(shared.defenders.size()),
              detection);
      // The summed detection is a chance per mille: with 250, a draw of 1 to 250 starts the battle
      // and 251 to 1000 ends the attempt; 1000 or more cannot fail.
      if (randomInt(1, 1000) > detection) {
        logLine(L"%s", searchText("check_failed._no_battle_here_this_time."));
        continue;
      }
      logLine(L"Check succeeded, starting battle");
      fight(formatText(keys[static_cast<size_t>(bloc)], node.name));
    }
  }

  // A country outside the blocs searches with its own ships alone, and its own wars tell who is an
  // enemy. The bloc battles came first, so it meets what they left in the zone.
  void neutralBattles() {
    sSeaBattleShared& shared = seaBattleShared();
    for (size_t i = 0; i < game.countries.size(); ++i) {
      const cCountry* c = game.countries[i].get();
      if (c->alliance != AL_NONE || !c->isAtWarWithAnyone()) continue;
      const int id = c->id;
      int detection = gather([&](const cJednostkaMorska* s) { return s->ownerId == id; },
                             [&](const cJednostkaMorska* s) { return atWar(s->ownerId, id); });
      if (shared.attackers.empty() || shared.defenders.empty()) continue;
      if (randomInt(1, 1000) > detection) {
        logLine(L"%s", searchText("check_failed._no_battle_here_this_time."));
        continue;
      }
      logLine(L"%s", searchText("check_succeeded._starting_battle."));
      fight(formatText("fleets_of_%s_have_met_enemy_formations_in_%s", c->getDisplayName(), node.name));
    }
  }

  // The side's detection against the raiders of its enemies, one raider at a time.
  template <class Member, class RaiderOf, class Heading>
  void raiderSearch(Member member, RaiderOf raiderOf, Heading heading, bool neutral) {
    // The member test is called in two ways: with a null raider to add up detection, and with the
    // raider in hand to choose who attacks it.
    sSeaBattleShared& shared = seaBattleShared();
    shared.attackers.clear();
    shared.raiders.clear();
    int detection = 0;
    for (cJednostkaMorska* s : ships.at(node.id)) {
      if (member(s, nullptr) && regular(s) && active(s))
        detection = addSaturated(detection, s->getDetectingAbility());  // thousands of ships
      if (raiderOf(s) && s->fleet->formation == FF_RAIDERS) shared.raiders.push_back(s);
    }
    // Leaving here also keeps the division below from dividing by zero.
    if (shared.raiders.empty()) return;
    // 300 against 4 raiders gives each a chance of 75 per mille, and 3 against 4 gives 0, as whole
    // numbers are divided. The chance is worked out once, so sinking one raider does not make the
    // next easier to find.
    const int chance = detection / static_cast<int>(shared.raiders.size());
    if (neutral) logLine(L"Szansa wykrycia 1 rajdera na %s wynosi %i", node.name, chance);
    // The battles may sink ships of the raider list: each raider is looked up again by ID.
    std::vector<int> raiderIds;
    for (const cJednostkaMorska* r : shared.raiders) raiderIds.push_back(r->id);
    for (int raiderId : raiderIds) {
      cJednostkaMorska* raider = game.findShip(raiderId);
      // An earlier battle of this loop may have sunk the raider or sent it to another zone; it is
      // then passed over without a roll.
      if (!raider || !inZone(raider)) continue;
      const bool found = randomInt(1, 1000) <= chance;
      if (neutral)
        logLine(L"%s", formatText(found ? "check_for_raider_detection_(for_%s)_succeeded!"
                                        : "check_for_raider_detection_(for_%s)_failed!",
                                  raider->name));
      if (!found) continue;
      shared.attackers.clear();
      // Each ship that could attack rolls once, against the engagement chance of the raider's
      // country and not its own. The ships are asked for again here because a battle with an
      // earlier raider may have changed them.
      for (cJednostkaMorska* s : ships.at(node.id))
        if (member(s, raider) && regular(s) && active(s) && engages(raider->ownerId))
          shared.attackers.push_back(s);
      if (shared.attackers.empty()) continue;
      shared.defenders.assign(1, raider);
      fight(heading(raider));
    }
  }

  void blocRaiders() {
    static const std::array<const char*, 4> keys = {"", "allied_fleets_have_met_enemy_raider_(%s)_in_%s",
                                                    "axis_fleets_have_met_enemy_raider_(%s)_in_%s",
                                                    "comintern_fleets_have_met_enemy_raider_(%s)_in_%s"};
    for (int bloc = 1; bloc <= 3; ++bloc) {
      const int leader = leaders[static_cast<size_t>(bloc)];
      if (leader < 0) break;
      raiderSearch(
          [&](const cJednostkaMorska* s, const cJednostkaMorska*) {
            const cCountry* c = s->getCountry();
            return c && c->isMemberOfBloc(bloc);
          },
          [&](const cJednostkaMorska* s) { return atWar(s->fleet->ownerId, leader); },
          [&](const cJednostkaMorska* r) {
            return formatText(keys[static_cast<size_t>(bloc)], r->name, node.name);
          },
          false);
    }
  }

  void neutralRaiders() {
    for (size_t i = 0; i < game.countries.size(); ++i) {
      const cCountry* c = game.countries[i].get();
      if (c->alliance != AL_NONE || !c->isAtWarWithAnyone()) continue;
      const int id = c->id;
      const std::wstring name = c->getDisplayName();
      raiderSearch(
          [&](const cJednostkaMorska* s, const cJednostkaMorska* raider) {
            // With no raider given, every ship of the country passes and can count towards
            // detection; with one, the two countries must still be at war for the ship to attack.
            return s->ownerId == id && (!raider || atWar(s->ownerId, raider->ownerId));
          },
          [&](const cJednostkaMorska* s) { return atWar(s->ownerId, id); },
          [&](const cJednostkaMorska* r) {
            return formatText("fleets_of_%s_have_met_enemy_raider_(%s)_in_%s", name, r->name, node.name);
          },
          true);
    }
  }
};

// With the allies' actions hidden, only ships of human-controlled countries qualify. With them
// shown, so do the ships of countries allied with the current one, if there is a current one.
bool showsRaiderReport(const cModel& game, const cCountry* c) {
  if (!c) return false;
  if (!settings().showAlliesNavalActions) return c->isHumanControlled();
  const cCountry* current = game.temp.currentCountry;
  return c->isHumanControlled() || (current && c->isAlliedWith(current->id));
}

void raiderActions(cModel& game) {
  sSeaBattleShared& shared = seaBattleShared();
  for (cJednostkaMorska* s : pointers(game.ships)) {
    if (!s->fleet) continue;
    // Carriers may try in any formation, submarines only as raiders.
    if (s->type != UT_AIRCRAFT_CARRIER && !(s->type == UT_SUBMARINE && s->fleet->formation == FF_RAIDERS))
      continue;
    if (!s->trySurpriseAttack(&shared.battleText)) continue;
    ++shared.surpriseAttacks;
    const sWezelGrafuMorz* node = game.seaGraph.getNode(s->fleet->seaNodeId);
    sReport r;
    r.type = RT_RAIDER_ACTIVITY;
    r.countryId = s->ownerId;
    r.text = L"Raiders activity - " + (node ? node->name : std::wstring()) + L"\n\n" + shared.battleText;
    if (node) {
      r.col = node->mainColumn;
      r.row = node->mainRow;
    }
    game.addReport(r);
    if (!showsRaiderReport(game, s->getCountry())) continue;
    logLine(L"Bede pokazywal raport o raiderach komunikujacy:");
    logLine(L"%s", shared.battleText);
    logLine(L"%s", r.text);
    // A dialog that returns false ends the whole round: the ships still to come make no surprise
    // attack. Without a game object no dialog is shown and the loop goes on.
    if (cGra* g = gGame())
      if (!g->showTextDialog("seabattle.cpp", shared.battleText, L"Raiders", 684, 248, 253)) return;
  }
}

// The search starts over after every kill, since a kill may change the list being walked. It
// relies on a killed ship leaving the list: one that stayed there with no hit points would be
// found again for ever.
void killSunkShips(cModel& game) {
  for (bool found = true; found;) {
    found = false;
    for (cJednostkaMorska* s : pointers(game.ships))
      if (s->hp <= 0) {
        s->kill(true);
        found = true;
        break;
      }
  }
}

}  // namespace

int addSeaBattleReportForAll(const std::wstring& body) {
  cModel& game = *gModel();
  const int n = game.countryCount();
  for (int id = 1; id <= n; ++id) {
    sReport r;
    r.type = RT_BATTLES_AT_SEA;
    r.countryId = id;
    r.text = body;
    game.addReport(r);
  }
  return n;
}

void playSeaBattles() {
  sSeaBattleShared& shared = seaBattleShared();
  shared.attackers.clear();
  shared.defenders.clear();
  shared.raiders.clear();
  shared.battlesFought = shared.surpriseAttacks = 0;
  shared.battleText = searchText("please_wait");
  generateSeaBattles(0);
}

int generateSeaBattles(int /*unused*/) {
  cModel& game = *gModel();
  // 1.
  logLine(L"%s", searchText("sea_battles_generator_thread_started"));
  std::array<int, 4> leaders{-1, -1, -1, -1};
  for (const cCountry* c : pointers(game.countries))
    if (isLeaderCode(c->alliance)) leaders[static_cast<size_t>(allianceBloc(c->alliance))] = c->id;
  // 2. and 3.
  raiderActions(game);
  // Ships sunk by the surprise attacks must go before the ships are sorted by node, or they could
  // still count for detection and be picked as fighters.
  killSunkShips(game);
  // 4. to 8.
  cShipsAtNodes ships(game);
  for (const auto& n : game.seaGraph.nodes) {
    // A zone with no ship has no battle to search for, and draws nothing.
    if (n->kind != SNK_SEA_ZONE || ships.at(n->id).empty()) continue;
    cZoneSearch search{game, *n, ships, leaders};
    // The four searches run one after the other on what the last one left behind, so a fleet can
    // fight several times in the same zone in one impulse.
    search.blocBattles();
    search.neutralBattles();
    search.blocRaiders();
    search.neutralRaiders();
  }
  // 9.
  logLine(L"%s", searchText("ending_sea_battle_generator_thread"));
  game.changeGameState(GS_BETWEEN_TURNS);
  return 0;
}

}  // namespace vh
