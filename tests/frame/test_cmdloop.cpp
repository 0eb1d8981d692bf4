#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"

#include "frame/errors.h"
#include "frame/program.h"
#include "app/loopcmds.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "graphics/graphics.h"
#include "testutil.h"

namespace {

TEST(CommandLoop, CopyRepeatsTheLastPlotLineOnTheHardCopyDevice) {
  // COPY stores the hard-copy settings: in a settings folder of the test's own.
  testutil::TempDir dir;
  testutil::ScopedEnv config("XDG_CONFIG_HOME", dir.Path() + "/config");
  MuraSession s{20000};
  s.Run("copy");  // before any PLOT: an empty line is replayed
  EXPECT_EQ(tok.ntoken, 0);
  s.Run("plot grid");
  gdev.plotFileOpen = 1;
  s.Run("copy my file.eps");
  EXPECT_EQ(cdev.ipldev, gdev.ihcdev);
  EXPECT_EQ(txt::TrimRight(gdev.plotfn), "my file.eps");
  EXPECT_EQ(gdev.plotFileOpen, 0);
  ASSERT_EQ(tok.ntoken, 2);
  EXPECT_EQ(TOKEN(1), "plot");
  EXPECT_EQ(TOKEN(2), "grid");
  // COPY without a name keeps the file name.
  s.Run("copy");
  EXPECT_EQ(txt::TrimRight(gdev.plotfn), "my file.eps");
  // The saved PLOT line lives for the run: after NEW, COPY replays it still.
  s.Run(std::vector<std::string>{"new", "copy"});
  EXPECT_EQ(tok.ntoken, 2);
}

// The words a COMMAND section may not use, and NEW ending the pass, as the dispatch sees
// them (the input state is set as a COMMAND section would leave it).
TEST(CommandLoop, CommandSectionRefusalsAndTheEndOfAPass) {
  struct Case {
    std::string line;
    int32_t itacmd, ipause, ikbinp;
    int32_t code;  // error raised, 0 none
    int ends;      // DISPATCH's result
  } cases[] = {
      {"define f", 1, 0, 1, 109, 0},
      {"restore", 1, 0, 1, 109, 0},
      {"restore", 1, 1, 1, 16, 0},    // allowed while a CALL file is paused (no "mura.sav")
      {"title", 1, 0, 1, 109, 0},
      {"call x.dat", 1, 1, 1, 109, 0},
      {"new", 1, 0, 0, 109, 0},       // from a section while a CALL file is read
      {"new", 1, 0, 1, 0, 1},
      {"new", 0, 0, 1, 0, 1},
      {"____", 1, 0, 1, 0, 0},        // the word that does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " itacmd " + std::to_string(c.itacmd) + " ipause " + std::to_string(c.ipause));
    MuraSession s{20000};
    testutil::Tok(s, c.line);
    prg.itacmd = c.itacmd;
    prg.ipause = c.ipause;
    prg.ikbinp = c.ikbinp;
    EXPECT_EQ(DISPATCH(s.A(), s.IA()), c.ends);
    EXPECT_EQ(ERRFLG() ? errs.iercod : 0, c.code);
    prg.itacmd = 0;
    prg.ipause = 0;
    prg.ikbinp = 1;
  }
}

TEST(CommandLoop, SlopeModeOnlyFromTheFirstWord) {
  MuraSession s{20000};
  s.Run("gui slope");
  EXPECT_EQ(prg.islope, 0);
  s.Run("slope");
  EXPECT_EQ(prg.islope, 1);
}

// A file CALLed from a COMMAND section runs its lines, then the rest of the section, then
// the function goes on, whether the file ends with RETURN or not, with or without a last
// line end, with a CALL nested in it, or with a LABEL whose text line is missing (a label
// with a blank text); the function is typed or read from a data file. Each of q2..q5
// appends its digit to qy, so the order shows in its value.
TEST(CommandLoop, AFileCalledFromACommandSectionEndsAsReturn) {
  std::string defs;
  for (int k = 2; k <= 5; ++k)
    defs += "def q" + std::to_string(k) + "\nqy = qy * 10 + " + std::to_string(k) + "\nend\n";
  const std::string session = defs +
                              "def qf\n qy = 1\n command\n  call qe.dat\n  q5\n end_command\n"
                              " qy = qy * 10 + 6\nend\nqf\nprint qy\nqf\nprint qy\n";
  struct Case {
    const char* name;
    std::string qe, qn;  // the file the section calls, and the one it calls in turn
  } cases[] = {
      {"no RETURN", "q2\nq3\nq4\n", ""},
      {"no last line end", "q2\nq3\nq4", ""},
      {"RETURN", "q2\nq3\nq4\nreturn\n", ""},
      {"a nested CALL, no RETURN", "q2\ncall qn.dat\nq4", "q3\n"},
      {"a nested CALL, RETURN in the inner file", "q2\ncall qn.dat\nq4\n", "q3\nreturn\n"},
      {"a LABEL without its text last", "q2\nq3\nq4\nlabel plot 1 0 0\n", ""},
      {"a LABEL without its text last in the inner file", "q2\ncall qn.dat\nq4", "q3\nlabel plot 1 0 0"},
  };
  for (const Case& c : cases) {
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromFile ? ", from a data file" : ", typed"));
      testutil::TempDir dir;
      dir.Write("qe.dat", c.qe);
      dir.Write("qn.dat", c.qn);
      dir.Write("outer.dat", session);
      testutil::Child child = testutil::StartProgram(dir.Path(), {});
      ASSERT_GT(child.pid, 0);
      testutil::Send(child, (fromFile ? "call outer.dat\n" : session) + "print qy\nprint label\nstop\n");
      close(child.input);
      // The output stays in the pipe until the end: a run that writes without end fills it
      // and waits there until the guard ends it.
      int status = 0;
      const bool ended = testutil::WaitEnd(child, status, std::chrono::seconds(20));
      const std::string out = ended ? testutil::ReadOutput(child) : std::string();
      close(child.output);
      ASSERT_TRUE(ended);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(testutil::Count(out, " qy =  123456\n"), 3) << out;
      // The label, its text blank, when a file ended where its text should be.
      const bool label = (c.qe + c.qn).find("label") != std::string::npos;
      EXPECT_EQ(testutil::Count(out, "\nplot   1\n"), label ? 1 : 0) << out;
      EXPECT_EQ(out.find(" *** "), std::string::npos) << out;
      EXPECT_NE(out.find("mura:stop"), std::string::npos) << out;
    }
  }
}

}  // namespace
