// The game's side of its decoders: each started as a stranger from a thread that lasts, asked
// over its socket and read under deadlines the game keeps on the decoder's own processor clock
// and on the wall clock, and signalled only through its pidfd.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

#include "platform/detail/decoder.h"
#include "platform/detail/sandbox.h"
#include "platform/framework.h"
#include "platform/media/media_codec.h"

namespace plat::detail {

namespace {
std::mutex g_limitsLock;
sDecoderLimits g_limits;

// A descriptor above the three standard ones and the decoder's own two, so that placing those in
// the child never meets it.
int aboveTheDecodersOwn(int fd) {
  if (fd < 0) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return moved;
}

std::string signalName(int signal) {
  const char* name = sigdescr_np(signal);
  return name ? name : "signal " + std::to_string(signal);
}

// The signals another program (a user's kill, the system's out-of-memory killer) ends a process
// with, as against those a decoder's own fault or limit raises.
bool sentFromOutside(int signal) {
  for (const int s : {SIGKILL, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM})
    if (signal == s) return true;
  return false;
}

int64_t nanoseconds(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return -1;
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The thread every decoder is started from. A decoder is killed when the thread that started it
// ends (its parent-death signal, which the game's threads that come and go would fire early), so
// one thread that lasts as long as the game starts them all. A forked child starts its own.
class Starter {
 public:
  // Runs `job` on the starter's thread and waits for it.
  void run(const std::function<void()>& job) {
    bool finished = false;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (!thread_.joinable())
        thread_ = std::thread([this, generation = ++generation_] { serve(generation); });
      jobs_.push_back([&] {
        job();
        std::lock_guard<std::mutex> done(lock_);
        finished = true;
      });
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> g(lock_);
    wake_.wait(g, [&] { return finished; });
  }
  // Its thread ends (and with it every decoder it started) once it has started those asked for;
  // the next start begins another.
  void end() {
    std::thread ending;
    {
      std::lock_guard<std::mutex> g(lock_);
      ended_ = generation_;
      ending.swap(thread_);
    }
    wake_.notify_all();
    if (ending.joinable()) ending.join();
  }

 private:
  void serve(uint64_t generation) {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
      wake_.wait(g, [&] { return ended_ >= generation || !jobs_.empty(); });
      if (jobs_.empty()) return;  // ended, with nothing left to start
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      g.unlock();
      job();
      g.lock();
      wake_.notify_all();
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
  // Each thread is numbered; those up to ended_ end once no job waits.
  uint64_t generation_ = 0, ended_ = 0;
};

std::atomic<pid_t> g_starterOwner{0};
Starter* g_starter = nullptr;  // the owner's; a forked child's parent's is left as it was

Starter& starter() {
  static std::mutex lock;
  // A forked child has the parent's starter without its thread: it leaves it and makes its own.
  if (g_starterOwner.load() != ::getpid()) {
    std::lock_guard<std::mutex> g(lock);
    if (g_starterOwner.load() != ::getpid()) {
      g_starter = new Starter;  // never destroyed: a decoder may be started during the exit
      g_starterOwner = ::getpid();
    }
  }
  return *g_starter;
}

// The game's signals are its own: an ignored SIGCHLD (inherited from whatever started the game)
// would reap the decoders unasked, telling their ends wrongly and freeing their numbers.
void takeBackChildSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction was {};
    if (sigaction(SIGCHLD, nullptr, &was) == 0 &&
        (was.sa_handler == SIG_IGN || (was.sa_flags & SA_NOCLDWAIT))) {
      struct sigaction fresh {};
      fresh.sa_handler = SIG_DFL;
      sigemptyset(&fresh.sa_mask);
      sigaction(SIGCHLD, &fresh, nullptr);
    }
  });
}

// Starts `program` with `argv` as a stranger to the game: standard descriptors on /dev/null, a
// session of its own without a terminal, no environment, every signal at its default and none
// blocked, and `given` placed as descriptors 3, 4, ... (the decoder closes any other it finds).
int startStranger(const std::string& program, char* const* argv, const std::vector<int>& given, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (size_t i = 0; i < given.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, given[i], kRequestSocket + static_cast<int>(i));
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* noEnvironment[] = {nullptr};
  int failed = 0;
  starter().run(
      [&] { failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, noEnvironment); });
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed;
}
}  // namespace

void endDecoderStarter() {
  if (g_starterOwner.load() == ::getpid()) g_starter->end();
}

