#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

// The decoder's check run with the given parts of its sandbox: what it could do, as its bits.
int whatTheDecoderCouldDo(const std::string& parts, const std::string& file, int port) {
  const std::string program = vhtest::binaryDir() + "/varnhold_decoder", portText = std::to_string(port);
  const char* argv[] = {program.c_str(), "--check-sandbox", parts.c_str(), file.c_str(),
                        "/bin/true",     portText.c_str(),  nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return -1;
  // Exit code 0: the program it started in its own place ran.
  if (WEXITSTATUS(status) == 0) return kOpenedTheFile | kStartedTheProgram | kReachedTheSocket;
  return WEXITSTATUS(status) - kSandboxCheckExit;
}

// Each part of the sandbox alone and both together refuse the decoder a file, a program and a TCP
// socket (Landlock before its ABI 4 knows no network rights); without them it can do all three,
// so the check itself is sound.
TEST(DecoderSandbox, RefusesAFileAProgramAndASocketWhereTheKernelHasIt) {
  const sSandboxSupport kernel = sandboxSupport();
  vhtest::TempDir dir;
  const std::string file = (dir / "a file.txt").string();
  vhtest::writeFile(file, "anything");
  Listener listener;
  ASSERT_GT(listener.port, 0);
  const int all = kOpenedTheFile | kStartedTheProgram | kReachedTheSocket;
  const struct {
    const char* parts;
    bool present;
    int expected;
  } cases[] = {
      {"none", true, all},
      {"landlock", kernel.landlockAbi > 0, kernel.landlockAbi >= 4 ? 0 : kReachedTheSocket},
      {"seccomp", kernel.seccomp, 0},
      {"both", kernel.landlockAbi > 0 || kernel.seccomp,
       kernel.seccomp || kernel.landlockAbi >= 4 ? 0 : kReachedTheSocket},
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

}  // namespace
