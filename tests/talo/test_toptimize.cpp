// OPTIMIZE and compact code: the compiled function gives the results of its p-code twin,
// the reasons a function cannot be compiled, run-time errors inside compact code, FRIEND
// checks, the optimized run of a TALO-written model in two zones, and RESTORE.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/session.h"
#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "models/modelif.h"
#include "talo/symtab.h"
#include "talo/talo.h"
#include "talo/talorec.h"
#include "talo/talostate.h"
#include "talo/tcompact.h"
#include "talo/texec.h"
#include "talo/udmcall.h"
#include "testutil.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TaloOptimize : public ::testing::Test {
 protected:
  MuraSession s{100000};
  Real* A = s.A();
  int32_t* IA = s.IA();

  void SetUp() override { prg.ibeep = 0; }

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
  void Define(const std::string& name, const std::string& body) {
    std::string lines = "define " + name + ";" + body + ";end";
    for (char& c : lines)
      if (c == '|') c = ';';
    errs.ierlst = 0;
    const std::string out = s.Run(testutil::SplitLines(lines));
    ASSERT_EQ(errs.ierlst, 0) << name << "\n" << out;
    ASSERT_NE(Header(name), 0) << name;
  }
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(testutil::SplitLines(lines));
  }
  // A symbol's value as a real, whatever its numeric type.
  double Value(const std::string& name) const {
    const int32_t sym = Sym(name);
    EXPECT_NE(sym, 0) << name;
    return IA[sym + tsym::TYPE] == tvt::REAL ? A[sym + tsym::VALUE] : IA[sym + tsym::VALUE];
  }
};

// The functions of the twin test: arithmetic of both types, a leading minus, a loop, IF,
// CASE, array elements, a power, an intrinsic, and calls of a p-code function that calls
// another one.
const char* kInner = "inner = 5";
const char* kOuter = "outer = inner + 1|nouter = nouter + 1";
const char* kCalc =
    "ia = 7|ib = -3|ra = 2.5|rb = 0.5|rc = -ra|ic = ia / ib|id = ia * ib + ia - ib|ie = -ia|"
    "acc = 0.0|isum = 0|big = 0|small = 0|"
    "loop k (1, 10)|rk = float(k)|acc = acc + ra * rk / rb|isum = isum + k * k|"
    "if k > 5 then|big = big + 1|else|small = small + 1|end_if|end_loop|"
    "cs = 0|case_of sel|case 0|cs = 10|case 2|cs = 12|case 3|cs = 13|end_case|"
    "iar(2) = isum|iar(3) = iar(2)|cv = iar(3) - 1|pw = ra ^ 2|sq = sqrt(acc)|"
    "nouter = 0|sub = outer|sub2 = outer * 2|rlt = 0|if acc >= 137.5 then|rlt = 1|end_if";
const std::vector<std::string> kResults = {"rc", "ic",  "id",  "ie",  "acc", "isum",   "big",
                                           "small", "cs", "cv", "pw", "sq",  "nouter", "sub",
                                           "sub2", "rlt"};

TEST_F(TaloOptimize, CompactCodeGivesThePcodeResults) {
  Define("decl", "array iar(4)|decl = 0");
  Run("decl");
  Define("inner", kInner);
  Define("outer", kOuter);
  Define("calc", kCalc);
  for (const char* sel : {"2", "3"}) {
    // The p-code run types the variables and gives the reference values.
    Run(std::string("set sel ") + sel + ";calc");
    ASSERT_EQ(errs.ierlst, 0);
    std::vector<double> want;
    for (const std::string& n : kResults) want.push_back(Value(n));
    EXPECT_EQ(want[1], -2);    // 7 / -3
    EXPECT_EQ(want[4], 275.0);  // sum of 2.5 k / 0.5
    EXPECT_EQ(want[12], 2);     // outer ran twice, each time to its end
    EXPECT_EQ(want[14], 12);
    const std::string out = Run("optimize calc");
    if (kDoubleBuild) {
      EXPECT_EQ(errs.ierlst, 203);
      EXPECT_EQ(IA[Header("calc") + tfun::COMPACT], 0);
      return;
    }
    ASSERT_EQ(errs.ierlst, 0) << out;
    ASSERT_NE(IA[Header("calc") + tfun::COMPACT], 0) << out;
    EXPECT_TRUE(Has(out, "% successfully optimized ----> calc")) << out;
    EXPECT_FALSE(Has(out, " 100.0%")) << out;  // float, sqrt, the power and cv are evaluated
    for (const std::string& n : kResults) {
      const int32_t sym = Sym(n);
      IA[sym + tsym::VALUE] = 0;
    }
    Run("calc");
    ASSERT_EQ(errs.ierlst, 0);
    for (size_t k = 0; k < kResults.size(); ++k)
      EXPECT_EQ(Value(kResults[k]), want[k]) << kResults[k] << " sel " << sel;
  }
  EXPECT_EQ(IA[Header("inner") + tfun::COMPACT], 0);  // only the named function
}

