// TCP stream sockets on POSIX sockets.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Shared by every Socket object: Listen on one replaces the listener set up through another, and
// destroying a Socket leaves it open, because Close touches only fd_.
int listenFd = -1;

using Clock = std::chrono::steady_clock;

// Milliseconds left of a time-out that started at start; -1: no limit.
int Left(Clock::time_point start, unsigned timeoutMs) {
  if (timeoutMs == Socket::kNoLimit) return -1;
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // With a time-out of 500, 120 ms spent leaves 380 and 600 ms spent leaves 0; a negative result
  // would make poll wait without limit.
  return static_cast<int>(std::max<long long>(0, static_cast<long long>(timeoutMs) - spent));
}

// 1 when fd is ready for the events, 0 on the time-out, -1 when poll failed.
int WaitReady(int fd, short events, Clock::time_point start, unsigned timeoutMs) {
  for (;;) {
    pollfd p{fd, events, 0};
    // The remaining time is worked out again on each round, so signals that interrupt poll cannot
    // stretch the time-out.
    const int r = poll(&p, 1, Left(start, timeoutMs));
    if (r > 0) return 1;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

// A null host means the loopback address. Otherwise host must be a numeric dotted IPv4 address, as
// inet_pton looks up no names.
bool Address(const char* host, int port, sockaddr_in& a) {
  if (port < 0 || port > 65535) return false;
  a = sockaddr_in{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (host == nullptr) {
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return true;
  }
  return inet_pton(AF_INET, host, &a.sin_addr) == 1;
}

void NoDelay(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

Socket::Socket(unsigned) {}

Socket::~Socket() { Close(); }

bool Socket::Listen(int port) {
  StopListening();
  sockaddr_in a;
  if (!Address(nullptr, port, a)) return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  // Lets bind take the port again while connections of an earlier listener are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return false;
  }
  listenFd = fd;
  return true;
}

void Socket::StopListening() {
  if (listenFd >= 0) close(listenFd);
  listenFd = -1;
}

bool Socket::GetConnection(unsigned timeoutMs) {
  if (listenFd < 0) return false;
  // The old connection goes before the wait, so a time-out leaves this object unconnected.
  Close();
  const auto start = Clock::now();
  for (;;) {
    if (WaitReady(listenFd, POLLIN, start, timeoutMs) != 1) return false;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      NoDelay(fd);
      fd_ = fd;
      return true;
    }
    // A peer that gave up before it was accepted: wait for the next one.
    if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) return false;
  }
}

bool Socket::Connect(const char* host, int port, unsigned timeoutMs) {
  Close();
  sockaddr_in a;
  if (!Address(host, port, a)) return false;
  const auto start = Clock::now();
  for (;;) {
    // Each attempt gets a new socket, since POSIX leaves a socket's state unspecified after a
    // failed connect.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
      NoDelay(fd);
      fd_ = fd;
      return true;
    }
    close(fd);
    const int left = Left(start, timeoutMs);
    if (left == 0) return false;
    // Pauses 20 ms between attempts, or less near the end: with 7 ms left it sleeps 7.
    std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 ? 20 : std::min(left, 20)));
  }
}

void Socket::Send(const void* data, unsigned n) {
  // Only queues the bytes; Flush sends them. Without a connection they are dropped.
  if (fd_ >= 0 && n > 0) out_.append(static_cast<const char*>(data), n);
}

bool Socket::Flush(unsigned timeoutMs) {
  if (fd_ < 0 || ended_) return out_.empty();
  const auto start = Clock::now();
  size_t done = 0;
  while (done < out_.size()) {
    const int ready = WaitReady(fd_, POLLOUT, start, timeoutMs);
    if (ready == 0) break;
    const ssize_t w =
        ready < 0 ? -1 : send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
    if (w < 0) {
      if (ready > 0 && (errno == EINTR || errno == EAGAIN)) continue;
      ended_ = true;
      out_.clear();
      return false;
    }
    done += static_cast<size_t>(w);
  }
  // After a time-out the unsent tail stays for the next Flush: with 600 of 1000 bytes sent, 400
  // remain and the result is false.
  out_.erase(0, done);
  return out_.empty();
}

unsigned Socket::Receive(void* data, unsigned n, unsigned timeoutMs) {
  if (fd_ < 0 || ended_) return 0;
  char* p = static_cast<char*>(data);
  const auto start = Clock::now();
  unsigned got = 0;
  while (got < n) {
    const int ready = WaitReady(fd_, POLLIN, start, timeoutMs);
    if (ready == 0) break;
    const ssize_t r = ready < 0 ? -1 : recv(fd_, p + got, n - got, 0);
    if (r == 0) {  // the peer closed
      // Bytes received before the end are still returned; later calls then give 0 at once, until
      // Close resets the flag.
      ended_ = true;
      break;
    }
    if (r < 0) {
      if (ready > 0 && (errno == EINTR || errno == EAGAIN)) continue;
      ended_ = true;
      break;
    }
    got += static_cast<unsigned>(r);
  }
  return got;
}

void Socket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  ended_ = false;
  // Queued bytes that were never flushed are discarded, so they cannot reach the next connection.
  out_.clear();
}
