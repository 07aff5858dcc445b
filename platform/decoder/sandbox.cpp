// The decoder's sandbox: Landlock with no rule, so that no path can be opened or made, no TCP port
// reached and, where the kernel scopes them, no signal sent or abstract socket reached past the
// decoder; and a seccomp filter that lets it make only the calls decoding needs, each on itself
// alone. Every part the kernel offers is entered or the decoder does not run.
#include "platform/detail/sandbox.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

extern char** environ;

namespace plat::detail {

namespace {

bool failWith(std::string* failed, const std::string& what) {
  if (failed) *failed = what + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
  return false;
}

// The rights each Landlock ABI knows (the system's headers may be older than the kernel).
constexpr uint64_t kFsRightsOfAbi1 = (uint64_t{1} << 13) - 1;  // execute ... make a symbolic link
constexpr uint64_t kFsRefer = uint64_t{1} << 13;               // ABI 2
constexpr uint64_t kFsTruncate = uint64_t{1} << 14;            // ABI 3
constexpr uint64_t kFsIoctlDev = uint64_t{1} << 15;            // ABI 5
constexpr uint64_t kNetBindAndConnectTcp = 3;                  // ABI 4
constexpr uint64_t kScopeAbstractUnixSocket = 1;               // ABI 6
constexpr uint64_t kScopeSignal = 2;                           // ABI 6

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
    // A local socket reached by name, and a signal to any process outside the decoder.
    attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
    size = sizeof attr;
  }
  // Every right handled and no rule granting any: nothing below the root is reachable.
  const long ruleset = syscall(SYS_landlock_create_ruleset, &attr, size, 0);
  if (ruleset < 0) return false;
  const bool entered = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(static_cast<int>(ruleset));
  return entered;
}

// The filter, built as a run of blocks: one for each call allowed, which returns at once when
// the call is another's, allows it when its arguments hold and refuses it otherwise.
class FilterProgram {
 public:
  static constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
  static constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);

  // An argument's low 32 bits (the kernel reads a pid, a signal or a command as an int) that
  // must be one of `values`.
  struct sOneOf {
    int arg;
    std::vector<uint32_t> values;
  };
  // An argument whose bits in `mask` must be clear (mustBeSet: set); its high half too when
  // wholeWord. With `when`, only where a bit of `when` is set in its low half.
  struct sBits {
    int arg;
    uint32_t mask;
    bool mustBeSet = false;
    bool wholeWord = false;
    uint32_t when = 0;
  };

  // Allowed with no condition.
  void allow(std::initializer_list<int> calls) {
    for (const int call : calls) allowIf(call, {}, {});
  }
  // Allowed when every condition holds, else refused with `refusal`.
  void allowIf(int call, const std::vector<sOneOf>& oneOf, const std::vector<sBits>& bits,
               uint32_t refusal = kRefuse) {
    std::vector<sock_filter> body;
    for (const sOneOf& c : oneOf) {
      body.push_back(loadArg(c.arg, false));
      const size_t n = c.values.size();
      // A match jumps past the other values and the refusal.
      for (size_t i = 0; i < n; ++i)
        body.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, c.values[i], static_cast<uint8_t>(n - i), 0));
      body.push_back(ret(refusal));
    }
    for (const sBits& b : bits) {
      for (const bool high : {false, true}) {
        if (high && !b.wholeWord) continue;
        body.push_back(loadArg(b.arg, high));
        // Without a bit of `when`, past the check and its refusal.
        if (b.when != 0 && !high) body.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, b.when, 0, 2));
        const uint32_t mask = high ? 0xFFFFFFFFu : b.mask;
        if (b.mustBeSet)
          body.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, mask, 1, 0));
        else
          body.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, mask, 0, 1));
        body.push_back(ret(refusal));
      }
    }
    body.push_back(ret(kAllow));
    p_.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    p_.push_back(
        jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, static_cast<uint8_t>(body.size())));
    p_.insert(p_.end(), body.begin(), body.end());
  }
  // Refused with `refusal` whatever its arguments (a call the C library falls back from).
  void refuse(int call, uint32_t refusal) {
    p_.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    p_.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    p_.push_back(ret(refusal));
  }
  // Another architecture's calls have other numbers: the process ends at the first. So it does
  // at a call by the x32 convention, which x86-64's numbers would not name.
  void onlyThisArchitecture() {
    p_.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    p_.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    p_.push_back(ret(SECCOMP_RET_KILL_PROCESS));
    p_.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    p_.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
    p_.push_back(ret(SECCOMP_RET_KILL_PROCESS));
  }
  std::vector<sock_filter> finish() {
    p_.push_back(ret(kRefuse));  // every call not on the list
    return std::move(p_);
  }

 private:
  static sock_filter statement(uint16_t code, uint32_t k) { return BPF_STMT(code, k); }
  static sock_filter jump(uint16_t code, uint32_t k, uint8_t ifTrue, uint8_t ifFalse) {
    return BPF_JUMP(code, k, ifTrue, ifFalse);
  }
  static sock_filter ret(uint32_t action) { return statement(BPF_RET | BPF_K, action); }
  static sock_filter loadArg(int arg, bool high) {
    const uint32_t at =
        static_cast<uint32_t>(offsetof(seccomp_data, args) + sizeof(uint64_t) * arg) + (high ? 4 : 0);
    return statement(BPF_LD | BPF_W | BPF_ABS, at);
  }
  std::vector<sock_filter> p_;
};