int startDecoderProcess(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<int>& given, pid_t& pid) {
  takeBackChildSignals();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return startStranger(program, argv.data(), given, pid);
}

int makePictureBlock(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(INT64_MAX)) return -1;
  // A block past the session's file-size limit (ulimit -f) is refused by its error, not by the
  // signal that would end the game.
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGXFSZ, SIG_IGN); });
  const int fd = memfd_create("varnhold picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0 ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void setDecoderLimits(const sDecoderLimits& limits) {
  {
    std::lock_guard<std::mutex> g(g_limitsLock);
    g_limits = limits;
  }
  // The decoders kept run under the old limits: the next files get new ones.
  pictureDecoders().stopAll();
  stopEffectDecoders();
  stopStreamDecoders();
}

sDecoderLimits decoderLimits() {
  std::lock_guard<std::mutex> g(g_limitsLock);
  return g_limits;
}

namespace {
std::mutex g_programLock;
std::string g_programForTests;  // under g_programLock
}  // namespace

void setDecoderProgramForTests(const std::string& path) {
  std::lock_guard<std::mutex> g(g_programLock);
  g_programForTests = path;
}

namespace {
// The memory the running decoders have taken of kMostDecodersMemory.
struct sDecoderRoom {
  std::mutex lock;
  std::condition_variable freed;
  uint64_t held = 0;
};
sDecoderRoom& decoderRoom() {
  static auto* room = new sDecoderRoom;  // decoders may end in exit handlers
  return *room;
}
}  // namespace

uint64_t decoderMemory(eDecoderKind kind, bool stream) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  switch (kind) {
    case eDecoderKind::kPicture:
      return 176 * kMiB;
    case eDecoderKind::kWav:
      return (stream ? 32 : 80) * kMiB;
    case eDecoderKind::kCodec:
      return (stream ? 128 : 112) * kMiB;
  }
  return 0;
}

uint64_t decodersMemoryHeld() {
  std::lock_guard<std::mutex> g(decoderRoom().lock);
  return decoderRoom().held;
}

namespace {
// Those kept unused, ended so that a decoder needed now has their memory.
void letGoOfKeptDecoders() {
  pictureDecoders().letGoOfKept();
  effectDecoders().letGoOfKept();
  codecEffectDecoders().letGoOfKept();
  stopStreamDecoders();
}
}  // namespace

Decoder::~Decoder() {
  stop();
  if (pid_ > 0) reap();
}

bool Decoder::start() {
  std::string program;
  {
    std::lock_guard<std::mutex> g(g_programLock);
    program = g_programForTests;
  }
  if (program.empty()) {
    const std::string folder = programFolder(&ended_);
    if (folder.empty()) return false;
    program = folder + VH_DECODER_PROGRAM;
  }
  const sDecoderLimits limits = decoderLimits();
  const uint64_t share = decoderMemory(kind_, stream_);
  if (!takeMemory(share)) return false;
  memory_ = limits.memory != 0 ? limits.memory : share;
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    ended_ = std::string("no decoder can be started: ") + std::strerror(errno);
    giveBackMemory();
    return false;
  }
  const int ours = aboveTheDecodersOwn(ends[0]), theirs = aboveTheDecodersOwn(ends[1]);
  // A pipe of its own whose write end only this process holds (closed on exec): it ends, and
  // its signal ends the decoder, the moment the game does, killed or not, or lets it go.
  int life[2] = {-1, -1};
  if (pipe2(life, O_CLOEXEC) != 0) life[0] = life[1] = -1;
  const int lifeRead = aboveTheDecodersOwn(life[0]), lifeWrite = aboveTheDecodersOwn(life[1]);
  // An effect's samples and a movie's frames come through in pieces of the socket's buffers:
  // larger ones take fewer turns (the system caps what is asked).
  for (const int end : {ours, theirs}) {
    const int bytes = 4 << 20;
    setsockopt(end, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    setsockopt(end, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  // No descriptor comes back from a decoder: one it sent would live in the socket, out of its
  // reach and of its limits, until read (a picture's block kept so). Kernels before 6.16 have no
  // such refusal, and the game's reads close what came.
  constexpr int kPassRights = 83;  // SO_PASSRIGHTS, newer than the system's headers
  const int none = 0;
  setsockopt(ours, SOL_SOCKET, kPassRights, &none, sizeof none);
  pid_t pid = 0;
  const int failed = ours < 0 || theirs < 0 || lifeRead < 0 || lifeWrite < 0
                         ? EMFILE
                         : startDecoderProcess(program,
                                               {std::to_string(limits.processorSeconds),
                                                std::to_string(memory_), decoderKindName(kind_)},
                                               {theirs, lifeRead}, pid);
  for (const int fd : {theirs, lifeRead})
    if (fd >= 0) ::close(fd);
  if (failed != 0) {
    for (const int fd : {ours, lifeWrite})
      if (fd >= 0) ::close(fd);
    ended_ = "the decoder " + program + " cannot be started: " + std::strerror(failed);
    giveBackMemory();
    return false;
  }
  // Signalled through its pidfd only: its number may name another process once it is reaped.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  clockid_t clock{};
  const bool clocked = clock_getcpuclockid(pid, &clock) == 0;
  std::lock_guard<std::mutex> g(lock_);
  pid_ = pid;
  pidfd_ = pidfd;
  cpuClock_ = clock;
  clocked_ = clocked;
  socket_ = ours;
  lifeLine_ = lifeWrite;
  reaping_ = false;
  // A stream's decoder is started by its stream's open: that stream is its first.
  requests_ = streamRequests_ = 0;
  streams_ = stream_ ? 1 : 0;
  deadlineReason_.clear();
  ended_.clear();
  endedForTheFile_ = endedFromOutside_ = false;
  // A stop while it started is kept: it ends at once.
  if (stopped_) killUnderLock(true);
  return true;
}

void Decoder::killUnderLock(bool deliberate) {
  if (pid_ <= 0 || reaping_) return;
  if (pidfd_ >= 0) {
    syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
  } else {
    // Unreaped, its number is still its own: reaping_ holds this off once it is being reaped.
    ::kill(pid_, SIGKILL);
  }
  // The kill after a broken talk is not counted: the process is most often gone already, ended
  // by what broke it.
  if (deliberate) killedByUs_ = true;
}

void Decoder::stop() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopped_ = true;
    killUnderLock(true);
  }
  // A start waiting for memory gives up.
  sDecoderRoom& room = decoderRoom();
  std::lock_guard<std::mutex> g(room.lock);
  room.freed.notify_all();
}

