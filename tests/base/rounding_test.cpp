// The rules' rounding: a half added, then truncated toward zero (not std::lround).
#include <gtest/gtest.h>

#include "base/helpers.h"

using namespace vh;

TEST(AddHalfAndTruncate, HalvesGoUpAndNegativesTruncateTowardZero) {
  const struct {
    double x;
    int expected;
  } cases[] = {
      {0.0, 0},  {0.49, 0}, {0.5, 1},  {2.5, 3},   {2.4999, 2}, {99.5, 100},
      {-0.5, 0}, {-0.7, 0}, {-1.2, 0}, {-1.5, -1}, {-1.7, -1},  {-2.5, -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(addHalfAndTruncate(c.x), c.expected) << c.x;
    EXPECT_EQ(addHalfAndTruncate(static_cast<float>(c.x)), c.expected) << c.x;
  }
}

TEST(AddHalfAndTruncate, FloatAddsTheHalfInFloat) {
  // Just below a half: the float sum rounds up to 1, the double sum stays below it.
  const float belowHalf = 0.49999997f;
  EXPECT_EQ(addHalfAndTruncate(belowHalf), 1);
  EXPECT_EQ(addHalfAndTruncate(static_cast<double>(belowHalf)), 0);
}
