// The computer's land attacks and air operations on small games built in code: the choice of
// attackers with its tie rules and the river factor, the plans' ranking and thresholds, the
// cover and city vetoes, a whole attack phase through the land battle, fighters engaging,
// bombers striking again, the strategic bomber rule and the order of paradrop targets.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/ai_attack.h"
#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "text_dialog_catcher.h"
#include "units/air_fixture.h"
#include "units/air_strike.h"
#include "world/assault_plan.h"

using namespace vh;

namespace {

// Country 1 is the computer, at war with country 2; country 3 is its ally where a test says so.
class AttackGame : public vhtest::AirGame {
 public:
  // The delays and the battle pause go to zero so that whole phases run without waiting. Both are
  // held outside the fixture, which is why the destructor sets the pause to 1000 again. The 10 by
  // 10 map size is repeated as plain numbers in allPlain, so the two must change together.
  AttackGame() : AirGame(10, 10, 3) {
    for (auto& d : settings().delays) d.store(0.0f);
    aiBattlePauseMs() = 0;
    country(1).humanControlled = false;
    game().temp.currentCountry = &country(1);
    game().temp.showActions = false;
    ai_ = std::make_unique<cCountryAI>(1);
    ai_->country = &country(1);
  }
  ~AttackGame() { aiBattlePauseMs() = 1000; }

  cCountryAI& ai() { return *ai_; }

  // Every hex plain, a step across it costing 1; forest, where a case lays it, 3 when asked.
  void allPlain(bool forestCostsThree = false) {
    setEverywhere(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, 1);
    if (forestCostsThree) setEverywhere(kSlot_MovementCostForLandUnitsOnForest_UnitType0, 3);
    for (int col = 0; col < 10; ++col)
      for (int row = 0; row < 10; ++row) hex(col, row).terrain = HT_PLAIN;
  }

  sMapPos neighbour(int c, int r, int d) {
    sMapPos p;
    cMap::neighbourPosition(c, r, d, p.column, p.row);
    return p;
  }

  // The strength table's value of the unit as the planner weighs it.
  void setRiverFactor(float f) {
    // Every country gets the same factor, so the result does not depend on whose constants the
    // planner reads.
    for (auto& c : game().countries)
      c->consts.setReal(kSlot_LandCombatAttackerModifiers_NoPanzersVsPanzers_4, f);
  }

