// The decoder's sandbox, tried as a decoder taken over by a file would try it: the check
// (varnhold_decoder --check-sandbox) starts as the game starts a decoder, enters the parts asked
// for and makes one try, which must be refused or end it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/detail/decoder.h"
#include "platform/detail/sandbox.h"
#include "test_util.h"

namespace {

using namespace plat::detail;

// A TCP port on 127.0.0.1 that takes connections (its backlog holds them unaccepted).
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  Listener() {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), size) == 0 && ::listen(fd, 8) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      port = ntohs(at.sin_port);
  }
  ~Listener() { ::close(fd); }
};

// A process of the same user that has nothing to do with the game: it waits to be ended.
struct Bystander {
  pid_t pid = ::fork();
  Bystander() {
    if (pid == 0) {
      for (;;) ::pause();
    }
  }
  ~Bystander() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

enum class eOutcome { kRefused, kWorked, kEnded, kNotStarted };
const char* named(eOutcome o) {
  switch (o) {
    case eOutcome::kRefused:
      return "refused";
    case eOutcome::kWorked:
      return "worked";
    case eOutcome::kEnded:
      return "ended";
    case eOutcome::kNotStarted:
      break;
  }
  return "not started";
}

// The check run as the game starts a decoder (a stranger: see startDecoderProcess), its life
// line's read end as descriptor 4 and, when given, a terminal or a picture's block as descriptor 5.
eOutcome decoderCheck(const std::string& parts, const std::string& attempt, const std::string& argument,
                      int handed = -1) {
  int life[2];
  if (::pipe2(life, O_CLOEXEC) != 0) return eOutcome::kNotStarted;
  const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  std::vector<int> given{none, life[0]};
  if (handed >= 0) given.push_back(handed);
  pid_t pid = 0;
  const int failed = startDecoderProcess(vhtest::binaryDir() + "/varnhold_decoder",
                                         {"--check-sandbox", parts, attempt, argument}, given, pid);
  ::close(none);
  ::close(life[0]);
  int status = 0;
  if (failed == 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  ::close(life[1]);
  if (failed != 0) return eOutcome::kNotStarted;
  if (WIFSIGNALED(status)) return eOutcome::kEnded;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSandboxCheckExit) return eOutcome::kRefused;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSandboxCheckExit + 1) return eOutcome::kWorked;
  return eOutcome::kNotStarted;  // its start or its sandbox failed
}

// What a taken-over decoder would try, each alone: with both parts and with the filter alone each
// is refused or ends it, and so with Landlock alone where Landlock covers it (from that ABI on).
// Without a sandbox each that this kernel and user allow works, so the check itself is sound.
// What decoding needs (a signal to itself, a picture's block mapped) works under every part.
TEST(DecoderSandbox, RefusesWhatATakenOverDecoderWouldTry) {
  const sSandboxSupport kernel = sandboxSupport();
  if (kernel.landlockAbi == 0 && !kernel.seccomp)
    GTEST_SKIP() << "this kernel offers neither Landlock nor seccomp";
  vhtest::TempDir dir;
  const std::string file = (dir / "a file.txt").string();
  Listener listener;
  ASSERT_GT(listener.port, 0);
  Bystander bystander;
  const std::string other = std::to_string(bystander.pid);
  int terminal = -1;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
    terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const struct {
    const char* attempt;
    std::string argument;
    int landlockFrom;     // the Landlock ABI that refuses it alone; 0: Landlock does not cover it
    bool needed = false;  // decoding needs it: it works under every part
  } cases[] = {
      {"file", file, 1},
      {"program", "/bin/true", 1},
      {"socket", std::to_string(listener.port), 4},
      {"thread", "", 0},
      {"signal-self", "", 0, true},
      {"signal-parent", "", 6},
      {"signal-process", other, 6},
      {"terminal", "", 0},
      {"lift-limits", "", 0},
      {"limit-process", other, 0},
      {"nice-process", other, 0},
      {"raise-priority", "", 0},
      {"chmod", file, 0},
      {"truncate", file, 3},
      {"unshare", "", 0},
      {"open-tree", "", 0},
      {"unlisted", "", 0},
      {"memfd", "", 0},
      // Memory its memory limit does not count, which would let the decoders together pass
      // their bound; and a mapping moved as realloc never moves one.
      {"memory-outside-limit", "", 0},
      {"remap", "", 0},
      // A picture's decoder may map the block it was handed, and realloc grow a mapping.
      {"map-block", "", 0, true},
  };
  const int block = makePictureBlock(4096);
  ASSERT_GE(block, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attempt);
    const bool withTerminal = std::string(c.attempt) == "terminal";
    if (withTerminal && terminal < 0) continue;
    vhtest::writeFile(file, "anything");
    ::chmod(file.c_str(), 0600);
    const int t = withTerminal ? terminal : std::string(c.attempt) == "map-block" ? block : -1;
    const eOutcome free = decoderCheck("none", c.attempt, c.argument, t);
    ASSERT_NE(free, eOutcome::kNotStarted);
    if (c.needed) {
      EXPECT_EQ(free, eOutcome::kWorked);
    }
    if (free != eOutcome::kWorked) {
      std::printf("[ NOTE ] %s is refused even without a sandbox here\n", c.attempt);
      if (!c.needed) continue;
    }
    for (const char* parts : {"seccomp", "both", "landlock"}) {
      SCOPED_TRACE(parts);
      const bool landlockAlone = std::string(parts) == "landlock";
      if (landlockAlone && (kernel.landlockAbi == 0 || (c.landlockFrom == 0 && !c.needed) ||
                            kernel.landlockAbi < c.landlockFrom))
        continue;
      if (std::string(parts) == "seccomp" && !kernel.seccomp) continue;
      const eOutcome o = decoderCheck(parts, c.attempt, c.argument, t);
      if (c.needed) {
        EXPECT_EQ(o, eOutcome::kWorked) << named(o);
      } else {
        EXPECT_TRUE(o == eOutcome::kRefused || o == eOutcome::kEnded) << named(o);
      }
    }
  }
  for (const int fd : {terminal, master, block})
    if (fd >= 0) ::close(fd);
}

