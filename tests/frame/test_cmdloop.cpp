#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child.h"

#include "frame/callfile.h"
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
// line end, with a CALL nested in it, or with a LABEL last in it or in the file it calls
// (whose text is then the outer file's next line); the function is typed or read from a
// data file. Each of q2..q5 appends its digit to qy, so the order shows in its value.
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
      {"a LABEL without its text last in the inner file", "q2\ncall qn.dat\nits text\nq4", "q3\nlabel plot 1 0 0"},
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
      // The label, when a file ended where its text should be.
      const bool label = (c.qe + c.qn).find("label") != std::string::npos;
      const bool inner = c.qn.find("label") != std::string::npos;
      EXPECT_EQ(testutil::Count(out, inner ? "\nplot   1 its text\n" : "\nplot   1\n"), label ? 1 : 0) << out;
      EXPECT_EQ(out.find(" *** "), std::string::npos) << out;
      EXPECT_NE(out.find("mura:stop"), std::string::npos) << out;
    }
  }
}

// A LABEL or a line continued with '&' last in a CALL file reads on in the file that
// CALLed it. Where input goes back to the keyboard, or where the file a COMMAND section
// CALLed ends, the line read is blank: a label with a blank text, a command run with an
// empty continuation; then the keyboard or the section goes on. The files are CALLed from
// the keyboard, from a section typed and from a section in a data file. q1 sets qy to 1
// and q2..q6 append their digits, so the lines run show in its value.
TEST(CommandLoop, ALabelOrAContinuationLastInACallFileReadsOn) {
  std::string defs = "def q1\nqy = 1\nend\n";
  for (int k = 2; k <= 6; ++k)
    defs += "def q" + std::to_string(k) + "\nqy = qy * 10 + " + std::to_string(k) + "\nend\n";
  const std::string section = "def qf\n q1\n command\n  call qe.dat\n  q5\n end_command\n q6\nend\n";
  struct Case {
    const char* name;
    std::string qe, qn;  // the file CALLed, and the one it calls in turn
    const char* label;   // the text of label table 5 (nullptr: no label)
    std::vector<int> qy;  // the values printed, the last by PRINT after the run
  } cases[] = {
      {"LABEL last", "q2\nq3\nq4\nlabel table 5\n", "", "", {123456}},
      {"LABEL last, no line end", "q2\nq3\nq4\nlabel table 5", "", "", {123456}},
      {"LABEL last in the nested file", "q2\ncall qn.dat\nouter text\nq4\n", "q3\nlabel table 5\n", "outer text",
       {123456}},
      {"LABEL last in the nested file, its CALL last", "q2\nq3\ncall qn.dat\n", "q4\nlabel table 5", "", {123456}},
      {"& last", "q2\nq3\nq4\nprint qy &\n", "", nullptr, {1234, 123456}},
      {"& last in the nested file", "q2\ncall qn.dat\n5\nouter text\nq4\n", "q3\nlabel table &\n", "outer text",
       {123456}},
      {"& last in the nested file, its CALL last", "q2\nq3\ncall qn.dat", "q4\nprint qy &", nullptr,
       {1234, 123456}},
  };
  enum class From { kKeyboard, kSection, kSectionInAFile };
  for (const Case& c : cases) {
    for (const From from : {From::kKeyboard, From::kSection, From::kSectionInAFile}) {
      SCOPED_TRACE(std::string(c.name) + (from == From::kKeyboard  ? ", from the keyboard"
                                          : from == From::kSection ? ", from a section typed"
                                                                   : ", from a section in a data file"));
      testutil::TempDir dir;
      dir.Write("qe.dat", c.qe);
      dir.Write("qn.dat", c.qn);
      dir.Write("outer.dat", defs + section + "qf\n");
      MuraSession s{20000};
      std::vector<std::string> lines{"set echo off"};
      if (from == From::kSectionInAFile) {
        lines.push_back("call outer.dat");
      } else {
        for (const std::string& l : testutil::TextLines(defs)) lines.push_back(l);
        if (from == From::kKeyboard) {
          for (const char* l : {"q1", "call qe.dat", "q5", "q6"}) lines.push_back(l);
        } else {
          for (const std::string& l : testutil::TextLines(section + "qf")) lines.push_back(l);
        }
      }
      lines.push_back("print qy");
      lines.push_back("print label");
      const std::string out = s.Run(lines);
      EXPECT_EQ(out.find(" *** "), std::string::npos) << out;
      EXPECT_EQ(errs.ierlst, 0) << out;
      std::vector<int> printed;
      for (size_t at = out.find(" qy = "); at != std::string::npos; at = out.find(" qy = ", at + 1))
        printed.push_back(std::atoi(out.c_str() + at + 6));
      EXPECT_EQ(printed, c.qy) << out;
      EXPECT_EQ(testutil::Count(out, "\ntable  5"), c.label == nullptr ? 0 : 1) << out;
      if (c.label != nullptr) {
        const std::string entry = txt::TrimRight(std::string("\ntable  5 ") + c.label) + "\n";
        EXPECT_NE(out.find(entry), std::string::npos) << out;
      }
      EXPECT_EQ(prg.ikbinp, 1);
      EXPECT_EQ(cst.ncdep, 0);
    }
  }
}

}  // namespace
