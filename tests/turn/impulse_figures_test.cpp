// The figures that ten ends of an impulse of the generated scenario print (dates, production,
// units in and out of supply, convoys) stay exactly those the pass printed before it was made
// faster: the supply searches, the commander look-up and the buffered log change no result.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_paths.h"
#include "test_util.h"

namespace {

TEST(ImpulseFigures, TenGeneratedImpulsesPrintTheKeptFigures) {
  vhtest::TempDir dir;
  const vhtest::CommandRun r =
      vhtest::runCommand("cd '" + vhtest::gameDir() + "' && VHTOOL_LOG=" + vhtest::quoted(dir / "log.txt") +
                         " " + vhtest::kVhtool + " impulses --generated 10");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string kept = vhtest::readFile(std::filesystem::path(vhtest::sourceDir()) / "tests" /
                                            "fixtures" / "impulses_generated_10.txt");
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(r.out, kept);
}

}  // namespace
