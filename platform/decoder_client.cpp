#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/detail/decoder.h"
#include "platform/framework.h"
#include "platform/media/media_codec.h"

extern char** environ;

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
}  // namespace

int makePictureBlock(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(INT64_MAX)) return -1;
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
}

sDecoderLimits decoderLimits() {
  std::lock_guard<std::mutex> g(g_limitsLock);
  return g_limits;
}

Decoder::~Decoder() {
  stop();
  if (pid_ > 0) reap();
}

bool Decoder::start() {
  const std::string folder = programFolder(&ended_);
  if (folder.empty()) return false;
  const std::string program = folder + VH_DECODER_PROGRAM;
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    ended_ = std::string("no decoder can be started: ") + std::strerror(errno);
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
  const sDecoderLimits limits = decoderLimits();
  const std::string seconds = std::to_string(limits.processorSeconds);
  const std::string space = std::to_string(limits.addressSpace);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(seconds.c_str()),
                  const_cast<char*>(space.c_str()), const_cast<char*>(decoderKindName(kind_)), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs, kRequestSocket);
  posix_spawn_file_actions_adddup2(&actions, lifeRead, kLifeLine);
  pid_t pid = 0;
  const int failed = ours < 0 || theirs < 0 || lifeRead < 0 || lifeWrite < 0
                         ? EMFILE
                         : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  for (const int fd : {theirs, lifeRead})
    if (fd >= 0) ::close(fd);
  if (failed != 0) {
    for (const int fd : {ours, lifeWrite})
      if (fd >= 0) ::close(fd);
    ended_ = "the decoder " + program + " cannot be started: " + std::strerror(failed);
    return false;
  }
  std::lock_guard<std::mutex> g(lock_);
  pid_ = pid;
  socket_ = ours;
  lifeLine_ = lifeWrite;
  stopped_ = reaping_ = false;
  ended_.clear();
  endedForTheFile_ = false;
  return true;
}

void Decoder::stop() {
  std::lock_guard<std::mutex> g(lock_);
  stopped_ = true;
  // Not once its user is reaping it: the number may belong to another process by then.
  if (pid_ > 0 && !reaping_) ::kill(pid_, SIGKILL);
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
    reaping_ = true;
    pid = pid_;
  }
  // It broke its side of the talk, or is past it: it decodes nothing more.
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(socket_);
  ::close(lifeLine_);
  socket_ = lifeLine_ = -1;
  std::lock_guard<std::mutex> g(lock_);
  pid_ = 0;
  reaping_ = false;
  const sDecoderLimits limits = decoderLimits();
  endedForTheFile_ = true;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    ended_ = processorTimeRefusal(limits.processorSeconds);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit) {
    ended_ = addressSpaceRefusal(limits.addressSpace);
  } else if (stopped_) {
    ended_ = "stopped";
    endedForTheFile_ = false;
  } else if (WIFSIGNALED(status)) {
    ended_ = "its decoder crashed on it (" + signalName(WTERMSIG(status)) + ")";
  } else {
    ended_ = "its decoder ended without an answer (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
  }
}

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
  auto send = [&] { return sendRequest(socket_, r, {fd, pixelsFd}, name); };
  if (send()) return true;
  // It ended before this request (killed while it waited, say): the file is not to blame, and
  // another decoder takes it, unless this one was stopped.
  reap();
  if (!endedForTheFile_ || !start()) return false;
  if (send()) return true;
  reap();
  return false;
}

bool Decoder::answer(sReply& reply, std::string& text, std::string& moreText) {
  // Texts are short: a longer one is no answer of the decoder's.
  constexpr uint32_t kLongestText = 1 << 16;
  bool ok = socket_ >= 0 && receiveAll(socket_, &reply, sizeof reply) && reply.textBytes <= kLongestText &&
            reply.moreTextBytes <= kLongestText && reply.logBytes <= kLongestText;
  std::string log;
  if (ok) {
    text.resize(reply.textBytes);
    moreText.resize(reply.moreTextBytes);
    log.resize(reply.logBytes);
    ok = receiveAll(socket_, text.data(), text.size()) &&
         receiveAll(socket_, moreText.data(), moreText.size()) && receiveAll(socket_, log.data(), log.size());
  }
  if (!ok) {
    if (socket_ >= 0) reap();
    return false;
  }
  if (!log.empty()) keepCodecLines(log);
  return true;
}

bool Decoder::bytes(void* to, size_t count) {
  if (socket_ >= 0 && receiveAll(socket_, to, count)) return true;
  if (socket_ >= 0) reap();
  return false;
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
  if (decoder->ended().empty() && idle_.size() < kMostKept) idle_.push_back(std::move(decoder));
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
    codecLines().keep(std::string_view(lines).substr(at, end - at));
    at = end + 1;
  }
}

std::vector<std::string> takeDecoderLogLines() { return codecLines().take(); }

}  // namespace plat::detail