TEST_F(TaloOptimize, ReasonsAndLines) {
  if (kDoubleBuild) {
    Define("fstep", "us = step + 1");
    for (const char* line : {"optimize", "optimize fstep", "optimize nosuch"}) {
      Run(line);
      EXPECT_EQ(errs.ierlst, 203) << line;
    }
    return;
  }
  const std::string none = Run("optimize");  // nothing defined: nothing printed
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_FALSE(Has(none, "optimized")) << none;
  EXPECT_FALSE(Has(none, " *** ")) << none;
  Define("fstep", "us = step + 1");
  Define("fmix", "mi = 1|mi = 2.5");
  Define("fcmd", "command|print us|end_command");
  Define("fdyt", "ud = dytime + 1.0");
  Define("fif", "ur = 2.0|if dytime > 1.0 then|ur = 3.0|end_if");
  Define("fsqrt", "ur = 2.0|uq = sqrt(ur)");
  Run("fstep;fmix;fdyt;fif;fsqrt");  // the p-code runs type the variables
  ASSERT_EQ(errs.ierlst, 0);
  const std::string out = Run("optimize");
  ASSERT_EQ(errs.ierlst, 0) << out;
  for (const std::string& line :
       {std::string(16, ' ') + " 100.0% successfully optimized ----> fstep",
        std::string(" *** Cannot optimize ... mixed-mode arithmetic ----> fmix"),
        std::string(" *** Cannot optimize ... contains COMMAND section -> fcmd"),
        std::string(" *** Cannot optimize ... unopt. scalar in arith. --> fdyt"),
        std::string(" *** Cannot optimize ... unopt. scalar in IF line -> fif")})
    EXPECT_TRUE(Has(out, line + "\n")) << line << "\n" << out;
  // sqrt is handed to the general evaluator: less than all of it is compiled directly.
  EXPECT_TRUE(Has(out, "% successfully optimized ----> fsqrt\n")) << out;
  EXPECT_FALSE(Has(out, "100.0% successfully optimized ----> fsqrt")) << out;
  for (const char* failed : {"fmix", "fcmd", "fdyt", "fif"}) {
    EXPECT_EQ(IA[Header(failed) + tfun::COMPACT], 0) << failed;
    EXPECT_EQ(IA[Header(failed) + tfun::RELOC], 0) << failed;
  }
  // A name that is no function: TALO error 32, then error 4 naming it.
  const std::string bad = Run("optimize fstep nosuch");
  EXPECT_EQ(errs.ierlst, 4);
  EXPECT_TRUE(Has(bad, " *** cannot process ... not a DEFined function")) << bad;
  EXPECT_TRUE(Has(bad, " *** Bad keyword ... nosuch")) << bad;
  // A minus of a real compiles to a real subtraction from 0.0, of an integer from 0.
  Define("fneg", "yr = 1.5|yi = 4|xr = -yr|xi = -yi");
  Run("fneg;optimize fneg;fneg");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Value("xr"), -1.5);
  EXPECT_EQ(Value("xi"), -4);
}

