#pragma once
// Shared test helpers.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "platform/image.h"
#include "test_paths.h"

namespace vh {
class cGra;
}

namespace vhtest {

// A fresh empty folder for one test, removed at the end of its scope; the working folder
// is switched to it for the test's duration when chdir is true.
class TempDir {
 public:
  explicit TempDir(bool chdir = false);
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
  std::filesystem::path oldCwd_;
};

// Waits (60 s at most) for a picture decoded on the picture threads; false when it did not come.
bool awaitPicture(plat::PictureInBackground& picture, plat::DecodedImage& out, std::string* why = nullptr,
                  plat::PictureRoom* room = nullptr);
// Draws frames until every texture has its picture (or was refused), 60 s at most, and logs the
// refusals; false when one still waits.
bool finishPictureLoads();

// The dialogs' atlas (data/gfx/GUI.png of the built game folder) in a test's folder, so a device
// made there finds every dialog texture.
void provideGuiAtlas(const TempDir& dir);

// The media decoders this process started that still run, and whether one was started for the
// codec's kind.
std::vector<pid_t> decoderProcesses();
bool isCodecDecoder(pid_t pid);
// The codec's decoders running now that are not among those given.
std::vector<pid_t> codecDecodersNotIn(const std::vector<pid_t>& before);

// The log's current text (UTF-16LE decoded, the byte-order mark dropped).
std::wstring readLogText();
// Re-creates the log for a test, empty, at a file of its own.
void resetLog(const TempDir& dir);

void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::string readFile(const std::filesystem::path& p);
// A PNG chunk of the given type and body with its checksum, and bytes in a zlib stream (level 9):
// for hand-made picture files.
std::string pngChunk(const char* type, const std::string& body);
std::string zlibCompressed(const std::string& bytes);

// Runs a command line of the test's own making through the shell; stdout is captured (stderr
// too where the line says 2>&1). status is the exit code, -1 when it did not run or exit.
struct CommandRun {
  int status;
  std::string out;
};
CommandRun runCommand(const std::string& command);

// Whether this build runs under AddressSanitizer, which takes several times the memory and time.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A command line run as a child under the budget a hostile file must keep to: at most `bytes` of
// memory (an address-space limit; in a sanitized build, where the sanitizer's shadow takes terabytes
// of address space, its own resident-memory limit) and `seconds` of wall time, after which the child
// is killed. What it printed (stdout and stderr) is kept up to 1 MiB.
struct BoundedRun {
  bool exited = false;  // ended by itself (not killed, not timed out)
  int status = -1;      // exit code when exited
  int signal = 0;       // the signal that ended it, if any
  bool timedOut = false;
  double seconds = 0;
  uint64_t peakBytes = 0;  // the peak resident memory of its largest process
  // The peak of its whole process tree's resident memory (the child, what it started, theirs),
  // summed, as sampled every 20 ms while it runs.
  uint64_t treePeakBytes = 0;
  std::string out;
};
inline constexpr uint64_t kHostileFileBudget = 1ull << 30;
BoundedRun runBounded(const std::string& command, int seconds = 60, uint64_t bytes = kHostileFileBudget);

// The built vhtool, and a path quoted for the shell lines above.
inline const std::string kVhtool = vhtest::binaryDir() + "/vhtool";
// An optimised vhtool, for work that only an optimised build does in a test's time (the scenario
// at every bound played at its size): this build's own when it is not sanitized, else the one
// the environment's VH_OPTIMIZED_VHTOOL names (scripts/test.sh gives the player's build's);
// empty when there is none.
std::string optimizedVhtool();
inline std::string quoted(const std::filesystem::path& p) {
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  return "'" + p.string() + "'";
  VH_GCC12_FALSE_RESTRICT_END;
}

// The game's shell set up headless in the current folder: the log in dir, the application lock,
// the English strings, the services, the framework callbacks and a 1024x768 window with its
// device and layout.
::testing::AssertionResult openGameWindow(const TempDir& dir, const wchar_t* title);

// Undoes openGameWindow and a started game: the dialogs closed, the game and its strings gone,
// the window, its device and callbacks and the application lock released.
void closeGameWindow(std::unique_ptr<vh::cGra>& game);

// Holds a folder's replacement (a save) at its first file written until released, so a test can
// act while the save is being written; every later file passes. Released, and the replacement
// waited for, at the end of its scope.
class SaveGate {
 public:
  SaveGate();
  ~SaveGate();
  SaveGate(const SaveGate&) = delete;
  SaveGate& operator=(const SaveGate&) = delete;
  // Whether a replacement has reached the gate and waits at it.
  bool reached();
  void release();
  // Releases the gate from a thread of its own after the pause: a test's own save or load waits
  // for the one held, and must not hold the gate itself. Joined at the end of the scope.
  void releaseAfter(std::chrono::milliseconds pause);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false, reached_ = false;
  std::thread releaser_;
};

// The sample scenario of the game folder loaded headless and started, with the given country
// played by a human and current, as the game screen's picture tests draw it.
::testing::AssertionResult startSampleGame(std::unique_ptr<vh::cGra>& game, int humanCountry);

}  // namespace vhtest
