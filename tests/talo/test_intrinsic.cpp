#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/errors.h"
#include "frame/program.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "models/blockwords.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "talo/intrinsic.h"
#include "talo/symtab.h"
#include "talo/talorec.h"
#include "talo/talostr.h"
#include "testutil.h"

namespace {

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

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TaloIntrinsic : public ::testing::Test {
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
  void Define(const std::string& name, const std::string& body) {
    std::vector<std::string> lines = Lines(body);
    lines.insert(lines.begin(), "define " + name);
    lines.push_back("end");
    errs.ierlst = 0;
    const std::string out = s.Run(lines);
    ASSERT_EQ(errs.ierlst, 0) << name << ": " << body << "\n" << out;
  }
  std::string Run(const std::string& lines) {
    errs.ierlst = 0;
    return s.Run(testutil::SplitLines(lines));
  }
  int32_t Type(const std::string& name) const { return IA[Sym(name) + tsym::TYPE]; }
  int32_t Int(const std::string& name) const {
    EXPECT_EQ(Type(name), tvt::INTEGER) << name;
    return IA[Sym(name) + tsym::VALUE];
  }
  double Realv(const std::string& name) const {
    EXPECT_EQ(Type(name), tvt::REAL) << name;
    return A[Sym(name) + tsym::VALUE];
  }
  std::string Str(const std::string& name) const {
    EXPECT_EQ(Type(name), tvt::STRING) << name;
    return TaloStringText(IA, IA[Sym(name) + tsym::VALUE]);
  }
  // The element (i,j) of a two-dimensional array symbol with r rows.
  int32_t Elem(const std::string& name, int32_t r, int32_t i, int32_t j) const {
    const int32_t h = IA[Sym(name) + tsym::VALUE];
    return IA[h + tarr::ELEMENTS] + ((i - 1) + r * (j - 1)) * tarr::ELWORDS;
  }
  double Tol() const { return sizeof(Real) == 4 ? 1e-6 : 1e-14; }
};

// An elastic column on a fixed base between smooth walls, solved under gravity: a TALO
// function reads the zone stresses, positions and gravity and measures the largest
// departure from the closed form (syy = rho g (H - y), sxx = syy nu/(1-nu)).
TEST_F(TaloIntrinsic, GravityStressesAgainstClosedForm) {
  Run("grid 1 10;model elastic;prop bulk 1e8 shear 3e7 dens 2000;fix x i=1;fix x i=2;"
      "fix y j=1;set grav 10");
  ASSERT_EQ(errs.ierlst, 0);
  Define("colerr",
         "hgt = y(1, jgp)|nuk = 1e8|nug = 3e7|"
         "nur = (3.0 * nuk - 2.0 * nug) / (2.0 * (3.0 * nuk + nug))|emax = 0.0|"
         "loop jz (1, jzones)|"
         "yc = 0.25 * (y(1, jz) + y(2, jz) + y(1, jz + 1) + y(2, jz + 1))|"
         "want = density(1, jz) * ygrav * (hgt - yc)|"
         "emax = max(emax, abs(syy(1, jz) - want))|"
         "emax = max(emax, abs(sxx(1, jz) - nur / (1.0 - nur) * want))|"
         "emax = max(emax, abs(sxy(1, jz)))|"
         "end_loop|"
         "relerr = emax / abs(density(1, 1) * ygrav * hgt)");
  Run("solve sratio 1e-7");
  ASSERT_EQ(errs.ierlst, 0);
  Run("colerr");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_LT(Realv("relerr"), kDoubleBuild ? 1e-6 : 2e-5);
  EXPECT_GT(Realv("relerr"), 0.0);  // the function did read real stresses
  // The same stresses through the TALO reads agree with the grid record.
  Define("szone", "sy3 = syy(1, 3)");
  Run("szone");
  double want = 0;
  for (int t = 0; t < 4; ++t) want += 0.25 * A[GPREC(1, 3) + gw::TRI_SYY(t)];
  EXPECT_NEAR(Realv("sy3"), want, 1e-6 * std::fabs(want));
}

TEST_F(TaloIntrinsic, Tables) {
  Define("tabw",
         "table(3, 2.5) = 7|n1 = table_size(3)|table(3, 4.5) = 11|table(3, 0.5) = 3|"
         "table(3, 2.5) = 5|n3 = table_size(3)|"
         "ya = table(3, 1.5)|yb = table(3, 3.5)|yc = table(3, 9.0)|yd = table(3, 0.0)|"
         "x2 = xtable(3, 2)|y3 = ytable(3, 3)|"
         "xtable(8, 4) = 1.0|n8 = table_size(8)|ytable(8, 2) = 6|y8 = ytable(8, 2)|"
         "table_size(8) = 5|n8b = table_size(8)|n9 = table_size(9)");
  Run("tabw");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("n1"), 1);
  EXPECT_EQ(Int("n3"), 3);                // equal x replaced its y
  EXPECT_NEAR(Realv("ya"), 4.0, 1e-6);    // between (0.5,3) and (2.5,5)
  EXPECT_NEAR(Realv("yb"), 8.0, 1e-6);    // between (2.5,5) and (4.5,11)
  EXPECT_NEAR(Realv("yc"), 11.0, 1e-6);   // beyond the last point: the last y
  EXPECT_NEAR(Realv("yd"), 0.0, 1e-6);    // below the first point: 0
  EXPECT_NEAR(Realv("x2"), 2.5, 1e-6);
  EXPECT_NEAR(Realv("y3"), 11.0, 1e-6);
  EXPECT_EQ(Int("n8"), 4);                // points 1 to 4 made
  EXPECT_NEAR(Realv("y8"), 6.0, 1e-6);
  EXPECT_EQ(Int("n8b"), 4);               // table_size cannot be written
  EXPECT_EQ(Int("n9"), 0);
  for (const char* body : {"vres = ytable(3, 9)", "vres = table(9, 1.0)", "table(0, 1.0) = 2",
                           "xtable(3, 0) = 1"}) {
    Define("tabx", std::string("vres = 1.5|") + body);
    const std::string out = Run("tabx");
    EXPECT_TRUE(Has(out, " *** requested table or item does not exist")) << body << out;
    EXPECT_NE(errs.ierlst, 0) << body;
  }
}

