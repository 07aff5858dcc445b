#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/detail/sandbox.h"
#include "test_util.h"

extern char** environ;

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

// The decoder's check run with these arguments after --check-sandbox: its wait status.
int decoderCheck(const std::vector<std::string>& arguments) {
  const std::string program = vhtest::binaryDir() + "/varnhold_decoder";
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--check-sandbox")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// What the decoder could do with the given parts of its sandbox, as its bits.
int whatTheDecoderCouldDo(const std::string& parts, const std::string& file, int port) {
  const int status = decoderCheck({parts, file, "/bin/true", std::to_string(port)});
  if (!WIFEXITED(status)) return -1;
  // Exit code 0: the program it started in its own place ran.
  if (WEXITSTATUS(status) == 0)
    return kOpenedTheFile | kStartedTheProgram | kReachedTheSocket | kStartedAThread;
  return WEXITSTATUS(status) - kSandboxCheckExit;
}

// Each part of the sandbox alone and both together refuse the decoder a file, a program and a TCP
// socket (Landlock before its ABI 4 knows no network rights) and leave it its threads; without
// them it can do all of it, so the check itself is sound.
TEST(DecoderSandbox, RefusesAFileAProgramAndASocketWhereTheKernelHasIt) {
  const sSandboxSupport kernel = sandboxSupport();
  vhtest::TempDir dir;
  const std::string file = (dir / "a file.txt").string();
  vhtest::writeFile(file, "anything");
  Listener listener;
  ASSERT_GT(listener.port, 0);
  const int all = kOpenedTheFile | kStartedTheProgram | kReachedTheSocket | kStartedAThread;
  const struct {
    const char* parts;
    bool present;
    int expected;
  } cases[] = {
      {"none", true, all},
      {"landlock", kernel.landlockAbi > 0,
       kStartedAThread | (kernel.landlockAbi >= 4 ? 0 : kReachedTheSocket)},
      {"seccomp", kernel.seccomp, kStartedAThread},
      {"both", kernel.landlockAbi > 0 || kernel.seccomp,
       kStartedAThread | (kernel.seccomp || kernel.landlockAbi >= 4 ? 0 : kReachedTheSocket)},
  };
  bool checked = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    if (!c.present) continue;
    checked = checked || c.expected != all;
    EXPECT_EQ(whatTheDecoderCouldDo(c.parts, file, listener.port), c.expected);
  }
  if (!checked) GTEST_SKIP() << "this kernel offers neither Landlock nor seccomp";
}

// A call by another architecture's numbers would pass a filter of x86-64's: the filter ends the
// process at the first.
TEST(DecoderSandbox, EndsTheDecoderAtAnotherArchitecturesCall) {
  if (!sandboxSupport().seccomp) GTEST_SKIP() << "this kernel offers no seccomp";
  const int free = decoderCheck({"none", "--foreign-call"});
  EXPECT_TRUE(WIFEXITED(free) && WEXITSTATUS(free) == kSandboxCheckExit) << free;
  const int filtered = decoderCheck({"seccomp", "--foreign-call"});
  EXPECT_TRUE(WIFSIGNALED(filtered) && WTERMSIG(filtered) == SIGSYS) << filtered;
}

}  // namespace