 private:
  std::unique_ptr<cCountryAI> ai_;
};

// Null stands both for no approach and for more than one, so comparing the result with an expected
// unit also checks that no second attacker was taken.
cUnit* winnerOf(const sAIAttackPlan& plan) {
  cUnit* found = nullptr;
  for (const sAIMove& a : plan.approaches)
    if (a.unit) {
      if (found) return nullptr;  // more than one approach: not a single winner
      found = a.unit;
    }
  return found;
}

// The candidates are written straight into the target's list, so cost and side come from the table
// and not from a range search. winner is an index into the strengths. In the case with costs 2, 5
// and 3, the second unit replaces the first although it is dearer, and then the third, at 3
// against 5, replaces the second. With costs 2, 3 and 3 the last one is not cheaper, so the second
// stays.
TEST(AiAttackPlanning, CandidateChoiceTiesAndRiver) {
  struct Case {
    const char* what;
    bool multi;
    std::vector<int> strengths, dirs, costs;
    int riverSide;  // -1 none
    float riverFactor;
    int winner;
  } cases[] = {
      {"stronger wins whatever it costs", false, {60, 100}, {0, 3}, {1, 4}, -1, 1.0f, 1},
      {"one direction: first equal after a new best replaces it",
       false,
       {80, 80, 80},
       {0, 1, 2},
       {2, 3, 4},
       -1,
       1.0f,
       1},
      {"one direction: then only cheaper ones", false, {80, 80, 80}, {0, 1, 2}, {2, 5, 3}, -1, 1.0f, 2},
      {"one direction: a dearer third is not taken", false, {80, 80, 80}, {0, 1, 2}, {2, 3, 3}, -1, 1.0f, 1},
      {"several directions: the cheaper of two equals", true, {80, 80}, {0, 0}, {3, 2}, -1, 1.0f, 1},
      {"several directions: a dearer equal stays out", true, {80, 80}, {0, 0}, {2, 3}, -1, 1.0f, 0},
      {"several directions: an equal cost keeps the first", true, {80, 80}, {0, 0}, {2, 2}, -1, 1.0f, 0},
      {"a river on the stronger one's side", false, {100, 80}, {0, 3}, {1, 1}, 0, 0.5f, 1},
      {"a river that weakens too little", false, {100, 80}, {0, 3}, {1, 1}, 0, 0.9f, 0},
      {"the river on the other side", false, {100, 80}, {0, 3}, {1, 1}, 3, 0.5f, 0},
  };
  for (const Case& c : cases) {
    // Each case builds its own game, so units, rivers and plans of one case cannot reach the next.
    AttackGame g;
    g.setRiverFactor(c.riverFactor);
    cJednostkaLadowa* target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
    // Rivers are a bit set with one bit for each side, so side 3 gives 8. The factor weakens only
    // the attacker across that side: 100 at 0.5 counts as 50 and loses to 80, while 100 at 0.9
    // counts as 90 and still wins. With the river on side 3 it is the 80 that is halved, and the
    // 100 wins.
    if (c.riverSide >= 0) g.hex(5, 5).rivers = static_cast<uint8_t>(1 << c.riverSide);
    std::vector<cJednostkaLadowa*> own;
    for (size_t i = 0; i < c.strengths.size(); ++i)
      own.push_back(g.land(1, static_cast<int>(i), 0, UT_INFANTRY_DIVISION, 1, c.strengths[i]));
    g.ai().buildUnitLists();
    for (size_t i = 0; i < own.size(); ++i) {
      // The cases for several directions give both candidates side 0, so they compete for one hex;
      // on two different sides both could be taken, and winnerOf would return null.
      const sMapPos p = g.neighbour(5, 5, c.dirs[i]);
      target->aiAttackHexes.push_back({p.column, p.row, 0, c.costs[i], own[i]});
    }
    if (c.multi)
      g.ai().planMultiDirectionAttacks();
    else
      g.ai().planOneDirectionAttacks();
    // The target is the only enemy unit here, so exactly one plan is expected and index 0 is its
    // plan. The assertion stops the test before an empty list is indexed.
    ASSERT_EQ(g.ai().attackPlans.size(), 1u) << c.what;
    const sAIAttackPlan& plan = g.ai().attackPlans[0];
    EXPECT_EQ(winnerOf(plan), own[static_cast<size_t>(c.winner)]) << c.what;
    EXPECT_EQ(plan.cost, c.costs[static_cast<size_t>(c.winner)]) << c.what;
    EXPECT_TRUE(plan.hasAttackers) << c.what;
    EXPECT_GE(plan.column, 1) << c.what;
  }
}

// The candidate of strength 100 would win on strength alone, at the same cost as the one of 40. It
// has to lose only because its hex is occupied by another enemy, which shows that closed sides are
// sorted out before the strengths are compared.
TEST(AiAttackPlanning, ClosedDirectionsDropTheirCandidates) {
  AttackGame g;
  cJednostkaLadowa* target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
  // Direction 0 holds another enemy unit: closed. The strong candidate there is dropped.
  const sMapPos closed = g.neighbour(5, 5, 0);
  g.land(2, closed.column, closed.row, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* strong = g.land(1, 0, 0, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* weak = g.land(1, 1, 0, UT_INFANTRY_DIVISION, 1, 40);
  g.ai().buildUnitLists();
  const sMapPos open = g.neighbour(5, 5, 2);
  target->aiAttackHexes = {{closed.column, closed.row, 0, 1, strong}, {open.column, open.row, 0, 1, weak}};
  g.ai().planOneDirectionAttacks();
  // The unit that closes the side is an enemy too and may have a plan of its own, so the plan is
  // looked up by its target instead of by position.
  const auto it = std::find_if(g.ai().attackPlans.begin(), g.ai().attackPlans.end(),
                               [&](const sAIAttackPlan& p) { return p.target == target; });
  ASSERT_NE(it, g.ai().attackPlans.end());
  EXPECT_EQ(winnerOf(*it), weak);
  // Approaches are indexed by direction from the target: the open hex was taken with direction 2,
  // so the weak unit must stand in slot 2.
  EXPECT_EQ(it->approaches[2].unit, weak);
}

// The withdrawals of the own units beside a target, chosen on the ranges the attack phase keeps,
// are those a fresh search of each unit gives; and a kept range is not searched again.
TEST(AiAttackPlanning, WithdrawalsOnKeptRangesMatchFreshSearches) {
  // Each side is a direction from the target at (5,5) with the action points of the own unit
  // placed there. Blockers are further own units that occupy hexes a withdrawal might want.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> sides;  // direction from the target, action points
    std::vector<sMapPos> forest, blockers;   // forest hexes; hexes an own unit holds
  };
  const std::vector<Case> cases = {
      {"three sides, open ground", {{0, 2}, {2, 2}, {4, 2}}, {}, {}},
      {"the cheapest hexes held or chosen by another side",
       {{0, 2}, {1, 3}, {5, 2}},
       {},
       {{5, 2}, {4, 3}, {6, 3}, {3, 4}}},
      {"forest round the target, one unit without points",
       {{0, 1}, {3, 0}, {4, 3}},
       {{4, 4}, {6, 5}, {5, 7}},
       {}},
  };
  for (const Case& c : cases) {
    AttackGame g;
    // Plain costs 1 and forest 3, so in the forest case a unit with 1 point cannot pay for a
    // forest hex while the one with 3 points can.
    g.allPlain(true);
    for (const sMapPos& f : c.forest) g.hex(f.column, f.row).terrain = HT_FOREST;
    g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 50);
    std::vector<cJednostkaLadowa*> own;
    for (const auto& [d, ap] : c.sides) {
      const sMapPos p = g.neighbour(5, 5, d);
      own.push_back(g.land(1, p.column, p.row, UT_INFANTRY_DIVISION, 1, 100));
      own.back()->actionPoints = own.back()->startingActionPoints = ap;
    }
    for (const sMapPos& b : c.blockers) g.land(1, b.column, b.row, UT_INFANTRY_DIVISION, 1, 100);
    sAIMove fresh[6], kept[6];
    int freshState[6], keptState[6];
    // The reference result is made first, without a cache. The cached calls that follow must give
    // the same six directions.
    findDirectionStates(5, 5, fresh, freshState);
    // The first call with the cache fills it and the second one is meant to reuse it. noteChanges
    // runs before each call, and nothing on the map changes between the two, so no range has a
    // reason to be searched again. The second call overwrites kept, so the comparison below is
    // made on the reused ranges.
    cRangeCache ranges(1);
    ranges.noteChanges();
    findDirectionStates(5, 5, kept, keptState, &ranges);
    std::vector<const sRangeSearch*> searches;
    // The raw pointers serve only as identities to compare after the second call. An entry is null
    // for a unit that has no search, and the last loop skips it.
    for (const cJednostkaLadowa* u : own) searches.push_back(u->rangeSearch.get());
    ranges.noteChanges();
    findDirectionStates(5, 5, kept, keptState, &ranges);
    // Without at least one withdrawal the comparison below could pass on six directions that never
    // used a range, so the scene itself is checked first.
    EXPECT_NE(std::count(freshState, freshState + 6, int{ADS_WITHDRAW}), 0) << c.what;
    for (int d = 0; d < 6; ++d) {
      EXPECT_EQ(keptState[d], freshState[d]) << c.what << ", direction " << d;
      EXPECT_EQ(kept[d].unit, fresh[d].unit) << c.what << ", direction " << d;
      EXPECT_EQ(kept[d].column, fresh[d].column) << c.what << ", direction " << d;
      EXPECT_EQ(kept[d].row, fresh[d].row) << c.what << ", direction " << d;
      EXPECT_EQ(kept[d].cost, fresh[d].cost) << c.what << ", direction " << d;
    }
    for (size_t i = 0; i < own.size(); ++i) {
      if (searches[i]) {
        EXPECT_EQ(own[i]->rangeSearch.get(), searches[i]) << c.what << ": searched again";
      }
    }
  }
}

// The plans of a pass as text: every field a plan is ranked, vetoed, printed or carried out by.
std::wstring describePlans(const std::vector<sAIAttackPlan>& plans) {
  // One string comparison then covers all the fields and the order of the plans. Slots without a
  // unit are left out, so a stale position or cost in an empty slot makes no difference. The
  // letter w marks a withdrawal and a an approach, each followed by its direction.
  std::wstring out;
  auto move = [&](const wchar_t* kind, int d, const sAIMove& m) {
    if (!m.unit) return;
    out += std::wstring(L" ") + kind + std::to_wstring(d) + L"=" + m.unit->name + L"@" +
           std::to_wstring(m.column) + L"," + std::to_wstring(m.row) + L"/" + std::to_wstring(m.cost);
  };
  for (const sAIAttackPlan& p : plans) {
    out += (p.target ? p.target->name : L"-") + L" col " + std::to_wstring(p.column) + L" cost " +
           std::to_wstring(p.cost) + L" raids " + std::to_wstring(p.goodRaids) +
           (p.hasAttackers ? L"" : L" none");
    for (int d = 0; d < 6; ++d) move(L"w", d, p.withdrawals[d]);
    for (int d = 0; d < 6; ++d) move(L"a", d, p.approaches[d]);
    out += L"\n";
  }
  return out;
}

// A plan kept from one pass to the next is the plan the planner makes anew, whatever changed
// round its target since: a unit moved beside it or away, a strength an attack changed, a kill.
TEST(AiAttackPlanning, KeptPlansAreThoseMadeAnew) {
  // The changes are lambdas without captures, so they fit a plain function pointer and get
  // everything through the game and the scene. The scene is not read again after a change, so a
  // change may also kill one of its units.
  struct Scene {
    cJednostkaLadowa *target, *beside, *near, *far, *enemy;
  };
  struct Case {
    const char* what;
    bool multi;
    void (*change)(AttackGame&, Scene&);
  };
  const Case cases[] = {
      {"an own unit steps beside the target", true,
       [](AttackGame& g, Scene& s) {
         const sMapPos p = g.neighbour(5, 5, 3);
         s.far->placeAt(p.column, p.row);
       }},
      {"the unit beside the target steps away", true, [](AttackGame&, Scene& s) { s.beside->placeAt(1, 8); }},
      {"an attack weakens the unit beside the target", true,
       [](AttackGame&, Scene& s) { s.beside->strengthValue = 5; }},
      {"an attack weakens the target", true, [](AttackGame&, Scene& s) { s.target->strengthValue = 5; }},
      {"a candidate is killed", true, [](AttackGame&, Scene& s) { s.near->kill(); }},
      {"the unit beside the target is killed", true, [](AttackGame&, Scene& s) { s.beside->kill(); }},
      {"an enemy steps beside the target", true,
       [](AttackGame& g, Scene& s) {
         const sMapPos p = g.neighbour(5, 5, 2);
         s.enemy->placeAt(p.column, p.row);
       }},
      {"the unit beside the target has attacked", true,
       [](AttackGame&, Scene& s) { s.beside->attacked = true; }},
      {"one direction: an attack weakens a candidate", false,
       [](AttackGame&, Scene& s) { s.near->strengthValue = 75; }},
      {"one direction: a candidate is killed", false, [](AttackGame&, Scene& s) { s.near->kill(); }},
      {"one direction: an own unit steps beside the target", false,
       [](AttackGame& g, Scene& s) {
         const sMapPos p = g.neighbour(5, 5, 3);
         s.far->placeAt(p.column, p.row);
       }},
  };
  for (const Case& c : cases) {
    AttackGame g;
    g.allPlain();
    Scene s{};
    s.target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 45);
    s.enemy = g.land(2, 1, 1, UT_INFANTRY_DIVISION, 1, 100);
    const sMapPos b = g.neighbour(5, 5, 0);
    // The strengths of 50, 100 and 70 leave room for the changes: near falling to 75 stays above
    // far at 70, and beside falling to 5 was already the lowest. The order far, beside and near
    // have by strength is therefore the same before and after.
    s.beside = g.land(1, b.column, b.row, UT_INFANTRY_DIVISION, 1, 50);
    s.near = g.land(1, 5, 8, UT_INFANTRY_DIVISION, 1, 100);
    s.far = g.land(1, 8, 5, UT_INFANTRY_DIVISION, 1, 70);
    // No change reorders the own units by strength: the candidates' order alone would show it.
    for (cJednostkaLadowa* u : {s.beside, s.near, s.far}) u->actionPoints = u->startingActionPoints = 4;
    cCountryAI& ai = g.ai();
    // One pass runs the planner's steps in the order they depend on each other: unit lists,
    // reachable hexes, candidates, plans. The old candidates and plans are cleared first because
    // the scene is planned several times with the same object, and leftovers would show up in the
    // text.
    auto pass = [&] {
      ai.buildUnitLists();
      ai.computeReachableHexes(c.multi);
      ai.clearCandidateAttackers();
      ai.collectCandidateAttackers();
      ai.attackPlans.clear();
      if (c.multi)
        ai.planMultiDirectionAttacks();
      else
        ai.planOneDirectionAttacks();
      return describePlans(ai.attackPlans);
    };
    // The second pass, with nothing changed, must repeat the first. After the change one pass runs
    // with keeping on, then another with it off as the reference. The order matters: the kept pass
    // has to come first, while the plans from before the change are still held.
    ai.keepPlans(true);
    const std::wstring first = pass();
    ASSERT_EQ(pass(), first) << c.what << ": the kept plans given back";
    c.change(g, s);
    const std::wstring kept = pass();
    ai.keepPlans(false);
    const std::wstring fresh = pass();
    // A change that left the plans alone would let a stale plan pass as correct, so each case must
    // first prove that its change matters.
    EXPECT_NE(fresh, first) << c.what << ": the change does not change the plans";
    EXPECT_EQ(kept, fresh) << c.what;
  }
}