TEST_F(TaloIntrinsic, MatrixInverseAndTranspose) {
  Define("minv",
         "array ma(2, 2) mb(2, 2) mz(2, 2) my(2, 2) mc(3, 3) md(3, 3)|"
         "ma(1, 1) = 4|ma(1, 2) = 7|ma(2, 1) = 2|ma(2, 2) = 6|"
         "ok1 = mat_inverse(ma, mb)|"
         "mz(1, 1) = 0.0|mz(1, 2) = 0.0|mz(2, 1) = 1.0|mz(2, 2) = 2.0|"
         "my(1, 1) = 99.0|ok2 = mat_inverse(mz, my)|keep = my(1, 1)|"
         "mc(1, 1) = 2.0|mc(1, 2) = -1.0|mc(2, 1) = -1.0|mc(2, 2) = 2.0|mc(2, 3) = -1.0|"
         "mc(3, 2) = -1.0|mc(3, 3) = 2.0|mc(1, 3) = 0.0|mc(3, 1) = 0.0|"
         "ok3 = mat_inverse(mc, md)");
  const std::string out = Run("minv");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(Int("ok1"), 0);
  const double want2[2][2] = {{0.6, -0.7}, {-0.2, 0.4}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      const int32_t p = Elem("mb", 2, i, j);
      ASSERT_EQ(IA[p + tarr::ELTYPE], tvt::REAL);
      EXPECT_NEAR(A[p + tarr::ELVALUE], want2[i - 1][j - 1], 1e-6) << i << "," << j;
    }
  // A zero row is a singular matrix: 1, b left as it was.
  EXPECT_EQ(Int("ok2"), 1);
  EXPECT_EQ(Realv("keep"), 99.0);
  // The inverse of the second-difference matrix is (1/4)[3 2 1; 2 4 2; 1 2 3].
  EXPECT_EQ(Int("ok3"), 0);
  const double want3[3][3] = {{3, 2, 1}, {2, 4, 2}, {1, 2, 3}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(A[Elem("md", 3, i, j) + tarr::ELVALUE], 0.25 * want3[i - 1][j - 1], 1e-6);

  Define("mtr",
         "array ta(2, 3) tb(3, 2) tc(2, 3)|ta(1, 1) = 1|ta(2, 1) = 2.5|ta(1, 2) = 'ab'|"
         "ta(2, 3) = -4|rt = mat_transpose(ta, tb)|e12 = tb(2, 1)|e13 = tb(1, 2)|"
         "e32 = tb(3, 2)|ta(1, 2) = 'changed'|after = tb(2, 1)");
  Run("mtr");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("rt"), 0);
  EXPECT_EQ(Str("e12"), "ab");
  EXPECT_EQ(Realv("e13"), 2.5);
  EXPECT_EQ(Int("e32"), -4);
  EXPECT_EQ(Str("after"), "ab");  // the transpose holds its own copy of the string

  struct Bad {
    const char* body;
    const char* message;
  } bad[] = {
      {"array qa(2, 3) qb(2, 3)|vres = mat_transpose(qa, qb)",
       " *** wrong array dimension(s) for matrix function"},
      {"array qc(3, 3) qd(2, 2)|vres = mat_inverse(qc, qd)",
       " *** wrong array dimension(s) for matrix function"},
      {"array qe(2, 2)|vres = mat_inverse(qe, 3)",
       " *** matrix function needs an array argument (missing)"},
  };
  for (const Bad& b : bad) {
    Define("mbad", b.body);
    const std::string o = Run("mbad");
    EXPECT_TRUE(Has(o, b.message)) << b.body << o;
    EXPECT_NE(errs.ierlst, 0) << b.body;
  }
}

