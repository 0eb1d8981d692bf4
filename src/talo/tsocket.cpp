// Socket channels on the platform's TCP sockets. Listening binds 127.0.0.1 only, so no
// other host can reach a channel.
#include "talo/tsocket.h"

#include <chrono>
#include <cstring>
#include <memory>

#include "frame/console.h"
#include "frame/errors.h"
#include "platform/socket.h"
#include "platform/terminal.h"

namespace {

// One slot per channel, empty or owning the channel's socket.
struct SocketChannelTable {
  std::unique_ptr<Socket> slot[kSocketChannels];
};

SocketChannelTable table;
int portBase = kSocketPortBase;
int waitLimitMs = 0;
constexpr unsigned kConnectTimeoutMs = 500;
constexpr unsigned kEscPollMs = 100;

bool Valid(int c) { return c >= 0 && c < kSocketChannels; }

void Say(const char* text) {
  ConWrite(text);
  ConFlush();
}

enum class Wait { kDone, kFailed, kEscape };

// Runs step(slice) (one wait of at most slice ms: 1 done, 0 not yet, -1 failed) until it
// is done, polling ESC between the slices. ESC raises error 104.
template <class Step>
Wait WaitPolling(Step step) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    unsigned slice = kEscPollMs;
    if (waitLimitMs > 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (spent >= waitLimitMs) return Wait::kFailed;
      if (waitLimitMs - spent < slice) slice = static_cast<unsigned>(waitLimitMs - spent);
    }
    const int r = step(slice);
    if (r > 0) return Wait::kDone;
    if (r < 0) return Wait::kFailed;
    if (ESCPOLL(1)) {
      RAISE(err::kEscape);
      return Wait::kEscape;
    }
  }
}

Wait ReceiveAll(Socket& s, char* p, unsigned n) {
  unsigned got = 0;
  return WaitPolling([&](unsigned slice) {
    got += s.Receive(p + got, n - got, slice);
    if (got == n) return 1;
    return s.Ended() ? -1 : 0;
  });
}

Wait FlushAll(Socket& s) {
  return WaitPolling([&](unsigned slice) {
    if (s.Flush(slice)) return 1;
    return s.Ended() ? -1 : 0;
  });
}

void WordBytes(int32_t word, char out[4]) {
  const auto u = static_cast<uint32_t>(word);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((u >> (8 * k)) & 0xffu);
}

int Listen(int c, int32_t word) {
  Say(" Waiting for connection ...");
  auto s = std::make_unique<Socket>(1);
  const bool listening = Socket::Listen(portBase + c);
  const Wait accepted =
      listening ? WaitPolling([&](unsigned slice) { return s->GetConnection(slice) ? 1 : 0; })
                : Wait::kFailed;
  // One peer per open: the port is free again whatever the handshake gives.
  Socket::StopListening();
  if (accepted != Wait::kDone) {
    Say("\n *** Connection could not be made\n");
    return 9;
  }
  Say(" connection made!\n");
  char got[4], want[4];
  WordBytes(word, want);
  const Wait w = ReceiveAll(*s, got, 4);
  if (w != Wait::kDone || std::memcmp(got, want, 4) != 0) {
    // An unverified peer is not kept on the channel.
    if (w != Wait::kEscape) Say(" Bad data transfer .. cannot use channel\n");
    return 9;
  }
  table.slot[c] = std::move(s);
  return 0;
}

int Connect(int c, int32_t word) {
  auto s = std::make_unique<Socket>(1);
  if (!s->Connect(nullptr, portBase + c, kConnectTimeoutMs)) return 9;
  char w[4];
  WordBytes(word, w);
  s->Send(w, 4);
  if (FlushAll(*s) != Wait::kDone) return 9;
  table.slot[c] = std::move(s);
  return 0;
}

}  // namespace

int OpenSocketChannel(int direction, int channel, int32_t word) {
  if (!Valid(channel)) return 10;
  if (direction != 0 && direction != 1) return 0;
  table.slot[channel].reset();
  return direction == 1 ? Listen(channel, word) : Connect(channel, word);
}

int CloseSocketChannel(int channel) {
  if (!Valid(channel)) return 10;
  int status = 0;
  if (table.slot[channel] && table.slot[channel]->Pending() > 0)
    status = FlushSocketChannel(channel);
  table.slot[channel].reset();
  return status;
}

int ReadSocketChannel(void* buffer, int n, int channel) {
  if (!Valid(channel)) return 10;
  Socket* s = table.slot[channel].get();
  if (s == nullptr || n <= 0) return 0;
  // What this side still keeps goes out first, so that a request is never held back
  // while its answer is awaited.
  if (s->Pending() > 0 && FlushSocketChannel(channel) != 0) return 9;
  // A read that ends short (the peer closed) is a failure, not a part-filled success.
  return ReceiveAll(*s, static_cast<char*>(buffer), static_cast<unsigned>(n)) == Wait::kDone
             ? 0
             : 9;
}

int WriteSocketChannel(const void* buffer, int n, int channel) {
  if (!Valid(channel)) return 10;
  Socket* s = table.slot[channel].get();
  if (s == nullptr || n <= 0) return 0;
  s->Send(buffer, static_cast<unsigned>(n));
  if (s->Pending() >= 65536) return FlushSocketChannel(channel);
  return 0;
}

int FlushSocketChannel(int channel) {
  if (!Valid(channel)) return 0;
  Socket* s = table.slot[channel].get();
  if (s == nullptr || s->Pending() == 0) return 0;
  return FlushAll(*s) == Wait::kDone ? 0 : 9;
}

int SocketChannelOpen(int channel) { return Valid(channel) && table.slot[channel] ? 1 : 0; }

int SocketChannelPort(int channel) { return portBase + channel; }

void CloseAllSocketChannels() {
  for (auto& s : table.slot) s.reset();
  Socket::StopListening();
}

void SetSocketPortBase(int base) { portBase = base; }
void SetSocketWaitLimit(int milliseconds) { waitLimitMs = milliseconds < 0 ? 0 : milliseconds; }