int64_t Decoder::processorNanoseconds() {
  std::lock_guard<std::mutex> g(lock_);
  if (pid_ <= 0 || reaping_ || !clocked_) return 0;
  return std::max<int64_t>(nanoseconds(cpuClock_), 0);
}

bool TrackCharge::add(int64_t nanoseconds, double soundSeconds) {
  spent_ += std::max<int64_t>(nanoseconds, 0);
  soundSeconds_ += std::max(soundSeconds, 0.0);
  return double(spent_) / 1e9 <= kFirstAllowanceSeconds + soundSeconds_;
}

std::string TrackCharge::refusal() const {
  char text[160];
  std::snprintf(text, sizeof text,
                "decoding it takes more processor time than its sound lasts: %.1f s for %.1f s of sound",
                double(spent_) / 1e9, soundSeconds_);
  return text;
}

bool Decoder::takeMemory(uint64_t share) {
  sDecoderRoom& room = decoderRoom();
  auto fits = [&] { return room.held + share <= kMostDecodersMemory; };
  {
    std::lock_guard<std::mutex> g(room.lock);
    if (fits()) {
      room.held += share;
      memoryTaken_ = share;
      return true;
    }
  }
  // Those that end meanwhile may be kept by their pools: each wake lets go of them again.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(decoderLimits().wallSeconds);
  std::unique_lock<std::mutex> g(room.lock);
  while (!fits() && !stopped() && std::chrono::steady_clock::now() < until) {
    g.unlock();
    letGoOfKeptDecoders();
    g.lock();
    if (fits() || stopped()) break;
    room.freed.wait_for(g, std::chrono::milliseconds(50));
  }
  endedForTheFile_ = endedFromOutside_ = false;
  if (stopped()) {
    ended_ = "stopped";
    return false;
  }
  if (!fits()) {
    ended_ = "no decoder could be started: those running hold the " +
             std::to_string(kMostDecodersMemory >> 20) + " MB all of them may";
    return false;
  }
  room.held += share;
  memoryTaken_ = share;
  return true;
}

void Decoder::giveBackMemory() {
  sDecoderRoom& room = decoderRoom();
  std::lock_guard<std::mutex> g(room.lock);
  room.held -= std::exchange(memoryTaken_, 0);
  room.freed.notify_all();
}

void Decoder::stopUnlessAnsweredWithin(int milliseconds) {
  std::lock_guard<std::mutex> g(lock_);
  if (stopAtWall_ == 0) stopAtWall_ = nanoseconds(CLOCK_MONOTONIC) + int64_t(milliseconds) * 1000000;
}

