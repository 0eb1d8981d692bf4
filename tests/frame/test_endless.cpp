// Work and input that never end: an endless TALO loop, a FIFO that nobody writes, a
// device such as /dev/zero. ESC (SIGINT on a pipe) ends the command with error 104 and the
// run goes on; SIGTERM and SIGHUP end the run through STOP; a source without line ends is
// refused after a bounded line; a FIFO or a device where only a file will do is refused at
// once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

bool ScratchFileLeft(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if ((n.starts_with("QC") || n.starts_with("QM")) && e.path().extension() == ".tmp") return true;
  }
  return false;
}

// Where a file is meant, a FIFO (with a reader or none) or a device that gives zeros for
// ever: a movie file, a plug-in library, an overlay, the settings file at start-up and
// when a setting is stored. The command is refused at once (the settings file is left
// alone: no values read, none stored), the run goes on, and the FIFO or device is left as
// it is and never written.
TEST(Endless, AFifoOrAnEndlessDeviceWhereAFileIsMeant) {
  // A frame every step: the plot is replayed while stepping.
  const std::string movie =
      "grid 2 2\nmodel elastic\nprop bulk 1e8 shear 1e8 dens 1000\nmovie file mv.dcx on step 1\nplot grid\nstep 1";
  const char* notDcx = " *** File: mv.dcx\n     is not in DCX format, cannot append\n";
  const std::string settings = "config/mura/settings";
  struct Case {
    std::string name;
    std::string node;  // made in the run's folder
    char kind;         // 'f' a FIFO, 'r' a FIFO the test holds open for reading, 'z' zeros
    std::string command;
    std::string shown;
  } cases[] = {
      {"MOVIE onto a FIFO", "mv.dcx", 'f', movie, notDcx},
      {"MOVIE onto a FIFO with a reader", "mv.dcx", 'r', movie, notDcx},
      {"MOVIE onto a device", "mv.dcx", 'z', movie, notDcx},
      {"MODEL LOAD of a FIFO", "ff.so", 'f', "config cppudm\ngrid 2 2\nmodel load ff.so",
       "    *** Error: cannot load model library ./ff.so (not a regular file)\n"},
      // A user overlay that cannot be read draws nothing and says nothing.
      {"PLOT overlay of a FIFO", "f.ovr", 'f', "grid 2 2\nset overlay filename f.ovr\nplot overlay",
       "mura:plot overlay\n\rmura:set vector 321\n"},
      {"PLOT dxf of a device", "z.dxf", 'z', "grid 2 2\nplot dxf z.dxf", " *** Error accessing file z.dxf"},
      {"settings file a FIFO", settings, 'f', "set dravpath /opt/x",
       "SaveKeyStringInRegistry key=[dravpath], data=[/opt/x]\n"},
      {"settings file a FIFO with a reader", settings, 'r', "set dravpath /opt/x",
       "SaveKeyStringInRegistry key=[dravpath], data=[/opt/x]\n"},
      {"settings file a device", settings, 'z', "set dravpath /opt/x",
       "SaveKeyStringInRegistry key=[dravpath], data=[/opt/x]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef MURA_NO_ADDRESS_LIMIT
    // An endless read would have no bound here.
    if (c.kind == 'z') continue;
#endif
    std::string t = (fs::temp_directory_path() / "mura_endless_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const fs::path dir(t);
    const fs::path node = dir / c.node;
    fs::create_directories(node.parent_path());
    if (c.kind == 'z') {
      // The zero device (1, 5), made here so that no test touches the machine's /dev.
      if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
        fs::remove_all(dir);
        continue;  // mknod needs root
      }
    } else {
      ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
    }
    const int reader = c.kind == 'r' ? open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    // A read without end is cut off by the address space before it takes the machine's
    // memory (not under the address sanitizer, whose shadow needs the whole space; the
    // endless devices are left out there).
#ifdef MURA_NO_ADDRESS_LIMIT
    const rlim_t limit = 0;
#else
    const rlim_t limit = rlim_t(2) << 30;
#endif
    testutil::Child child = testutil::StartProgram(dir, {}, limit);
    ASSERT_GT(child.pid, 0);
    testutil::Send(child, "set log on\nset beep off\n" + c.command + "\nset vector 321\nstop\n");
    std::string screen;
    int status = 0;
    rusage usage{};
    const bool ended = testutil::WaitEnd(child, status, 60s, &screen, &usage);
    close(child.input);
    close(child.output);
    EXPECT_TRUE(ended) << screen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << screen;
    const size_t at = screen.find(c.shown);
    EXPECT_NE(at, std::string::npos) << screen;
    EXPECT_NE(screen.find(" Maximum Number of Vectors =      321", at), std::string::npos) << screen;
    EXPECT_LT(usage.ru_maxrss, 400 * 1024) << "kB at most";
    struct stat st {};
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(c.kind == 'z' ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
    if (reader >= 0) {
      char b[16];
      EXPECT_LE(read(reader, b, sizeof b), 0) << "bytes were written into the FIFO";
      close(reader);
    }
    for (const auto& e : fs::directory_iterator(node.parent_path()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
    EXPECT_FALSE(ScratchFileLeft(dir));
    fs::remove_all(dir);
  }
}

}  // namespace
