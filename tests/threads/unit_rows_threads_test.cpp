// A long land unit list written by several threads at once, as a human's end of turn writes its
// autosave: each thread reads only the rows it was given.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "units/unit.h"
#include "units/unit_files.h"
#include "world/model.h"

using namespace vh;

TEST(UnitRowThreads, ALongLandListWrittenInStretchesIsTheSameEachTime) {
  cModel model;
  for (int id = 0; id < 3000; ++id) {
    auto u = std::make_unique<cJednostkaLadowa>();
    u->setType(UT_INFANTRY_DIVISION);
    u->id = id;
    u->ownerId = 1;
    u->col = id % 50;
    u->row = id / 50;
    u->name = L"Division " + std::to_wstring(id);
    u->inReserve = id % 5 == 0;
    model.landUnits.push_back(std::move(u));
  }
  const std::string first = landUnitsText(model);
  EXPECT_NE(first.find("Division 2999"), std::string::npos);
  EXPECT_LT(first.find("Division 1499"), first.find("Division 1500"));
  EXPECT_EQ(landUnitsText(model), first);
}
