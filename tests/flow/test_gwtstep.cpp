#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "flow/flow.h"
#include "flow/gwflow.h"
#include "frame/errors.h"
#include "app/session.h"
#include "grid/recaddr.h"
#include "grid/table.h"
#include "models/modelif.h"
#include "records/gridrec.h"
#include "records/gpb.h"
#include "testutil.h"

namespace {

using testutil::Count;
using testutil::SplitLines;

constexpr bool kSp = !kDoubleBuild;

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}
const double kRel = kSp ? 1e-5 : 1e-12;

class GwStep : public ::testing::Test {
 protected:
  MuraSession s{400000};
  Real* A() { return s.A(); }
  int32_t* IA() { return s.IA(); }
  std::string Run(const std::string& lines) { return s.Run(SplitLines(lines)); }
  // An n x n grid of square zones of side dx, elastic, with gw_linear zones.
  std::string Build(int n, double dx, const std::string& props, const std::string& extra = "") {
    const std::string l = Num(n * dx);
    return Run("new;config gwflow" + extra + ";grid " + std::to_string(n) + " " + std::to_string(n) +
               ";gen 0 0 0 " + l + " " + l + " " + l + " " + l + " 0;model elastic" +
               ";prop dens 2000 shear 1e8 bulk 2e8 " + props);
  }
  int32_t Blk(int i, int j) { return IA()[GPREC(i, j) + OPTW(cfg.ofgwblk)]; }
  double M(int i, int j, int r, int c) { return A()[Blk(i, j) + gfb::MWORD(r, c)]; }
  double Field(int i, int j, int32_t of) { return A()[GPREC(i, j) + OPTW(of)]; }
};

// Square zones: every grid point's conductance sum is k times 4 per interior point (2 on
// an edge, 1 at a corner) and its pore volume n dx^2 (halved, quartered), so each local
// step is n dx^2 / (4 k M) and the flow step 0.8 times that.
TEST_F(GwStep, StableStepClosedForm) {
  struct Case {
    double por, perm, bulk, dx;
  } cases[] = {
      {0.5, 1, 1, 1}, {0.5, 1, 1e4, 1}, {0.2, 1, 1, 1}, {0.5, 3, 1, 1},
      {0.5, 1, 1, 2}, {0.3, 1e-10, 2e9, 0.5}, {1.0, 2, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Num(c.por) + " " + Num(c.perm) + " " + Num(c.bulk) + " " + Num(c.dx));
    Build(4, c.dx, "perm " + Num(c.perm) + " poros " + Num(c.por));
    const std::string out = Run("water bulk " + Num(c.bulk) + ";step 1");
    const double want = 0.8 * c.por * c.dx * c.dx / (4 * c.perm * c.bulk);
    EXPECT_NEAR(sc.flowdt, want, want * kRel);
    EXPECT_NEAR(Field(3, 3, cfg.ofgw3), c.por * c.dx * c.dx, c.dx * c.dx * kRel);
    EXPECT_NEAR(Field(1, 1, cfg.ofgw3), c.por * c.dx * c.dx / 4, c.dx * c.dx * kRel);
    EXPECT_NEAR(Field(3, 3, cfg.ofgwdv), c.dx * c.dx, c.dx * c.dx * kRel);
    // The step then runs.
    EXPECT_EQ(errs.ierflg, 0);
    EXPECT_EQ(sc.ncycle, 1);
    EXPECT_EQ(Count(out, " Stable Explicit Flow Timestep = "), 1);
  }
}

