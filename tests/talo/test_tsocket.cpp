// Socket channels over loopback TCP: channel numbers and modes, listener and connector
// with their handshake, short reads, reopening a channel, ESC during the waits, and two
// programs exchanging a value. The peers run in child processes, every wait is limited.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "child.h"
#include "frame/errors.h"
#include "platform/terminal.h"
#include "talo/tsocket.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWord = 0x0A0B0C0D;

// A loopback port that was free a moment ago.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Runs body in a child process whose exit code is body's result.
pid_t Fork(const std::function<int()>& body) {
  const pid_t p = fork();
  if (p == 0) _exit(body());
  return p;
}

// The child's exit code; -1 (and the child killed) when it outlives the limit.
int Join(pid_t p, std::chrono::seconds limit = 10s) {
  const auto end = Clock::now() + limit;
  int status = 0;
  while (waitpid(p, &status, WNOHANG) != p) {
    if (Clock::now() > end) {
      kill(p, SIGKILL);
      waitpid(p, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A peer that connects to port with a raw socket and sends bytes, then waits for the end.
int RawPeer(int port, const std::string& bytes) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto end = Clock::now() + 5s;
  while (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (Clock::now() > end) return 50;
    std::this_thread::sleep_for(10ms);
  }
  if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
    return 51;
  close(fd);
  return 0;
}

std::string Word(int32_t w) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[k] = static_cast<char>((static_cast<uint32_t>(w) >> (8 * k)) & 0xff);
  return s;
}

class SocketChannels : public ::testing::Test {
 protected:
  std::string out;
  std::deque<int32_t> keys;
  int port = 0;  // the port of channel 0

  void SetUp() override {
    ConSetCapture(&out);
    ConSetKeyQueue(&keys);
    port = FreePort();
    SetSocketPortBase(port);
    SetSocketWaitLimit(5000);
    errs = ErrorState{};
  }
  void TearDown() override {
    CloseAllSocketChannels();
    SetSocketPortBase(kSocketPortBase);
    SetSocketWaitLimit(0);
    ConSetKeyQueue(nullptr);
    ConSetCapture(nullptr);
    errs = ErrorState{};
  }
  // A connector on channel 0 with word in a child process, then then(), the child's result.
  pid_t Connector(int32_t word, const std::function<int()>& then) {
    return Fork([word, then] {
      std::this_thread::sleep_for(20ms);
      const int r = OpenSocketChannel(0, 0, word);
      return r != 0 ? 100 + r : then();
    });
  }
};

TEST_F(SocketChannels, ChannelNumbersAndModes) {
  EXPECT_EQ(SocketChannelPort(5), port + 5);
  SetSocketPortBase(kSocketPortBase);
  EXPECT_EQ(SocketChannelPort(5), 3338);
  struct Case {
    int result;
    int expected;
  } cases[] = {
      {OpenSocketChannel(1, 6, kWord), 10},  {OpenSocketChannel(0, -1, kWord), 10},
      {CloseSocketChannel(6), 10},           {CloseSocketChannel(-1), 10},
      {ReadSocketChannel(nullptr, 4, 6), 10}, {WriteSocketChannel("abcd", 4, -1), 10},
      {CloseSocketChannel(3), 0},            {OpenSocketChannel(2, 0, kWord), 0},
      {ReadSocketChannel(nullptr, 4, 0), 0},  {WriteSocketChannel("abcd", 4, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected);
  for (int c = 0; c < kSocketChannels; ++c) EXPECT_EQ(SocketChannelOpen(c), 0);
  EXPECT_EQ(out, "");  // mode 2 neither waits nor prints
}

TEST_F(SocketChannels, ListenerAndConnectorExchangeBytes) {
  std::string data(1000, '\0');
  for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<char>((k * 7 + 3) & 0xff);
  const pid_t peer = Connector(kWord, [&data] {
    if (WriteSocketChannel(data.data(), 1000, 0) != 0 || FlushSocketChannel(0) != 0) return 60;
    char reply = 0;
    if (ReadSocketChannel(&reply, 1, 0) != 0 || reply != 'k') return 61;
    return CloseSocketChannel(0);
  });
  ASSERT_EQ(OpenSocketChannel(1, 0, kWord), 0) << out;
  EXPECT_EQ(out, " Waiting for connection ... connection made!\n");
  std::string got(1000, '\0');
  EXPECT_EQ(ReadSocketChannel(got.data(), 1000, 0), 0);
  EXPECT_EQ(got, data);
  EXPECT_EQ(WriteSocketChannel("k", 1, 0), 0);
  EXPECT_EQ(FlushSocketChannel(0), 0);
  EXPECT_EQ(Join(peer), 0);
  EXPECT_EQ(CloseSocketChannel(0), 0);
  EXPECT_EQ(SocketChannelOpen(0), 0);
  EXPECT_FALSE(ERRFLG());
}

TEST_F(SocketChannels, WrongWordLeavesTheChannelClosedAndThePortFree) {
  pid_t peer = Connector(0x12345678, [] { return 0; });
  EXPECT_EQ(OpenSocketChannel(1, 0, kWord), 9);
  EXPECT_EQ(Join(peer), 0);
  EXPECT_EQ(out,
            " Waiting for connection ... connection made!\n"
            " Bad data transfer .. cannot use channel\n");
  EXPECT_EQ(SocketChannelOpen(0), 0);  // the unverified peer is not kept
  // The port is listened on again at once, and the right word is taken.
  out.clear();
  peer = Connector(kWord, [] { return 0; });
  EXPECT_EQ(OpenSocketChannel(1, 0, kWord), 0) << out;
  EXPECT_EQ(Join(peer), 0);
  EXPECT_EQ(SocketChannelOpen(0), 1);
}

TEST_F(SocketChannels, ReadCutShortByThePeerFails) {
  const pid_t peer = Fork([this] { return RawPeer(port, Word(kWord) + std::string(10, 'x')); });
  ASSERT_EQ(OpenSocketChannel(1, 0, kWord), 0) << out;
  char buf[20] = {};
  const auto start = Clock::now();
  EXPECT_EQ(ReadSocketChannel(buf, 20, 0), 9);
  EXPECT_LT(Clock::now() - start, 3s);  // the peer's end, not the wait limit
  EXPECT_EQ(std::string(buf, 10), std::string(10, 'x'));
  EXPECT_EQ(Join(peer), 0);
  // A connector that finds no listener fails within its half second. Its port is held
  // bound here, never listened on, so no other run can be listening there meanwhile.
  const int held = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(held, reinterpret_cast<sockaddr*>(&a), &len);
  SetSocketPortBase(ntohs(a.sin_port) - 1);
  const auto t = Clock::now();
  EXPECT_EQ(OpenSocketChannel(0, 1, kWord), 9);
  EXPECT_LT(Clock::now() - t, 3s);
  EXPECT_EQ(SocketChannelOpen(1), 0);
  close(held);
}

TEST_F(SocketChannels, ReopeningAChannelClosesItsOldSocket) {
  // The first peer waits for data and reports 0 when its channel is closed by the other side.
  const pid_t first = Connector(kWord, [] {
    const auto start = Clock::now();
    char b = 0;
    const int r = ReadSocketChannel(&b, 1, 0);
    return r == 9 && Clock::now() - start < 3s ? 0 : 70;
  });
  ASSERT_EQ(OpenSocketChannel(1, 0, kWord), 0) << out;
  const pid_t second = Connector(kWord, [] { return 0; });
  EXPECT_EQ(OpenSocketChannel(1, 0, kWord), 0) << out;
  EXPECT_EQ(Join(first), 0);
  EXPECT_EQ(Join(second), 0);
}

TEST_F(SocketChannels, EscStopsTheWaits) {
  SetSocketWaitLimit(20000);  // ESC, not the limit, must end the waits
  keys.push_back(27);
  auto start = Clock::now();
  EXPECT_EQ(OpenSocketChannel(1, 0, kWord), 9);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(errs.iercod, 104);
  EXPECT_EQ(out, " Waiting for connection ...\n *** Connection could not be made\n");
  EXPECT_EQ(SocketChannelOpen(0), 0);

  // A read that waits for bytes that never come.
  errs = ErrorState{};
  const pid_t peer = Connector(kWord, [] {
    std::this_thread::sleep_for(1s);
    return 0;
  });
  ASSERT_EQ(OpenSocketChannel(1, 0, kWord), 0) << out;  // the port was free again
  keys.push_back(27);
  char b[8];
  start = Clock::now();
  EXPECT_EQ(ReadSocketChannel(b, 8, 0), 9);
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(errs.iercod, 104);
  CloseAllSocketChannels();
  EXPECT_EQ(Join(peer), 0);
}

// Tests on the channels' own ports: run one at a time (a lock in the test list), and each
// waits until its port is free.
bool WaitPortFree(int p) {
  const auto end = Clock::now() + 20s;
  for (;;) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(p));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (free) return true;
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

TEST(SocketFixedPort, ChannelFiveListensOnPort3338) {
  ASSERT_TRUE(WaitPortFree(3338));
  std::string out;
  ConSetCapture(&out);
  SetSocketWaitLimit(5000);
  const pid_t peer = Fork([] { return RawPeer(3338, Word(kWord)); });
  EXPECT_EQ(OpenSocketChannel(1, 5, kWord), 0) << out;
  EXPECT_EQ(SocketChannelOpen(5), 1);
  EXPECT_EQ(Join(peer), 0);
  CloseAllSocketChannels();
  SetSocketWaitLimit(0);
  ConSetCapture(nullptr);
}

TEST(SocketFixedPort, TwoProgramsExchangeAValueOverChannel1) {
  ASSERT_TRUE(WaitPortFree(3334));
  namespace fs = std::filesystem;
  std::string t = (fs::temp_directory_path() / "mura_socket_XXXXXX").string();
  ASSERT_NE(mkdtemp(t.data()), nullptr);
  const fs::path dir(t);
  testutil::Child listener = testutil::StartProgram(dir / "a", {});
  ASSERT_GT(listener.pid, 0);
  testutil::Send(listener,
                 "define take\narray aa(1)\nso = sopen(1, 1)\nsr = sread(aa, 1, 1)\n"
                 "got = aa(1)\nsc = sclose(1)\nend\ntake\nprint so sr got sc\nstop\n");
  std::string a;
  EXPECT_TRUE(testutil::WaitFor(listener, a, 20s, [&] {
    return a.find(" Waiting for connection ...") != std::string::npos;
  })) << a;
  testutil::Child connector = testutil::StartProgram(dir / "b", {});
  ASSERT_GT(connector.pid, 0);
  testutil::Send(connector,
                 "define give\narray aa(1)\naa(1) = 42.5\nso = sopen(0, 1)\n"
                 "sw = swrite(aa, 1, 1)\nsc = sclose(1)\nend\ngive\nprint so sw sc\nstop\n");
  int status = 0;
  std::string b;
  EXPECT_TRUE(testutil::WaitEnd(connector, status, 20s, &b)) << b;
  EXPECT_TRUE(testutil::WaitEnd(listener, status, 20s, &a)) << a;
  for (const testutil::Child& c : {listener, connector}) {
    close(c.input);
    close(c.output);
  }
  fs::remove_all(dir);
  EXPECT_NE(a.find(" Waiting for connection ... connection made!\n"), std::string::npos) << a;
  EXPECT_NE(a.find(" so =   0\n sr =   1\n got =   4.250E+01\n sc =   0\n"), std::string::npos) << a;
  EXPECT_NE(b.find(" so =   0\n sw =   0\n sc =   0\n"), std::string::npos) << b;
}

// A stop signal while a TALO function waits for a peer ends the run through STOP, also
// when it comes twice in a row, as from a sender that signals the process and then its
// process group (timeout does): the CALL scratch file is gone and the run ends by the
// signal. Gaps of a few sizes between the two; -1 sends one signal.
TEST(SocketFixedPort, AStopSignalDuringAWaitLeavesNoScratchFile) {
  namespace fs = std::filesystem;
  for (const int gapMs : {-1, 0, 1, 5, 20, 100}) {
    SCOPED_TRACE("gap " + std::to_string(gapMs) + " ms");
    ASSERT_TRUE(WaitPortFree(3335));
    std::string t = (fs::temp_directory_path() / "mura_socket_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const fs::path dir(t);
    testutil::Child c = testutil::StartProgram(dir, {});
    ASSERT_GT(c.pid, 0);
    testutil::Send(c, "define take\narray aa(1)\nso = sopen(1, 2)\nsr = sread(aa, 1, 2)\nend\ntake\n");
    std::string out;
    EXPECT_TRUE(testutil::WaitFor(c, out, 20s, [&] {
      return out.find(" Waiting for connection ...") != std::string::npos;
    })) << out;
    kill(c.pid, SIGTERM);
    if (gapMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
      kill(c.pid, SIGTERM);
    }
    int status = 0;
    EXPECT_TRUE(testutil::WaitEnd(c, status, 20s, &out)) << out;
    close(c.input);
    close(c.output);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_FALSE(e.path().filename().string().starts_with("QC")) << e.path() << "\n" << out;
    fs::remove_all(dir);
  }
}

}  // namespace