// Run-time errors inside compact code end the run as in p-code; a real division by zero
// gives infinity without a message.
TEST_F(TaloOptimize, RunTimeErrorsInCompactCode) {
  if (kDoubleBuild) GTEST_SKIP() << "compact code exists in mura_sp only";
  Define("cmdf", "command|print us|end_command");
  struct Case {
    const char* body;
    const char* message;  // nullptr: no error
  } cases[] = {
      {"dz = 0|dn = 7|after = 0|qq = dn / dz|after = 1", " *** divide by zero"},
      {"im = 0 - 2147483647|im = im - 1|mone = -1|after = 0|qm = im / mone|after = 1", nullptr},
      {"rq = 0.0|rz = 0.0|rn = 1.0|after = 0|rq = rn / rz|after = 1", nullptr},
      {"pq = 0.0|pn = -2.0|after = 0|pq = pn ^ 0.5|after = 1",
       " *** exponent error - cannot raise negative number to real power"},
      {"after = 0|cmdf|after = 1", " *** COMMAND issued while optimized function active"},
      {"after = 0|sel = 7|case_of sel|case 1|after = 5|end_case|after = 1",
       " *** jump index bad (e.g. CASE variable out of bounds)"},
  };
  for (const Case& c : cases) {
    Define("ferr", c.body);
    Run("ferr");  // the p-code run types the variables
    std::string out = Run("optimize ferr");
    ASSERT_NE(IA[Header("ferr") + tfun::COMPACT], 0) << c.body << out;
    out = Run("ferr");
    if (c.message != nullptr) {
      EXPECT_TRUE(Has(out, c.message)) << c.body << "\n" << out;
      EXPECT_EQ(errs.ierlst, 106) << c.body;
      EXPECT_EQ(Value("after"), 0) << c.body;
      EXPECT_EQ(IA[Header("ferr") + tfun::RETNODE], 0);
    } else {
      EXPECT_EQ(errs.ierlst, 0) << c.body << out;
      EXPECT_EQ(Value("after"), 1) << c.body;
    }
  }
  EXPECT_EQ(Value("qm"), INT_MIN);
  EXPECT_TRUE(std::isinf(Value("rq")));
}

// FRIEND checks before stepping: an undefined FRIEND stops the set-up in both programs,
// an optimized FRIEND of a model that is not optimized in mura_sp.
TEST_F(TaloOptimize, FriendChecksBeforeStepping) {
  Run("grid 1 1;model elastic;prop bulk 1e8 shear 3e7 dens 1000;fix x y j=1");
  ASSERT_EQ(errs.ierlst, 0);
  Define("umod", "constitutive_model|f_prop kk|friend nodef|zs11 = kk");
  std::string out = Run("step 1");
  EXPECT_TRUE(Has(out, " *** declared FRIEND is not defined --> nodef")) << out;
  EXPECT_EQ(errs.ierlst, 106);
  Define("nodef", "nodef = 2.0 * kk");
  out = Run("nodef;step 1");
  EXPECT_EQ(errs.ierlst, 0) << out;
  if (kDoubleBuild) return;
  Run("optimize nodef");
  out = Run("step 1");
  EXPECT_TRUE(Has(out, " *** FRIEND is optimized but calling model is not")) << out;
  EXPECT_EQ(errs.ierlst, 106);
  Run("optimize umod");
  out = Run("step 1");
  EXPECT_EQ(errs.ierlst, 0) << out;
}

