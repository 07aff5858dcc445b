// Test entry: every test binary logs into its own file and draws headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/log.h"
#include "platform/framework.h"
#include "platform/memory.h"
#include "shell/hooks.h"

namespace {
// A test that registers the game's device or frame callbacks and stops early (or forgets) must not
// hand them to the next test, whose device would then load the game's textures.
class ForgetCallbacks : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { plat::clearCallbacks(); }
};
}  // namespace

int main(int argc, char** argv) {
  // As the game does, so that every test that draws runs on the same memory.
  plat::useBlockMemoryForSdl();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto dir = std::filesystem::temp_directory_path() / ("varnhold-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("XDG_DOCUMENTS_DIR", dir.c_str(), 1);
  vh::setConsoleLogPath(dir / "ConsoleOut.txt");
  vh::installShellHooks();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetCallbacks);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
