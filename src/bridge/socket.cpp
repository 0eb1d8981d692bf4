// Socket channels on POSIX TCP sockets. Listening binds 127.0.0.1 only, so no other host
// can reach a channel.
#include "bridge/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Carries bytes between two processes over numbered loopback TCP channels, one side listening and
// the other connecting. On opening, the connecting side sends a four-byte word that the listening
// side must find equal to its own. Writes gather in the channel until a flush, a read, a close or
// a full buffer sends them, while reads go straight to the socket. Status 0 is success, 9 a failed
// connection or transfer, and 10 a channel number out of range.
struct Channel {
  int fd = -1;
  std::string pending;  // bytes written, sent at the next flush
};

Channel channels[kSocketChannels];
int portBase = kSocketPortBase;
// 0 means no limit: WaitReady then polls until the socket is ready or poll fails.
int waitLimitMs = 0;
constexpr int kConnectTimeoutMs = 500;

bool Valid(int c) { return c >= 0 && c < kSocketChannels; }

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for the events; false when the wait limit passed or poll failed.
bool WaitReady(int fd, short events) {
  const auto start = Clock::now();
  for (;;) {
    pollfd p{fd, events, 0};
    // Each poll lasts at most 200 ms so that the limit is checked again; a limit of 250 gives
    // slices of about 200 and 50.
    int slice = 200;
    if (waitLimitMs > 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (spent >= waitLimitMs) return false;
      slice = static_cast<int>(std::min<long long>(slice, waitLimitMs - spent));
    }
    const int r = poll(&p, 1, slice);
    // Also true for a hangup or socket error, which the caller's next send, recv or accept then
    // reports.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// The wait limit starts anew for each piece, so it bounds a pause in the transfer and not its
// whole length.
bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    if (!WaitReady(fd, POLLOUT)) return false;
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default ends
    // the process; here it is just an error.
    const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReceiveAll(int fd, char* p, size_t n) {
  while (n > 0) {
    if (!WaitReady(fd, POLLIN)) return false;
    const ssize_t r = recv(fd, p, n, 0);
    if (r == 0) return false;  // the peer closed
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Least significant byte first whatever the machine's own order, so both sides compare the same
// bytes: 0x01020304 gives 4, 3, 2, 1.
void WordBytes(int32_t word, char out[4]) {
  const auto u = static_cast<uint32_t>(word);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((u >> (8 * k)) & 0xffu);
}

// Bytes still pending are discarded; a caller that wants them sent must flush first.
void Drop(int c) {
  if (channels[c].fd >= 0) close(channels[c].fd);
  channels[c] = Channel{};
}

int Listen(int c, int32_t word) {
  const int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ls < 0) return 9;
  const int one = 1;
  // Lets the port be bound again while an earlier connection on it is still in TIME_WAIT.
  setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in a = Loopback(portBase + c);
  // Channel c uses port portBase + c, so both sides need the same base.
  if (bind(ls, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(ls, 1) != 0 ||
      !WaitReady(ls, POLLIN)) {
    close(ls);
    return 9;
  }
  const int fd = accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
  // One peer per channel: the listening socket is not needed once accept has returned.
  close(ls);
  if (fd < 0) return 9;
  channels[c].fd = fd;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char got[4], want[4];
  WordBytes(word, want);
  if (!ReceiveAll(fd, got, 4) || std::memcmp(got, want, 4) != 0) {
    Drop(c);
    return 9;
  }
  return 0;
}

int Connect(int c, int32_t word) {
  const auto start = Clock::now();
  const sockaddr_in a = Loopback(portBase + c);
  // The listening side may start later, so a failed connect is tried again with a new socket every
  // 20 ms until 500 ms have passed.
  for (;;) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 9;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
      channels[c].fd = fd;
      break;
    }
    close(fd);
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (spent >= kConnectTimeoutMs) return 9;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int one = 1;
  // Turns off Nagle's algorithm, which could hold a small request back until earlier data is
  // acknowledged.
  setsockopt(channels[c].fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char w[4];
  WordBytes(word, w);
  if (!SendAll(channels[c].fd, w, 4)) {
    Drop(c);
    return 9;
  }
  return 0;
}

}  // namespace

int OpenSocketChannel(int direction, int channel, int32_t word) {
  if (!Valid(channel)) return 10;
  if (direction != 0 && direction != 1) return 0;
  // Opening a channel again ends its old connection and discards its unsent bytes.
  Drop(channel);
  return direction == 1 ? Listen(channel, word) : Connect(channel, word);
}

int CloseSocketChannel(int channel) {
  if (!Valid(channel)) return 10;
  int status = 0;
  // Must come before Drop, which discards pending bytes. The channel is closed even when this
  // flush fails; the status tells the caller.
  if (channels[channel].fd >= 0 && !channels[channel].pending.empty())
    status = FlushSocketChannel(channel);
  Drop(channel);
  return status;
}

// Fills all n bytes or returns 9, when part of the buffer may already be written. A closed channel
// or n of 0 or less returns 0 and leaves the buffer as it was.
int ReadSocketChannel(void* buffer, int n, int channel) {
  if (!Valid(channel)) return 10;
  Channel& ch = channels[channel];
  if (ch.fd < 0 || n <= 0) return 0;
  // What this side still keeps goes out first, so that a request is never held back
  // while its answer is awaited.
  if (!ch.pending.empty() && FlushSocketChannel(channel) != 0) return 9;
  return ReceiveAll(ch.fd, static_cast<char*>(buffer), static_cast<size_t>(n)) ? 0 : 9;
}

// 0 means the bytes were accepted, not that they were sent; a failure to send them shows at a
// later flush, read or close.
int WriteSocketChannel(const void* buffer, int n, int channel) {
  if (!Valid(channel)) return 10;
  Channel& ch = channels[channel];
  if (ch.fd < 0 || n <= 0) return 0;
  ch.pending.append(static_cast<const char*>(buffer), static_cast<size_t>(n));
  if (ch.pending.size() >= 65536) return FlushSocketChannel(channel);
  return 0;
}

int FlushSocketChannel(int channel) {
  if (!Valid(channel)) return 0;
  Channel& ch = channels[channel];
  if (ch.fd < 0 || ch.pending.empty()) return 0;
  const bool ok = SendAll(ch.fd, ch.pending.data(), ch.pending.size());
  // Cleared after a failure too: part may already have gone out, and sending it again would repeat
  // those bytes.
  ch.pending.clear();
  return ok ? 0 : 9;
}

int SocketChannelOpen(int channel) { return Valid(channel) && channels[channel].fd >= 0 ? 1 : 0; }

// Unlike CloseSocketChannel, this does not send pending bytes.
void CloseAllSocketChannels() {
  for (int c = 0; c < kSocketChannels; ++c) Drop(c);
}

// Takes effect at the next open; channels already open keep their connection.
void SetSocketPortBase(int base) { portBase = base; }
void SetSocketWaitLimit(int milliseconds) { waitLimitMs = milliseconds < 0 ? 0 : milliseconds; }