// A TALO-written model run optimized in two zones with different properties: each zone,
// and the optimized FRIEND it calls, sees its own values.
TEST_F(TaloOptimize, OptimizedModelRunsPerZone) {
  if (kDoubleBuild) GTEST_SKIP() << "compact code exists in mura_sp only";
  Define("umod",
         "constitutive_model|f_prop kk gg|friend uhelp|zs11 = zs11 + kk * zde11|zs22 = uhelp|"
         "zs12 = gg|if mode = 2 then|zs33 = 1.0|end_if");
  Define("uhelp", "uhelp = kk * 2.0");
  Run("uhelp");  // types the function's value as a real
  const std::string out = Run("optimize umod uhelp");
  ASSERT_EQ(errs.ierlst, 0) << out;
  const int32_t hdr = Header("umod");
  ASSERT_NE(IA[hdr + tfun::COMPACT], 0) << out;
  ASSERT_NE(IA[Header("uhelp") + tfun::COMPACT], 0) << out;
  TFRIEND(A, IA);
  ASSERT_FALSE(ERRFLG());
  int32_t b1 = 0, b2 = 0;
  GETMEM(A, IA, 2, b1);
  GETMEM(A, IA, 2, b2);
  A[b1] = 3;
  A[b1 + 1] = 0.25;
  A[b2] = 5;
  A[b2 + 1] = 0.75;
  struct Zone {
    int32_t block;
    double zs11, zs22, zs12;
  } zones[] = {{b1, 7, 6, 0.25}, {b2, 11, 10, 0.75}, {b1, 7, 6, 0.25}};
  for (const Zone& z : zones) {
    ZoneModelState st;
    st.zs11 = 1;
    st.zde11 = 2;
    st.zsubno = 4;
    iumodk = hdr;
    ipropad = z.block;
    const int32_t code = TOPTZONE(A, IA, hdr, z.block);
    ASSERT_EQ(code, IA[hdr + tfun::COMPACT]);
    UDMOPT(A, IA, code, ModelService::kStressUpdate, st);
    ASSERT_FALSE(ERRFLG());
    EXPECT_EQ(st.zs11, z.zs11);
    EXPECT_EQ(st.zs22, z.zs22);
    EXPECT_EQ(st.zs12, Real(z.zs12));
    EXPECT_EQ(st.zsub, 4.0);  // the last sub-zone of a zone with both triangle pairs
    EXPECT_EQ(st.zs33, 1.0);  // the service reaches the compact code as "mode"
  }
  EXPECT_EQ(TOPTZONE(A, IA, Header("uhelp") + 1, b1), 0);  // no header: nothing
}

// Compact code follows the p-code of the functions it reads by name: a function redefined
// or defined after OPTIMIZE gives, through the optimized caller, what p-code gives. "OPT"
// stands for "optimize" in the compact run and for nothing in the p-code run; "?x" prints
// x and records its value.
TEST_F(TaloOptimize, RedefinedCalleesFollowedByCompactCode) {
  const std::string grid =
      "grid 2 2;model elastic;prop bulk 1e8 shear 5e7 dens 2000;fix x y j 1;";
  struct Case {
    const char* what;
    std::string lines;
    const char* compiled;  // a function OPTIMIZE must compile
    std::vector<double> want;
  } cases[] = {
      {"read by name in a plain function, redefined before and after OPTIMIZE",
       "def fa;fa = 1.5;end;"
       "def fg;if fa > 5.0 then;qx = fa + 1.0;else;qx = fa - 1.0;end_if;fg = qx;end;"
       "?fg;def fa;fa = 2.5;end;?fg;OPT;def fa;qy = 7;fa = 10.5;end;?fg;"
       "def fa;fa = 100.5;end;?fg",
       "fg", {0.5, 1.5, 11.5, 101.5}},
      {"read by name in a plain function, defined after OPTIMIZE",
       "def fg;qx = later + 1.0;fg = qx;end;set later = 0.5;?fg;OPT;"
       "def later;later = 10.0;end;?fg",
       "fg", {1.5, 11.0}},
      {"called by a line, its callee reading a function by name",
       "def fb;fb = 3.5;end;def fa;qa = fb * 2.0;end;def fg;fa;qx = qa + 1.0;fg = qx;end;"
       "?fg;OPT;def fb;fb = 4.5;end;?fg;def fa;qa = fb * 3.0;end;?fg",
       "fa", {8.0, 10.0, 14.5}},
      {"read by name while stepping, redefined after OPTIMIZE",
       grid + "def load;load = 1.0;end;def ramp;while_stepping;qacc = qacc + load;end;"
              "step 10;?qacc;OPT;def load;load = 100.0;end;step 10;?qacc;"
              "def load;qq = 0;load = 1000.0;end;step 10;?qacc",
       "ramp", {10.0, 1010.0, 11010.0}},
      {"read by name while stepping, defined after OPTIMIZE",
       grid + "def ramp;while_stepping;qacc = qacc + load;end;set load = 1.0;step 10;?qacc;"
              "OPT;def load;load = 100.0;end;step 10;?qacc",
       "ramp", {10.0, 1010.0}},
      {"read by name in a TALO-written model with an optimized FRIEND",
       "grid 2 2;def g2;g2 = 2.0;end;"
       "def umod;constitutive_model;f_prop kk;friend uhelp;zs11 = g2 + uhelp;qs = zs11;end;"
       "def uhelp;uhelp = kk * 2.0;end;model umod;prop kk 1.0 dens 2000;fix x y j 1;uhelp;"
       "step 1;?qs;OPT;step 1;?qs;def g2;g2 = 3.0;end;step 1;?qs",
       "umod", {4.0, 4.0, 5.0}},
  };
  for (const Case& c : cases) {
    for (const bool compact : {false, true}) {
      if (compact && kDoubleBuild) continue;  // no compact code in mura
      Run("new;set beep off");
      std::vector<double> got;
      std::vector<std::string> batch;  // lines run together up to the next OPT or ?x
      auto flush = [&] {
        errs.ierlst = 0;
        const std::string out = s.Run(batch);
        EXPECT_EQ(errs.ierlst, 0) << c.what << "\n" << out;
        batch.clear();
      };
      for (const std::string& line : testutil::SplitLines(c.lines)) {
        if (line == "OPT") {
          flush();
          if (!compact) continue;
          const std::string out = Run("optimize");
          EXPECT_TRUE(Has(out, "% successfully optimized ----> " + std::string(c.compiled)))
              << c.what << "\n" << out;
        } else if (line[0] == '?') {
          flush();
          const std::string out = Run("print " + line.substr(1));
          EXPECT_EQ(errs.ierlst, 0) << c.what << "\n" << out;
          EXPECT_FALSE(Has(out, " *** ")) << c.what << "\n" << out;
          got.push_back(Value(line.substr(1)));
        } else {
          batch.push_back(line);
        }
      }
      flush();
      EXPECT_EQ(got, c.want) << c.what << (compact ? " (compact code)" : " (p-code)");
    }
  }
}

