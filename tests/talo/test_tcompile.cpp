#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_util.h"
#include "frame/errors.h"
#include "app/session.h"
#include "frame/text.h"
#include "frame/tokens.h"
#include "records/gpb.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/talostr.h"
#include "talo/terror.h"
#include "testutil.h"

namespace {

// Lines of a test program separated by '|' (';' starts a TALO comment).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t b = 0;
  for (;;) {
    const size_t e = text.find('|', b);
    out.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return out;
}

class TaloCompiler : public ::testing::Test {
 protected:
  MuraSession s{40000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  int32_t Sym(const std::string& name) const {
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(A, IA, name, 0, sym, error);
    return sym;
  }
  int32_t Header(const std::string& name) const {
    const int32_t sym = Sym(name);
    return sym != 0 ? IA[sym + tsym::FUNC] : 0;
  }
  // Defines f with the body given and returns its listing.
  std::string Compile(const std::string& body, const std::string& name = "f") {
    errs.ierlst = 0;
    std::vector<std::string> lines = Lines(body);
    lines.insert(lines.begin(), "define " + name);
    lines.push_back("end");
    s.Run(lines);
    EXPECT_EQ(errs.ierlst, 0) << body;
    const int32_t header = Header(name);
    return header != 0 ? talotest::Listing(A, IA, header) : "(no function)";
  }
  // Headers of the p-code chain in chain order.
  std::vector<int32_t> Headers() const {
    std::vector<int32_t> h;
    for (int32_t n = mp.ipcpnt; n != 0; n = IA[n + tnode::LINK])
      if (IA[n + tnode::OPCODE] == topc::HEADER) h.push_back(n);
    return h;
  }
  // Every header of the chain belongs to a defined function, every TALO-written model and
  // every TALOCALL entry to one of those headers.
  void ExpectOnlyDefinedFunctions(const std::string& context) const {
    const std::vector<int32_t> headers = Headers();
    for (int32_t h : headers) {
      const int32_t sym = IA[h + tfun::SYMBOL];
      EXPECT_TRUE(sym > 0 && IA[sym + tsym::FUNC] == h) << context << ": header " << h;
    }
    auto known = [&](int32_t h) {
      for (int32_t k : headers)
        if (k == h) return true;
      return false;
    };
    for (int32_t m = mp.iumpnt; m != 0; m = IA[m + tmodel::LINK])
      EXPECT_TRUE(known(IA[m + tmodel::HEADER])) << context << ": model " << m;
    for (int32_t head : tls.saved.italcl)
      for (int32_t e = head; e != 0; e = IA[e])
        EXPECT_TRUE(known(IA[e + 1])) << context << ": TALOCALL entry " << e;
  }
};

TEST_F(TaloCompiler, PrecedenceValues) {
  struct Case {
    const char* expr;
    double value;
    bool integer;
  } cases[] = {
      {"2^3^2", 64, true},      // ^ groups from the left
      {"2*3/4", 0, true},       // / binds tighter than *
      {"3*5/2", 6, true},
      {"2.0*7/2", 6.0, false},  // 7/2 is an integer division first
      {"8/4/2", 1, true},
      {"10-2-3", 5, true},
      {"1+2-3+4", 4, true},     // - binds tighter than +
      {"-2^2", -4, true},
      {"2+3*4", 14, true},
      {"(2+3)*4", 20, true},
      {"2*(-3)", -6, true},
      {"+5-1", 4, true},
      {"7/2", 3, true},
      {"7/2.0", 3.5, false},
      {"2^(-1)", 0, true},
      {"((((1))))+[2]", 3, true},
  };
  for (const Case& c : cases) {
    Compile(std::string("v = ") + c.expr);
    const talotest::Value v = talotest::Evaluate(A, IA, Header("f"));
    EXPECT_EQ(v.integer, c.integer) << c.expr;
    EXPECT_DOUBLE_EQ(v.AsReal(), c.value) << c.expr;
  }
}

TEST_F(TaloCompiler, ExpressionListings) {
  Compile("w = 1", "g");  // g is a function: reading it runs it first
  struct Case {
    const char* body;
    const char* listing;
  } cases[] = {
      {"v = a*b/c", "@1 = b / c; @2 = a * @1; v = @2; return"},
      {"v = a", "v = a; return"},
      {"v = a + b", "@1 = a + b; v = @1; return"},
      {"v = -w", "@1 = 0 - w; v = @1; return"},
      {"v = 'ab' + 1.5", "@1 = 'ab' + 1.5; v = @1; return"},
      {"v = max(a, b+1)", "$1 = a [whole]; @2 = b + 1; $2 = @2; @4 = k10:4; v = @4; return"},
      {"v = sqrt(abs(a))", "$1 = a [whole]; @2 = k10:1; $1 = @2; @4 = k10:6; v = @4; return"},
      {"v = sxx(i, j+1) * 2",
       "$1 = i [whole]; @2 = j + 1; $2 = @2; @4 = k9:1; @5 = @4 * 2; v = @5; return"},
      {"sxx(1,1) = 5", "$1 = 1; $2 = 1; k9:1 = 5; return"},
      {"array arr(3,3)|arr(i, 2) = v + 1", "@1 = v + 1; $1 = i [whole]; $2 = 2; arr = @1; return"},
      {"step = 3", "k7:1 = 3; return"},
      {"v = g + 1", "call g; @2 = g + 1; v = @2; return"},
      {"v = g * g", "call g; call g; @3 = g * g; v = @3; return"},
      {"a b", "call a (line); call b (line); return"},
      {"g", "call g (line); return"},
      // close and do_update take any number of arguments.
      {"v = close(1,2,3) + do_update", "$1 = 1; $2 = 2; $3 = 3; @4 = k10:32; @5 = @4 + k10:39; v = @5; return"},
      // A function reading its own name calls itself there.
      {"f = f + 1", "call f; @2 = f + 1; f = @2; return"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.body), c.listing) << c.body;
}

TEST_F(TaloCompiler, StatementListings) {
  struct Case {
    const char* body;
    const char* listing;
  } cases[] = {
      {"if a > 1 then|v = 1|else|v = 2|end_if",
       "if a <= 1 goto @4; v = 1; goto @5; v = 2; return"},
      {"if a # b then|v = 1|endif", "if a = b goto @3; v = 1; return"},
      {"if a >= b then|endif", "if a < b goto @2; return"},
      {"loop i (1, n)|s = s + i|end_loop",
       "i = 1; @2 = s + i; s = @2; i = i + 1; if i <= n goto @2; return"},
      {"loop i (1, n+1)|end_loop", "i = 1; @2 = n + 1; i = i + 1; if i <= @2 goto @3; return"},
      {"loop i (1, 2.5)|end_loop", "i = 1; i = i + 1; if i <= 2.5 goto @2; return"},
      {"loop while v < 10|v = v + 1|end_loop",
       "if v >= 10 goto @5; @2 = v + 1; v = @2; goto @1; return"},
      {"case_of k|v = 0|case 1|v = 1|case 3|v = 3|end_case",
       "case k [@2 @4 @2 @6] default @2; v = 0; goto @7; v = 1; goto @7; v = 3; return"},
      // Cases with nothing between them keep their own places.
      {"case_of k|case 1|case 2|v = 2|end_case",
       "case k [@2 @3 @4] default @2; goto @5; goto @5; v = 2; return"},
      {"case_of k|end_case|v = 1", "v = 1; return"},
      {"section|if v = 1 then|exit section|end_if|v = 2|end_section|exit|v = 3",
       "if v # 1 goto @3; goto @4; v = 2; goto @6; v = 3; return"},
      {"command|  Print Step||  END_COMMAND ; done|v = 1", "command 2; v = 1; return"},
      {"while_stepping|v = 1", "v = 1; return"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.body), c.listing) << c.body;
}

TEST_F(TaloCompiler, CommandSectionKeepsItsLinesAsTyped) {
  Compile("command|  Print Step  ; a comment||endcommand|v = 1");
  const int32_t node = IA[Header("f") + tfun::LINK];
  ASSERT_EQ(IA[node + tnode::OPCODE], topc::COMMAND);
  std::vector<std::string> lines;
  for (int32_t l = IA[node + tnode::CMD_FIRST]; l != 0; l = IA[l + tcmdline::LINK]) {
    std::string text;
    for (int32_t w = 0; w < tcmdline::TEXTWORDS; ++w)
      for (unsigned char ch : TSTRUNPK(IA[l + tcmdline::TEXT + w])) text += static_cast<char>(ch);
    lines.push_back(text);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], txt::Pad("  Print Step  ; a comment", 80));
  EXPECT_EQ(lines[1], std::string(80, ' '));
  EXPECT_EQ(IA[node + tnode::CMD_LAST], IA[IA[node + tnode::CMD_FIRST] + tcmdline::LINK]);
}

TEST_F(TaloCompiler, DeclarationsAndArrays) {
  // Declarations act at compile time; new symbols are integers of value 0.
  Compile("int v|float w|string u", "d1");
  const int32_t v = Sym("v"), w = Sym("w"), u = Sym("u");
  EXPECT_EQ(IA[v + tsym::TYPE], tvt::INTEGER);
  EXPECT_EQ(IA[w + tsym::TYPE], tvt::REAL);
  EXPECT_EQ(A[w + tsym::VALUE], 0.0);
  ASSERT_EQ(IA[u + tsym::TYPE], tvt::STRING);
  EXPECT_EQ(TaloStringText(IA, IA[u + tsym::VALUE]), "");
  // A value keeps its meaning in the new type; a string becomes 0.
  IA[v + tsym::VALUE] = -7;
  A[w + tsym::VALUE] = static_cast<Real>(-2.75);
  Compile("float v|int w u", "d2");
  EXPECT_EQ(A[v + tsym::VALUE], -7.0);
  EXPECT_EQ(IA[w + tsym::VALUE], -2);
  EXPECT_EQ(IA[u + tsym::TYPE], tvt::INTEGER);
  EXPECT_EQ(IA[u + tsym::VALUE], 0);
  // Sizes are integer constants or integer symbols' values.
  int32_t n = 0;
  int error = 0;
  TSYMFIND(A, IA, "n", 1, n, error);
  IA[n + tsym::VALUE] = 3;
  Compile("array ar(2, n) rr(4)", "d3");
  const int32_t ar = Sym("ar");
  ASSERT_EQ(IA[ar + tsym::TYPE], tvt::ARRAY);
  const int32_t header = IA[ar + tsym::VALUE];
  EXPECT_EQ(IA[header + tarr::NDIM], 2);
  EXPECT_EQ(IA[header + tarr::DIM], 2);
  EXPECT_EQ(IA[header + tarr::DIM + 1], 3);
  const int32_t block = IA[header + tarr::ELEMENTS];
  for (int32_t e = 0; e < 6; ++e) EXPECT_EQ(IA[block + 2 * e + tarr::ELTYPE], tvt::INTEGER);
  const int32_t rr = Sym("rr");
  ASSERT_EQ(IA[rr + tsym::TYPE], tvt::ARRAY);
  EXPECT_EQ(IA[IA[rr + tsym::VALUE] + tarr::NDIM], 1);
  EXPECT_EQ(IA[IA[rr + tsym::VALUE] + tarr::DIM], 4);
  // A real symbol gets real elements; an array keeps its type through FLOAT.
  Compile("float q|array q(2)|float ar", "d4");
  const int32_t q = Sym("q");
  EXPECT_EQ(IA[IA[IA[q + tsym::VALUE] + tarr::ELEMENTS] + tarr::ELTYPE], tvt::REAL);
  EXPECT_EQ(IA[ar + tsym::TYPE], tvt::ARRAY);
}

TEST_F(TaloCompiler, ConstitutiveModelRecords) {
  Compile("constitutive_model 200|f_prop kb gs|f_prop co|friend helper aux|zs11 = kb * gs + co",
          "umod");
  ASSERT_NE(mp.iumpnt, 0);
  const int32_t model = mp.iumpnt;
  const int32_t header = Header("umod");
  EXPECT_EQ(IA[model + tmodel::NUMBER], 200);
  EXPECT_EQ(IA[model + tmodel::HEADER], header);
  EXPECT_EQ(IA[model + tmodel::SYMBOL], Sym("umod"));
  EXPECT_EQ(IA[header + tfun::KIND], tfun::CONSTMODEL);
  EXPECT_EQ(IA[model + tmodel::NPROPS], 3);
  std::string props;
  for (int32_t p = IA[model + tmodel::PROPS]; p != 0; p = IA[p + tlprop::LINK]) {
    props += TaloName(IA, p) + ":" + std::to_string(IA[p + tlprop::SLOT]) + " ";
    EXPECT_EQ(IA[p + tlprop::MODEL], model);
  }
  EXPECT_EQ(props, "kb:1 gs:2 co:3 ");
  EXPECT_EQ(Sym("kb"), 0);  // no longer a symbol
  int friends = 0;
  for (int32_t f = IA[model + tmodel::FRIENDS]; f != 0; f = IA[f + tfriend::LINK]) ++friends;
  EXPECT_EQ(friends, 2);
  // Inside the model the properties are offsets into the zone's block of reals.
  const int32_t sz = static_cast<int32_t>(sizeof(Real));
  EXPECT_EQ(talotest::Listing(A, IA, header),
            "@1 = k17:0 * k17:" + std::to_string(sz) + "; @2 = @1 + k17:" +
                std::to_string(2 * sz) + "; k16:1 = @2; return");
  // Outside it they name the property record; a FRIEND function sees the offsets.
  EXPECT_EQ(Compile("v = kb(1,1)"), "$1 = 1; $2 = 1; @3 = lp:kb; v = @3; return");
  EXPECT_EQ(Compile("v = gs", "helper"), "v = k17:" + std::to_string(sz) + "; return");
  // The catalogue of models lists it by its name and properties.
  const std::string out = s.Run("print model");
  EXPECT_NE(out.find("umod"), std::string::npos) << out;
  // Its function cannot be re-defined.
  s.Run("define umod");
  EXPECT_EQ(tls.run.itaerr, 9);
  EXPECT_EQ(Header("umod"), header);
}

TEST(TaloCompileErrors, EachErrorOnce) {
  struct Case {
    const char* lines;  // after "define f"
    int code;
    int column;         // of the caret in the typed line, 0 for none
    const char* setup;  // commands run before
  } cases[] = {
      {"v = (1+2", 1, 0, ""},
      {"v = 1 = 2", 2, 7, ""},
      {"v =", 3, 3, ""},
      {"constitutive_model|f_prop", 4, 0, ""},
      {"v = 12abc", 5, 5, ""},
      {"v = a * -b", 5, 7, ""},
      {"v = a(1)(2)", 5, 9, ""},
      {"v = max(,a)", 5, 9, ""},
      {"v = max(a,)", 5, 11, ""},
      {"v = 1e999", 5, 5, ""},
      {"v = f()", 5, 7, ""},
      {"v = 1)", 6, 6, ""},
      {"v = 1 + if", 7, 9, ""},
      {"then", 7, 0, ""},
      {"3 = v", 8, 1, ""},
      {"sqrt(2) = v", 11, 1, ""},
      {"v = max(1,2,3)", 15, 5, ""},
      // More arguments than the 30 argument slots.
      {"v=max(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)", 15, 67, ""},
      {"array ar(2,2)|v = ar(1)", 15, 5, ""},
      {"loop i (1)", 15, 8, ""},
      {"v = porosity(1,1)", 17, 0, ""},
      {"v(1) = 3", 20, 1, ""},
      {"sxx = 3", 21, 1, ""},
      {"loop i (1,3)|end", 22, 0, ""},
      {"if v = 1 then|end", 23, 0, ""},
      {"else", 24, 0, ""},
      {"end_if", 24, 0, ""},
      {"end_loop", 25, 0, ""},
      {"if v = 1 then|else|else", 26, 0, ""},
      {"if v = 1", 27, 0, ""},
      {"if v then", 28, 0, ""},
      {"if v = 1 = 2 then", 29, 10, ""},
      {"v w = 1", 30, 3, ""},
      {"if v = 1 then w", 30, 15, ""},
      {"loop while v < 1 then", 30, 18, ""},
      {"array ar(2 w)", 30, 12, ""},
      // An assignment whose value is followed by more is refused, not cut short.
      {"v = b c", 30, 7, ""},
      {"v = b > c", 30, 7, ""},
      {"v = max(b c, 1)", 30, 11, ""},
      {"ar(1) w = 2", 5, 7, "define m|array ar(3)|end"},
      {"ar(1) + (2) = 3", 30, 7, "define m|array ar(3)|end"},
      {"v = ex_1", 33, 0, ""},
      {"v = ex_3(1,1)", 34, 0, "config extra 2"},
      {"end_command", 35, 0, ""},
      {"while_stepping|command", 37, 0, ""},
      {"command|x|end_command|while_stepping", 37, 0, ""},
      {"constitutive_model|command", 38, 0, ""},
      {"command|x|end_command|constitutive_model", 38, 0, ""},
      {"constitutive_model|while_stepping", 39, 0, ""},
      {"while_stepping|constitutive_model", 39, 0, ""},
      {"f_prop k", 40, 0, ""},
      {"constitutive_model|f_prop 3", 11, 8, ""},
      {"constitutive_model|v = 1|f_prop v", 41, 8, ""},
      {"constitutive_model|v = kk", 43, 5, "define m|constitutive_model|f_prop kk|kk = 1|end"},
      {"int 3", 44, 5, ""},
      {"array 3(2)", 44, 0, ""},
      {"a 3", 44, 3, ""},
      {"array ar(0)", 45, 10, ""},
      {"array ar(2)|array ar(3)", 46, 0, ""},
      {"array m(2)", 47, 0, "define m|v = 1|end"},
      {"case_of v|end", 49, 0, ""},
      {"case 1", 50, 0, ""},
      {"end_case", 50, 0, ""},
      {"end_section", 51, 0, ""},
      {"exit section", 52, 0, ""},
      {"exit now", 7, 6, ""},
      {"section|end", 53, 0, ""},
      {"section|section", 54, 0, ""},
      {"case_of", 55, 0, ""},
      {"case_of v|case 257", 56, 0, ""},
      {"case_of v|case k", 56, 0, ""},
      {"case_of v|case 1|case 1|end_case", 57, 0, ""},
      {"constitutive_model x", 58, 20, ""},
      {"constitutive_model 200 3", 58, 20, ""},
      {"constitutive_model 11", 59, 20, ""},
      {"constitutive_model|constitutive_model", 60, 0, ""},
      {"array", 61, 0, ""},
      {"array ar(2", 61, 0, ""},
      {"if = 1 then", 61, 0, ""},
      {"loop", 61, 0, ""},
      {"v = 'abc", 62, 0, ""},
      {"v = spec_heat(1,1)", 63, 0, ""},
      {"constitutive_model|friend", 72, 0, ""},
      {"constitutive_model|friend g 3", 72, 10, ""},
      {"loop 3 (1,2)", 5, 6, ""},
      {"loop end", 7, 6, ""},
  };
  for (const Case& c : cases) {
    MuraSession t(40000);
    Real* TA = t.A();
    int32_t* TI = t.IA();
    if (*c.setup != '\0') t.Run(Lines(c.setup));
    tls.run.itaerr = 0;
    errs.ierlst = 0;
    std::vector<std::string> lines = Lines(c.lines);
    lines.insert(lines.begin(), "define f");
    const std::string out = t.Run(lines);
    EXPECT_EQ(tls.run.itaerr, c.code) << c.lines << "\n" << out;
    EXPECT_EQ(errs.ierlst, 206) << c.lines;
    // The marker sits under the column on the line before the message (after " Def:").
    const std::string message = TaloErrorMessage(c.code);
    const size_t at = out.find(txt::TrimRight(message));
    ASSERT_NE(at, std::string::npos) << c.lines << "\n" << out;
    const size_t lineStart = out.rfind('\n', at - 2) + 1;
    const std::string before = out.substr(lineStart, at - 1 - lineStart);
    const size_t marker = before.find("\u25B2");
    if (c.column == 0) {
      EXPECT_EQ(marker, std::string::npos) << c.lines << "\n" << out;
    } else {
      EXPECT_EQ(marker, static_cast<size_t>(c.column + 4)) << c.lines << "\n" << out;
    }
    // Nothing of the failed function is left: no header without its symbol, no model
    // and no TALOCALL entry of it, and f names no function.
    for (int32_t n = mp.ipcpnt; n != 0; n = TI[n + tnode::LINK]) {
      if (TI[n + tnode::OPCODE] != topc::HEADER) continue;
      const int32_t sym = TI[n + tfun::SYMBOL];
      EXPECT_TRUE(sym > 0 && TI[sym + tsym::FUNC] == n) << c.lines;
    }
    for (int32_t m = mp.iumpnt; m != 0; m = TI[m + tmodel::LINK])
      EXPECT_NE(TI[m + tmodel::SYMBOL], tls.run.idefsy) << c.lines;
    EXPECT_EQ(tls.saved.italcl[0], 0) << c.lines;
    int32_t sym = 0;
    int error = 0;
    TSYMFIND(TA, TI, "f", 0, sym, error);
    if (sym != 0) {
      EXPECT_EQ(TI[sym + tsym::FUNC], 0) << c.lines;
    }
  }
}

TEST_F(TaloCompiler, DuplicateCaseNamesTheNumber) {
  const std::string out = s.Run(Lines("define f|case_of v|case 7|case 7|end_case"));
  EXPECT_NE(out.find(" *** duplicate numbers attached to CASE statements\n *** CASE   7\n"),
            std::string::npos)
      << out;
}

TEST_F(TaloCompiler, FailedDefineLeavesNothingBehind) {
  Compile("v = 1", "g");
  const std::vector<int32_t> before = Headers();
  // A WHILE_STEPPING function and a model that fail part way ...
  s.Run(Lines("define ws|while_stepping|v = 1|if v then"));
  s.Run(Lines("define cm|constitutive_model 50|f_prop pa pb|friend g|case_of v|case 1|case 1|end_case"));
  EXPECT_EQ(Headers(), before);
  EXPECT_EQ(mp.iumpnt, 0);
  EXPECT_EQ(Header("ws"), 0);
  EXPECT_EQ(Header("cm"), 0);
  // ... are not registered or catalogued by a later END.
  Compile("v = 2", "h");
  EXPECT_EQ(tls.saved.italcl[0], 0);
  ExpectOnlyDefinedFunctions("after a later END");
  const std::string out = s.Run("print model");
  EXPECT_EQ(out.find("(cm)"), std::string::npos) << out;
  // Its records are given back: failing again takes no new memory.
  const std::string failing = "define ws|while_stepping|loop i (1,3)|case_of i|case 2|v = 'ab' + i|end";
  s.Run(Lines(failing));
  const int32_t mfree = mp.mfree;
  for (int k = 0; k < 3; ++k) s.Run(Lines(failing));
  EXPECT_EQ(mp.mfree, mfree);
  // A function with no statements is not kept either.
  s.Run(Lines("define e|constitutive_model|f_prop pz|end"));
  EXPECT_EQ(Header("e"), 0);
  EXPECT_EQ(mp.iumpnt, 0);
  ExpectOnlyDefinedFunctions("after an empty function");
}

TEST_F(TaloCompiler, RedefinitionReplacesTheFunction) {
  Compile("v = 1", "f");
  Compile("v = 2", "g");
  // h reads f and g: their calls run first, f then g, also where a jump leads in.
  Compile("if v = 1 then|w = 0|else|x1 = f + g|end_if", "h");
  EXPECT_EQ(talotest::Listing(A, IA, Header("h")),
            "if v # 1 goto @4; w = 0; goto @8; call f; call g; @6 = f + g; x1 = @6; return");
  // k reads m before m exists; m's END inserts the call.
  Compile("x2 = m", "k");
  EXPECT_EQ(talotest::Listing(A, IA, Header("k")), "x2 = m; return");
  Compile("v = 3", "m");
  EXPECT_EQ(talotest::Listing(A, IA, Header("k")), "call m; x2 = m; return");
  // Re-defining f: warning, old nodes gone, the calls of f in h removed and inserted
  // again for the new f at its END.
  errs.ierlst = 0;
  const std::string out = s.Run(Lines("define f|v = 10|w = 11|end"));
  EXPECT_NE(out.find("       Warning! ... existing function deleted\n"), std::string::npos) << out;
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_NE(Header("f"), 0);
  EXPECT_EQ(talotest::Listing(A, IA, Header("f")), "v = 10; w = 11; return");
  EXPECT_EQ(talotest::Listing(A, IA, Header("h")),
            "if v # 1 goto @4; w = 0; goto @8; call f; call g; @6 = f + g; x1 = @6; return");
  EXPECT_EQ(Headers().size(), 5u);
  // Re-defining it with no statements deletes it and removes its calls.
  s.Run(Lines("define f|end"));
  EXPECT_EQ(Header("f"), 0);
  EXPECT_EQ(talotest::Listing(A, IA, Header("h")),
            "if v # 1 goto @4; w = 0; goto @7; call g; @5 = f + g; x1 = @5; return");
  EXPECT_EQ(Headers().size(), 4u);
  ExpectOnlyDefinedFunctions("after deleting f");
}

TEST_F(TaloCompiler, CallLineCallsStayAndResolveAgain) {
  Compile("v = 1", "f");
  Compile("f|x1 = f", "h");
  EXPECT_EQ(talotest::Listing(A, IA, Header("h")), "call f (line); call f; x1 = f; return");
  const int32_t h = Header("h");
  const int32_t lineCall = IA[h + tfun::LINK];
  EXPECT_EQ(IA[lineCall + tnode::CALL_HEADER], Header("f"));
  s.Run(Lines("define f|v = 2|end"));
  EXPECT_EQ(IA[lineCall + tnode::OPCODE], topc::CALL);
  EXPECT_EQ(IA[lineCall + tnode::CALL_HEADER], 0);  // resolved again when it runs
  EXPECT_EQ(talotest::Listing(A, IA, h), "call f (line); call f; x1 = f; return");
}

TEST_F(TaloCompiler, WhileSteppingIsRegisteredOnce) {
  Compile("while_stepping|v = 1", "ws");
  Compile("v = 2", "g");
  Compile("v = 3", "h");
  int entries = 0;
  for (int32_t e = tls.saved.italcl[0]; e != 0; e = IA[e]) {
    ++entries;
    EXPECT_EQ(IA[e + 1], Header("ws"));
  }
  EXPECT_EQ(entries, 1);
  // Re-defined without WHILE_STEPPING it leaves point 0; with it, it is there again.
  Compile("v = 4", "ws");
  EXPECT_EQ(tls.saved.italcl[0], 0);
  Compile("whilestepping|v = 5", "ws");
  ASSERT_NE(tls.saved.italcl[0], 0);
  EXPECT_EQ(IA[tls.saved.italcl[0] + 1], Header("ws"));
  EXPECT_EQ(IA[tls.saved.italcl[0]], 0);
  // Running point 0 runs it.
  CLRERR();
  TCALLRUN(A, IA, 0);
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_EQ(IA[Sym("v") + tsym::VALUE], 5);
}

TEST_F(TaloCompiler, DefineFromACallFile) {
  // Lines from a CALL file are echoed after a blank; the caret is under the column itself.
  testutil::TempDir dir;
  dir.Write("define.dat", "define f\nv = 1\nw = (2\nend\n");
  const std::string out = s.Run("call define.dat");
  EXPECT_NE(out.find("\n v = 1\n w = (2\n *** parentheses do not balance"), std::string::npos)
      << out;
  EXPECT_EQ(Header("f"), 0);
}

// A line of a function whose text goes on beyond column 80 is refused whole, typed or read
// from a CALL file, and nothing of the function is kept; blanks and a comment beyond it do
// not count. A line of a COMMAND section is judged as a command line.
TEST(TaloLongLines, RefusedWholeTypedAndFromACallFile) {
  auto at81 = [](const std::string& head, const std::string& tail) {
    return txt::Pad(head, 80) + tail;
  };
  struct Case {
    const char* name;
    std::vector<std::string> body;
    bool refused;
  } cases[] = {
      {"a term beyond 80", {at81("  aa = 6", " + 1234")}, true},
      {"an operator at 81", {at81("  aa = 6", "* 2")}, true},
      {"a string closed beyond 80", {at81("  sa = 'x", "'"), "  aa = 6"}, true},
      {"a comment beyond 80", {at81("  aa = 6 ; six", " and more words")}, false},
      {"blanks beyond 80", {"  aa = 6" + std::string(90, ' ') + "\t "}, false},
      {"a command's range beyond 80",
       {"  command", at81("    ini xvel 1", "  j 1"), "  end_command", "  aa = 6"}, true},
      {"a command's comment beyond 80",
       {"  command", at81("    ini xvel 1 j 1", " * row one"), "  end_command", "  aa = 6"}, false},
  };
  for (const Case& c : cases) {
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromFile ? ", CALL file" : ", typed"));
      testutil::TempDir dir;
      MuraSession s{40000};
      s.Run(std::vector<std::string>{"grid 1 1", "model elastic"});
      std::vector<std::string> def{"def ff"};
      def.insert(def.end(), c.body.begin(), c.body.end());
      def.push_back("end");
      std::string out;
      if (fromFile) {
        std::string text;
        for (const std::string& l : def) text += l + "\n";
        dir.Write("d.dat", text);
        out = s.Run("call d.dat");
      } else {
        out = s.Run(def);
      }
      int32_t sym = 0;
      int error = 0;
      TSYMFIND(s.A(), s.IA(), "ff", 0, sym, error);
      ASSERT_NE(sym, 0);
      EXPECT_EQ(s.IA()[sym + tsym::FUNC] == 0, c.refused);
      EXPECT_EQ(testutil::Count(out, " *** Input line longer than 80 columns\n"), c.refused ? 1 : 0) << out;
      EXPECT_EQ(testutil::Count(out, " Reading of data file has been PAUSED due to error\n"),
                c.refused && fromFile ? 1 : 0)
          << out;
      if (!c.refused) {
        out = s.Run(std::vector<std::string>{"ff", "print aa"});
        EXPECT_NE(out.find(" aa =   6\n"), std::string::npos) << out;
        EXPECT_EQ(out.find(" *** "), std::string::npos) << out;
      }
    }
  }
}

}  // namespace