// The candidates a pass gathers with the ranges kept from the pass before are those gathered
// anew, whatever changed since: near a range, far from it, in the relations or in a unit.
TEST(AiAttackPlanning, KeptCandidatesAreThoseGatheredAnew) {
  // The three own units stand three columns or three rows from the target at (5,5) and have 3
  // points each, so they can get beside it on plain ground. The far enemy at (1,1) is there to be
  // moved in later.
  struct Scene {
    cJednostkaLadowa *west, *south, *east, *target, *far;
  };
  struct Case {
    const char* what;
    void (*change)(AttackGame&, Scene&);
  };
  const Case cases[] = {
      {"nothing", [](AttackGame&, Scene&) {}},
      {"an enemy steps beside a reached hex",
       [](AttackGame& g, Scene&) { g.land(2, 7, 8, UT_INFANTRY_DIVISION, 1, 40); }},
      {"an enemy steps in from afar", [](AttackGame&, Scene& s) { s.far->placeAt(3, 7); }},
      {"the target is killed", [](AttackGame&, Scene& s) { s.target->kill(); }},
      {"an own unit moves", [](AttackGame&, Scene& s) { s.west->placeAt(3, 4); }},
      {"an own unit spends its points", [](AttackGame&, Scene& s) { s.south->actionPoints = 1; }},
      {"the war ends",
       [](AttackGame& g, Scene&) {
         // War is stored for an ordered pair of countries, so peace has to be written both ways;
         // otherwise one side would still count as being at war.
         g.game().relations.setWar(1, 2, false);
         g.game().relations.setWar(2, 1, false);
       }},
      {"forest on a reached hex", [](AttackGame& g, Scene&) { g.hex(6, 6).terrain = HT_FOREST; }},
  };
  for (const Case& c : cases) {
    // Plain costs 1 and forest 3, so laying forest on (6,6) raises the price of a hex that had
    // been cheap and a kept range across it is no longer right.
    AttackGame g;
    g.allPlain(true);
    Scene s{};
    s.west = g.land(1, 2, 5, UT_INFANTRY_DIVISION, 1, 60);
    s.south = g.land(1, 5, 8, UT_INFANTRY_DIVISION, 1, 80);
    s.east = g.land(1, 8, 5, UT_INFANTRY_DIVISION, 1, 100);
    s.target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 45);
    s.far = g.land(2, 1, 1, UT_INFANTRY_DIVISION, 1, 45);
    for (cJednostkaLadowa* u : {s.west, s.south, s.east}) u->actionPoints = u->startingActionPoints = 3;
    cCountryAI& ai = g.ai();
    // This pass stops before the planning: it prints the candidates listed at each enemy unit, in
    // list order, so a different order counts as a difference too. The candidate lists are cleared
    // between the passes because they belong to the units and outlast a single pass.
    auto pass = [&] {
      ai.buildUnitLists();
      ai.computeReachableHexes(false);
      ai.clearCandidateAttackers();
      ai.collectCandidateAttackers();
      std::wstring out;
      for (const cJednostkaLadowa* e : ai.enemyLandUnits) {
        out += e->name + L":";
        for (const sReachableHex& h : e->aiAttackHexes)
          out += L" " + (h.unit ? h.unit->name : std::wstring(L"-")) + L"@" + std::to_wstring(h.column) +
                 L"," + std::to_wstring(h.row) + L"/" + std::to_wstring(h.direction) + L"/" +
                 std::to_wstring(h.cost);
        out += L"\n";
      }
      return out;
    };
    ai.keepRanges(true);
    const std::wstring first = pass();
    // The @ is written in front of each candidate's position, so its presence shows that the first
    // pass found at least one candidate.
    ASSERT_NE(first.find(L"@"), std::wstring::npos) << c.what << ": no candidates to keep";
    ASSERT_EQ(pass(), first) << c.what << ": the kept candidates given back";
    c.change(g, s);
    const std::wstring kept = pass();
    ai.keepRanges(false);
    const std::wstring fresh = pass();
    // Unlike the test of the kept plans, this one does not ask for the result to differ from the
    // first pass: the case that changes nothing must give the same text again.
    EXPECT_EQ(kept, fresh) << c.what;
  }
}