// Singularity is judged against the scale of each row: a singular matrix of any scale,
// exact or only up to round-off, gives 1 and leaves b as it was; a well-conditioned matrix
// of tiny entries is inverted.
TEST_F(TaloIntrinsic, MatrixInverseJudgesSingularityByScale) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;  // the entries row by row
  } cases[] = {
      {"rank one", {"1", "2", "2", "4"}},
      {"rank one, large", {"1e20", "2e20", "2e20", "4e20"}},
      {"rank two up to round-off", {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
  };
  for (const Case& c : cases) {
    const int n = c.rows.size() == 4 ? 2 : 3;
    const auto at = [](const char* name, int i, int j) {
      return std::string(name) + "(" + std::to_string(i) + ", " + std::to_string(j) + ")";
    };
    std::string body = "array " + at("sa", n, n) + " " + at("sb", n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        body += "|" + at("sa", i, j) + " = " + c.rows[static_cast<size_t>((i - 1) * n + j - 1)] +
                "|" + at("sb", i, j) + " = 99.0";
    Define("sing", body + "|ok = mat_inverse(sa, sb)");
    const std::string out = Run("sing");
    ASSERT_EQ(errs.ierlst, 0) << c.name << out;
    EXPECT_EQ(Int("ok"), 1) << c.name;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        EXPECT_EQ(A[Elem("sb", n, i, j) + tarr::ELVALUE], 99.0) << c.name << " " << i << "," << j;
    Run("new");
  }
  // The inverse of the tiny matrix is 1e30 times that of rows (4, 7) and (2, 6).
  Define("tiny", "array ta(2, 2) tb(2, 2)|ta(1, 1) = 4e-30|ta(1, 2) = 7e-30|ta(2, 1) = 2e-30|"
                 "ta(2, 2) = 6e-30|ok = mat_inverse(ta, tb)");
  Run("tiny");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("ok"), 0);
  const double want[2][2] = {{0.6e30, -0.7e30}, {-0.2e30, 0.4e30}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      EXPECT_NEAR(A[Elem("tb", 2, i, j) + tarr::ELVALUE], want[i - 1][j - 1], 1e-5 * 0.7e30);
}

// lose_mem gives back a live block once: a block already given back (also in part, or
// under another size) is refused, so that get_mem never hands one block to two owners.
TEST_F(TaloIntrinsic, LoseMemOfAReleasedBlockIsRefused) {
  Define("memt", "ma = get_mem(20)|mx = lose_mem(20, ma)|my = lose_mem(20, ma)|"
                 "mz = lose_mem(10, ma + 5)|mb = get_mem(20)|mc = get_mem(20)|md = get_mem(10)");
  Run("memt");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("my"), 0);
  EXPECT_EQ(Int("mb"), Int("ma"));  // the block freed once is reused once
  EXPECT_NE(Int("mc"), Int("ma"));
  EXPECT_GE(Int("md"), Int("mc") + 20);  // nothing inside the reused block was freed
}

TEST_F(TaloIntrinsic, FunctionResults) {
  struct Case {
    const char* expr;
    int32_t type;
    double value;
  } cases[] = {
      {"abs(-3)", tvt::INTEGER, 3},     {"abs(-3.0)", tvt::REAL, 3},
      {"abs('s')", tvt::REAL, 0},       {"sgn(0)", tvt::INTEGER, 1},
      {"sgn(-0.0)", tvt::REAL, 1},      {"sgn(-2)", tvt::INTEGER, -1},
      {"int(-2.7)", tvt::INTEGER, -2},  {"int('s')", tvt::INTEGER, 0},
      {"max(2, 3)", tvt::INTEGER, 3},   {"max(2, 3.5)", tvt::REAL, 3.5},
      {"max(2.0, 3)", tvt::REAL, 3},    {"min(2, 3)", tvt::INTEGER, 2},
      {"not(0)", tvt::INTEGER, -1},     {"not(1)", tvt::INTEGER, -2},
      {"and(6, 3)", tvt::INTEGER, 2},   {"or(6, 3)", tvt::INTEGER, 7},
      {"float(3)", tvt::REAL, 3},       {"exp(0)", tvt::REAL, 1},
      {"log(100.0)", tvt::REAL, 2},     {"ln(1)", tvt::REAL, 0},
      {"sqrt(16)", tvt::REAL, 4},       {"type('a')", tvt::INTEGER, 3},
      {"type(2.0)", tvt::INTEGER, 2},   {"mat_det(1)", tvt::INTEGER, 0},
      {"atan2(0.0, -1.0)", tvt::REAL, std::numbers::pi},
      {"atan2(1.0, 0.0)", tvt::REAL, std::numbers::pi / 2},
      // On the y axis the sign of y decides.
      {"atan2(-1.0, 0.0)", tvt::REAL, -std::numbers::pi / 2},
      {"atan2(-2, 0)", tvt::REAL, -std::numbers::pi / 2},
      {"atan2(1.0, 1.0)", tvt::REAL, std::numbers::pi / 4},
      {"close(0)", tvt::INTEGER, 1},    {"open('f', 1.0, 1)", tvt::INTEGER, 3},
      {"open('', 1, 1)", tvt::INTEGER, 2}, {"open(5, 1, 1)", tvt::INTEGER, 1},
      {"pre_parse('12 ab 3.5', 3)", tvt::INTEGER, 2}, {"parse('12 ab 3.5', 1)", tvt::INTEGER, 12},
      {"out(5)", tvt::INTEGER, 1},
  };
  for (const Case& c : cases) {
    Define("fres", std::string("vres = ") + c.expr);
    Run("fres");
    ASSERT_EQ(errs.ierlst, 0) << c.expr;
    ASSERT_EQ(Type("vres"), c.type) << c.expr;
    if (c.type == tvt::INTEGER)
      EXPECT_EQ(Int("vres"), c.value) << c.expr;
    else
      EXPECT_NEAR(Realv("vres"), c.value, 1e-6) << c.expr;
  }
  Define("fstr", "sa = string(12)|sb = parse('12 ab 3.5', 2)|nout = out('hello there')");
  const std::string out = Run("fstr");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Str("sa"), "12");
  EXPECT_EQ(Str("sb"), "ab");
  EXPECT_EQ(Int("nout"), 0);
  EXPECT_TRUE(Has(out, " hello there\n")) << out;

  struct Err {
    const char* body;
    const char* message;
    int32_t code;
  } errors[] = {
      {"vres = sqrt(-1.0)", " *** square root of negative number", 206},
      {"vres = ln(0)", " *** log of zero or negative number", 206},
      {"vres = read(1, 1)", " *** READ request, but file not open for reading", 106},
      {"vres = write(1, 1)", " *** WRITE request, but file not open for writing", 106},
      {"vres = parse(1, 1)", " *** argument(s) bad to PARSE (e.g., not string)", 106},
      {"vres = sread(1, 1, 1)", " *** Bad arguments to SREAD/SWRITE", 106},
  };
  for (const Err& e : errors) {
    Define("ferr", std::string("vres = 7|") + e.body + "|vres = 8");
    const std::string o = Run("ferr");
    EXPECT_TRUE(Has(o, e.message)) << e.body << o;
    EXPECT_EQ(errs.ierlst, e.code) << e.body;
    EXPECT_EQ(Int("vres"), 7) << e.body;
  }
}