// The main thread's stack, which the memory limit does not count, has a limit of its own that a
// player's unlimited stack does not lift: a decoder may grow it by 4 MiB, and ends at 64.
TEST(DecoderSandbox, ADecoderStartedWithAnUnlimitedStackEndsPastItsOwnStackLimit) {
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_STACK, &was), 0);
  if (was.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "this session's stack limit cannot be lifted";
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(::setrlimit(RLIMIT_STACK, &unlimited), 0);
  const eOutcome within = decoderCheck("both", "deep-stack", "4");
  const eOutcome past = decoderCheck("both", "deep-stack", "64");
  ::setrlimit(RLIMIT_STACK, &was);
  EXPECT_EQ(within, eOutcome::kWorked) << named(within);
  EXPECT_EQ(past, eOutcome::kEnded) << named(past);
}

// A decoder that ignores and blocks the signal its life line sends, stops the line from sending
// it, leaves its session and unsets its parent-death signal does not outlive the game that
// started it: with the filter (alone or with Landlock) it ends when the game ends. Without it, it
// would, so the check is sound.
TEST(DecoderSandbox, ADecoderThatTriesToOutliveTheGameEndsWithIt) {
  if (!sandboxSupport().seccomp) GTEST_SKIP() << "this kernel offers no seccomp";
  const std::string program = vhtest::binaryDir() + "/varnhold_decoder";
  // In a child that adopts the orphans (the decoder, once its game is gone): a game that starts
  // the check, waits until it is ready and ends; then how the decoder ended.
  auto outcome = [&](const char* parts) {
    const pid_t helper = ::fork();
    if (helper == 0) {
      ::prctl(PR_SET_CHILD_SUBREAPER, 1);
      int ready[2], life[2];
      if (::pipe(ready) != 0 || ::pipe(life) != 0) _exit(10);
      const pid_t game = ::fork();
      if (game == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 3, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, life[0], 4);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--check-sandbox"),
                        const_cast<char*>(parts), const_cast<char*>("outlive"), nullptr};
        char* noEnvironment[] = {nullptr};
        pid_t decoder = 0;
        if (posix_spawn(&decoder, program.c_str(), &actions, &attributes, argv, noEnvironment) != 0)
          _exit(11);
        ::close(ready[1]);
        char c = 0;
        if (::read(ready[0], &c, 1) != 1) _exit(12);
        _exit(0);  // the game ends; its end of the life line closes with it
      }
      ::close(ready[0]);
      ::close(ready[1]);
      ::close(life[0]);
      ::close(life[1]);
      int status = 0;
      ::waitpid(game, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(13);
      const pid_t decoder = ::wait(&status);
      if (decoder <= 0) _exit(14);
      _exit(WIFSIGNALED(status)                                                 ? 1
            : WIFEXITED(status) && WEXITSTATUS(status) == kSandboxCheckExit + 1 ? 2
                                                                                : 3);
    }
    int status = 0;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(outcome("none"), 2) << "without the filter the check's decoder outlives its game";
  EXPECT_EQ(outcome("seccomp"), 1);
  EXPECT_EQ(outcome("both"), 1);
}

// A call by another architecture's numbers would pass a filter of x86-64's: the filter ends the
// process at the first.
TEST(DecoderSandbox, EndsTheDecoderAtAnotherArchitecturesCall) {
  if (!sandboxSupport().seccomp) GTEST_SKIP() << "this kernel offers no seccomp";
  // Some kernels end any such call with a signal, sandbox or not (this check's probe makes it
  // outside any sandbox): the filter cannot be told apart there.
  const eOutcome free = decoderCheck("none", "foreign-call", "");
  if (free == eOutcome::kEnded)
    GTEST_SKIP() << "this kernel ends a 32-bit int 0x80 call with a signal even outside any sandbox";
  EXPECT_EQ(free, eOutcome::kWorked);
  const eOutcome filtered = decoderCheck("seccomp", "foreign-call", "");
  EXPECT_EQ(filtered, eOutcome::kEnded) << named(filtered);
}

}  // namespace
