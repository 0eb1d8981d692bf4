/*
 * Checks how TALO symbols behave when command lines name them: as numeric arguments, as targets
 * and sources of SET, as @ string substitutions and as functions to run. The fixture builds symbol
 * records directly in the session's A and IA arrays, and the tests then tokenize or run lines and
 * read the same records back. The last two tests set up interpreter state by hand and check what
 * an abort and the NEW command reset. Many cases run one after another in the same session, so a
 * row can depend on what earlier rows left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "testutil.h"

namespace {

using testutil::Tok;

// TALO variables made as the compiler would make them, then used from command lines.
class CommandSymbols : public ::testing::Test {
 protected:
  MuraSession s{20000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  // Finds the symbol or makes it, so a second call with the same name returns the existing record.
  // Tests use this to read a value back after a command. The error result is not passed on.
  int32_t Var(const std::string& name) {
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(A, IA, name, 1, sym, error);
    return sym;
  }
  // The type is not set here because a new symbol is already an integer, which SetRefusals checks.
  // On an existing symbol the old type would stay.
  int32_t IntVar(const std::string& name, int32_t v) {
    const int32_t sym = Var(name);
    IA[sym + tsym::VALUE] = v;
    return sym;
  }
  int32_t RealVar(const std::string& name, double v) {
    const int32_t sym = Var(name);
    IA[sym + tsym::TYPE] = tvt::REAL;
    // Reals are stored through A at the index where the other types use IA. The cast may lose
    // digits when Real is narrower than double, so the tests compare reals with a tolerance.
    A[sym + tsym::VALUE] = static_cast<Real>(v);
    return sym;
  }
  int32_t StringVar(const std::string& name, const std::string& text) {
    const int32_t sym = Var(name);
    IA[sym + tsym::TYPE] = tvt::STRING;
    IA[sym + tsym::VALUE] = TaloStringMake(A, IA, text);
    return sym;
  }
  // Makes a one-dimensional array of three elements in two blocks: a header with room for one
  // dimension after HEAD, and the element storage it points to. The element words are not filled
  // in, so tests should rely on the type and not on the contents.
  int32_t ArrayVar(const std::string& name) {
    const int32_t sym = Var(name);
    int32_t header = 0, elements = 0;
    GETMEM(A, IA, tarr::HEAD + 1, header);
    GETMEM(A, IA, 3 * tarr::ELWORDS, elements);
    IA[header + tarr::ELEMENTS] = elements;
    IA[header + tarr::NDIM] = 1;
    IA[header + tarr::DIM] = 3;
    IA[sym + tsym::TYPE] = tvt::ARRAY;
    IA[sym + tsym::VALUE] = header;
    return sym;
  }
  std::string Str(int32_t sym) const { return TaloStringText(IA, IA[sym + tsym::VALUE]); }
};

TEST_F(CommandSymbols, ValuesAsArguments) {
  IntVar("seven", 7);
  RealVar("neg", -2.7);
  RealVar("big", 1e30);
  StringVar("word", "abc");
  // The rows cover the conversions: names match in either case, -2.7 is cut toward zero to -2, a
  // string reads as 0, and 1e30 is held at the largest 32-bit integer.
  struct Case {
    const char* token;
    double real;
    int32_t integer;
  } cases[] = {{"seven", 7.0, 7}, {"SEVEN", 7.0, 7}, {"neg", -2.7, -2}, {"word", 0.0, 0},
               {"big", 1e30, 2147483647}};
  for (const Case& c : cases) {
    Tok(s, std::string("x ") + c.token);
    double r = 0;
    int32_t i = 0;
    EXPECT_EQ(GETREAL(A, IA, 2, r), 0) << c.token;
    // The tolerance is relative for large values and absolute below 1: about 1e24 for 1e30, but
    // 1e-6 for 0.
    EXPECT_NEAR(r, c.real, 1e-6 * std::max(1.0, std::fabs(c.real))) << c.token;
    Tok(s, std::string("x ") + c.token);
    EXPECT_EQ(GETINT(A, IA, 2, i), 0) << c.token;
    EXPECT_EQ(i, c.integer) << c.token;
  }
  Tok(s, "x nosuch");
  int32_t sym = -1;
  // Token 2 exists but names no symbol, so badtok is set while nomore stays 0. Token 3 lies past
  // the end of the line and sets both.
  TSYMTOK(A, IA, 2, sym);
  EXPECT_EQ(sym, 0);
  EXPECT_EQ(tok.badtok, 1);
  EXPECT_EQ(tok.nomore, 0);
  TSYMTOK(A, IA, 3, sym);
  EXPECT_EQ(tok.badtok, 1);
  EXPECT_EQ(tok.nomore, 1);
}

TEST_F(CommandSymbols, SetGivesTypeAndValue) {
  const int32_t v = IntVar("myval", 1);
  const int32_t src = RealVar("src", 0.25);
  const int32_t txt = StringVar("txt", "Hello there");
  // Row order matters. Setting myval to itself expects "Hello there" because the row before copied
  // txt into it. The last row's "large" is checked after the loop through sc.ilarge.
  struct Case {
    const char* line;
    int32_t type;
    double value;     // integer or real
    const char* text; // string value
  } cases[] = {
      {"set myval 12", tvt::INTEGER, 12, ""},
      {"set myval 1.5", tvt::REAL, 1.5, ""},
      {"set myval -3e2", tvt::REAL, -300, ""},
      {"set myval 'abc'", tvt::STRING, 0, "abc"},
      {"set myval 'Two words'", tvt::STRING, 0, "Two words"},
      {"set myval ''", tvt::STRING, 0, ""},
      {"set myval src", tvt::REAL, 0.25, ""},
      {"set myval txt", tvt::STRING, 0, "Hello there"},
      {"set myval myval", tvt::STRING, 0, "Hello there"},  // its own name: the value stays
      {"set myval 4 large", tvt::INTEGER, 4, ""},
  };
  for (const Case& c : cases) {
    errs.ierlst = 0;
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, 0) << c.line;
    EXPECT_EQ(IA[v + tsym::TYPE], c.type) << c.line;
    if (c.type == tvt::INTEGER) {
      EXPECT_EQ(IA[v + tsym::VALUE], c.value) << c.line;
    }
    if (c.type == tvt::REAL) {
      EXPECT_NEAR(A[v + tsym::VALUE], c.value, 1e-6) << c.line;
    }
    if (c.type == tvt::STRING) {
      EXPECT_EQ(Str(v), c.text) << c.line;
    }
  }
  // A copied string is a record of its own.
  s.Run("set myval txt");
  // Equal record indices would mean that both variables share one string, so that a change to one
  // could reach the other.
  EXPECT_NE(IA[v + tsym::VALUE], IA[txt + tsym::VALUE]);
  EXPECT_EQ(sc.ilarge, 1);
  (void)src;
}

TEST_F(CommandSymbols, SetRefusals) {
  const int32_t v = IntVar("myval", 5);
  const int32_t arr = ArrayVar("arr");
  // After each refusal myval must still be integer 5 and arr still an array, so a failed SET may
  // not leave a half-changed symbol. An array is refused both as target and as source, with the
  // same code but different messages.
  struct Case {
    const char* line;
    int code;
    const char* shown;
  } cases[] = {
      {"set myval", 8, " *** Missing parameter"},
      {"set myval abc", 3, " *** Bad number ... abc"},
      {"set arr 3", 106, " *** cannot assign a single value to TALO array\n *** TALO execution error"},
      {"set myval arr", 106, " *** cannot obtain a \"value\" from TALO array\n *** TALO execution error"},
  };
  for (const Case& c : cases) {
    errs.ierlst = 0;
    const std::string out = s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.line << "\n" << out;
    EXPECT_EQ(IA[v + tsym::TYPE], tvt::INTEGER) << c.line;
    EXPECT_EQ(IA[v + tsym::VALUE], 5) << c.line;
    EXPECT_EQ(IA[arr + tsym::TYPE], tvt::ARRAY) << c.line;
  }
}

TEST_F(CommandSymbols, StringSubstitution) {
  StringVar("long", std::string(20, 'a') + std::string(20, 'b'));
  StringVar("t", "Mine \xE2\x96\xB2 test");
  IntVar("n", 3);
  s.Run("title @t");
  EXPECT_EQ(txt::TrimRight(job.title), "Mine \xE2\x96\xB2 test");
  // The variable holds 40 characters but the argument takes 32, so all 20 a's and the first 12 b's
  // remain.
  Tok(s, "x @long");
  STRARG(A, IA, 2);
  EXPECT_EQ(tok.lenarg, 32);
  EXPECT_EQ(STRARGTXT(), std::string(20, 'a') + std::string(12, 'b'));
  // Only string variables substitute; anything else is the token itself.
  Tok(s, "x @n");
  STRARG(A, IA, 2);
  EXPECT_EQ(STRARGTXT(), "@n");
  // The title is copied first so that the refused substitution can be shown to leave it unchanged.
  const std::string title = job.title;
  TSTRSUBS(A, IA, 5, 4, 2);
  EXPECT_EQ(tok.badtok, 1);
  EXPECT_EQ(job.title, title);
}

// Functions named on command lines run (optimized in mura_sp; OPTIMIZE is error 203 in
// mura), and a symbol without a function is TALO error 32.
TEST_F(CommandSymbols, FunctionsRunFromCommandLines) {
  IntVar("plainvar", 1);
  const int32_t fn = IntVar("fn", 0);
  s.Run(std::vector<std::string>{"define fn", "plainvar = plainvar + 1", "fn = plainvar * 10",
                                 "end"});
  // An assertion that stops the test, since the rows below make no sense unless the definition
  // attached a function to fn.
  ASSERT_NE(IA[fn + tsym::FUNC], 0);
  // The rows build on each other. Running fn adds 1 to plainvar and returns ten times the result,
  // so "fn" gives 2 and "print fn" gives 3. "set plainvar fn" first raises it to 4, then stores
  // the returned 40. The talocall lines leave 40 in place, which shows that registering or
  // removing a function does not run it.
  struct Case {
    const char* line;
    int code;
    int32_t plainvar;  // after the line
  } cases[] = {
      {"optimize", kDoubleBuild ? 203 : 0, 1},      {"print talo", 0, 1},  {"print -sym", 0, 1},
      {"print plainvar", 0, 1}, {"plainvar", 206, 1},  {"fn", 0, 2},
      {"print fn", 0, 3},       {"set plainvar fn", 0, 40},
      {"set talocall 3 fn", 0, 40}, {"set talocall 3 remove fn", 0, 40}, {"nosuchword", 1, 40},
  };
  for (const Case& c : cases) {
    errs.ierlst = 0;
    s.Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << c.line;
    EXPECT_EQ(IA[Var("plainvar") + tsym::VALUE], c.plainvar) << c.line;
  }
  // The remove row must have emptied slot 3, which the row before it filled.
  EXPECT_EQ(tls.saved.italcl[3], 0);
}

TEST_F(CommandSymbols, AbortMarksEveryFunctionIdle) {
  // A chain: dummy node, a function (header, node, return), an older function's header.
  int32_t n[5] = {};
  for (int32_t& r : n) GETMEM(A, IA, tnode::SIZE, r);
  for (int i = 0; i < 4; ++i) IA[n[i] + tnode::LINK] = n[i + 1];
  // The chain starts at the dummy node, so the first real header is reached through its link.
  mp.ipcpnt = n[0];
  IA[n[1] + tnode::OPCODE] = topc::HEADER;
  // A nonzero RETNODE and a negated SYMBOL are the marks that the abort must undo: RETNODE goes to
  // 0 and -77 becomes 77. The older header already has a positive 12, which must keep its sign.
  IA[n[1] + tfun::RETNODE] = n[3];
  IA[n[1] + tfun::SYMBOL] = -77;
  IA[n[2] + tnode::OPCODE] = topc::ASSIGN;
  IA[n[2] + tnode::AVAL] = -5;
  IA[n[3] + tnode::OPCODE] = topc::RETURN;
  // The return node gets a value in the same RETNODE word, and the assignment a negative operand,
  // to show that the reset picks nodes by their HEADER opcode.
  IA[n[3] + tfun::RETNODE] = 9;
  IA[n[4] + tnode::OPCODE] = topc::HEADER;
  IA[n[4] + tfun::RETNODE] = n[2];
  IA[n[4] + tfun::SYMBOL] = 12;
  EXPECT_EQ(TABORT(A, IA), 1);
  EXPECT_EQ(errs.iercod, 106);
  EXPECT_EQ(errs.ierflg, 1);
  EXPECT_EQ(IA[n[1] + tfun::RETNODE], 0);
  EXPECT_EQ(IA[n[1] + tfun::SYMBOL], 77);
  EXPECT_EQ(IA[n[4] + tfun::RETNODE], 0);
  EXPECT_EQ(IA[n[4] + tfun::SYMBOL], 12);
  EXPECT_EQ(IA[n[2] + tnode::AVAL], -5);  // other nodes untouched
  EXPECT_EQ(IA[n[3] + tfun::RETNODE], 9);
  CLRERR();
  // A chain that loops back on itself still ends.
  IA[n[4] + tnode::LINK] = n[1];
  // There is nothing to compare here; the check is that the call returns although the last header
  // now links back to the first.
  TRESETAC(A, IA);
}

TEST_F(CommandSymbols, NewClearsAllTaloState) {
  IntVar("x", 1);
  // These values are arbitrary and need only be nonzero, so that each zero found after NEW proves
  // a reset.
  tls.saved.italcl[3] = 99;
  tls.run.itaerr = 5;
  tls.files.itfopn = 1;
  mp.iumpnt = 200;
  mp.ipcpnt = 300;
  s.Run("new");
  EXPECT_EQ(mp.isypnt, 0);
  EXPECT_EQ(mp.ipcpnt, 0);
  EXPECT_EQ(mp.iumpnt, 0);
  for (int32_t head : tls.saved.italcl) EXPECT_EQ(head, 0);
  EXPECT_EQ(tls.run.itaerr, 0);
  EXPECT_EQ(tls.files.itfopn, 0);
  // The cleared list is a fresh start: the same name is new again.
  EXPECT_EQ(IA[Var("x") + tsym::NEWSYM], 1);
}

}  // namespace