TEST_F(TaloIntrinsic, Scalars) {
  Run("grid 3 2;model elastic;prop bulk 1e8 shear 3e7 dens 2000;set grav 10");
  Define("scal",
         "ni = izones|nj = jzones|gi = igp|gj = jgp|dp = dpflag|gy = ygrav|"
         "xgrav = 5.0|unbal = 1.0|cm_max = 7.5|cm = cm_max|er = error|ce = cf_ext|"
         "pv = pi|st = step");
  const std::string out = Run("scal");
  EXPECT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(Int("ni"), 3);
  EXPECT_EQ(Int("gi"), 4);
  EXPECT_EQ(Int("gj"), 3);
  EXPECT_EQ(Int("dp"), kDoubleBuild ? 1 : 0);
  EXPECT_NEAR(Realv("gy"), -10.0, 1e-6);
  EXPECT_EQ(mset.gravx, 5.0);
  EXPECT_EQ(sc.unbmax, 0.0);
  EXPECT_EQ(mmod.cmod, 7.5);
  EXPECT_EQ(Realv("cm"), 0.0);
  EXPECT_EQ(Int("er"), 0);
  EXPECT_EQ(Int("ce"), 0);
  EXPECT_NEAR(Realv("pv"), std::numbers::pi, 1e-6);
  Define("upd", "vres = do_update(0)");
  Run("upd");
  EXPECT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Int("vres"), 0);
  // A TALO function signals an error of its own through nerr and error.
  Define("sig", "nerr = 123|error = 1");
  Run("sig");
  EXPECT_EQ(errs.ierlst, 123);
}

