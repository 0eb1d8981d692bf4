/*
 * Checks the text that TaloErrorMessage gives for a code, and what TERROR prints and records when
 * it reports one. The table test needs no session. The fixture tests run inside a MuraSession and
 * read the reporter's effects from the session's output and from the shared records errs and
 * tls.run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "talo/talo.h"
#include "talo/talostate.h"
#include "talo/terror.h"

namespace {

TEST(TaloErrors, MessageTexts) {
  // Codes 0, 80 and -4 have no text of their own and fall back to that of code 1.
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {1, " *** parentheses do not balance"},
      {0, " *** parentheses do not balance"},
      {80, " *** parentheses do not balance"},
      {-4, " *** parentheses do not balance"},
      {3, " *** empty line after '=' "},
      {5, " *** bad syntax"},
      {28, " *** expected  =  <  >  #  <=  or  >=  but missing"},
      {29, " *** multiple test symbols:  =,<,>,#,<= or >="},
      {31, " *** internal TALO error .. send data file to Kalmet"},
      {32, " *** cannot process ... not a DEFined function"},
      {36, " *** TALO function cannot execute MURA commands in this context"},
      {37, " *** WHILE_STEPPING & COMMAND cannot co-exist in a function"},
      {38, " *** CONSTITUTIVE_MODEL & COMMAND cannot co-exist in a function"},
      {39, " *** CONSTITUTIVE_MODEL & WHILE_STEPPING cannot co-exist"},
      {43, " *** local property name used in wrong context"},
      {53, " *** reached END but with mission END_SECTION"},
      {56, " *** CASE must be followed by integer between 0 and 256"},
      {62, " *** incomplete string (missing quotation mark)"},
      {64, " *** cannot obtain a \"value\" from TALO array"},
      {73, " *** argument(s) bad to PARSE (e.g., not string)"},
      {78, " *** Bad arguments to SREAD/SWRITE"},
      {79, " *** MURA not configured for cppudm"},
  };
  for (const Case& c : cases) EXPECT_EQ(TaloErrorMessage(c.code), c.text) << c.code;
  // Every code has a message of its own that fits the 78-column field.
  std::set<std::string> seen;
  for (int code = 1; code <= kTaloErrorCount; ++code) {
    const std::string m = TaloErrorMessage(code);
    // Searching backwards from position 0 can match only there, so this is a test for the prefix.
    EXPECT_EQ(m.rfind(" *** ", 0), 0u) << code;
    EXPECT_LE(m.size(), 78u) << code;
    // The insertion fails for a text already in the set, so two codes sharing one message are
    // caught at the second.
    EXPECT_TRUE(seen.insert(m).second) << code;
  }
}

class TaloReporter : public ::testing::Test {
 protected:
  MuraSession s{5000};
};

// Input from the keyboard moves the marker four places right: column 10 gives 14 blanks, 74 gives
// 78, and 100 is held at 78. Column 0 prints the message alone.
TEST_F(TaloReporter, MarkerUnderTheColumnThenTheMessage) {
  const std::string tri = "\u25B2";
  struct Case {
    int column;
    int keyboard;
    int log;
    std::string caret;  // "" when no caret line
  } cases[] = {
      {10, 1, 0, std::string(14, ' ') + tri},  // position 14 of the caret field
      {10, 0, 0, std::string(10, ' ') + tri},  // read from a CALL file: position 10
      {1, 0, 0, " " + tri},
      {100, 1, 0, std::string(78, ' ') + tri},  // at most position 78, shown whole
      {74, 1, 0, std::string(78, ' ') + tri},
      {10, 1, 1, std::string(14, ' ') + "^"},
      {0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    prg.ikbinp = c.keyboard;
    prg.ilogon = c.log;
    // Lowers the flag left by the previous row, so that ierflg being 1 below comes from this call.
    CLRERR();
    // The session's output keeps growing, so only the part added after this point is compared.
    const size_t before = s.Output().size();
    TERROR(terr::kBadSyntax, c.column);
    const std::string want = (c.caret.empty() ? "" : c.caret + "\n") + " *** bad syntax\n";
    EXPECT_EQ(s.Output().substr(before), want) << c.column << " " << c.keyboard << " " << c.log;
    EXPECT_EQ(errs.ierflg, 1);
    // The general error code is 206, while itaerr holds the TALO code itself, here 5.
    EXPECT_EQ(errs.iercod, 206);
    EXPECT_EQ(tls.run.itaerr, 5);
  }
}

TEST_F(TaloReporter, LastCodeKeptUntilNew) {
  TERROR(terr::kNoCppUdm, 0);
  EXPECT_EQ(tls.run.itaerr, 79);
  CLRERR();
  s.Run("new");
  EXPECT_EQ(tls.run.itaerr, 0);
}

}  // namespace
