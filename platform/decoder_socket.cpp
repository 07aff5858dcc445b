// The talk over a decoder's socket, one side each for the game and the decoder.
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/detail/decoder.h"

namespace plat::detail {

bool sendAll(int socket, const void* data, size_t count) {
  const auto* p = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t n = ::send(socket, p, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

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

bool sendRequest(int socket, const sRequest& request, int fd, const std::string& name) {
  iovec part{const_cast<sRequest*>(&request), sizeof request};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  if (fd >= 0) {
    // The descriptor rides on the header's first byte.
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  ssize_t n;
  do n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n > 0 &&
         sendAll(socket, reinterpret_cast<const char*>(&request) + n,
                 sizeof request - static_cast<size_t>(n)) &&
         sendAll(socket, name.data(), request.nameBytes);
}

bool receiveRequest(int socket, sRequest& request, int& fd, std::string& name) {
  fd = -1;
  iovec part{&request, sizeof request};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
  if (!receiveAll(socket, reinterpret_cast<char*>(&request) + n, sizeof request - static_cast<size_t>(n)) ||
      request.nameBytes > kLongestName)
    return false;
  name.resize(request.nameBytes);
  return receiveAll(socket, name.data(), name.size());
}

}  // namespace plat::detail