TEST_F(TaloIntrinsic, GridVariables) {
  Run("config extra 4;grid 2 2;model elastic i=1;prop bulk 1e8 shear 3e7 dens 2000");
  ASSERT_EQ(errs.ierlst, 0);
  Real* a = A;
  a[GPREC(2, 1) + gw::XLS] = static_cast<Real>(0.25);
  Define("gvar",
         "sxx(1, 2) = -5.0|s1 = sxx(1, 2)|s2 = sxx(1.9, 2.7)|s0 = sxx(2, 1)|m2 = model(2, 1)|"
         "m1 = model(1, 1)|ar = area(1, 2)|ab = area(1, 1)|x(2, 1) = 3.0|x2 = x(2, 1)|d2 = damp(1, 1, 2)|"
         "d1 = damp(1, 1, 1)|d8 = damp(1, 1, 8)|flags(3, 3) = 6|flags(3, 2) = 2.0|"
         "ex_4(3, 3) = 2|e4 = ex_04(3, 3)|bm = bulk_mod(1, 1)|bulk_mod(1, 2) = 5e8|"
         "friction(1, 1) = 30|fr = friction(1, 1)|density(2, 2) = 7.0|de = density(2, 2)|"
         "ssr3d(1, 1) = 1.0|ini = inimodel(1, 1)|zm = z_model(1, 1)|zp = z_prop(1, 1, 'state')");
  const int32_t f33 = IA[GPREC(3, 3) + gw::FLAGS] | 0x70AB6;
  IA[GPREC(3, 3) + gw::FLAGS] = f33 | gf::QUIETX;
  const int32_t f32 = IA[GPREC(3, 2) + gw::FLAGS];
  const std::string out = Run("gvar");
  ASSERT_EQ(errs.ierlst, 0) << out;
  for (int t = 0; t < 4; ++t) EXPECT_EQ(a[GPREC(1, 2) + gw::TRI_SXX(t)], -5.0);
  EXPECT_EQ(Realv("s1"), -5.0);
  EXPECT_EQ(Realv("s2"), -5.0);  // real subscripts are truncated
  EXPECT_EQ(Realv("s0"), 0.0);  // a null zone
  EXPECT_EQ(Int("m2"), 1);
  EXPECT_EQ(Int("m1"), 2);
  EXPECT_EQ(Realv("x2"), 3.0);
  EXPECT_EQ(a[GPREC(2, 1) + gw::XLS], 0.0);
  EXPECT_NEAR(Realv("ar"), 1.0, 1e-12);    // the unit square
  EXPECT_NEAR(Realv("ab"), 1.125, 1e-12);  // corner (2,1) moved 0.25 by large strain
  EXPECT_NEAR(Realv("d2"), 0.8, 1e-6);
  EXPECT_EQ(Type("d1"), tvt::INTEGER);
  EXPECT_EQ(Int("d8"), 0);
  // flags = 6: both fixities set, every other replaceable bit cleared, the rest kept.
  EXPECT_EQ(IA[GPREC(3, 3) + gw::FLAGS], (f33 & ~0x70AB6) | gf::QUIETX | 6);
  EXPECT_EQ(IA[GPREC(3, 2) + gw::FLAGS], f32);  // a real value changes nothing
  EXPECT_EQ(Realv("e4"), 2.0);
  EXPECT_NEAR(Realv("bm"), 1e8, 1e-6 * 1e8);
  EXPECT_NEAR(Realv("fr"), 0.0, 1e-12);       // elastic: no friction
  EXPECT_EQ(Realv("de"), 0.0);                // zone (2,2) is null
  EXPECT_EQ(Int("zm"), 0);
  EXPECT_EQ(Realv("zp"), 0.0);
  EXPECT_EQ(Int("ini"), 0);

  struct Bad {
    const char* body;
    const char* message;
  } bad[] = {
      {"vres = sxx(0, 1)", " *** grid (i,j) out of range"},
      {"vres = x(4, 1)", " *** grid (i,j) out of range"},
      {"vres = sxx(3, 1)", " *** grid (i,j) out of range"},
      {"vres = ex_1(4, 1)", " *** grid (i,j) out of range"},
      {"vres = damp(1, 1, 3)", " *** MURA not configured for dynamic (damping)"},
      {"vres = gpp(1, 1)", " *** MURA not configured for groundwater"},
      {"vres = temp(1, 1)", " *** MURA not configured for thermal"},
      {"vres = rsat(1, 1)", " *** MURA not configured for groundwater2"},
  };
  for (const Bad& b : bad) {
    Define("gbad", std::string("vres = 7|") + b.body + "|vres = 8");
    const std::string o = Run("gbad");
    EXPECT_TRUE(Has(o, b.message + std::string("\n *** TALO execution error"))) << b.body << o;
    EXPECT_EQ(errs.ierlst, 106) << b.body;
    EXPECT_EQ(Int("vres"), 7) << b.body;
  }
  // x(nx+1, ny+1) and ex_1 there are valid.
  Define("gok", "vres = x(3, 3) + ex_1(3, 3)");
  Run("gok");
  EXPECT_EQ(errs.ierlst, 0);
}

