// Start-up to the main menu: the real program, headless, in a copy of the game folder with the
// intro disabled, told to quit as soon as its main menu exists; beside it the time to start
// and end an empty program that only opens a window with its renderer.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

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

// Runs the program in the run folder, headless; false when it did not end with code 0.
bool runProgram(const std::string& program) {
  const fs::path& folder = runFolder();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "home/Documents").c_str(), 1);
    setenv("VARNHOLD_QUIT_AT_MAIN_MENU", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartupToMainMenu(benchmark::State& state) {
  for (auto _ : state)
    if (!runProgram(VH_BINARY_DIR "/varnwar")) state.SkipWithError("varnwar did not end with code 0");
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EmptyWindowProgram(benchmark::State& state) {
  for (auto _ : state)
    if (!runProgram(VH_BINARY_DIR "/varnhold_empty_window")) state.SkipWithError("the empty program failed");
}
BENCHMARK(BM_EmptyWindowProgram)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
