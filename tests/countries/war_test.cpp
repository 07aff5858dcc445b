// Declarations of war in their six cases, joining an alliance, and the bloc questions.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "countries/diplomacy.h"
#include "countries/world.h"

using namespace vhtest;

namespace {

using Pairs = std::set<std::pair<int, int>>;

// The wars as unordered pairs; a war in one direction only is reported as a failure.
Pairs warsOf(World& w) {
  // b starts above a, so each pair is stored with the smaller ID first. Expected pairs must be in
  // the same order to compare equal.
  Pairs out;
  int n = w.game->countryCount();
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b) {
      EXPECT_EQ(w.war(a, b), w.war(b, a)) << a << "-" << b;
      if (w.war(a, b)) out.insert({a, b});
    }
  return out;
}

// The wars already running in the world of addNineCountries, two countries against two. They are
// inserted as written, so the smaller ID has to come first in each.
Pairs basePairs() { return {{BRI, GER}, {BRI, ITA}, {GAL, GER}, {GAL, ITA}}; }

}  // namespace

TEST(DeclareWar, SixCases) {
  struct Row {
    const char* what;
    int attacker, target, expectedCase;
    // Only the wars added to basePairs, in either order, as the loop sorts each pair. The
    // comparison is exact, so a war that spreads too far fails as well as a missing one.
    Pairs newWars;
    // Code 0 is a neutral. Countries not listed here are not checked for their alliance.
    std::vector<std::pair<int, int>> alliances;  // country, code afterwards
  } rows[] = {
      {"neutral on a neutral outside its zone", SUE, TUR, 1, {{SUE, TUR}}, {{SUE, 0}, {TUR, 0}}},
      {"neutral on a neutral in its zone: the target joins its bloc",
       SUE,
       HIS,
       2,
       // own war spreads to the Axis, the leader's wars to the new member
       {{HIS, SUE}, {GER, SUE}, {ITA, SUE}, {BRI, HIS}, {GAL, HIS}},
       {{HIS, 2}, {SUE, 0}}},
      {"neutral on a leader: war on the whole bloc", SUE, RUS, 3, {{RUS, SUE}, {SUE, MON}}, {{SUE, 0}}},
      {"member on a neutral outside its zone: the neutral faces the bloc",
       ITA,
       TUR,
       4,
       {{GER, TUR}, {ITA, TUR}},
       {{TUR, 0}}},
      {"leader on a neutral in its zone: it joins and its bloc declares",
       RUS,
       HIS,
       5,
       {{RUS, HIS}, {GER, RUS}, {ITA, RUS}, {BRI, HIS}, {GAL, HIS}, {GER, MON}, {ITA, MON}, {HIS, MON}},
       {{HIS, 2}}},
      {"member on a leader: both blocs at war pairwise",
       GAL,
       RUS,
       6,
       {{GAL, RUS}, {BRI, RUS}, {BRI, MON}, {GAL, MON}},
       {{GAL, 1}, {RUS, 6}}},
  };
  for (const Row& r : rows) {
    // Each case needs a fresh world, because a declaration leaves wars and alliances behind that
    // would change the next case.
    World w;
    addNineCountries(w);
    // The last argument is false, so the cases are run without paying; the next test passes true
    // and checks the price.
    EXPECT_EQ(vh::declareWar(r.attacker, r.target, false), r.expectedCase) << r.what;
    Pairs expected = basePairs();
    for (auto [a, b] : r.newWars) expected.insert({std::min(a, b), std::max(a, b)});
    EXPECT_EQ(warsOf(w), expected) << r.what;
    for (auto [id, code] : r.alliances) EXPECT_EQ(w.c(id).alliance, code) << r.what << " country " << id;
    EXPECT_NE(readLogText().find(vh::wformat(L"(CASE %i)", r.expectedCase)), std::wstring::npos) << r.what;
  }
}

TEST(DeclareWar, PayingTakesTheTableCostAndAddsUnrest) {
  World w;
  addNineCountries(w);
  // Suecia declaring on Turkey falls under this table entry, so both constants set here apply to
  // the pair.
  w.setConst("WarDeclarationCost/NeutralDemocracyOnNeutralWithCommieOrProcommie", "25");
  w.setConst("RiseOfSocialUnrestAfterWarDeclaration/NeutralDemocracyOnNeutralWithCommieOrProcommie", "6");
  w.c(TUR).politicalStrength = 99;
  // The table cost is scaled by the target's political strength in percent: 24.75 drops to 24, and
  // a target of strength 0 costs nothing.
  EXPECT_EQ(vh::warDeclarationCost(SUE, TUR), 24);  // 25 x 99 / 100, truncated
  w.c(TUR).politicalStrength = 0;
  EXPECT_EQ(vh::warDeclarationCost(SUE, TUR), 0);
  w.c(TUR).politicalStrength = 60;
  // With the rise of 6 set above, 98 would become 104, which exercises the upper limit of 100.
  w.c(SUE).socialUnrest = 98.0f;
  vh::declareWar(SUE, TUR, true);
  // 25 x 60 / 100 = 15 points are taken from the 50 the country starts with.
  EXPECT_EQ(w.c(SUE).diplomacyPoints, 50 - 15);
  EXPECT_FLOAT_EQ(w.c(SUE).socialUnrest, 100.0f);  // clamped
}