TEST_F(TaloIntrinsic, ZoneGroupAndModelInitialisation) {
  Run("grid 2 1;model elastic;prop bulk 1e8 shear 3e7 dens 2000;group soft i=1");
  ASSERT_EQ(errs.ierlst, 0);
  Define("zgrp",
         "g1 = z_group(1, 1)|g2 = z_group(2, 1)|z_group(2, 1) = 'nosuch'|g3 = z_group(2, 1)|"
         "z_group(2, 1) = 'soft'|g4 = z_group(2, 1)");
  Run("zgrp");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Str("g1"), "soft");
  EXPECT_EQ(Int("g2"), 0);
  EXPECT_EQ(Int("g3"), 0);
  EXPECT_EQ(Str("g4"), "soft");
  // inimodel derives the model's constants from the properties just written.
  Define("reini", "bulk_mod(1, 1) = 2e8|vres = inimodel(1, 1)");
  Run("reini");
  ASSERT_EQ(errs.ierlst, 0);
  const int32_t blk = IA[GPREC(1, 1) + gw::PROPS];
  EXPECT_NEAR(A[blk + mw::elastic::A1], 2e8 + 4.0 / 3.0 * 3e7, 1e-6 * 2e8);
  Define("zeroed", "bulk_mod(1, 1) = 0|shear_mod(1, 1) = 0|vres = inimodel(1, 1)");
  Run("zeroed");
  EXPECT_EQ(errs.ierlst, 208);  // the elastic model's own refusal
}

