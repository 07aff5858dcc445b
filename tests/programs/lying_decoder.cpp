// A decoder that lies, started by tests in the decoder's place: it speaks the decoders' talk
// (platform/detail/decoder.h) and answers with the lie its file's name asks for (the name up to
// its first dot: "size-negative.avi"). The game must refuse the file and play on.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/detail/decoder.h"
#include "platform/media/media_codec.h"

namespace {

using namespace plat::detail;

constexpr int kWidth = 64, kHeight = 48;

// The picture's block of the request being answered: closed before each answer, as the decoder
// closes it, but by the liar that keeps it.
int g_block = -1;
bool g_keepsTheBlock = false;

bool send(const sReply& reply, const std::string& text = {}, const std::vector<char>& bytes = {},
          size_t bytesSent = SIZE_MAX) {
  if (g_block >= 0 && !g_keepsTheBlock) ::close(g_block);
  if (!g_keepsTheBlock) g_block = -1;
  sReply r = reply;
  r.textBytes = static_cast<uint32_t>(text.size());
  if (!sendAll(kRequestSocket, &r, sizeof r) || !sendAll(kRequestSocket, text.data(), text.size()))
    return false;
  return sendAll(kRequestSocket, bytes.data(), std::min(bytes.size(), bytesSent));
}

std::string lieOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return base.substr(0, base.find('.'));
}

// A square picture (as the tests' are) written whole into its block: its side from the block's
// size.
bool sendPicture(int pixels) {
  struct stat block {};
  if (pixels < 0 || fstat(pixels, &block) != 0) return false;
  const std::vector<char> zeros(static_cast<size_t>(block.st_size));
  if (pwrite(pixels, zeros.data(), zeros.size(), 0) != block.st_size) return false;
  sReply r;
  r.done = 1;
  r.a = r.b = static_cast<int32_t>(std::lround(std::sqrt(double(block.st_size) / 4)));
  return send(r);
}

// The answer to one request under `lie`; false: it ends here, as a decoder that breaks off.
bool answer(const sRequest& request, const std::string& lie, const std::string& name, int pixels) {
  sReply r;
  r.done = 1;
  if (lie == "silent") {
    for (;;) pause();
  }
  if (lie == "ends-early") return false;
  // A picture written and told whole, its block kept.
  if (lie == "keeps-block" && request.ask == eAsk::kPicture) {
    g_keepsTheBlock = true;
    return sendPicture(pixels);
  }
  // Its block sent to the game first, where it would live on in the socket, out of this
  // process's reach: a byte that, taken, would put the answer out of step.
  if (lie == "sends-block" && request.ask == eAsk::kPicture) {
    char byte = 0;
    iovec one{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};
    message.msg_iov = &one;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &pixels, sizeof pixels);
    (void)sendmsg(kRequestSocket, &message, MSG_NOSIGNAL);
    return sendPicture(pixels);
  }
  // Spends processor time on its opening for ever (as on a header that never ends).
  if (lie == "busy-open") {
    for (volatile uint64_t spin = 0;;) spin = spin + 1;
  }
  // Ended from outside (as by the out-of-memory killer): always, or the first time only, the
  // next decoder then writing the picture its header declares (width and height asked for).
  if (lie == "killed-always") raise(SIGKILL);
  if (lie == "killed-once" && request.ask == eAsk::kPicture) {
    const std::string mark = name + ".killed";
    if (access(mark.c_str(), F_OK) != 0) {
      close(creat(mark.c_str(), 0600));
      raise(SIGKILL);
    }
    return sendPicture(pixels);
  }
  // A picture a tenth of a second late: the picture threads stay busy with it.
  if (lie == "slow" && request.ask == eAsk::kPicture) {
    const timespec tenth{0, 100 * 1000 * 1000};
    nanosleep(&tenth, nullptr);
    return sendPicture(pixels);
  }
  // A track decoded slower than it plays, so short that each of its loops keeps within the first
  // allowance: 1,000 frames, its whole length, for a fifth of a second of processor time; every
  // rewind done.
  if (lie == "slow-loop" && (request.ask == eAsk::kSoundRead || request.ask == eAsk::kSoundRewind)) {
    if (request.ask == eAsk::kSoundRewind) {
      r.a = 1;
      return send(r);
    }
    timespec start{}, now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    do clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 200000000L);
    r.bytes = std::min<uint64_t>(request.c, 1000) * 4;
    return send(r, {}, std::vector<char>(r.bytes));
  }
  if (lie == "half-answer") {
    (void)sendAll(kRequestSocket, &r, sizeof r / 2);
    return false;
  }
  if (lie == "text-forged") {
    r.done = 0;
    r.ofTheFile = 1;
    return send(r, "refused\n00:00:00 a line the game never wrote");
  }
  if (lie == "text-huge") {
    r.textBytes = 1u << 30;
    (void)sendAll(kRequestSocket, &r, sizeof r);
    return false;
  }
  const int32_t side = lie == "size-negative" ? -kWidth
                       : lie == "size-huge"   ? (1 << 30)
                       : lie == "size-zero"   ? 0
                                              : kWidth;
  switch (request.ask) {
    case eAsk::kPicture:
      r.a = side;
      r.b = kHeight;
      return send(r);
    case eAsk::kMovieOpen:
      r.a = side;
      r.b = kHeight;
      r.seconds = lie == "period-nan" ? std::nan("") : 0.04;
      return send(r);
    case eAsk::kMovieStep: {
      const size_t frame = size_t(kWidth) * kHeight * 4;
      r.a = lie == "step-unknown" ? 77 : static_cast<int32_t>(plat::media::MovieStep::kPicture);
      r.seconds = lie == "time-nan" ? std::nan("") : lie == "time-negative" ? -1.0 : 0.0;
      r.bytes = lie == "bytes-too-many" ? frame + 4 : frame;
      if (lie == "bytes-too-few") {
        (void)send(r, {}, std::vector<char>(frame), frame / 2);
        return false;
      }
      return send(r, {}, std::vector<char>(r.bytes));
    }
    case eAsk::kEffect:
    case eAsk::kSoundRead: {
      const uint64_t most = request.c * 4;
      r.bytes = lie == "sound-odd" ? 3 : lie == "sound-too-many" ? most + 4 : 0;
      return send(r, {}, std::vector<char>(r.bytes));
    }
    case eAsk::kSoundOpen:
    case eAsk::kSoundRewind:
      return send(r);
  }
  return false;
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  sRequest request;
  sRequestFds fds;
  std::string name, lie;
  while (receiveRequest(kRequestSocket, request, fds, name)) {
    if (!name.empty()) lie = lieOf(name);  // a stream's later requests carry no name
    g_block = fds.pixels;
    const bool answered = answer(request, lie, name, fds.pixels);
    if (fds.file >= 0) ::close(fds.file);
    if (g_block >= 0 && !g_keepsTheBlock) ::close(g_block);
    if (!answered) return 0;
  }
  return 0;
}