// Plans written again from kept lines log what printing them anew logs, pass after pass: with
// the country's own name, and with a name the string base translates, whose every look-up logs
// lines of its own (so its plans are always printed anew).
TEST(AiAttackPlanning, KeptPrintsLogWhatFreshPrintsLog) {
  struct Case {
    const char* what;
    const wchar_t* name;
    size_t lookUpLinesPerPlan;
  };
  const Case cases[] = {{"the country's own name", L"Teutonia", 0},
                        {"a name from the string base", L"country_teutonia", 1}};
  // Counts by moving on one character after each hit, so overlapping hits would be counted as
  // well.
  auto count = [](const std::wstring& text, const std::wstring& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases) {
    std::wstring logs[2];
    // The same scene is played twice in new games, first without keeping and then with it. Index 0
    // of the logs is the reference and index 1 the run under test.
    for (const bool keep : {false, true}) {
      AttackGame g;
      vhtest::writeFile(g.dir().path() / "lang_ENG.db", *buildLangDb({{"country_teutonia", L"Teutonia"}}));
      // The string base is shared by all games of the process, so the texts of an earlier run are
      // cleared before this run's file is loaded.
      stringBase().clear();
      stringBase().load(pathToWide(g.dir().path() / "lang_LANGID.db"), true);
      g.country(1).name = c.name;
      g.allPlain();
      g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 45);
      const sMapPos b = g.neighbour(5, 5, 0);
      g.land(1, b.column, b.row, UT_INFANTRY_DIVISION, 1, 50)->actionPoints = 4;
      g.land(1, 5, 8, UT_INFANTRY_DIVISION, 1, 100)->actionPoints = 4;
      cCountryAI& ai = g.ai();
      // The log is emptied only after the scene is built, so the compared text starts with the
      // passes and holds no lines from the set-up.
      vhtest::resetLog(g.dir());
      ai.keepPlans(keep);
      // With keeping on, the first pass can only print anew; the second and third find plans from
      // the pass before, with nothing changed between them, and may write them from the kept
      // lines.
      for (int pass = 0; pass < 3; ++pass) {
        ai.buildUnitLists();
        ai.computeReachableHexes(true);
        ai.clearCandidateAttackers();
        ai.collectCandidateAttackers();
        ai.attackPlans.clear();
        ai.planMultiDirectionAttacks();
      }
      ai.keepPlans(false);
      logs[keep ? 1 : 0] = vhtest::readLogText();
    }
    // At least six printed plans over the three passes make sure that there was something to keep.
    // For the translated name six plans would mean 1 * (6 + 3) = 9 look-ups; for the plain name
    // the count has to be 0.
    const size_t plans = count(logs[1], L"== Wydruk planu ataku ==");
    EXPECT_GE(plans, 6u) << c.what;
    // Each plan's heading and each pass's unit lists look the name up.
    EXPECT_EQ(count(logs[1], L"TESTTESTTEST 2"), c.lookUpLinesPerPlan * (plans + 3)) << c.what;
    EXPECT_EQ(logs[1], logs[0]) << c.what;
  }
}

