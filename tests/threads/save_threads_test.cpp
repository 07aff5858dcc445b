// Saves written to the disk on a thread of their own, against the threads that hand them over,
// wait for them and take their outcomes: each lands whole and in the order started, and every
// outcome is taken once.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "base/safe_folder.h"

namespace fs = std::filesystem;
using namespace vh;

namespace {

std::string savedFileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SaveThreads, SavesHandedOverWhileAnotherThreadWaitsAndTakes) {
  const fs::path dir = fs::temp_directory_path() / ("vh-save-threads-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path dest = dir / "Save";
  constexpr int kSaves = 12;
  // An earlier test's save in the background lands and is taken first: its outcome is not ours.
  waitForFolderReplacements();
  takeFinishedReplacement();
  std::atomic<bool> done{false};
  std::atomic<int> taken{0}, failed{0};
  auto take = [&] {
    if (std::optional<sLoadResult> r = takeFinishedReplacement()) {
      ++taken;
      if (!r->ok()) ++failed;
    }
  };
  // Another thread waits for the save in flight and takes outcomes all along, as a load or the
  // frames do beside the saves of the ends of turns.
  std::thread other([&] {
    while (!done.load()) {
      waitForFolderReplacements();
      take();
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < kSaves; ++i) {
    const std::string text = "save " + std::to_string(i);
    ASSERT_TRUE(startFolderReplacement(dest, [&text](const fs::path& t) {
                  for (const char* name : {"a.csv", "b.csv", "c.csv"})
                    if (sLoadResult r = writeFileChecked(t / name, text); !r) return r;
                  return sLoadResult::success();
                }).ok());
    // Its files, copied at the hand-over, stay the save's whatever the caller's text becomes.
  }
  waitForFolderReplacements();
  done = true;
  other.join();
  take();
  EXPECT_GE(taken.load(), 1);
  EXPECT_LE(taken.load(), kSaves);
  EXPECT_EQ(failed.load(), 0);
  for (const char* name : {"a.csv", "b.csv", "c.csv"})
    EXPECT_EQ(savedFileText(dest / name), "save " + std::to_string(kSaves - 1)) << name;
  size_t entries = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 1u) << "nothing hidden is left";
  std::error_code ec;
  fs::remove_all(dir, ec);
}
