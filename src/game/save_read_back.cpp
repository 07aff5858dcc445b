/*
 * Runs a separate reader program on a finished save folder and turns its output and exit status
 * into a load result. readSaveBack spawns the program with a pipe as its standard output,
 * readAnswer drains that pipe against a deadline, and the child is then reaped and judged. Trouble
 * in starting or finishing the reader lets the save through with a log line, while a refusal, a
 * crash or an unknown answer rejects it.
 */
#include "game/save_read_back.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "base/format.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "game/gra.h"
#include "platform/framework.h"

extern char** environ;

namespace vh {

namespace fs = std::filesystem;

namespace {

// A reader that neither ends nor spends its processor time is stuck on something of the
// system's, not on the save: past this the save is written unread.
constexpr auto kReadBackWallTime = std::chrono::minutes(5);

// What the reader wrote, until it closes its output; false past the wall time.
bool readAnswer(int fd, std::string& answer) {
  const auto until = std::chrono::steady_clock::now() + kReadBackWallTime;
  char buffer[4096];
  for (;;) {
    // Worked out afresh on each pass from one fixed deadline, so neither interrupted calls nor
    // output arriving in small pieces can stretch the wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read error counts as the end too; the caller then judges whatever text had arrived.
    if (n <= 0) return true;
    answer.append(buffer, static_cast<size_t>(n));
  }
}

sLoadResult refused(const std::wstring& reason) {
  return sLoadResult::malformed(L"ERROR: the game would not load this save again: " + reason);
}

sLoadResult writtenUnread(const fs::path& folder, const std::wstring& why) {
  logLine(L"The save in %s is written without being read back: %s", pathToWide(folder), why);
  return sLoadResult::success();
}

}  // namespace

sLoadResult loadSaveAsTheGameDoes(const fs::path& folder, eLoadMode mode) {
  sLoadRequest request;
  request.folderFormat = folderPattern(pathToWide(folder));
  request.mode = mode;
  std::unique_ptr<cGra> game;
  sLoadResult r = loadGameHeadless(request, game);
  game.reset();
  setGame(nullptr);
  return r;
}

sLoadResult readSaveBack(const fs::path& folder, eLoadMode mode) {
  std::string why;
  const std::string programs = plat::programFolder(&why);
  if (programs.empty()) return writtenUnread(folder, widen(why));
  const std::string program = programs + kSaveReaderProgram;
  if (::access(program.c_str(), X_OK) != 0) return writtenUnread(folder, widen(program + " is missing"));
  int out[2];
  // Close-on-exec keeps both pipe ends out of the reader; only the copy made by adddup2 stays open
  // there, as its standard output.
  if (::pipe2(out, O_CLOEXEC) != 0) return writtenUnread(folder, widen(std::strerror(errno)));
  const std::string path = folder.string(), modeText = std::to_string(static_cast<int>(mode));
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                  const_cast<char*>(modeText.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns its error number instead of setting errno. The parent's write end is
  // already closed here, as otherwise readAnswer would never see the end of the output.
  if (failed != 0) {
    ::close(out[0]);
    return writtenUnread(folder, widen(std::strerror(failed)));
  }
  std::string answer;
  const bool ended = readAnswer(out[0], answer);
  ::close(out[0]);
  // A stuck reader has to be killed first, or the waitpid below could block for good.
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the signal, because the SIGKILL sent above would otherwise read as a loader
  // crash and refuse the save.
  if (!ended) return writtenUnread(folder, L"the load did not end");
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGXCPU)
      return refused(
          wformat(L"loading it takes more than %i s of processor time", kReadBackProcessorSeconds));
    return refused(wformat(L"the game's loader stops on it (%s)", widen(strsignal(sig))));
  }
  if (answer == "ok") return sLoadResult::success();
  constexpr std::string_view kRefused = "refused ";
  if (answer.starts_with(kRefused)) {
    std::wstring reason = fromUtf8(answer.substr(kRefused.size()));
    // refused() adds its own prefix: "refused ERROR: bad key" is cut to "bad key" first, so
    // "ERROR: " appears once.
    if (reason.starts_with(L"ERROR: ")) reason.erase(0, 7);
    return refused(reason);
  }
  return refused(wformat(L"the game's loader ended without an answer (status %i)",
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}

}  // namespace vh