// When no obvious move was found the planners take the hexes listed before the search, leaving
// out the units that attacked: the same list computeReachableHexes(true) makes anew.
TEST(AiAttackPlanning, ReachedHexesKeptFromTheSearchAreThoseListedAnew) {
  // The attacked flags follow the order of the four positions used below. Only the first unit can
  // get a city under it or a different number of action points.
  struct Case {
    const char* what;
    std::vector<bool> attacked;  // for the own units at (2,2), (6,2), (2,6), (6,6)
    bool cityUnderFirst;
    int firstActionPoints;
  };
  const Case cases[] = {
      {"none attacked", {false, false, false, false}, false, 3},
      {"one attacked", {false, true, false, false}, false, 3},
      {"all attacked", {true, true, true, true}, false, 3},
      {"the first attacked, in a city", {true, false, true, false}, true, 3},
      {"an attacked unit without points", {true, false, false, true}, false, 0},
  };
  auto describe = [](const std::vector<sAIReachableHex>& list) {
    std::wstring out;
    for (const sAIReachableHex& e : list)
      out += e.unit->name + L"@" + std::to_wstring(e.column) + L"," + std::to_wstring(e.row) + L"/" +
             std::to_wstring(e.cost) + L"/" + std::to_wstring(e.movement) + L" ";
    return out;
  };
  for (const Case& c : cases) {
    AttackGame g;
    g.allPlain();
    const sMapPos at[] = {{2, 2}, {6, 2}, {2, 6}, {6, 6}};
    for (size_t i = 0; i < 4; ++i) {
      cJednostkaLadowa* u = g.land(1, at[i].column, at[i].row, UT_INFANTRY_DIVISION, 1, 100);
      u->actionPoints = i == 0 ? c.firstActionPoints : 3;
      u->attacked = c.attacked[i];
    }
    if (c.cityUnderFirst) g.city(2, 2);
    g.land(2, 4, 4, UT_INFANTRY_DIVISION, 1, 50);
    cCountryAI& ai = g.ai();
    ai.buildUnitLists();
    // The argument true leaves out the units that have attacked and false lists them all. The full
    // list is then filtered in place, and the result must match the first one in content and in
    // order.
    ai.computeReachableHexes(true);
    const std::wstring fresh = describe(ai.reachableHexes);
    ai.computeReachableHexes(false);
    const std::wstring all = describe(ai.reachableHexes);
    ai.leaveOutUnitsThatAttacked();
    EXPECT_EQ(describe(ai.reachableHexes), fresh) << c.what;
    // If a unit has attacked, the unfiltered list must be longer than the fresh one, otherwise the
    // filter had nothing to do. The two cases that put the first unit in a city or take its points
    // therefore have a second attacked unit with 3 points.
    if (std::count(c.attacked.begin(), c.attacked.end(), true) > 0) {
      EXPECT_NE(all, fresh) << c.what;
    }
  }
}

// The order is checked by odds column first, then city before open ground, then lower cost. The
// city plan comes first although it costs 9, the two plans with column 5 follow at cost 1 and 2,
// and the plan with column 3 is last.
TEST(AiAttackPlanning, RankingWalksBestFirst) {
  AttackGame g;
  g.city(7, 7);
  auto plan = [&](int column, bool city, int cost, int c) {
    sAIAttackPlan p;
    p.target = g.land(2, city ? 7 : c, city ? 7 : 2, UT_INFANTRY_DIVISION, 1, 100);
    p.column = column;
    p.cost = cost;
    return p;
  };
  std::vector<sAIAttackPlan> plans = {plan(3, false, 5, 1), plan(5, false, 2, 3), plan(5, true, 9, 0),
                                      plan(5, false, 1, 5)};
  // The targets are noted before the sort, because afterwards the indices no longer point to the
  // same plans.
  std::vector<cUnit*> expected = {plans[2].target, plans[3].target, plans[1].target, plans[0].target};
  std::stable_sort(plans.begin(), plans.end(), compareAttackPlans);
  std::vector<cUnit*> walked;
  // The comparison sorts the worst plan to the front, so the best is at the back and the walk goes
  // backwards. The index is tested before it is decremented, which keeps the unsigned counter from
  // running below zero.
  for (size_t i = plans.size(); i-- > 0;) walked.push_back(plans[i].target);
  EXPECT_EQ(walked, expected);
}

// A plan is accepted when its column reaches t0, or when it reaches t1 and the good raids reach
// t2; each limit counts as reached when equal. With 5, 3 and 4, column 4 needs four raids and
// fails with three, while column 2 fails even with nine, because it is below t1.
TEST(AiAttackPlanning, Thresholds) {
  struct Case {
    int column, goodRaids, t0, t1, t2;
    bool accepted;
  } cases[] = {
      {7, 0, 7, 3, 99, true}, {6, 50, 7, 3, 99, false}, {5, 0, 5, 3, 4, true}, {4, 4, 5, 3, 4, true},
      {4, 3, 5, 3, 4, false}, {2, 9, 5, 3, 4, false},   {3, 4, 5, 3, 4, true},
  };
  for (const Case& c : cases) {
    sAIAttackPlan p;
    p.column = c.column;
    p.goodRaids = c.goodRaids;
    EXPECT_EQ(attackPlanAccepted(p, c.t0, c.t1, c.t2), c.accepted)
        << c.column << " " << c.goodRaids << " " << c.t0 << "/" << c.t1 << "/" << c.t2;
  }
}

// A plan is vetoed when no own or allied unit is near enough to the target and no approach is
// cheap enough. The cases with a unit at (3,2) set the approach to 9999, so only the cover can
// save the plan. The cases at (8,8) have no cover, so the approach cost alone decides.
TEST(AiAttackVetoes, CoverFloodAndSafeMoveCost) {
  struct Case {
    const char* what;
    int ownCol, ownRow;  // -1: no own unit
    int owner;
    int approachCost;  // -1: no approach set
    bool veto;
  } cases[] = {
      // (3,2) has the product of the target's (2,3): the flood must still find it.
      {"an own unit on the mirrored hex covers", 3, 2, 1, 9999, false},
      {"an allied unit covers", 3, 2, 3, 9999, false},
      {"an enemy unit does not", 3, 2, 2, 9999, true},
      {"out of range, cheap approach", 8, 8, 1, 2, false},
      {"out of range, dear approach", 8, 8, 1, 5, true},
      {"nobody near and no approach", -1, -1, 1, -1, true},
  };
  for (const Case& c : cases) {
    AttackGame g;
    g.alliance(1, 2);
    g.alliance(3, 2);
    // The limit is set to exactly the distance between the target and the covering hex, so a unit
    // standing right on the limit must still count as cover.
    g.country(1).aiData.MaxCoveringUnitDistance = hexDistance(2, 3, 3, 2);
    // An approach of 2 passes and one of 5 does not, so the cost has to stay strictly below this
    // value.
    g.country(1).aiData.MaxSafeMoveCost = 5;
    cJednostkaLadowa* target = g.land(2, 2, 3, UT_INFANTRY_DIVISION, 1, 100);
    if (c.ownCol >= 0) g.land(c.owner, c.ownCol, c.ownRow, UT_INFANTRY_DIVISION, 1, 100);
    sAIAttackPlan p;
    p.countryId = 1;
    p.reinit(target);
    // For -1 the approach is left as reinit set it, and the plan must then be vetoed as if there
    // were no way to the target.
    if (c.approachCost >= 0) p.approaches[1].cost = c.approachCost;
    EXPECT_EQ(p.hasNoCover(), c.veto) << c.what;
  }
}