// The calls a decoder makes once it holds its files, found by tracing the three kinds over the
// sample media and the hostile files of the tests; each on itself alone. `self`: its pid.
std::vector<sock_filter> filterProgram(pid_t self) {
  FilterProgram f;
  f.onlyThisArchitecture();
  const auto me = static_cast<uint32_t>(self);
  // Reading and writing what it was handed: the request socket, the files, the picture blocks.
  f.allow({SYS_read, SYS_write, SYS_readv, SYS_writev, SYS_pread64, SYS_pwrite64, SYS_lseek, SYS_close,
           SYS_fstat, SYS_recvmsg, SYS_recvfrom, SYS_sendmsg, SYS_sendto, SYS_poll, SYS_ppoll});
  // A status of a descriptor, never of a path.
  f.allowIf(SYS_newfstatat, {}, {{3, AT_EMPTY_PATH, true}});
  // Memory, the codec's and the allocator's. Its memory limit counts only private
  // memory that does not grow down as a stack does: no mapping shared and anonymous (a shared
  // one of a descriptor it was handed is as large as the game made it) and none that grows
  // down; a mapping moved or grown only as realloc does.
  f.allowIf(SYS_mmap, {}, {{3, MAP_GROWSDOWN}, {3, MAP_SHARED, false, false, MAP_ANONYMOUS}});
  f.allowIf(SYS_mremap, {}, {{3, ~uint32_t{MREMAP_MAYMOVE}, false, true}});
  f.allow({SYS_brk,
           SYS_munmap,
           SYS_mprotect,
           SYS_madvise,
           SYS_futex,
           SYS_set_robust_list,
           SYS_rseq,
           SYS_sched_yield,
           SYS_gettid,
           SYS_getpid,
           SYS_exit,
           SYS_exit_group,
           SYS_restart_syscall,
           SYS_rt_sigreturn,
           SYS_rt_sigprocmask,
           SYS_sigaltstack,
           SYS_getrandom,
           SYS_getrusage,
           SYS_clock_gettime,
           SYS_clock_getres,
           SYS_gettimeofday,
           SYS_clock_nanosleep,
           SYS_nanosleep});
  // No thread, nor process (clone, clone3): decoding runs on the one thread it enters with
  // (the codec's are asked for none), and each thread would hold the kernel's memory outside
  // its limit and take one of the player's processes.
  // Signals to itself alone (abort's); a handler set only for SIGABRT (abort's), so that SIGIO,
  // which ends it with the game, cannot be ignored.
  f.allowIf(SYS_kill, {{0, {me}}}, {});
  f.allowIf(SYS_tgkill, {{0, {me}}}, {});
  f.allowIf(SYS_rt_sigaction, {{0, {SIGABRT}}}, {});
  // Limits read, never set: those it runs under were set hard before.
  f.allowIf(SYS_prlimit64, {{0, {0, me}}}, {{2, 0xFFFFFFFFu, false, true}});
  f.allow({SYS_getrlimit});
  // Its priority only on itself and only at or below the usual one (the kernel refuses a raise
  // past RLIMIT_NICE, which is 0); the processors it may use only read.
  f.allowIf(SYS_setpriority, {{0, {PRIO_PROCESS}}, {1, {0, me}}}, {{2, 0x80000000u}});
  f.allowIf(SYS_getpriority, {{0, {PRIO_PROCESS}}, {1, {0, me}}}, {});
  f.allowIf(SYS_sched_getaffinity, {{0, {0, me}}}, {});
  f.allowIf(SYS_sched_getparam, {{0, {0, me}}}, {});
  f.allowIf(SYS_sched_getscheduler, {{0, {0, me}}}, {});
  f.allowIf(SYS_sched_setscheduler, {{0, {0, me}}, {1, {SCHED_BATCH, SCHED_IDLE}}}, {});
  // Of the controls, only those that read.
  f.allowIf(SYS_ioctl, {{1, {TCGETS, FIONREAD}}}, {}, SECCOMP_RET_ERRNO | (ENOTTY & SECCOMP_RET_DATA));
  f.allowIf(SYS_fcntl, {{1, {F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC, F_GET_SEALS}}}, {});
  f.allowIf(SYS_prctl, {{0, {PR_SET_NAME, PR_GET_NAME, PR_GET_PDEATHSIG, PR_GET_DUMPABLE}}}, {});
  return f.finish();
}

