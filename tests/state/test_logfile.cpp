// The log file: opened by SET LOG ON through the output-file opener (a question at the
// keyboard, appending otherwise), and turned off when it cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "child.h"
#include "frame/pager.h"
#include "frame/program.h"
#include "app/session.h"
#include "testutil.h"

namespace {

using namespace std::chrono_literals;

TEST(LogFile, CommandsNotTypedAppendToAnOldLog) {
  testutil::TempDir dir;
  MuraSession s(5000);
  // The temporary directory starts without mura.log, so this first opening takes the new-file
  // path.
  std::string out = s.Run("set log on");
  EXPECT_NE(out.find(" Creating new file\n"), std::string::npos) << out;
  s.Run("set log off");
  // Written while the log is off, so the second opening finds a file with known contents.
  dir.Write("mura.log", "previous content\n");
  out = s.Run("set log on");
  EXPECT_NE(out.find(" Appending to existing file\n"), std::string::npos) << out;
  EXPECT_EQ(prg.ilogon, 1);
  s.Run("set log off");
  const std::string log = dir.Read("mura.log");
  // rfind with position 0 matches only at the very start: the old text must come first, then two
  // empty lines, then the opening line.
  EXPECT_EQ(log.rfind("previous content\n\n\n * MURA log-file opened ", 0), 0u) << log;
  EXPECT_NE(log.find(" * log-file recording stopped "), std::string::npos) << log;
}

TEST(LogFile, UnwritableLogIsReportedOnceAndTurnedOff) {
  testutil::TempDir dir;
  if (!testutil::MakeCharNode("full", 7)) GTEST_SKIP() << "no device node (mknod needs root)";
  MuraSession s(5000);
  s.Run("set log full");
  // The two commands after the failure would each repeat the message if logging stayed on; the
  // echo of 200 below shows that commands still run.
  const std::string out = s.Run(std::vector<std::string>{"set log on", "set vector 100", "set vector 200"});
  EXPECT_EQ(testutil::Count(out, " *** Error writing log file full - logging turned off\n"), 1) << out;
  EXPECT_TRUE(testutil::IsCharNode("full"));
  EXPECT_NE(out.find(" Maximum Number of Vectors =      200"), std::string::npos) << out;
  // Both flags and the file itself must agree that logging has ended.
  EXPECT_EQ(prg.ilogon, 0);
  EXPECT_EQ(prg.ilogop, 0);
  EXPECT_FALSE(LogIsOpen());
}

// At a terminal an old log asks Append, Overwrite, Device or Cancel; other keys are passed over.
TEST(LogFile, KeyboardIsAskedAboutAnOldLog) {
  testutil::TempDir dir;
  dir.Write("mura.log", "previous content\n");
  testutil::Child c = testutil::StartProgramPty(dir.Path(), {});
  ASSERT_GT(c.pid, 0);
  std::string screen;
  // Searches all output gathered so far, so a text that was already shown succeeds at once; each
  // call needs a text new to the screen.
  auto shown = [&](const std::string& text) {
    return testutil::WaitFor(c, screen, 60s, [&] { return screen.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(shown("mura:")) << screen;
  testutil::Send(c, "set log on\r");
  EXPECT_TRUE(shown(" A)ppend, O)verwrite, D)evice, or C)ancel? >")) << screen;
  EXPECT_NE(screen.find(" File Already Exists!"), std::string::npos) << screen;
  // No Return is sent: x is none of the four choices and is skipped, then o alone picks Overwrite.
  testutil::Send(c, "xo");
  EXPECT_TRUE(shown(" Deleting existing file")) << screen;
  testutil::Send(c, "set log off\rstop\r");
  int status = 0;
  EXPECT_TRUE(testutil::WaitEnd(c, status, 60s, &screen)) << screen;
  close(c.input);
  close(c.output);
  const std::string log = dir.Read("mura.log");
  // Position 0 again: the opening line now starts the file, with neither old text nor empty lines
  // before it.
  EXPECT_EQ(log.rfind(" * MURA log-file opened ", 0), 0u) << log;
  EXPECT_NE(log.find(" * log-file recording stopped "), std::string::npos) << log;
}

}  // namespace
