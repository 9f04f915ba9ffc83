/*
 * Wraps POSIX socket calls for TCP connections on this machine and turns errno results into small
 * return codes. Where a helper loops, it retries calls interrupted by a signal (EINTR). SendNow
 * and ReceiveNow never block and report "would block" as 0, while SendAll and ReadExact loop until
 * every byte has moved or a call fails. Sockets made here are close-on-exec, and the connect and
 * accept helpers turn on TCP_NODELAY before returning the descriptor.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {
namespace {

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

bool SetTcpNoDelay(int fd) {
  int one = 1;
  return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == 0;
}

bool HasTcpNoDelay(int fd) {
  int value = 0;
  socklen_t len = sizeof(value);
  return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &len) == 0 && value != 0;
}

long ReceiveNow(int fd, void* data, size_t capacity) {
  ssize_t n;
  do {
    // MSG_DONTWAIT makes only this call non-blocking, so a blocking socket keeps its mode.
    n = recv(fd, data, capacity, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  // recv's 0 (end of stream) becomes -1 so that 0 can mean "nothing yet"; other errors are already
  // -1.
  return n == 0 ? -1 : static_cast<long>(n);
}

bool SetSocketBuffers(int fd, int send_bytes, int receive_bytes) {
  return setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send_bytes, sizeof(send_bytes)) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_bytes, sizeof(receive_bytes)) == 0;
}

bool SetMaxSegmentSize(int fd, int bytes) {
  return setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &bytes, sizeof(bytes)) == 0;
}

long SendNow(int fd, const void* data, size_t length) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a write to a reset peer into an error return instead of a SIGPIPE.
    n = send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return static_cast<long>(n);
}

void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

int OpenTcpSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

bool IsCloseOnExec(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

bool ResolveIPv4(const char* host, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

int ListenOnLoopback(uint16_t* port, uint16_t wanted) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  // Lets a wanted port be bound again while old connections on it linger; the result is ignored.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr = LoopbackAddress(wanted);
  socklen_t len = sizeof(addr);
  // getsockname reads back the port the kernel chose when `wanted` was 0.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

int ConnectToLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in addr = LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return -1;
  }
  SetTcpNoDelay(fd);
  return fd;
}

int AcceptConnection(int listen_fd) {
  int fd;
  do {
    fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) SetTcpNoDelay(fd);
  return fd;
}

bool SendAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A zero count or any error other than EINTR ends the loop; a partial send advances p and
    // shrinks length.
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadExact(int fd, void* data, size_t length) {
  char* p = static_cast<char*>(data);
  while (length > 0) {
    const ssize_t n = recv(fd, p, length, 0);
    if (n < 0 && errno == EINTR) continue;
    // A 0 here is an end of stream that came before all `length` bytes.
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

long ReadSome(int fd, void* data, size_t capacity) {
  ssize_t n;
  do {
    n = recv(fd, data, capacity, 0);
  } while (n < 0 && errno == EINTR);
  // With a receive time-out set, a wait that expires comes back as -1.
  return static_cast<long>(n);
}

bool SetReceiveTimeout(int fd, int ms) {
  timeval tv{};
  // Example: 1500 ms gives 1 second and 500000 microseconds.
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0;
}

void ShutdownSocket(int fd) { shutdown(fd, SHUT_RDWR); }

void EndSending(int fd) { shutdown(fd, SHUT_WR); }

void CloseSocket(int fd, bool reset) {
  // A negative descriptor is skipped, so a failed open can be passed here as it is.
  if (fd < 0) return;
  if (reset) {
    linger lg{};
    lg.l_onoff = 1;
    // Lingering with zero time makes close drop unsent data and send a reset instead of an orderly
    // close.
    lg.l_linger = 0;
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
  }
  close(fd);
}

}  // namespace platform
