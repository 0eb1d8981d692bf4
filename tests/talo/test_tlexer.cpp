/*
 * Checks how a TALO source line becomes a list of typed tokens, and how reserved names map to a
 * kind and a number. Most tests go through the fixture's Lex, which puts a line in the shared
 * input buffer, runs TTOKEN and turns the resulting list into text to compare with a table row.
 * Error numbers and the folded line are not returned by the tokenizer; they are read from shared
 * state afterwards, so that state has to be cleared before a line is run. The last test skips the
 * tokenizer and queries the name tables directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "compile_util.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tlexer.h"

namespace {

using talotest::TokensText;

// GoogleTest builds a new fixture for each test, so symbols created by one test's lines live in
// that test's own session.
class TaloLexer : public ::testing::Test {
 protected:
  // Must stay declared before A and IA: members are initialised in declaration order and both
  // pointers are taken from it.
  MuraSession s{20000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  // Tokens of a line as text; "error N" after a tokenizing error.
  std::string Lex(const std::string& line, bool columns = false, int32_t cmodel = 0) {
    CLRERR();
    tls.run.itaerr = 0;
    tok.inplin = txt::Pad(line, 80);
    // Starts at -1 so that the check for 0 on the error path proves TTOKEN reset it.
    int32_t head = -1;
    int error = 0;
    TTOKEN(A, IA, head, error, cmodel);
    if (error != 0) {
      EXPECT_EQ(head, 0);
      EXPECT_EQ(errs.iercod, 206);
      return "error " + std::to_string(tls.run.itaerr);
    }
    std::string text = TokensText(A, IA, head, columns);
    // The list lives in A and IA, so it is freed only after its text is built; on the error path
    // head is 0 and there is no list to free.
    TOKFREE(A, IA, head);
    return text;
  }
};

// Expected text is token@column, counted from 1. i and r mark integers and reals, kw a keyword, k
// an intrinsic as kind:number. 3000000000 exceeds the 32-bit limit 2147483647, so it is expected
// as a real. "a > = b" still yields one >= at column 3, while "=>" stays two tokens. int is
// function 3 before a parenthesis and keyword 15 elsewhere.
TEST_F(TaloLexer, Lines) {
  struct Case {
    const char* line;
    const char* tokens;
  } cases[] = {
      // x and y are grid variables 5 and 6; the ';' starts a comment.
      {"x=y;z", "k9:5@1 =@2 k9:6@3"},
      // The string keeps its case and its ';'; its column is its first character's.
      {"A = 'Ab;c'", "a@1 =@3 'Ab;c'@6"},
      {"v = ''", "v@1 =@3 ''@6"},
      {"a >= b", "a@1 >=@3 b@6"},
      {"a > = b", "a@1 >=@3 b@7"},
      {"a => b", "a@1 =@3 >@4 b@6"},
      {"a <= b", "a@1 <=@3 b@6"},
      {"a <b= c", "a@1 <@3 b@4 =@5 c@7"},
      {"12 12. 1e3 1.5e-3 .5", "i12@1 r12@4 r1000@8 r0.0015@12 r0.5@19"},
      {"v=1-2", "v@1 =@2 i1@3 -@4 i2@5"},
      {"3000000000", "r3e+09@1"},
      {"int(v) int v", "k10:3@1 (@4 v@5 )@6 kw15@8 v@12"},
      {"float[v] string s", "k10:19@1 (@6 v@7 )@8 kw17@10 s@17"},
      {"[a,b]^c#d/e*f", "(@1 a@2 ,@3 b@4 )@5 ^@6 c@7 #@8 d@9 /@10 e@11 *@12 f@13"},
      {"IF Then eLSE end_if endif", "kw7@1 kw8@4 kw9@9 kw11@14 kw11@21"},
      {"while_stepping whilestepping caseof end_section", "kw4@1 kw4@16 kw18@30 kw23@37"},
      {"$v @w", "$v@1 @w@4"},
      {"..", "k16:10@1"},
      {"SXX(3,4) = sqrt(v)", "k9:1@1 (@4 i3@5 ,@6 i4@7 )@8 =@10 k10:6@12 (@16 v@17 )@18"},
      {"shear_mod table_size zvisc step", "k12:1@1 k8:7@11 k16:11@22 k7:1@28"},
      {"", ""},
      {"   ; only a comment", ""},
      {"\tv\t=\t1", "v@2 =@4 i1@6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lex(c.line, true), c.tokens) << c.line;
}

TEST_F(TaloLexer, EndCaseSpellingsAndFolding) {
  EXPECT_EQ(Lex("end_case endcase End_Section"), "kw20 kw20 kw23");
  // The line is folded in place outside strings.
  Lex("ABC = 'DeF' + GhI");
  // Lex returns only tokens, so the folding is checked in the buffer itself, with the padding to
  // 80 trimmed off.
  EXPECT_EQ(txt::TrimRight(tok.inplin), "abc = 'DeF' + ghi");
}

TEST_F(TaloLexer, Errors) {
  struct Case {
    const char* line;
    const char* result;
    const char* marker;  // the caret line's prefix; "" when there is none
  } cases[] = {
      {"v = 12abc", "error 5", "     \u25B2"},  // under the 1 (column 5), no prompt offset
      {"v = 'abc", "error 62", ""},
      {"v = 1d3", "r1000", ""},  // v, =, and the number read with its d exponent
  };
  prg.ikbinp = 0;  // as from a file: the caret is under the column itself
  for (const Case& c : cases) {
    // Session output accumulates, so the offset limits the check to what this line printed.
    const size_t before = s.Output().size();
    std::string got = Lex(c.line);
    // Rows that expect a token need only contain it, since the full text also holds v and =.
    if (std::string(c.result).rfind("error", 0) != 0) {
      EXPECT_NE(got.find(c.result), std::string::npos) << c.line << ": " << got;
      continue;
    }
    EXPECT_EQ(got, c.result) << c.line;
    const std::string out = s.Output().substr(before);
    if (*c.marker != '\0') {
      // Searching from position 0 only matches a prefix, so the caret line must be the first thing
      // printed.
      EXPECT_EQ(out.rfind(c.marker, 0), 0u) << c.line << "\n" << out;
    } else {
      EXPECT_EQ(out.find("\u25B2"), std::string::npos) << out;
    }
  }
  prg.ikbinp = 1;
  // A name is cut to 30 characters: 35 characters name the same symbol.
  const std::string name35 = "abcdefghijklmnopqrstuvwxyz123456789";
  // The 26 letters and 1234 make up the 30 characters kept; 56789 is dropped.
  EXPECT_EQ(Lex(name35), name35.substr(0, 30));
  int32_t sym = 0;
  int error = 0;
  TSYMFIND(A, IA, name35.substr(0, 30), 0, sym, error);
  EXPECT_NE(sym, 0);
  EXPECT_EQ(IA[sym + tsym::NEWSYM], 0);  // found again by the second lookup above
}

// With four extra variables configured, ex_4 and ex_04 are both number 4, ex_5 and ex_0 are out of
// range, three digits are refused, and ex_x is an ordinary name.
TEST_F(TaloLexer, IntrinsicNamesNeedTheirOptions) {
  struct Case {
    const char* config;
    const char* line;
    const char* tokens;
  } cases[] = {
      {"", "porosity", "error 17"},
      {"", "spec_heat", "error 63"},
      {"", "ex_1", "error 33"},
      {"config extra 4", "ex_4 ex_04", "k13:4 k13:4"},
      {"config extra 4", "ex_5", "error 34"},
      {"config extra 4", "ex_0", "error 34"},
      {"config extra 4", "ex_004", "error 34"},
      {"config extra 4", "ex_x", "ex_x"},
      {"config gwflow", "porosity k22", "k14:1 k14:3"},
      {"config thermal", "spec_heat f_rho", "k19:1 k19:19"},
  };
  for (const Case& c : cases) {
    // Starts each row without the options configured by the row before.
    s.Run("new");
    if (*c.config != '\0') s.Run(c.config);
    CLRERR();
    tls.run.itaerr = 0;
    tok.inplin = txt::Pad(c.line, 80);
    int32_t head = 0;
    int error = 0;
    // Called directly because a refused intrinsic leaves error at 0; Lex looks only at error and
    // would miss the number.
    TTOKEN(A, IA, head, error, 0);
    // An intrinsic refused for its option leaves the flag raised and the line as it is.
    const std::string got = ERRFLG() ? "error " + std::to_string(tls.run.itaerr)
                                     : TokensText(A, IA, head, false);
    EXPECT_EQ(got, c.tokens) << c.config << " / " << c.line;
    EXPECT_EQ(error, 0) << c.line;
    TOKFREE(A, IA, head);
  }
}

// Rows tied to a table's count pin its last name, and the literal numbers in between catch a name
// inserted or removed earlier. Step is expected to be unknown because this lookup does not fold
// case, and coh because a shortened cohesion does not match.
TEST(TaloIntrinsicNames, NumbersAreTablePositions) {
  MuraSession s(5000);
  struct Case {
    const char* name;
    int32_t kind;
    int32_t number;
  } cases[] = {
      {"step", tkind::SCALAR, 1},      {"@@@@@@", tkind::SCALAR, 24},
      {"----_---", tkind::SCALAR, 37}, {"nerr_talo", tkind::SCALAR, 69},
      {"fos", tkind::SCALAR, kScalarNames},
      {"sxx", tkind::GRIDVAR, 1},      {"fsr", tkind::GRIDVAR, tintr::GV_FSR},
      {"fsi", tkind::GRIDVAR, tintr::GV_FSI}, {"damp", tkind::GRIDVAR, tintr::GV_DAMP},
      {"z_prop", tkind::GRIDVAR, tintr::GV_ZPROP}, {"z_group", tkind::GRIDVAR, 60},
      {"ssi3d", tkind::GRIDVAR, kGridVarNames},
      {"abs", tkind::FUNCTION, 1},     {"close", tkind::FUNCTION, 32},
      {"do_update", tkind::FUNCTION, 39}, {"asin", tkind::FUNCTION, kFunctionNames},
      {"table", tkind::TABLEMEM, tintr::TM_TABLE}, {"ytable", tkind::TABLEMEM, tintr::TM_YTABLE},
      {"table_size", tkind::TABLEMEM, kTableMemNames},
      {"zs11", tkind::ZMSTATE, 1},     {"..", tkind::ZMSTATE, 10},
      {"zporos", tkind::ZMSTATE, kZoneStateNames},
      {"cohesion", tkind::ZONEPROP, 3}, {"coh", 0, 0}, {"Step", 0, 0}, {"stepx", 0, 0},
  };
  for (const Case& c : cases) {
    // Both start at -1, so a 0 for an unknown name must have been written by TINTRIN.
    int32_t kind = -1, number = -1, iv = 0;
    double rv = 0;
    TINTRIN(s.A(), s.IA(), 1, c.name, kind, number, iv, rv);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
  }
}

}  // namespace