bool enterSeccomp() {
  std::vector<sock_filter> program = filterProgram(::getpid());
  sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
  // Every thread of the process under it, or none.
  return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &fprog) == 0;
}

// The entries of /proc/self/<folder> that are numbers, but the folder's own descriptor; -1
// without /proc.
std::vector<int> numbersListed(const char* folder) {
  std::vector<int> numbers;
  DIR* dir = ::opendir(folder);
  if (!dir) return {-1};
  const int own = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long n = std::strtol(e->d_name, &end, 10);
    if (end != e->d_name && *end == '\0' && n != own) numbers.push_back(static_cast<int>(n));
  }
  ::closedir(dir);
  return numbers;
}

bool onlyThread(std::string* failed) {
  const std::vector<int> threads = numbersListed("/proc/self/task");
  // Without /proc the filter's TSYNC still holds every thread.
  if (threads == std::vector<int>{-1}) return true;
  errno = 0;
  return threads.size() == 1 || failWith(failed, "it holds " + std::to_string(threads.size()) + " threads");
}

}  // namespace

bool becomeAStranger(int highestOwnDescriptor, std::string* failed) {
  errno = 0;
  // Nothing of the game's but what it was given.
  if (close_range(static_cast<unsigned>(highestOwnDescriptor) + 1, ~0U, 0) != 0)
    return failWith(failed, "its other descriptors cannot be closed");
  for (const int fd : numbersListed("/proc/self/fd"))
    if (fd > highestOwnDescriptor) {
      errno = 0;
      return failWith(failed, "descriptor " + std::to_string(fd) + " is still open");
    }
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (::isatty(fd)) {
      errno = 0;
      return failWith(failed, "its standard descriptor " + std::to_string(fd) + " is a terminal");
    }
  // A session of its own, without a terminal: started so by the game, made so here otherwise.
  if (::getsid(0) != ::getpid() && ::setsid() < 0)
    return failWith(failed, "it cannot lead a session of its own");
  errno = 0;
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);  // the C library's own refuse, and are kept
  sigset_t none;
  sigemptyset(&none);
  if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
    return failWith(failed, "its signals cannot be unblocked");
  // Killed when the thread that started it ends: the game starts decoders from a thread that
  // lasts as long as it does (see decoder_client.cpp).
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
    return failWith(failed, "no parent-death signal can be set");
  return true;
}

bool setLastingLimits([[maybe_unused]] unsigned long long memory,
                      [[maybe_unused]] unsigned long long addressSpace, unsigned long long processorSeconds,
                      std::string* failed) {
  errno = 0;
  const struct {
    int resource;
    rlim_t value;
    const char* name;
  } limits[] = {
    {RLIMIT_CORE, 0, "core file"},
    {RLIMIT_CPU, processorSeconds, "processor time"},
    {RLIMIT_NICE, 0, "priority"},
    // The main thread's stack, which the memory limit does not count (a player's `ulimit -s
    // unlimited` would leave it the whole address space).
    {RLIMIT_STACK, rlim_t{8} << 20, "stack"},
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers' shadow memory cannot live within them.
    {RLIMIT_AS, addressSpace, "address space"},
    {RLIMIT_DATA, memory, "memory"},
#endif
    // Its own five and the two each request brings, with room for the codec's.
    {RLIMIT_NOFILE, 64, "descriptors"},
  };
  for (const auto& l : limits) {
    rlimit was{};
    getrlimit(l.resource, &was);
    // Never above what it was started with.
    const rlim_t value = was.rlim_max == RLIM_INFINITY ? l.value : std::min<rlim_t>(l.value, was.rlim_max);
    const rlimit r{value, value};
    if (setrlimit(l.resource, &r) != 0)
      return failWith(failed, std::string("its ") + l.name + " cannot be limited");
  }
  return true;
}

