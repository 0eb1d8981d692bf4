#include <gtest/gtest.h>

#include <cmath>

#include "frame/errors.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"

namespace {

class Tokenizer : public ::testing::Test {
 protected:
  MuraSession s{20000};
  void Tok(const std::string& line) {
    tok.icontp = 0;
    tok.icontn = 0;
    errs.ierflg = 0;
    errs.iercod = 0;
    tok.inplin = txt::Pad(line, 80);
    TOKENIZE(s.A(), s.IA());
  }
  std::vector<std::string> Tokens() {
    std::vector<std::string> v;
    for (int k = 1; k <= tok.ntoken; ++k) v.emplace_back(TOKEN(k));
    return v;
  }
};

TEST_F(Tokenizer, SplitsOnDelimiters) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"grid 10,10", {"grid", "10", "10"}},
      {"grid=10 (20)", {"grid", "10", "20"}},
      {"apply xvel 1e-5 i 1", {"apply", "xvel", "1e-5", "i", "1"}},
      {"print 1.*2 ; comment", {"print", "1.*2"}},
      {"  * a comment line", {}},
      {"call *.dat", {"call", "*.dat"}},
      {"x a&b y", {"x", "a&b", "y"}},
      {"title 'a b; c' d", {"title", "'a b; c'", "d"}},
      {"a\tb", {"a", "b"}},
  };
  for (const auto& c : cases) {
    Tok(c.line);
    EXPECT_EQ(errs.ierflg, 0) << c.line;
    EXPECT_EQ(Tokens(), c.tokens) << c.line;
  }
}

TEST_F(Tokenizer, InputLineHoldsTokensBackToBack) {
  Tok("apply xvel 1e-5 i 1");
  EXPECT_EQ(tok.inplin.substr(0, 16), "applyxvel1e-5i1 ");
}

TEST_F(Tokenizer, ContinuationJoinsLines) {
  Tok("grid 10 &");
  EXPECT_EQ(tok.icontn, 1);
  tok.icontn = 0;
  tok.icontp = 1;
  tok.inplin = txt::Pad("20", 80);
  TOKENIZE(s.A(), s.IA());
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"grid", "10", "20"}));
}

TEST_F(Tokenizer, UnbalancedQuote) {
  Tok("title 'unbalanced");
  EXPECT_EQ(errs.iercod, 188);
}

TEST_F(Tokenizer, ExactLimits) {
  // One command of continuation lines holding n words of the given width, then last.
  auto feed = [&](int n, int width, const std::string& last) {
    tok.icontp = 0;
    CLRERR();
    const std::string word(static_cast<size_t>(width), 'a');
    for (int left = n; left > 0 && !ERRFLG();) {
      std::string line;
      for (int m = 0; m < 70 / (width + 1) && left > 0; ++m, --left) line += word + " ";
      tok.inplin = txt::Pad(line + "&", 80);
      tok.icontn = 0;
      TOKENIZE(s.A(), s.IA());
      tok.icontp = 1;
    }
    tok.inplin = txt::Pad(last, 80);
    tok.icontn = 0;
    if (!ERRFLG()) TOKENIZE(s.A(), s.IA());
    tok.icontp = 0;
  };
  feed(398, 1, "b");  // 399 tokens
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_EQ(tok.ntoken, 399);
  feed(398, 1, "b c");
  EXPECT_EQ(errs.iercod, 220);
  feed(222, 9, "b");  // 1999 characters of token text
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_EQ(tok.itxlen, 1999);
  feed(222, 9, "bc");
  EXPECT_EQ(errs.iercod, 219);
}

TEST_F(Tokenizer, GetIntAndGetReal) {
  Tok("x 12 +12 -3 12.0 1e3 12abc");
  int32_t v = 0;
  for (auto [k, want] : {std::pair{2, 12}, {3, 12}, {4, -3}}) {
    CLRERR();
    EXPECT_EQ(GETINT(s.A(), s.IA(), k, v), 0);
    EXPECT_EQ(v, want);
  }
  for (int k : {5, 6, 7}) {
    CLRERR();
    EXPECT_EQ(GETINT(s.A(), s.IA(), k, v), 1) << k;
    EXPECT_EQ(errs.iercod, 2);
  }
  CLRERR();
  EXPECT_EQ(GETINT(s.A(), s.IA(), 8, v), 1);
  EXPECT_EQ(errs.iercod, 8);
  EXPECT_EQ(tok.lstarg, 7);

  // Whole numbers beyond 4-byte integers are bad integers, not wrapped values.
  Tok("x 2147483647 -2147483648 2147483648 -2147483649 99999999999");
  for (auto [k, want] : {std::pair{2, 2147483647}, {3, -2147483647 - 1}}) {
    CLRERR();
    EXPECT_EQ(GETINT(s.A(), s.IA(), k, v), 0);
    EXPECT_EQ(v, want);
  }
  for (int k : {4, 5, 6}) {
    CLRERR();
    EXPECT_EQ(GETINT(s.A(), s.IA(), k, v), 1) << k;
    EXPECT_EQ(errs.iercod, 2) << k;
  }

  Tok("x 2.5e6 7 -1.d-3 abc");
  double r = 0;
  for (auto [k, want] : {std::pair{2, 2.5e6}, {3, 7.0}, {4, -1.0e-3}}) {
    CLRERR();
    EXPECT_EQ(GETREAL(s.A(), s.IA(), k, r), 0);
    EXPECT_DOUBLE_EQ(r, want);
  }
  CLRERR();
  EXPECT_EQ(GETREAL(s.A(), s.IA(), 5, r), 1);
  EXPECT_EQ(errs.iercod, 3);
  CLRERR();
  EXPECT_EQ(GETREAL(s.A(), s.IA(), 6, r), 1);
  EXPECT_EQ(errs.iercod, 8);
}

