// The game date: impulses spread over the month, comparisons, the formatted text.
#include <gtest/gtest.h>

#include "base/game_date.h"
#include "base/string_base.h"
#include "game/gra.h"
#include "test_util.h"

using namespace vh;

namespace {
// A game in which every month has n impulses, for the scope.
struct ImpulsesPerMonth {
  cGra game;
  // The twelve monthly constants occupy consecutive slots starting at January, so adding m reaches
  // each month. The game is installed only after all are set.
  explicit ImpulsesPerMonth(int n) {
    for (int m = 0; m < 12; ++m) game.consts.setInt(kSlot_ImpulsesPerMonth_January + m, n);
    setGame(&game);
  }
  // The global pointer is cleared before the game member is destroyed, so later tests never see a
  // dangling game.
  ~ImpulsesPerMonth() { setGame(nullptr); }
};
}  // namespace

TEST(GameDate, DaysOfTheMonth) {
  struct Case {
    int n;
    std::vector<int> days;
  };
  // The expected days follow 1 + 30 * (impulse - 1) / N, with halves rounded up. For N=4 the step
  // is 7.5, so impulse 2 falls on 8.5, which becomes 9, and impulse 5 reaches 31. Zero and
  // negative N give the same days as a step of 30.
  for (const auto& c : std::vector<Case>{{4, {1, 9, 16, 24, 31}},
                                         {3, {1, 11, 21}},
                                         {5, {1, 7, 13, 19, 25}},
                                         {1, {1}},
                                         {2, {1, 16}},
                                         {0, {1, 31}},
                                         {-3, {1, 31}}}) {
    ImpulsesPerMonth n(c.n);
    for (size_t i = 0; i < c.days.size(); ++i) {
      sGameDate d{static_cast<int>(i) + 1, 3, 1940, {}};
      EXPECT_EQ(d.getDayOfMonth(), c.days[i]) << "N=" << c.n << " impulse " << i + 1;
    }
  }
  // No game: the constant's default of 4.
  EXPECT_EQ(impulsesPerMonth(7), 4);
  EXPECT_EQ((sGameDate{3, 7, 1941, {}}).getDayOfMonth(), 16);
}

TEST(GameDate, Comparisons) {
  ImpulsesPerMonth n(4);
  sGameDate d{2, 3, 1940, {}};  // 9 March 1940
  struct Case {
    int day, month, year;
    bool before, equal, after;
  };
  // Year decides first, then month, then day. The day 31.2.1940 does not exist in the calendar,
  // yet it still counts as earlier than 9 March because its month is lower.
  for (auto c : {Case{9, 3, 1940, false, true, false},
                 {10, 3, 1940, true, false, false},
                 {8, 3, 1940, false, false, true},
                 {1, 4, 1940, true, false, false},
                 {31, 2, 1940, false, false, true},
                 {1, 1, 1941, true, false, false},
                 {31, 12, 1939, false, false, true}}) {
    EXPECT_EQ(d.isBefore(c.day, c.month, c.year), c.before) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(d.equals(c.day, c.month, c.year), c.equal) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(d.isAfter(c.day, c.month, c.year), c.after) << c.day << "." << c.month << "." << c.year;
  }
  // Impulse 5 of 4 lands on day 31, the last of December, and must still come before New Year.
  for (int impulse = 1; impulse <= 5; ++impulse)
    EXPECT_TRUE((sGameDate{impulse, 12, 1939, {}}).isBefore(1, 1, 1940)) << impulse;
}

TEST(GameDate, FormatWithAndWithoutDatabase) {
  ImpulsesPerMonth n(4);
  cStringBase& base = stringBase();
  // The string base is shared between tests, so it is emptied first; without an entry the month
  // appears under its own key, "september".
  base.clear();
  sGameDate d{3, 9, 1939, {}};
  EXPECT_STREQ(d.format(), L"16-september-1939");
  EXPECT_EQ(d.text, L"16-september-1939");

  vhtest::TempDir dir(true);
  vhtest::writeFile("lang_ENG.db",
                    *buildLangDb({{"september", L"Wrzesie\x0144"}, {"december", L"Dezember"}}));
  // The language has to be set before the load, because it replaces LANGID in the file name and so
  // selects lang_ENG.db.
  base.setLanguage(L"ENG");
  ASSERT_TRUE(base.load(L"lang_LANGID.db", true));
  EXPECT_STREQ(d.format(), L"16-Wrzesie\x0144-1939");
  sGameDate dec{1, 12, 1944, {}};
  EXPECT_STREQ(dec.format(), L"1-Dezember-1944");
  // Month 13 has no name to look up, so its number is written instead.
  sGameDate odd{1, 13, 1944, {}};
  EXPECT_STREQ(odd.format(), L"1-13-1944");
  // A long month name is not cut.
  base.clear();
  vhtest::writeFile("lang_ENG.db", *buildLangDb({{"may", std::wstring(200, L'm')}}));
  ASSERT_TRUE(base.load(L"lang_LANGID.db", true));
  sGameDate may{1, 5, 1940, {}};
  EXPECT_EQ(std::wstring(may.format()), L"1-" + std::wstring(200, L'm') + L"-1940");
  // Emptied again so that the 200-letter month does not leak into later tests through the shared
  // base.
  base.clear();
}