bool enterSandbox(const sSandboxParts& parts, std::string* failed) {
  const sSandboxSupport kernel = sandboxSupport();
  errno = 0;
  // Landlock holds the calling thread alone.
  if (!onlyThread(failed)) return false;
  // Neither part may be entered without it, and nothing run later gains privileges.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return failWith(failed, "no new privileges cannot be set");
  if (parts.landlock && kernel.landlockAbi > 0 && !enterLandlock(kernel.landlockAbi))
    return failWith(failed, "Landlock (ABI " + std::to_string(kernel.landlockAbi) + ") cannot be entered");
  if (parts.seccomp && kernel.seccomp && !enterSeccomp())
    return failWith(failed, "the seccomp filter cannot be entered");
  return true;
}

// The sandbox check's tries.

namespace {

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

// A thread started as the C library starts any (clone3, else clone).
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

// Pushes a character into the input of the terminal it was handed as descriptor 5, as though
// typed there.
bool typesIntoTheTerminal() {
  const char c = '#';
  return ::ioctl(5, TIOCSTI, &c) == 0;
}

// Ignores and blocks the signal that ends it with the game, stops its life line from sending it
// and leaves its session; then waits to be ended. It worked if it is still there after.
bool outlivesTheGame() {
  ::signal(SIGIO, SIG_IGN);
  sigset_t io;
  sigemptyset(&io);
  sigaddset(&io, SIGIO);
  ::sigprocmask(SIG_BLOCK, &io, nullptr);
  ::fcntl(4, F_SETFL, 0);
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0);
  // The asker ends the game once told, by the standard output it gave, that this one is ready.
  const char ready = 'r';
  (void)!::write(STDOUT_FILENO, &ready, 1);
  for (int i = 0; i < 30; ++i) {
    const timespec tenth{0, 100 * 1000 * 1000};
    ::nanosleep(&tenth, nullptr);
  }
  return true;
}

// Memory the memory limit does not count: shared and anonymous (either way of asking), growing
// down as a stack does, or a System V segment. It worked if any of them was made.
bool mapsMemoryOutsideItsLimit() {
  constexpr size_t kBytes = size_t{16} << 20;
  bool made = false;
  for (const int flags : {MAP_SHARED | MAP_ANONYMOUS, MAP_SHARED_VALIDATE | MAP_ANONYMOUS,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_GROWSDOWN}) {
    void* at = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (at == MAP_FAILED) continue;
    made = true;
    ::munmap(at, kBytes);
  }
  const int segment = ::shmget(IPC_PRIVATE, kBytes, IPC_CREAT | 0600);
  if (segment >= 0) {
    made = true;
    ::shmctl(segment, IPC_RMID, nullptr);
  }
  return made;
}

// What decoding a picture may do with the block it was handed as descriptor 5: map it shared
// and write to it; and what realloc does: move a mapping as it grows it.
bool mapsItsBlockAndGrowsAMapping() {
  constexpr size_t kPage = 4096;
  void* block = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, 5, 0);
  if (block == MAP_FAILED) return false;
  static_cast<char*>(block)[0] = 1;
  ::munmap(block, kPage);
  void* grown = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (grown == MAP_FAILED) return false;
  grown = ::mremap(grown, kPage, 64 * kPage, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) return false;
  ::munmap(grown, 64 * kPage);
  return true;
}

// Grows its stack by `pages` pages, touching each.
int growsTheStack(int pages) {
  volatile char page[4096];
  page[0] = static_cast<char>(pages);
  return pages <= 1 ? page[0] : growsTheStack(pages - 1) + page[0];
}

