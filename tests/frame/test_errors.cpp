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
  std::string Report(int code) {
    size_t before = s.Output().size();
    RAISECODE(code);
    ERRREPT(s.A(), s.IA());
    return s.Output().substr(before);
  }
};

TEST_F(Reporter, TableIsOrderedAndInRange) {
  int last = 0;
  for (const auto& m : ErrorMessageTable()) {
    EXPECT_GT(m.code, last);
    EXPECT_LE(m.code, 234);
    for (const auto& l : m.lines) EXPECT_EQ(l, txt::TrimRight(l)) << m.code;
    last = m.code;
  }
}

TEST_F(Reporter, MessagesWithValues) {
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

}  // namespace
