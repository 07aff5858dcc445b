// vhtool ships: the naval combat values of a loaded scenario's ships.
#include <gtest/gtest.h>

#include <string>

#include "test_paths.h"
#include "test_util.h"

TEST(ShipsTool, PrintsTheSampleScenariosShipsAndTheirCargo) {
  vhtest::CommandRun run = vhtest::runCommand(vhtest::kVhtool + " ships " + vhtest::gameDir() +
                                              "/data/scenarios/Sample1939 --turn 40 2>/dev/null");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("turn 40\nID;Name;Type;Owner;Fleet;", 0), 0u) << run.out;
  // Transports never fire; a carrier with its full hit points may.
  EXPECT_NE(run.out.find(";no;Expeditionary Division Britannia\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1;Ark Regalis;40;1;Home Fleet;regular;"), std::string::npos) << run.out;
  // The cargo ships' units and the landing groups' units sit in their own lists after the load.
  EXPECT_NE(run.out.find("aboard: sea transport 3, amphibious 2\n"), std::string::npos) << run.out;
  EXPECT_EQ(vhtest::runCommand(vhtest::kVhtool + " ships 2>&1").status, 2);
  EXPECT_EQ(vhtest::runCommand(vhtest::kVhtool + " ships /nonexistent 2>&1").status, 1);
}