// z_copy: model, properties, density and stresses go over; between zones with different
// absent triangles the target takes the source's averages. Out-of-grid numbers are errors;
// a zone copied onto itself is unchanged.
TEST_F(TaloIntrinsic, ZoneAndGridPointCopies) {
  Run("grid 3 1;model elastic i=1;prop bulk 1e8 shear 3e7 dens 2000 i=1;model mohr i=2;"
      "prop bulk 2e8 shear 5e7 dens 2500 fric 30 i=2");
  ASSERT_EQ(errs.ierlst, 0);
  const int32_t s = GPREC(1, 1), d2 = GPREC(2, 1), d3 = GPREC(3, 1);
  for (int t = 0; t < 4; ++t) A[s + gw::TRI_SXX(t)] = static_cast<Real>(-(t + 1));
  IA[d3 + gw::FLAGS] |= gf::OFFCD;
  const int32_t before = IA[d2 + gw::PROPS];
  Define("zcp", "vres = z_copy(1, 1, 2, 1)|vres = z_copy(1, 1, 3, 1)|vres = z_copy(1, 1, 1, 1)|bm = bulk_mod(2, 1)|"
                "fr = friction(2, 1)|bulk_mod(1, 1) = 4e8|bm2 = bulk_mod(2, 1)");
  const std::string out = Run("zcp");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_EQ(IA[d2 + gw::MODEL], 2);
  EXPECT_NE(IA[d2 + gw::PROPS], before);
  EXPECT_NE(IA[d2 + gw::PROPS], IA[s + gw::PROPS]);  // a block of its own
  EXPECT_NEAR(Realv("bm"), 1e8, 1);
  EXPECT_NEAR(Realv("bm2"), 1e8, 1);
  EXPECT_EQ(Realv("fr"), 0.0);
  EXPECT_EQ(A[d2 + gw::DENS], A[s + gw::DENS]);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(A[d2 + gw::TRI_SXX(t)], -(t + 1));
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(A[d3 + gw::TRI_SXX(t)], -2.5, 1e-6);  // equal areas
  // The source copied onto itself keeps its block and stresses.
  EXPECT_EQ(IA[s + gw::MODEL], 2);
  EXPECT_GT(IA[s + gw::PROPS], 0);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(A[s + gw::TRI_SXX(t)], -(t + 1));

  A[GPREC(1, 1) + gw::XVEL] = static_cast<Real>(1.5);
  A[GPREC(1, 1) + gw::YDISP] = static_cast<Real>(-0.5);
  const double x42 = double(A[GPREC(4, 2) + gw::X]);
  Define("gcp", "vres = gp_copy(1, 1, 4, 2)");
  Run("gcp");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(A[GPREC(4, 2) + gw::XVEL], 1.5);
  EXPECT_EQ(A[GPREC(4, 2) + gw::YDISP], -0.5);
  EXPECT_EQ(double(A[GPREC(4, 2) + gw::X]), x42);

  for (const char* body : {"vres = z_copy(1, 1, 4, 1)", "vres = z_copy(0, 1, 2, 1)", "vres = gp_copy(1, 1, 5, 1)",
                           "vres = gp_copy(1, 3, 1, 1)"}) {
    Define("cbad", std::string("vres = 7|") + body + "|vres = 8");
    const std::string o = Run("cbad");
    EXPECT_TRUE(Has(o, " *** grid (i,j) out of range")) << body << o;
    EXPECT_EQ(errs.ierlst, 106) << body;
    EXPECT_EQ(Int("vres"), 7) << body;
  }
}

// The two-phase fields that INITIALIZE sets are read and written, and the discharges
// and kept outflows are read.
TEST_F(TaloIntrinsic, TwoPhaseVariables) {
  Run("config tpflow;grid 1 1;model elastic;initialize rsat 0.2");
  Define("tpf", "wk12(1, 1) = 3.5|w2 = wk12(1, 1)|r2 = rsat(2, 2)");
  Run("tpf");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_NEAR(Realv("w2"), 3.5, 1e-9);
  EXPECT_NEAR(Realv("r2"), 0.2, 1e-6);
  // The two-phase discharges and the kept outflows of the last flow sub-step.
  A[GPREC(2, 2) + OPTW(cfg.ofgw8)] = 1.5;
  A[GPREC(2, 2) + OPTW(cfg.oftp36)] = -2.5;
  Define("tpq", "q1 = xflow(1, 1)|q2 = ynwflow(1, 1)|g1 = gflow(2, 2)|g2 = g2flow(2, 2)");
  Run("tpq");
  ASSERT_EQ(errs.ierlst, 0);
  EXPECT_EQ(Realv("q1"), 0.0);
  EXPECT_EQ(Realv("q2"), 0.0);
  EXPECT_EQ(Realv("g1"), 1.5);
  EXPECT_EQ(Realv("g2"), -2.5);
}

}  // namespace

