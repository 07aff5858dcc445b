/*
 * Gives the tests scratch folders, file and log reading, child processes under limits, and a
 * headless game to drive. Child processes are found and measured through Linux's /proc, where one
 * that ends midway reads as empty or 0. openGameWindow comes before startSampleGame, which needs
 * its device, and closeGameWindow after both, since they share the process-wide log, strings and
 * current game. SaveGate also works through a process-wide hook, so its destructor lets the writer
 * finish before it takes the hook away.
 */
#include "test_util.h"
#include "test_paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "gui/layout.h"
#include "gui/texture_cache.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/video.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/hooks.h"

namespace vhtest {

TempDir::TempDir(bool chdir) {
  static std::atomic<int> counter{0};
  // The process id keeps test programs running side by side apart, the counter the folders within
  // one: process 4242 makes vh-4242-0, then vh-4242-1.
  path_ = std::filesystem::temp_directory_path() /
          ("vh-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left a folder of this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  if (chdir) {
    // Set only when the folder is switched, so an empty oldCwd_ tells the destructor there is
    // nothing to go back to.
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempDir::~TempDir() {
  // A save of the test's still being written (an end of turn's) lands before its folder goes.
  vh::waitForFolderReplacements();
  std::error_code ec;
  // Errors go to ec here and below, because an exception leaving a destructor would end the
  // program.
  if (!oldCwd_.empty()) std::filesystem::current_path(oldCwd_, ec);
  std::filesystem::remove_all(path_, ec);
}

// Linux lists children by the thread that started them, so every thread of this process is asked.
// It also cuts comm to 15 characters, so the name is matched by its first 14 only.
std::vector<pid_t> decoderProcesses() {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::istringstream children(readFile(task.path() / "children"));
    for (pid_t pid = 0; children >> pid;)
      if (readFile("/proc/" + std::to_string(pid) + "/comm").rfind("varnhold_decod", 0) == 0)
        pids.push_back(pid);
  }
  return pids;
}

bool isCodecDecoder(pid_t pid) {
  const std::string args = readFile("/proc/" + std::to_string(pid) + "/cmdline");
  // Arguments in cmdline are separated by NUL bytes, so the leading one matches only an argument
  // that begins with "codec". The length 6 is needed: without it the string would end at that NUL,
  // be empty and match every process.
  return args.find(std::string("\0codec", 6)) != std::string::npos;
}

std::vector<pid_t> codecDecodersNotIn(const std::vector<pid_t>& before) {
  std::vector<pid_t> pids;
  for (pid_t pid : decoderProcesses())
    if (std::find(before.begin(), before.end(), pid) == before.end() && isCodecDecoder(pid))
      pids.push_back(pid);
  return pids;
}

std::wstring readLogText() {
  // Lines still buffered are not in the file yet, so they are written out before it is read.
  vh::consoleLog().flush();
  std::string bytes = readFile(vh::consoleLog().path());
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.erase(0, 2);
  return vh::fromUtf16le(bytes.data(), bytes.size());
}

bool awaitPicture(plat::PictureInBackground& picture, plat::DecodedImage& out, std::string* why,
                  plat::PictureRoom* room) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!picture.take(out, why, room)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool finishPictureLoads() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (!plat::failed(plat::beginScene())) plat::endScene();
    // Logged before the count is checked, so refusals from the last frame are in the log when this
    // returns true.
    vh::logPictureRefusals();
    if (plat::texturesAwaitingPictures() == 0) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void provideGuiAtlas(const TempDir& dir) {
  const std::filesystem::path gfx = dir.path() / "data" / "gfx";
  std::filesystem::create_directories(gfx);
  // Without overwrite_existing a second call for the same folder would throw.
  std::filesystem::copy_file(std::filesystem::path(vhtest::gameDir()) / "data" / "gfx" / "GUI.png",
                             gfx / "GUI.png", std::filesystem::copy_options::overwrite_existing);
}

// The codec's lines wait for the next frame to be logged: those an earlier test's movie left are
// not this log's.
void resetLog(const TempDir& dir) {
  plat::takeCodecLogLines();
  vh::consoleLog().reopenAt(dir.path() / "ConsoleOut.txt", false);
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty one does. Reading to the
// end rather than by size matters for /proc, whose files report a size of 0.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file of a process that ends while it is read (/proc/<pid>/status) fails the read: none.
  try {
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

CommandRun runCommand(const std::string& command) {
  CommandRun r{-1, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the shell. The output is read to its end first, since a command that fills
  // the pipe would otherwise block and never exit.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string optimizedVhtool() {
  if (!kSanitized) return kVhtool;
  // getenv gives null for an unset variable, from which no std::string may be built.
  const char* named = std::getenv("VH_OPTIMIZED_VHTOOL");
  return named ? named : "";
}

namespace {
// What a process's status tells in kB, as bytes (0 for one gone meanwhile).
uint64_t statusBytes(const std::string& proc, const char* field) {
  // The field is given with its colon. For "VmRSS:" the line "VmRSS:  2048 kB" gives 2048 * 1024 =
  // 2097152: strtoull skips the blanks and stops before the unit.
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0)
      return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
  return 0;
}

// A process and all its descendants now: their resident bytes summed, and the highest of their
// own peaks (each since its program started).
struct sTreeMemory {
  uint64_t resident = 0, highestPeak = 0;
};
// Walks the tree with a stack of ids still to visit. Pages shared between processes count once for
// each of them in resident.
sTreeMemory treeMemory(pid_t root) {
  sTreeMemory tree;
  std::vector<pid_t> left{root};
  while (!left.empty()) {
    const std::string proc = "/proc/" + std::to_string(left.back());
    left.pop_back();
    // The child still this program, before it starts its own, is a copy of this process.
    std::error_code ec;
    // Skipped with its children, or this process's own memory would be charged to the command. A
    // process already gone gives an empty path, which does not match, and then adds 0.
    if (std::filesystem::read_symlink(proc + "/exe", ec) ==
        std::filesystem::read_symlink("/proc/self/exe", ec))
      continue;
    tree.resident += statusBytes(proc, "VmRSS:");
    tree.highestPeak = std::max(tree.highestPeak, statusBytes(proc, "VmHWM:"));
    // Each thread lists the children it started.
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec)) {
      std::ifstream children(task.path() / "children");
      for (pid_t child = 0; children >> child;) left.push_back(child);
    }
  }
  return tree;
}
}  // namespace

BoundedRun runBounded(const std::string& command, int seconds, uint64_t bytes) {
  BoundedRun r;
  // Close-on-exec keeps these two descriptors from the command; the copies dup2 makes on 1 and 2
  // stay open through the exec.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return r;
  std::string asan;
  if (kSanitized) {
    const char* old = std::getenv("ASAN_OPTIONS");
    // Added after any options already set, joined by a colon. The default budget of 1 GiB becomes
    // hard_rss_limit_mb=1024.
    asan = std::string(old ? old : "") + (old && *old ? ":" : "") +
           "hard_rss_limit_mb=" + std::to_string(bytes >> 20) + ":allocator_may_return_null=1";
  }
  const uint64_t residentAtFork = statusBytes("/proc/self", "VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return r;
  }
  // The child gets a process group of its own, so that a timeout can kill the shell together with
  // what it started. If the exec fails, _exit ends the child before it can run on into the tests.
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    if (kSanitized) {
      ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    } else {
      // The limit survives the exec and is inherited, but holds for each process by itself, not
      // for their sum.
      rlimit lim{bytes, bytes};
      ::setrlimit(RLIMIT_AS, &lim);
    }
    // Threads' malloc arenas reserve address space they never touch.
    ::setenv("MALLOC_ARENA_MAX", "2", 1);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  const auto deadline = start + std::chrono::seconds(seconds);
  int st = 0;
  rusage use{};
  uint64_t sampledPeak = 0;
  char buf[4096];
  // Each pass empties the pipe, samples memory, then polls for the exit. Sampling comes before
  // wait4 because the id stays the child's only until it is reaped.
  for (;;) {
    ssize_t n;
    // Output past the cap is still read and dropped, so the child does not block on a full pipe.
    // The size is checked before appending, so up to 4095 bytes more than 1 MiB may be kept.
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
      if (r.out.size() < (1u << 20)) r.out.append(buf, static_cast<size_t>(n));
    const sTreeMemory tree = treeMemory(pid);
    r.treePeakBytes = std::max(r.treePeakBytes, tree.resident);
    sampledPeak = std::max(sampledPeak, tree.highestPeak);
    const pid_t done = ::wait4(pid, &st, WNOHANG, &use);
    if (done == pid) break;
    // The group is killed once; the loop then goes on until wait4 has reaped the child.
    if (std::chrono::steady_clock::now() > deadline && !r.timedOut) {
      r.timedOut = true;
      ::kill(-pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ssize_t n;
  // Picks up what was written after the last pass. The pipe does not block, so a surviving
  // descendant that holds its other end cannot stall this.
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
    if (r.out.size() < (1u << 20)) r.out.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The kernel starts a forked child's peak at the memory it shares with this process at the
  // fork, so the peak wait4 gives is the child's own only where it is clearly larger than that
  // (this process may grow a little before the fork); else the highest of its processes' own
  // peaks, as last sampled, is.
  const uint64_t waitedPeak = static_cast<uint64_t>(use.ru_maxrss) * 1024;
  // With 200 MiB resident at the fork, a waited peak of 210 MiB is not above 216, so the sampled
  // one is used; 300 MiB is taken as it stands.
  r.peakBytes = waitedPeak > residentAtFork + (uint64_t{16} << 20) ? waitedPeak : sampledPeak;
  // A timeout wins: a child that exits by itself just after the deadline was noted counts as not
  // exited, though status keeps its code.
  r.exited = WIFEXITED(st) && !r.timedOut;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  return r;
}

::testing::AssertionResult openGameWindow(const TempDir& dir, const wchar_t* title) {
  // Comes first so that what the later steps log goes to this test's file. A failure further down
  // undoes nothing; the lock and strings stay until closeGameWindow.
  resetLog(dir);
  vh::createAppLock();
  vh::loadStringBase(L"ENG");
  vh::installShellHooks();
  vh::registerFrameworkCallbacks();
  vh::setGuiScreenSize(1024, 768);
  if (!vh::readGuiLayoutFile(vh::guiLayoutFileName(1024, 768)))
    return ::testing::AssertionFailure() << "no 1024x768 layout";
  if (!plat::createWindow(title, 1024, 768, false)) return ::testing::AssertionFailure() << "no window";
  if (plat::failed(plat::createDevice())) return ::testing::AssertionFailure() << "no device";
  return ::testing::AssertionSuccess();
}

// The application lock, taken near the start of openGameWindow, goes last. An empty game pointer
// will do, for a test that only opened the window.
void closeGameWindow(std::unique_ptr<vh::cGra>& game) {
  vh::cDialogStack::closeTop(-1);
  game.reset();
  vh::setGame(nullptr);
  vh::stringBase().clear();
  plat::setFrameRenderCallback(nullptr);
  plat::destroyWindowAndDevice();
  plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
  vh::deleteAppLock();
}

::testing::AssertionResult startSampleGame(std::unique_ptr<vh::cGra>& game, int humanCountry) {
  using namespace vh;
  const std::filesystem::path sample = std::filesystem::path(gameDir()) / "data" / "scenarios" / "Sample1939";
  sLoadRequest request{pathToWide(sample) + L"\\%s", LM_NEW_SCENARIO};
  sLoadResult r = loadGameHeadless(request, game);
  if (!r.ok()) return ::testing::AssertionFailure() << toUtf8(r.message);
  // Only the raw pointer is shared; the caller's unique_ptr keeps ownership, and closeGameWindow
  // clears both.
  setGame(game.get());
  cCountry* human = game->country(humanCountry);
  // humanCountry must be a country of the scenario. Its control and turn are set before the game
  // starts, so the start already finds them.
  human->humanControlled = true;
  game->temp.currentCountry = human;
  game->startLoadedGame();
  if (!finishPictureLoads()) return ::testing::AssertionFailure() << "the game's pictures were not decoded";
  return ::testing::AssertionSuccess();
}

SaveGate::SaveGate() {
  // Runs on the thread that writes the folder. Steps other than writing a file pass at once, and
  // so do files after the release, as open_ stays true.
  vh::setFolderStepHook([this](vh::eFolderStep step, const std::filesystem::path&) {
    if (step != vh::eFolderStep::kWriteFile) return false;
    // The wait below gives this lock up while it sleeps, which lets reached() and release() in.
    std::unique_lock<std::mutex> l(lock_);
    reached_ = true;
    changed_.notify_all();
    // Never held for ever: a test that forgot the gate fails instead of hanging.
    changed_.wait_for(l, std::chrono::seconds(60), [this] { return open_; });
    return false;
  });
}

// The order matters: the held writer is let go, the releasing thread joined, the replacement
// finished, and only then the hook removed, since it uses this object.
SaveGate::~SaveGate() {
  release();
  if (releaser_.joinable()) releaser_.join();
  vh::waitForFolderReplacements();
  vh::setFolderStepHook({});
}

// Once set, reached_ stays true, even after the release.
bool SaveGate::reached() {
  std::unique_lock<std::mutex> l(lock_);
  // The thread is started before the caller returns; it reaches the gate soon after.
  changed_.wait_for(l, std::chrono::seconds(10), [this] { return reached_; });
  return reached_;
}

void SaveGate::release() {
  std::lock_guard<std::mutex> l(lock_);
  open_ = true;
  changed_.notify_all();
}

// At most one call for each gate: assigning over a thread that is still joinable ends the program.
void SaveGate::releaseAfter(std::chrono::milliseconds pause) {
  releaser_ = std::thread([this, pause] {
    std::this_thread::sleep_for(pause);
    release();
  });
}

// The length counts the body alone, while the checksum covers type and body. Numbers are written
// high byte first, so a body of 13 bytes starts the chunk with 00 00 00 0D. An empty body gives 12
// bytes in all.
std::string pngChunk(const char* type, const std::string& body) {
  std::string out;
  auto be = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  be(static_cast<uint32_t>(body.size()));
  const std::string typed = type + body;
  out += typed;
  be(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  return out;
}

std::string zlibCompressed(const std::string& bytes) {
  // compressBound gives the largest size the result can have; compress2 then sets size to the
  // bytes really written, and the rest is cut off.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), 9);
  out.resize(size);
  return out;
}

}  // namespace vhtest
