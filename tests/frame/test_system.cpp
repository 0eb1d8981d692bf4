#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "child.h"
#include "testutil.h"

namespace {

std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
  return s;
}

TEST(SystemCopy, CopiesWholeChunksPartChunksAndEmptyFilesExactly) {
  testutil::TempDir d;
  MuraSession s(200000);  // a chunk of 32000 bytes
  for (size_t n : {size_t{0}, size_t{1}, size_t{32000}, size_t{64000}, size_t{70001}}) {
    std::string data = Bytes(n);
    d.Write("src.bin", data);
    std::string out = s.Run("system copy src.bin dst.bin");
    EXPECT_EQ(out.find("***"), std::string::npos) << n << out;
    EXPECT_EQ(d.Read("dst.bin"), data) << n;
  }
}

TEST(SystemCopy, OntoItselfIsRefusedAndTheFileKept) {
  testutil::TempDir d;
  MuraSession s(200000);
  d.Write("a.txt", "keep me\n");
  std::string out = s.Run(std::vector<std::string>{"system copy a.txt a.txt", "system copy a.txt ./a.txt"});
  EXPECT_EQ(testutil::Count(out, " *** Access denied - file already exists\n"), 2) << out;
  EXPECT_EQ(d.Read("a.txt"), "keep me\n");
}

TEST(SystemCopy, AWriteThatFailsOnlyWhenTheTargetIsClosedIsReported) {
  testutil::TempDir d;
  if (!testutil::MakeCharNode("full", 7)) GTEST_SKIP() << "no device node (mknod needs root)";
  MuraSession s(200000);
  d.Write("a.txt", "a few bytes, buffered until the target is closed\n");
  std::string out = s.Run("system copy a.txt full");
  EXPECT_NE(out.find(" *** All bytes not written (disk full?)\n"), std::string::npos) << out;
  EXPECT_TRUE(testutil::IsCharNode("full"));
}

// A copy from a FIFO whose writer never closes it, cut by ESC (SIGINT) or a stop signal
// (SIGTERM, SIGHUP) after more than a chunk was read: what was read is dropped, so an older
// file of the name stays byte for byte and, without one, no file is left; nor a temporary.
TEST(SystemCopy, ACopyCutByEscOrAStopSignalLeavesTheOldFileWholeOrNoFile) {
  using namespace std::chrono_literals;
  const std::string old = "the older file\n";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool withOld : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (withOld ? ", older file" : ", no older file"));
      testutil::TempDir d;
      ASSERT_EQ(mkfifo("src.fifo", 0600), 0);
      if (withOld) d.Write("dst.txt", old);
      testutil::Child c = testutil::StartProgram(d.Path(), {});
      ASSERT_GT(c.pid, 0);
      testutil::Send(c, "set beep off\nsystem copy src.fifo dst.txt\n");
      // A writer opens without waiting once the copy has the FIFO open; it stays open, so
      // the source never ends.
      testutil::Child writer;
      std::string screen;
      EXPECT_TRUE(testutil::WaitFor(c, screen, 30s, [&] {
        return (writer.input = open("src.fifo", O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
      })) << screen;
      testutil::Send(writer, std::string(40000, 'b'));
      // Until the copy has taken all of it (more than its chunk of 32000 bytes).
      EXPECT_TRUE(testutil::WaitFor(c, screen, 30s, [&] {
        int pending = -1;
        return ioctl(writer.input, FIONREAD, &pending) == 0 && pending == 0;
      })) << screen;
      std::this_thread::sleep_for(100ms);
      kill(c.pid, sig);
      if (sig == SIGINT) {
        EXPECT_TRUE(testutil::WaitFor(c, screen, 30s, [&] {
          return screen.find(" *** Terminated by ESCape") != std::string::npos;
        })) << screen;
        testutil::Send(c, "stop\n");
      }
      int status = 0;
      EXPECT_TRUE(testutil::WaitEnd(c, status, 60s, &screen)) << screen;
      close(writer.input);
      close(c.input);
      close(c.output);
      if (sig == SIGINT) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(d.Path())) left.push_back(e.path().filename().string());
      std::sort(left.begin(), left.end());
      if (withOld) {
        EXPECT_EQ(left, (std::vector<std::string>{"config", "dst.txt", "src.fifo"})) << screen;
        EXPECT_EQ(d.Read("dst.txt"), old) << screen;
      } else {
        EXPECT_EQ(left, (std::vector<std::string>{"config", "src.fifo"})) << screen;
      }
    }
  }
}

// Without a terminal the shell of SYSTEM DOS ends at once and reads nothing, whatever
// stands at /dev/null: here a regular file bound over it in the child's own mount namespace
// (the machine's /dev/null is not touched; skipped where no namespace can be made).
TEST(SystemShell, ReadsNothingWhateverStandsAtDevNull) {
  using namespace std::chrono_literals;
  testutil::TempDir d;
  d.Write("null", "echo the shell read this\n");
  const std::string file = d.Path() + "/null";
  testutil::Child c = testutil::StartProgram(d.Path(), {}, 0, [&file] {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(file.c_str(), "/dev/null", nullptr, MS_BIND, nullptr) == 0;
  });
  testutil::Send(c, "system dos\nsystem\nprint version\nstop\n");
  int status = 0;
  std::string out;
  ASSERT_TRUE(testutil::WaitEnd(c, status, 60s, &out)) << out;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77 && out.empty()) GTEST_SKIP() << "no mount namespace";
  EXPECT_EQ(testutil::Count(out, "type EXIT to return to MURA"), 2) << out;
  EXPECT_EQ(out.find("the shell read this"), std::string::npos) << out;
  EXPECT_NE(out.find("mura:print version"), std::string::npos) << out;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
