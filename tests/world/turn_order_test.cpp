// Turn order across the blocs, the next human country and the fog of war.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/helpers.h"
#include "countries/country.h"
#include "game/gra.h"
#include "test_paths.h"
#include "test_util.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/temp.h"

using namespace vh;

namespace {

// One country of a test list. A strength of -1 has a second meaning here: addCountries then also
// sets specialFlags to 1, which makes the row the pseudo-country that closes an impulse.
struct CountryRow {
  const wchar_t* name;
  int alliance;
  int strength;
  bool human = false;
};

// Gives a test an empty game, installed as the global one. Tests fill it with addCountries and
// then call game->temp directly, so no scenario file is loaded.
class TurnOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir);
    game = std::make_unique<cGra>();
    setGame(game.get());
  }
  // The global pointer is cleared here because the game itself is only destroyed later, with the
  // fixture's members, and the pointer must not outlive it.
  void TearDown() override { setGame(nullptr); }

  // Appends to the list, so several calls add up. The position in the list matters, since it
  // settles ties between countries of equal strength.
  void addCountries(std::initializer_list<CountryRow> rows) {
    for (const CountryRow& s : rows) {
      auto c = std::make_unique<cCountry>();
      // IDs follow the list position and start at 1: the first country added to an empty list gets
      // 1, the second 2.
      c->id = static_cast<int>(game->countries.size()) + 1;
      c->name = s.name;
      c->alliance = s.alliance;
      c->politicalStrength = s.strength;
      c->humanControlled = s.human;
      c->isActive = true;
      if (s.strength == -1) c->specialFlags = 1;
      game->countries.push_back(std::move(c));
    }
  }
  // The pointer stays owned by game->countries. An unknown name gives nullptr, and the tests
  // dereference the result unchecked, so they must use names they have added.
  cCountry* byName(const std::wstring& name) {
    for (auto& c : game->countries)
      if (c->name == name) return c.get();
    return nullptr;
  }
  // The names of one impulse's order, ending with "-" for the end of the impulse.
  std::vector<std::wstring> impulseOrder() {
    // Plays one impulse by asking for the current country and marking it finished until nullptr
    // comes back. The guard stops after 20 picks if that never happens; the list then lacks its
    // closing "-" and the comparison fails instead of hanging.
    std::vector<std::wstring> out;
    for (int guard = 0; guard < 20; ++guard) {
      cCountry* c = game->temp.determineCurrentCountry(game->countries);
      if (!c) {
        out.push_back(L"-");
        break;
      }
      out.push_back(c->name);
      // The finished mark is what moves the order on: without it the next call would have the same
      // countries to choose from.
      c->finishedTurn = true;
    }
    return out;
  }

  // Declared before game, so it is destroyed after it and the folder outlives the game.
  vhtest::TempDir dir;
  std::unique_ptr<cGra> game;
};

// The group outranks strength. In the first case A (code 5, 80) and B (code 2, 60) share the first
// group, so B moves before C, although C has 90. In the third case G moves first with strength 0,
// ahead of L with 40, because code 4 belongs to an earlier group than 6 and 3.
TEST_F(TurnOrderTest, BlocsThenStrengthThenPseudoCountry) {
  struct Case {
    std::vector<CountryRow> countries;
    std::vector<std::wstring> order;
  };
  const Case cases[] = {
      // Axis first, then Allies, Comintern, the rest; within each the strongest first.
      {{{L"D", 0, 70}, {L"C", 1, 90}, {L"B", 2, 60}, {L"A", 5, 80}, {L"P", 0, -1}},
       {L"A", L"B", L"C", L"D", L"P", L"-"}},
      // Equal strength: the earlier in the list moves first.
      {{{L"X1", 2, 50}, {L"X2", 5, 50}, {L"P", 0, -1}}, {L"X1", L"X2", L"P", L"-"}},
      {{{L"R", 3, 10}, {L"L", 6, 40}, {L"G", 4, 0}, {L"P", 0, -1}}, {L"G", L"L", L"R", L"P", L"-"}},
      // An unknown alliance code and strengths at -5 or lower never move.
      {{{L"Odd", 9, 99}, {L"Low", 2, -5}, {L"P", 0, -1}}, {L"P", L"-"}},
  };
  for (const Case& c : cases) {
    // Starting from an empty list drops the finished marks of the previous case and lets the IDs
    // begin at 1 again.
    game->countries.clear();
    // The rows go in one at a time because addCountries takes an initializer_list, which a vector
    // does not convert to.
    for (const CountryRow& s : c.countries) addCountries({s});
    EXPECT_EQ(impulseOrder(), c.order);
  }
}