// A TALO-written model whose FRIEND reads the zone's property kk (1 in zone (1,1), 3 in
// zone (2,1)) and gives 2 kk, plus g2 (0), read by name: inimodel of each zone gives
// q1 = 2 + g2 and q2 = 6 + g2 whatever was optimized, redefined or restored since the last
// STEP. Variables that optimized code reads or writes as numbers and that later become a
// string or an array: the code goes (said once) and the results are p-code's. "OPT ..."
// stands for "optimize ..." in the compact run and for nothing in the p-code run; "?x"
// prints x and records its value.
TEST_F(TaloOptimize, ModelsWithFriendsAndRetypedVariables) {
  testutil::TempDir dir;
  const std::string model =
      "grid 2 1;def g2;g2 = 0.0;end;def other;other = 1.0;end;def usex;qo = other + 1.0;end;"
      "def umod;constitutive_model;f_prop kk;friend uhelp;zs11 = uhelp + g2;qs = zs11;end;"
      "def uhelp;uhelp = kk * 2.0;end;"
      "def ini1;qq = inimodel(1,1);q1 = qs;qq = inimodel(2,1);q2 = qs;end;"
      "model umod;prop kk 1.0 dens 2000 i 1;prop kk 3.0 dens 2000 i 2;fix x y;g2;uhelp;usex;ini1;";
  const std::string fset = "def fset;qv = 2.5;fset = qv;end;?fset;OPT;";
  struct Case {
    const char* what;
    std::string lines;
    std::vector<double> want;
    const char* said;  // the warning of the compact run, once; nullptr: none
  } cases[] = {
      {"inimodel before the first STEP after OPTIMIZE", model + "OPT uhelp umod;ini1;?q1;?q2",
       {2, 6}, nullptr},
      {"inimodel after RESTORE",
       model + "OPT umod uhelp;step 1;save m.sav;new;restore m.sav;ini1;?q1;?q2", {2, 6}, nullptr},
      {"inimodel after a redefinition dropped another function's code",
       model + "OPT;step 1;ini1;?q1;?q2;def other;other = 2.0;end;ini1;?q1;?q2", {2, 6, 2, 6},
       ": usex\n"},
      {"inimodel after another function is optimized again",
       model + "OPT;step 1;OPT usex;ini1;?q1;?q2", {2, 6}, nullptr},
      {"inimodel after the model lost its code and its FRIEND alone was optimized again",
       model + "OPT;step 1;def g2;g2 = 0.5;end;OPT uhelp;ini1;?q1;?q2", {2.5, 6.5},
       ": umod uhelp\n"},
      {"a FRIEND run outside a model's run reads no zone's property", model + "OPT;step 1;?uhelp",
       {0}, nullptr},
      {"a variable made a string by a p-code assignment",
       fset + "def gstr;qv = 'hello';end;gstr;fset;?qv", {2.5, 2.5}, ": fset\n"},
      {"a variable set to a string by SET", fset + "set qv 'hello';fset;?qv", {2.5, 2.5},
       ": fset\n"},
      {"a variable declared a string in a later DEF", fset + "def gs;string qv;gs = 1;end;fset;?qv",
       {2.5, 2.5}, ": fset\n"},
      // fset's store goes into an element, and mk sets qv(1) and qv(2) again: qv(3) stays 0.
      {"a variable written by the code, declared an array in a later DEF",
       fset + "def mk;array qv(3);qv(1) = 7.0;qv(2) = 8.0;mk = qv(2);end;?mk;fset;?mk;"
              "def rd;rd = qv(1) + qv(3);end;?rd",
       {2.5, 8, 8, 7}, ": fset\n"},
      // qv read whole is the element at the subscript last used, qv(1).
      {"a variable read by the code, declared an array in a later DEF",
       "def fget;qr = qv + 1.0;fget = qr;end;set qv = 2.5;?fget;OPT;"
       "def mk;array qv(3);qv(1) = 7.0;mk = qv(1);end;?mk;?fget",
       {3.5, 7, 8}, ": fget\n"},
  };
  for (const Case& c : cases) {
    for (const bool compact : {false, true}) {
      if (compact && kDoubleBuild) continue;  // no compact code in mura
      Run("new;set beep off");
      std::vector<double> got;
      std::string all;
      std::vector<std::string> batch;  // lines run together up to the next OPT or ?x
      auto flush = [&] {
        errs.ierlst = 0;
        const std::string out = s.Run(batch);
        all += out;
        EXPECT_EQ(errs.ierlst, 0) << c.what << "\n" << out;
        batch.clear();
      };
      for (const std::string& line : testutil::SplitLines(c.lines)) {
        if (line.rfind("OPT", 0) == 0) {
          flush();
          if (!compact) continue;
          const std::string out = Run("optimize" + line.substr(3));
          all += out;
          EXPECT_EQ(errs.ierlst, 0) << c.what << "\n" << out;
          EXPECT_TRUE(Has(out, "100.0% successfully optimized")) << c.what << "\n" << out;
        } else if (line[0] == '?') {
          flush();
          const std::string out = Run("print " + line.substr(1));
          all += out;
          EXPECT_EQ(errs.ierlst, 0) << c.what << "\n" << out;
          EXPECT_FALSE(Has(out, " *** ")) << c.what << "\n" << out;
          got.push_back(Value(line.substr(1)));
        } else {
          batch.push_back(line);
        }
      }
      flush();
      EXPECT_EQ(got, c.want) << c.what << (compact ? " (compact code)" : " (p-code)");
      const std::string warning = "       Warning! ... compact code dropped, p-code until OPTIMIZE";
      EXPECT_EQ(testutil::Count(all, warning), compact && c.said != nullptr ? 1 : 0)
          << c.what << "\n" << all;
      if (compact && c.said != nullptr) {
        EXPECT_TRUE(Has(all, warning + c.said)) << c.what << "\n" << all;
      }
    }
  }
}

