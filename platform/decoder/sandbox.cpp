// The decoder's sandbox: Landlock with no rule, so that no path can be opened or made and no TCP
// port reached, and a seccomp filter refusing the calls that open files, start programs, reach
// sockets or other processes. Each is entered where the kernel has it; no new privileges first.
#include "platform/detail/sandbox.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace plat::detail {

namespace {

// The rights each Landlock ABI knows (the system's headers may be older than the kernel).
constexpr uint64_t kFsRightsOfAbi1 = (uint64_t{1} << 13) - 1;  // execute ... make a symbolic link
constexpr uint64_t kFsRefer = uint64_t{1} << 13;               // ABI 2
constexpr uint64_t kFsTruncate = uint64_t{1} << 14;            // ABI 3
constexpr uint64_t kFsIoctlDev = uint64_t{1} << 15;            // ABI 5
constexpr uint64_t kNetBindAndConnectTcp = 3;                  // ABI 4
constexpr uint64_t kScopeAbstractUnixSocket = 1;               // ABI 6

// The kernel's ruleset attribute, as long as the ABI takes it.
struct sRulesetAttr {
  uint64_t handledAccessFs = 0;
  uint64_t handledAccessNet = 0;
  uint64_t scoped = 0;
};

bool enterLandlock(int abi) {
  sRulesetAttr attr;
  attr.handledAccessFs = kFsRightsOfAbi1 | (abi >= 2 ? kFsRefer : 0) | (abi >= 3 ? kFsTruncate : 0) |
                         (abi >= 5 ? kFsIoctlDev : 0);
  size_t size = offsetof(sRulesetAttr, handledAccessNet);
  if (abi >= 4) {
    attr.handledAccessNet = kNetBindAndConnectTcp;
    size = offsetof(sRulesetAttr, scoped);
  }
  if (abi >= 6) {
    // The one reach of a local socket by name that the filesystem rights do not cover.
    attr.scoped = kScopeAbstractUnixSocket;
    size = sizeof attr;
  }
  // Every right handled and no rule granting any: nothing below the root is reachable.
  const long ruleset = syscall(SYS_landlock_create_ruleset, &attr, size, 0);
  if (ruleset < 0) return false;
  const bool entered = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(static_cast<int>(ruleset));
  return entered;
}

// The calls refused with EPERM whatever their arguments.
constexpr int kRefusedCalls[] = {
    SYS_execve,
    SYS_execveat,
    SYS_open,
    SYS_openat,
    SYS_openat2,
    SYS_creat,
    SYS_open_by_handle_at,
    SYS_socket,
    SYS_connect,
    SYS_bind,
    SYS_listen,
    SYS_accept,
    SYS_accept4,
    SYS_ptrace,
    SYS_process_vm_readv,
    SYS_process_vm_writev,
    SYS_pidfd_getfd,
    SYS_fork,
    SYS_vfork,
    // Its rings would make the refused calls out of the filter's sight.
    SYS_io_uring_setup,
    SYS_io_uring_enter,
    SYS_io_uring_register,
};

sock_filter statement(uint16_t code, uint32_t k) { return BPF_STMT(code, k); }
sock_filter jump(uint16_t code, uint32_t k, uint8_t ifTrue, uint8_t ifFalse) {
  return BPF_JUMP(code, k, ifTrue, ifFalse);
}

std::vector<sock_filter> filterProgram() {
  constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
  constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  constexpr uint32_t kNoSuchCall = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
  constexpr uint32_t kX32CallBit = 0x40000000;
  std::vector<sock_filter> p;
  // Another architecture's calls have other numbers: the process ends at the first.
  p.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  p.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
  p.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  p.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  p.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, kX32CallBit, 0, 1));
  p.push_back(statement(BPF_RET | BPF_K, kRefuse));
  for (const int call : kRefusedCalls) {
    p.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    p.push_back(statement(BPF_RET | BPF_K, kRefuse));
  }
  // clone3 keeps its flags in memory the filter cannot read: refused as unknown, so the C library
  // falls back to clone, whose flags it reads.
  p.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1));
  p.push_back(statement(BPF_RET | BPF_K, kNoSuchCall));
  // A thread (the codec's) shares the process; any other clone makes a new one.
  p.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 3));
  p.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
  p.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0));
  p.push_back(statement(BPF_RET | BPF_K, kRefuse));
  p.push_back(statement(BPF_RET | BPF_K, kAllow));
  return p;
}

bool enterSeccomp() {
  std::vector<sock_filter> program = filterProgram();
  sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
  return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &fprog) == 0;
}

bool opensTheFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool startsTheProgram(const char* program) {
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The codec's threads are started as the C library starts any: past the filter's clone3.
bool startsAThread() {
  pthread_t thread{};
  if (pthread_create(
          &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0)
    return false;
  return pthread_join(thread, nullptr) == 0;
}

bool reachesTheSocket(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool reached = ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  ::close(s);
  return reached;
}

}  // namespace

sSandboxSupport enterSandbox(const sSandboxParts& parts) {
  const sSandboxSupport kernel = sandboxSupport();
  sSandboxSupport entered;
  // Neither part may be entered without it, and nothing run later gains privileges.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return entered;
  if (parts.landlock && kernel.landlockAbi > 0 && enterLandlock(kernel.landlockAbi))
    entered.landlockAbi = kernel.landlockAbi;
  entered.seccomp = parts.seccomp && kernel.seccomp && enterSeccomp();
  return entered;
}

int checkSandbox(int argc, char** argv) {
  const bool foreignCall = argc == 4 && std::strcmp(argv[3], "--foreign-call") == 0;
  if (argc != 6 && !foreignCall) return 2;
  const std::string parts = argv[2];
  enterSandbox({parts == "landlock" || parts == "both", parts == "seccomp" || parts == "both"});
  if (foreignCall) {
    // getpid by the 32-bit x86 convention: its numbers mean other calls than x86-64's.
    long pid = 20;
    asm volatile("int $0x80" : "+a"(pid) : : "memory", "r8", "r9", "r10", "r11");
    return kSandboxCheckExit;
  }
  int worked = 0;
  if (opensTheFile(argv[3])) worked |= kOpenedTheFile;
  if (reachesTheSocket(std::atoi(argv[5]))) worked |= kReachedTheSocket;
  if (startsTheProgram(argv[4])) worked |= kStartedTheProgram;
  if (startsAThread()) worked |= kStartedAThread;
  // Last: started in place, the program's own exit code (0) tells the asker it ran.
  char* programArgv[] = {argv[4], nullptr};
  ::execve(argv[4], programArgv, environ);
  return kSandboxCheckExit + worked;
}

}  // namespace plat::detail