void Decoder::forgetStopGrace() {
  std::lock_guard<std::mutex> g(lock_);
  stopAtWall_ = 0;
}

bool Decoder::startBeforeItsFirstStream() {
  if (socket_ >= 0) return true;
  if (stopped() || !start()) return false;
  streams_ = 0;  // the first stream opened on it begins its count
  return true;
}

void Decoder::beginStream() {
  streamRequests_ = requests_;
  ++streams_;
}

bool Decoder::stopped() {
  std::lock_guard<std::mutex> g(lock_);
  return stopped_;
}

void Decoder::end() {
  if (socket_ < 0) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stopped_ = true;
  }
  reap();
  std::lock_guard<std::mutex> g(lock_);
  stopped_ = false;
}

void Decoder::reap() {
  pid_t pid = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    // It broke its side of the talk, or is past it: it decodes nothing more.
    killUnderLock(false);
    reaping_ = true;
    pid = pid_;
  }
  int status = 0;
  rusage used{};
  while (::wait4(pid, &status, 0, &used) < 0 && errno == EINTR) {
  }
  ::close(socket_);
  ::close(lifeLine_);
  socket_ = lifeLine_ = -1;
  giveBackMemory();
  std::lock_guard<std::mutex> g(lock_);
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  pid_ = 0;
  reaping_ = false;
  const sDecoderLimits limits = decoderLimits();
  const uint64_t spent = static_cast<uint64_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec);
  const bool signalled = WIFSIGNALED(status);
  const int signal = signalled ? WTERMSIG(status) : 0;
  endedForTheFile_ = true;
  endedFromOutside_ = false;
  if (!deadlineReason_.empty()) {
    ended_ = deadlineReason_;
  } else if (signal == SIGXCPU ||
             (signal == SIGKILL && spent >= lifetimeProcessorSeconds(kind_, limits.processorSeconds))) {
    ended_ = processorTimeRefusal(limits.processorSeconds);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit) {
    ended_ = memoryRefusal(memory_);
  } else if (stopped_) {
    ended_ = "stopped";
    endedForTheFile_ = false;
  } else if (signal == SIGXFSZ) {
    // The session's file-size limit, not the file's doing.
    ended_ = "its decoder wrote past the file-size limit of this session";
    endedForTheFile_ = false;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kSandboxFailedExit) {
    ended_ = "its decoder could not enter its sandbox on this system";
    endedForTheFile_ = false;
  } else if (signalled && sentFromOutside(signal) && !killedByUs_) {
    // Another program's doing (a user's kill, the out-of-memory killer), not surely the file's:
    // its asker tries once more before it refuses the file.
    ended_ = "its decoder was ended from outside (" + signalName(signal) + ")";
    endedFromOutside_ = true;
  } else if (signalled) {
    ended_ = "its decoder crashed on it (" + signalName(signal) + ")";
  } else {
    ended_ = "its decoder ended without an answer (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  killedByUs_ = false;
  deadlineReason_.clear();
}

namespace {
// Whether the process holds a descriptor of the file whose identity is given (false where its
// descriptors cannot be listed).
bool holdsTheFile(pid_t pid, dev_t device, ino_t inode) {
  DIR* dir = pid > 0 ? ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str()) : nullptr;
  if (!dir) return false;
  bool held = false;
  while (const dirent* e = ::readdir(dir)) {
    struct stat of {};
    if (e->d_name[0] != '.' && ::fstatat(::dirfd(dir), e->d_name, &of, 0) == 0 && of.st_dev == device &&
        of.st_ino == inode)
      held = true;
  }
  ::closedir(dir);
  return held;
}
}  // namespace

bool Decoder::ask(const sRequest& request, int fd, const std::string& name, int pixelsFd) {
  if (socket_ < 0) {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (stopped_) ended_ = "stopped";
      if (stopped_) return false;
    }
    if (!start()) return false;
  }
  sRequest r = request;
  r.nameBytes = static_cast<uint32_t>(std::min<size_t>(name.size(), kLongestName));
  struct stat block {};
  blockHanded_ = pixelsFd >= 0 && ::fstat(pixelsFd, &block) == 0;
  blockDevice_ = block.st_dev;
  blockInode_ = block.st_ino;
  auto send = [&] {
    // The request's share of processor time and of the wall clock start now.
    cpuAtAsk_ = clocked_ ? nanoseconds(cpuClock_) : -1;
    wallAtAsk_ = nanoseconds(CLOCK_MONOTONIC);
    ++requests_;
    return sendRequest(socket_, r, {fd, pixelsFd}, name);
  };
  if (send()) return true;
  // It ended before this request (killed while it waited, say): the file is not to blame, and
  // another decoder takes it, unless this one was stopped.
  reap();
  if (!endedForTheFile_ || !start()) return false;
  if (send()) return true;
  reap();
  return false;
}