// A string where running compact code expects a number: a variable made a string by a
// function the code calls, an array element made a string by p-code after OPTIMIZE. The
// run stops with an error naming the variable, which keeps what it held.
TEST_F(TaloOptimize, AStringWhereRunningCompactCodeExpectsANumber) {
  if (kDoubleBuild) GTEST_SKIP() << "compact code exists in mura_sp only";
  struct Case {
    std::vector<std::pair<const char*, const char*>> defs;
    const char* before;  // p-code runs before OPTIMIZE of fr, and after it
    const char* after;
    const char* line;
    const char* print;  // afterwards, and what it prints
    const char* kept;
  } cases[] = {
      {{{"gs", "qv = 'hello'|gs = 0"}, {"fr", "qv = 2.5|gs|qv = 3.5|fr = qv"}},
       "print fr;set qv = 1.5", "print qv",
       "     ---> qv\n *** variable made a string or array while optimized code using it runs\n",
       "print qv", " qv =   2.500E+00\n"},
      {{{"mk", "array qa(3)|qa(1) = 1.0|mk = 1"}, {"fr", "qa(2) = 2.5|fr = qa(2)"},
        {"gs", "qa(2) = 'hello'|gs = 1"}, {"pr", "ps = qa(2) + '!'|pr = 1"}},
       "print mk;print fr", "print gs",
       "     ---> qa\n *** string in an array element that optimized code uses as a number\n",
       "print pr;print ps", " ps = 'hello!'\n"},
  };
  for (const Case& c : cases) {
    Run("new;set beep off");
    for (const auto& [name, body] : c.defs) Define(name, body);
    Run(c.before);  // the p-code run types fr
    ASSERT_EQ(errs.ierlst, 0) << c.line;
    Run("optimize fr");
    ASSERT_NE(IA[Header("fr") + tfun::COMPACT], 0) << c.line;
    Run(c.after);
    ASSERT_EQ(errs.ierlst, 0) << c.line;
    std::string out = Run("print fr");
    EXPECT_TRUE(Has(out, c.line)) << out;
    EXPECT_EQ(errs.ierlst, 106) << out;
    out = Run(c.print);
    EXPECT_EQ(errs.ierlst, 0) << out;
    EXPECT_TRUE(Has(out, c.kept)) << out;
  }
}