TEST_F(GwStep, PrintedLines) {
  const struct {
    double bulk;
    const char* value;
  } cases[] = {{1, "  1.000E-01"}, {1e4, "  1.000E-05"}};
  for (const auto& c : cases) {
    Build(4, 1, "perm 1");
    const std::string out = Run("water bulk " + Num(c.bulk) + ";step 1");
    const std::string v = c.value;
    EXPECT_NE(out.find("\n Stable Explicit Flow Timestep = " + v + "\n\n Flow Timestep Used = " + v +
                       "\n\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(" *** This function not available on this machine"), std::string::npos);
  }
}

TEST_F(GwStep, UserAndImplicitSteps) {
  Build(4, 1, "perm 1");
  std::string out = Run("water bulk 1;set gwdt 1.0;step 1");
  EXPECT_NE(out.find(" *** Warning! User specified flow timestep\n"
                     " ***          has been set to   1.000E-01\n"
                     " ***          to ensure stability\n"
                     " Flow Timestep Used =   1.000E-01\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(fset.iflwdt, 0);

  out = Run("set gwdt 0.05;step 1");
  EXPECT_EQ(Count(out, "Warning"), 0) << out;
  EXPECT_NE(out.find(" Flow Timestep Used =   5.000E-02\n"), std::string::npos) << out;
  EXPECT_NEAR(sc.flowdt, 0.05, 0.05 * kRel);
  EXPECT_EQ(fset.iflwdt, 1);

  Build(4, 1, "perm 1");
  out = Run("water bulk 1;set implicit on;step 1");
  EXPECT_NE(out.find(" *** Warning! Flow timestep must be set for implicit logic\n"
                     " ***          Explicit solution scheme used\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(sc.implic, 0);
  EXPECT_NE(out.find(" Flow Timestep Used =   1.000E-01"), std::string::npos);

  // A flow step above the stable one keeps the implicit scheme and is used as it is.
  Build(4, 1, "perm 1");
  Run("water bulk 1;set gwdt 1 implicit on");
  out = Run("step 1");
  EXPECT_EQ(errs.ierflg, 0);
  EXPECT_EQ(sc.implic, 1);
  EXPECT_EQ(Count(out, "Warning"), 0) << out;
  EXPECT_NE(out.find(" Flow Timestep Used =   1.000E+00\n"), std::string::npos) << out;

  // A stable user step does not need it.
  Build(4, 1, "perm 1");
  out = Run("water bulk 1;set gwdt 0.05 implicit on;step 1");
  EXPECT_NE(out.find(" *** Warning! Implicit method not needed for the user\n"
                     " ***          specified flow timestep\n"
                     " ***          Explicit method used\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(sc.implic, 0);
}

TEST_F(GwStep, Errors) {
  Build(4, 1, "perm 0");
  std::string out = Run("water bulk 1;step 1");
  EXPECT_EQ(errs.ierlst, 149);
  EXPECT_NE(out.find(" *** Fluid modulus or permeability is zero;\n"
                     "       Either a) give non-zero values, or\n"
                     "              b) set FLOW=OFF\n"),
            std::string::npos)
      << out;
  Build(4, 1, "perm 1");
  out = Run("step 1");  // no fluid modulus either
  EXPECT_EQ(errs.ierlst, 149);

  // Flow off: matrices and volumes are built, the flow step stays, nothing is printed.
  Build(4, 1, "perm 0");
  sc.flowdt = 7;
  out = Run("water bulk 1;set flow off");
  GWTSTEP(A(), IA(), 1);
  EXPECT_FALSE(ERRFLG());
  EXPECT_EQ(sc.flowdt, 7);
  EXPECT_NEAR(Field(3, 3, cfg.ofgw3), 0.5, kRel);

  Build(2, 1, "perm 1");
  Run("water bulk 1");
  A()[Blk(2, 1) + gfb::POROSITY] = 0;
  GWTSTEP(A(), IA(), 1);
  EXPECT_EQ(errs.iercod, 79);
  EXPECT_EQ(Field(2, 2, cfg.offlow), 0);  // the exit clears the sums
  CLRERR();

  Build(2, 1, "perm 1");
  Run("water bulk 1");
  IA()[GPREC(2, 1) + gw::FLAGS] |= gf::OFFAB | gf::OFFCD;
  GWTSTEP(A(), IA(), 1);
  EXPECT_EQ(errs.iercod, 21);
  EXPECT_EQ(errs.ierri, 2);
  EXPECT_EQ(errs.ierrj, 1);
  CLRERR();
}

// Inputs that can only give a wrong run are refused and leave the model as it was: a flow
// step of 0 (also one lost below the smallest real) or below, a negative principal
// permeability, a porosity above 1, a saturation outside 0..1 (checked on the value each
// point would take); the bounds themselves are kept. A tensor made indefinite by k12, or a porosity above 1 from elsewhere, stops the
// step; a step lost below the smallest real names its cause.
TEST_F(GwStep, WrongFlowInputsAreRefused) {
  struct Case {
    const char* line;
    int code;  // 0: accepted
  } cases[] = {
      {"set gwdt -1", 127},           {"set gwdt 0", 127},
      {"set gwdt 1e-50", kSp ? 127 : 0},
      {"prop perm -1e-9", 175},       {"prop k22 -1e-9 i 2", 175},
      {"prop k11 0", 0},              {"prop poro 1.5", 98},
      {"prop poro 1", 0},             {"prop poro 0.5 var 0.5 0", 0},
      {"ini sat 1.5", 101},           {"ini sat -0.5", 101},
      {"ini sat add 0.25", 101},      {"ini sat 0.2 var 1 0", 101},
      {"ini sat 0", 0},               {"ini sat 0 var 1 0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Build(2, 1, "perm 1 poros 0.3");
    Run("water bulk 1");
    const double flowdt = sc.flowdt;
    const int32_t user = fset.iflwdt;
    errs.ierlst = 0;
    const std::string out = Run(c.line);
    EXPECT_EQ(errs.ierlst, c.code) << out;
    if (c.code == 0) continue;
    if (c.code == 175) {
      EXPECT_EQ(errs.ierri, std::string(c.line).find(" i 2") != std::string::npos ? 2 : 1);
      EXPECT_NE(out.find(" *** Negative principal permeability in zone (   "), std::string::npos) << out;
    }
    EXPECT_EQ(sc.flowdt, flowdt);
    EXPECT_EQ(fset.iflwdt, user);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(Field(i, j, cfg.ofsat), 1.0);
        if (i > 2 || j > 2) continue;
        EXPECT_EQ(A()[Blk(i, j) + gfb::K11], 1.0);
        EXPECT_EQ(A()[Blk(i, j) + gfb::K22], 1.0);
        EXPECT_NEAR(A()[Blk(i, j) + gfb::POROSITY], 0.3, kRel);
      }
    // The model then steps as before.
    errs.ierlst = 0;
    Run("step 1");
    EXPECT_EQ(errs.ierlst, 0);
    EXPECT_EQ(sc.ncycle, 1);
  }

  // At the step: k12 beyond the root of k11 k22 (a singular tensor still runs), a porosity
  // above 1 set behind PROPERTY, and a permeability whose step underflows.
  const std::string huge = kSp ? "1e37" : "1e300";
  struct StepCase {
    std::string line;
    int code;
  } steps[] = {{"prop k12 1.01 i 2 j 2", 175}, {"prop k12 1 i 2 j 2", 0},
               {"prop k12 -1", 0},             {"poro", 98},
               {"prop perm " + huge, 194}};
  for (const StepCase& c : steps) {
    SCOPED_TRACE(c.line);
    Build(2, 1, "perm 1 poros 0.3");
    Run("water bulk 2e9");
    if (c.line == "poro") A()[Blk(1, 2) + gfb::POROSITY] = 1.5;
    else Run(c.line);
    errs.ierlst = 0;
    const std::string out = Run("step 1");
    EXPECT_EQ(errs.ierlst, c.code) << out;
    EXPECT_EQ(sc.ncycle, c.code == 0 ? 1 : 0);
    if (c.code == 175) {
      EXPECT_EQ(errs.ierri, 2);
      EXPECT_EQ(errs.ierrj, 2);
    }
    if (c.code == 194) {
      EXPECT_NE(out.find(" *** Flow timestep is zero: permeability or fluid modulus too large\n"),
                std::string::npos)
          << out;
    }
  }
}

// funsat: the fluid modulus is 5 g rhow times the root of the smallest grid-point volume
// (a corner's quarter zone), and only the stable step is printed.
TEST_F(GwStep, UnsaturatedStartModulus) {
  Build(4, 2, "perm 1");
  const std::string out = Run("water bulk 1 density 1000;set gravity 10;set funsat on;step 1");
  const double kf = std::sqrt(1.0) * 5 * 10 * 1000;  // corner volume 2 x 2 / 4
  EXPECT_NEAR(Field(3, 3, cfg.offmod), kf, kf * kRel);
  EXPECT_NEAR(Field(1, 1, cfg.offmod), kf, kf * kRel);
  const double dt = 0.8 * 0.5 * 4 / (4 * kf);
  EXPECT_NEAR(sc.flowdt, dt, dt * kRel);
  EXPECT_NEAR(gwts.funsdt, dt, dt * kRel);
  EXPECT_EQ(Count(out, " Stable Explicit Flow Timestep = "), 1);
  EXPECT_EQ(Count(out, " Flow Timestep Used = "), 0) << out;
}

// fastwb: each grid point's modulus is the reference modulus times its pore volume over
// the sum of its zones' k/(4 d) (d the shorter diagonal), divided by the mean of that
// ratio; a 1 x 1 zone beside a 2 x 1 zone.
TEST_F(GwStep, FastWbModulus) {
  Run("new;config gwflow;grid 2 1;gen 0 0 0 1 3 1 3 0;gen 0 0 0 1 1 1 1 0 i 1 2;model elastic;"
      "prop dens 2000 shear 1e8 bulk 2e8 perm 1;water bulk 100;set fastwb on");
  ASSERT_NEAR(A()[GPREC(2, 1) + gw::X], 1.0, 1e-6);
  GWTSTEP(A(), IA(), 0);
  ASSERT_FALSE(ERRFLG());
  const double c1 = 0.25 / std::sqrt(2.0), c2 = 0.25 / std::sqrt(5.0);
  const double r[3] = {0.125 / c1, 0.375 / (c1 + c2), 0.25 / c2};
  const double mean = (r[0] + r[1] + r[2]) / 3;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      const double want = 100 * r[i - 1] / mean;
      EXPECT_NEAR(Field(i, j, cfg.offmod), want, want * (kSp ? 1e-5 : 1e-12)) << i << " " << j;
    }
}

// A fixed pore pressure below the fluid tension is raised to it (and saturates the point).
TEST_F(GwStep, FixedPressureRaisedToTension) {
  Build(2, 1, "perm 1");
  Run("water bulk 1 tension 10");
  const int32_t rs = GPREC(1, 1);
  IA()[rs + gw::FLAGS] |= gf::FIXPP;
  A()[rs + OPTW(cfg.ofgpp)] = -50;
  A()[rs + OPTW(cfg.ofsat)] = 0.5;
  GWTSTEP(A(), IA(), 0);
  ASSERT_FALSE(ERRFLG());
  EXPECT_NEAR(A()[rs + OPTW(cfg.ofgpp)], A()[rs + OPTW(cfg.ofgw10)], 1e-6);
  EXPECT_EQ(A()[rs + OPTW(cfg.ofsat)], 1);
}

// A uniform pressure drives no flow, plane and axisymmetric; the plane matrix is symmetric
// so its rows sum to 0 as well; a unit pressure at a corner drives fluid out of it.
TEST_F(GwStep, UniformPressureNoFlow) {
  for (const char* extra : {"", " axisymmetry"}) {
    SCOPED_TRACE(extra);
    Build(3, 1, "perm 2 k12 0.5", extra);
    Run("gen 0.5 0 0.7 3 3.3 3.2 3.1 0.2;water bulk 1");  // skewed zones, off the axis
    GWTSTEP(A(), IA(), 0);
    ASSERT_FALSE(ERRFLG());
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        for (int r = 1; r <= 4; ++r) {
          double col = 0, row = 0;
          for (int c = 1; c <= 4; ++c) {
            col += (*extra ? M(i, j, c, r) : M(i, j, std::max(c, r), std::min(c, r)));
            row += (*extra ? M(i, j, r, c) : M(i, j, std::max(c, r), std::min(c, r)));
          }
          EXPECT_NEAR(col, 0, kSp ? 1e-5 : 1e-12);
          if (!*extra) {
            EXPECT_NEAR(row, 0, 1e-5);
          }
          EXPECT_GT(M(i, j, r, r), 0);
        }
        // The matrix service: Q = M P, zero for a uniform P.
        for (int k = 0; k < 4; ++k) ftmp.p[k] = 3.5;
        GWMODEL(A(), IA(), Blk(i, j), ModelService::kCornerFlows);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(ftmp.q[k], 0, kSp ? 1e-4 : 1e-11);
      }
  }
}

class GwLinear : public GwStep {
 protected:
  int32_t blk = 0;
  void SetUp() override {
    Build(1, 1, "perm 1");
    blk = Blk(1, 1);
  }
  void Serve(ModelService m) { GWMODEL(A(), IA(), blk, m); }
  Real& W(int w) { return A()[blk + w]; }
};

TEST_F(GwLinear, DarcyFlux) {
  W(gfb::K11) = 1;
  W(gfb::K22) = 1;
  W(gfb::K12) = 0;
  ftmp.g0 = 0;   // -dp/dy
  ftmp.g1 = 1;   // dp/dx
  Serve(ModelService::kFlux);
  EXPECT_EQ(ftmp.qx, -1);
  EXPECT_EQ(ftmp.qy, 0);
  // Anisotropic: q = -k grad p with k = [[3, 1], [1, 2]] and grad p = (2, -5).
  W(gfb::K11) = 3;
  W(gfb::K22) = 2;
  W(gfb::K12) = 1;
  ftmp.g0 = 5;
  ftmp.g1 = 2;
  Serve(static_cast<ModelService>(42));  // any service outside 1 to 7 is the flux
  EXPECT_EQ(ftmp.qx, -(3 * 2 + 1 * -5));
  EXPECT_EQ(ftmp.qy, -(1 * 2 + 2 * -5));
}

TEST_F(GwLinear, PermeabilityTable) {
  struct Case {
    double k11, k22, f;
    int32_t flag;
  } cases[] = {
      {2e-10, 1e-10, 1.6e-10, 1},    // mean 1.5e-10 -> 1.6e-10: 6.7 %
      {1e-10, 1e-10, 1.0499e-10, 0}, // 4.99 %
      {1e-10, 1e-10, 0.95e-10, 1},   // 5 % down
      {0, 0, 0, 1},                  // no mean: always
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    TABADDPT(A(), IA(), 2, -1, c.f, 1);
    TABADDPT(A(), IA(), 2, 1, c.f, 1);
    W(gfb::K11) = static_cast<Real>(c.k11);
    W(gfb::K22) = static_cast<Real>(c.k22);
    W(gfb::K12) = static_cast<Real>(0.25e-10);
    W(gfb::PER_TABLE) = static_cast<Real>(2.9);  // table 2
    W(gfb::VOL_STRAIN) = static_cast<Real>(0.01);
    igwperc = 0;
    zmeanev = 0.02;
    Serve(ModelService::kZoneCoupling);
    const double d = (double(Real(c.k11)) - Real(c.k22)) / 2;
    EXPECT_NEAR(W(gfb::K11), c.f + d, kSp ? 2e-17 : 1e-22);
    EXPECT_NEAR(W(gfb::K22), c.f - d, kSp ? 2e-17 : 1e-22);
    EXPECT_EQ(W(gfb::K12), Real(0.25e-10));
    EXPECT_NEAR(W(gfb::VOL_STRAIN), 0.03, 1e-7);
    EXPECT_EQ(igwperc, c.flag);
  }
  W(gfb::K11) = static_cast<Real>(2e-10);
  W(gfb::K22) = static_cast<Real>(1e-10);
  Run("table 2 delete");
  TABADDPT(A(), IA(), 2, 0, 1.6e-10, 1);
  Serve(ModelService::kZoneCoupling);
  EXPECT_NEAR(W(gfb::K11), 2.1e-10, 1e-16);
  EXPECT_NEAR(W(gfb::K22), 1.1e-10, 1e-16);
}

TEST_F(GwLinear, PorosityTableAndInertServices) {
  const double values[][2] = {{1.3, 1.0}, {-0.2, 0.0}, {0.35, 0.35}};
  for (const auto& v : values) {
    Run("table 3 delete");
    TABADDPT(A(), IA(), 3, -1, v[0], 1);
    TABADDPT(A(), IA(), 3, 1, v[0], 1);
    W(gfb::POR_TABLE) = 3;
    zmeanev = 0;
    Serve(ModelService::kZoneCoupling);
    EXPECT_NEAR(W(gfb::POROSITY), v[1], 1e-7);
  }
  // Both tables 0: only the volumetric strain moves; mode 7 changes nothing.
  W(gfb::POR_TABLE) = 0;
  W(gfb::PER_TABLE) = 0;
  W(gfb::POROSITY) = static_cast<Real>(0.4);
  W(gfb::K11) = 5;
  W(gfb::VOL_STRAIN) = 0;
  igwperc = 0;
  zmeanev = -0.5;
  Serve(ModelService::kZoneCoupling);
  EXPECT_EQ(W(gfb::VOL_STRAIN), Real(-0.5));
  EXPECT_EQ(W(gfb::POROSITY), Real(0.4));
  EXPECT_EQ(W(gfb::K11), 5);
  EXPECT_EQ(igwperc, 0);
  Serve(ModelService::kAdvection);
  EXPECT_EQ(W(gfb::VOL_STRAIN), Real(-0.5));
  // Mode 4 gives the porosity, mode 3 adds the fluid stiffness.
  Serve(ModelService::kCapacity);
  EXPECT_EQ(ftmp.por, double(Real(0.4)));
  Run("water bulk 2e9");
  mmod.cmod = 1e8;
  Serve(ModelService::kStiffness);
  EXPECT_NEAR(mmod.cmod, 1e8 + 2e9 / double(Real(0.4)), 1e8 * kRel);
}

TEST_F(GwLinear, BiotOnlyUnderSetBiot) {
  W(gfb::BIOT_C) = static_cast<Real>(0.6);
  EXPECT_EQ(BIOTCOEF(A(), IA(), GPREC(1, 1)), 1.0);
  Run("set biot on");
  EXPECT_EQ(fset.ibiot, 1);
  EXPECT_EQ(BIOTCOEF(A(), IA(), GPREC(1, 1)), double(Real(0.6)));
  EXPECT_EQ(GWKQTR(A(), IA(), GPREC(1, 1)), 0.25);
}

}  // namespace
