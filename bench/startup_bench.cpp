// Start-up to the main menu: the real program in a copy of the game folder with the intro
// disabled, told to quit as soon as its main menu exists; beside it, started in turn with it,
// an empty program that uses SDL2 alone to open a window with its renderer.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRunPrefix = "varnhold-startup-bench-";

// Run folders of earlier benchmark processes that are gone (killed before their exit handler).
void removeOrphanedRunFolders() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kRunPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + std::strlen(kRunPrefix), nullptr, 10);
    if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) fs::remove_all(e.path(), ec);
  }
}

// A run folder with the game folder's entries and "disable_intro". Made by the
// benchmark process before it forks (a child that made it would leave one folder per run).
const fs::path& runFolder() {
  static const fs::path folder = [] {
    removeOrphanedRunFolders();
    fs::path f = fs::temp_directory_path() / (kRunPrefix + std::to_string(getpid()));
    fs::create_directories(f);
    // Folders are linked; files are copied, since the game reads no file through a link that
    // leads out of its folder (the settings and the string base would be refused).
    for (const auto& e : fs::directory_iterator(VH_GAME_DIR)) {
      std::error_code ec;
      if (e.is_directory(ec))
        fs::create_symlink(e.path(), f / e.path().filename(), ec);
      else
        fs::copy_file(e.path(), f / e.path().filename(), ec);
    }
    std::ofstream(f / "disable_intro").put('\n');
    fs::create_directories(f / "home/Documents");
    // Removing links and copies leaves the game folder alone. A copy of the path outlives the
    // static it is taken from.
    static const fs::path* remove = new fs::path(f);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*remove, ec);
    });
    return f;
  }();
  return folder;
}

// The video driver of the runs: VH_BENCH_VIDEODRIVER (x11 under a virtual X server, with its
// DISPLAY), else the dummy driver.
const char* videoDriver() {
  const char* d = std::getenv("VH_BENCH_VIDEODRIVER");
  return d && *d ? d : "dummy";
}

// Runs the program in the run folder; its milliseconds from the start to its end, or a negative
// number when it did not end with code 0.
double runProgram(const std::string& program) {
  const fs::path& folder = runFolder();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", videoDriver(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "home/Documents").c_str(), 1);
    setenv("VARNHOLD_QUIT_AT_MAIN_MENU", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The game and the empty program started in turn, so that a change of the machine's load falls
// on both alike; the counters give the median of each and the ratio of the medians. The time of
// the benchmark itself is that of a pair.
void BM_StartupInterleaved(benchmark::State& state) {
  std::vector<double> game, empty;
  for (auto _ : state) {
    const double e = runProgram(VH_BINARY_DIR "/varnhold_empty_window");
    const double g = runProgram(VH_BINARY_DIR "/varnwar");
    if (e < 0 || g < 0) {
      state.SkipWithError(e < 0 ? "the empty program failed" : "varnwar did not end with code 0");
      return;
    }
    empty.push_back(e);
    game.push_back(g);
  }
  const double gm = median(game), em = median(empty);
  state.counters["game_ms"] = gm;
  state.counters["empty_ms"] = em;
  state.counters["ratio"] = em > 0 ? gm / em : 0.0;
}
BENCHMARK(BM_StartupInterleaved)->Unit(benchmark::kMillisecond)->Iterations(11);

}  // namespace