// A real that the program cannot store (beyond its real type, or not a number at all) is
// a bad number, never an infinity; tiny values underflow quietly.
TEST_F(Tokenizer, RealsBeyondTheStoredRangeAreBadNumbers) {
  const bool single = !kDoubleBuild;
  struct Case {
    const char* token;
    bool good;
  } cases[] = {
      {"1e999", false}, {"-1e999", false}, {"1d400", false}, {"nan", false}, {"inf", false},
      {"-inf", false},  {"1e39", !single}, {"-1e39", !single}, {"3.4e38", true}, {"1e-320", true},
  };
  for (const Case& c : cases) {
    Tok(std::string("x ") + c.token);
    CLRERR();
    double r = -1;
    EXPECT_EQ(GETREAL(s.A(), s.IA(), 2, r), c.good ? 0 : 1) << c.token;
    if (c.good) {
      EXPECT_TRUE(std::isfinite(static_cast<Real>(r))) << c.token;
    } else {
      EXPECT_EQ(errs.iercod, 3) << c.token;
    }
  }
}

// Whether a line's command goes on beyond the 80 columns that are kept of it.
TEST(LineCut, CommandPastColumn80) {
  const std::string pad78(78, ' ');  // a line's columns 1..78 blank
  struct Case {
    std::string line;
    bool cut, open;
  } cases[] = {
      {"grid 10 10", false, true},
      {std::string(80, 'x'), false, true},                 // exactly 80 columns
      {std::string(81, 'x'), true, false},
      {pad78 + "ab", false, true},
      {pad78 + "abc", true, false},                        // a token runs past column 80
      {pad78 + "  x", true, false},                        // a token starts past it
      {pad78 + "    ,, ==  ()", false, true},              // only delimiters beyond
      {"fix x ; " + pad78 + "j 1", false, false},          // a comment runs past it
      {pad78 + "  ; j 1", false, false},
      {"grid 2 2 * " + pad78 + "comment", false, false},
      {"fix x " + pad78 + "*.dat", true, false},           // a pattern, not a comment
      {"fix x " + pad78 + "&", true, false},               // the continuation mark is lost
      {"fix x &" + pad78 + "j 1", false, false},           // text after the mark is not read
      {"title '" + pad78 + "; x'", true, false},           // quoted: not a comment
  };
  for (const Case& c : cases) {
    bool open = !c.open;
    EXPECT_EQ(CommandPastColumn(c.line, 80, open), c.cut) << c.line;
    if (!c.cut) {
      EXPECT_EQ(open, c.open) << c.line;
    }
  }
}

// Whether a TALO line's text goes on beyond the 80 columns kept: every character but a blank
// or a tab counts, up to a comment outside quotes.
TEST(LineCut, TextPastColumn80) {
  const std::string pad78(78, ' ');
  struct Case {
    std::string line;
    bool cut, open;
  } cases[] = {
      {"aa = 1", false, true},
      {std::string(80, 'x'), false, true},
      {pad78 + "abc", true, false},
      {pad78 + "  *", true, false},                 // an operator, not a comment
      {pad78 + "  ,", true, false},
      {pad78 + "  \t  ", false, true},
      {"aa = 1 ; " + pad78 + "x", false, false},  // a comment runs past it
      {"s = ';" + pad78 + "'", true, false},       // quoted: not a comment
  };
  for (const Case& c : cases) {
    bool open = !c.open;
    EXPECT_EQ(TextPastColumn(c.line, 80, open), c.cut) << c.line;
    if (!c.cut) {
      EXPECT_EQ(open, c.open) << c.line;
    }
  }
}

TEST_F(Tokenizer, StringArguments) {
  Tok("call my file dat 'state' more");
  int k = 2;
  RESTARG(s.A(), s.IA(), k);
  EXPECT_EQ(STRARGTXT(), "my file dat");
  EXPECT_EQ(tok.lenarg, 11);
  EXPECT_EQ(k, 5);
  STRARG(s.A(), s.IA(), 5);
  EXPECT_EQ(STRARGTXT(), "'state'");
  STRARG(s.A(), s.IA(), 9);
  EXPECT_EQ(tok.lenarg, 0);
  Tok("x @name");
  STRARG(s.A(), s.IA(), 2);
  EXPECT_EQ(STRARGTXT(), "@name");  // no such TALO string: the token itself
  std::string field;
  TOKCOPY(s.A(), s.IA(), 2, field, 3);
  EXPECT_EQ(field, "@na");
  EXPECT_EQ(tok.lenarg, 5);
}

}  // namespace
