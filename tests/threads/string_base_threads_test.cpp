// String-base lookups from the main thread and the worker at once: present keys are read while
// missing ones are inserted.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/compiler_quirks.h"
#include "base/string_base.h"

using namespace vh;

TEST(StringBaseThreads, LookupsAndInsertsFromTwoThreads) {
  cStringBase base;
  auto work = [&base](int offset) {
    for (int i = 0; i < 2000; ++i) {
      VH_GCC12_FALSE_RESTRICT_BEGIN;
      std::string key = "k" + std::to_string((i * 7 + offset) % 500);
      VH_GCC12_FALSE_RESTRICT_END;
      ASSERT_EQ(widen(key), base.getText(key));
    }
  };
  std::thread other(work, 3);
  work(0);
  other.join();
  EXPECT_EQ(base.size(), 500u);
}
