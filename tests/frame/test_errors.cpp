/*
 * Checks the text ERRREPT prints for an error code and the pause it puts on a call file. The
 * Reporter tests raise a code with RAISECODE after setting the token line and the shared tok, errs
 * and prg fields that the messages draw on, then compare only the output added since. The last
 * test works through whole commands instead: functions raise codes 16 and 17, and the message has
 * to name the right file.
 */
#include <gtest/gtest.h>

#include "app/errrept.h"
#include "frame/errmsg_table.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "testutil.h"

namespace {

using testutil::Tok;

class Reporter : public ::testing::Test {
 protected:
  MuraSession s{20000};
  // Session output accumulates, so the length taken before the call marks where this report
  // begins; without the cut, earlier reports of the same test would spoil the comparison.
  std::string Report(int code) {
    size_t before = s.Output().size();
    RAISECODE(code);
    ERRREPT(s.A(), s.IA());
    return s.Output().substr(before);
  }
};

TEST_F(Reporter, TableIsOrderedAndInRange) {
  // Starting at 0 and asking for a strict increase also rules out duplicate codes and codes of
  // zero or below.
  int last = 0;
  for (const auto& m : ErrorMessageTable()) {
    EXPECT_GT(m.code, last);
    EXPECT_LE(m.code, 234);
    for (const auto& l : m.lines) EXPECT_EQ(l, txt::TrimRight(l)) << m.code;
    last = m.code;
  }
}

TEST_F(Reporter, MessagesWithValues) {
  // A help word on the line leaves only the blank line: code 8 gives "Missing parameter" after "x
  // 1 2" but "\n" after "x help". Code 500, above the table's limit of 234, prints the text of
  // code 1.
  struct Case {
    const char* line;
    int lstarg;
    int code;
    const char* out;
  } cases[] = {
      {"x 1 2", 2, 8, " *** Missing parameter (number  2)\n\n"},
      {"x", 0, 8, " *** Missing parameter (number\n\n"},
      {"x abcdefghijklmnopqrstuvwxy", 1, 3, " *** Bad number ... abcdefghijklmnopqrst\n\n"},
      {"x ?", 1, 2, "\n"},
      {"x help", 2, 8, "\n"},
      {"x", 0, 1, " *** Command not recognized - type help for list\n\n"},
      {"x", 0, 500, " *** Command not recognized - type help for list\n\n"},
      {"x", 0, 13, "\n"},
      {"x", 0, 6, "\n"},
      {"x", 0, 5, " *** Cannot re-define grid at this stage.\n     Type \"new\" to start a new problem\n\n"},
      {"x", 0, 149,
       " *** Fluid modulus or permeability is zero;\n       Either a) give non-zero values, or\n"
       "              b) set FLOW=OFF\n\n"},
  };
  for (const auto& c : cases) {
    Tok(s, c.line);
    tok.lstarg = c.lstarg;
    EXPECT_EQ(Report(c.code), c.out) << c.code;
  }
  errs.ierri = 3;
  errs.ierrj = 12;
  EXPECT_EQ(Report(21), " *** Bad geometry ... impossible to continue: zone   3,  12\n\n");
  errs.nbyreq = 1234;
  errs.nbyavl = 5;
  EXPECT_EQ(Report(162),
            " *** Not enough space on drive to save\n          1234 bytes are required\n"
            "             5 bytes are available\n\n");
}

TEST_F(Reporter, PausesACallFile) {
  prg.ikbinp = 0;
  EXPECT_EQ(Report(16).find(" Reading of data file has been PAUSED due to error\n"
                            " type CONTINUE to resume reading of data file\n") != std::string::npos,
            true);
  EXPECT_EQ(prg.ikbinp, 1);
  EXPECT_EQ(prg.ipause, 1);
  // Set back to 0 because the code 16 report left it at 1. The exact comparison shows that code
  // 206 adds no notice about a paused file.
  prg.ikbinp = 0;
  EXPECT_EQ(Report(206), " *** TALO compilation error\n\n");
  prg.ikbinp = 0;
  EXPECT_EQ(Report(0), "");  // code 0: nothing, no pause
  EXPECT_EQ(prg.ikbinp, 0);
  EXPECT_EQ(Report(-3), " *** Unidentified error signalled by a TALO function\n");
  EXPECT_EQ(prg.ikbinp, 0);
  EXPECT_EQ(errs.ierlst, -3);
  EXPECT_EQ(errs.ierflg, 0);
}

// A code 16 or 17 raised by a TALO function (nerr, error) names the last file given, not
// the file of an earlier error: the start-up file that was not there, or a file SYSTEM
// TYPE or CALL could not open. mura_sp runs the functions optimized.
TEST(ErrorReportFile, ATaloRaisedFileErrorNamesTheLastFileGiven) {
  testutil::TempDir dir;
  MuraSession s{20000, true};  // the start-up file mura.ini is not there
  s.Run(std::vector<std::string>{"def q17", "nerr = 17", "error = 1", "end", "def q16", "nerr = 16",
                                 "error = 1", "end"});
  if (!kDoubleBuild) s.Run(std::vector<std::string>{"optimize q16", "optimize q17"});
  // The order of the steps matters: each save gives a new last file without an error, and the next
  // function must name that one. After "call none.dat" has failed, q16 reports c.sav.
  struct Step {
    const char* line;
    const char* message;  // the line the step shows, nullptr none
  } steps[] = {
      {"save a.sav", nullptr},
      {"q17", " *** Error accessing file a.sav\n"},
      {"system type nofile.txt", " *** Cannot open file nofile.txt\n"},
      {"save b.sav", nullptr},
      {"q17", " *** Error accessing file b.sav\n"},
      {"call none.dat", " *** Cannot open file none.dat\n"},
      {"save c.sav", nullptr},
      {"q16", " *** Cannot open file c.sav\n"},
      {"q17", " *** Error accessing file c.sav\n"},
  };
  for (const Step& st : steps) {
    const std::string out = s.Run(st.line);
    if (st.message == nullptr) {
      EXPECT_EQ(out.find(" *** "), std::string::npos) << st.line << "\n" << out;
    } else {
      EXPECT_NE(out.find(st.message), std::string::npos) << st.line << "\n" << out;
      EXPECT_EQ(testutil::Count(out, " *** "), 1) << st.line << "\n" << out;
    }
  }
}

}  // namespace