// RESTORE compiles the optimized functions again: their code works on the restored array.
TEST_F(TaloOptimize, RestoreOptimizesAgain) {
  if (kDoubleBuild) GTEST_SKIP() << "compact code exists in mura_sp only";
  testutil::TempDir dir;
  Define("fsum", "tot = 0|loop k (1, 4)|tot = tot + k|end_loop");
  Run("fsum;optimize fsum;save f.sav;new");
  ASSERT_EQ(errs.ierlst, 0);
  Run("restore f.sav");
  ASSERT_EQ(errs.ierlst, 0);
  const int32_t hdr = Header("fsum");
  ASSERT_NE(IA[hdr + tfun::COMPACT], 0);
  IA[Sym("tot") + tsym::VALUE] = 0;
  Run("fsum");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Value("tot"), 10);
}

// RESTORE of a save made after an optimized function's call-line callee was deleted: the
// function comes back as p-code, said once, and a CALL file that restores reads on.
TEST_F(TaloOptimize, RestoreBringsBackAsPcodeWhatCannotBeCompiledAgain) {
  if (kDoubleBuild) GTEST_SKIP() << "compact code exists in mura_sp only";
  testutil::TempDir dir;
  Define("fb", "qb = qb + 2.0|fb = qb * 3.0");
  Define("fd", "qa = 1.5");
  Define("fa", "fd|fa = qa + 1.0");
  Run("set qa = 0.5;set qb = 0.5;print fa;print fb;optimize");
  ASSERT_EQ(errs.ierlst, 0);
  ASSERT_NE(IA[Header("fa") + tfun::COMPACT], 0);
  Run("def fd;end;save s.sav;new");  // fd redefined empty: no function, a variable
  ASSERT_EQ(errs.ierlst, 0);
  {
    std::ofstream c("c.dat");
    c << "restore s.sav\nprint fb\nfb\n";
  }
  const std::string out = Run("call c.dat");
  EXPECT_EQ(errs.ierlst, 0) << out;
  EXPECT_FALSE(Has(out, " *** ")) << out;
  EXPECT_EQ(testutil::Count(out, "       Warning! ... compact code dropped, p-code until OPTIMIZE: fa\n"),
            1)
      << out;
  EXPECT_EQ(IA[Header("fa") + tfun::COMPACT], 0);
  EXPECT_NE(IA[Header("fb") + tfun::COMPACT], 0);
  // qb was 2.5 at the save: fb ran (compact code) twice from the file, which read on.
  EXPECT_TRUE(Has(out, " fb =   1.350E+01\n")) << out;
  EXPECT_EQ(Value("fb"), 19.5);
}

}  // namespace
