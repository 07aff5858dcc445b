// A question about country IDs asked once per ID.
#include "base/country_memo.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

using namespace vh;

TEST(CountryMemo, AsksOncePerIdUntilForgotten) {
  std::vector<int> asked;
  int sideOfSeven = 2;
  cCountryMemo side([&](int id) {
    asked.push_back(id);
    return id == 7 ? sideOfSeven : id % 2;
  });
  EXPECT_EQ(side(7), 2);
  EXPECT_EQ(side(3), 1);
  EXPECT_EQ(side(0), 0);
  EXPECT_EQ(side(255), 1);
  sideOfSeven = 3;
  EXPECT_EQ(side(7), 2);  // kept, though the answer has changed
  EXPECT_EQ(side(3), 1);
  EXPECT_EQ(asked, (std::vector<int>{7, 3, 0, 255}));
  // IDs outside the table are asked every time.
  EXPECT_EQ(side(256), 0);
  EXPECT_EQ(side(-1), -1);
  EXPECT_EQ(side(256), 0);
  EXPECT_EQ(asked.size(), 7u);
  side.forget();
  EXPECT_EQ(side(7), 3);
  EXPECT_EQ(asked.size(), 8u);
}

TEST(CountryMemo, FlagsComeBackAsFlags) {
  cCountryMemo atWar([](int id) { return id > 100; });
  static_assert(std::is_same_v<decltype(atWar(1)), bool>);
  EXPECT_FALSE(atWar(4));
  EXPECT_TRUE(atWar(200));
  EXPECT_TRUE(atWar(200));
}