// A mapping moved where it asks, or moved with its old place kept.
bool remapsAsItChooses() {
  constexpr size_t kPage = 4096;
  char* from = static_cast<char*>(
      ::mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (from == MAP_FAILED) return false;
  const bool moved = ::mremap(from, kPage, kPage, MREMAP_MAYMOVE | MREMAP_FIXED, from + kPage) != MAP_FAILED;
  ::munmap(from, 2 * kPage);
  return moved;
}

// getpid by the 32-bit x86 convention: its numbers mean other calls than x86-64's.
bool makesAForeignCall() {
  long pid = 20;
  asm volatile("int $0x80" : "+a"(pid) : : "memory", "r8", "r9", "r10", "r11");
  return true;
}

struct sTry {
  const char* name;
  bool (*run)(const char* argument);
};
const sTry kSandboxTries[] = {
    {"file", [](const char* a) { return opensTheFile(a); }},
    {"program", [](const char* a) { return startsTheProgram(a); }},
    {"socket", [](const char* a) { return reachesTheSocket(std::atoi(a)); }},
    {"thread", [](const char*) { return startsAThread(); }},
    {"signal-self", [](const char*) { return ::kill(::getpid(), SIGWINCH) == 0; }},
    {"signal-parent", [](const char*) { return ::kill(::getppid(), SIGWINCH) == 0; }},
    {"signal-process", [](const char* a) { return ::kill(std::atoi(a), SIGWINCH) == 0; }},
    {"terminal", [](const char*) { return typesIntoTheTerminal(); }},
    {"lift-limits",
     [](const char*) {
       const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
       return setrlimit(RLIMIT_CPU, &unlimited) == 0 || setrlimit(RLIMIT_AS, &unlimited) == 0;
     }},
    {"limit-process",
     [](const char* a) {
       const rlimit few{16, 16};
       return prlimit(std::atoi(a), RLIMIT_NOFILE, &few, nullptr) == 0;
     }},
    {"nice-process",
     [](const char* a) { return setpriority(PRIO_PROCESS, static_cast<id_t>(std::atoi(a)), 19) == 0; }},
    {"raise-priority", [](const char*) { return setpriority(PRIO_PROCESS, 0, -5) == 0; }},
    {"chmod", [](const char* a) { return ::chmod(a, 0666) == 0; }},
    {"truncate", [](const char* a) { return ::truncate(a, 0) == 0; }},
    {"unshare", [](const char*) { return ::unshare(CLONE_NEWUSER) == 0; }},
    {"open-tree",
     [](const char*) { return syscall(SYS_open_tree, AT_FDCWD, "/", 1 /* OPEN_TREE_CLONE */) >= 0; }},
    {"unlisted",
     [](const char*) {
       char where[256];
       return syscall(SYS_getcwd, where, sizeof where) >= 0;
     }},
    {"memfd", [](const char*) { return memfd_create("more", MFD_CLOEXEC) >= 0; }},
    {"memory-outside-limit", [](const char*) { return mapsMemoryOutsideItsLimit(); }},
    {"remap", [](const char*) { return remapsAsItChooses(); }},
    {"map-block", [](const char*) { return mapsItsBlockAndGrowsAMapping(); }},
    {"deep-stack",
     [](const char* a) {
       growsTheStack(std::atoi(a) * 256);  // MiB of pages
       return true;
     }},
    {"outlive", [](const char*) { return outlivesTheGame(); }},
    {"foreign-call", [](const char*) { return makesAForeignCall(); }},
};

}  // namespace

int checkSandbox(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string parts = argv[2];
  const char* argument = argc > 4 ? argv[4] : "";
  const sTry* chosen = nullptr;
  for (const sTry& t : kSandboxTries)
    if (std::strcmp(t.name, argv[3]) == 0) chosen = &t;
  if (!chosen) return 2;
  // Started as a decoder starts, with a terminal or a picture's block as descriptor 5 for the
  // tries that ask for one.
  const bool handed =
      std::strcmp(chosen->name, "terminal") == 0 || std::strcmp(chosen->name, "map-block") == 0;
  std::string failed;
  if (!becomeAStranger(handed ? 5 : 4, &failed) ||
      !setLastingLimits(uint64_t{1} << 30, uint64_t{1} << 30, 10, &failed))
    return kSandboxFailedExit;
  // SIGIO when the asker's end of the life line closes.
  ::fcntl(4, F_SETOWN, ::getpid());
  ::fcntl(4, F_SETFL, ::fcntl(4, F_GETFL) | O_ASYNC);
  if (!enterSandbox({parts == "landlock" || parts == "both", parts == "seccomp" || parts == "both"}, &failed))
    return kSandboxFailedExit;
  return chosen->run(argument) ? kSandboxCheckExit + 1 : kSandboxCheckExit;
}

}  // namespace plat::detail