namespace {

// Option fields: fluid, thermal and dynamic grid variables and the fluid and thermal
// zone properties, and gp_copy of them.
TEST_F(TaloIntrinsic, OptionFields) {
  Run("config gwflow thermal dynamic;grid 2 1;model elastic;prop bulk 1e8 shear 3e7 dens 2000;"
      "model gw_linear;prop porosity 0.3;model th_isotropic;prop spec_heat 900");
  ASSERT_EQ(errs.ierlst, 0);
  Define("opts",
         "gpp(1, 1) = 5e3|g1 = gpp(1, 1)|sat(2, 1) = 0.5|temp(3, 2) = 20.0|t1 = temp(3, 2)|"
         "po = porosity(1, 1)|porosity(2, 1) = 0.4|sh = spec_heat(1, 1)|xacc(1, 2) = 2.5|"
         "a1 = xacc(1, 2)|d3 = damp(1, 1, 3)|vx = vsxx(1, 1)|gm = gmsmul(1, 1)|"
         "vres = gp_copy(3, 2, 1, 1)|t2 = temp(1, 1)|x2 = xacc(1, 1)");
  const std::string out = Run("opts");
  ASSERT_EQ(errs.ierlst, 0) << out;
  EXPECT_NEAR(Realv("g1"), 5e3, 1e-9);
  EXPECT_NEAR(A[GPREC(2, 1) + OPTW(cfg.ofsat)], 0.5, 1e-9);
  EXPECT_NEAR(Realv("t1"), 20.0, 1e-9);
  EXPECT_NEAR(Realv("po"), 0.3, 1e-6);
  EXPECT_NEAR(A[IA[GPREC(2, 1) + OPTW(cfg.ofgwblk)]], 0.4, 1e-6);
  EXPECT_NEAR(Realv("sh"), 900.0, 1e-6);
  EXPECT_NEAR(Realv("a1"), 2.5, 1e-9);
  EXPECT_EQ(Type("d3"), tvt::INTEGER);
  EXPECT_EQ(Realv("vx"), 0.0);
  EXPECT_NEAR(Realv("t2"), 20.0, 1e-9);  // copied from grid point (3,2)
  EXPECT_EQ(Realv("x2"), 0.0);           // (3,2) had no acceleration
}

}  // namespace

// Results of the flow and dynamic steps that TALO reads: a unit zone with pp 0 on the left
// and 1 on the right, both fixed, discharges -k dp/dx = -1 in x and nothing in y; each
// right-hand point passes half of it. A dynamic step names the point that set its step.
TEST_F(TaloIntrinsic, FlowAndDynamicResults) {
  Run("config gwflow;grid 1 1;model elastic;prop dens 1 shear 1 bulk 1 perm 1 poros 0.5;"
      "water bulk 1;initialize pp 1 i 2;fix pp;set mech off;step 5");
  ASSERT_EQ(errs.ierlst, 0);
  Define("flw", "qx = xflow(1,1)|qy = yflow(1,1)|ub = unbflow(2,1)|ul = unbflow(1,2)");
  Run("flw");
  ASSERT_EQ(errs.ierlst, 0);
  const double tol = sizeof(Real) == 4 ? 1e-6 : 1e-12;
  EXPECT_NEAR(Realv("qx"), -1.0, tol);
  EXPECT_NEAR(Realv("qy"), 0.0, tol);
  EXPECT_NEAR(Realv("ub"), 0.5, tol);
  EXPECT_NEAR(Realv("ul"), -0.5, tol);

  Run("new;config dynamic;grid 3 2;model elastic;prop dens 1000 bulk 2e9 shear 1e9;"
      "set dyn on;step 1");
  ASSERT_EQ(errs.ierlst, 0);
  Define("crit", "ci = dydt_gpi|cj = dydt_gpj");
  Run("crit");
  ASSERT_EQ(errs.ierlst, 0);
  ASSERT_NE(fset.icritgp, 0);
  int32_t i = 0, j = 0;
  GPIJ(fset.icritgp, i, j);
  EXPECT_EQ(Int("ci"), i);
  EXPECT_EQ(Int("cj"), j);
  EXPECT_GE(i, 1);
  EXPECT_LE(i, 4);
  EXPECT_GE(j, 1);
  EXPECT_LE(j, 3);
}