// Mode 0 forbids nothing. Mode 1 forbids a target standing in a listed city, but not one that only
// draws its supply from there. Mode 2 forbids both. The target stands either in the listed city at
// (4,4) or on open ground at (6,6), and its supply comes from (4,4) or from the unlisted city at
// (7,7).
TEST(AiAttackVetoes, ForbiddenCities) {
  struct Case {
    int mode;
    bool onListed, suppliedFromListed;
    bool veto;
  } cases[] = {
      {0, true, true, false}, {1, true, false, true}, {1, false, true, false},
      {2, false, true, true}, {2, true, false, true}, {2, false, false, false},
  };
  for (const Case& c : cases) {
    AttackGame g;
    cCity* listed = g.city(4, 4, CT_NORMAL, L"Listed");
    g.city(7, 7, CT_NORMAL, L"Other");
    g.country(1).aiData.DoNotAttackCitiesMode = c.mode;
    g.country(1).aiData.DoNotAttackCities = {listed};
    cJednostkaLadowa* target =
        g.land(2, c.onListed ? 4 : 6, c.onListed ? 4 : 6, UT_INFANTRY_DIVISION, 1, 100);
    target->supplySourceCol = c.suppliedFromListed ? 4 : 7;
    target->supplySourceRow = c.suppliedFromListed ? 4 : 7;
    sAIAttackPlan p;
    p.countryId = 1;
    p.target = target;
    EXPECT_EQ(p.isForbiddenCity(), c.veto) << c.mode << c.onListed << c.suppliedFromListed;
  }
}

// Three strong corps already stand beside a weak division, on every second side, so no approach
// march is needed and the phase can go straight to the battle.
TEST(AiAttackPhase, AdjacentUnitsAttackThroughTheLandBattle) {
  AttackGame g;
  cJednostkaLadowa* target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 30);
  g.control(5, 5, 2);
  for (int d : {0, 2, 4}) {
    const sMapPos p = g.neighbour(5, 5, d);
    g.land(1, p.column, p.row, UT_INFANTRY_CORPS, 3, 100);
  }
  // Column 3 is enough on its own. The last number asks for 99 good raids, which this scene
  // without aircraft cannot have, so air support plays no part.
  g.country(1).aiData.MultipleSideAttackPreferences = {3, 2, 99};
  const float before = target->getStrength();
  g.ai().buildUnitLists();
  g.ai().multiDirectionAttacks();
  EXPECT_GE(g.ai().turnRecord().attacks, 1);
  EXPECT_EQ(g.game().temp.assaultPlan, nullptr);
  // The battle may have destroyed the target, so its address is only compared with the units still
  // listed. It is read further down only when it was found, and the order of the two conditions
  // there keeps to this rule.
  const bool gone = std::none_of(g.game().landUnits.begin(), g.game().landUnits.end(),
                                 [&](const auto& u) { return u.get() == target; });
  EXPECT_TRUE(gone || target->getStrength() < before);
  if (!gone) {
    EXPECT_TRUE(target->wasAttacked);
  }
}

// A city ringed by the computer and an ally, as the last cities of a beaten country are: each
// plans with its own units only, the ally's hexes closing their sides, so the computer's share of
// the ring (4:1 here) attacks at the odds its settings accept, or at the lower ones behind enough
// tactical bombers in range.
TEST(AiAttackPhase, ACityRingedWithAnAllyIsAttackedAtTheOddsTheSettingsAccept) {
  // Half the ring gives column 4. With 5 asked it fails unless the second way opens: column 4
  // reaches the 3, and the raids must reach 4, so four bomber points pass and three do not. With 4
  // or 3 asked, the column is enough alone. The whole ring gets past 5 without aircraft.
  struct Case {
    const char* what;
    bool allyHalf;             // the ally holds three sides, else the computer all six
    std::array<int, 3> prefs;  // T0, T1, T2
    int bomberPoints;          // 0: no tactical bomber in range
    bool attacked;
  } cases[] = {
      {"the whole ring the computer's own, five to one asked", false, {5, 3, 4}, 0, true},
      {"half the ring, five to one asked", true, {5, 3, 4}, 0, false},
      {"half the ring behind four bombing points", true, {5, 3, 4}, 4, true},
      {"half the ring behind too few bombing points", true, {5, 3, 4}, 3, false},
      {"half the ring, four to one asked", true, {4, 3, 4}, 0, true},
      {"half the ring, three to one asked", true, {3, 3, 1}, 0, true},
  };
  for (const Case& c : cases) {
    AttackGame g;
    g.alliance(1, 4);
    g.alliance(3, 1);
    g.alliance(2, 5);
    // The fixture puts only country 1 at war with country 2, so the ally's war has to be declared
    // separately.
    g.war(3, 2);
    g.city(5, 5);
    g.control(5, 5, 2);
    g.land(2, 5, 5, UT_INFANTRY_DIVISION, 2, 10);
    for (int d = 0; d < 6; ++d) {
      const sMapPos p = g.neighbour(5, 5, d);
      // With the ally present, sides 0 to 2 belong to the computer and sides 3 to 5 to the ally;
      // otherwise all six go to the computer. Strength and type are the same for both owners, so
      // only the ownership changes the odds.
      g.land(d < 3 || !c.allyHalf ? 1 : 3, p.column, p.row, UT_INFANTRY_DIVISION, 1, 10);
    }
    if (c.bomberPoints > 0) g.air(1, 5, 1, UT_TACTICAL_BOMBER, 8)->actionPoints = c.bomberPoints;
    g.country(1).aiData.MultipleSideAttackPreferences = c.prefs;
    g.ai().buildUnitLists();
    g.ai().multiDirectionAttacks();
    EXPECT_EQ(g.ai().turnRecord().attacks > 0, c.attacked) << c.what;
    // Strikes are expected only together with an attack: where three bomber points are too few,
    // the bomber must not fly for a plan that was turned down.
    EXPECT_EQ(g.ai().turnRecord().airStrikes > 0, c.attacked && c.bomberPoints > 0) << c.what;
  }
}

// The own unit has a single action point and stands in the opposite corner from the enemy. Both
// attack phases must come back without a battle and also without moving the unit towards the
// enemy.
TEST(AiAttackPhase, NoEnemyInReachEndsAtOnce) {
  AttackGame g;
  g.land(2, 9, 9, UT_INFANTRY_DIVISION, 1, 30);
  cJednostkaLadowa* own = g.land(1, 0, 0, UT_INFANTRY_DIVISION, 1, 100);
  own->actionPoints = own->startingActionPoints = 1;
  g.ai().buildUnitLists();
  g.ai().multiDirectionAttacks();
  g.ai().oneDirectionAttacks();
  EXPECT_EQ(g.ai().turnRecord().attacks, 0);
  EXPECT_EQ(g.ai().turnRecord().moves, 0);
}