TEST(JoinAlliance, SpreadsOwnWarsToTheBlocAndTheLeadersWarsToTheMember) {
  World w;
  addNineCountries(w);
  // The war must exist before joining, since joinAlliance spreads the wars it finds at that
  // moment.
  w.setWarBoth(SUE, RUS);
  w.c(SUE).joinAlliance(1);
  EXPECT_EQ(w.c(SUE).alliance, 1);
  EXPECT_EQ(w.c(SUE).allianceEntry, 100);
  Pairs expected = basePairs();
  // Suecia's war on Russia passes to Britannia and Gallia, and the leader's wars on Germania and
  // Italia pass to Suecia. Mongolia, though allied with Russia, is not drawn in: the spread covers
  // the joined bloc, not the enemy's.
  for (auto [a, b] : Pairs{{RUS, SUE}, {BRI, RUS}, {GAL, RUS}, {SUE, GER}, {SUE, ITA}})
    expected.insert({std::min(a, b), std::max(a, b)});
  EXPECT_EQ(warsOf(w), expected);
  std::wstring log = readLogText();
  EXPECT_NE(log.find(L"own war Suecia-Russia causes war Britannia-Russia"), std::wstring::npos);
  EXPECT_NE(log.find(L"leader's war Britannia-Germania causes war Suecia-Germania"), std::wstring::npos);
}

// The only country is neutral, so bloc 2 has no leader whose wars could be taken over, and joining
// it ends the process with code 1.
TEST(JoinAlliance, BlocWithoutLeaderIsFatal) {
  EXPECT_EXIT(
      {
        World w;
        w.add({{L"Alpha", 0, 0, 0, 50, 0}});
        w.c(1).joinAlliance(2);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(Blocs, QuestionsOfAllianceAndOrientation) {
  World w;
  addNineCountries(w);
  // A country counts as allied with itself even when neutral, but two neutrals are not allied
  // although both hold code 0. Similar orientation needs no alliance: Suecia and Britannia share
  // it without being allied.
  struct Row {
    int a, b;
    bool allied, similar;
  } rows[] = {
      {BRI, GAL, true, true},   {BRI, GER, false, false}, {HIS, HIS, true, true},
      {HIS, SUE, false, false}, {SUE, BRI, false, true},  {MON, RUS, true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(w.c(r.a).isAlliedWith(r.b), r.allied) << r.a << "," << r.b;
    EXPECT_EQ(w.c(r.a).hasSimilarOrientation(w.c(r.b)), r.similar) << r.a << "," << r.b;
  }
  // Unlike the relations matrix, which ends the process on ID 0, this check logs the error and
  // answers false.
  EXPECT_FALSE(w.c(BRI).isAlliedWith(0));
  EXPECT_NE(readLogText().find(L"ERROR: Country ID parameter was 0 while checking alliance!"),
            std::wstring::npos);

  // This is what separates the cases above: Hispania, whose zone matches, joins its bloc when
  // attacked, while Turkey stays alone.
  EXPECT_TRUE(w.c(HIS).isZoneMatchingOrientation());
  EXPECT_FALSE(w.c(TUR).isZoneMatchingOrientation());
  EXPECT_EQ(w.c(TUR).getOrientationAlliance(), 3);
  EXPECT_EQ(w.c(GER).getAllianceOrder(), 1);
  EXPECT_EQ(w.c(GAL).getAllianceOrder(), 2);
  EXPECT_EQ(w.c(MON).getAllianceOrder(), 3);
  EXPECT_EQ(w.c(SUE).getAllianceOrder(), 4);
  EXPECT_TRUE(w.c(MON).isMemberOfBloc(6));
  // Code 0 means no alliance and is not a bloc, so a neutral is not a member of it.
  EXPECT_FALSE(w.c(SUE).isMemberOfBloc(0));
  EXPECT_EQ(w.c(SUE).getDeclareWarRow(), 8);
  EXPECT_EQ(w.c(HIS).getDeclareWarRow(), 7);
  EXPECT_EQ(w.c(MON).getDeclareWarRow(), 3);
  EXPECT_EQ(w.c(MON).getDeclareWarColumn(), 3);  // a member counts by its orientation
  EXPECT_EQ(w.c(RUS).getDeclareWarColumn(), 0);
  EXPECT_EQ(w.game->getAllianceLeader(2), &w.c(GER));

  // The text is an output parameter: a known orientation replaces what was there, and the second
  // argument asks for a capital first letter.
  std::wstring s = L"x";
  w.c(HIS).formatOrientation(s);
  EXPECT_EQ(s, L"pro-axis");
  w.c(HIS).formatOrientation(s, true);
  EXPECT_EQ(s, L"Pro-axis");
  w.c(HIS).orientation = 9;
  w.c(HIS).formatOrientation(s);
  EXPECT_EQ(s, L"Pro-axis");  // an unknown orientation leaves the text
}

// The process exits with -1, of which the platform keeps the low eight bits, hence 255. Alliance
// code 7 has no row in the table.
TEST(Blocs, UnknownAllianceInTheWarTableEndsWithMinusOne) {
  EXPECT_EXIT(
      {
        World w;
        w.add({{L"Alpha", 7, 0, 0, 50, 0}});
        w.c(1).getDeclareWarRow();
      },
      ::testing::ExitedWithCode(255), "");
}

TEST(DeclareWar, WarOnABlocLogsEachPairBothWays) {
  World w;
  addNineCountries(w);
  vh::declareWar(SUE, RUS, false);
  std::wstring log = readLogText();
  // Both directions get their own line, for the member Mongolia as well as for Russia, so the
  // order of names matters in this search.
  for (const wchar_t* line : {L"Suecia - Russia\r\n", L"Russia - Suecia\r\n", L"Suecia - Mongolia\r\n",
                              L"Mongolia - Suecia\r\n", L"Suecia declares war on Russia (CASE 3)\r\n"})
    EXPECT_NE(log.find(line), std::wstring::npos) << vh::toUtf8(line);
}
