// The log and the scratch files when the program is ended by a signal: the log is on disk
// line by line, and SIGTERM and SIGHUP end through the STOP path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child.h"

namespace fs = std::filesystem;

namespace {

bool ScratchFileLeft(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if ((n.rfind("QC", 0) == 0 || n.rfind("QM", 0) == 0) && e.path().extension() == ".tmp") return true;
  }
  return false;
}

TEST(Signals, LogAndScratchFilesWhenTheProgramIsEnded) {
  struct Case {
    int signal;
    bool stepping;  // killed while stepping, else while waiting for a line
    bool stopPath;  // the signal ends through STOP
  } cases[] = {
      {SIGTERM, true, true},
      {SIGHUP, true, true},
      {SIGTERM, false, true},
      {SIGKILL, true, false},
  };
  const std::string heading = "          Unbalanced     Equil\n    Step       force     Ratio\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.stepping ? " while stepping" : " at the prompt"));
    std::string t = (fs::temp_directory_path() / "mura_signal_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const fs::path dir(t);
    testutil::Child child = testutil::StartProgram(dir, {});
    ASSERT_GT(child.pid, 0);
    std::string screen;
    testutil::Send(child, "set log on\nset beep off\ngrid 2 2\nmodel elastic\n");
    if (c.stepping) {
      testutil::Send(child, "prop bulk 1e8 shear 1e8 dens 1000\nfix x y j 1\n");
      testutil::Send(child, "set grav 10 ncwrite 1000\nstep 2000000000\n");
      // The heading is on the screen once the first progress line has been flushed.
      EXPECT_TRUE(testutil::WaitFor(child, screen, std::chrono::seconds(60), [&] {
        return screen.find(heading) != std::string::npos && screen.find("\r    1000") != std::string::npos;
      })) << screen;
    } else {
      EXPECT_TRUE(testutil::WaitFor(child, screen, std::chrono::seconds(60), [&] {
        return screen.size() > 5 && screen.find("model elastic\n") != std::string::npos &&
               screen.compare(screen.size() - 5, 5, "mura:") == 0;
      })) << screen;
    }
    kill(child.pid, c.signal);
    int status = 0;
    const bool ended = testutil::WaitEnd(child, status, std::chrono::seconds(60), &screen);
    close(child.input);
    close(child.output);
    EXPECT_TRUE(ended) << screen;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;

    // Every line written before the signal is in the log.
    const std::string log = testutil::ReadFile(dir / "mura.log");
    EXPECT_EQ(log.rfind(" * MURA log-file opened ", 0), 0u) << log;
    if (c.stepping) {
      EXPECT_NE(log.find(heading), std::string::npos) << log;
    }
    const size_t closing = log.find(" * MURA log-file closed ");
    if (c.stopPath) {
      EXPECT_NE(closing, std::string::npos) << log;
      EXPECT_EQ(log.find('\n', closing), log.size() - 1) << log;  // the last line
      EXPECT_FALSE(ScratchFileLeft(dir));
    } else {
      EXPECT_EQ(closing, std::string::npos) << log;
    }
    fs::remove_all(dir);
  }
}

// A TALO file open when the run ends by the end of input, SIGTERM or SIGHUP is closed as
// close does: the older file of its name is replaced by the lines written, and no
// temporary or scratch file is left.
TEST(Signals, ATaloFileOpenWhenTheRunEndsIsClosed) {
  for (const int sig : {0, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig == 0 ? std::string("end of input") : std::string(strsignal(sig)));
    std::string t = (fs::temp_directory_path() / "mura_signal_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    const fs::path dir(t);
    std::ofstream(dir / "out.txt") << "old\n";
    testutil::Child child = testutil::StartProgram(dir, {});
    ASSERT_GT(child.pid, 0);
    testutil::Send(child, "define wr\narray aa(1)\naa(1) = 'new'\no = open('out.txt', 1, 1)\n"
                          "w = write(aa, 1)\nend\nwr\nprint w\n");
    std::string screen;
    EXPECT_TRUE(testutil::WaitFor(child, screen, std::chrono::seconds(60), [&] {
      return screen.find(" w =   0\n") != std::string::npos && screen.ends_with("mura:");
    })) << screen;
    EXPECT_EQ(testutil::ReadFile(dir / "out.txt"), "old\n");
    if (sig == 0) close(child.input);
    else kill(child.pid, sig);
    int status = 0;
    EXPECT_TRUE(testutil::WaitEnd(child, status, std::chrono::seconds(60), &screen)) << screen;
    if (sig != 0) close(child.input);
    close(child.output);
    EXPECT_TRUE(sig == 0 ? WIFEXITED(status) : WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(testutil::ReadFile(dir / "out.txt"), "new\n") << screen;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
    EXPECT_FALSE(ScratchFileLeft(dir));
    fs::remove_all(dir);
  }
}

}  // namespace