// One corps stands in a city and the other on a hex with fortification 2, which equals the level
// to be held, so the limit itself already binds the unit. The odds asked for are as low as 1 and
// the target is weak, so only the garrison rule can keep the two from attacking.
TEST(AiAttackPhase, FortifiedAndCityGarrisonsNeverAttack) {
  AttackGame g;
  g.country(1).aiData.FortLevelToHoldAtAllCost = 2;
  g.country(1).aiData.OneSideAttackPreferences = {1, 1, 0};
  cJednostkaLadowa* target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 10);
  const sMapPos a = g.neighbour(5, 5, 0), b = g.neighbour(5, 5, 3);
  g.city(a.column, a.row);
  g.hex(b.column, b.row).fortification = 2;
  g.land(1, a.column, a.row, UT_INFANTRY_CORPS, 3, 100);
  g.land(1, b.column, b.row, UT_INFANTRY_CORPS, 3, 100);
  g.ai().buildUnitLists();
  g.ai().computeReachableHexes(false);
  // The list is empty even with the argument false, which leaves no unit out for having attacked,
  // so both garrisons are excluded already when the reachable hexes are listed.
  EXPECT_TRUE(g.ai().reachableHexes.empty());
  g.ai().oneDirectionAttacks();
  EXPECT_EQ(g.ai().turnRecord().attacks, 0);
  EXPECT_FALSE(target->wasAttacked);
}

// Without an interceptor both supporters count with their points, 3 + 2 = 5. Against the
// interceptor of strength 9 the strong bomber has a ratio of 9 / 9 = 1 and passes 0.7, while the
// weak one has 3 / 9 = 0.33 and drops out, leaving 3. At 70 neither passes.
TEST(AiAttackPlanning, AirSupportAndGoodRaids) {
  struct Case {
    const char* what;
    bool interceptor;
    float needed;  // AirstrikeConsideredEffective/StrengthAndLevel
    int goodRaids;
  } cases[] = {
      {"without interceptors every supporter's points count", false, 0.7f, 5},
      {"only supporters strong enough against the best interceptor", true, 0.7f, 3},
      {"none when the ratio asked for is out of reach", true, 70.0f, 0},
  };
  for (const Case& c : cases) {
    AttackGame g;
    g.setEverywhereReal(kSlot_AirstrikeConsideredEffective_StrengthAndLevel, c.needed);
    cJednostkaLadowa* target = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
    cJednostkaLotnicza* strong = g.air(1, 4, 3, UT_TACTICAL_BOMBER, 9);
    strong->actionPoints = 3;
    cJednostkaLotnicza* weak = g.air(1, 6, 3, UT_TACTICAL_BOMBER, 3);
    weak->actionPoints = 2;
    g.air(1, 3, 3, UT_TACTICAL_BOMBER, 2);  // too weak to support at all
    g.air(2, 7, 7, UT_FIGHTER, 4);          // not above half its full strength: no interceptor
    cJednostkaLotnicza* fighter = c.interceptor ? g.air(2, 6, 6, UT_FIGHTER, 9) : nullptr;
    g.ai().buildUnitLists();
    sAIAttackPlan p;
    p.countryId = 1;
    p.target = target;
    p.computeAirSupport(&g.ai());
    // The list of supporters is the same in all cases: the interceptor lowers only the number of
    // good raids, not the set of bombers.
    EXPECT_EQ(p.supporters, (std::vector<cUnit*>{strong, weak})) << c.what;
    EXPECT_EQ(p.interceptors, c.interceptor ? std::vector<cUnit*>{fighter} : std::vector<cUnit*>{}) << c.what;
    EXPECT_EQ(p.goodRaids, c.goodRaids) << c.what;
  }
}

// --- air operations

TEST(AiMoves, StrategicMoveToAHexWithoutACityClearsTheOrder) {
  AttackGame g;
  cJednostkaLadowa* u = g.land(1, 2, 2, UT_INFANTRY_DIVISION, 1, 100);
  u->aiOrder = AIO_TO_FRONT;
  // Both pairs of targets start with real values, so the checks for -1 below show that the failed
  // move cleared them.
  u->aiTargetCol = u->aiUltimateTargetCol = 6;
  u->aiTargetRow = u->aiUltimateTargetRow = 6;
  // There is no city at (6,6), so the move must be refused. The log line is matched letter for
  // letter, including its spelling, and a change of the message has to be made here as well.
  EXPECT_FALSE(g.ai().tryStrategicMove(u, 6, 6, 1));
  EXPECT_NE(vhtest::readLogText().find(L"ERROR (Returining no. of hops - land unit): City is null"),
            std::wstring::npos);
  EXPECT_EQ(u->aiOrder, AIO_NONE);
  EXPECT_EQ(u->aiTargetCol, -1);
  EXPECT_EQ(u->aiTargetRow, -1);
  EXPECT_EQ(u->aiUltimateTargetCol, -1);
  EXPECT_EQ(u->aiUltimateTargetRow, -1);
}

class AirOpsGame : public AttackGame {
 public:
  // With the loss tables at zero the dice cannot remove or weaken an aircraft, so the tests built
  // on this class can expect exact numbers of fights and strikes.
  AirOpsGame() {
    setAirTables(0, 0);  // nobody loses strength in air-to-air fights
    // Bombers lose nothing to the defence of a land unit.
    for (int s = 0; s < 30; ++s) setEverywhere(kSlot_CRTInAirStrikeForDiceRolls_AttackerLossesColumn1 + s, 0);
  }
};

// An enemy fighter is fought directly, which gives one fight even with a second fighter nearby.
// Against a bomber that second fighter intercepts first and adds a fight, giving two; without it
// there is one.
TEST(AiAirOps, FightersEngageWithoutInterceptionOnlyAgainstFighters) {
  struct Case {
    int enemyType;
    bool interceptorNear;
    int fights;  // interceptions and fights counted
  } cases[] = {
      {UT_FIGHTER, true, 1},
      {UT_TACTICAL_BOMBER, true, 2},
      {UT_TACTICAL_BOMBER, false, 1},
      {UT_STRATEGIC_BOMBER, true, 2},
  };
  for (const Case& c : cases) {
    AirOpsGame g;
    g.air(1, 2, 2, UT_FIGHTER, 10);
    g.air(2, 4, 2, c.enemyType, 8);
    if (c.interceptorNear) g.air(2, 4, 4, UT_FIGHTER, 9);
    g.ai().buildUnitLists();
    g.ai().fightAirUnitsOfType(g.ai().ownAirUnits, c.enemyType);
    EXPECT_EQ(g.ai().turnRecord().airFights, c.fights) << c.enemyType << c.interceptorNear;
  }
}

// The bomber is in the same place as in the test above, so only the fighter's strength of 4 can be
// the reason to stay out. The call returns false when nothing was fought.
TEST(AiAirOps, WeakFightersStayOut) {
  AirOpsGame g;
  g.air(1, 2, 2, UT_FIGHTER, 4);
  g.air(2, 4, 2, UT_TACTICAL_BOMBER, 8);
  g.ai().buildUnitLists();
  EXPECT_FALSE(g.ai().fightAirUnitsOfType(g.ai().ownAirUnits, UT_TACTICAL_BOMBER));
  EXPECT_EQ(g.ai().turnRecord().airFights, 0);
}

