// Work and input that never end: an endless TALO loop, a FIFO that nobody writes, a
// device such as /dev/zero. ESC (SIGINT on a pipe) ends the command with error 104 and the
// run goes on; SIGTERM and SIGHUP end the run through STOP; a source without line ends is
// refused after a bounded line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "child.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kSpin = "def spin\nsp = 0\nloop while sp < 1\nsq = sq + 1\nend_loop\nend\n";
const std::string kReadText = "def rd\narray zb(3)\nst = open('SOURCE', 0, 1)\nst = read(zb, 3)\nend\n";

std::string ReadFrom(const std::string& source) {
  std::string s = kReadText;
  return s.replace(s.find("SOURCE"), 6, source) + "rd";
}

TEST(Endless, EscAndStopSignalsEndWorkAndSourcesWithoutEnd) {
  struct Case {
    std::string name;
    std::string command;  // the last line is the one that never ends
    int signal;           // 0: the command ends by itself
    const char* shown;    // after the command, when the run goes on
  } cases[] = {
      {"TALO loop, ESC", kSpin + "spin", SIGINT, " *** Terminated by ESCape"},
      {"TALO loop, SIGTERM", kSpin + "spin", SIGTERM, nullptr},
      {"optimized TALO loop, ESC", kSpin + "optimize spin\nspin", SIGINT, " *** Terminated by ESCape"},
      {"optimized TALO loop, SIGHUP", kSpin + "optimize spin\nspin", SIGHUP, nullptr},
      {"CALL of a FIFO, ESC", "call ff", SIGINT, " *** Terminated by ESCape"},
      {"CALL of a FIFO, SIGTERM", "call ff", SIGTERM, nullptr},
      {"HISTORY READ of a FIFO, SIGHUP", "history read 1 ff", SIGHUP, nullptr},
      {"SYSTEM TYPE of a FIFO, ESC", "system type ff", SIGINT, " *** Terminated by ESCape"},
      {"TALO read of a FIFO, SIGTERM", ReadFrom("ff"), SIGTERM, nullptr},
      {"text RESTORE of a FIFO, SIGTERM", "set xform on\nrestore ff", SIGTERM, nullptr},
      {"CALL of /dev/zero", "call /dev/zero", 0, ""},
      {"HISTORY READ of /dev/zero", "history read 1 /dev/zero", 0, " *** Error accessing file /dev/zero"},
      {"SYSTEM TYPE of /dev/zero", "system type /dev/zero", 0, " *** Error accessing file"},
      {"TALO read of /dev/zero", ReadFrom("/dev/zero"), 0, ""},
      {"text RESTORE of /dev/zero", "set xform on\nrestore /dev/zero", 0, " *** Error accessing file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string t = (fs::temp_directory_path() / "mura_endless_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const fs::path dir(t);
    ASSERT_EQ(mkfifo((dir / "ff").c_str(), 0600), 0);
    testutil::Child child = testutil::StartProgram(dir, {});
    ASSERT_GT(child.pid, 0);
    const std::string last = c.command.substr(c.command.rfind('\n') + 1);
    testutil::Send(child, "set log on\nset beep off\n" + c.command + "\n");
    std::string screen;
    EXPECT_TRUE(testutil::WaitFor(child, screen, 30s, [&] { return screen.find(last + "\n") != std::string::npos; }))
        << screen;
    if (c.signal != 0) {
      std::this_thread::sleep_for(200ms);  // well into the wait or the loop
      kill(child.pid, c.signal);
    }
    // Then the run goes on, unless a stop signal ended it.
    testutil::Send(child, "set vector 321\nstop\n");
    int status = 0;
    const bool ended = testutil::WaitEnd(child, status, 60s, &screen);
    close(child.input);
    close(child.output);
    EXPECT_TRUE(ended) << screen;
    const std::string log = testutil::ReadFile(dir / "mura.log");
    EXPECT_NE(log.find(" * MURA log-file closed "), std::string::npos) << log;
    if (c.shown != nullptr) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      const size_t at = screen.find(c.shown, screen.find(last + "\n"));
      EXPECT_NE(at, std::string::npos) << screen;
      EXPECT_NE(screen.find(" Maximum Number of Vectors =      321", at), std::string::npos) << screen;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    fs::remove_all(dir);
  }
}

}  // namespace
