// The talk over a decoder's socket, one side each for the game and the decoder, and the names
// of the decoders' kinds on their command line.
#include <limits.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/detail/decoder.h"

namespace plat::detail {

// The name goes to the decoder as the last argument of its command line, after its processor
// seconds and its memory, so the text chosen here must be one the decoder's own side knows.
const char* decoderKindName(eDecoderKind kind) {
  switch (kind) {
    case eDecoderKind::kPicture:
      return "picture";
    case eDecoderKind::kWav:
      return "wav";
    case eDecoderKind::kCodec:
      return "codec";
  }
  // Reached only by a value that is none of the kinds above.
  return "";
}

// A stream socket may take fewer bytes than offered, so the rest is offered again until none is
// left; a count of zero succeeds without a call. After false an unknown part may have gone, so the
// talk can't be resumed.
bool sendAll(int socket, const void* data, size_t count) {
  const auto* p = static_cast<const char*>(data);
  while (count > 0) {
    // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE instead of
    // returning an error.
    const ssize_t n = ::send(socket, p, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Gathers the parts into as few calls as the socket allows. Empty parts are left out first: one
// remaining alone at the end would make sendmsg return 0, which is read as failure.
bool sendParts(int socket, std::initializer_list<sPart> parts) {
  std::vector<iovec> left;
  for (const sPart& p : parts)
    if (p.count > 0) left.push_back({const_cast<void*>(p.data), p.count});
  size_t first = 0;
  while (first < left.size()) {
    msghdr message{};
    message.msg_iov = left.data() + first;
    // The system refuses a message of more than IOV_MAX pieces; those beyond it go in later turns.
    message.msg_iovlen = std::min<size_t>(left.size() - first, IOV_MAX);
    const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // What was sent is stepped over: whole parts, then into the part it ended in.
    for (size_t sent = static_cast<size_t>(n); sent > 0;) {
      iovec& part = left[first];
      // With parts of 4 and 10 bytes and 6 sent, the first turn takes 4 and moves on, the second
      // takes 2 and leaves 8 to send.
      const size_t taken = std::min(sent, part.iov_len);
      part.iov_base = static_cast<char*>(part.iov_base) + taken;
      part.iov_len -= taken;
      sent -= taken;
      if (part.iov_len == 0) ++first;
    }
  }
  return true;
}

// Blocks until all has come, without a deadline. A peer that closes midway is a failure too,
// though some bytes were already written to the buffer.
bool receiveAll(int socket, void* to, size_t count) {
  auto* p = static_cast<char*>(to);
  while (count > 0) {
    const ssize_t n = ::recv(socket, p, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// The request's nameBytes must not exceed the name's size, as that many bytes are read from it;
// Decoder::ask sets it so.
bool sendRequest(int socket, const sRequest& request, const sRequestFds& fds, const std::string& name) {
  // The request and its name in one message, with the descriptors on its first byte.
  iovec parts[2] = {{const_cast<sRequest*>(&request), sizeof request},
                    {const_cast<char*>(name.data()), request.nameBytes}};
  int given[2];
  int count = 0;
  for (const int fd : {fds.file, fds.pixels})
    if (fd >= 0) given[count++] = fd;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof given)]{};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = request.nameBytes > 0 ? 2 : 1;
  if (count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    // The length leaves out the closing padding that CMSG_SPACE counts, as the receiver works out
    // the number of descriptors from it.
    c->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(c), given, count * sizeof(int));
  }
  ssize_t n;
  do n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  const size_t sent = static_cast<size_t>(n), header = sizeof request;
  // The descriptors went with the first bytes, so the remainder is sent plainly and they aren't
  // passed twice. With a 100-byte request and a 20-byte name, 110 sent leaves the name's last 10;
  // 40 sent leaves 60 of the request and the whole name.
  if (sent >= header)
    return sendAll(socket, name.data() + (sent - header), request.nameBytes - (sent - header));
  return sendParts(socket, {{reinterpret_cast<const char*>(&request) + sent, header - sent},
                            {name.data(), request.nameBytes}});
}

// Reads the request's fixed size first, leaving the name in the socket until its length is known
// and checked. Descriptors may be set in fds even when this returns false, and closing them is
// then up to the caller.
bool receiveRequest(int socket, sRequest& request, sRequestFds& fds, std::string& name) {
  fds = {};
  iovec part{&request, sizeof request};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))]{};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  std::vector<int> given;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      given.push_back(fd);
    }
  }
  // The first read may bring only part of the request; the remainder is read before any of its
  // fields is used.
  const bool whole =
      receiveAll(socket, reinterpret_cast<char*>(&request) + n, sizeof request - static_cast<size_t>(n));
  // The file first, then a picture's block; only a picture is asked with one.
  const size_t wanted = whole && request.ask == eAsk::kPicture && given.size() == 2 ? 2 : 1;
  // Received descriptors are already open in this process, so those not handed on would otherwise
  // stay open.
  for (size_t i = wanted; i < given.size(); ++i) ::close(given[i]);
  if (!given.empty()) fds.file = given[0];
  if (wanted == 2) fds.pixels = given[1];
  // Checked before the resize, so a length from the socket can't ask for more than kLongestName
  // bytes.
  if (!whole || request.nameBytes > kLongestName) return false;
  name.resize(request.nameBytes);
  return receiveAll(socket, name.data(), name.size());
}

}  // namespace plat::detail