TEST(AiAirOps, TacticalBomberStrikesTheStrongestAgainAndAgain) {
  AirOpsGame g;
  // Strikes that take neither strength nor effectiveness: the corps stays the strongest target.
  for (int s = 0; s < 6; ++s) g.setEverywhereReal(kSlot_CRTInAirStrikeForDiceRolls_DefenderLosses + s, 0.0f);
  for (int s = 0; s < 30; ++s)
    g.setEverywhere(kSlot_CRTInAirStrikeForDiceRolls_DefenderEffectivenessLossesColumn1 + s, 0);
  cJednostkaLotnicza* bomber = g.air(1, 2, 2, UT_TACTICAL_BOMBER, 10);
  // Each strike costs one action point, so 3 points mean three strikes and leave 0.
  bomber->actionPoints = bomber->startingActionPoints = 3;
  cJednostkaLadowa* strong = g.land(2, 4, 2, UT_INFANTRY_CORPS, 3, 100);
  cJednostkaLadowa* weak = g.land(2, 4, 4, UT_INFANTRY_DIVISION, 1, 60);
  const int weakBefore = weak->strengthValue;
  // Full effectiveness at any supply, so a strike's recomputed effectiveness keeps the corps
  // the strongest target.
  for (int s = 0; s < kSupplyLevels; ++s) g.setEverywhere(ST_EFFECTIVITY + s, 100);
  for (cJednostkaLadowa* u : {strong, weak}) u->updateEffectiveness();
  // The test rests on the corps being the stronger target, so this is checked before the phase and
  // not taken for granted from the strengths of 100 and 60.
  ASSERT_GT(strong->getEffectiveStrength(), weak->getEffectiveStrength());
  g.ai().buildUnitLists();
  g.ai().airAttacks();
  EXPECT_EQ(g.ai().turnRecord().airStrikes, 3);
  EXPECT_EQ(bomber->actionPoints, 0);
  // Three strikes with an untouched division mean that all of them went to the corps. The zero
  // loss tables explain why the corps still has 100 at the end.
  EXPECT_EQ(weak->strengthValue, weakBefore);
  EXPECT_EQ(weak->airStrikeEffect, 0.0f);
  EXPECT_EQ(lastAirStrike().target, UC_LAND);
  EXPECT_EQ(strong->strengthValue, 100);
}

// Half the full strength is enough: 5 of 10 flies and 4 does not. At full strength there is still
// one bombardment, so strength decides whether the bomber flies and not how often.
TEST(AiAirOps, StrategicBomberNeedsHalfItsFullStrength) {
  struct Case {
    int strength;
    int bombardments;
  } cases[] = {{4, 0}, {5, 1}, {10, 1}};  // the sample's full strength is 10
  for (const Case& c : cases) {
    AirOpsGame g;
    g.air(1, 2, 2, UT_STRATEGIC_BOMBER, c.strength);
    cCity* small = g.city(4, 2, CT_NORMAL, L"Small");
    cCity* big = g.city(4, 4, CT_NORMAL, L"Big");
    // Both cities must be held by the enemy to be targets; their production differs, but the test
    // checks only the number of bombardments.
    g.control(4, 2, 2);
    g.control(4, 4, 2);
    small->productionPoints = 5;
    big->productionPoints = 20;
    g.ai().buildUnitLists();
    g.ai().strategicBombardments();
    EXPECT_EQ(g.ai().turnRecord().bombardments, c.bombardments) << c.strength;
  }
}

// The drop's report is shown to the human player whose city it was, under the application lock
// traced with the computer players' name for it.
TEST(AiAirOps, ParadropReportIsTracedAsTheComputerPlayers) {
  AttackGame g;
  g.allPlain();
  // The report is shown only to a human player, so the owner of the city is made one; the dialog
  // count below depends on it.
  g.country(2).humanControlled = true;
  g.city(4, 4, CT_NORMAL, L"Target");
  g.control(4, 4, 2);
  cJednostkaLadowa* u = g.land(1, 2, 4, UT_AIRBORNE_DIVISION, 1, 100);
  // The unit has waited 100 turns where the rule set on the next line asks for 1, so the waiting
  // time cannot prevent the drop.
  u->turnsSinceParadrop = 100;
  g.setEverywhere(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop, 1);
  g.ai().resetCityMarks();
  // The catcher has to exist before the drop, since it takes the place of the dialog that would be
  // shown and records it.
  vhtest::TextDialogCatcher dialogs;
  vhtest::resetLog(g.dir());
  // The lock must exist while the report is shown and is removed right after. The two log marks
  // are its entering and leaving, and the first must come before the second.
  createAppLock();
  g.ai().paratroopActions();
  deleteAppLock();
  ASSERT_EQ(g.ai().turnRecord().paradrops, 1);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  const std::wstring log = vhtest::readLogText();
  const size_t enter = log.find(L"AC:ai5:"), leave = log.find(L"RC:ai5:");
  ASSERT_NE(enter, std::wstring::npos) << toUtf8(log);
  ASSERT_NE(leave, std::wstring::npos) << toUtf8(log);
  EXPECT_LT(enter, leave);
}

// Victory points decide first, so B leads with 3 although it produces least. Then production puts
// C with 9 ahead of the rest. Among the cities with 5, less assigned strength goes first: A and F
// with 0 in list order, then E with 1 and D with 2. The result is BCAFED.
TEST(AiAirOps, ParadropTargetOrder) {
  AttackGame g;
  struct City {
    const wchar_t* name;
    int vp;
    float pp, assigned;
  } cities[] = {
      {L"A", 1, 5, 0}, {L"B", 3, 1, 0}, {L"C", 1, 9, 0}, {L"D", 1, 5, 2}, {L"E", 1, 5, 1}, {L"F", 1, 5, 0},
  };
  int col = 0;
  for (const City& c : cities) {
    cCity* city = g.city(col, 8, CT_NORMAL, c.name);
    g.control(col, 8, 2);
    city->victoryPoints = c.vp;
    city->productionPoints = c.pp;
    col += 1;
  }
  g.city(9, 9, CT_NORMAL, L"Own");  // country 1's: no target
  g.ai().resetCityMarks();
  // The strengths are addressed by the city's position in the game's list. The computer's own city
  // was added last, so it does not shift the six indices, and the marks are reset before the
  // values are written.
  for (size_t i = 0; i < std::size(cities); ++i) g.ai().cityAssignedStrength[i] = cities[i].assigned;
  std::wstring order;
  for (const sParadropTarget& t : g.ai().paradropTargets()) order += t.city->name;
  EXPECT_EQ(order, L"BCAFED");
}

}  // namespace