// A would lead by group and strength, so its absence from the order can only come from isActive.
// The empty list must give nullptr and log the opening line, but not the end of an impulse.
TEST_F(TurnOrderTest, InactiveCountryIsSkippedAndEmptyListEndsAtOnce) {
  addCountries({{L"A", 2, 80}, {L"B", 1, 60}, {L"P", 0, -1}});
  byName(L"A")->isActive = false;
  EXPECT_EQ(impulseOrder(), (std::vector<std::wstring>{L"B", L"P", L"-"}));
  CountryList none;
  // The impulse played above has logged its own end line, which would make the last check fail if
  // it were still in the log.
  vhtest::resetLog(dir);
  EXPECT_EQ(game->temp.determineCurrentCountry(none), nullptr);
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Wyznaczam aktualne panstwo..."), std::wstring::npos);
  EXPECT_EQ(log.find(L"KONIEC IMPULSU"), std::wstring::npos);
}

// Covers one code per group: 5, 4, 3 and 0. The order returned by impulseOrder is ignored, since
// the call is made only for the lines it logs.
TEST_F(TurnOrderTest, LogLinesNameTheGroup) {
  addCountries({{L"A", 5, 80}, {L"B", 4, 60}, {L"C", 3, 60}, {L"P", 0, -1}});
  impulseOrder();
  std::wstring log = vhtest::readLogText();
  for (const wchar_t* line : {L"O\x010F\x017C\x02DD. Aktualne panstwo = A", L"Alianci. Aktualne panstwo = B",
                              L"Komintern. Aktualne panstwo = C", L"Neutralni. Aktualne panstwo = P",
                              L"--=== KONIEC IMPULSU ===--"})
    EXPECT_NE(log.find(line), std::wstring::npos) << vh::toUtf8(line);
}

// While some human country is unfinished, the first such one in turn order is expected, so B is
// passed over as not human. Once all have finished, the search starts from currentCountry instead.
TEST_F(TurnOrderTest, NextHumanCountry) {
  // Order: A(Axis 80, human) B(Axis 60) C(Allies 90, human) D(none 70, human) P.
  addCountries({{L"D", 0, 70, true}, {L"C", 1, 90, true}, {L"B", 2, 60}, {L"A", 5, 80, true}, {L"P", 0, -1}});
  cTemp& t = game->temp;
  EXPECT_EQ(t.nextHumanCountry(game->countries), byName(L"A"));
  byName(L"A")->finishedTurn = true;
  EXPECT_EQ(t.nextHumanCountry(game->countries), byName(L"C"));
  byName(L"C")->finishedTurn = true;
  EXPECT_EQ(t.nextHumanCountry(game->countries), byName(L"D"));
  byName(L"D")->finishedTurn = true;
  // All finished: the next human after the current one, wrapping to the start of the order.
  struct Case {
    const wchar_t* current;
    const wchar_t* next;
  };
  // B is not human but still has a place in the order, so the search from it goes on to C. From D
  // only P follows, so the search wraps round to A.
  for (Case c : {Case{L"A", L"C"}, Case{L"C", L"D"}, Case{L"D", L"A"}, Case{L"B", L"C"}}) {
    t.currentCountry = byName(c.current);
    EXPECT_EQ(t.nextHumanCountry(game->countries), byName(c.next)) << vh::toUtf8(c.current);
  }
}

// A finished human country that is also the current one is not its own successor, so the answer is
// nullptr, the same as when no country is human.
TEST_F(TurnOrderTest, NextHumanCountryAloneOrNone) {
  addCountries({{L"A", 2, 80, true}, {L"B", 1, 60}, {L"P", 0, -1}});
  byName(L"A")->finishedTurn = true;
  game->temp.currentCountry = byName(L"A");
  EXPECT_EQ(game->temp.nextHumanCountry(game->countries), nullptr);
  byName(L"A")->humanControlled = false;
  EXPECT_EQ(game->temp.nextHumanCountry(game->countries), nullptr);
}

TEST_F(TurnOrderTest, StartTurnOfSetsShowActions) {
  addCountries({{L"A", 2, 80}, {L"N", 0, 50}});
  // Set to false first, so that the true value found below must come from startTurnOf.
  game->temp.showActions = false;
  game->temp.startTurnOf(byName(L"N"));
  EXPECT_EQ(game->temp.currentCountry, byName(L"N"));
  EXPECT_TRUE(game->temp.showActions);
}