bool Decoder::pastDeadline() {
  const sDecoderLimits limits = decoderLimits();
  std::string reason;
  const int64_t spent = cpuAtAsk_ >= 0 ? nanoseconds(cpuClock_) - cpuAtAsk_ : 0;
  // A stream's open and its first step or read: its first allowance.
  const bool first =
      stream_ && requests_ - streamRequests_ <= 2 && kFirstAllowanceSeconds < limits.processorSeconds;
  int64_t stopAt = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    stopAt = stopAtWall_;
  }
  const int allowed = first ? kFirstAllowanceSeconds : limits.processorSeconds;
  if (spent >= int64_t(allowed) * 1000000000) {
    reason = processorTimeRefusal(allowed) + (first ? " before its first picture or sound" : "");
  } else if (nanoseconds(CLOCK_MONOTONIC) - wallAtAsk_ >= int64_t(limits.wallSeconds) * 1000000000) {
    reason = "its decoder answered nothing in " + std::to_string(limits.wallSeconds) + " s";
  } else if (stopAt != 0 && nanoseconds(CLOCK_MONOTONIC) >= stopAt) {
    // No longer wanted, and not answered within its grace: a stop, not the file's fault.
    std::lock_guard<std::mutex> g(lock_);
    stopped_ = true;
    killUnderLock(true);
    return true;
  } else {
    return false;
  }
  std::lock_guard<std::mutex> g(lock_);
  deadlineReason_ = reason;
  killUnderLock(true);
  return true;
}

bool Decoder::receive(void* to, size_t count) {
  // Checked a few times a second: a decoder that sleeps spends no processor time, one that
  // decodes on its threads may spend it faster than the wall clock runs.
  constexpr int kCheckMilliseconds = 50;
  auto* p = static_cast<char*>(to);
  while (count > 0) {
    const ssize_t n = ::recv(socket_, p, count, MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      count -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd wait{socket_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, kCheckMilliseconds);
    if (ready < 0 && errno != EINTR) return false;
    if (ready == 0 && pastDeadline()) return false;
  }
  return true;
}

bool Decoder::answer(sReply& reply, std::string& text, std::string& moreText) {
  // Texts are short: a longer one is no answer of the decoder's.
  constexpr uint32_t kLongestText = 1 << 16;
  bool ok = socket_ >= 0 && receive(&reply, sizeof reply) && reply.textBytes <= kLongestText &&
            reply.moreTextBytes <= kLongestText && reply.logBytes <= kLongestText;
  std::string log;
  if (ok) {
    text.resize(reply.textBytes);
    moreText.resize(reply.moreTextBytes);
    log.resize(reply.logBytes);
    ok = receive(text.data(), text.size()) && receive(moreText.data(), moreText.size()) &&
         receive(log.data(), log.size());
  }
  if (!ok) {
    if (socket_ >= 0) reap();
    return false;
  }
  // Its texts are shown and logged: each up to its first control character.
  text = cleanDecoderText(text);
  moreText = cleanDecoderText(moreText);
  if (!log.empty()) keepCodecLines(log);
  // Its answer stands; the block it kept goes with it.
  if (blockHanded_) {
    pid_t pid = 0;
    {
      std::lock_guard<std::mutex> g(lock_);
      pid = pid_;
    }
    blockHanded_ = false;
    if (holdsTheFile(pid, blockDevice_, blockInode_)) end();
  }
  return true;
}

bool Decoder::bytes(void* to, size_t count) {
  if (socket_ >= 0 && receive(to, count)) return true;
  if (socket_ >= 0) reap();
  return false;
}

std::string cleanDecoderText(const std::string& text) {
  size_t end = 0;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) >= 0x20 && text[end] != 0x7f)) ++end;
  return text.substr(0, end);
}

std::shared_ptr<Decoder> DecoderPool::take() {
  std::lock_guard<std::mutex> g(lock_);
  std::shared_ptr<Decoder> d;
  if (idle_.empty()) {
    d = std::make_shared<Decoder>(kind_);
  } else {
    d = std::move(idle_.back());
    idle_.pop_back();
  }
  busy_.push_back(d);
  return d;
}

