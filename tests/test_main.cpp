// Test entry: every test binary logs into its own file and draws headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/log.h"
#include "base/sound_bank.h"
#include "base/threads.h"
#include "dialogs/dialog.h"
#include "game/save_writer.h"
#include "game/untold_notices.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "shell/dialog_stack.h"
#include "shell/hooks.h"

namespace {
// A test that registers the game's device or frame callbacks and stops early (or forgets) must not
// hand them to the next test, whose device would then load the game's textures.
class ForgetCallbacks : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { plat::clearCallbacks(); }
};

// What one test leaves behind must not reach whichever test a shuffled order runs next: a save
// failure told on screen and never read would be kept by the next process end (a death test's
// child, a closed window) and shown over the next main menu; a dialog left open would take the
// next test's input; a picture refused at this test's last frame would be logged by the next
// test's first. A test that leaves a dialog fails here, in every order, not the one after it.
class LeaveNothingBehind : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    vh::cSaveGameWriter::keepUntoldSaveFailure();
    plat::takePictureRefusals();  // found by this test's last frame, not the next test's to log
    std::error_code ec;
    std::filesystem::remove(vh::untoldNoticesFile(), ec);
    if (const int left = vh::cDialogStack::size()) {
      ADD_FAILURE() << "the test left " << left << " dialog(s) open, the top one of id "
                    << vh::cDialogStack::top()->id;
      vh::cDialogStack::closeTop(-1);
    }
  }
};
// The threads still alive once the tests' own have ended, named on the error output: each is one
// the process's exit would find running.
void tellThreadsLeft() {
  std::string names;
  int count = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (task.path().filename() == std::to_string(::getpid())) continue;
    names += (count++ ? ", " : "") + name;
  }
  if (count) std::fprintf(stderr, "threads alive at the end of the tests: %d (%s)\n", count, names.c_str());
}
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
  // The tools the tests start log into this folder too, so their logs go with it: side by side
  // each would otherwise leave a log named with its process id in the shared temp folder.
  setenv("VHTOOL_LOG", (dir / "vhtool_ConsoleOut.txt").c_str(), 0);
  vh::installShellHooks();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetCallbacks);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeaveNothingBehind);
  int rc = RUN_ALL_TESTS();
  // No thread outlives main: the sound effects' loader and the workers' threads end here.
  vh::soundBank().finishLoading();
  vh::endBackgroundThreads();
  // SDL's own threads (its timer, the sound device's) end with SDL.
  plat::shutdown();
  tellThreadsLeft();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