// Adds a map of 6 columns by 5 rows to the game, with one water column, so that both terrains can
// be checked in the same test.
class FogTest : public TurnOrderTest {
 protected:
  void SetUp() override {
    // The base part must run first, because it creates the game that the map is stored in.
    TurnOrderTest::SetUp();
    game->map = std::make_unique<cMap>(6, 5);
    map = game->map.get();
    // Column 0 is water, the rest land.
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 6; ++c) map->getHex(c, r)->terrain = c == 0 ? HT_WATER : HT_PLAIN;
  }
  // The map goes first, while the game is still installed, and the plain pointer to it is cleared
  // so that it does not dangle. The base part then removes the global game.
  void TearDown() override {
    game->map = nullptr;
    map = nullptr;
    TurnOrderTest::TearDown();
  }
  // Shortcut to the map; game->map owns it.
  cMap* map = nullptr;
};

// A partial reset keeps the values 2 and 4 and turns 1 and 3 into 0. A full reset turns 2, 3 and 4
// into 0. Water ends at 1 either way.
TEST_F(FogTest, ResetKeepsMovedSightingsOnlyWhenPartial) {
  struct Case {
    int before;
    bool all;
    int after;
  };
  for (Case c : {Case{2, false, 2}, Case{4, false, 4}, Case{3, false, 0}, Case{1, false, 0}, Case{2, true, 0},
                 Case{4, true, 0}, Case{3, true, 0}}) {
    map->getHex(2, 2)->visibility = c.before;
    // Put back to 0 for each case, so that the 1 expected below is written by this reset and not
    // left from the last one.
    map->getHex(0, 1)->visibility = 0;
    game->temp.resetMap(c.all);
    EXPECT_EQ(map->getHex(2, 2)->visibility, c.after) << c.before << " " << c.all;
    EXPECT_EQ(map->getHex(0, 1)->visibility, 1) << "water is always visible";
  }
}

TEST_F(FogTest, DiscoverInRangeAtCornerChangesLandOnly) {
  // A full reset gives a known start, land at 0 and water at 1, so a 3 found later comes from the
  // discovery.
  game->temp.resetMap(true);
  game->temp.discoverHexesInRange(1, 0, 1, 3);
  int changed = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) {
      int v = map->getHex(c, r)->visibility;
      if (c == 0) {
        EXPECT_EQ(v, 1);
        continue;
      }
      bool inRange = vh::hexDistance(1, 0, c, r) <= 1;
      EXPECT_EQ(v, inRange ? 3 : 0) << c << "," << r;
      // Adds 1 for a land hex in range. The fixed total below also tests hexDistance, on which the
      // expected values rest.
      changed += inRange;
    }
  EXPECT_EQ(changed, 3);  // (1,0), (2,0) and (1,1): the corner's land neighbours on the map
  // The first call may have logged, so the log is emptied before checking that a call with range 0
  // leaves no line with the function's name.
  vhtest::resetLog(dir);
  game->temp.discoverHexesInRange(3, 3, 0, 2);
  EXPECT_EQ(vhtest::readLogText().find(L"discoverHexesInRange"), std::wstring::npos);
}

}  // namespace

namespace {

TEST(TurnOrderTool, SampleScenarioOrder) {
  // Runs the tool as a separate process. The 2>&1 puts its error output into run.out as well, so a
  // complaint from the tool shows up among the lines checked.
  vhtest::CommandRun run = vhtest::runCommand(vhtest::kVhtool + " turnorder " + vhtest::sourceDir() +
                                              "/data/scenarios/Sample1939 2>&1");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines;
  // Splits the output at newlines. A last line without a newline is kept, and a final newline adds
  // no empty line: "a\nb\n" gives "a" and "b", then pos is 4 and the loop ends.
  for (size_t pos = 0, end; pos < run.out.size(); pos = end + 1) {
    end = run.out.find('\n', pos);
    if (end == std::string::npos) end = run.out.size();
    lines.push_back(run.out.substr(pos, end - pos));
  }
  // An ASSERT rather than an EXPECT, because front() and back() below must not be called on an
  // empty vector.
  ASSERT_GE(lines.size(), 3u);
  // The Axis leader first; every country once; the pseudo-country closes the impulse.
  EXPECT_NE(lines.front().find("Germania"), std::string::npos) << lines.front();
  EXPECT_NE(lines.back().find("ImpulseEnd"), std::string::npos) << lines.back();
  // The set drops repeated lines, so equal sizes mean that no line occurs twice.
  std::set<std::string> seen(lines.begin(), lines.end());
  EXPECT_EQ(seen.size(), lines.size());
}

}  // namespace