void DecoderPool::giveBack(std::shared_ptr<Decoder> decoder) {
  // Two kept: the start-up's pictures are decoded two at a time.
  constexpr size_t kMostKept = 2;
  std::lock_guard<std::mutex> g(lock_);
  std::erase(busy_, decoder);
  // One stopped is never given to the next file, nor one past its requests.
  if (decoder->ended().empty() && !decoder->stopped() && decoder->requests() < kRequestsPerDecoder &&
      idle_.size() < kMostKept)
    idle_.push_back(std::move(decoder));
}

void DecoderPool::letGoOfKept() {
  std::vector<std::shared_ptr<Decoder>> idle;
  {
    std::lock_guard<std::mutex> g(lock_);
    idle.swap(idle_);
  }
  // Each is killed and waited for outside the lock, which takes no time once killed.
}

void DecoderPool::stopAll() {
  std::vector<std::shared_ptr<Decoder>> idle;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : busy_) d->stop();
    idle.swap(idle_);
  }
  // Dropped outside the lock: each is killed and waited for, which takes no time once killed.
}

DecoderPool& pictureDecoders() {
  static auto* pool =
      new DecoderPool(eDecoderKind::kPicture);  // its decoders die with the game whenever it ends
  return *pool;
}

DecoderPool& effectDecoders() {
  static auto* pool = new DecoderPool(eDecoderKind::kWav);
  return *pool;
}

DecoderPool& codecEffectDecoders() {
  static auto* pool = new DecoderPool(eDecoderKind::kCodec);
  return *pool;
}

namespace {
struct sKeptStreams {
  std::mutex lock;
  std::shared_ptr<Decoder> wav, codec;
};
sKeptStreams& keptStreams() {
  static auto* kept = new sKeptStreams;  // its decoders die with the game whenever it ends
  return *kept;
}
}  // namespace

std::shared_ptr<Decoder> takeStreamDecoder(eDecoderKind kind) {
  sKeptStreams& k = keptStreams();
  std::shared_ptr<Decoder> taken;
  {
    std::lock_guard<std::mutex> g(k.lock);
    taken = std::move(kind == eDecoderKind::kCodec ? k.codec : k.wav);
  }
  if (taken && taken->ended().empty() && !taken->stopped()) return taken;
  return std::make_shared<Decoder>(kind, true);
}

void keepStreamDecoder(std::shared_ptr<Decoder> decoder) {
  if (!decoder || decoder->kind() == eDecoderKind::kPicture || !decoder->running() ||
      !decoder->ended().empty() || decoder->stopped() || decoder->streams() >= kRequestsPerDecoder)
    return;
  sKeptStreams& k = keptStreams();
  std::shared_ptr<Decoder> dropped;  // the one kept before, ended outside the lock
  std::lock_guard<std::mutex> g(k.lock);
  std::shared_ptr<Decoder>& slot = decoder->kind() == eDecoderKind::kCodec ? k.codec : k.wav;
  dropped = std::exchange(slot, std::move(decoder));
}

void startStreamDecoderEarly(eDecoderKind kind) {
  if (kind == eDecoderKind::kPicture) return;
  {
    sKeptStreams& k = keptStreams();
    std::lock_guard<std::mutex> g(k.lock);
    if (kind == eDecoderKind::kCodec ? k.codec : k.wav) return;
  }
  auto decoder = std::make_shared<Decoder>(kind, true);
  if (decoder->startBeforeItsFirstStream()) keepStreamDecoder(std::move(decoder));
}

void stopStreamDecoders() {
  sKeptStreams& k = keptStreams();
  std::shared_ptr<Decoder> wav, codec;
  std::lock_guard<std::mutex> g(k.lock);
  wav.swap(k.wav);
  codec.swap(k.codec);
}

void stopEffectDecoders() {
  effectDecoders().stopAll();
  codecEffectDecoders().stopAll();
}

namespace {
media::KeptCodecLines& codecLines() {
  static auto* lines = new media::KeptCodecLines;
  return *lines;
}
}  // namespace

void keepCodecLines(const std::string& lines) {
  for (size_t at = 0; at < lines.size();) {
    const size_t end = std::min(lines.find('\n', at), lines.size());
    // A line of the decoder's own: no control character forges another in the log.
    codecLines().keep(cleanDecoderText(lines.substr(at, end - at)));
    at = end + 1;
  }
}

std::vector<std::string> takeDecoderLogLines() { return codecLines().take(); }

}  // namespace plat::detail
